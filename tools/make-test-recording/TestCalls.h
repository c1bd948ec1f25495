#pragma once

#include "linesim/Signal.h"

#include <random>
#include <string>
#include <vector>

// The calls of a test recording, one class of line condition at a time: what each sends, and
// what a receiver should make of it.
namespace testcalls {

enum class Standard { Etsi, Bell, Dtmf };

struct Options {
    Standard standard = Standard::Etsi;
    std::string caseName = "plain";
    double bitRateError = 0;
    double toneOffsetHz = 0;
    int markBits = 80; // seizure-less cases
    int sampleRate = 8000;
};

struct SentCall {
    std::string number;
    Standard standard = Standard::Etsi;
};

// One burst on the line with the calls it carries; a burst whose calls are all broken carries
// none a receiver should show.
struct Burst {
    linesim::Signal signal;
    double referenceRms = 0; // the caller-ID signal's own, for the SNR
    std::vector<SentCall> calls;
};

// Every case the tool makes, for the usage text.
const std::vector<std::string>& caseNames();
bool isCase(const std::string& name);
// The sample rate a case is recorded at unless asked otherwise.
int defaultSampleRate(const std::string& caseName);

Burst makeBurst(const Options& options, std::mt19937& content, std::mt19937& speech);

const char* standardName(Standard standard);

} // namespace testcalls
