#include "device/lineaudio/FskFramer.h"

#include <QTest>

using namespace lineaudio;

// The framer on bits as a bit clock hands them over: idle marks, characters, the checksum; and
// how it judges a message whose bits were not all clear.
class LineAudioFramerTest : public QObject {
    Q_OBJECT

private:
    struct Bit {
        bool value;
        float margin;
    };

    // Idle marks, then each byte as start bit, eight data bits (lowest first) and stop bit,
    // then the checksum, then marks again; every bit clear (margin 0.9).
    static std::vector<Bit> line(const QByteArray& message) {
        QByteArray withSum = message;
        unsigned sum = 0;
        for (const char byte : message)
            sum += uint8_t(byte);
        withSum.append(char(-sum & 0xFF));
        std::vector<Bit> bits(40, {true, 0.9f});
        for (const char byte : withSum) {
            bits.push_back({false, 0.9f});
            for (int i = 0; i < 8; ++i)
                bits.push_back({bool((uint8_t(byte) >> i) & 1), 0.9f});
            bits.push_back({true, 0.9f});
        }
        bits.insert(bits.end(), 20, {true, 0.9f});
        return bits;
    }
    // Where data bit `bit` of byte `byte` lies in what line() makes.
    static size_t at(int byte, int bit) { return 40 + size_t(byte) * 10 + 1 + size_t(bit); }

    static std::vector<ReceivedMessage> frame(const std::vector<Bit>& bits) {
        std::vector<ReceivedMessage> messages;
        FskFramer framer(ClipStandard::EtsiFsk,
                         [&](const ReceivedMessage& m) { messages.push_back(m); });
        int64_t position = 0;
        for (const Bit& bit : bits)
            framer.putBit(bit.value, bit.margin, 1.0f, position += 7);
        return messages;
    }

    static inline const QByteArray Message = QByteArray("\x80\x06\x02\x04"
                                                        "0532",
                                                        8);

private slots:
    void framesAMessage() {
        const auto messages = frame(line(Message));
        QCOMPARE(messages.size(), size_t(1));
        QCOMPARE(messages[0].bytes, Message);
        QVERIFY(messages[0].intact);
        QCOMPARE(messages[0].startSample, int64_t(41 * 7));
    }

    void needsMoreThanTenIdleMarks() {
        std::vector<Bit> bits = line(Message);
        bits.erase(bits.begin(), bits.begin() + 30); // ten marks left
        QVERIFY(frame(bits).empty());
    }

    void judgesUnclearBits_data() {
        QTest::addColumn<QList<int>>("flipped"); // byte * 8 + bit, read wrong
        QTest::addColumn<QList<int>>("unclear"); // byte * 8 + bit, margin 0.01
        QTest::addColumn<bool>("intact");
        QTest::addColumn<QByteArray>("bytes");
        using Bits = QList<int>;
        QByteArray wrongDigit = Message;
        wrongDigit[5] = '7';
        QTest::newRow("all clear") << Bits{} << Bits{} << true << Message;
        QTest::newRow("one unclear bit, read right")
            << Bits{} << Bits{5 * 8 + 1} << true << Message;
        // However likely the least clear bit is the wrong one, a guessed repair that an 8-bit
        // sum cannot confirm would put a number on the screen that was never sent.
        QTest::newRow("the least clear bit read wrong")
            << Bits{5 * 8 + 1} << Bits{5 * 8 + 1} << false << wrongDigit;
        QTest::newRow("a clear bit read wrong") << Bits{5 * 8 + 1} << Bits{} << false << wrongDigit;
        QTest::newRow("a wrong bit, a less clear one elsewhere")
            << Bits{5 * 8 + 1} << Bits{6 * 8 + 2} << false << wrongDigit;
        // '5' -> '7' is +2 in the sum; flipping bit 1 of '2' ('0') would take it back: the old
        // repair of the least clear bit made a wrong number here.
        QTest::newRow("a wrong bit, the least clear one would balance the sum")
            << Bits{5 * 8 + 1} << Bits{7 * 8 + 1} << false << wrongDigit;
        // '5' -> '7' and '2' -> '0' cancel in the checksum: two unclear bits make it unsure.
        QByteArray cancelled = Message;
        cancelled[5] = '7';
        cancelled[7] = '0';
        QTest::newRow("two wrong bits that cancel")
            << Bits{5 * 8 + 1, 7 * 8 + 1} << Bits{5 * 8 + 1, 7 * 8 + 1} << false << cancelled;
    }
    void judgesUnclearBits() {
        QFETCH(QList<int>, flipped);
        QFETCH(QList<int>, unclear);
        QFETCH(bool, intact);
        QFETCH(QByteArray, bytes);
        std::vector<Bit> bits = line(Message);
        for (const int b : flipped)
            bits[at(b / 8, b % 8)].value = !bits[at(b / 8, b % 8)].value;
        for (const int b : unclear)
            bits[at(b / 8, b % 8)].margin = 0.01f;
        const auto messages = frame(bits);
        QCOMPARE(messages.size(), size_t(1));
        QCOMPARE(messages[0].intact, intact);
        QCOMPARE(messages[0].bytes, bytes);
    }

