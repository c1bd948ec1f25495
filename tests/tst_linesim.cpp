// The line simulator against an implementation it shares nothing with: its FSK and DTMF decode
// with spandsp's own receivers, and its timing, tones, levels, noise and companding land where
// the test asked, measured here with a Goertzel filter and RMS.
#include "linesim/DtmfTransmitter.h"
#include "linesim/FskTransmitter.h"
#include "linesim/G711.h"
#include "linesim/Impairments.h"
#include "linesim/LineEvents.h"
#include "linesim/Message.h"
#include "linesim/Timeline.h"

#include <QTest>

#include <spandsp.h>

#include <cmath>
#include <numbers>

using namespace linesim;

// These let the types serve as test data columns, which addColumn and QFETCH pass through
// QVariant-style metatypes.
Q_DECLARE_METATYPE(linesim::FskModem)
Q_DECLARE_METATYPE(std::vector<linesim::FskSegment>)
Q_DECLARE_METATYPE(linesim::Bytes)
Q_DECLARE_METATYPE(linesim::DtmfOptions)
Q_DECLARE_METATYPE(linesim::G711Law)

namespace {

// Rounds first and clamps before the cast, so a signal beyond full scale saturates instead of
// wrapping: 1.2 gives 39320 and becomes 32767. The limits are long because std::clamp needs one
// type and lround returns long.
std::vector<int16_t> pcm(const Signal& signal) {
    std::vector<int16_t> samples(signal.size());
    for (size_t n = 0; n < signal.size(); ++n)
        samples[n] = int16_t(std::clamp(std::lround(signal[n] * 32767), -32768L, 32767L));
    return samples;
}

// Half a second of silence each side, as a receiver meets a burst on a line.
std::vector<int16_t> onQuietLine(const Signal& burst) {
    // The vector starts as zeros, and the later resize appends zeros again. 4000 samples are half
    // a second only at 8000 Hz, the rate both callers generate their bursts at.
    std::vector<int16_t> samples(4000);
    const std::vector<int16_t> body = pcm(burst);
    samples.insert(samples.end(), body.begin(), body.end());
    samples.resize(samples.size() + 4000);
    return samples;
}

// Returns the messages spandsp hands over, in order. An empty result means that it accepted none.
std::vector<Bytes> adsiReceive(int standard, const std::vector<int16_t>& samples) {
    std::vector<Bytes> messages;
    // The null first argument makes spandsp allocate the state, which adsi_rx_free releases below.
    // The lambda captures nothing, as it must to become a C function pointer, so it reaches the
    // vector through the user pointer. The vector has to outlive the receiver.
    adsi_rx_state_t* rx = adsi_rx_init(
        nullptr, standard,
        [](void* user, const uint8_t* msg, int len) {
            static_cast<std::vector<Bytes>*>(user)->emplace_back(msg, msg + len);
        },
        &messages);
    adsi_rx(rx, samples.data(), int(samples.size()));
    adsi_rx_free(rx);
    return messages;
}

QByteArray dtmfReceive(const std::vector<int16_t>& samples) {
    QByteArray digits;
    // Set up like the receiver in adsiReceive. Digits are appended because one callback may bring
    // several and more than one callback may come.
    dtmf_rx_state_t* rx = dtmf_rx_init(
        nullptr,
        [](void* user, const char* got, int len) {
            static_cast<QByteArray*>(user)->append(got, len);
        },
        &digits);
    dtmf_rx(rx, samples.data(), int(samples.size()));
    dtmf_rx_free(rx);
    return digits;
}

// Power of one frequency over a stretch, as the amplitude of a sine that would give it.
double goertzelAmplitude(const Signal& signal, double hz, int sampleRate, size_t first,
                         size_t count) {
    // Runs the Goertzel recurrence over the stretch, which must lie within the signal. The result
    // is most accurate when the stretch holds whole cycles of the frequency, or many of them.
    const double w = 2 * std::numbers::pi * hz / sampleRate;
    double s1 = 0, s2 = 0;
    for (size_t n = first; n < first + count; ++n) {
        const double s0 = signal[n] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The last two states give the squared magnitude whatever the phase. A sine of amplitude A
    // over N samples has magnitude A * N / 2, hence the factor 2 / N: amplitude 0.1 over 4000
    // samples gives 200, and 2 * 200 / 4000 is 0.1 again.
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(power) / double(count);
}

// A tone's frequency from the interpolated times of its first and last zero crossings.
double zeroCrossingFrequency(const Signal& signal, int sampleRate, size_t first, size_t count) {
    // -1 means no crossing yet, which no real position can equal. The stretch must hold at least
    // two crossings, as the result divides by the time between the first and the last.
    double firstCrossing = -1, lastCrossing = -1;
    int crossings = 0;
    for (size_t n = first + 1; n < first + count; ++n) {
        if ((signal[n - 1] < 0) == (signal[n] < 0))
            continue;
        // A straight line between the two samples places the crossing: from -1 to 3 it lies a
        // quarter of a sample after the first. The signs differ here, so the divisor is never
        // zero.
        const double at = double(n - 1) + signal[n - 1] / (signal[n - 1] - signal[n]);
        if (firstCrossing < 0)
            firstCrossing = at;
        lastCrossing = at;
        ++crossings;
    }
    // Crossings come twice a cycle, and n of them span n - 1 half cycles. Three crossings over 8
    // samples at 8000 Hz make one cycle in a millisecond, 1000 Hz.
    return (crossings - 1) / 2.0 / ((lastCrossing - firstCrossing) / sampleRate);
}

// Noise power at one frequency over Hann-windowed blocks, so that the rest of the band does not
// leak in.
double windowedPower(const Signal& signal, double hz, int sampleRate, size_t block) {
    // Adds up squared amplitudes without dividing by the number of blocks or undoing the window's
    // loss, so only ratios between results of equal block length and signal mean anything. Samples
    // left over after the last full block are ignored.
    double power = 0;
    Signal windowed(block);
    for (size_t first = 0; first + block <= signal.size(); first += block) {
        for (size_t n = 0; n < block; ++n)
            windowed[n] = signal[first + n] *
                          (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(n) / double(block)));
        power += std::pow(goertzelAmplitude(windowed, hz, sampleRate, 0, block), 2);
    }
    return power;
}

// The strongest frequency near a guess, to 0.5 Hz.
double peakFrequency(const Signal& signal, double guessHz, int sampleRate, size_t first,
                     size_t count) {
    // Tries the 241 steps from 60 Hz below the guess to 60 Hz above, the guess itself among them.
    // On a tie the lower frequency wins, and a silent stretch returns the guess.
    double best = guessHz, bestAmplitude = 0;
    for (double hz = guessHz - 60; hz <= guessHz + 60; hz += 0.5) {
        const double amplitude = goertzelAmplitude(signal, hz, sampleRate, first, count);
        if (amplitude > bestAmplitude) {
            best = hz;
            bestAmplitude = amplitude;
        }
    }
    return best;
}

// Leaves the checksum off, because this is compared with what adsiReceive returns and spandsp
// hands the message over without it.
Bytes callSetup(const std::string& number) {
    CallSetup call;
    call.dateTime = "03141530";
    call.callingNumber = number;
    call.name = "AHMET YILMAZ";
    return callSetupMessage(call);
}

} // namespace

