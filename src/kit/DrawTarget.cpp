// The draw target and its primitives. Every primitive clips against the picture in 64-bit
// arithmetic, so coordinates and sizes anywhere in the int32 range are safe.
#include "kit/DrawTarget.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "kit/PixelGameEngine.h"

namespace olc {

namespace {

// Human dots are radius 1 or 2 and there may be a million of them a frame: small discs take
// their row widths from a table built at compile time instead of a square root.
constexpr int64_t SMALL_RADII = 16;

using HalfWidthTable = std::array<std::array<int8_t, SMALL_RADII + 1>, SMALL_RADII + 1>;

constexpr int64_t HalfWidthBySearch(int64_t lLimit) {
  int64_t h = 0;
  while ((h + 1) * (h + 1) <= lLimit) ++h;
  return h;
}

constexpr HalfWidthTable MakeSmallHalfWidths() {
  HalfWidthTable t{};
  for (int64_t r = 0; r <= SMALL_RADII; ++r) {
    for (int64_t dy = 0; dy <= r; ++dy) t[r][dy] = static_cast<int8_t>(HalfWidthBySearch(r * r + r - dy * dy));
  }
  return t;
}

constexpr HalfWidthTable SMALL_HALF_WIDTHS = MakeSmallHalfWidths();

// Large radii: a square root, corrected to the exact whole number.
int64_t HalfWidthBySqrt(int64_t lLimit) {
  int64_t h = static_cast<int64_t>(std::sqrt(static_cast<long double>(lLimit)));
  while (h > 0 && h * h > lLimit) --h;
  while ((h + 1) * (h + 1) <= lLimit) ++h;
  return h;
}

}  // namespace

uint32_t CDrawTarget::Pack(const Pixel& p) {
  return (uint32_t{p.a} << 24) | (uint32_t{p.r} << 16) | (uint32_t{p.g} << 8) | uint32_t{p.b};
}

Pixel CDrawTarget::Unpack(uint32_t u) {
  return Pixel(static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u),
               static_cast<uint8_t>(u >> 24));
}

bool CDrawTarget::Resize(int32_t iNewWidth, int32_t iNewHeight) {
  if (iNewWidth <= 0 || iNewHeight <= 0 || iNewWidth > MAX_SIDE || iNewHeight > MAX_SIDE) return false;
  const size_t uCount = static_cast<size_t>(iNewWidth) * static_cast<size_t>(iNewHeight);
  std::unique_ptr<uint32_t[]> pNew(new (std::nothrow) uint32_t[uCount]);
  if (!pNew) return false;
  std::fill(pNew.get(), pNew.get() + uCount, Pack(BLACK));
  pData = std::move(pNew);
  iWidth = iNewWidth;
  iHeight = iNewHeight;
  return true;
}

void CDrawTarget::Clear(const Pixel& p) {
  if (!pData) return;
  std::fill(pData.get(), pData.get() + static_cast<size_t>(iWidth) * static_cast<size_t>(iHeight), Pack(p));
}

bool CDrawTarget::Draw(int32_t x, int32_t y, const Pixel& p) {
  if (!pData || x < 0 || y < 0 || x >= iWidth || y >= iHeight) return false;
  pData[static_cast<size_t>(y) * static_cast<size_t>(iWidth) + static_cast<size_t>(x)] = Pack(p);
  return true;
}

Pixel CDrawTarget::Get(int32_t x, int32_t y) const {
  if (!pData || x < 0 || y < 0 || x >= iWidth || y >= iHeight) return BLACK;
  return Unpack(pData[static_cast<size_t>(y) * static_cast<size_t>(iWidth) + static_cast<size_t>(x)]);
}

void CDrawTarget::FillSpan(int64_t y, int64_t x0, int64_t x1, uint32_t u) {
  if (x0 >= x1) return;
  uint32_t* pRow = pData.get() + static_cast<size_t>(y) * static_cast<size_t>(iWidth);
  std::fill(pRow + x0, pRow + x1, u);
}

