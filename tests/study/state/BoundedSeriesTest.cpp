// A bounded series keeps every step exactly while it has room, then merges neighbours: it never
// holds more entries than its capacity, and each entry still knows the least and the most of its
// steps and every bit set in any of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "study/state/BoundedSeries.h"

namespace {

// Two series: the step itself and a saw tooth; bit 1 on steps 1000 to 1009 only.
void AppendSteps(CBoundedSeries* pSeries, uint64_t u64From, uint64_t u64To) {
  for (uint64_t s = u64From; s < u64To; ++s) {
    const uint64_t aValues[2] = {s, s % 37};
    pSeries->Append(aValues, s >= 1000 && s < 1010 ? 1 : 0);
  }
}

TEST(BoundedSeries, KeepsEveryStepWhileThereIsRoom) {
  CBoundedSeries series(2, 64);
  AppendSteps(&series, 0, 64);
  ASSERT_EQ(series.Entries(), 64u);
  EXPECT_EQ(series.StepsPerEntry(), 1u);
  for (size_t e = 0; e < 64; ++e) {
    EXPECT_EQ(series.Min(e, 0), e);
    EXPECT_EQ(series.Max(e, 0), e);
    EXPECT_EQ(series.Max(e, 1), e % 37);
  }
}

TEST(BoundedSeries, ALongRunStaysWithinItsCapacityAndKeepsEachEntrysExtremesAndBits) {
  for (uint64_t u64Steps : {65u, 100u, 4097u, 1000000u}) {
    SCOPED_TRACE(u64Steps);
    CBoundedSeries series(2, 64);
    AppendSteps(&series, 0, u64Steps);
    EXPECT_LE(series.Entries(), 64u);
    EXPECT_GT(series.Entries(), 32u) << "merged more than needed";
    EXPECT_EQ(series.Steps(), u64Steps);
    const uint64_t u64Per = series.StepsPerEntry();
    EXPECT_EQ(series.Entries(), (u64Steps + u64Per - 1) / u64Per);
    for (size_t e = 0; e < series.Entries(); ++e) {
      const uint64_t u64First = e * u64Per, u64End = std::min(u64Steps, u64First + u64Per);
      EXPECT_EQ(series.Min(e, 0), u64First);
      EXPECT_EQ(series.Max(e, 0), u64End - 1);
      uint64_t u64Low = UINT64_MAX, u64High = 0;
      bool bBit = false;
      for (uint64_t s = u64First; s < u64End; ++s) {
        u64Low = std::min(u64Low, s % 37);
        u64High = std::max(u64High, s % 37);
        bBit = bBit || (s >= 1000 && s < 1010);
      }
      ASSERT_EQ(series.Min(e, 1), u64Low) << "entry " << e;
      ASSERT_EQ(series.Max(e, 1), u64High) << "entry " << e;
      ASSERT_EQ(series.Bits(e) == 1, bBit) << "entry " << e;
    }
    EXPECT_EQ(series.Peak(0), u64Steps - 1);
  }
}

}  // namespace