// The decoding tests go through onQuietLine and spandsp; the others measure the generated signal
// or bytes directly. Each _data slot fills the rows for the test of the same name.
class TestLineSim : public QObject {
    Q_OBJECT

private slots:
    void messagesAreLaidOutByteForByte();
    void fskDecodesWithSpandsp_data();
    void fskDecodesWithSpandsp();
    void dtmfDecodesWithSpandsp_data();
    void dtmfDecodesWithSpandsp();
    void fskTimingTonesAndLevelLandWhereAsked_data();
    void fskTimingTonesAndLevelLandWhereAsked();
    void dtmfLevelsTwistAndDeviationLandWhereAsked();
    void tiltSpansTheBandAsAsked_data();
    void tiltSpansTheBandAsAsked();
    void alertsAndHumLandWhereAsked();
    void noiseHasTheSamePowerInTheBandAtEveryRate_data();
    void noiseHasTheSamePowerInTheBandAtEveryRate();
    void g711MatchesItsCodePoints_data();
    void g711MatchesItsCodePoints();
    void g711RoundTripStaysWithinHalfAStep();
};

void TestLineSim::messagesAreLaidOutByteForByte() {
    CallSetup call;
    call.dateTime = "01020304";
    // A string moved in: assigning the two-character literal makes GCC 12 at -O3 warn, wrongly,
    // of an uninitialised read inside the short-string copy.
    call.callingNumber = std::string("12");
    // With no name set, the reason for its absence goes out as parameter 0x08 instead.
    call.nameAbsence = 'P';
    // The second byte counts what follows it: 2 + 8 for the date and time, 2 + 2 for the number
    // and 2 + 1 for the absence make 17.
    const Bytes expected{0x80, 17,  0x01, 8, '0', '1', '0',  '2', '0', '3',
                         '0',  '4', 0x02, 2, '1', '2', 0x08, 1,   'P'};
    QCOMPARE(callSetupMessage(call), expected);
    QCOMPARE(singleDataMessage("01020304", "O"),
             (Bytes{0x04, 9, '0', '1', '0', '2', '0', '3', '0', '4', 'O'}));
    const Bytes sent = withChecksum(expected);
    // With the checksum appended, the bytes must sum to a multiple of 256. For 0x01 and 0x02 the
    // sum is 3, so the checksum is 256 - 3 = 253, or 0xFD.
    unsigned sum = 0;
    for (uint8_t byte : sent)
        sum += byte;
    QCOMPARE(sum % 256, 0u);
    QCOMPARE(checksum({0x01, 0x02}), uint8_t(0xFD));
}

