// The summary a person reads: its speed counts only the ticks the run itself ran.
#include <gtest/gtest.h>

#include <string>

#include "study/output/StudySummary.h"

namespace {

struct SSpeedCase {
  int64_t i64LoadedFrom;  // -1: from tick 0
  uint64_t u64Ticks;
  const char* szLine;
};

TEST(StudySummary, TheSpeedIsOfTheTicksRunHereAndNoneWithoutThem) {
  const SSpeedCase aCases[] = {
      {-1, 100, "  wall time      2.00 s, 0.1 million human-ticks per second\n"},
      {64, 64, "  wall time      2.00 s, no tick run\n"},
      {64, 164, "  wall time      2.00 s, 0.1 million human-ticks per second\n"},
      {-1, 0, "  wall time      2.00 s, no tick run\n"},
  };
  for (const SSpeedCase& c : aCases) {
    SStudySummary summary;
    summary.u64Humans = 2000;
    summary.u64Ticks = c.u64Ticks;
    summary.i64LoadedFromTick = c.i64LoadedFrom;
    summary.dWallSeconds = 2.0;
    const std::string strText = SummaryText(summary);
    EXPECT_NE(strText.find(c.szLine), std::string::npos)
        << "loaded from " << c.i64LoadedFrom << ", " << c.u64Ticks << " ticks:\n"
        << strText;
  }
}

}  // namespace
