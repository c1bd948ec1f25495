#include "device/lineaudio/SampleSums.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>

namespace lineaudio {

namespace {

SampleSums addPlainly(SampleSums sums, const int16_t* samples, int count) {
    for (int i = 0; i < count; ++i) {
        sums.sum += samples[i];
        sums.sumOfSquares += int32_t(samples[i]) * samples[i];
    }
    return sums;
}

#if defined(__x86_64__)
// AVX2 multiplies sixteen samples a vector and adds neighbours in pairs (vpmaddwd). A pair of
// squares reaches 2^31 at most, which an unsigned 32-bit lane holds; the pairs' squares go on
// into 64-bit lanes at once, their plain sums after at most this many samples, long before a
// 32-bit lane could overflow.
constexpr int PlainSumRun = 1 << 15;

[[gnu::target("avx2")]] int64_t laneTotal(__m256i lanes) {
    const __m128i half =
        _mm_add_epi64(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
    return _mm_cvtsi128_si64(half) + _mm_extract_epi64(half, 1);
}

[[gnu::target("avx2")]] SampleSums addInLanes(const int16_t* samples, int count) {
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i low32 = _mm256_set1_epi64x(0xFFFFFFFF);
    __m256i squares = _mm256_setzero_si256();
    SampleSums sums;
    int done = 0;
    while (count - done >= 16) {
        const int runEnd = done + std::min(count - done, PlainSumRun) / 16 * 16;
        __m256i pairSums = _mm256_setzero_si256();
        for (; done < runEnd; done += 16) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + done));
            const __m256i pairSquares = _mm256_madd_epi16(x, x);
            squares = _mm256_add_epi64(squares, _mm256_and_si256(pairSquares, low32));
            squares = _mm256_add_epi64(squares, _mm256_srli_epi64(pairSquares, 32));
            pairSums = _mm256_add_epi32(pairSums, _mm256_madd_epi16(x, ones));
        }
        sums.sum += laneTotal(
            _mm256_add_epi64(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(pairSums)),
                             _mm256_cvtepi32_epi64(_mm256_extracti128_si256(pairSums, 1))));
    }
    sums.sumOfSquares = laneTotal(squares);
    return addPlainly(sums, samples + done, count - done);
}
#endif

} // namespace

SampleSums sumsOf(const int16_t* samples, int count) {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return addInLanes(samples, count);
#endif
    return addPlainly({}, samples, count);
}

} // namespace lineaudio