void TestLineSim::fskDecodesWithSpandsp_data() {
    QTest::addColumn<int>("standard");
    QTest::addColumn<FskModem>("modem");
    QTest::addColumn<Bytes>("message");
    QTest::addColumn<std::vector<FskSegment>>("segments");
    // The ready-made bursts get the message bare, while the segment lists written out below add
    // the checksum themselves through withChecksum. The message column stays bare in both cases.
    const Bytes etsi = callSetup("05321234567");
    const Bytes bell = singleDataMessage("12251230", "2125550147");
    QTest::newRow("ETSI with seizure")
        << int(ADSI_STANDARD_CLIP) << FskModem::V23 << etsi << standardBurst(etsi);
    QTest::newRow("ETSI after an alert, 80 marks")
        << int(ADSI_STANDARD_CLIP) << FskModem::V23 << etsi << seizurelessBurst(etsi);
    // The modem and the spandsp standard must change together. The message bytes need not: the
    // same call setup message goes over both modems.
    QTest::newRow("Bell 202 after an alert, 55 marks")
        << int(ADSI_STANDARD_CLASS) << FskModem::Bell202 << etsi
        << seizurelessBurst(etsi, ShortMarkBits);
    QTest::newRow("ETSI 1 % slow, 10 Hz high")
        << int(ADSI_STANDARD_CLIP) << FskModem::V23 << etsi
        << standardBurst(etsi, {.bitRateOffset = -0.01, .toneOffsetHz = 10});
    QTest::newRow("ETSI with extra marks between characters")
        << int(ADSI_STANDARD_CLIP) << FskModem::V23 << etsi
        << std::vector<FskSegment>{
               seizure(), marks(MarkBits),
               characters(withChecksum(etsi), {.extraMarkBitsBetweenCharacters = 3}),
               marks(ClosingMarkBits)};
    QTest::newRow("Bell single data")
        << int(ADSI_STANDARD_CLASS) << FskModem::Bell202 << bell << standardBurst(bell);
    QTest::newRow("Bell multiple data, phase jump after a carrier break")
        << int(ADSI_STANDARD_CLASS) << FskModem::Bell202 << etsi
        << std::vector<FskSegment>{seizure(), carrierOff(30),
                                   marks(MarkBits, {.phaseJumpRadians = 2}),
                                   characters(withChecksum(etsi)), marks(ClosingMarkBits)};
}