    // A stop bit read as a space breaks the message, the least clear bit of all or not.
    void brokenStopBit_data() {
        QTest::addColumn<float>("margin");
        QTest::newRow("the least clear bit") << 0.01f;
        QTest::newRow("a clear one") << 0.9f;
    }
    void brokenStopBit() {
        QFETCH(float, margin);
        std::vector<Bit> bits = line(Message);
        bits[at(3, 8)] = {false, margin};
        const auto messages = frame(bits);
        QCOMPARE(messages.size(), size_t(1));
        QVERIFY(!messages[0].intact);
    }

    void carrierLossEndsAMessage() {
        std::vector<Bit> bits = line(Message);
        bits.resize(at(4, 0)); // the burst stops after four bytes
        std::vector<ReceivedMessage> messages;
        FskFramer framer(ClipStandard::EtsiFsk,
                         [&](const ReceivedMessage& m) { messages.push_back(m); });
        for (const Bit& bit : bits)
            framer.putBit(bit.value, bit.margin, 1.0f, 0);
        for (int i = 0; i < 8; ++i)
            framer.putBit(i % 2, 0.5f, 0.001f, 0);
        QCOMPARE(messages.size(), size_t(1));
        QVERIFY(!messages[0].intact);
        QCOMPARE(messages[0].bytes, Message.left(4));
    }

    // The carrier may go in the middle of a character; the idle line after it starts afresh, so
    // the next message is framed from its own start bit.
    void framesTheNextMessageAfterACutCharacter() {
        std::vector<ReceivedMessage> messages;
        FskFramer framer(ClipStandard::EtsiFsk,
                         [&](const ReceivedMessage& m) { messages.push_back(m); });
        const std::vector<Bit> bits = line(Message);
        for (size_t i = 0; i < at(4, 3); ++i)
            framer.putBit(bits[i].value, bits[i].margin, 1.0f, 0);
        for (int i = 0; i < 8; ++i)
            framer.putBit(true, 0.5f, 0.001f, 0);
        // The rest of the character the loss cut into, then the idle line.
        framer.putBit(false, 0.5f, 1.0f, 0);
        framer.putBit(true, 0.5f, 1.0f, 0);
        for (int i = 0; i < 30; ++i)
            framer.putIdleBit(true, 1.0f, 0);
        for (size_t i = 40; i < bits.size(); ++i)
            framer.putBit(bits[i].value, bits[i].margin, 1.0f, 0);
        QCOMPARE(messages.size(), size_t(2));
        QVERIFY(!messages[0].intact);
        QVERIFY(messages[1].intact);
        QCOMPARE(messages[1].bytes, Message);
    }

