#include "linesim/DtmfTransmitter.h"

#include <array>
#include <cstring>

namespace linesim {

DtmfFrequencies frequenciesOf(char digit) {
    static constexpr char Keys[] = "123A456B789C*0#D";
    static constexpr std::array<double, 4> Low{697, 770, 852, 941};
    static constexpr std::array<double, 4> High{1209, 1336, 1477, 1633};
    const char* key = digit ? std::strchr(Keys, digit) : nullptr;
    if (!key)
        return {};
    const auto index = size_t(key - Keys);
    return {Low[index / 4], High[index % 4]};
}

std::vector<DtmfDigit> dtmfDigits(std::string_view digits, double toneMs, double pauseMs) {
    std::vector<DtmfDigit> list;
    for (char digit : digits)
        list.push_back({digit, toneMs, pauseMs});
    return list;
}

Signal dtmfBurst(const std::vector<DtmfDigit>& digits, const DtmfOptions& options, int sampleRate) {
    Signal signal;
    const double lowAmplitude = sineAmplitude(options.lowLevelDbm0);
    const double highAmplitude = sineAmplitude(options.lowLevelDbm0 + options.twistDb);
    for (const DtmfDigit& digit : digits) {
        const DtmfFrequencies tones = frequenciesOf(digit.digit);
        if (tones.lowHz == 0)
            continue;
        const size_t start = signal.size();
        const size_t tone = samplesIn(digit.toneMs / 1000, sampleRate);
        signal.resize(start + tone + samplesIn(digit.pauseMs / 1000, sampleRate));
        addSine(signal, tones.lowHz * (1 + options.lowDeviation), lowAmplitude, sampleRate, start,
                tone);
        addSine(signal, tones.highHz * (1 + options.highDeviation), highAmplitude, sampleRate,
                start, tone);
    }
    return signal;
}

} // namespace linesim
