// The close search: the vector loop finds exactly the slots the plain loop finds, in the same
// order, for runs of every length and start (the vector loop's eight-slot steps and its tail), with
// points right on the 3-unit edge and marks of every kind.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "study/model/CloseSearch.h"

namespace {

TEST(CloseSearch, FindsTheMarkedSlotsCloserThanThreeUnits) {
  // Distances 0, 2.99, exactly 3 and 3.01 from (10, 10); marks 1, 1, 1, 1, then 2.
  const std::vector<float> vX = {10.0f, 12.99f, 13.0f, 13.01f, 10.0f};
  const std::vector<float> vY = {10.0f, 10.0f, 10.0f, 10.0f, 10.0f};
  const std::vector<uint8_t> vMark = {1, 1, 1, 1, 2};
  std::vector<uint32_t> vClose(vX.size());
  ASSERT_EQ(CloseMarked(vX.data(), vY.data(), vMark.data(), 10.0f, 10.0f, 0, 5, 1, vClose.data()), 2u);
  EXPECT_EQ(vClose[0], 0u);
  EXPECT_EQ(vClose[1], 1u) << "closer than 3 counts, exactly 3 does not";
  ASSERT_EQ(CloseMarked(vX.data(), vY.data(), vMark.data(), 10.0f, 10.0f, 0, 5, 3, vClose.data()), 3u);
  EXPECT_EQ(vClose[2], 4u) << "any bit of the mask";
}

TEST(CloseSearch, VectorAndPlainLoopsGiveOneAnswer) {
  std::mt19937 random(42);
  std::uniform_real_distribution<float> offset(-4.0f, 4.0f);
  constexpr uint32_t SLOTS = 300;
  std::vector<float> vX(SLOTS), vY(SLOTS);
  std::vector<uint8_t> vMark(SLOTS);
  const float fX = 500.25f, fY = 731.5f;
  for (uint32_t k = 0; k < SLOTS; ++k) {
    vX[k] = fX + offset(random);
    vY[k] = fY + offset(random);
    vMark[k] = static_cast<uint8_t>(random() & 7);
  }
  // Some right on the edge, where rounding decides.
  for (uint32_t k = 0; k < SLOTS; k += 7) {
    vX[k] = fX + 3.0f;
    vY[k] = fY;
  }
  for (uint32_t k = 3; k < SLOTS; k += 11) {
    vX[k] = fX + 1.8f;
    vY[k] = fY - 2.4f;
  }
  std::vector<uint32_t> vVector(SLOTS), vPlain(SLOTS);
  for (uint8_t uMask : {1, 2, 6}) {
    for (uint32_t uFirst = 0; uFirst < 20; ++uFirst) {
      for (uint32_t uEnd = uFirst; uEnd <= SLOTS; uEnd += uEnd < uFirst + 40 ? 1 : 37) {
        const uint32_t uVector =
            CloseMarked(vX.data(), vY.data(), vMark.data(), fX, fY, uFirst, uEnd, uMask, vVector.data());
        const uint32_t uPlain =
            CloseMarkedPlain(vX.data(), vY.data(), vMark.data(), fX, fY, uFirst, uEnd, uMask, vPlain.data());
        ASSERT_EQ(uVector, uPlain) << "mask " << int(uMask) << ", slots " << uFirst << " to " << uEnd;
        for (uint32_t c = 0; c < uPlain; ++c) ASSERT_EQ(vVector[c], vPlain[c]) << uFirst << " to " << uEnd;
      }
    }
  }
}

}  // namespace
