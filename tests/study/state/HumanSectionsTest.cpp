// The humans' bytes of a save are made in pieces on the engine's threads: pieces cut anywhere, in
// a family, at a city's edge, give the bytes and the kept positions of the whole. Sixteen humans
// at a time are told apart at once, the rest one by one: a cut moves which humans fall in which
// sixteen, so every cut sets the two ways against each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "study/StudyFixture.h"
#include "study/model/StudyEngine.h"
#include "study/state/HumanSections.h"

namespace {

struct SBytes {
  std::vector<uint8_t> vBytes;
  std::vector<float> vElsewhere;
};

// The bytes of humans [0, n) made as pieces cut at the cuts given, joined.
SBytes InPieces(const SStudyState& s, uint64_t u64Tick, float fShare, const std::vector<size_t>& vCuts) {
  SBytes made;
  made.vBytes.assign(s.Size(), 0xEE);
  size_t uFirst = 0;
  std::vector<size_t> vEnds = vCuts;
  vEnds.push_back(s.Size());
  for (size_t uEnd : vEnds) {
    HumanBytes(s, u64Tick, fShare, uFirst, uEnd, made.vBytes.data() + uFirst, &made.vElsewhere);
    uFirst = uEnd;
  }
  return made;
}

TEST(HumanSections, BytesMadeInPiecesAreThoseOfTheWhole) {
  // Families of three, so most cuts fall inside one; the sick turn home midway, some die on the way.
  SStudyState state = morvex_test::SmallCountry(3, "3");
  SStudyModel model = morvex_test::CertainModel(3);
  model.fTravelSeconds = 1.0f;
  model.fDeathRate = 5.0f;
  SMeasureSettings isolating;
  isolating.dIsolateSick = 100.0;
  CStudyEngine engine(model, isolating, &state, 2);
  const float fShare = CStudyEngine::WalkShare(model.fTravelSeconds);
  size_t uOnTheirWay = 0, uElsewhere = 0;
  for (int t = 0; t < 16; ++t) {
    engine.Tick();
    const uint64_t u64Tick = engine.CurrentTick();
    const SBytes whole = InPieces(state, u64Tick, fShare, {});
    for (uint8_t u : whole.vBytes) uOnTheirWay += (u >> 6) == 3;
    uElsewhere += whole.vElsewhere.size() / 2;
    std::vector<size_t> vCityEdges;
    for (const SStudyCity& city : state.vCities) vCityEdges.push_back(static_cast<size_t>(city.u64FirstHuman));
    ASSERT_EQ(InPieces(state, u64Tick, fShare, vCityEdges).vBytes, whole.vBytes) << "tick " << u64Tick;
    for (size_t uCut = 0; uCut <= state.Size(); uCut += 7) {
      const SBytes halves = InPieces(state, u64Tick, fShare, {uCut});
      ASSERT_EQ(halves.vBytes, whole.vBytes) << "tick " << u64Tick << ", cut at " << uCut;
      ASSERT_EQ(halves.vElsewhere, whole.vElsewhere) << "tick " << u64Tick << ", cut at " << uCut;
    }
    const size_t uThird = state.Size() / 3;
    ASSERT_EQ(InPieces(state, u64Tick, fShare, {uThird + 1, 2 * uThird + 2, 2 * uThird + 2}).vBytes, whole.vBytes);
  }
  EXPECT_GT(uOnTheirWay, 1000u) << "nobody walked";
  EXPECT_GT(uElsewhere, 0u) << "nobody turned back or died on the way";
}

}  // namespace