void CDrawTarget::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, const Pixel& p) {
  if (!pData || w <= 0 || h <= 0) return;
  const int64_t x0 = std::max<int64_t>(x, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{x} + w, iWidth);
  const int64_t y0 = std::max<int64_t>(y, 0);
  const int64_t y1 = std::min<int64_t>(int64_t{y} + h, iHeight);
  const uint32_t u = Pack(p);
  for (int64_t row = y0; row < y1; ++row) FillSpan(row, x0, x1, u);
}

int64_t CDrawTarget::DiscHalfWidth(int64_t r, int64_t dy) {
  if (dy < 0) dy = -dy;
  if (r < 0 || dy > r) return -1;
  if (r <= SMALL_RADII) return SMALL_HALF_WIDTHS[r][dy];
  return HalfWidthBySqrt(r * r + r - dy * dy);
}

// The common case of a human's dot, no clipping needed. Radii 1 and 2, the dots of every frame,
// are written out in full: no loop lengths to mispredict.
void CDrawTarget::FillSmallDiscInside(int32_t x, int32_t y, int32_t r, uint32_t u) {
  const ptrdiff_t w = iWidth;
  uint32_t* c = pData.get() + static_cast<size_t>(y) * static_cast<size_t>(iWidth) + static_cast<size_t>(x);
  if (r == 1) {
    c[-w - 1] = c[-w] = c[-w + 1] = u;
    c[-1] = c[0] = c[1] = u;
    c[w - 1] = c[w] = c[w + 1] = u;
    return;
  }
  if (r == 2) {
    c[-2 * w - 1] = c[-2 * w] = c[-2 * w + 1] = u;
    c[-w - 2] = c[-w - 1] = c[-w] = c[-w + 1] = c[-w + 2] = u;
    c[-2] = c[-1] = c[0] = c[1] = c[2] = u;
    c[w - 2] = c[w - 1] = c[w] = c[w + 1] = c[w + 2] = u;
    c[2 * w - 1] = c[2 * w] = c[2 * w + 1] = u;
    return;
  }
  const auto& halfWidths = SMALL_HALF_WIDTHS[static_cast<size_t>(r)];
  for (int32_t dy = -r; dy <= r; ++dy) {
    const int32_t hw = halfWidths[static_cast<size_t>(dy < 0 ? -dy : dy)];
    uint32_t* pRow = c + dy * w;
    for (int32_t dx = -hw; dx <= hw; ++dx) pRow[dx] = u;
  }
}

// A pixel belongs to the disc when its centre lies closer to (x, y) than radius + 1/2, which for
// whole numbers is dx^2 + dy^2 <= r^2 + r: radius 0 is one pixel, 1 a 3 x 3 square, 2 a 5 x 5
// square without its corners. The disc is filled row by row, each row one span.
void CDrawTarget::FillCircle(int32_t x, int32_t y, int32_t radius, const Pixel& p) {
  if (!pData || radius < 0) return;
  FillCircleWord(x, y, radius, Pack(p));
}

void CDrawTarget::FillCircles(const Disc* pDiscs, size_t uCount) {
  if (!pData) return;
  for (size_t i = 0; i < uCount; ++i) {
    const Disc& disc = pDiscs[i];
    if (disc.radius >= 0) FillCircleWord(disc.x, disc.y, disc.radius, disc.uWord);
  }
}

// FillCircle's disc in a packed word; the radius is >= 0 and there is a picture.
inline void CDrawTarget::FillCircleWord(int32_t x, int32_t y, int32_t radius, uint32_t u) {
  const int64_t r = radius;
  if (r <= SMALL_RADII && x >= r && y >= r && x + r < iWidth && y + r < iHeight) {
    FillSmallDiscInside(x, y, static_cast<int32_t>(r), u);
    return;
  }
  const int64_t y0 = std::max<int64_t>(int64_t{y} - r, 0);
  const int64_t y1 = std::min<int64_t>(int64_t{y} + r, int64_t{iHeight} - 1);
  for (int64_t row = y0; row <= y1; ++row) {
    const int64_t hw = DiscHalfWidth(r, row - y);
    if (hw < 0) continue;
    FillSpan(row, std::max<int64_t>(x - hw, 0), std::min<int64_t>(x + hw + 1, iWidth), u);
  }
}

}  // namespace olc
