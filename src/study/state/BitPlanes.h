// Bytes as bit planes: all their lowest bits, then all their second bits, and so on. A human's
// flags, the tick its status began and its generation vary in a few low bits and hardly at all in
// the others: planes of bits that never change pack to nothing at once, where zstd spends as long
// on a byte whose high bits never change as on any other. Plain functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes are taken 16 at a time: the planes cover a multiple of 16 bytes.
constexpr size_t BIT_PLANE_BLOCK = 16;

// uCount bytes (a multiple of BIT_PLANE_BLOCK) back from their eight bit planes, plane k (the bits
// of value 2^k) after plane k - 1, each of uCount / 8 bytes, bit j of its byte q bit k of byte
// 8q + j: byte i goes to pBytes[i * uStride], so a byte plane of wider numbers (every uStride-th
// byte) is written in place.
void FromBitPlanes(const uint8_t* pPlanes, size_t uCount, uint8_t* pBytes, size_t uStride);

// The planes a section of uWidth-byte numbers (1, 2 or 4) is stored by, in one pass over them: by
// bit planes (bBits), the bit planes of their byte planes, a plane after another, for the numbers
// in whole blocks of BIT_PLANE_BLOCK, and the numbers after those as they are; else by byte planes
// (widths 2 and 4), all their first bytes, then all their second bytes... The size is that of the
// bytes, a multiple of the width. They come in two pieces, a head (a section's count) and the rest
// (an array): joining them first would be one more pass.
void ToStoredPlanes(const char* pHead, size_t uHead, const char* pRest, size_t uRest, size_t uWidth, bool bBits,
                    char* pPlanes);
