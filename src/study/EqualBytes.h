// Which of up to 64 consecutive bytes equal a value, or share a bit with a mask, as bits: the passes
// of a tick find the few humans they work on among the many they pass over, 16 at a time (the
// commit pass those whose status may change, the search the sick in the grid). Any thread.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

// Bit k set when pBytes[k] == uValue, for k < uCount (at most 64).
inline uint64_t EqualBytes(const uint8_t* pBytes, size_t uCount, uint8_t uValue) {
  const __m128i value = _mm_set1_epi8(static_cast<char>(uValue));
  uint64_t u64Bits = 0;
  size_t k = 0;
  for (; k + 16 <= uCount; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBytes + k));
    const auto uEqual = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, value)));
    u64Bits |= static_cast<uint64_t>(uEqual) << k;
  }
  for (; k < uCount; ++k) u64Bits |= static_cast<uint64_t>(pBytes[k] == uValue) << k;
  return u64Bits;
}

// Bit k set when pBytes[k] & uMask is not 0, for k < uCount (at most 64).
inline uint64_t MaskedBytes(const uint8_t* pBytes, size_t uCount, uint8_t uMask) {
  const __m128i mask = _mm_set1_epi8(static_cast<char>(uMask));
  const __m128i zero = _mm_setzero_si128();
  uint64_t u64Bits = 0;
  size_t k = 0;
  for (; k + 16 <= uCount; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBytes + k));
    const auto uZero = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(bytes, mask), zero)));
    u64Bits |= static_cast<uint64_t>(static_cast<uint16_t>(~uZero)) << k;
  }
  for (; k < uCount; ++k) u64Bits |= static_cast<uint64_t>((pBytes[k] & uMask) != 0) << k;
  return u64Bits;
}
