#include "study/model/Households.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "study/model/StudyRandom.h"

namespace {

constexpr int PARTNER_GAP = 5;     // a partner's age within this many years of the first adult's
constexpr double OLD_ALONE = 0.5;  // of the older's draws (not with a family), those that live alone

using TPool = std::array<uint64_t, AGE_MAX + 1>;  // humans left per year of age

// The n-th draw of the city's stream.
class CDraws {
 public:
  CDraws(uint64_t u64Seed, uint64_t u64Stream) : u64Key_(DrawTickKey(u64Seed, u64Stream, DRAW_HOUSEHOLD)) {}
  uint64_t Below(uint64_t u64Bound) {
    const uint64_t u64Bits = DrawBitsFromPrefix(DrawPrefixFromTickKey(u64Key_, u64Next_++), 0);
    return static_cast<uint64_t>((static_cast<unsigned __int128>(u64Bits) * u64Bound) >> 64);
  }
  double Unit() { return static_cast<double>(Below(uint64_t{1} << 53)) / 9007199254740992.0; }
  // Poisson by inversion: the means here are small (a household's size).
  int Poisson(double dMean) {
    const double dUnit = Unit();
    double dTerm = std::exp(-dMean), dSum = dTerm;
    int k = 0;
    while (dUnit > dSum && k < HOUSEHOLD_MAX) {
      ++k;
      dTerm *= dMean / k;
      dSum += dTerm;
    }
    return k;
  }

