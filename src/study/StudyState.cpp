#include "study/StudyState.h"

#include <algorithm>

#include "world/Country.h"

size_t SStudyState::CityOf(size_t uHuman) const {
  const auto it = std::upper_bound(vCities.begin(), vCities.end(), static_cast<uint64_t>(uHuman),
                                   [](uint64_t u64, const SStudyCity& city) { return u64 < city.u64FirstHuman; });
  return it == vCities.begin() ? 0 : static_cast<size_t>(it - vCities.begin() - 1);
}

uint64_t SStudyState::CityEnd(size_t uCity) const {
  return uCity + 1 < vCities.size() ? vCities[uCity + 1].u64FirstHuman : Size();
}

void SStudyState::Resize(size_t uHumans) {
  for (auto* pVector : {&vX, &vY, &vWorkX, &vWorkY}) pVector->resize(uHumans);
  for (auto* pVector : {&vStatus, &vMoving, &vAtWork, &vFlags}) pVector->resize(uHumans);
  for (auto* pVector : {&vSince, &vJourneyStart}) pVector->resize(uHumans);
}

void LoadStudyState(CCountry* pCountry, float fCountrySize, SStudyState* pState) {
  *pState = SStudyState();
  SStudyState& s = *pState;
  s.fCountrySize = fCountrySize;
  std::vector<CCity*>* pCities = pCountry->GetCityVectorPointer();
  uint64_t u64First = 0;
  for (CCity* pCity : *pCities) {
    const char* szName = pCity->GetCityName();
    s.vCities.push_back({szName != nullptr ? szName : "", pCity->GetCityX(), pCity->GetCityY(), pCity->GetCitySize(),
                         u64First, u64First, 1});
    u64First += pCity->GetHumanVectorSize();
  }
  std::vector<CHuman*>* pHumans = pCountry->GetHumanVectorPointer();
  const size_t uHumans = pHumans->size();
  s.Resize(uHumans);
  s.vHomeX.resize(uHumans);
  s.vHomeY.resize(uHumans);
  for (size_t i = 0; i < uHumans; ++i) {
    CHuman* pHuman = (*pHumans)[i];
    pHuman->GetCurrentPos(&s.vX[i], &s.vY[i]);
    pHuman->GetHome(&s.vHomeX[i], &s.vHomeY[i]);
    pHuman->GetWork(&s.vWorkX[i], &s.vWorkY[i]);
    const LIVINGSTATUS eStatus = pHuman->GetLivingStatus();
    s.vStatus[i] = static_cast<uint8_t>(eStatus);
    s.vMoving[i] = static_cast<uint8_t>(NOTMOVING);
    uint8_t uFlags = eStatus == SICK ? FLAG_EVER_INFECTED : 0;
    const SStudyCity& city = s.vCities[s.CityOf(i)];
    if (!(s.vWorkX[i] >= city.fX && s.vWorkX[i] <= city.fX + city.fSize && s.vWorkY[i] >= city.fY &&
          s.vWorkY[i] <= city.fY + city.fSize)) {
      uFlags |= FLAG_COMMUTER;
    }
    s.vFlags[i] = uFlags;
  }
}
