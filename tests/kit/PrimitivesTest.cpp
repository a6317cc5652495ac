// The kit's screen set-up and drawing primitives on the CPU draw target: no display needed.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "kit/PixelGameEngine.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Every pixel of the screen that is not black.
PixelSet Painted(const olc::PixelGameEngine& engine) {
  // Black counts as untouched, so tests that compare with this set clear to black first and draw
  // in some other colour.
  PixelSet painted;
  for (int y = 0; y < engine.ScreenHeight(); ++y) {
    for (int x = 0; x < engine.ScreenWidth(); ++x) {
      if (engine.GetDrawTargetPixel(x, y) != olc::BLACK) painted.insert({x, y});
    }
  }
  return painted;
}

// The far corner is exclusive, so a filled rectangle at x, y of size w, h is Rect(x, y, x + w, y +
// h): position 2, 3 and size 4 x 2 give Rect(2, 3, 6, 5), 8 pixels.
PixelSet Rect(int x0, int y0, int x1, int y1) {  // columns x0..x1-1, rows y0..y1-1
  PixelSet s;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) s.insert({x, y});
  }
  return s;
}

// Each test gets its own 20 x 10 screen, so valid columns are 0 to 19 and valid rows 0 to 9. The
// assertion in SetUp keeps a test body from running without a screen.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(engine.Construct(20, 10, 1, 1, false, false, false), olc::OK); }
  olc::PixelGameEngine engine;
};

TEST(ConstructTest, SetsUpABlackScreenOfTheGivenSize) {
  olc::PixelGameEngine engine;
  ASSERT_EQ(engine.Construct(7, 3, 1, 1, false, false, false), olc::OK);
  EXPECT_EQ(engine.ScreenWidth(), 7);
  EXPECT_EQ(engine.ScreenHeight(), 3);
  EXPECT_TRUE(Painted(engine).empty());
  EXPECT_EQ(engine.GetDrawTargetPixel(6, 2), olc::BLACK);
}

TEST(ConstructTest, RefusesUnusableSetUpsAndKeepsTheEarlierScreen) {
  struct SCase {
    int32_t w, h, pw, ph;
    bool bFullScreen;
  };
  // Each row is refused for its size (zero, negative or 16385 and more), for a pixel size other
  // than 1 x 1, or for full screen. INT_MAX x INT_MAX would also overflow a 32-bit pixel count if
  // the sides were multiplied before being checked.
  const SCase cases[] = {
      {0, 10, 1, 1, false},      {10, 0, 1, 1, false},     {-1, 10, 1, 1, false},    {10, -300, 1, 1, false},
      {INT_MIN, 5, 1, 1, false}, {16385, 10, 1, 1, false}, {10, 16385, 1, 1, false}, {INT_MAX, INT_MAX, 1, 1, false},
      {10, 10, 0, 1, false},     {10, 10, 1, -1, false},   {10, 10, 2, 2, false},    {10, 10, 1, 1, true},
  };
  olc::PixelGameEngine engine;
  ASSERT_EQ(engine.Construct(5, 4, 1, 1), olc::OK);
  // Red marks the earlier screen. A Construct that resized or cleared before it had checked its
  // arguments would lose the red at (4, 3), the last pixel of the 5 x 4 screen.
  engine.Clear(olc::RED);
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " pixel " << c.pw << "x" << c.ph);
    EXPECT_EQ(engine.Construct(c.w, c.h, c.pw, c.ph, c.bFullScreen, false, false), olc::FAIL);
    EXPECT_EQ(engine.ScreenWidth(), 5);
    EXPECT_EQ(engine.ScreenHeight(), 4);
    EXPECT_EQ(engine.GetDrawTargetPixel(4, 3), olc::RED);
  }
}

TEST(ConstructTest, DrawingBeforeConstructDoesNothing) {
  olc::PixelGameEngine engine;
  // There is no pixel storage yet, so every call here has to notice the 0 x 0 screen before it
  // writes, and reading a pixel falls back to black.
  engine.Clear(olc::WHITE);
  engine.FillRect(0, 0, 5, 5, olc::WHITE);
  engine.FillCircle(1, 1, 1, olc::WHITE);
  EXPECT_FALSE(engine.Draw(0, 0, olc::WHITE));
  EXPECT_EQ(engine.ScreenWidth(), 0);
  EXPECT_EQ(engine.GetDrawTargetPixel(0, 0), olc::BLACK);
}

