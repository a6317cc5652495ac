#include "study/model/CloseSearch.h"

#include <immintrin.h>

#include <array>

namespace {

// Without a branch: about half the slots scanned are close, so a branch on it would be
// mispredicted all the time.
inline uint32_t PlainLoop(const float* pX, const float* pY, const uint8_t* pMark, float fX, float fY, uint32_t uFirst,
                          uint32_t uEnd, uint8_t uMask, uint32_t* pClose, uint32_t uClose) {
  for (uint32_t k = uFirst; k < uEnd; ++k) {
    const float fDX = fX - pX[k], fDY = fY - pY[k];
    pClose[uClose] = k;
    uClose += static_cast<uint32_t>((fDX * fDX + fDY * fDY < 9.0f) & ((pMark[k] & uMask) != 0));
  }
  return uClose;
}

// For each 8-bit mask of lanes, the lanes set, lowest first, as bytes (the rest 0).
using PackTable = std::array<uint64_t, 256>;
PackTable MakePackTable() {
  PackTable table{};
  for (unsigned uBits = 0; uBits < 256; ++uBits) {
    uint64_t u64Lanes = 0;
    unsigned uAt = 0;
    for (unsigned uLane = 0; uLane < 8; ++uLane) {
      if (uBits & (1u << uLane)) u64Lanes |= static_cast<uint64_t>(uLane) << (8 * uAt++);
    }
    table[uBits] = u64Lanes;
  }
  return table;
}
const PackTable kPack = MakePackTable();

// Eight slots at a time: the same float operations in the same order as the plain loop (products,
// then their sum, no fused multiply-add), then the indices of the lanes that pass packed to the
// front of eight stores. Those stores stay inside the room: no more slots have passed than were
// scanned.
__attribute__((target("avx2"))) uint32_t VectorLoop(const float* pX, const float* pY, const uint8_t* pMark, float fX,
                                                    float fY, uint32_t uFirst, uint32_t uEnd, uint8_t uMask,
                                                    uint32_t* pClose) {
  const __m256 vX = _mm256_set1_ps(fX), vY = _mm256_set1_ps(fY), vNine = _mm256_set1_ps(9.0f);
  const __m256i vMask = _mm256_set1_epi32(uMask), vZero = _mm256_setzero_si256();
  uint32_t uClose = 0, k = uFirst;
  for (; k < uEnd && uEnd - k >= 8; k += 8) {
    const __m256 vDX = _mm256_sub_ps(vX, _mm256_loadu_ps(pX + k));
    const __m256 vDY = _mm256_sub_ps(vY, _mm256_loadu_ps(pY + k));
    const __m256 vClose =
        _mm256_cmp_ps(_mm256_add_ps(_mm256_mul_ps(vDX, vDX), _mm256_mul_ps(vDY, vDY)), vNine, _CMP_LT_OQ);
    long long llMarks = 0;
    __builtin_memcpy(&llMarks, pMark + k, sizeof(llMarks));
    const __m256i vMarks = _mm256_and_si256(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(llMarks)), vMask);
    const __m256i vMarked = _mm256_xor_si256(_mm256_cmpeq_epi32(vMarks, vZero), _mm256_set1_epi32(-1));
    const unsigned uBits =
        static_cast<unsigned>(_mm256_movemask_ps(_mm256_and_ps(vClose, _mm256_castsi256_ps(vMarked))));
    const __m256i vLanes = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(kPack[uBits])));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pClose + uClose),
                        _mm256_add_epi32(vLanes, _mm256_set1_epi32(static_cast<int>(k))));
    uClose += static_cast<uint32_t>(__builtin_popcount(uBits));
  }
  return PlainLoop(pX, pY, pMark, fX, fY, k, uEnd, uMask, pClose, uClose);
}

using CloseLoop = uint32_t (*)(const float*, const float*, const uint8_t*, float, float, uint32_t, uint32_t, uint8_t,
                               uint32_t*);
// Chosen once, by what the processor running the program has.
const CloseLoop kLoop = [] {
  __builtin_cpu_init();  // this runs among the static initialisers, maybe before libgcc's own
  return __builtin_cpu_supports("avx2") ? VectorLoop : CloseMarkedPlain;
}();

}  // namespace

uint32_t CloseMarkedPlain(const float* pX, const float* pY, const uint8_t* pMark, float fX, float fY, uint32_t uFirst,
                          uint32_t uEnd, uint8_t uMask, uint32_t* pClose) {
  return PlainLoop(pX, pY, pMark, fX, fY, uFirst, uEnd, uMask, pClose, 0);
}

uint32_t CloseMarked(const float* pX, const float* pY, const uint8_t* pMark, float fX, float fY, uint32_t uFirst,
                     uint32_t uEnd, uint8_t uMask, uint32_t* pClose) {
  return kLoop(pX, pY, pMark, fX, fY, uFirst, uEnd, uMask, pClose);
}
