// CCountry: the playfield; owns every city and every human. Filled on the main thread at
// start-up (SetCities, SetPopulation, SetLivingStatuses); afterwards the two vectors never change
// and threads read them without the lock, reaching each object through its own locked accessors.
//
// Folder world uses: frame (glb with the settings, error codes, the clock) and threads (ClearVector;
// the sickness step starts and joins infection-scan threads).
#pragma once

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/City.h"
#include "world/Humans.h"

class CMorvexPropertyBag;

class CCountry {
 public:
  CCountry();
  ~CCountry();
  CCountry(const CCountry&) = delete;
  CCountry& operator=(const CCountry&) = delete;

  long SetCities();  // CityLayout.cpp; from glb.PropertyBag
  // The same from the settings of *pBag (Country/Size, City/CitiesAmount and CitiesName).
  long SetCities(CMorvexPropertyBag* pBag);
  long SetPopulation();  // Population.cpp; draws from the random device
  // The same, drawing from an engine seeded with u64Seed: the same seed and settings build the
  // same world.
  long SetPopulation(uint64_t u64Seed);
  long SetLivingStatuses();  // Population.cpp

  // Locked, one access each.
  std::vector<CHuman*>* GetHumanVectorPointer();
  std::vector<CCity*>* GetCityVectorPointer();
  size_t GetHumanVectorSize();
  size_t GetCityVectorSize();
  CHuman* GetHumanObject(size_t index);  // std::out_of_range beyond the end
  CCity* GetCityObject(size_t index);
  long GetHealthyPopulation();
  long GetSickPopulation();
  long GetDeathPopulation();
  void AddHealthy(bool bAdd);
  void AddSick(bool bAdd);
  void AddDeath(bool bAdd);

  long PushBack(CCity* pCity);  // start-up only; 100 for null
  // Deletes every human; the cities stay and forget theirs. For a program that has copied what
  // it needs of the humans; no thread may be using them.
  void DeleteHumans();

 private:
  // SetPopulation's steps; the engine is seeded from pSeed, or from the random device when null.
  long BuildPopulation(const uint64_t* pSeed);

  std::vector<CCity*> vCities;
  std::vector<CHuman*> vHumans;
  long lPopulation;
  long lHealthy;
  long lDeath;
  long lSick;
  boost::mutex mtxCountry;
};

extern CCountry country;
