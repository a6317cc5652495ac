// CGifPalette: the 256 colours of a GIF video and each picture's pixels as indices into them. The
// palette is chosen once, from the colours the caller names (those of the map, which are always
// there) and then the most frequent colours of the first picture, at most 255 in all: the encoder
// needs an unused entry for the pixels that stay as they were. One palette for the whole video
// lets every frame after the first store only what changed. A picture of no more colours than that
// is kept exactly; a pixel of another colour takes the nearest entry.
// Not locked: the video's encoding thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CGifPalette {
 public:
  static constexpr int MAX_COLOURS = 255;

  // vKeep and the pixels are words 0xAARRGGBB; alpha is ignored.
  void Choose(const std::vector<uint32_t>& vKeep, const uint32_t* pPixels, int iWidth, int iHeight);
  // Each pixel's entry, rows of iStride bytes.
  void Map(const uint32_t* pPixels, int iWidth, int iHeight, uint8_t* pIndices, int iStride);
  // 256 words 0xFFRRGGBB, the unused entries black.
  const uint32_t* Colours() const { return aColours; }
  int Count() const { return iColours; }

 private:
  uint8_t IndexOf(uint32_t uRgb);
  uint8_t Nearest(uint32_t uRgb) const;
  void Add(uint32_t uRgb);

  uint32_t aColours[256] = {};
  int iColours = 0;
  // Colours already looked up and their entries: open addressing, EMPTY where free.
  static constexpr uint32_t EMPTY = 0xFFFFFFFFu;
  std::vector<uint32_t> vCachedColours;
  std::vector<uint8_t> vCachedIndices;
  size_t uCached = 0;
};
