#include "platform/TonePlayer.h"

#include "platform/Exceptions.h"

#include <cmath>
#include <exception>
#include <numbers>
#include <utility>

namespace {

constexpr unsigned SampleRate = 44100;
constexpr double Amplitude = 0.5 * INT16_MAX;
constexpr unsigned LatencyUs = 50000;

std::vector<std::int16_t> sineTone(int frequencyHz, int durationMs) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(SampleRate) * durationMs / 1000);
    const double step = 2 * std::numbers::pi * frequencyHz / SampleRate;
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(Amplitude * std::sin(step * i)));
    return samples;
}

} // namespace

TonePlayer::TonePlayer(std::function<Clock::time_point()> now, OpenDevice openDevice)
    : m_now(std::move(now))
    , m_openDevice(std::move(openDevice)) {
    if (!m_openDevice)
        m_openDevice = [] { return toneModule().openDefault(SampleRate, LatencyUs); };
}

void TonePlayer::prepare() {
    if (m_device || m_preparing)
        return;
    const Clock::time_point now = m_now();
    if (!mayTry(now))
        return;
    m_preparing = std::make_unique<SideThread>([this, now] {
        // Nothing may leave the thread: what else fails counts as no device.
        try {
            attemptOpen(now);
        } catch (const std::exception&) {
            m_failedAt = now;
        }
    });
}

void TonePlayer::play(int frequencyHz, int durationMs) {
    if (frequencyHz <= 0 || durationMs <= 0 || !open())
        return;
    // A device lost while playing is closed, to be opened afresh for the next tone.
    if (!m_device->play(sineTone(frequencyHz, durationMs)))
        m_device.reset();
}

bool TonePlayer::open() {
    // Without a thread to spare nothing was tried there: the tone tries itself.
    if (m_preparing) {
        m_preparing->wait();
        m_preparing.reset();
    }
    if (m_device)
        return true;
    const Clock::time_point now = m_now();
    if (!mayTry(now))
        return false;
    attemptOpen(now);
    return bool(m_device);
}

bool TonePlayer::mayTry(Clock::time_point now) const {
    return !m_failedAt || now - *m_failedAt >= RetryAfter;
}

void TonePlayer::attemptOpen(Clock::time_point now) {
    try {
        m_device = m_openDevice();
    } catch (const EControlError&) {
        // Silent, as without a sound device.
        m_device = nullptr;
    }
    m_failedAt = m_device ? std::nullopt : std::optional(now);
}