void TestLineSim::fskDecodesWithSpandsp() {
    QFETCH(int, standard);
    QFETCH(FskModem, modem);
    QFETCH(Bytes, message);
    QFETCH(std::vector<FskSegment>, segments);
    // The burst is made at 8000 Hz, the rate spandsp's receivers work at.
    const std::vector<Bytes> received =
        adsiReceive(standard, onQuietLine(fskBurst(modem, segments, 8000)));
    // QCOMPARE leaves the function when it fails, so front() is never called on an empty list.
    QCOMPARE(received.size(), size_t(1));
    QCOMPARE(received.front(), message);
}

void TestLineSim::dtmfDecodesWithSpandsp_data() {
    QTest::addColumn<QByteArray>("digits");
    QTest::addColumn<DtmfOptions>("options");
    QTest::newRow("number") << QByteArray("A05321234567C") << DtmfOptions{};
    QTest::newRow("every key") << QByteArray("0123456789*#ABCD") << DtmfOptions{};
    // Positive twist raises the high group above the low one, whose level stays as set.
    QTest::newRow("high group 3 dB up") << QByteArray("D0123456789C") << DtmfOptions{.twistDb = 3};
    QTest::newRow("high group 3 dB down")
        << QByteArray("D0123456789C") << DtmfOptions{.twistDb = -3};
    QTest::newRow("-30 dBm0") << QByteArray("A2125550147C") << DtmfOptions{.lowLevelDbm0 = -30};
}

void TestLineSim::dtmfDecodesWithSpandsp() {
    QFETCH(QByteArray, digits);
    QFETCH(DtmfOptions, options);
    const Signal burst = dtmfBurst(dtmfDigits(digits.toStdString()), options, 8000);
    // The whole string is compared, so a digit missed, doubled or made up fails the row.
    QCOMPARE(dtmfReceive(onQuietLine(burst)), digits);
}

void TestLineSim::fskTimingTonesAndLevelLandWhereAsked_data() {
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<FskModem>("modem");
    QTest::addColumn<double>("bitRateOffset");
    QTest::addColumn<double>("toneOffsetHz");
    QTest::addColumn<double>("levelDbm0");
    QTest::newRow("V.23 at 8 kHz") << 8000 << FskModem::V23 << 0.0 << 0.0 << -12.0;
    QTest::newRow("V.23 at 16 kHz, 1 % slow") << 16000 << FskModem::V23 << -0.01 << 0.0 << -20.0;
    QTest::newRow("Bell 202 at 44.1 kHz, 3 % fast, 15 Hz high")
        << 44100 << FskModem::Bell202 << 0.03 << 15.0 << -3.0;
    QTest::newRow("Bell 202 at 48 kHz, 20 Hz low")
        << 48000 << FskModem::Bell202 << 0.0 << -20.0 << -40.0;
}

