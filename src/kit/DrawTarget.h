// CDrawTarget: the kit's CPU picture, one 32-bit word per pixel (0xAARRGGBB), row after row.
// That word layout is what a 24-bit TrueColor X server takes on a little-endian machine, so the
// window can be fed with one copy. Holds no X11 types: drawing works without a display.
// Not locked: one thread at a time draws into it (the engine thread while the loop runs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace olc {

struct Pixel;
struct Disc;

class CDrawTarget {
 public:
  // Sides beyond this are refused: the window cannot be that large and the buffer would be absurd.
  static constexpr int32_t MAX_SIDE = 16384;

  // Replaces the picture by one of iWidth x iHeight pixels, all black. False (and the old picture
  // kept) when a side is <= 0 or > MAX_SIDE, or the memory cannot be had.
  bool Resize(int32_t iWidth, int32_t iHeight);

  int32_t Width() const { return iWidth; }
  int32_t Height() const { return iHeight; }
  const uint32_t* Data() const { return pData.get(); }
  uint32_t* MutableData() { return pData.get(); }

  void Clear(const Pixel& p);
  bool Draw(int32_t x, int32_t y, const Pixel& p);  // false when (x, y) lies outside
  void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, const Pixel& p);
  void FillCircle(int32_t x, int32_t y, int32_t radius, const Pixel& p);
  void FillCircles(const Disc* pDiscs, size_t uCount);
  Pixel Get(int32_t x, int32_t y) const;  // BLACK outside

  static uint32_t Pack(const Pixel& p);
  static Pixel Unpack(uint32_t u);

  // Half width of the disc's row at vertical distance dy from the centre: the largest h with
  // h^2 + dy^2 <= r^2 + r, or -1 when the row lies outside the disc. r >= 0.
  static int64_t DiscHalfWidth(int64_t r, int64_t dy);

 private:
  // Fills columns [x0, x1) of row y; the caller has clipped.
  void FillSpan(int64_t y, int64_t x0, int64_t x1, uint32_t u);
  // A disc of radius r <= 16 that lies wholly on the picture.
  void FillSmallDiscInside(int32_t x, int32_t y, int32_t r, uint32_t u);
  void FillCircleWord(int32_t x, int32_t y, int32_t radius, uint32_t u);

  int32_t iWidth = 0;
  int32_t iHeight = 0;
  std::unique_ptr<uint32_t[]> pData;
};

}  // namespace olc
