// The passes' byte tests: for every length of a word's humans (a population's last word may
// hold fewer than 64) and every start, the bits are those of a plain comparison, and nothing past
// the length is read into them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "study/model/EqualBytes.h"

TEST(EqualBytes, BothMatchAPlainComparisonForEveryLengthAndStart) {
  std::mt19937 random(7);
  // Statuses 1 to 5 and a few other values; the bytes past each length are the value looked for.
  std::vector<uint8_t> vBytes(64 + 16 + 64);
  for (uint8_t& u : vBytes) u = static_cast<uint8_t>(random() % 7);
  for (size_t uStart = 0; uStart < 16; ++uStart) {
    for (size_t uCount = 0; uCount <= 64; ++uCount) {
      for (uint8_t uValue : {uint8_t{1}, uint8_t{2}, uint8_t{5}, uint8_t{6}, uint8_t{0}}) {
        std::vector<uint8_t> vWord(vBytes.begin() + static_cast<long>(uStart), vBytes.end());
        for (size_t k = uCount; k < vWord.size(); ++k) vWord[k] = uValue;
        uint64_t u64Equal = 0, u64Masked = 0;
        for (size_t k = 0; k < uCount; ++k) {
          u64Equal |= static_cast<uint64_t>(vWord[k] == uValue) << k;
          u64Masked |= static_cast<uint64_t>((vWord[k] & uValue) != 0) << k;
        }
        EXPECT_EQ(EqualBytes(vWord.data(), uCount, uValue), u64Equal)
            << "start " << uStart << ", " << uCount << " bytes, value " << int(uValue);
        EXPECT_EQ(MaskedBytes(vWord.data(), uCount, uValue), u64Masked)
            << "start " << uStart << ", " << uCount << " bytes, mask " << int(uValue);
      }
    }
  }
}

// Whether a tick is at least so many ticks ago, in 32 bits as the ticks are kept: right at the
// bound, one short of it, a bound of 0 and one beyond 32 bits, ticks after now (which wrap), and
// every length.
TEST(EqualBytes, ElapsedAtLeastMatchesAPlainComparison) {
  const uint32_t u32Now = 1000;
  const std::vector<uint32_t> vTicks = {1000, 999, 990, 989, 0, 1001, 4000000000u, 500, 991, 10, 1000, 995};
  std::vector<uint32_t> vMany;
  for (size_t k = 0; k < 64; ++k) vMany.push_back(vTicks[k % vTicks.size()]);
  for (uint64_t u64Ticks : {uint64_t{0}, uint64_t{1}, uint64_t{10}, uint64_t{11}, uint64_t{1000}, uint64_t{1} << 32}) {
    for (size_t uCount = 0; uCount <= 64; ++uCount) {
      uint64_t u64Expected = 0;
      for (size_t k = 0; k < uCount; ++k) {
        const uint64_t u64Elapsed = static_cast<uint32_t>(u32Now - vMany[k]);
        u64Expected |= static_cast<uint64_t>(u64Elapsed >= u64Ticks) << k;
      }
      EXPECT_EQ(ElapsedAtLeast(vMany.data(), uCount, u32Now, u64Ticks), u64Expected)
          << uCount << " ticks, at least " << u64Ticks;
    }
  }
}
