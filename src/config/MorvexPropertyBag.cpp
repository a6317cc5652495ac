/*
 * Maps each named setting to a fixed section and key of the inherited bag, where values are kept
 * as text. Setters format a number into text and getters parse it again on every call, so a value
 * from the property file and one set in code take the same path. Required getters hand back the
 * error code and write through a pointer; optional getters hide the code and return a usable
 * positive number. Start-up writes must be finished before other threads read, because the mutex
 * covers just part of the accessors.
 */
#include "config/MorvexPropertyBag.h"

namespace {
// Getters and setters share these names, and the section lookup is case-sensitive: a file header
// [country] would fill a different section that no accessor here reads.
const char* const kCountry = "Country";
const char* const kCity = "City";
const char* const kHuman = "Human";
const char* const kParallel = "Parallel";
}  // namespace

CMorvexPropertyBag::CMorvexPropertyBag() = default;

CMorvexPropertyBag::~CMorvexPropertyBag() = default;

// Required settings: the generic accessor's code, the bag's lock held for the read.

long CMorvexPropertyBag::GetCountrySize(float* pSize) {
  // boost::mutex is not recursive, so code holding this lock must not call another locking
  // accessor; the generic accessors take no lock and are fine.
  boost::lock_guard<boost::mutex> lock(mtxPropertyBag);
  return GetValueFloat(kCountry, "Size", pSize, 0.0f);
}

long CMorvexPropertyBag::GetPopulationSize(size_t* pPopulation) {
  boost::lock_guard<boost::mutex> lock(mtxPropertyBag);
  // Text without a number leaves 0 in place and still returns ERR_NOERROR, so a zero code alone
  // does not prove that a number was given.
  return GetValueSizeT(kCountry, "Population", pPopulation, 0);
}

long CMorvexPropertyBag::GetStartSick(long* pStartSick) {
  boost::lock_guard<boost::mutex> lock(mtxPropertyBag);
  return GetValueLong(kCountry, "StartSick", pStartSick, 0);
}

long CMorvexPropertyBag::GetFamilyUnit(long* pFamilyUnit) {
  boost::lock_guard<boost::mutex> lock(mtxPropertyBag);
  return GetValueLong(kCountry, "FamilyUnit", pFamilyUnit, 0);
}

long CMorvexPropertyBag::GetRateOfDifferentWorkAddress(long* pRate) {
  boost::lock_guard<boost::mutex> lock(mtxPropertyBag);
  return GetValueLong(kCountry, "RateOtherCities", pRate, 0);
}

long CMorvexPropertyBag::GetCitiesAmount(long* pCitiesAmount) {
  boost::lock_guard<boost::mutex> lock(mtxPropertyBag);
  return GetValueLong(kCity, "CitiesAmount", pCitiesAmount, 0);
}

long CMorvexPropertyBag::GetCitiesName(std::string* pNames) {
  boost::lock_guard<boost::mutex> lock(mtxPropertyBag);
  // The null default makes a missing name an error instead of a substituted value; with section
  // City absent, *pNames is left untouched.
  return GetValueString(kCity, "Names", pNames, nullptr);
}

long CMorvexPropertyBag::GetThreadBase(size_t* pThreadBase) {
  boost::lock_guard<boost::mutex> lock(mtxPropertyBag);
  return GetValueSizeT(kParallel, "ThreadBase", pThreadBase, 0);
}

// Optional settings: the value when it is readable and positive, else the fallback.

namespace {
// A missing setting arrives with a default-used code, and unparsable text as 0 with ERR_NOERROR;
// both end in the fallback. With fallback 5, "7" gives 7, while "0", "-3" and "abc" give 5.
long PositiveOr(long lResult, long lValue, long lFallback) {
  return (lResult == ERR_NOERROR && lValue > 0) ? lValue : lFallback;
}
}  // namespace

long CMorvexPropertyBag::GetCycleTime() {
  // No lock: read while the simulation runs, when nothing writes the bag any more.
  long lValue = 0;
  const long lResult = GetValueLong(kCountry, "CycleDuration", &lValue, 0);
  return PositiveOr(lResult, lValue, 2);
}