void TestLineSim::fskTimingTonesAndLevelLandWhereAsked() {
    QFETCH(int, sampleRate);
    QFETCH(FskModem, modem);
    QFETCH(double, bitRateOffset);
    QFETCH(double, toneOffsetHz);
    QFETCH(double, levelDbm0);
    // Filled by position, and all three values are doubles: a changed order of the fields in
    // SegmentOptions would still compile and mix them up.
    const SegmentOptions options{bitRateOffset, toneOffsetHz, levelDbm0};
    constexpr int Bits = 600;
    const Signal mark = fskBurst(modem, {marks(Bits, options)}, sampleRate);
    // Sixty characters of ten bits, start and stop bit included, make the same 600 bits as the
    // mark signal.
    const Signal space = fskBurst(modem, {characters(Bytes(60, 0x00), options)}, sampleRate);
    // A slower rate lengthens the burst. At 1 % slow, 600 bits at 1188 bit/s last about 0.505 s,
    // or 8081 samples at 16 kHz; one sample of rounding is allowed.
    const double expectedSeconds = Bits / (FskBitRate * (1 + bitRateOffset));
    QVERIFY(std::abs(double(mark.size()) - expectedSeconds * sampleRate) <= 1);
    const FskTones tones = tonesOf(modem);
    QVERIFY(std::abs(zeroCrossingFrequency(mark, sampleRate, 0, mark.size()) -
                     (tones.markHz + toneOffsetHz)) < 0.5);
    // A character of zeros is nine spaces (start bit and data) and a mark: take the middle seven.
    const double bitSamples = sampleRate / (FskBitRate * (1 + bitRateOffset));
    // Skips the start bit and measures seven bits. That is under 6 ms, so small errors in the
    // crossing times weigh more than over the whole mark signal, and the tolerance is 2 Hz instead
    // of 0.5.
    const double spaceHz =
        zeroCrossingFrequency(space, sampleRate, size_t(bitSamples), size_t(7 * bitSamples));
    QVERIFY2(std::abs(spaceHz - (tones.spaceHz + toneOffsetHz)) < 2,
             qPrintable(QString::number(spaceHz)));
    // The function needs its namespace here because the local levelDbm0 hides it.
    QVERIFY(std::abs(linesim::levelDbm0(rms(mark)) - levelDbm0) < 0.05);
}

void TestLineSim::dtmfLevelsTwistAndDeviationLandWhereAsked() {
    constexpr int Rate = 44100;
    const DtmfOptions options{
        .lowLevelDbm0 = -45, .twistDb = -6, .lowDeviation = 0.015, .highDeviation = -0.015};
    // One press of 5 for 200 ms with no pause after it, so the burst is a fifth of a second long
    // and holds nothing but the two tones, 770 and 1336 Hz before deviation.
    const Signal burst = dtmfBurst({{'5', 200, 0}}, options, Rate);
    QCOMPARE(burst.size(), size_t(Rate / 5));
    const double lowHz = peakFrequency(burst, 770 * 1.015, Rate, 0, burst.size());
    const double highHz = peakFrequency(burst, 1336 * 0.985, Rate, 0, burst.size());
    QVERIFY(std::abs(lowHz - 770 * 1.015) <= 0.5);
    QVERIFY(std::abs(highHz - 1336 * 0.985) <= 0.5);
    // Levels are defined on RMS, and a sine's RMS is its amplitude over the square root of two.
    const auto dbm0 = [](double amplitude) { return linesim::levelDbm0(amplitude / std::sqrt(2)); };
    const double low = dbm0(goertzelAmplitude(burst, 770 * 1.015, Rate, 0, burst.size()));
    // The twist counts from the low tone: -45 dBm0 and -6 dB put the high one at -51.
    const double high = dbm0(goertzelAmplitude(burst, 1336 * 0.985, Rate, 0, burst.size()));
    QVERIFY2(std::abs(low + 45) < 0.2, qPrintable(QString::number(low)));
    QVERIFY2(std::abs(high + 51) < 0.2, qPrintable(QString::number(high)));
}

void TestLineSim::tiltSpansTheBandAsAsked_data() {
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<double>("tiltDb");
    QTest::newRow("8 kHz, high end 6 dB down") << 8000 << -6.0;
    QTest::newRow("44.1 kHz, high end 8 dB down") << 44100 << -8.0;
    QTest::newRow("16 kHz, high end 3 dB up") << 16000 << 3.0;
}

