// Population generation and the first sick: every human is made, shared out over the cities,
// housed in families (homes in the upper half of the city, work places in the lower half), some
// are sent to work in the next city, and a few are made sick. Main thread, start-up only.
#include <cmath>
#include <random>
#include <vector>

#include "frame/Helper.h"
#include "frame/Management.h"
#include "world/Country.h"
#include "world/PopulationDraws.h"
#include "world/WorldLimits.h"

namespace {

SCityArea AreaOf(CCity* pCity) { return CityAreaOf(pCity->GetPosX(), pCity->GetPosY(), pCity->GetCitySize()); }

// What the draws place, put into the city's human objects.
struct SObjectSink {
  CCity* pCity;
  float fHomeX = 0.0f, fHomeY = 0.0f;
  void Home(float fX, float fY) {
    fHomeX = fX;
    fHomeY = fY;
  }
  long Member(size_t h, float fWorkX, float fWorkY) {
    return pCity->GetHuman(h)->InitPositions(fHomeX, fHomeY, fWorkX, fWorkY, fHomeX, fHomeY);
  }
  void Commuter(size_t h, float fWorkX, float fWorkY) { pCity->GetHuman(h)->SetWork(fWorkX, fWorkY); }
};

// q humans for every city, the rest of the division for the last one. With fewer humans than
// cities nobody is made; the family step then finds the first city empty.
long CreateHumans(std::vector<CCity*>* pCities, std::vector<CHuman*>* pHumans, size_t uPopulation) {
  const size_t uPerCity = uPopulation / pCities->size();
  if (uPerCity == 0) return ERR_NOERROR;
  pHumans->reserve(pHumans->size() + uPopulation);
  for (size_t c = 0; c < pCities->size(); ++c) {
    CCity* pCity = (*pCities)[c];
    const bool bLast = c + 1 == pCities->size();
    const size_t uCount = bLast ? uPopulation - uPerCity * (pCities->size() - 1) : uPerCity;
    for (size_t i = 0; i < uCount; ++i) {
      CHuman* pHuman = new CHuman;
      const long lResult = pHuman->SetCityPointer(pCity);
      if (lResult != ERR_NOERROR) {
        delete pHuman;
        return lResult;
      }
      pHumans->push_back(pHuman);
      pCity->PushBack(pHuman);
    }
  }
  return ERR_NOERROR;
}

// Families of up to lFamilyUnit members share one home; each member gets its own work place and
// starts at home.
long HouseFamilies(const std::vector<CCity*>& vCities, long lFamilyUnit, std::mt19937* pEngine) {
  for (CCity* pCity : vCities) {
    const size_t uHumans = pCity->GetHumanVectorSize();
    if (uHumans == 0) return GET_HUMAN_VECTOR_SIZE;
    SObjectSink sink{pCity};
    const long lResult = DrawCityFamilies(AreaOf(pCity), uHumans, lFamilyUnit, pEngine, sink);
    if (lResult != ERR_NOERROR) return lResult;
  }
  return ERR_NOERROR;
}

// The humans 0, Q, 2Q ... of each city get a work place in the lower half of the next city (the
// last city's partner is the first); they keep their home and their own city.
void SendCommuters(const std::vector<CCity*>& vCities, long lRate, std::mt19937* pEngine) {
  for (size_t c = 0; c < vCities.size(); ++c) {
    SObjectSink sink{vCities[c]};
    DrawCityCommuters(AreaOf(vCities[(c + 1) % vCities.size()]), vCities[c]->GetHumanVectorSize(), lRate, pEngine,
                      sink);
  }
}

}  // namespace

long CCountry::SetPopulation() { return BuildPopulation(nullptr); }

long CCountry::SetPopulation(uint64_t u64Seed) { return BuildPopulation(&u64Seed); }

long CCountry::BuildPopulation(const uint64_t* pSeed) {
  size_t uPopulation = 0;
  const long lRead = glb.PropertyBag.GetPopulationSize(&uPopulation);
  // A negative count has wrapped to a huge one; both are refused before anything is allocated.
  const bool bUsable = lRead == ERR_NOERROR && uPopulation <= kMaxPopulation;
  if (!bUsable) {
    boost::lock_guard<boost::mutex> lock(mtxCountry);
    lPopulation = 0;
    return GET_POPULATION_SIZE;
  }
  {
    boost::lock_guard<boost::mutex> lock(mtxCountry);
    lPopulation = static_cast<long>(uPopulation);
    lHealthy = lPopulation;
    lSick = 0;
    lDeath = 0;
  }

  if (vCities.empty()) {
    const long lResult = SetCities();
    return lResult != ERR_NOERROR ? lResult : SET_CITY_SIZE;
  }

  long lResult = CreateHumans(&vCities, &vHumans, uPopulation);
  if (lResult != ERR_NOERROR) return lResult;

  long lFamilyUnit = 0;
  lResult = glb.PropertyBag.GetFamilyUnit(&lFamilyUnit);
  if (lResult != ERR_NOERROR) return lResult;
  if (lFamilyUnit <= 0) lFamilyUnit = 2;

  // One engine per call, seeded once; a device, when needed, goes with the call.
  std::mt19937 engine;
  if (pSeed != nullptr) {
    SeedWorldEngine(&engine, *pSeed);
  } else {
    std::random_device device;
    engine.seed(device());
  }

  lResult = HouseFamilies(vCities, lFamilyUnit, &engine);
  if (lResult != ERR_NOERROR) return lResult;

  long lRate = 0;
  lResult = glb.PropertyBag.GetRateOfDifferentWorkAddress(&lRate);
  if (lResult != ERR_NOERROR) return lResult;
  // A rate of 0 or less sends nobody; with one city there is no other to go to.
  if (lRate > 0 && vCities.size() >= 2) SendCommuters(vCities, lRate, &engine);
  return ERR_NOERROR;
}

long CCountry::SetLivingStatuses() {
  long lStartSick = 0;
  if (glb.PropertyBag.GetStartSick(&lStartSick) != ERR_NOERROR || lStartSick < 0) return GET_START_SICK;
  if (lStartSick == 0) lStartSick = 1;

  const size_t uHumans = vHumans.size();
  if (uHumans == 0) return ERR_NOERROR;
  const size_t uStep = uHumans / static_cast<size_t>(lStartSick);
  // With more sick than humans the step is 0 and every pick is the first human: one pick does.
  const size_t uPicks = uStep == 0 ? 1 : static_cast<size_t>(lStartSick);
  for (size_t i = 0; i < uPicks; ++i) vHumans[i * uStep]->SetLivingStatus(SICK);
  return ERR_NOERROR;
}
