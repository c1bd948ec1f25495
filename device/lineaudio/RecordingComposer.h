#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace lineaudio {

// Lays signals out on the lines of a multi-line recording: bursts placed at their times, line
// noise beneath them, the whole as interleaved 8 kHz frames. The frames are composed as they are
// asked for, a piece at a time, and a burst that is given as the way to make it is made only when
// the pieces reach it and let go once they are past it, so that a long recording (the demo's 75 s
// on four lines) holds only the bursts that are playing. However it is cut into pieces, the
// frames are the same.
class RecordingComposer {
public:
    RecordingComposer(int lines, double seconds, uint32_t noiseSeed = 1);

    int lines() const { return m_lines; }
    int64_t frames() const { return m_frames; }

    using Signal = std::vector<int16_t>;
    using MakeSignal = std::function<Signal()>;

    // Adds the signal onto the line from atSeconds on; what runs past the end is cut.
    void place(int line, double atSeconds, Signal signal);
    // The same with a signal that is made when the recording reaches atSeconds.
    void place(int line, double atSeconds, MakeSignal makeSignal);
    // White noise over the whole band (0 to 4 kHz) at this RMS level.
    void addNoise(int line, double rmsDbfs);

    // The next frames, from where the last piece ended, up to maxFrames of them (fewer at the
    // end, none after it); returns how many.
    int64_t compose(int16_t* frames, int64_t maxFrames);
    // All the frames from where the last piece ended: the whole recording before any piece.
    std::vector<int16_t> interleaved() const;

private:
    struct Burst {
        int line;
        int64_t start;
        MakeSignal make; // empty once made
        Signal samples;
    };
    // Each noise draws from a generator of its own, in the order of its line's frames, so that it
    // goes on the same from one piece to the next. A draw is the sum of four uniform 16-bit values
    // from one 64-bit step (near enough to a normal distribution for line noise, and a few cycles
    // a sample where a library normal draw was most of the live demo's own work).
    struct Noise {
        int line;
        uint64_t state;
        float scale;
        // Adds the next count draws onto the piece.
        void addTo(float* piece, int64_t count);
    };

    int m_lines;
    int64_t m_frames;
    uint32_t m_noiseSeed;
    int64_t m_position = 0;
    std::vector<Burst> m_bursts;
    std::vector<Noise> m_noises;
    // The lines' pieces while they are summed, one after another; single precision is finer than
    // a step of the 16-bit result.
    std::vector<float> m_pieces;
};

} // namespace lineaudio
