#include "device/lineaudio/SequenceLanes.h"

#include <QTest>

#include <bit>
#include <random>

using namespace lineaudio;
using namespace lineaudio::sequencelanes;

// The bit clock's sequence readings, many side by side: the combinations of a character's least
// clear bits, and its clear bits each turned on its own.
class LineAudioSequenceLanesTest : public QObject {
    Q_OBJECT

private:
    // A character's tried and clear bits, each kind in the order they come.
    struct Trial {
        std::array<int, TriedBits> tried;
        std::array<int, ClearBits> clear;
    };

    static Trial trialOf(const QList<int>& tried) {
        Trial trial;
        for (int bit = 1, t = 0, c = 0; bit <= 9; ++bit) {
            if (tried.contains(bit))
                trial.tried[size_t(t++)] = bit;
            else
                trial.clear[size_t(c++)] = bit;
        }
        return trial;
    }

    static unsigned turnedAt(int bit) { return 1u << (bit - 1); }

    static std::array<float, Lanes> combinations(const Character& character, unsigned sequence,
                                                 const Trial& trial) {
        std::array<float, Lanes> strengths;
        readCombinations(character, sequence, trial.tried, strengths);
        return strengths;
    }

    // A sender whose tones arrive at the mixers' own phase and change tone without a turn: each
    // bit's own tone sums to 1, the other to 0.
    static Character cleanCharacter(unsigned sent) {
        Character character{{}, {}, std::polar(1.0f, 0.2f)};
        for (int bit = 0; bit < 10; ++bit) {
            const bool mark = bit > 0 && ((sent >> (bit - 1)) & 1) != 0;
            character.bits[size_t(bit)].mark = mark ? 1.0f : 0.0f;
            character.bits[size_t(bit)].space = mark ? 0.0f : 1.0f;
            character.turns[size_t(bit)] = 1;
        }
        return character;
    }

    // Tones and turns of no sender in particular, the same on every run.
    static Character noisyCharacter() {
        std::mt19937 random(7);
        std::normal_distribution<float> normal;
        std::uniform_real_distribution<float> phase(-3.14159f, 3.14159f);
        Character character{{}, {}, std::polar(1.0f, 0.19f)};
        for (int bit = 0; bit < 10; ++bit) {
            character.bits[size_t(bit)].mark = {normal(random), normal(random)};
            character.bits[size_t(bit)].space = {normal(random), normal(random)};
            character.turns[size_t(bit)] = std::polar(1.0f, phase(random));
        }
        return character;
    }

private slots:
    void findsTheSentSequence_data() {
        QTest::addColumn<QList<int>>("tried");
        QTest::addColumn<QList<int>>("misread"); // tried bits that read wrong bit by bit
        QTest::newRow("first four, none misread") << QList<int>{1, 2, 3, 4} << QList<int>{};
        QTest::newRow("first four, the first two misread")
            << QList<int>{1, 2, 3, 4} << QList<int>{1, 2};
        QTest::newRow("spread out, the last misread") << QList<int>{2, 4, 6, 8} << QList<int>{8};
        QTest::newRow("last four, all misread") << QList<int>{6, 7, 8, 9} << QList<int>{6, 7, 8, 9};
        QTest::newRow("uneven, the middle two misread")
            << QList<int>{1, 5, 8, 9} << QList<int>{5, 8};
    }

    void findsTheSentSequence() {
        QFETCH(QList<int>, tried);
        QFETCH(QList<int>, misread);
        const unsigned sent = 0b100110101; // the stop bit a mark
        const Trial trial = trialOf(tried);
        unsigned alone = sent;
        unsigned expected = 0;
        for (int k = 0; k < TriedBits; ++k) {
            if (misread.contains(trial.tried[size_t(k)])) {
                alone ^= turnedAt(trial.tried[size_t(k)]);
                expected |= 1u << k;
            }
        }
        const auto strengths = combinations(cleanCharacter(sent), alone, trial);
        // All ten bits add up in phase only in the sequence sent; each bit turned away from it
        // adds nothing.
        QCOMPARE(strengths[expected], 10.0f);
        for (unsigned combination = 0; combination < Lanes; ++combination) {
            const int wrong = std::popcount(combination ^ expected);
            QCOMPARE(strengths[combination], 10.0f - float(wrong));
        }
    }

    void everyLaneReadsItsOwnSequence_data() {
        QTest::addColumn<QList<int>>("tried");
        QTest::newRow("first four") << QList<int>{1, 2, 3, 4};
        QTest::newRow("spread out") << QList<int>{2, 4, 6, 8};
        QTest::newRow("last four") << QList<int>{6, 7, 8, 9};
        QTest::newRow("uneven") << QList<int>{1, 5, 8, 9};
    }

    // A lane's strength is that of its sequence read first in lanes of its own, to the bit:
    // wherever a reading goes on from, it does the same operations.
    void everyLaneReadsItsOwnSequence() {
        QFETCH(QList<int>, tried);
        const Character character = noisyCharacter();
        const Trial trial = trialOf(tried);
        const unsigned sequence = 0b101100110;
        const auto strengths = combinations(character, sequence, trial);
        for (unsigned combination = 0; combination < Lanes; ++combination) {
            unsigned own = sequence;
            for (int k = 0; k < TriedBits; ++k)
                if ((combination >> k) & 1)
                    own ^= turnedAt(trial.tried[size_t(k)]);
            QCOMPARE(std::bit_cast<uint32_t>(strengths[combination]),
                     std::bit_cast<uint32_t>(combinations(character, own, trial)[0]));
        }
        std::array<float, ClearBits> turned;
        readEachTurned(character, sequence, trial.clear, turned);
        for (int k = 0; k < ClearBits; ++k) {
            const unsigned own = sequence ^ turnedAt(trial.clear[size_t(k)]);
            QCOMPARE(std::bit_cast<uint32_t>(turned[size_t(k)]),
                     std::bit_cast<uint32_t>(combinations(character, own, trial)[0]));
        }
    }
};

QTEST_GUILESS_MAIN(LineAudioSequenceLanesTest)
#include "tst_lineaudio_sequencelanes.moc"
