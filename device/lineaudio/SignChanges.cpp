#include "device/lineaudio/SignChanges.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lineaudio {

namespace {

constexpr int Word = 64;

// The signs of n values (n up to a word) as the bits of a word, 1 where v >= 0.
uint64_t signsPlainly(const float* values, int n) {
    // Gathers the low bits of a word's eight bytes, each 0 or 1, into its top byte.
    constexpr uint64_t GatherBytes = 0x0102040810204080;
    std::array<uint8_t, Word> nonNegative{};
    for (int i = 0; i < n; ++i)
        nonNegative[size_t(i)] = values[i] >= 0 ? 1 : 0;
    uint64_t signs = 0;
    for (int byte = 0; byte < Word / 8; ++byte) {
        uint64_t eight;
        std::memcpy(&eight, nonNegative.data() + 8 * byte, sizeof eight);
        signs |= ((eight * GatherBytes) >> 56) << (8 * byte);
    }
    return signs;
}

#if defined(__x86_64__)
// AVX2 compares eight values with zero at once and takes the comparisons' top bits. The ordered
// comparison 0 <= v is v >= 0 itself (true for both zeros, false for NaN), with the values read
// by the comparison.
[[gnu::target("avx2")]] uint64_t signsInLanes(const float* values, int n) {
    constexpr int Width = 8;
    const __m256 zero = _mm256_setzero_ps();
    uint64_t signs = 0;
    int i = 0;
    for (; i + Width <= n; i += Width) {
        const __m256 nonNegative = _mm256_cmp_ps(zero, _mm256_loadu_ps(values + i), _CMP_LE_OQ);
        signs |= uint64_t(unsigned(_mm256_movemask_ps(nonNegative))) << i;
    }
    if (i < n) {
        // The lanes past the last value are not read, and their bits not looked at.
        const __m256i inRun =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256 last = _mm256_maskload_ps(values + i, inRun);
        signs |= uint64_t(unsigned(_mm256_movemask_ps(_mm256_cmp_ps(zero, last, _CMP_LE_OQ)))) << i;
    }
    return signs;
}
#endif

// The changes among n signs (n up to a word) after the sign before them, into indices from at
// on; how many. The sign before the next word is left in beforeSign.
template <SignChange Kind>
int changesAmong(uint64_t signs, int n, uint64_t& beforeSign, int at, int* indices) {
    const uint64_t previous = (signs << 1) | beforeSign;
    uint64_t changes = Kind == SignChange::Any ? signs ^ previous : previous & ~signs;
    if (n < Word)
        changes &= (uint64_t(1) << n) - 1;
    int found = 0;
    for (; changes != 0; changes &= changes - 1)
        indices[found++] = at + std::countr_zero(changes);
    beforeSign = (signs >> (n - 1)) & 1;
    return found;
}

// Not inlined into signChanges, so that the check of the processor there costs a call no more.
template <SignChange Kind>
[[gnu::noinline]] int changesPlainly(const float* values, int count, float before, int indexOffset,
                                     int* indices) {
    int found = 0;
    uint64_t beforeSign = before >= 0 ? 1 : 0;
    for (int from = 0; from < count; from += Word) {
        const int n = std::min(Word, count - from);
        found += changesAmong<Kind>(signsPlainly(values + from, n), n, beforeSign,
                                    indexOffset + from, indices + found);
    }
    return found;
}

#if defined(__x86_64__)
// Whole words first, so that a word's comparisons follow each other unchecked, then the rest.
template <SignChange Kind>
[[gnu::target("avx2")]] int changesInLanes(const float* values, int count, float before,
                                           int indexOffset, int* indices) {
    int found = 0;
    uint64_t beforeSign = before >= 0 ? 1 : 0;
    int from = 0;
    for (; from + Word <= count; from += Word)
        found += changesAmong<Kind>(signsInLanes(values + from, Word), Word, beforeSign,
                                    indexOffset + from, indices + found);
    if (from < count)
        found += changesAmong<Kind>(signsInLanes(values + from, count - from), count - from,
                                    beforeSign, indexOffset + from, indices + found);
    return found;
}
#endif

} // namespace

template <SignChange Kind>
int signChanges(const float* values, int count, float before, int indexOffset, int* indices) {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return changesInLanes<Kind>(values, count, before, indexOffset, indices);
#endif
    return changesPlainly<Kind>(values, count, before, indexOffset, indices);
}

template int signChanges<SignChange::Any>(const float*, int, float, int, int*);
template int signChanges<SignChange::Fall>(const float*, int, float, int, int*);

} // namespace lineaudio
