// The walks' start ticks of a save: those equal to the cycle's tick as a bit each, the others kept
// whole; they come back as they were for any count (the sixteen compared at once and the tail),
// and bytes that do not hold them are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "study/state/JourneySection.h"

namespace {

constexpr uint32_t COMMON = 960;

std::vector<uint32_t> Ticks(size_t uCount, size_t uEveryOther) {
  std::vector<uint32_t> v(uCount, COMMON);
  for (size_t i = 0; uEveryOther > 0 && i < uCount; i += uEveryOther) v[i] = static_cast<uint32_t>(i % 300);
  return v;
}

TEST(JourneySection, TicksComeBackAsTheyWere) {
  // Every other differing: a tick of 0 or of COMMON's low bytes is no different from any other.
  for (size_t uCount : {0, 1, 7, 8, 9, 15, 16, 17, 31, 33, 1000}) {
    for (size_t uEveryOther : {0, 1, 2, 5, 20}) {
      SCOPED_TRACE("count " + std::to_string(uCount) + ", one in " + std::to_string(uEveryOther) + " differs");
      const std::vector<uint32_t> vTicks = Ticks(uCount, uEveryOther);
      size_t uOthers = 0;
      for (uint32_t u : vTicks) uOthers += u != COMMON;
      std::string strBytes = "room of an earlier save";
      JourneyBytes(vTicks, COMMON, &strBytes);
      EXPECT_EQ(strBytes.size(), 12 + (uCount + 7) / 8 + 4 * uOthers);
      std::vector<uint32_t> vRead = {1, 2, 3};
      ASSERT_TRUE(ReadJourneyBytes(strBytes, &vRead));
      EXPECT_EQ(vRead, vTicks);
    }
  }
}

TEST(JourneySection, BytesThatDoNotHoldTicksAreRefused) {
  std::string strGood;
  JourneyBytes(Ticks(21, 4), COMMON, &strGood);
  struct SCase {
    const char* szName;
    std::string strBytes;
  };
  std::string strHuge = strGood, strBitPast = strGood, strNoBit = strGood;
  strHuge[7] = 1;              // a count of 2^56 humans
  strBitPast[12 + 2] |= 0x80;  // human 23 of 21, with a tick of its own
  strBitPast.append(4, '\0');
  strNoBit[12] = 0;  // human 0 no longer differs: its tick is left over
  const SCase aCases[] = {{"empty", ""},
                          {"cut in the head", strGood.substr(0, 11)},
                          {"cut in the ticks", strGood.substr(0, strGood.size() - 1)},
                          {"a byte too many", strGood + '\0'},
                          {"a count too large", strHuge},
                          {"a bit past the last human", strBitPast},
                          {"a tick without its bit", strNoBit}};
  for (const SCase& c : aCases) {
    std::vector<uint32_t> vRead;
    EXPECT_FALSE(ReadJourneyBytes(c.strBytes, &vRead)) << c.szName;
  }
}

}  // namespace
