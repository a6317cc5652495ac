// CCountry::SetCities: from the settings of a bag, creates the cities, names them and lays them out row by row on the
// smallest square grid that holds them, with a gap of 10 units between neighbours.
// Main thread, start-up only.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/Helper.h"
#include "frame/Management.h"
#include "world/Country.h"
#include "world/WorldLimits.h"

namespace {

const float kCityGap = 10.0f;

// The comma-separated names in order, at most uMax of them. Nothing is trimmed; a comma at the
// very end only closes the last name, and an empty value gives no name at all.
std::vector<std::string> SplitCityNames(const std::string& strNames, size_t uMax) {
  std::vector<std::string> vNames;
  size_t uPos = 0;
  while (uPos < strNames.size() && vNames.size() < uMax) {
    const size_t uComma = strNames.find(',', uPos);
    if (uComma == std::string::npos) {
      vNames.push_back(strNames.substr(uPos));
      break;
    }
    vNames.push_back(strNames.substr(uPos, uComma - uPos));
    uPos = uComma + 1;
  }
  return vNames;
}

float GridSide(long lCities) { return ceilf(sqrtf(static_cast<float>(lCities))); }

float CitySide(float fCountrySize, float fGrid) { return roundf(fCountrySize / fGrid) - kCityGap; }

// A count above the limit is never allocated. The run still ends with the code that building
// them would have given: an empty name, an unreadable size or a side that cannot fit come first,
// in that order; a count that would fit is refused as unusable.
long RefuseTooManyCities(CMorvexPropertyBag* pBag, long lCities, const std::string& strNames) {
  for (const std::string& strName : SplitCityNames(strNames, static_cast<size_t>(lCities))) {
    if (strName.empty()) return SET_CITY_NAME;
  }
  float fCountrySize = 0.0f;
  if (pBag->GetCountrySize(&fCountrySize) != ERR_NOERROR) return GET_COUNTRY_SIZE;
  const float fSide = CitySide(fCountrySize, GridSide(lCities));
  if (!(fSide > 0.0f) || !std::isfinite(fSide)) return SET_CITY_POSITION;
  return GET_CITY_AMOUNT;
}

// Names the cities from uFirst on: first from the list, then CityName<1-based position>.
long NameCities(std::vector<CCity*>* pCities, size_t uFirst, const std::string& strNames) {
  const std::vector<std::string> vNames = SplitCityNames(strNames, pCities->size() - uFirst);
  size_t uCity = uFirst;
  for (std::string strName : vNames) {
    if ((*pCities)[uCity]->SetCityName(&strName[0], strName.size()) != ERR_NOERROR) return SET_CITY_NAME;
    ++uCity;
  }
  for (; uCity < pCities->size(); ++uCity) {
    char szName[32];
    snprintf(szName, sizeof(szName), "CityName%zu", uCity + 1);
    (*pCities)[uCity]->SetCityName(szName, strlen(szName));
  }
  return ERR_NOERROR;
}

// Row by row, each row left to right; all cities share one side, so a side that does not fit
// refuses the first city already.
long PlaceCities(std::vector<CCity*>* pCities, size_t uFirst, float fGrid, float fSide) {
  size_t uCity = uFirst;
  for (float r = 0.0f; r < fGrid && uCity < pCities->size(); r += 1.0f) {
    for (float q = 0.0f; q < fGrid && uCity < pCities->size(); q += 1.0f) {
      const float fX = fSide * q + kCityGap * q;
      const float fY = fSide * r + kCityGap * r;
      if ((*pCities)[uCity]->SetCityPositions(fSide, fX, fY) != ERR_NOERROR) return SET_CITY_POSITION;
      ++uCity;
    }
  }
  return ERR_NOERROR;
}

}  // namespace

long CCountry::SetCities() { return SetCities(&glb.PropertyBag); }

long CCountry::SetCities(CMorvexPropertyBag* pBag) {
  long lCities = 0;
  if (pBag->GetCitiesAmount(&lCities) != ERR_NOERROR || lCities < 0) return GET_CITY_AMOUNT;

  std::string strNames;
  // A missing key leaves the text empty, which names no city.
  pBag->GetCitiesName(&strNames);
  if (lCities > kMaxCities) return RefuseTooManyCities(pBag, lCities, strNames);

  const size_t uFirst = vCities.size();
  vCities.reserve(uFirst + static_cast<size_t>(lCities));
  for (long i = 0; i < lCities; ++i) vCities.push_back(new CCity);

  long lResult = NameCities(&vCities, uFirst, strNames);
  if (lResult != ERR_NOERROR) return lResult;

  const float fGrid = GridSide(lCities);
  float fCountrySize = 0.0f;
  if (pBag->GetCountrySize(&fCountrySize) != ERR_NOERROR) return GET_COUNTRY_SIZE;
  return PlaceCities(&vCities, uFirst, fGrid, CitySide(fCountrySize, fGrid));
}