    // The clock reads a character's margins in full only where the framer heeds them: inside a
    // message, or where the character's start bit would begin one.
    void heedsACharacterOnlyWhereItCounts_data() {
        QTest::addColumn<int>("bitsBefore");
        QTest::addColumn<bool>("carrierGone");
        QTest::addColumn<bool>("heeds");
        QTest::newRow("a fresh line") << 0 << false << false;
        QTest::newRow("ten idle marks") << 10 << false << false;
        QTest::newRow("eleven idle marks") << 11 << false << true;
        QTest::newRow("between two characters of a message") << int(at(2, 0)) - 1 << false << true;
        QTest::newRow("in the middle of a character") << int(at(2, 3)) << false << true;
        QTest::newRow("the idle marks after a message")
            << int(line(Message).size()) << false << true;
        QTest::newRow("after the carrier went") << int(line(Message).size()) << true << false;
    }
    void heedsACharacterOnlyWhereItCounts() {
        QFETCH(int, bitsBefore);
        QFETCH(bool, carrierGone);
        QFETCH(bool, heeds);
        const std::vector<Bit> bits = line(Message);
        // The same line with one character or another put next, then a message.
        auto after = [&](unsigned character, float margin, std::vector<ReceivedMessage>& messages,
                         bool& heeded) {
            FskFramer framer(ClipStandard::EtsiFsk,
                             [&](const ReceivedMessage& m) { messages.push_back(m); });
            for (int i = 0; i < bitsBefore; ++i)
                framer.putBit(bits[size_t(i)].value, bits[size_t(i)].margin, 1.0f, 0);
            if (carrierGone)
                framer.carrierGone();
            heeded = framer.heedsCharacter();
            framer.putBit(false, 0.9f, 1.0f, 0);
            for (int i = 0; i < 9; ++i)
                framer.putBit(((character >> i) & 1) != 0, margin, 1.0f, 0);
            for (const Bit& bit : bits)
                framer.putBit(bit.value, bit.margin, 1.0f, 0);
        };
        std::vector<ReceivedMessage> one;
        std::vector<ReceivedMessage> other;
        bool heeded = false;
        after(0x1FF, 0.9f, one, heeded);
        QCOMPARE(heeded, heeds);
        if (heeds)
            return;
        after(0x0A5, 0.01f, other, heeded);
        QCOMPARE(one.size(), other.size());
        for (size_t i = 0; i < one.size(); ++i) {
            QCOMPARE(one[i].bytes, other[i].bytes);
            QCOMPARE(one[i].intact, other[i].intact);
            QCOMPARE(one[i].confidence, other[i].confidence);
        }
    }

    // The clock puts a character's ten bits at once; the framer takes them as it would one by one,
    // whether a message goes on, ends, starts, or the carrier goes with any bit of a character
    // and the rest of it, and of the characters after it, falls on the idle line.
    void takesACharacterAsItsBitsOneByOne_data() {
        using Marks = QList<int>;
        QTest::addColumn<Marks>("before"); // idle runs before the first message, a character apart
        QTest::addColumn<QList<int>>("gapsAfter"); // bytes of the first message followed by...
        QTest::addColumn<int>("gap");              // ...this many idle marks
        QTest::addColumn<int>("between");    // idle marks between the first message and the second
        QTest::addColumn<int>("quietAt");    // the bit of the fourth byte the carrier goes with
        QTest::addColumn<int>("brokenStop"); // the byte whose stop bit is a space
        QTest::newRow("two messages") << Marks{40} << QList<int>{} << 0 << 30 << -1 << -1;
        QTest::newRow("a character between two short idle runs")
            << Marks{8, 8} << QList<int>{} << 0 << 30 << -1 << -1;
        QTest::newRow("characters straight after a message")
            << Marks{40} << QList<int>{} << 0 << 0 << -1 << -1;
        QTest::newRow("idle marks twice in a message")
            << Marks{40} << QList<int>{2, 3} << 6 << 30 << -1 << -1;
        QTest::newRow("ten idle marks in a message")
            << Marks{40} << QList<int>{2} << 10 << 30 << -1 << -1;
        QTest::newRow("eleven idle marks in a message")
            << Marks{40} << QList<int>{2} << 11 << 30 << -1 << -1;
        QTest::newRow("a broken stop bit") << Marks{40} << QList<int>{} << 0 << 30 << -1 << 5;
        for (int bit = 0; bit < CharacterBits; ++bit)
            QTest::addRow("the carrier goes with bit %d", bit)
                << Marks{40} << QList<int>{} << 0 << 30 << bit << -1;
    }
    void takesACharacterAsItsBitsOneByOne() {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, gapsAfter);
        QFETCH(int, gap);
        QFETCH(int, between);
        QFETCH(int, quietAt);
        QFETCH(int, brokenStop);
        struct LineBit {
            bool value;
            float margin;
            float energy;
            bool opens; // the start bit of a character, which the clock puts with the rest
        };
        std::vector<LineBit> line;
        auto idle = [&](int marks) {
            for (int i = 0; i < marks; ++i)
                line.push_back({true, 0.9f, 1.0f, false});
        };
        auto character = [&](unsigned dataAndStop) {
            line.push_back({false, 0.8f, 1.0f, true});
            for (int i = 0; i < CharacterBits - 1; ++i)
                line.push_back(
                    {((dataAndStop >> i) & 1) != 0, 0.02f + 0.07f * float(i), 1.0f, false});
        };
        auto message = [&](bool first) {
            QByteArray withSum = Message;
            unsigned sum = 0;
            for (const char byte : Message)
                sum += uint8_t(byte);
            withSum.append(char(-sum & 0xFF));
            for (int byte = 0; byte < withSum.size(); ++byte) {
                const size_t start = line.size();
                character(uint8_t(withSum[byte]) | (first && byte == brokenStop ? 0u : 0x100u));
                if (first && byte == 3 && quietAt >= 0)
                    for (size_t i = start + size_t(quietAt) - 7; i <= start + size_t(quietAt); ++i)
                        line[i].energy = 0.001f;
                if (first && gapsAfter.contains(byte))
                    idle(gap);
            }
        };
        for (int run = 0; run < before.size(); ++run) {
            if (run > 0)
                character(0x1A5);
            idle(before[run]);
        }
        message(true);
        idle(between);
        message(false);
        idle(20);

