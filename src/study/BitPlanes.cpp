#include "study/BitPlanes.h"

#include <emmintrin.h>

#include <array>
#include <cstring>

namespace {

// Byte j of kSpread[v] is bit j of v: eight bits of a plane spread over the eight bytes they
// came from.
constexpr std::array<uint64_t, 256> MakeSpread() {
  std::array<uint64_t, 256> a{};
  for (unsigned v = 0; v < 256; ++v) {
    for (unsigned j = 0; j < 8; ++j) a[v] |= static_cast<uint64_t>((v >> j) & 1u) << (8 * j);
  }
  return a;
}
constexpr std::array<uint64_t, 256> kSpread = MakeSpread();

}  // namespace

void ToBitPlanes(const uint8_t* pBytes, size_t uCount, uint8_t* pPlanes) {
  const size_t uPlane = uCount / 8;
  for (size_t g = 0; g < uCount / BIT_PLANE_BLOCK; ++g) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBytes + g * BIT_PLANE_BLOCK));
    // The top bit of every byte is plane 7; doubling the bytes brings the next bit up.
    for (int k = 7; k >= 0; --k) {
      const auto uBits = static_cast<uint16_t>(_mm_movemask_epi8(bytes));
      memcpy(pPlanes + static_cast<size_t>(k) * uPlane + 2 * g, &uBits, sizeof(uBits));
      bytes = _mm_add_epi8(bytes, bytes);
    }
  }
}

void FromBitPlanes(const uint8_t* pPlanes, size_t uCount, uint8_t* pBytes, size_t uStride) {
  const size_t uPlane = uCount / 8;
  for (size_t q = 0; q < uPlane; ++q) {
    uint64_t u64Eight = 0;
    for (size_t k = 0; k < 8; ++k) u64Eight |= kSpread[pPlanes[k * uPlane + q]] << k;
    for (size_t j = 0; j < 8; ++j) pBytes[(8 * q + j) * uStride] = static_cast<uint8_t>(u64Eight >> (8 * j));
  }
}
