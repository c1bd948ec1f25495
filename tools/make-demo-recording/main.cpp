// make-demo-recording [--start YYYY-MM-DDTHH:MM] OUT.wav
//   Writes the four-line demonstration recording that the demo device plays, its calls stamped
//   with the time at which they play counted from START (default: now): idle line noise, ring
//   bursts, ETSI FSK caller identifications on several lines at different times, Bell 202 ones,
//   a DTMF one, a withheld and an unavailable number.
//   Test recordings come from make-test-recording, on the line simulator.
#include "device/lineaudio/ClipStandard.h"
#include "device/lineaudio/DemoRecording.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sndfile.h>

#include <cstdio>

using namespace lineaudio;

namespace {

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

int usage() {
    std::fputs("Usage: make-demo-recording [--start YYYY-MM-DDTHH:MM] OUT.wav\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QDateTime start = QDateTime::currentDateTime();
    if (arguments.size() == 3 && arguments[0] == QLatin1String("--start")) {
        start = QDateTime::fromString(arguments[1], Qt::ISODate);
        arguments.remove(0, 2);
    }
    if (arguments.size() != 1 || arguments[0].startsWith(u'-') || !start.isValid())
        return usage();
    return writeWav(arguments[0], composeDemoRecording(start)) ? 0 : 1;
}
