#pragma once

#include "device/CallerIdControl.h"
#include "device/lineaudio/AudioSource.h"
#include "device/lineaudio/RateLimit.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace lineaudio {

class MultiLineDecoder;
struct CallerId;

// The caller-ID control on telephone-line audio. A worker thread reads the source, decodes each
// line and measures its level; calls and levels reach the GUI thread as events, the levels never
// more than five a second. The source is held to real time (see SourcePacer). Property 201 true
// also reports caller identifications that fail their checksum (a diagnostic); false, what the
// program puts, reports only sound ones.
//
// A failing source (a recording that cannot be read, a capture device that vanished) makes the
// next GetParameter fail once with its description (StartMonitoring, where it fails at once);
// meanwhile "devicemodel" is empty, and the worker opens the source again until it returns.
class LineAudioControl : public CallerIdControl {
    Q_OBJECT
public:
    explicit LineAudioControl(std::unique_ptr<AudioSource> source);
    ~LineAudioControl() override;

    ControlStatus putProperty201(bool value) override;
    ControlStatus startMonitoring() override;
    ControlStatus getParameter(const QString& name, QString& value) override;

private:
    // The worker: opens the source until it opens, decodes until it fails, and again.
    void work(bool open);
    bool openSource();
    void decodeUntilFailure();
    void decodeFrom(MultiLineDecoder& decoder);
    void raiseCall(int line, const CallerId& call);
    void raiseLevels(const std::vector<int>& levels);
    void reportFailure(const QString& description);
    void reportWarning(const QString& description);
    void setPresent(bool present);
    // Waits until the deadline or until the control stops; false when it stops.
    bool waitUntil(std::chrono::steady_clock::time_point deadline);
    void waitForStop();
    bool stopping();

    std::unique_ptr<AudioSource> m_source;
    // Used by the worker only.
    RateLimit m_levelRate;
    std::atomic<bool> m_reportBroken{false};
    std::thread m_worker;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_started = false;
    QString m_model;
    QString m_serial;
    QString m_pendingFault;
    bool m_failureTold = false;
    QStringList m_warningsTold;
};

} // namespace lineaudio
