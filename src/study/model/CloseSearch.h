// The inner loop of a tick's search for infections: which slots of a run of the spatial grid lie
// closer than 3 units to a point and carry a mark. Kept apart so the engine's processors can use
// their vector unit where they have one (AVX2), with the same answer slot for slot as the plain
// loop. Any thread may call these; they only read the slots.
#pragma once

#include <cstdint>

// The slots k of [uFirst, uEnd) with (fX - pX[k])^2 + (fY - pY[k])^2 < 9 in float and
// pMark[k] & uMask, in order, into pClose (room for uEnd - uFirst); how many.
uint32_t CloseMarked(const float* pX, const float* pY, const uint8_t* pMark, float fX, float fY, uint32_t uFirst,
                     uint32_t uEnd, uint8_t uMask, uint32_t* pClose);

// The plain loop, which any processor runs; for the tests that hold the two to one answer.
uint32_t CloseMarkedPlain(const float* pX, const float* pY, const uint8_t* pMark, float fX, float fY, uint32_t uFirst,
                          uint32_t uEnd, uint8_t uMask, uint32_t* pClose);