 private:
  uint64_t u64Key_;
  uint64_t u64Next_ = 0;
};

uint64_t Left(const TPool& pool, int iFrom, int iTo) {
  uint64_t u64Sum = 0;
  for (int a = std::max(0, iFrom); a <= std::min(AGE_MAX, iTo); ++a) u64Sum += pool[a];
  return u64Sum;
}

// Takes a human of years iFrom .. iTo out of the pool, each left equally likely; -1 when none is left.
int Take(TPool* pPool, int iFrom, int iTo, CDraws* pDraws) {
  iFrom = std::max(0, iFrom);
  iTo = std::min(AGE_MAX, iTo);
  const uint64_t u64Left = Left(*pPool, iFrom, iTo);
  if (u64Left == 0) return -1;
  uint64_t u64Pick = pDraws->Below(u64Left);
  int a = iFrom;
  while (u64Pick >= (*pPool)[a]) u64Pick -= (*pPool)[a++];
  --(*pPool)[a];
  return a;
}

int TakeEither(TPool* pPool, int iFrom, int iTo, int iWiderFrom, int iWiderTo, CDraws* pDraws) {
  const int a = Take(pPool, iFrom, iTo, pDraws);
  return a >= 0 ? a : Take(pPool, iWiderFrom, iWiderTo, pDraws);
}

// Whole shares of u64Humans for weights in [iFrom, iTo], by largest remainders, into the pool.
void Apportion(const double* pWeights, int iFrom, int iTo, uint64_t u64Humans, TPool* pPool) {
  double dTotal = 0.0;
  for (int a = iFrom; a <= iTo; ++a) dTotal += pWeights[a];
  if (!(dTotal > 0.0)) return;
  std::vector<std::pair<double, int>> vRemainders;
  uint64_t u64Given = 0;
  for (int a = iFrom; a <= iTo; ++a) {
    const double dExact = pWeights[a] / dTotal * static_cast<double>(u64Humans);
    (*pPool)[a] = static_cast<uint64_t>(std::floor(dExact));
    u64Given += (*pPool)[a];
    vRemainders.emplace_back(-(dExact - std::floor(dExact)), a);
  }
  std::stable_sort(vRemainders.begin(), vRemainders.end());
  for (size_t i = 0; u64Given < u64Humans; ++i, ++u64Given) ++(*pPool)[vRemainders[i % vRemainders.size()].second];
}

// Whole humans of each year: first of each ten-year band (the last 90 .. AGE_MAX), then of each
// year within its band, so that every band is within a human of its share.
TPool Quotas(const SAgePyramid& pyramid, uint64_t u64Humans) {
  constexpr int BANDS = 10;
  std::array<double, BANDS> aBands{};
  for (int b = 0; b < BANDS; ++b) aBands[b] = pyramid.Between(10 * b, b + 1 == BANDS ? AGE_MAX : 10 * b + 9);
  TPool bands{}, pool{};
  Apportion(aBands.data(), 0, BANDS - 1, u64Humans, &bands);
  for (int b = 0; b < BANDS; ++b)
    Apportion(pyramid.aYears.data(), 10 * b, b + 1 == BANDS ? AGE_MAX : 10 * b + 9, bands[b], &pool);
  return pool;
}

// The households as they are built: ages in order, each household's first adult's age, and the
// children that joined a household afterwards.
struct SBuild {
  SHouseholds* pOut;
  std::vector<uint8_t> vFirstAdult;
  std::vector<std::pair<uint32_t, uint8_t>> vJoined;
  void Open(int iFirstAdult) {
    pOut->vFirst.push_back(static_cast<uint32_t>(pOut->vAge.size()));
    vFirstAdult.push_back(static_cast<uint8_t>(iFirstAdult));
    Add(iFirstAdult);
  }
  void Add(int iAge) { pOut->vAge.push_back(static_cast<uint8_t>(iAge)); }
};

// Step 2 of the header: the older, alone, in twos, or left in the pool to live with a family.
void HouseTheOld(TPool* pPool, double dWithFamily, CDraws* pDraws, SBuild* pBuild) {
  TPool old{};
  for (int a = HOUSEHOLD_OLD; a <= AGE_MAX; ++a) std::swap(old[a], (*pPool)[a]);
  for (int a; (a = Take(&old, HOUSEHOLD_OLD, AGE_MAX, pDraws)) >= 0;) {
    const double dUnit = pDraws->Unit();
    if (dUnit < dWithFamily) {
      ++(*pPool)[a];
      continue;
    }
    pBuild->Open(a);
    if (dUnit < dWithFamily + (1.0 - dWithFamily) * OLD_ALONE) continue;
    int iPartner = TakeEither(&old, a - PARTNER_GAP, a + PARTNER_GAP, HOUSEHOLD_OLD, AGE_MAX, pDraws);
    if (iPartner < 0) iPartner = Take(pPool, 55, HOUSEHOLD_OLD - 1, pDraws);
    if (iPartner >= 0) pBuild->Add(iPartner);
  }
}

// One household of step 3, of iSize humans of whom iChildren children (as drawn); the children
// that find no parent in range go to *pOrphans. uReserved adults stay in the pool for the
// households still to come.
void HouseOne(int iSize, int iChildren, uint64_t u64Reserved, TPool* pPool, CDraws* pDraws, SBuild* pBuild,
              std::vector<uint8_t>* pOrphans) {
  int iHead = -1;
  int iChild = -1;
  if (iChildren > 0) {
    iChild = Take(pPool, 0, AGE_ADULT - 1, pDraws);
    iHead = TakeEither(pPool, iChild + 20, iChild + 40, iChild + 18, iChild + 55, pDraws);
    if (iHead < 0) pOrphans->push_back(static_cast<uint8_t>(iChild));
  }
  if (iHead < 0) {
    iHead = TakeEither(pPool, AGE_ADULT, HOUSEHOLD_OLD - 1, AGE_ADULT, AGE_MAX, pDraws);
    iChildren = 0;
  }
  pBuild->Open(iHead);
  if (iChildren > 0) {
    pBuild->Add(iChild);
    for (int k = 1; k < iChildren; ++k) {
      const int iSibling = TakeEither(pPool, iHead - 40, std::min(AGE_ADULT - 1, iHead - 18), iHead - 55,
                                      std::min(AGE_ADULT - 1, iHead - 18), pDraws);
      if (iSibling < 0) break;  // none left in range: a smaller household
      pBuild->Add(iSibling);
    }
  }
  const int iAdults = iSize - 1 - iChildren;
  for (int j = 0; j < iAdults && Left(*pPool, AGE_ADULT, AGE_MAX) > u64Reserved; ++j) {
    const int iAdult = j == 0 ? TakeEither(pPool, std::max(AGE_ADULT, iHead - PARTNER_GAP), iHead + PARTNER_GAP,
                                           AGE_ADULT, AGE_MAX, pDraws)
                              : Take(pPool, AGE_ADULT, AGE_MAX, pDraws);
    pBuild->Add(iAdult);
  }
}

// Step 3 of the header.
void HouseTheRest(TPool* pPool, uint64_t u64Households, CDraws* pDraws, SBuild* pBuild,
                  std::vector<uint8_t>* pOrphans) {
  for (uint64_t u64Made = 0; Left(*pPool, AGE_ADULT, AGE_MAX) > 0; ++u64Made) {
    const uint64_t u64Remaining = u64Households > u64Made + 1 ? u64Households - u64Made : 1;
    const uint64_t u64Children = Left(*pPool, 0, AGE_ADULT - 1);
    const uint64_t u64Adults = Left(*pPool, AGE_ADULT, AGE_MAX);
    const double dPerHousehold = static_cast<double>(u64Children + u64Adults) / static_cast<double>(u64Remaining);
    const int iSize = 1 + pDraws->Poisson(std::max(0.0, dPerHousehold - 1.0));
    // The places after the first adult go to children by their share among the humans that no
    // remaining household needs as its first adult.
    const uint64_t u64Free = u64Adults > u64Remaining ? u64Adults - u64Remaining : 0;
    int iChildren = 0;
    for (int j = 1; j < iSize; ++j)
      if (u64Children > static_cast<uint64_t>(iChildren) &&
          pDraws->Below(u64Children - iChildren + u64Free) < u64Children - iChildren)
        ++iChildren;
    HouseOne(iSize, iChildren, u64Remaining - 1, pPool, pDraws, pBuild, pOrphans);
  }
  for (int a = 0; a < AGE_ADULT; ++a)
    for (; (*pPool)[a] > 0; --(*pPool)[a]) pOrphans->push_back(static_cast<uint8_t>(a));
}

// Step 4 of the header: each orphan joins a household whose first adult is 18 to 55 years older.
bool PlaceOrphans(const std::vector<uint8_t>& vOrphans, CDraws* pDraws, SBuild* pBuild) {
  std::array<std::vector<uint32_t>, AGE_MAX + 1> aByAdult;
  if (!vOrphans.empty())
    for (uint32_t h = 0; h < pBuild->vFirstAdult.size(); ++h) aByAdult[pBuild->vFirstAdult[h]].push_back(h);
  for (const uint8_t uChild : vOrphans) {
    uint64_t u64Choices = 0;
    for (int a = uChild + 18; a <= std::min(AGE_MAX, uChild + 55); ++a) u64Choices += aByAdult[a].size();
    if (u64Choices == 0) return false;
    uint64_t u64Pick = pDraws->Below(u64Choices);
    int a = uChild + 18;
    while (u64Pick >= aByAdult[a].size()) u64Pick -= aByAdult[a++].size();
    pBuild->vJoined.emplace_back(aByAdult[a][u64Pick], uChild);
  }
  return true;
}

// The joined children put into their households, keeping households consecutive.
void MergeJoined(SBuild* pBuild) {
  if (pBuild->vJoined.empty()) return;
  SHouseholds& out = *pBuild->pOut;
  std::stable_sort(pBuild->vJoined.begin(), pBuild->vJoined.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint8_t> vAge;
  vAge.reserve(out.vAge.size() + pBuild->vJoined.size());
  std::vector<uint32_t> vFirst(out.vFirst.size());
  size_t j = 0;
  for (size_t h = 0; h + 1 < out.vFirst.size(); ++h) {
    vFirst[h] = static_cast<uint32_t>(vAge.size());
    vAge.insert(vAge.end(), out.vAge.begin() + out.vFirst[h], out.vAge.begin() + out.vFirst[h + 1]);
    for (; j < pBuild->vJoined.size() && pBuild->vJoined[j].first == h; ++j) vAge.push_back(pBuild->vJoined[j].second);
  }
  vFirst.back() = static_cast<uint32_t>(vAge.size());
  out.vAge.swap(vAge);
  out.vFirst.swap(vFirst);
}

bool Refuse(std::string* pProblem, const char* szWhy) {
  *pProblem = szWhy;
  return false;
}

}  // namespace

bool DrawHouseholds(const SAgePyramid& pyramid, double dMeanSize, uint64_t u64Humans, uint64_t u64Seed,
                    uint64_t u64Stream, SHouseholds* pHouseholds, std::string* pProblem) {
  *pHouseholds = SHouseholds();
  if (!(pyramid.Total() > 0.0)) return Refuse(pProblem, "the ages give no humans");
  if (!(dMeanSize >= 1.0)) return Refuse(pProblem, "a mean household size must be at least 1");
  if (u64Humans > UINT32_MAX) return Refuse(pProblem, "too many humans for one city's households");
  TPool pool = Quotas(pyramid, u64Humans);
  if (Left(pool, 0, AGE_ADULT - 1) > 0 && Left(pool, AGE_ADULT, AGE_MAX) == 0)
    return Refuse(pProblem, "the ages hold children but no adult to live with");
  pHouseholds->vAge.reserve(u64Humans);
  pHouseholds->vFirst.reserve(static_cast<size_t>(static_cast<double>(u64Humans) / dMeanSize) + 16);
  CDraws draws(u64Seed, u64Stream);
  SBuild build{pHouseholds, {}, {}};
  HouseTheOld(&pool, std::clamp(0.08 * (dMeanSize - 2.0), 0.05, 0.4), &draws, &build);
  const uint64_t u64Households = static_cast<uint64_t>(std::llround(static_cast<double>(u64Humans) / dMeanSize));
  const uint64_t u64Old = build.vFirstAdult.size();
  std::vector<uint8_t> vOrphans;
  HouseTheRest(&pool, u64Households > u64Old ? u64Households - u64Old : 1, &draws, &build, &vOrphans);
  pHouseholds->vFirst.push_back(static_cast<uint32_t>(pHouseholds->vAge.size()));
  if (!PlaceOrphans(vOrphans, &draws, &build))
    return Refuse(pProblem, "the ages hold children with no adult 18 to 55 years older to live with");
  MergeJoined(&build);
  return true;
}
