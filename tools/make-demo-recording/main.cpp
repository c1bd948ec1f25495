// make-demo-recording OUT.wav
//   Makes the four-line demonstration recording that the demo device replays: idle line noise,
//   ring bursts, ETSI FSK caller identifications on several lines at different times, a Bell 202
//   one, a DTMF one, a withheld and an unavailable number.
// make-demo-recording --test [--standard etsi|bell] [--snr DB] [--rate-error FRACTION]
//                     [--count N] [--lines N] [--seed N] OUT.wav
//   Makes a test recording: N bursts with numbers of their own, one after the other, spread over
//   the lines in turn, under white noise SNR dB below the bursts; prints LINE <tab> NUMBER for
//   each burst.
#include "device/lineaudio/ClipTransmitter.h"
#include "device/lineaudio/RecordingComposer.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <sndfile.h>

#include <cstdio>
#include <optional>
#include <random>

using namespace lineaudio;

namespace {

constexpr double BurstLevelDbfs = -15;
constexpr double RingLevelDbfs = -12;
constexpr double RingSeconds = 1.5;

bool writeWav(const QString& path, const RecordingComposer& recording) {
    SF_INFO info{};
    info.samplerate = SampleRate;
    info.channels = recording.lines();
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "Cannot write %s: %s\n", qPrintable(path), sf_strerror(nullptr));
        return false;
    }
    const std::vector<int16_t> frames = recording.interleaved();
    const sf_count_t written = sf_writef_short(file, frames.data(), recording.frames());
    sf_close(file);
    return written == recording.frames();
}

std::vector<int16_t> etsi(const QByteArray& dateTime, const QByteArray& number,
                          const QByteArray& name, char absence = 0, double level = BurstLevelDbfs) {
    transmit::ClipFields fields;
    fields.dateTime = dateTime;
    fields.number = number;
    fields.name = name;
    fields.numberAbsence = absence;
    return transmit::fskBurst(ClipStandard::EtsiFsk, transmit::multipleDataMessage(fields),
                              {.levelDbfs = level});
}

// A call as an ETSI exchange rings it: a ring burst, the caller identification in the pause
// after it, the next ring.
void ringWithCaller(RecordingComposer& recording, int line, double at,
                    const std::vector<int16_t>& burst) {
    recording.place(line, at, transmit::ringBurst(RingSeconds, RingLevelDbfs));
    recording.place(line, at + RingSeconds + 0.6, burst);
    recording.place(line, at + RingSeconds + 4, transmit::ringBurst(RingSeconds, RingLevelDbfs));
}

RecordingComposer demoRecording() {
    RecordingComposer recording(4, 75, 2026);
    ringWithCaller(recording, 1, 2, etsi("03150930", "02125550101", "AHMET YILMAZ"));
    ringWithCaller(recording, 2, 9, etsi("03150931", "", "", 'P'));
    {
        transmit::ClipFields fields;
        fields.dateTime = "03150932";
        fields.number = "2125550147";
        fields.name = "JOHN SMITH";
        recording.place(3, 17, transmit::ringBurst(2, RingLevelDbfs));
        recording.place(3, 19.8,
                        transmit::fskBurst(ClipStandard::BellFsk,
                                           transmit::multipleDataMessage(fields),
                                           {.levelDbfs = BurstLevelDbfs}));
        recording.place(3, 23, transmit::ringBurst(2, RingLevelDbfs));
    }
    // DTMF caller identification comes before the first ring.
    recording.place(4, 27, transmit::dtmfBurst("A05321234567C", BurstLevelDbfs));
    recording.place(4, 29.5, transmit::ringBurst(RingSeconds, RingLevelDbfs));
    // Two lines called at once.
    ringWithCaller(recording, 1, 34, etsi("03150940", "05329876543", "AYSE KARA"));
    ringWithCaller(recording, 2, 34.4, etsi("03150940", "", "", 'O'));
    // A name in the Turkish code page.
    ringWithCaller(recording, 3, 43, etsi("03150945", "02165554433", "MEHMET \xd6Z"));
    recording.place(4, 52,
                    transmit::fskBurst(ClipStandard::BellFsk,
                                       transmit::singleDataMessage("03150950", "2125550199"),
                                       {.levelDbfs = BurstLevelDbfs}));
    // A weak line.
    ringWithCaller(recording, 2, 58, etsi("03150955", "03125556677", "ZEYNEP", 0, -35));
    ringWithCaller(recording, 1, 66, etsi("03151000", "05551234567", "KEMAL"));
    const double noise[] = {-62, -57, -65, -54};
    for (int line = 1; line <= 4; ++line)
        recording.addNoise(line, noise[line - 1]);
    return recording;
}

