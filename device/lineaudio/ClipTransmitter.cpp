#include "device/lineaudio/ClipTransmitter.h"

#include "device/lineaudio/SpandspModule.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lineaudio::transmit {

namespace {

constexpr double FullScaleSineRms = 32767.0 / std::numbers::sqrt2;
constexpr double RingHz = 25;

void addParameter(QByteArray& message, uint8_t type, const QByteArray& value) {
    if (value.isEmpty())
        return;
    message.append(char(type));
    message.append(char(value.size()));
    message.append(value);
}

} // namespace

QByteArray multipleDataMessage(const ClipFields& fields) {
    QByteArray message("\x80\x00", 2);
    addParameter(message, 0x01, fields.dateTime);
    addParameter(message, 0x02, fields.number);
    addParameter(message, 0x03, fields.calledNumber);
    addParameter(message, 0x04, fields.numberAbsence ? QByteArray(1, fields.numberAbsence) : "");
    addParameter(message, 0x07, fields.name);
    addParameter(message, 0x08, fields.nameAbsence ? QByteArray(1, fields.nameAbsence) : "");
    message[1] = char(message.size() - 2);
    return message;
}

QByteArray singleDataMessage(const QByteArray& dateTime, const QByteArray& numberOrAbsence) {
    QByteArray message("\x04\x00", 2);
    message.append(dateTime);
    message.append(numberOrAbsence);
    message[1] = char(message.size() - 2);
    return message;
}

std::vector<int16_t> fskBurst(ClipStandard standard, const QByteArray& message,
                              const FskOptions& options) {
    std::vector<int16_t> burst = spandspModule().fskBurst(standard, message, options);
    scaleToDbfs(burst, options.levelDbfs);
    return burst;
}

std::vector<int16_t> dtmfBurst(const QByteArray& digits, double levelDbfs) {
    std::vector<int16_t> burst = spandspModule().dtmfBurst(digits);
    scaleToDbfs(burst, levelDbfs);
    return burst;
}

std::vector<int16_t> ringBurst(double seconds, double levelDbfs) {
    std::vector<int16_t> ring(size_t(seconds * SampleRate));
    for (size_t n = 0; n < ring.size(); ++n) {
        const double phase = 2 * std::numbers::pi * RingHz * double(n) / SampleRate;
        ring[n] = int16_t(std::lround(20000 * std::tanh(2.5 * std::sin(phase))));
    }
    scaleToDbfs(ring, levelDbfs);
    return ring;
}

double rmsDbfs(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (const int16_t s : samples)
        sum += double(s) * s;
    const double rms = samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
    return 20 * std::log10(std::max(rms, 1e-9) / FullScaleSineRms);
}

void scaleToDbfs(std::vector<int16_t>& samples, double levelDbfs) {
    const double gain = std::pow(10, (levelDbfs - rmsDbfs(samples)) / 20);
    for (int16_t& s : samples)
        s = int16_t(std::clamp(std::lround(s * gain), -32768L, 32767L));
}

} // namespace lineaudio::transmit
