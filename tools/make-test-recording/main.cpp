// make-test-recording [--standard etsi|bell|dtmf] [--case NAME] [--snr DB] [--rate-error FRACTION]
//                     [--tone-offset HZ] [--marks N] [--rate HZ] [--count N] [--lines N]
//                     [--seed N] [--g711 alaw|mulaw] [--tilt DB] [--attenuate DB] [--hum DBM0]
//                     [--impulses PER_SECOND] [--dc OFFSET] [--clip LEVEL] OUT.wav
//   Makes a test recording with the line simulator: N bursts with numbers of their own, one after
//   the other, spread over the lines in turn, under white noise (0 to 4 kHz) SNR dB below the
//   caller-ID signal; prints LINE <tab> NUMBER <tab> STANDARD for each call sent. A burst whose
//   message is broken (--case bit-flip) prints nothing: no receiver should show it. The same seed
//   gives the same calls and noise at every sample rate. The line impairments apply in the order
//   a call meets them: a G.711 leg in the network, the line's tilt over 300 to 3400 Hz and its
//   loss, then noise (the SNR is against the signal as it arrives), hum and clicks picked up on
//   the line, the coupler's DC offset and its clipping (LEVEL of full scale).
#include "TestCalls.h"

#include "linesim/G711.h"
#include "linesim/Impairments.h"
#include "linesim/Timeline.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace testcalls;