struct TestOptions {
    ClipStandard standard = ClipStandard::EtsiFsk;
    double snr = 40;
    double rateError = 0;
    int count = 10;
    int lines = 1;
    uint32_t seed = 1;
};

int makeTestRecording(const TestOptions& options, const QString& out) {
    constexpr double Lead = 0.3;
    constexpr double Spacing = 1.3;
    const double seconds = Lead + options.count * Spacing / options.lines + 1;
    RecordingComposer recording(options.lines, seconds, options.seed);
    std::mt19937 random(options.seed);
    QTextStream print(stdout);
    for (int i = 0; i < options.count; ++i) {
        const QByteArray number = "0532" + QByteArray::number(1000000 + int(random() % 9000000));
        const QByteArray dateTime =
            QString::asprintf("%02d%02d%02d%02d", 1 + int(random() % 12), 1 + int(random() % 28),
                              int(random() % 24), int(random() % 60))
                .toLatin1();
        transmit::ClipFields fields;
        fields.dateTime = dateTime;
        fields.number = number;
        fields.name = "MEHMET YILMAZ";
        const int line = 1 + i % options.lines;
        recording.place(
            line, Lead + (i / options.lines) * Spacing,
            transmit::fskBurst(options.standard, transmit::multipleDataMessage(fields),
                               {.levelDbfs = BurstLevelDbfs, .bitRateError = options.rateError}));
        print << line << '\t' << number << '\n';
    }
    for (int line = 1; line <= options.lines; ++line)
        recording.addNoise(line, BurstLevelDbfs - options.snr);
    return writeWav(out, recording) ? 0 : 1;
}

int usage() {
    std::fputs("Usage: make-demo-recording OUT.wav\n"
               "       make-demo-recording --test [--standard etsi|bell] [--snr DB]\n"
               "           [--rate-error FRACTION] [--count N] [--lines N] [--seed N] OUT.wav\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.size() == 1 && !arguments[0].startsWith(u'-'))
        return writeWav(arguments[0], demoRecording()) ? 0 : 1;
    if (arguments.value(0) != QLatin1String("--test") || arguments.size() % 2 != 0)
        return usage();
    TestOptions options;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& name = arguments[i];
        const QString& value = arguments[i + 1];
        bool ok = true;
        if (name == QLatin1String("--standard") && (value == "etsi" || value == "bell"))
            options.standard = value == "etsi" ? ClipStandard::EtsiFsk : ClipStandard::BellFsk;
        else if (name == QLatin1String("--snr"))
            options.snr = value.toDouble(&ok);
        else if (name == QLatin1String("--rate-error"))
            options.rateError = value.toDouble(&ok);
        else if (name == QLatin1String("--count"))
            options.count = value.toInt(&ok);
        else if (name == QLatin1String("--lines"))
            options.lines = value.toInt(&ok);
        else if (name == QLatin1String("--seed"))
            options.seed = value.toUInt(&ok);
        else
            return usage();
        if (!ok || options.count < 1 || options.lines < 1 || options.lines > 4)
            return usage();
    }
    return makeTestRecording(options, arguments.back());
}
