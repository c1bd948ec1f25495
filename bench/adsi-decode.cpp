// bench-adsi FILE.wav: spandsp's own caller-ID receivers (adsi_rx for ETSI CLIP, Bell CLASS and
// DTMF CLIP) on each channel of a recording, a peer of our decoder in bench/decoder.sh. Prints
//   LINE <tab> STANDARD <tab> NUMBER
// for each message whose checksum holds (spandsp delivers no other FSK message) and for each DTMF
// message that carries a number; a message that two receivers both deliver (the CLIP and the
// CLASS receiver hear each other's tones) is printed once. Recordings at other rates are
// resampled to spandsp's 8 kHz.
#include <samplerate.h>
#include <sndfile.h>

#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include <spandsp.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int SpandspRate = 8000;
// Below spandsp's defaults, so that weak bursts are heard; the FSK checksum still guards each
// message, and a DTMF message still needs its framing.
constexpr float CarrierCutoffDbm0 = -45;
constexpr int DtmfThresholdDbm0 = -50;

constexpr int BlockSamples = 80;

struct Found {
    size_t at = 0; // samples into the line
    std::string number;
    const char* standard = "";
};

struct Receiver {
    const char* name = "";
    adsi_rx_state_t* rx = nullptr;
    size_t at = 0;
    std::vector<Found>* found = nullptr;
};

// CLIP and CLASS messages carry the number in parameter 0x02; Bell's single-data message after
// its date and time; DTMF in the A field, or in a D field where no A field comes before C.
void takeNumber(void* user, const uint8_t* msg, int len) {
    const auto* receiver = static_cast<const Receiver*>(user);
    std::string number, redirect;
    uint8_t type = 0;
    const uint8_t* body = nullptr;
    int fieldLength = 0;
    // The first field is the message type; the position returns to -1 after the last one.
    for (int pos = -1;
         (pos = adsi_next_field(receiver->rx, msg, len, pos, &type, &body, &fieldLength)) >= 0;) {
        if (fieldLength < 0)
            break;
        const std::string value(reinterpret_cast<const char*>(body), size_t(fieldLength));
        if (receiver->rx->standard == ADSI_STANDARD_CLIP_DTMF) {
            if (type == CLIP_DTMF_C_CALLER_NUMBER)
                number = value;
            else if (type == CLIP_DTMF_C_REDIRECT_NUMBER)
                redirect = value;
        } else if (msg[0] == CLASS_SDMF_CALLERID) {
            if (type == CLASS_SDMF_CALLERID && value.size() > 8)
                number = value.substr(8);
        } else if (type == CLIP_CALLER_NUMBER) {
            number = value;
        }
    }
    if (number.empty())
        number = redirect;
    if (!number.empty())
        receiver->found->push_back({receiver->at, number, receiver->name});
}

// The same number from another receiver within a second is the same message.
void printOnce(int line, std::vector<Found> found) {
    std::ranges::stable_sort(found, {}, &Found::at);
    std::vector<Found> printed;
    for (const Found& f : found) {
        const bool again = std::ranges::any_of(printed, [&](const Found& p) {
            return p.number == f.number && f.at - p.at < size_t(SpandspRate);
        });
        if (again)
            continue;
        std::printf("%d\t%s\t%s\n", line, f.standard, f.number.c_str());
        printed.push_back(f);
    }
}

std::vector<float> resampled(const std::vector<float>& samples, int channels, int rate) {
    if (rate == SpandspRate)
        return samples;
    const double ratio = double(SpandspRate) / rate;
    std::vector<float> out(size_t(double(samples.size()) * ratio) + 16);
    SRC_DATA data{};
    data.data_in = samples.data();
    data.input_frames = long(samples.size() / size_t(channels));
    data.data_out = out.data();
    data.output_frames = long(out.size() / size_t(channels));
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_BEST_QUALITY, channels) != 0)
        return {};
    out.resize(size_t(data.output_frames_gen) * size_t(channels));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: bench-adsi FILE.wav\n", stderr);
        return 2;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
    if (!file) {
        std::fprintf(stderr, "Cannot read %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    samples = resampled(samples, info.channels, info.samplerate);
    const size_t frames = samples.size() / size_t(info.channels);

    const std::pair<int, const char*> standards[] = {{ADSI_STANDARD_CLIP, "ETSI-FSK"},
                                                     {ADSI_STANDARD_CLASS, "Bell202"},
                                                     {ADSI_STANDARD_CLIP_DTMF, "DTMF"}};
    for (int line = 1; line <= info.channels; ++line) {
        std::vector<int16_t> pcm(frames);
        for (size_t n = 0; n < frames; ++n) {
            const float sample = samples[n * size_t(info.channels) + size_t(line - 1)] * 32767;
            pcm[n] = int16_t(sample > 32767 ? 32767 : sample < -32768 ? -32768 : sample);
        }
        std::vector<Found> found;
        for (const auto& [standard, name] : standards) {
            Receiver receiver{name, nullptr, 0, &found};
            receiver.rx = adsi_rx_init(nullptr, standard, takeNumber, &receiver);
            fsk_rx_signal_cutoff(&receiver.rx->fskrx, CarrierCutoffDbm0);
            dtmf_rx_parms(&receiver.rx->dtmfrx, -1, -1, -1, DtmfThresholdDbm0);
            for (; receiver.at < pcm.size(); receiver.at += BlockSamples)
                adsi_rx(receiver.rx, pcm.data() + receiver.at,
                        int(std::min<size_t>(BlockSamples, pcm.size() - receiver.at)));
            adsi_rx_free(receiver.rx);
        }
        printOnce(line, std::move(found));
    }
    return 0;
}
