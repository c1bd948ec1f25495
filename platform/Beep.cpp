#include "platform/Beep.h"

#include "platform/TonePlayer.h"

namespace {

beep::Sink& sink() {
    static beep::Sink value;
    return value;
}

} // namespace

void Beep(int frequencyHz, int durationMs) {
    if (sink()) {
        sink()(frequencyHz, durationMs);
        return;
    }
    static TonePlayer player;
    player.play(frequencyHz, durationMs);
}

namespace beep {
void setSink(Sink value) {
    sink() = std::move(value);
}
} // namespace beep
