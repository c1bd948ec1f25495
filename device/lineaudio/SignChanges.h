#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace lineaudio {

enum class SignChange {
    Any,  // from below zero to zero or above, or back
    Fall, // from zero or above to below zero
};

// The indices (from indexOffset on) of the values whose sign, as v >= 0 tells it, changes from
// the value before (before: the one before the first), into indices; how many. In noise a sign
// changes at random, so no branch asks it: 64 values' signs at a time become the bits of a
// word, and only the changes among them are visited.
template <SignChange Kind>
int signChanges(const float* values, int count, float before, int indexOffset, int* indices) {
    constexpr int Word = 64;
    // Gathers the low bits of a word's eight bytes, each 0 or 1, into its top byte.
    constexpr uint64_t GatherBytes = 0x0102040810204080;
    int found = 0;
    uint64_t beforeSign = before >= 0 ? 1 : 0;
    for (int from = 0; from < count; from += Word) {
        const int n = std::min(Word, count - from);
        std::array<uint8_t, Word> nonNegative{};
        for (int i = 0; i < n; ++i)
            nonNegative[size_t(i)] = values[from + i] >= 0 ? 1 : 0;
        uint64_t signs = 0;
        for (int byte = 0; byte < Word / 8; ++byte) {
            uint64_t eight;
            std::memcpy(&eight, nonNegative.data() + 8 * byte, sizeof eight);
            signs |= ((eight * GatherBytes) >> 56) << (8 * byte);
        }
        const uint64_t previous = (signs << 1) | beforeSign;
        uint64_t changes = Kind == SignChange::Any ? signs ^ previous : previous & ~signs;
        if (n < Word)
            changes &= (uint64_t(1) << n) - 1;
        for (; changes != 0; changes &= changes - 1)
            indices[found++] = indexOffset + from + std::countr_zero(changes);
        beforeSign = (signs >> (n - 1)) & 1;
    }
    return found;
}

} // namespace lineaudio