TEST_F(ScreenTest, ClearFillsEveryPixel) {
  engine.Clear(olc::DARK_CYAN);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(engine.GetDrawTargetPixel(x, y), olc::DARK_CYAN) << x << "," << y;
  }
  // In a row-by-row buffer (20, 0) has the same index as (0, 1), which is cyan here. Black
  // therefore shows that x is checked by itself and not just the index.
  EXPECT_EQ(engine.GetDrawTargetPixel(20, 0), olc::BLACK);  // outside
  EXPECT_EQ(engine.GetDrawTargetPixel(-1, 0), olc::BLACK);
}

TEST_F(ScreenTest, DrawSetsOnePixelInsideAndNothingOutside) {
  EXPECT_TRUE(engine.Draw(0, 0, olc::GREEN));
  EXPECT_TRUE(engine.Draw(19, 9, olc::GREY));
  // The make_pair gives the list its element type, which could not be deduced from braced pairs
  // alone. The first four points lie one step beyond each edge.
  for (auto xy : {std::make_pair(-1, 0), {0, -1}, {20, 0}, {0, 10}, {INT_MIN, INT_MAX}}) {
    EXPECT_FALSE(engine.Draw(xy.first, xy.second, olc::RED));
  }
  EXPECT_EQ(Painted(engine), (PixelSet{{0, 0}, {19, 9}}));
  EXPECT_EQ(engine.GetDrawTargetPixel(19, 9), olc::GREY);
}

TEST_F(ScreenTest, FillRectFillsItsColumnsAndRowsClippedAtEveryEdge) {
  struct SCase {
    const char* pName;
    int32_t x, y, w, h;
    PixelSet expected;
  };
  // A negative size draws nothing; it is not mirrored to the other side. Clipping keeps the
  // visible part: x -3 with width 5 covers columns -3 to 1, of which 0 and 1 remain. In the huge
  // cases INT_MAX - 1 + INT_MAX does not fit 32 bits, while INT_MIN + INT_MAX is -1 and so ends
  // left of the screen.
  const SCase cases[] = {
      {"inside", 2, 3, 4, 2, Rect(2, 3, 6, 5)},
      {"one pixel", 5, 5, 1, 1, Rect(5, 5, 6, 6)},
      {"zero width", 2, 3, 0, 2, {}},
      {"zero height", 2, 3, 4, 0, {}},
      {"negative width", 8, 3, -4, 2, {}},
      {"negative height", 2, 8, 4, -2, {}},
      {"over the left edge", -3, 1, 5, 2, Rect(0, 1, 2, 3)},
      {"over the top edge", 1, -2, 2, 4, Rect(1, 0, 3, 2)},
      {"over the right edge", 18, 1, 5, 2, Rect(18, 1, 20, 3)},
      {"over the bottom edge", 1, 8, 2, 5, Rect(1, 8, 3, 10)},
      {"ends just before the screen", -4, 0, 4, 3, {}},
      {"starts just after the screen", 20, 0, 4, 3, {}},
      {"covers everything", -5, -5, 100, 100, Rect(0, 0, 20, 10)},
      {"huge sizes", INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX, {}},
      {"huge sizes from far left", INT_MIN, INT_MIN, INT_MAX, INT_MAX, {}},
      {"huge sizes from the origin", 0, 0, INT_MAX, INT_MAX, Rect(0, 0, 20, 10)},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.pName);
    engine.Clear(olc::BLACK);
    engine.FillRect(c.x, c.y, c.w, c.h, olc::DARK_YELLOW);
    EXPECT_EQ(Painted(engine), c.expected);
  }
}

