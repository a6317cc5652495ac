// Small study worlds made by hand: humans placed where a test wants them, with the statuses it
// wants, and a model whose durations are easy to count; and a small country of Morvex's own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/Helper.h"
#include "study/model/StudyEngine.h"
#include "study/model/StudySettings.h"
#include "study/model/StudyState.h"
#include "study/model/StudyWorld.h"
#include "world/Country.h"
#include "world/Humans.h"

namespace morvex_test {

struct SPlacedHuman {
  float fX, fY;
  LIVINGSTATUS eStatus;
  float fWorkX = -1.0f, fWorkY = -1.0f;  // below 0: works at home
};

// One city of the whole country, each human in a home of its own; every human starts at home.
inline SStudyState MakeStudyState(const std::vector<SPlacedHuman>& vHumans, float fCountrySize = 100.0f) {
  SStudyState s;
  s.fCountrySize = fCountrySize;
  s.vCities = {{"Alpha", 0.0f, 0.0f, fCountrySize, 0, 0, 1}};
  for (const SPlacedHuman& h : vHumans) {
    s.vX.push_back(h.fX);
    s.vY.push_back(h.fY);
    s.vHomeX.push_back(h.fX);
    s.vHomeY.push_back(h.fY);
    s.vWorkX.push_back(h.fWorkX < 0.0f ? h.fX : h.fWorkX);
    s.vWorkY.push_back(h.fWorkY < 0.0f ? h.fY : h.fWorkY);
    s.vStatus.push_back(static_cast<uint8_t>(h.eStatus));
    s.vMoving.push_back(static_cast<uint8_t>(NOTMOVING));
    s.vAtWork.push_back(0);
    s.vFlags.push_back(h.eStatus == SICK ? FLAG_EVER_INFECTED : 0);
    s.vSince.push_back(0);
    s.vJourneyStart.push_back(0);
    s.vGeneration.push_back(0);
  }
  return s;
}

// Cycles of 2 seconds (8 ticks), a sickness of 3 cycles, nobody dies, everybody close is infected.
inline SStudyModel CertainModel(uint64_t u64Seed = 1) {
  SStudyModel m;
  m.u64Seed = u64Seed;
  m.u64TicksPerCycle = 8;
  m.fTravelSeconds = 0.2f;
  m.fInfectionRate = 100.0f;
  m.fDeathRate = 0.0f;
  m.u64SickTicks = 24;
  m.u64IncubationTicks = 1;
  m.i64ImmuneTicks = 1;
  m.u64MaxTicks = 1000000;
  return m;
}

// Morvex's own world for the seed: 3,000 humans in 4 cities on 300 × 300, 20 of them sick, in
// families of szFamilyUnit, one in twenty working in another city.
inline SStudyState SmallCountry(uint64_t u64Seed, const char* szFamilyUnit) {
  glb.PropertyBag.RemoveProperties(nullptr, nullptr);
  for (auto kv : {std::pair<const char*, const char*>{"Size", "300"},
                  {"Population", "3000"},
                  {"StartSick", "20"},
                  {"FamilyUnit", szFamilyUnit},
                  {"RateOtherCities", "5"}}) {
    glb.PropertyBag.SetValueString("Country", kv.first, kv.second);
  }
  glb.PropertyBag.SetValueString("City", "CitiesAmount", "4");
  CCountry land;
  EXPECT_EQ(land.SetCities(), 0);
  SStudyState state;
  std::string strProblem;
  EXPECT_EQ(BuildStudyWorld(&land, &glb.PropertyBag, u64Seed, 300.0f, &state, &strProblem), 0) << strProblem;
  return state;
}

// iHumans on a grid 2 units apart, 20 to a row, every iSickEvery-th sick, every third working on
// the grid's other side.
inline SStudyState GridOfHumans(int iHumans, int iSickEvery) {
  std::vector<SPlacedHuman> v;
  for (int i = 0; i < iHumans; ++i) {
    const float fX = 10.0f + 2.0f * static_cast<float>(i % 20), fY = 10.0f + 2.0f * static_cast<float>(i / 20);
    v.push_back({fX, fY, i % iSickEvery == 0 ? SICK : HEALTHY, i % 3 == 0 ? 90.0f - fX : -1.0f, fY});
  }
  return MakeStudyState(v);
}

}  // namespace morvex_test