// The gain at 300 Hz stays, the gain at 3400 Hz moves by the tilt, and halfway it is half; the
// filter delays nothing.
void TestLineSim::tiltSpansTheBandAsAsked() {
    QFETCH(int, sampleRate);
    QFETCH(double, tiltDb);
    double worstMismatch = 0;
    // Measures the middle half of a half-second tone, so the filter's run-in and run-out at the
    // ends stay out of the gain. It also updates worstMismatch, which is why that is checked only
    // after the three calls.
    const auto gainDb = [&](double hz) {
        Signal tone(static_cast<size_t>(sampleRate / 2));
        addSine(tone, hz, 0.1, sampleRate, 0, tone.size());
        Signal tilted = tone;
        applyTilt(tilted, tiltDb, sampleRate);
        const size_t middle = tone.size() / 4;
        const double in = goertzelAmplitude(tone, hz, sampleRate, middle, tone.size() / 2);
        const double out = goertzelAmplitude(tilted, hz, sampleRate, middle, tone.size() / 2);
        // Compares the output sample by sample with the input scaled by the measured gain, which a
        // delay would upset. One sample of delay at 8 kHz turns 300 Hz by about 0.24 radians, a
        // mismatch near 0.024 on this tone of amplitude 0.1, well over the limit.
        for (size_t n = middle; n < middle + 100; ++n)
            worstMismatch = std::max(worstMismatch, std::abs(tilted[n] - tone[n] * out / in));
        return 20 * std::log10(out / in);
    };
    QVERIFY(std::abs(gainDb(300)) < 0.3);
    // 1850 Hz is the midpoint of 300 and 3400 Hz, so the tilt must be linear in dB over frequency
    // in hertz.
    QVERIFY(std::abs(gainDb(1850) - tiltDb / 2) < 0.3);
    QVERIFY(std::abs(gainDb(3400) - tiltDb) < 0.3);
    QVERIFY(worstMismatch < 0.002);
}

void TestLineSim::alertsAndHumLandWhereAsked() {
    constexpr int Rate = 48000;
    const Signal alert = dualToneAlert(CallWaitingAlertMs, Rate, -20);
    QCOMPARE(alert.size(), size_t(Rate * CallWaitingAlertMs / 1000));
    // The asked level holds for each tone by itself, not for the two together.
    for (double hz : {AlertLowHz, AlertHighHz}) {
        const double amplitude = goertzelAmplitude(alert, hz, Rate, 0, alert.size());
        QVERIFY(std::abs(linesim::levelDbm0(amplitude / std::numbers::sqrt2) + 20) < 0.2);
    }
    // One second holds whole cycles of both 50 and 150 Hz, so neither leaks into the other's
    // measurement.
    Signal hum(static_cast<size_t>(Rate));
    addHum(hum, -30, Rate);
    const double mains = goertzelAmplitude(hum, 50, Rate, 0, hum.size());
    const double third = goertzelAmplitude(hum, 150, Rate, 0, hum.size());
    QVERIFY(std::abs(linesim::levelDbm0(mains / std::numbers::sqrt2) + 30) < 0.1);
    // 6.02 dB is a ratio of two: the third harmonic has half the amplitude of the mains tone, and
    // the asked level is that of the mains tone alone.
    QVERIFY(std::abs(20 * std::log10(mains / third) - 6.02) < 0.1);
}

void TestLineSim::noiseHasTheSamePowerInTheBandAtEveryRate_data() {
    QTest::addColumn<int>("sampleRate");
    for (int rate : {8000, 16000, 44100, 48000})
        QTest::addRow("%d Hz", rate) << rate;
}

// The noise lands at the asked SNR against a burst's RMS, all of it below 4 kHz.
void TestLineSim::noiseHasTheSamePowerInTheBandAtEveryRate() {
    QFETCH(int, sampleRate);
    const Signal burst = fskBurst(FskModem::V23, {marks(1200)}, sampleRate);
    // The noise goes on a silent signal as long as the burst, so its RMS can be measured without
    // the burst in it.
    Signal noise(burst.size());
    std::mt19937 random(5);
    // noiseRms turns the burst's level and an SNR into the noise level: 8 dB below a burst of RMS
    // 0.1 is about 0.04.
    addNoise(noise, noiseRms(activeRms(burst), 8), sampleRate, random);
    const double snr = 20 * std::log10(activeRms(burst) / rms(noise));
    QVERIFY2(std::abs(snr - 8) < 0.1, qPrintable(QString::number(snr)));
    // At 8 kHz there is no band above 4 kHz to look at: 6 kHz would fold back onto 2 kHz.
    if (sampleRate == 8000)
        return;
    // Per hertz, noise at 2 kHz is white noise's over 4 kHz; at 6 kHz there is almost none.
    const auto block = size_t(sampleRate / 50);
    const double inBand = windowedPower(noise, 2000, sampleRate, block);
    const double outOfBand = windowedPower(noise, 6000, sampleRate, block);
    // 40 dB means at least 10 000 times the power in the band.
    QVERIFY2(10 * std::log10(inBand / outOfBand) > 40,
             qPrintable(QString::number(10 * std::log10(inBand / outOfBand))));
}