// Radius r covers the pixels whose centres lie within r + 1/2 of the centre.
TEST_F(ScreenTest, FillCircleRadiiZeroOneAndTwoHaveTheirExactPixels) {
  // In whole numbers the rule is dx * dx + dy * dy <= r * r + r. Radius 1 allows 2, so the
  // diagonal neighbour (1 + 1) is in and the square is full. Radius 2 allows 6, so an offset of 2,
  // 1 (5) is in and the corner 2, 2 (8) is out.
  PixelSet radius1 = Rect(9, 4, 12, 7);  // 3 x 3 around (10, 5)
  PixelSet radius2 = Rect(8, 3, 13, 8);  // 5 x 5 around (10, 5) without its corners
  for (auto corner : {std::make_pair(8, 3), {12, 3}, {8, 7}, {12, 7}}) radius2.erase(corner);
  struct SCase {
    int32_t radius;
    PixelSet expected;
  };
  const SCase cases[] = {{0, {{10, 5}}}, {1, radius1}, {2, radius2}, {-1, {}}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.radius);
    engine.Clear(olc::BLACK);
    engine.FillCircle(10, 5, c.radius, olc::RED);
    EXPECT_EQ(Painted(engine), c.expected);
    // A negative radius paints nothing, so it has no centre to look at. For the others this checks
    // the colour, which the pixel set leaves out.
    if (!c.expected.empty()) {
      EXPECT_EQ(engine.GetDrawTargetPixel(10, 5), olc::RED);
    }
  }
}

TEST_F(ScreenTest, FillCircleIsClippedAtEveryEdge) {
  struct SCase {
    const char* pName;
    int32_t x, y;
    PixelSet expected;
  };
  // The radius is 2 throughout, so the limit is 6. With the centre at x -2, column 0 is 2 away and
  // leaves room for one row up or down (4 + 1), hence rows 4 to 6. In the corner cases the pixel
  // 2, 2 away is missing because 8 is over the limit.
  const SCase cases[] = {
      {"top left corner", 0, 0, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}}},
      {"bottom right corner", 19, 9, {{19, 9}, {18, 9}, {17, 9}, {19, 8}, {18, 8}, {17, 8}, {19, 7}, {18, 7}}},
      {"left of the screen", -2, 5, {{0, 4}, {0, 5}, {0, 6}}},
      {"above the screen", 7, -2, {{6, 0}, {7, 0}, {8, 0}}},
      {"right of the screen", 21, 4, {{19, 3}, {19, 4}, {19, 5}}},
      {"below the screen", 3, 11, {{2, 9}, {3, 9}, {4, 9}}},
      {"far away", INT_MIN, INT_MAX, {}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.pName);
    engine.Clear(olc::BLACK);
    engine.FillCircle(c.x, c.y, 2, olc::GREEN);
    EXPECT_EQ(Painted(engine), c.expected);
  }
}

// Discs drawn in one call are those FillCircle draws one after another, overlaps in order: inside,
// on every edge, far off, of radii 0 to 3 and a negative one that draws nothing.
TEST_F(ScreenTest, FillCirclesDrawsWhatFillCircleDrawsInTurn) {
  const olc::Pixel colours[] = {olc::RED, olc::GREEN, olc::Pixel(10, 20, 30)};
  std::vector<olc::Disc> vDiscs;
  for (int32_t i = 0; i < 60; ++i) {
    // The factors spread the centres over x -2 to 22 and y -2 to 11, and i % 5 - 1 gives radii -1
    // to 3. The colour is packed as 0xFFRRGGBB, so (10, 20, 30) becomes 0xFF0A141E.
    const olc::Pixel& p = colours[i % 3];
    vDiscs.push_back(
        {(i * 7) % 25 - 2, (i * 5) % 14 - 2, i % 5 - 1, 0xFF000000u | uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b});
  }
  vDiscs.push_back({INT_MIN, INT_MAX, 2, 0xFFFFFFFFu});
  olc::PixelGameEngine expected;
  ASSERT_EQ(expected.Construct(20, 10, 1, 1, false, false, false), olc::OK);
  for (size_t i = 0; i < vDiscs.size(); ++i) {
    // The word is taken apart again for the one-by-one engine; the casts keep the low 8 bits of
    // each shift, and the top byte is not passed on.
    const uint32_t u = vDiscs[i].uWord;
    expected.FillCircle(
        vDiscs[i].x, vDiscs[i].y, vDiscs[i].radius,
        olc::Pixel(static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)));
  }
  engine.FillCircles(vDiscs.data(), vDiscs.size());
  // Two blank screens would agree at every pixel, so the comparison below proves something only if
  // at least one disc was drawn.
  ASSERT_FALSE(Painted(engine).empty());
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      EXPECT_EQ(engine.GetDrawTargetPixel(x, y), expected.GetDrawTargetPixel(x, y)) << x << "," << y;
    }
  }
}

