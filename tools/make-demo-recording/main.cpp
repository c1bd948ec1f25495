// make-demo-recording OUT.wav
//   Makes the four-line demonstration recording that the demo device replays: idle line noise,
//   ring bursts, ETSI FSK caller identifications on several lines at different times, a Bell 202
//   one, a DTMF one, a withheld and an unavailable number.
//   Test recordings come from make-test-recording, on the line simulator.
#include "device/lineaudio/ClipTransmitter.h"
#include "device/lineaudio/RecordingComposer.h"

#include <QFile>
#include <QString>

#include <sndfile.h>

#include <cstdio>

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

int usage() {
    std::fputs("Usage: make-demo-recording OUT.wav\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-')
        return usage();
    return writeWav(QString::fromLocal8Bit(argv[1]), demoRecording()) ? 0 : 1;
}
