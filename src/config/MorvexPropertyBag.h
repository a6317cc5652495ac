// CMorvexPropertyBag: the program's settings, read and written through named accessors.
// The getters may be called from any thread; every accessor but GetCycleTime holds
// mtxPropertyBag for its one read. The setters run on the main thread during start-up only;
// of them only SetPopulationSize takes the lock.
#pragma once

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>
#include <cstddef>
#include <string>

#include "config/PropertyBag.h"

class CMorvexPropertyBag : public CPropertyBag {
 public:
  CMorvexPropertyBag();
  ~CMorvexPropertyBag() override;

  // Required settings: the generic accessor's code (0, 20052/20054; 20051/20053 for the names).
  long GetCountrySize(float* pSize);
  long GetPopulationSize(size_t* pPopulation);
  long GetStartSick(long* pStartSick);
  long GetFamilyUnit(long* pFamilyUnit);
  long GetRateOfDifferentWorkAddress(long* pRate);
  long GetCitiesAmount(long* pCitiesAmount);
  long GetCitiesName(std::string* pNames);
  long GetThreadBase(size_t* pThreadBase);

  // Optional settings: the value when it is present and > 0, otherwise the fallback.
  long GetCycleTime();           // Country/CycleDuration, 2; takes no lock
  long GetSimulationDuration();  // Parallel/SimulationDuration, 60
  long GetInfectionRate();       // Human/InfectionRate, 5
  long GetDeathRate();           // Human/DeathRate, 1
  long GetThreadOverlapCheck();  // Parallel/ThreadOverlapCheck, 1

  long SetCountrySize(float fCountrySize);
  long SetPopulationSize(long lPopulationSize);
  long SetStartSick(long lStartSick);
  long SetCycleTime(long lCycleTime);
  long SetFamilyUnit(long lFamilyUnit);
  long SetRateOfDifferentWorkAddress(long lRate);
  long SetMovingSpeed(float fSpeed);
  long SetCitiesAmount(long lCitiesAmount);
  long SetCitiesName(const char* pNames);
  long SetCitiesSizes(const char* pSizes);
  long SetInfectionRate(long lRate);
  long SetDeathRate(long lRate);
  long SetSickDuration(long lCycles);
  long SetTreadBase(long lThreads);
  long SetThreadOverlapCheck(long lThreads);
  long SetSimulationDuration(long lSeconds);

 private:
  boost::mutex mtxPropertyBag;
};
