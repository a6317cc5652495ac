#include "config/PropertySection.h"

#include "config/General.h"
#include "config/PropertyErrors.h"

CPropertySection::~CPropertySection() = default;

long CPropertySection::RemoveProperty(const char* pKey) { return SetValueString(pKey, ""); }

long CPropertySection::SetValueString(const char* pKey, const char* pValue) {
  // No caller passes a null key; should one slip through, it names no setting and stores nothing.
  if (pKey == nullptr) return ERR_NOERROR;
  std::string strKey(pKey);
  trim(strKey);
  std::string strValue(pValue != nullptr ? pValue : "");
  trim(strValue);
  if (strValue.empty()) {
    mapProperties.erase(strKey);
  } else {
    mapProperties[strKey] = strValue;
  }
  return ERR_NOERROR;
}

long CPropertySection::GetValueString(const char* pKey, std::string* pValue, const char* pDefault) {
  // Keys are looked up exactly as passed; only stored keys are trimmed.
  auto it = pKey != nullptr ? mapProperties.find(pKey) : mapProperties.end();
  if (it != mapProperties.end()) {
    *pValue = it->second;
    return ERR_NOERROR;
  }
  if (pDefault == nullptr) return PROP_ERR_KEY_NOT_FOUND;
  *pValue = pDefault;
  return PROP_ERR_KEY_DEFAULT_USED;
}
