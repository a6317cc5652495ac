/*
 * Picks a palette from given colours and one picture, then turns pictures into palette indices,
 * remembering each colour's answer in a hash table. Choose must run before Map: it sizes the table
 * and empties it, since answers found for an earlier palette would be wrong for a new one. Map
 * asks the table only when the colour changes along the pixels, and the palette is searched only
 * for colours the table lacks.
 */
#include "study/video/GifPalette.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Clearing the alpha also keeps every colour different from EMPTY, which has all bits set.
constexpr uint32_t RGB_MASK = 0x00FFFFFFu;
constexpr size_t CACHE_SLOTS = 1 << 16;  // a power of two

// The product wraps at 32 bits and its upper 16 are the slot: colour 1 gives 0x9E3779B1, so slot
// 0x9E37.
size_t SlotOf(uint32_t uRgb) { return (uRgb * 2654435761u) >> 16 & (CACHE_SLOTS - 1); }

// A squared distance, enough for comparing. Black to white gives 9 * 65025 = 585225, well within
// an int.
int Distance(uint32_t a, uint32_t b) {
  const int dr = static_cast<int>(a >> 16 & 0xFF) - static_cast<int>(b >> 16 & 0xFF);
  const int dg = static_cast<int>(a >> 8 & 0xFF) - static_cast<int>(b >> 8 & 0xFF);
  const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  // Weighted as the eye weighs them, roughly.
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

}  // namespace

void CGifPalette::Choose(const std::vector<uint32_t>& vKeep, const uint32_t* pPixels, int iWidth, int iHeight) {
  std::fill(std::begin(aColours), std::end(aColours), 0xFF000000u);
  iColours = 0;
  vCachedColours.assign(CACHE_SLOTS, EMPTY);
  vCachedIndices.assign(CACHE_SLOTS, 0);
  uCached = 0;
  // These go first, so a picture of many colours cannot crowd them out.
  for (uint32_t u : vKeep) Add(u & RGB_MASK);
  std::unordered_map<uint32_t, uint64_t> mapCounts;
  const size_t uPixels = static_cast<size_t>(iWidth) * static_cast<size_t>(iHeight);
  for (size_t i = 0; i < uPixels; ++i) ++mapCounts[pPixels[i] & RGB_MASK];
  std::vector<std::pair<uint64_t, uint32_t>> vByCount;
  for (const auto& entry : mapCounts) vByCount.emplace_back(entry.second, entry.first);
  // The most frequent first; among equals the smaller colour, so the choice never depends on the
  // hash table's order.
  std::sort(vByCount.begin(), vByCount.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  for (const auto& entry : vByCount) Add(entry.second);
}

// A colour already present, or one that comes when the palette is full, is dropped silently.
void CGifPalette::Add(uint32_t uRgb) {
  if (iColours >= MAX_COLOURS || std::find(aColours, aColours + iColours, uRgb | 0xFF000000u) != aColours + iColours) {
    return;
  }
  aColours[iColours++] = uRgb | 0xFF000000u;
}

void CGifPalette::Map(const uint32_t* pPixels, int iWidth, int iHeight, uint8_t* pIndices, int iStride) {
  uint32_t uLast = EMPTY;
  uint8_t uLastIndex = 0;
  for (int y = 0; y < iHeight; ++y) {
    const uint32_t* pRow = pPixels + static_cast<size_t>(y) * static_cast<size_t>(iWidth);
    uint8_t* pOut = pIndices + static_cast<size_t>(y) * static_cast<size_t>(iStride);
    for (int x = 0; x < iWidth; ++x) {
      const uint32_t uRgb = pRow[x] & RGB_MASK;
      // Most pixels continue a run of one colour.
      if (uRgb != uLast) {
        uLast = uRgb;
        uLastIndex = IndexOf(uRgb);
      }
      pOut[x] = uLastIndex;
    }
  }
}

uint8_t CGifPalette::IndexOf(uint32_t uRgb) {
  size_t uSlot = SlotOf(uRgb);
  // Linear probing, wrapping at the end; it stops because at least half the slots are free.
  while (vCachedColours[uSlot] != EMPTY) {
    if (vCachedColours[uSlot] == uRgb) return vCachedIndices[uSlot];
    uSlot = (uSlot + 1) & (CACHE_SLOTS - 1);
  }
  const uint8_t uIndex = Nearest(uRgb);
  // A table more than half full is started afresh, so a lookup stays short.
  if (++uCached > CACHE_SLOTS / 2) {
    // Happens at the 32769th colour. The old indices may stay, as they are read only beside a
    // matching colour. The slot is worked out again because probing may have moved it from its
    // home.
    std::fill(vCachedColours.begin(), vCachedColours.end(), EMPTY);
    uCached = 1;
    uSlot = SlotOf(uRgb);
  }
  vCachedColours[uSlot] = uRgb;
  vCachedIndices[uSlot] = uIndex;
  return uIndex;
}

// Among equally near entries the lowest index wins, and an exact match ends the search.
uint8_t CGifPalette::Nearest(uint32_t uRgb) const {
  int iBest = 0, iBestDistance = Distance(uRgb, aColours[0]);
  for (int i = 1; i < iColours && iBestDistance > 0; ++i) {
    const int iDistance = Distance(uRgb, aColours[i]);
    if (iDistance < iBestDistance) {
      iBest = i;
      iBestDistance = iDistance;
    }
  }
  return static_cast<uint8_t>(iBest);
}
