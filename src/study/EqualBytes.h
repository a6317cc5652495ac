// Which of up to 64 consecutive bytes equal a value, as bits: the commit pass of a tick finds the
// few humans whose status may change among the many whose status cannot, 16 at a time. Any thread.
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