        // What the framer sends, and after each put whether it heeds a character put next.
        auto frame = [&](bool characters, std::vector<bool>& heeds) {
            std::vector<ReceivedMessage> messages;
            FskFramer framer(ClipStandard::EtsiFsk,
                             [&](const ReceivedMessage& m) { messages.push_back(m); });
            for (size_t i = 0; i < line.size(); ++i) {
                const auto end = int64_t(i) * 7 + 7;
                if (!line[i].opens) {
                    framer.putIdleBit(line[i].value, line[i].energy, end);
                } else if (!characters) {
                    for (int bit = 0; bit < CharacterBits; ++bit)
                        framer.putBit(line[i + size_t(bit)].value, line[i + size_t(bit)].margin,
                                      line[i + size_t(bit)].energy, end + 7 * bit);
                    i += CharacterBits - 1;
                } else {
                    unsigned sequence = 0;
                    std::array<float, CharacterBits> margins;
                    std::array<float, CharacterBits> energies;
                    std::array<int64_t, CharacterBits> ends;
                    for (int bit = 0; bit < CharacterBits; ++bit) {
                        const LineBit& b = line[i + size_t(bit)];
                        if (bit > 0 && b.value)
                            sequence |= 1u << (bit - 1);
                        margins[size_t(bit)] = b.margin;
                        energies[size_t(bit)] = b.energy;
                        ends[size_t(bit)] = end + 7 * bit;
                    }
                    framer.putCharacter(sequence, margins, energies, ends);
                    i += CharacterBits - 1;
                }
                heeds.push_back(framer.heedsCharacter());
            }
            return messages;
        };
        std::vector<bool> heededBitByBit;
        std::vector<bool> heededByCharacter;
        const std::vector<ReceivedMessage> bitByBit = frame(false, heededBitByBit);
        const std::vector<ReceivedMessage> byCharacter = frame(true, heededByCharacter);
        QVERIFY(!bitByBit.empty());
        QVERIFY(heededByCharacter == heededBitByBit);
        QCOMPARE(byCharacter.size(), bitByBit.size());
        for (size_t i = 0; i < bitByBit.size(); ++i) {
            QCOMPARE(byCharacter[i].bytes, bitByBit[i].bytes);
            QCOMPARE(byCharacter[i].intact, bitByBit[i].intact);
            QCOMPARE(byCharacter[i].confidence, bitByBit[i].confidence);
            QCOMPARE(byCharacter[i].startSample, bitByBit[i].startSample);
            QCOMPARE(byCharacter[i].endSample, bitByBit[i].endSample);
        }
    }

    void aSpaceBetweenCharactersBreaksTheIdleRun() {
        std::vector<ReceivedMessage> messages;
        FskFramer framer(ClipStandard::EtsiFsk,
                         [&](const ReceivedMessage& m) { messages.push_back(m); });
        const std::vector<Bit> bits = line(Message);
        for (int i = 0; i < 30; ++i)
            framer.putIdleBit(i != 25, 1.0f, 0); // four marks after the space
        for (size_t i = 40; i < bits.size(); ++i)
            framer.putBit(bits[i].value, bits[i].margin, 1.0f, 0);
        QVERIFY(messages.empty());
    }
};

QTEST_GUILESS_MAIN(LineAudioFramerTest)
#include "tst_lineaudio_framer.moc"
