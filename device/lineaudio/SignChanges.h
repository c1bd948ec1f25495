#pragma once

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
int signChanges(const float* values, int count, float before, int indexOffset, int* indices);

extern template int signChanges<SignChange::Any>(const float*, int, float, int, int*);
extern template int signChanges<SignChange::Fall>(const float*, int, float, int, int*);

} // namespace lineaudio