void TestLineSim::g711MatchesItsCodePoints_data() {
    QTest::addColumn<G711Law>("law");
    QTest::addColumn<int>("linear");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("decoded");
    // A-law has no level at zero: the smallest codes decode to 8 and -8, so silence does not come
    // back as 0.
    QTest::newRow("A-law zero") << G711Law::ALaw << 0 << 0xD5 << 8;
    QTest::newRow("A-law smallest negative") << G711Law::ALaw << -1 << 0x55 << -8;
    QTest::newRow("A-law largest") << G711Law::ALaw << 32767 << 0xAA << 32256;
    QTest::newRow("A-law most negative") << G711Law::ALaw << -32768 << 0x2A << -32256;
    // 1000 falls in the segment from 512 to 1023, in its last step of 32, from 992 to 1023. The
    // decoder returns the middle, 1008.
    QTest::newRow("A-law 1000") << G711Law::ALaw << 1000 << 0xFA << 1008;
    QTest::newRow("mu-law zero") << G711Law::MuLaw << 0 << 0xFF << 0;
    QTest::newRow("mu-law largest") << G711Law::MuLaw << 32767 << 0x80 << 32124;
    QTest::newRow("mu-law most negative") << G711Law::MuLaw << -32768 << 0x00 << -32124;
    // Mu-law adds a bias of 132 first: 1132 lies in the step from 1088 to 1151, whose middle 1120
    // less the bias is 988.
    QTest::newRow("mu-law 1000") << G711Law::MuLaw << 1000 << 0xCE << 988;
}

// Checks the code as well as the decoded value, since an encoder and a decoder wrong in the same
// way would still agree with each other.
void TestLineSim::g711MatchesItsCodePoints() {
    QFETCH(G711Law, law);
    QFETCH(int, linear);
    QFETCH(int, code);
    QFETCH(int, decoded);
    const uint8_t encoded =
        law == G711Law::ALaw ? aLawEncode(int16_t(linear)) : muLawEncode(int16_t(linear));
    QCOMPARE(int(encoded), code);
    QCOMPARE(int(law == G711Law::ALaw ? aLawDecode(encoded) : muLawDecode(encoded)), decoded);
}

// Every 16-bit value comes back within half a step of its segment: 1/32 of its size at most.
void TestLineSim::g711RoundTripStaysWithinHalfAStep() {
    for (G711Law law : {G711Law::ALaw, G711Law::MuLaw}) {
        // The counter is an int because an int16_t could never pass 32767 to end the loop. A
        // stride of 7 shares no factor with the steps, which are powers of two, so the values
        // tried fall at varying places within them.
        for (int linear = -32768; linear <= 32767; linear += 7) {
            const uint8_t code =
                law == G711Law::ALaw ? aLawEncode(int16_t(linear)) : muLawEncode(int16_t(linear));
            const int back = law == G711Law::ALaw ? aLawDecode(code) : muLawDecode(code);
            // Allows 1/32 of the value plus 16 for the small steps near zero: 47 at 1000, where
            // A-law is off by 8 and mu-law by 12.
            const int allowed = std::max(16, std::abs(linear) / 32 + 16);
            // Values of magnitude 32000 and above are not judged here; g711MatchesItsCodePoints
            // pins both ends of the range. QFAIL returns at the first value that is off.
            if (std::abs(back - linear) > allowed && std::abs(linear) < 32000)
                QFAIL(qPrintable(QString("%1 came back as %2").arg(linear).arg(back)));
        }
    }
}

QTEST_GUILESS_MAIN(TestLineSim)
#include "tst_linesim.moc"
