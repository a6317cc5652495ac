#include "study/state/JourneySection.h"

#include <emmintrin.h>

#include <cstring>

namespace {

// The humans' count, then the common tick.
constexpr size_t HEAD_BYTES = sizeof(uint64_t) + sizeof(uint32_t);

// The bit of each human whose tick is not uCommon, eight humans a byte, the first in the lowest bit;
// sixteen compared at once.
void DifferBits(const uint32_t* pTicks, size_t uCount, uint32_t uCommon, uint8_t* pBits) {
  const __m128i vCommon = _mm_set1_epi32(static_cast<int>(uCommon));
  const auto same = [&](size_t i) {
    return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pTicks + i)), vCommon);
  };
  size_t i = 0;
  for (; i + 16 <= uCount; i += 16) {
    const __m128i vSame =
        _mm_packs_epi16(_mm_packs_epi32(same(i), same(i + 4)), _mm_packs_epi32(same(i + 8), same(i + 12)));
    const uint16_t uDiffer = static_cast<uint16_t>(~_mm_movemask_epi8(vSame));
    memcpy(pBits + i / 8, &uDiffer, sizeof(uDiffer));
  }
  for (; i < uCount; ++i) {
    if (i % 8 == 0) pBits[i / 8] = 0;
    pBits[i / 8] = static_cast<uint8_t>(pBits[i / 8] | (pTicks[i] != uCommon) << (i % 8));
  }
}

// Calls f(i) for each bit i set among uBitBytes bytes of bits, in order.
template <typename F>
void ForEachSetBit(const uint8_t* pBits, size_t uBitBytes, F&& f) {
  for (size_t b = 0; b < uBitBytes; ++b) {
    for (unsigned u = pBits[b]; u != 0; u &= u - 1) f(b * 8 + static_cast<size_t>(__builtin_ctz(u)));
  }
}

}  // namespace

void JourneyBytes(const std::vector<uint32_t>& vJourney, uint32_t uCommon, std::string* pBytes) {
  const size_t uCount = vJourney.size(), uBitBytes = (uCount + 7) / 8;
  pBytes->resize(HEAD_BYTES + uBitBytes);
  const uint64_t u64Count = uCount;
  memcpy(&(*pBytes)[0], &u64Count, sizeof(u64Count));
  memcpy(&(*pBytes)[sizeof(u64Count)], &uCommon, sizeof(uCommon));
  DifferBits(vJourney.data(), uCount, uCommon, reinterpret_cast<uint8_t*>(&(*pBytes)[HEAD_BYTES]));
  size_t uOthers = 0;
  for (size_t b = 0; b < uBitBytes; ++b) uOthers += __builtin_popcount(static_cast<uint8_t>((*pBytes)[HEAD_BYTES + b]));
  pBytes->resize(HEAD_BYTES + uBitBytes + uOthers * sizeof(uint32_t));
  const uint8_t* pBits = reinterpret_cast<const uint8_t*>(pBytes->data() + HEAD_BYTES);
  char* pTo = &(*pBytes)[HEAD_BYTES + uBitBytes];
  ForEachSetBit(pBits, uBitBytes, [&](size_t i) {
    memcpy(pTo, &vJourney[i], sizeof(uint32_t));
    pTo += sizeof(uint32_t);
  });
}

bool ReadJourneyBytes(const std::string& strBytes, std::vector<uint32_t>* pJourney) {
  if (strBytes.size() < HEAD_BYTES) return false;
  uint64_t u64Count = 0;
  uint32_t uCommon = 0;
  memcpy(&u64Count, strBytes.data(), sizeof(u64Count));
  memcpy(&uCommon, strBytes.data() + sizeof(u64Count), sizeof(uCommon));
  // Checked before anything is made of the count: a damaged one must not ask for any memory.
  if (u64Count > (strBytes.size() - HEAD_BYTES) * 8) return false;
  const size_t uCount = static_cast<size_t>(u64Count), uBitBytes = (uCount + 7) / 8;
  const uint8_t* pBits = reinterpret_cast<const uint8_t*>(strBytes.data() + HEAD_BYTES);
  size_t uOthers = 0;
  for (size_t b = 0; b < uBitBytes; ++b) uOthers += __builtin_popcount(pBits[b]);
  const bool bNoBitsPast = uCount % 8 == 0 || (pBits[uBitBytes - 1] >> (uCount % 8)) == 0;
  if (!bNoBitsPast || strBytes.size() != HEAD_BYTES + uBitBytes + uOthers * sizeof(uint32_t)) return false;
  pJourney->assign(uCount, uCommon);
  const char* pFrom = strBytes.data() + HEAD_BYTES + uBitBytes;
  ForEachSetBit(pBits, uBitBytes, [&](size_t i) {
    memcpy(&(*pJourney)[i], pFrom, sizeof(uint32_t));
    pFrom += sizeof(uint32_t);
  });
  return true;
}
