#include "platform/Beep.h"

#include "platform/TonePlayer.h"

namespace {

beep::Sink& sink() {
    static beep::Sink value;
    return value;
}

TonePlayer& player() {
    static TonePlayer value;
    return value;
}

} // namespace

void Beep(int frequencyHz, int durationMs) {
    if (sink()) {
        sink()(frequencyHz, durationMs);
        return;
    }
    player().play(frequencyHz, durationMs);
}

namespace beep {
void prepare() {
    if (!sink())
        player().prepare();
}

void setSink(Sink value) {
    sink() = std::move(value);
}
} // namespace beep