namespace {

constexpr double LeadSeconds = 0.3;
constexpr double SlotSeconds = 1.3;
constexpr double GapSeconds = 0.4;

struct LineImpairments {
    std::optional<linesim::G711Law> g711;
    double tiltDb = 0;
    double attenuationDb = 0;
    std::optional<double> humDbm0;
    double impulsesPerSecond = 0;
    double dcOffset = 0;
    std::optional<double> clipLevel;
};

struct Recording {
    Options calls;
    LineImpairments line;
    double snrDb = 40;
    int count = 10;
    int lines = 1;
    unsigned seed = 1;
    bool rateGiven = false;
};

struct Placed {
    int line = 0;
    double at = 0;
    Burst burst;
};

constexpr double ImpulsePeak = 0.3;

void impair(linesim::Signal& line, const Recording& recording, double referenceRms,
            std::mt19937& noise, std::mt19937& clicks) {
    const LineImpairments& impairments = recording.line;
    const int rate = recording.calls.sampleRate;
    if (impairments.g711)
        linesim::g711RoundTrip(line, *impairments.g711);
    if (impairments.tiltDb != 0)
        linesim::applyTilt(line, impairments.tiltDb, rate);
    linesim::attenuate(line, impairments.attenuationDb);
    const double arriving = referenceRms * std::pow(10, -impairments.attenuationDb / 20);
    linesim::addNoise(line, linesim::noiseRms(arriving, recording.snrDb), rate, noise);
    if (impairments.humDbm0)
        linesim::addHum(line, *impairments.humDbm0, rate);
    if (impairments.impulsesPerSecond > 0)
        linesim::addImpulses(line, impairments.impulsesPerSecond, ImpulsePeak, rate, clicks);
    linesim::addDc(line, impairments.dcOffset);
    if (impairments.clipLevel)
        linesim::clip(line, *impairments.clipLevel);
}

int makeRecording(const Recording& recording, const std::string& out) {
    std::mt19937 content(recording.seed);
    std::mt19937 speech(recording.seed + 1);
    std::mt19937 noise(recording.seed + 2);
    std::mt19937 clicks(recording.seed + 3);
    std::vector<double> cursor(size_t(recording.lines), LeadSeconds);
    std::vector<Placed> placed;
    double seconds = 0;
    for (int i = 0; i < recording.count; ++i) {
        const int line = 1 + i % recording.lines;
        Burst burst = makeBurst(recording.calls, content, speech);
        double& at = cursor[size_t(line - 1)];
        const double length = double(burst.signal.size()) / recording.calls.sampleRate;
        placed.push_back({line, at, std::move(burst)});
        at += std::max(SlotSeconds, length + GapSeconds);
        seconds = std::max(seconds, at);
    }
    linesim::Timeline timeline(recording.lines, seconds + 1, recording.calls.sampleRate);
    double referenceRms = 0;
    for (const Placed& p : placed) {
        timeline.place(p.line, p.at, p.burst.signal);
        referenceRms = std::max(referenceRms, p.burst.referenceRms);
        for (const SentCall& call : p.burst.calls)
            std::printf("%d\t%s\t%s\n", p.line, call.number.c_str(), standardName(call.standard));
    }
    for (int line = 1; line <= recording.lines; ++line)
        impair(timeline.line(line), recording, referenceRms, noise, clicks);
    const std::string error = linesim::writeWav(out, timeline);
    if (!error.empty())
        std::fprintf(stderr, "Cannot write %s: %s\n", out.c_str(), error.c_str());
    return error.empty() ? 0 : 1;
}

int usage() {
    std::fputs("Usage: make-test-recording [--standard etsi|bell|dtmf] [--case NAME] [--snr DB]\n"
               "           [--rate-error FRACTION] [--tone-offset HZ] [--marks N] [--rate HZ]\n"
               "           [--count N] [--lines N] [--seed N] [--g711 alaw|mulaw] [--tilt DB]\n"
               "           [--attenuate DB] [--hum DBM0] [--impulses PER_SECOND] [--dc OFFSET]\n"
               "           [--clip LEVEL] OUT.wav\n"
               "Cases:",
               stderr);
    for (const std::string& name : caseNames())
        std::fprintf(stderr, " %s", name.c_str());
    std::fputs("\n", stderr);
    return 2;
}

template <typename Number>
bool parse(const char* text, Number& value) {
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    return error == std::errc() && last == end;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0)
        return usage();
    Recording recording;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        bool ok = true;
        if (name == "--standard") {
            const std::string standard = value;
            ok = standard == "etsi" || standard == "bell" || standard == "dtmf";
            recording.calls.standard = standard == "bell"   ? Standard::Bell
                                       : standard == "dtmf" ? Standard::Dtmf
                                                            : Standard::Etsi;
        } else if (name == "--case") {
            recording.calls.caseName = value;
            ok = isCase(value);
        } else if (name == "--snr") {
            ok = parse(value, recording.snrDb);
        } else if (name == "--rate-error") {
            ok = parse(value, recording.calls.bitRateError);
        } else if (name == "--tone-offset") {
            ok = parse(value, recording.calls.toneOffsetHz);
        } else if (name == "--marks") {
            ok = parse(value, recording.calls.markBits) && recording.calls.markBits > 0;
        } else if (name == "--rate") {
            ok = parse(value, recording.calls.sampleRate) && recording.calls.sampleRate >= 8000;
            recording.rateGiven = true;
        } else if (name == "--count") {
            ok = parse(value, recording.count) && recording.count > 0;
        } else if (name == "--lines") {
            ok = parse(value, recording.lines) && recording.lines >= 1 && recording.lines <= 4;
        } else if (name == "--seed") {
            ok = parse(value, recording.seed);
        } else if (name == "--g711") {
            const std::string law = value;
            ok = law == "alaw" || law == "mulaw";
            recording.line.g711 = law == "alaw" ? linesim::G711Law::ALaw : linesim::G711Law::MuLaw;
        } else if (name == "--tilt") {
            ok = parse(value, recording.line.tiltDb);
        } else if (name == "--attenuate") {
            ok = parse(value, recording.line.attenuationDb);
        } else if (name == "--hum") {
            ok = parse(value, recording.line.humDbm0.emplace());
        } else if (name == "--impulses") {
            ok = parse(value, recording.line.impulsesPerSecond);
        } else if (name == "--dc") {
            ok = parse(value, recording.line.dcOffset);
        } else if (name == "--clip") {
            ok = parse(value, recording.line.clipLevel.emplace()) && *recording.line.clipLevel > 0;
        } else {
            ok = false;
        }
        if (!ok)
            return usage();
    }
    if (!recording.rateGiven)
        recording.calls.sampleRate = defaultSampleRate(recording.calls.caseName);
    return makeRecording(recording, argv[argc - 1]);
}
