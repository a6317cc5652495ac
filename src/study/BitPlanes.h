// Bytes as bit planes: all their lowest bits, then all their second bits, and so on. A human's
// flags, the tick its status began and its generation vary in a few low bits and hardly at all in
// the others: planes of bits that never change pack to nothing at once, where zstd spends as long
// on a byte whose high bits never change as on any other. Plain functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes are taken 16 at a time: the planes cover a multiple of 16 bytes.
constexpr size_t BIT_PLANE_BLOCK = 16;

// The eight bit planes of uCount bytes (a multiple of BIT_PLANE_BLOCK) into pPlanes, plane k
// (the bits of value 2^k) after plane k - 1, each of uCount / 8 bytes: bit j of its byte q is bit
// k of byte 8q + j.
void ToBitPlanes(const uint8_t* pBytes, size_t uCount, uint8_t* pPlanes);

// The bytes back from their planes: byte i goes to pBytes[i * uStride], so a byte plane of wider
// numbers (every uStride-th byte) is written in place.
void FromBitPlanes(const uint8_t* pPlanes, size_t uCount, uint8_t* pBytes, size_t uStride);
