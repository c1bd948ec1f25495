#include "device/lineaudio/DemoRecording.h"

#include "device/lineaudio/ClipTransmitter.h"

#include <map>
#include <memory>

namespace lineaudio {

namespace {

constexpr uint32_t NoiseSeed = 2026;
constexpr double BurstLevelDbfs = -15;
constexpr double RingLevelDbfs = -12;
constexpr double RingSeconds = 1.5;
// An ETSI exchange sends the caller identification in the pause after the first ring.
constexpr double AfterRing = RingSeconds + 0.6;
constexpr double NextRing = RingSeconds + 4;

// Lays out the calls of one pass, each stamped with the time at which it plays; their signals are
// made as the pass reaches them.
class DemoCalls {
public:
    explicit DemoCalls(const QDateTime& start)
        : m_start(start)
        , m_recording(DemoRecordingLines, DemoRecordingSeconds, NoiseSeed) {}

    // A ring burst, the caller identification in the pause after it, the next ring.
    void etsiBetweenRings(int line, double at, const transmit::ClipFields& fields,
                          double level = BurstLevelDbfs) {
        ring(line, at, RingSeconds);
        m_recording.place(
            line, at + AfterRing,
            [message = transmit::multipleDataMessage(stamped(fields, at + AfterRing)), level] {
                return transmit::fskBurst(ClipStandard::EtsiFsk, message, {.levelDbfs = level});
            });
        ring(line, at + NextRing, RingSeconds);
    }

    void bellMultipleData(int line, double at, const transmit::ClipFields& fields) {
        m_recording.place(line, at, [message = transmit::multipleDataMessage(stamped(fields, at))] {
            return transmit::fskBurst(ClipStandard::BellFsk, message,
                                      {.levelDbfs = BurstLevelDbfs});
        });
    }

    void bellSingleData(int line, double at, const QByteArray& numberOrAbsence) {
        m_recording.place(line, at,
                          [message = transmit::singleDataMessage(dateTime(at), numberOrAbsence)] {
                              return transmit::fskBurst(ClipStandard::BellFsk, message,
                                                        {.levelDbfs = BurstLevelDbfs});
                          });
    }

    // DTMF caller identification comes before the first ring, and carries no date.
    void dtmfBeforeRing(int line, double at, const QByteArray& digits) {
        m_recording.place(line, at,
                          [digits] { return transmit::dtmfBurst(digits, BurstLevelDbfs); });
        ring(line, at + 2.5, RingSeconds);
    }

    // Every ring of a length is the same burst: it is made once for the pass, when the pass first
    // reaches one, and copied for the others (a ring is a sine and a hyperbolic tangent a sample,
    // most of the pass's making).
    void ring(int line, double at, double seconds) {
        m_recording.place(line, at, [rings = m_rings, seconds] {
            auto made = rings->find(seconds);
            if (made == rings->end())
                made = rings->emplace(seconds, transmit::ringBurst(seconds, RingLevelDbfs)).first;
            return made->second;
        });
    }

    RecordingComposer take(const double (&noiseDbfs)[DemoRecordingLines]) {
        for (int line = 1; line <= DemoRecordingLines; ++line)
            m_recording.addNoise(line, noiseDbfs[line - 1]);
        return std::move(m_recording);
    }

private:
    // MMDDHHMM, as the message carries it.
    QByteArray dateTime(double at) const {
        return m_start.addMSecs(qint64(at * 1000)).toString(QStringLiteral("MMddHHmm")).toLatin1();
    }
    transmit::ClipFields stamped(transmit::ClipFields fields, double at) const {
        fields.dateTime = dateTime(at);
        return fields;
    }

    QDateTime m_start;
    RecordingComposer m_recording;
    // The rings made so far, by length; the pass's bursts share them and let go with it.
    std::shared_ptr<std::map<double, RecordingComposer::Signal>> m_rings =
        std::make_shared<std::map<double, RecordingComposer::Signal>>();
};

transmit::ClipFields caller(const QByteArray& number, const QByteArray& name) {
    transmit::ClipFields fields;
    fields.number = number;
    fields.name = name;
    return fields;
}

transmit::ClipFields absentNumber(char absence) {
    transmit::ClipFields fields;
    fields.numberAbsence = absence;
    return fields;
}

} // namespace

RecordingComposer composeDemoRecording(const QDateTime& start) {
    DemoCalls calls(start);
    calls.etsiBetweenRings(1, 2, caller("02125550101", "AHMET YILMAZ"));
    calls.etsiBetweenRings(2, 9, absentNumber('P'));
    calls.ring(3, 17, 2);
    calls.bellMultipleData(3, 19.8, caller("2125550147", "JOHN SMITH"));
    calls.ring(3, 23, 2);
    calls.dtmfBeforeRing(4, 27, "A05321234567C");
    // Two lines called at once.
    calls.etsiBetweenRings(1, 34, caller("05329876543", "AYSE KARA"));
    calls.etsiBetweenRings(2, 34.4, absentNumber('O'));
    // A name in the Turkish code page.
    calls.etsiBetweenRings(3, 43, caller("02165554433", "MEHMET \xd6Z"));
    calls.bellSingleData(4, 52, "2125550199");
    // A weak line.
    calls.etsiBetweenRings(2, 58, caller("03125556677", "ZEYNEP"), -35);
    calls.etsiBetweenRings(1, 66, caller("05551234567", "KEMAL"));
    return calls.take({-72, -66, -75, -69});
}

} // namespace lineaudio
