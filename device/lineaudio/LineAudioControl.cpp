#include "device/lineaudio/LineAudioControl.h"

#include "device/lineaudio/CallerIdText.h"
#include "device/lineaudio/MultiLineDecoder.h"
#include "device/lineaudio/SourcePacer.h"
#include "platform/Exceptions.h"

#include <QDateTime>

#include <utility>
#include <vector>

namespace lineaudio {

namespace {

// 100 ms of audio a read: the worker wakes ten times a second, twice for each level event, and a
// call waits at most that long more to be told.
constexpr int BlockFrames = SampleRate / 10;
// OnSignalA always carries eight levels; lines the device does not have report 0.
constexpr int EventLevels = 8;
// The device reports its levels five times a second, one every 200 ms of audio. Held to real
// time, the worker reads its blocks a little early or late, so the second they are counted over
// is shorter by a block: levels on time all pass, levels that outrun the audio do not.
constexpr int LevelsPerSecond = 5;
constexpr auto LevelWindow = std::chrono::milliseconds(1000 - 1000 * BlockFrames / SampleRate);

} // namespace

LineAudioControl::LineAudioControl(std::unique_ptr<AudioSource> source)
    : m_source(std::move(source))
    , m_levelRate(LevelsPerSecond, LevelWindow) {}

LineAudioControl::~LineAudioControl() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

ControlStatus LineAudioControl::putProperty201(bool value) {
    m_reportBroken = value;
    return ControlStatus::success();
}

ControlStatus LineAudioControl::startMonitoring() {
    {
        std::lock_guard lock(m_mutex);
        if (m_started)
            return ControlStatus::success();
        m_started = true;
    }
    // The first opening happens here, so that a source that cannot be opened fails this call.
    const ControlStatus opened = m_source->open();
    if (opened.ok)
        setPresent(true);
    else {
        std::lock_guard lock(m_mutex);
        m_failureTold = true;
    }
    m_worker = std::thread(&LineAudioControl::work, this, opened.ok);
    return opened;
}

ControlStatus LineAudioControl::getParameter(const QString& name, QString& value) {
    std::lock_guard lock(m_mutex);
    if (!m_pendingFault.isEmpty())
        return ControlStatus::failure(std::exchange(m_pendingFault, QString()));
    if (name == QLatin1String("devicemodel"))
        value = m_model;
    else if (name == QLatin1String("serial"))
        value = m_serial;
    else
        return ControlStatus::failure(QStringLiteral("Bilinmeyen parametre: %1").arg(name));
    return ControlStatus::success();
}

void LineAudioControl::work(bool open) {
    try {
        while (!stopping()) {
            if (open || openSource())
                decodeUntilFailure();
            open = false;
        }
    } catch (const EControlError& error) {
        // A part of the program that cannot be loaded (the spandsp module, for a burst to make
        // or a message to read) does not come back by trying again: told once, and the device
        // stays away.
        m_source->close();
        setPresent(false);
        reportFailure(error.message());
        waitForStop();
    }
}

bool LineAudioControl::openSource() {
    const ControlStatus opened = m_source->open();
    if (opened.ok) {
        setPresent(true);
        return true;
    }
    reportFailure(opened.description);
    waitUntil(std::chrono::steady_clock::now() +
              std::chrono::milliseconds(m_source->retryMilliseconds()));
    return false;
}

// Reads and decodes until the source fails or the control stops.
void LineAudioControl::decodeUntilFailure() {
    MultiLineDecoder decoder(
        m_source->lines(), [this](int line, const CallerId& call) { raiseCall(line, call); },
        [this](const std::vector<int>& levels) { raiseLevels(levels); });
    decodeFrom(decoder);
    m_source->close();
    setPresent(false);
}

void LineAudioControl::decodeFrom(MultiLineDecoder& decoder) {
    std::vector<int16_t> frames(size_t(BlockFrames) * m_source->lines());
    SourcePacer pacer(m_source->pace(), SourcePacer::Clock::now());
    while (!stopping()) {
        if (!waitUntil(pacer.dueAt(decoder.position(), SourcePacer::Clock::now())))
            return;
        AudioSource::Read read = m_source->read(frames.data(), BlockFrames);
        if (!read.warning.isEmpty())
            reportWarning(read.warning);
        // A recording cut while it played is over and gone, absent by the time that is told;
        // played again, it would tell its calls twice.
        if (!read.failure.isEmpty() && read.ended) {
            decoder.flush();
            setPresent(false);
            reportFailure(read.failure);
            waitForStop();
            return;
        }
        if (!read.failure.isEmpty()) {
            reportFailure(read.failure);
            return;
        }
        // After a recording's end the lines stay quiet and the device stays present. A source
        // that keeps no time has simply nothing more to say.
        if (read.ended && m_source->pace() != AudioSource::Pace::RealTime) {
            decoder.flush();
            waitForStop();
            return;
        }
        if (read.ended) {
            std::fill(frames.begin(), frames.end(), 0);
            read.frames = BlockFrames;
        }
        decoder.setReportBroken(m_reportBroken);
        decoder.process(frames.data(), read.frames);
    }
}

void LineAudioControl::raiseCall(int line, const CallerId& call) {
    QString serial;
    {
        std::lock_guard lock(m_mutex);
        serial = m_serial;
    }
    const QDateTime now = QDateTime::currentDateTime();
    raiseEvent(DispId::OnCallerID, callertext::eventArguments(serial, line, call, now, now));
}

void LineAudioControl::raiseLevels(const std::vector<int>& levels) {
    if (!m_levelRate.admit(RateLimit::Clock::now()))
        return;
    QStringList arguments;
    for (int i = 0; i < EventLevels; ++i)
        arguments << QString::number(i < int(levels.size()) ? levels[i] : 0);
    raiseEvent(DispId::OnSignalA, arguments);
}

// A source that fails is told once, through the next operation; while it stays away, the
// failures of the attempts to open it again are not told. A warning (the audio goes on) is told
// once each while the source is there.
void LineAudioControl::reportFailure(const QString& description) {
    std::lock_guard lock(m_mutex);
    if (m_failureTold)
        return;
    m_failureTold = true;
    m_pendingFault = description;
}

void LineAudioControl::reportWarning(const QString& description) {
    std::lock_guard lock(m_mutex);
    if (m_warningsTold.contains(description))
        return;
    m_warningsTold << description;
    m_pendingFault = description;
}

void LineAudioControl::setPresent(bool present) {
    std::lock_guard lock(m_mutex);
    m_model = present ? m_source->model() : QString();
    m_serial = present ? m_source->serial() : QString();
    if (present) {
        m_failureTold = false;
        m_warningsTold.clear();
    }
}

bool LineAudioControl::waitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_until(lock, deadline, [this] { return m_stop; });
}

void LineAudioControl::waitForStop() {
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_stop; });
}

bool LineAudioControl::stopping() {
    std::lock_guard lock(m_mutex);
    return m_stop;
}

} // namespace lineaudio