long CMorvexPropertyBag::GetSimulationDuration() {
  boost::lock_guard<boost::mutex> lock(mtxPropertyBag);
  // Starts at 0 so that a read which fails without storing anything still yields the fallback.
  long lValue = 0;
  const long lResult = GetValueLong(kParallel, "SimulationDuration", &lValue, 0);
  return PositiveOr(lResult, lValue, 60);
}

long CMorvexPropertyBag::GetInfectionRate() {
  boost::lock_guard<boost::mutex> lock(mtxPropertyBag);
  long lValue = 0;
  const long lResult = GetValueLong(kHuman, "InfectionRate", &lValue, 0);
  return PositiveOr(lResult, lValue, 5);
}

long CMorvexPropertyBag::GetDeathRate() {
  boost::lock_guard<boost::mutex> lock(mtxPropertyBag);
  long lValue = 0;
  const long lResult = GetValueLong(kHuman, "DeathRate", &lValue, 0);
  return PositiveOr(lResult, lValue, 1);
}

long CMorvexPropertyBag::GetThreadOverlapCheck() {
  boost::lock_guard<boost::mutex> lock(mtxPropertyBag);
  long lValue = 0;
  const long lResult = GetValueLong(kParallel, "ThreadOverlapCheck", &lValue, 0);
  // A stored 0 reads back as 1, the same as a missing key.
  return PositiveOr(lResult, lValue, 1);
}

// Setters: start-up only, on the main thread; only SetPopulationSize takes the lock.

long CMorvexPropertyBag::SetCountrySize(float fCountrySize) { return SetValueFloat(kCountry, "Size", fCountrySize); }

long CMorvexPropertyBag::SetPopulationSize(long lPopulationSize) {
  boost::lock_guard<boost::mutex> lock(mtxPropertyBag);
  return SetValueLong(kCountry, "Population", lPopulationSize);
}

long CMorvexPropertyBag::SetStartSick(long lStartSick) { return SetValueLong(kCountry, "StartSick", lStartSick); }

long CMorvexPropertyBag::SetCycleTime(long lCycleTime) { return SetValueLong(kCountry, "CycleDuration", lCycleTime); }

long CMorvexPropertyBag::SetFamilyUnit(long lFamilyUnit) { return SetValueLong(kCountry, "FamilyUnit", lFamilyUnit); }

long CMorvexPropertyBag::SetRateOfDifferentWorkAddress(long lRate) {
  return SetValueLong(kCountry, "RateOtherCities", lRate);
}

// Stored with six decimals: 1.5 becomes "1.500000".
long CMorvexPropertyBag::SetMovingSpeed(float fSpeed) { return SetValueFloat(kCountry, "MovingSpeed", fSpeed); }

long CMorvexPropertyBag::SetCitiesAmount(long lCitiesAmount) {
  return SetValueLong(kCity, "CitiesAmount", lCitiesAmount);
}

long CMorvexPropertyBag::SetCitiesName(const char* pNames) { return SetValueString(kCity, "Names", pNames); }

long CMorvexPropertyBag::SetCitiesSizes(const char* pSizes) { return SetValueString(kCity, "Sizes", pSizes); }

long CMorvexPropertyBag::SetInfectionRate(long lRate) { return SetValueLong(kHuman, "InfectionRate", lRate); }

long CMorvexPropertyBag::SetDeathRate(long lRate) { return SetValueLong(kHuman, "DeathRate", lRate); }

long CMorvexPropertyBag::SetSickDuration(long lCycles) {
  return SetValueLong(kHuman, "SickDurationTimesCycle", lCycles);
}

// Writes the key that GetThreadBase reads: 8 is stored as "8" and parsed back as a size_t.
long CMorvexPropertyBag::SetTreadBase(long lThreads) { return SetValueLong(kParallel, "ThreadBase", lThreads); }

long CMorvexPropertyBag::SetThreadOverlapCheck(long lThreads) {
  return SetValueLong(kParallel, "ThreadOverlapCheck", lThreads);
}

long CMorvexPropertyBag::SetSimulationDuration(long lSeconds) {
  return SetValueLong(kParallel, "SimulationDuration", lSeconds);
}
