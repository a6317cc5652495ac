#include "study/StudyState.h"

#include <unordered_map>

#include "world/Country.h"

namespace {

bool Inside(CCity* pCity, float fX, float fY) {
  const float fLeft = pCity->GetCityX(), fTop = pCity->GetCityY(), fSide = pCity->GetCitySize();
  return fX >= fLeft && fX <= fLeft + fSide && fY >= fTop && fY <= fTop + fSide;
}

void LoadCities(CCountry* pCountry, SStudyState* pState, std::unordered_map<CCity*, uint32_t>* pIndex) {
  std::vector<CCity*>* pCities = pCountry->GetCityVectorPointer();
  for (size_t c = 0; c < pCities->size(); ++c) {
    CCity* pCity = (*pCities)[c];
    (*pIndex)[pCity] = static_cast<uint32_t>(c);
    const char* szName = pCity->GetCityName();
    pState->vCityNames.emplace_back(szName != nullptr ? szName : "");
    pState->vCityPopulation.push_back(pCity->GetHumanVectorSize());
  }
}

}  // namespace

void LoadStudyState(CCountry* pCountry, float fCountrySize, SStudyState* pState) {
  *pState = SStudyState();
  pState->fCountrySize = fCountrySize;
  std::unordered_map<CCity*, uint32_t> mapCityIndex;
  LoadCities(pCountry, pState, &mapCityIndex);

  std::vector<CHuman*>* pHumans = pCountry->GetHumanVectorPointer();
  const size_t uHumans = pHumans->size();
  SStudyState& s = *pState;
  for (auto* pVector : {&s.vX, &s.vY, &s.vHomeX, &s.vHomeY, &s.vWorkX, &s.vWorkY}) pVector->resize(uHumans);
  for (auto* pVector : {&s.vStatus, &s.vMoving, &s.vAtWork, &s.vFlags}) pVector->resize(uHumans);
  for (auto* pVector : {&s.vSince, &s.vJourneyStart, &s.vCity}) pVector->resize(uHumans);

  CCity* pLastCity = nullptr;
  uint32_t uLastCityIndex = 0;
  for (size_t i = 0; i < uHumans; ++i) {
    CHuman* pHuman = (*pHumans)[i];
    pHuman->GetCurrentPos(&s.vX[i], &s.vY[i]);
    pHuman->GetHome(&s.vHomeX[i], &s.vHomeY[i]);
    pHuman->GetWork(&s.vWorkX[i], &s.vWorkY[i]);
    const LIVINGSTATUS eStatus = pHuman->GetLivingStatus();
    s.vStatus[i] = static_cast<uint8_t>(eStatus);
    s.vMoving[i] = static_cast<uint8_t>(NOTMOVING);
    // The country lists its humans city by city: the last city's index is nearly always the one.
    CCity* pCity = pHuman->GetCity();
    if (pCity != pLastCity) {
      pLastCity = pCity;
      uLastCityIndex = mapCityIndex[pCity];
    }
    s.vCity[i] = uLastCityIndex;
    uint8_t uFlags = 0;
    if (eStatus == SICK) uFlags |= FLAG_EVER_INFECTED;
    if (pCity != nullptr && !Inside(pCity, s.vWorkX[i], s.vWorkY[i])) uFlags |= FLAG_COMMUTER;
    s.vFlags[i] = uFlags;
  }
}
