#include "study/state/BitPlanes.h"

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

// The W byte planes of sixteen W-byte numbers, by unpacking bytes with SSE2: each round interleaves
// the bytes of two registers, and after four (two bytes) or three and a last one of halves (four
// bytes) every register holds sixteen bytes of one plane.
template <size_t W>
void BlockPlanes(const char* pBlock, __m128i* aPlanes);

template <>
void BlockPlanes<1>(const char* pBlock, __m128i* aPlanes) {
  aPlanes[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBlock));
}

template <>
void BlockPlanes<2>(const char* pBlock, __m128i* aPlanes) {
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBlock));
  __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBlock + 16));
  for (int r = 0; r < 4; ++r) {
    const __m128i lo = _mm_unpacklo_epi8(a, b);
    b = _mm_unpackhi_epi8(a, b);
    a = lo;
  }
  aPlanes[0] = a;
  aPlanes[1] = b;
}

template <>
void BlockPlanes<4>(const char* pBlock, __m128i* aPlanes) {
  __m128i x[4];
  for (int k = 0; k < 4; ++k) x[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBlock + 16 * k));
  for (int r = 0; r < 3; ++r) {
    const __m128i y0 = _mm_unpacklo_epi8(x[0], x[1]), y1 = _mm_unpackhi_epi8(x[0], x[1]);
    const __m128i y2 = _mm_unpacklo_epi8(x[2], x[3]), y3 = _mm_unpackhi_epi8(x[2], x[3]);
    x[0] = y0, x[1] = y1, x[2] = y2, x[3] = y3;
  }
  // x[0]: the first eight of planes 0 and 1; x[1]: of planes 2 and 3; x[2], x[3]: the last eight.
  aPlanes[0] = _mm_unpacklo_epi64(x[0], x[2]);
  aPlanes[1] = _mm_unpackhi_epi64(x[0], x[2]);
  aPlanes[2] = _mm_unpacklo_epi64(x[1], x[3]);
  aPlanes[3] = _mm_unpackhi_epi64(x[1], x[3]);
}

// The eight bit planes of sixteen bytes, two bytes of each, plane k at pTo + k * uPlane.
void BlockBits(__m128i bytes, char* pTo, size_t uPlane) {
  // The top bit of every byte is plane 7; doubling the bytes brings the next bit up.
  for (int k = 7; k >= 0; --k) {
    const auto uBits = static_cast<uint16_t>(_mm_movemask_epi8(bytes));
    memcpy(pTo + static_cast<size_t>(k) * uPlane, &uBits, sizeof(uBits));
    bytes = _mm_add_epi8(bytes, bytes);
  }
}

// The bytes of a head and the rest joined, without joining them.
struct SJoined {
  const char* pHead;
  size_t uHead;
  const char* pRest;
  char operator[](size_t i) const { return i < uHead ? pHead[i] : pRest[i - uHead]; }
  // The uCount bytes from i: in place when they lie in the rest, else gathered into pRoom.
  const char* At(size_t i, size_t uCount, char* pRoom) const {
    if (i >= uHead) return pRest + (i - uHead);
    for (size_t k = 0; k < uCount; ++k) pRoom[k] = (*this)[i + k];
    return pRoom;
  }
};

template <size_t W>
void ToStoredPlanesOf(const SJoined& bytes, size_t uCount, bool bBits, char* pPlanes) {
  char aRoom[16 * W];
  __m128i aPlanes[W];
  if (bBits) {
    const size_t uPlaned = uCount - uCount % BIT_PLANE_BLOCK;
    const size_t uPlane = uPlaned / 8;
    for (size_t g = 0; g < uPlaned / 16; ++g) {
      BlockPlanes<W>(bytes.At(16 * W * g, 16 * W, aRoom), aPlanes);
      for (size_t b = 0; b < W; ++b) BlockBits(aPlanes[b], pPlanes + 8 * b * uPlane + 2 * g, uPlane);
    }
    for (size_t i = uPlaned * W; i < uCount * W; ++i) pPlanes[i] = bytes[i];
    return;
  }
  size_t i = 0;
  for (; i + 16 <= uCount; i += 16) {
    BlockPlanes<W>(bytes.At(W * i, 16 * W, aRoom), aPlanes);
    for (size_t b = 0; b < W; ++b) _mm_storeu_si128(reinterpret_cast<__m128i*>(pPlanes + b * uCount + i), aPlanes[b]);
  }
  for (; i < uCount; ++i) {
    for (size_t b = 0; b < W; ++b) pPlanes[b * uCount + i] = bytes[i * W + b];
  }
}

}  // namespace

void FromBitPlanes(const uint8_t* pPlanes, size_t uCount, uint8_t* pBytes, size_t uStride) {
  const size_t uPlane = uCount / 8;
  for (size_t q = 0; q < uPlane; ++q) {
    uint64_t u64Eight = 0;
    for (size_t k = 0; k < 8; ++k) u64Eight |= kSpread[pPlanes[k * uPlane + q]] << k;
    for (size_t j = 0; j < 8; ++j) pBytes[(8 * q + j) * uStride] = static_cast<uint8_t>(u64Eight >> (8 * j));
  }
}

void ToStoredPlanes(const char* pHead, size_t uHead, const char* pRest, size_t uRest, size_t uWidth, bool bBits,
                    char* pPlanes) {
  const SJoined bytes{pHead, uHead, pRest};
  const size_t uCount = (uHead + uRest) / uWidth;
  if (uWidth == 1) {
    ToStoredPlanesOf<1>(bytes, uCount, bBits, pPlanes);
  } else if (uWidth == 2) {
    ToStoredPlanesOf<2>(bytes, uCount, bBits, pPlanes);
  } else {
    ToStoredPlanesOf<4>(bytes, uCount, bBits, pPlanes);
  }
}
