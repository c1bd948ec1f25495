// make-demo-recording [--start YYYY-MM-DDTHH:MM] OUT.wav
//   Writes the four-line demonstration recording that the demo device plays, its calls stamped
//   with the time at which they play counted from START (default: now): idle line noise, ring
//   bursts, ETSI FSK caller identifications on several lines at different times, Bell 202 ones,
//   a DTMF one, a withheld and an unavailable number.
// make-demo-recording --test [--standard etsi|bell] [--snr DB] [--rate-error FRACTION]
//                     [--count N] [--lines N] [--seed N] OUT.wav
//   Makes a test recording: N bursts with numbers of their own, one after the other, spread over
//   the lines in turn, under white noise SNR dB below the bursts; prints LINE <tab> NUMBER for
//   each burst.
#include "device/lineaudio/ClipTransmitter.h"
#include "device/lineaudio/DemoRecording.h"
#include "device/lineaudio/RecordingComposer.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <sndfile.h>

#include <cstdio>
#include <random>

using namespace lineaudio;

namespace {

constexpr double BurstLevelDbfs = -15;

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
    std::fputs("Usage: make-demo-recording [--start YYYY-MM-DDTHH:MM] OUT.wav\n"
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
    if (arguments.value(0) != QLatin1String("--test")) {
        QDateTime start = QDateTime::currentDateTime();
        if (arguments.size() == 3 && arguments[0] == QLatin1String("--start")) {
            start = QDateTime::fromString(arguments[1], Qt::ISODate);
            arguments.remove(0, 2);
        }
        if (arguments.size() != 1 || arguments[0].startsWith(u'-') || !start.isValid())
            return usage();
        return writeWav(arguments[0], composeDemoRecording(start)) ? 0 : 1;
    }
    if (arguments.size() % 2 != 0)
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
