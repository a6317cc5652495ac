// The generic accessors of the property bag. The file reader is in PropertyReader.cpp.
#include "config/PropertyBag.h"

#include <cstdio>
#include <cstdlib>

#include "config/General.h"

namespace {

const char* const kEmptySection = "Empty Section";

// A null or empty name addresses "Empty Section"; any other name is trimmed (a name of blanks
// alone thus becomes the empty name, a section of its own).
std::string NormaliseSection(const char* pSection) {
  if (pSection == nullptr || *pSection == '\0') return kEmptySection;
  std::string strName(pSection);
  trim(strName);
  return strName;
}

}  // namespace

CPropertyBag::CPropertyBag() = default;

CPropertyBag::~CPropertyBag() = default;

long CPropertyBag::GetValueString(const char* pSection, const char* pKey, std::string* pValue, const char* pDefault) {
  auto it = mapSections.find(NormaliseSection(pSection));
  if (it == mapSections.end()) {
    if (pDefault == nullptr) return PROP_ERR_SECTION_NOT_FOUND;
    *pValue = pDefault;
    return PROP_ERR_SECTION_DEFAULT_USED;
  }
  return it->second.GetValueString(pKey, pValue, pDefault);
}

namespace {

// Reads the text of a setting; on a missing key or section stores the default and gives the
// code that says the default was used.
template <typename T>
long ReadText(CPropertyBag* pBag, const char* pSection, const char* pKey, std::string* pText, T* pValue,
              T defaultValue) {
  const long lResult = pBag->GetValueString(pSection, pKey, pText, nullptr);
  if (lResult == PROP_ERR_KEY_NOT_FOUND) {
    *pValue = defaultValue;
    return PROP_ERR_KEY_DEFAULT_USED;
  }
  if (lResult == PROP_ERR_SECTION_NOT_FOUND) {
    *pValue = defaultValue;
    return PROP_ERR_SECTION_DEFAULT_USED;
  }
  return lResult;
}

}  // namespace

long CPropertyBag::GetValueLong(const char* pSection, const char* pKey, long* pValue, long lDefault) {
  std::string strText;
  const long lResult = ReadText(this, pSection, pKey, &strText, pValue, lDefault);
  if (lResult != ERR_NOERROR) return lResult;
  *pValue = strtol(strText.c_str(), nullptr, 10);
  return ERR_NOERROR;
}

long CPropertyBag::GetValueFloat(const char* pSection, const char* pKey, float* pValue, float fDefault) {
  std::string strText;
  const long lResult = ReadText(this, pSection, pKey, &strText, pValue, fDefault);
  if (lResult != ERR_NOERROR) return lResult;
  *pValue = static_cast<float>(strtod(strText.c_str(), nullptr));
  return ERR_NOERROR;
}

long CPropertyBag::GetValueSizeT(const char* pSection, const char* pKey, size_t* pValue, size_t sizeDefault) {
  std::string strText;
  const long lResult = ReadText(this, pSection, pKey, &strText, pValue, sizeDefault);
  if (lResult != ERR_NOERROR) return lResult;
  // Text without a number leaves the default in place.
  *pValue = sizeDefault;
  sscanf(strText.c_str(), "%zu", pValue);
  return ERR_NOERROR;
}

long CPropertyBag::SetValueString(const char* pSection, const char* pKey, const char* pValue) {
  // The section is created even when the value then removes or stores nothing.
  return mapSections[NormaliseSection(pSection)].SetValueString(pKey, pValue);
}

long CPropertyBag::SetValueLong(const char* pSection, const char* pKey, long lValue) {
  char szText[32];
  snprintf(szText, sizeof(szText), "%li", lValue);
  return SetValueString(pSection, pKey, szText);
}

long CPropertyBag::SetValueFloat(const char* pSection, const char* pKey, float fValue) {
  // "%f" of a float beyond about 1e31 needs more than 32 characters: format into a buffer that
  // always holds it, so a huge size is stored whole rather than cut off.
  char szText[64];
  snprintf(szText, sizeof(szText), "%f", static_cast<double>(fValue));
  return SetValueString(pSection, pKey, szText);
}

long CPropertyBag::RemoveProperties(const char* pSection, const char* pKey) {
  if (pSection == nullptr || *pSection == '\0') {
    mapSections.clear();
    return PROP_ERR_SECTION_NOT_FOUND;
  }
  std::string strName(pSection);
  trim(strName);
  auto it = mapSections.find(strName);
  if (it == mapSections.end()) return PROP_ERR_SECTION_NOT_FOUND;
  if (pKey != nullptr) return it->second.RemoveProperty(pKey);
  mapSections.erase(it);
  return ERR_NOERROR;
}
