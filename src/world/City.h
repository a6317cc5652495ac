// CCity: one square city of the country, with its humans (not owned) and its name (owned).
// Built on the main thread at start-up; during the run only read, through the locked getters.
#pragma once

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>
#include <cstddef>
#include <vector>

class CCountry;
class CHuman;

class CCity {
 public:
  CCity();
  ~CCity();
  CCity(const CCity&) = delete;
  CCity& operator=(const CCity&) = delete;

  long SetCountry(CCountry* pCountryOfCity);  // 208 for null
  CCountry* GetCountry();
  long GetCountry(CCountry** ppCountry);         // 209 when the city has none
  long SetCityName(char* pName, size_t length);  // copies length chars; 210 for length 0
  char* GetCityName();
  long SetCitySize(float fSize);                           // 212 for <= 0
  long SetCityPositions(float fSize, float fX, float fY);  // locked; 211 for size <= 0, x or y < 0, or not finite

  // Locked, one field each.
  void SetCityX(float fX);
  void SetCityY(float fY);
  float GetCityX();
  float GetPosX();
  float GetCityY();
  float GetPosY();
  float GetCitySize();
  size_t GetHumanVectorSize();
  CHuman* GetHuman(size_t index);  // std::out_of_range beyond the end

  void PushBack(CHuman* pHuman);  // start-up only, unlocked
  void ForgetHumans();            // empties the list (the humans are the country's); unlocked

  long GetHealthyPopulation();
  long GetSickPopulation();
  long GetDeathPopulation();
  // The city's counter under its lock, then the country's under the country's lock.
  void AddHealthy(bool bAdd);
  void AddSick(bool bAdd);
  void AddDeath(bool bAdd);

 private:
  std::vector<CHuman*> vHumans;
  CCountry* pCountry;
  float fCityX;
  float fCityY;
  long lHealthy;
  long lDeath;
  long lSick;
  char* pCityName;
  float fCitySize;
  boost::mutex mtxCity;
};