// The disc rule checked in 128-bit arithmetic for centres and radii at the ends of the int range.
TEST_F(ScreenTest, HugeCirclesNeitherOverflowNorMissTheScreen) {
  struct SCase {
    int32_t x, y, radius;
  };
  // Several discs have their edge on the screen. From x -1000000, radius 1000001 reaches columns 0
  // and 1; from -1000001 it reaches column 0 alone. From INT_MIN, radius INT_MAX falls one column
  // short. In the last case 46341 squared is just above INT_MAX, and only rows 0 and 1 are
  // covered.
  const SCase cases[] = {{5, 5, INT_MAX},       {-1000000, 0, 1000001},      {-1000001, 3, 1000001},
                         {INT_MIN, 5, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, INT_MAX},
                         {25, -46340, 46341}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.radius);
    engine.Clear(olc::BLACK);
    engine.FillCircle(c.x, c.y, c.radius, olc::GREY);
    PixelSet expected;
    // (r + 1/2) squared is r * r + r + 1/4, and the quarter cannot matter to whole numbers. 64
    // bits would not do: from the centre INT_MIN, INT_MIN the two squares add up to at least 2 to
    // the power 63.
    const __int128 limit = static_cast<__int128>(c.radius) * c.radius + c.radius;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 20; ++x) {
        const __int128 dx = static_cast<__int128>(x) - c.x, dy = static_cast<__int128>(y) - c.y;
        if (dx * dx + dy * dy <= limit) expected.insert({x, y});
      }
    }
    EXPECT_EQ(Painted(engine), expected);
  }
}

// Table radii (dots drawn whole or clipped) and radii beyond the table follow the same rule.
TEST(FillCircleTest, EveryRadiusFollowsTheSameRule) {
  olc::PixelGameEngine big;
  ASSERT_EQ(big.Construct(100, 100, 1, 1), olc::OK);
  // The centre at x 3 pushes radii above 3 over the left edge, while at 50 radii up to 40 fit
  // whole. Radius 70 at 50 passes all four edges yet leaves (0, 0) black: its distance is 5000 and
  // the limit 4970.
  for (int r : {0, 1, 2, 3, 5, 16, 17, 40, 70}) {
    for (int cx : {50, 3}) {
      SCOPED_TRACE(testing::Message() << "radius " << r << " centre " << cx);
      big.Clear(olc::BLACK);
      big.FillCircle(cx, 50, r, olc::WHITE);
      for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
          const long lDistance = static_cast<long>(x - cx) * (x - cx) + static_cast<long>(y - 50) * (y - 50);
          // Comparing two truth values catches both a missing pixel inside the disc and a stray
          // one outside it.
          ASSERT_EQ(big.GetDrawTargetPixel(x, y) == olc::WHITE, lDistance <= r * r + r) << x << "," << y;
        }
      }
    }
  }
}

TEST(EngineDefaultsTest, AnEngineWithNothingToDoEndsAtOnce) {
  olc::PixelGameEngine engine;
  // The base class answers false to create and update, so a derived engine has to override both to
  // get past its first frame.
  EXPECT_FALSE(engine.OnUserCreate());
  EXPECT_FALSE(engine.OnUserUpdate(0.1f));
  EXPECT_TRUE(engine.OnUserDestroy());
  EXPECT_FALSE(engine.OnConsoleCommand("anything"));
  EXPECT_EQ(engine.olc_ConfigureSystem(), olc::OK);
}

}  // namespace
