#include "study/model/SettingRegister.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "config/PropertyBag.h"
#include "frame/Management.h"
#include "study/model/SettingText.h"

namespace {

// The bag's name for the keys that stand before the first [Section] line.
const char* const kNoSection = "Empty Section";
// Letters two keys may differ by for one to be offered as the other.
constexpr size_t HINT_DISTANCE = 2;

const SSettingSection* FindSection(const std::string& strSection) { return FindSettingSection(strSection.c_str()); }

const SSetting* FindSetting(const SSettingSection& section, const std::string& strKey) {
  return FindSettingIn(section, strKey.c_str());
}

bool Within(const SSetting& setting, double d) { return d >= setting.dLeast && d <= setting.dMost; }

// The key of the section closest to strKey, letter case aside, if it is closer than *pBest
// letters; else null.
const char* NearestKey(const SSettingSection& section, const std::string& strKey, size_t* pBest) {
  const char* szBest = nullptr;
  const std::string strLower = LowerCase(strKey);
  for (const SSetting& setting : section.vSettings) {
    const size_t uDistance = EditDistance(strLower, LowerCase(setting.szKey));
    if (uDistance < *pBest && uDistance < strKey.size()) {
      *pBest = uDistance;
      szBest = setting.szKey;
    }
  }
  return szBest;
}

std::string SectionNames() {
  std::string strNames;
  for (const SSettingSection& section : SettingRegister()) {
    strNames += (strNames.empty() ? "" : ", ") + std::string(section.szSection);
  }
  return strNames;
}

std::string NearestSection(const std::string& strSection) {
  std::string strBest;
  size_t uBest = HINT_DISTANCE + 1;
  for (const SSettingSection& section : SettingRegister()) {
    const size_t uDistance = EditDistance(LowerCase(strSection), LowerCase(section.szSection));
    if (uDistance < uBest && uDistance < strSection.size()) {
      uBest = uDistance;
      strBest = section.szSection;
    }
  }
  return strBest;
}

// The refusal of one key of the bag, or "" when the register takes it.
std::string KeyProblem(const std::string& strSection, const std::string& strKey, const std::string& strValue) {
  std::string strFirstLine;
  if (KeyRunsOn(strKey, &strFirstLine)) return RunOnKeyProblem(strSection, strFirstLine);
  if (strSection == kNoSection) {
    return strKey + " " + strValue + ": stands before the first [Section] line, where no setting is read" +
           SettingHint(strSection, strKey);
  }
  const SSettingSection* pSection = FindSection(strSection);
  if (pSection == nullptr) {
    const std::string strNearest = NearestSection(strSection);
    return "[" + strSection + "] " + strKey + " " + strValue + ": Morvex has no section [" + strSection +
           "] (its sections are " + SectionNames() + ")" +
           (strNearest.empty() ? "" : "; did you mean [" + strNearest + "]?");
  }
  if (!pSection->bWorld) return "";
  const std::string strName = strSection + "/" + strKey + " " + strValue + ": ";
  if (FindSetting(*pSection, strKey) == nullptr) return strName + UnknownKeyProblem(strSection, strKey);
  std::string strMust;
  if (!CheckSettingValue(strSection, strKey, strValue, &strMust)) return strName + strMust;
  return "";
}

}  // namespace

const SSetting* FindSetting(const std::string& strSection, const std::string& strKey) {
  const SSettingSection* pSection = FindSection(strSection);
  return pSection != nullptr ? FindSetting(*pSection, strKey) : nullptr;
}

std::string SettingMust(const SSetting& setting) {
  if (setting.szMust != nullptr) return setting.szMust;
  switch (setting.eKind) {
    case SETTING_WHOLE:
    case SETTING_COUNT:
      return "a whole number";
    case SETTING_NUMBER:
      return "a number";
    case SETTING_SWITCH:
      return "on, off, 1 or 0";
    case SETTING_FILE:
      return "a file name";
    default:
      return "any text";
  }
}

bool ReadSettingValue(const SSetting& setting, const std::string& strValue, SSettingValue* pValue) {
  pValue->strText = strValue;
  switch (setting.eKind) {
    case SETTING_WHOLE:
      return ParseSigned(strValue, &pValue->i64) && Within(setting, static_cast<double>(pValue->i64));
    case SETTING_COUNT:
      return ParseUnsigned(strValue, &pValue->u64) && Within(setting, static_cast<double>(pValue->u64));
    case SETTING_NUMBER:
      return ParseReal(strValue, &pValue->d) && Within(setting, pValue->d);
    case SETTING_SWITCH:
      return ParseSwitch(strValue, &pValue->b);
    default:
      return true;
  }
}

std::string SettingKeysOf(const std::string& strSection) {
  const SSettingSection* pSection = FindSection(strSection);
  std::string strKeys;
  if (pSection == nullptr) return strKeys;
  for (const SSetting& setting : pSection->vSettings) {
    strKeys += (strKeys.empty() ? "" : ", ") + std::string(setting.szKey);
  }
  return strKeys;
}

SETTINGKIND SettingKindOf(const std::string& strSection, const std::string& strKey) {
  const SSettingSection* pSection = FindSection(strSection);
  const SSetting* pSetting = pSection != nullptr ? FindSetting(*pSection, strKey) : nullptr;
  return pSetting != nullptr ? pSetting->eKind : SETTING_TEXT;
}

bool IsSetting(const std::string& strSection, const std::string& strKey) {
  const SSettingSection* pSection = FindSection(strSection);
  return pSection != nullptr && FindSetting(*pSection, strKey) != nullptr;
}

std::string UnknownKeyProblem(const std::string& strSection, const std::string& strKey) {
  return "is not a setting of the " + strSection + " section (" + SettingKeysOf(strSection) + ")" +
         SettingHint(strSection, strKey);
}

std::string SettingHint(const std::string& strSection, const std::string& strKey) {
  // A key of another section as it is: said where it belongs.
  for (const SSettingSection& section : SettingRegister()) {
    if (strSection != section.szSection && FindSetting(section, strKey) != nullptr) {
      return "; it belongs in [" + std::string(section.szSection) + "]";
    }
  }
  const SSettingSection* pOwn = FindSection(strSection);
  size_t uBest = HINT_DISTANCE + 1;
  const char* szNear = pOwn != nullptr ? NearestKey(*pOwn, strKey, &uBest) : nullptr;
  if (szNear != nullptr) return "; did you mean " + std::string(szNear) + "?";
  std::string strNear;
  for (const SSettingSection& section : SettingRegister()) {
    if (&section == pOwn) continue;
    szNear = NearestKey(section, strKey, &uBest);
    if (szNear != nullptr) strNear = std::string(section.szSection) + "/" + szNear;
  }
  return strNear.empty() ? "" : "; did you mean " + strNear + "?";
}

bool KeyRunsOn(const std::string& strKey, std::string* pFirstLine) {
  const size_t uEnd = strKey.find_first_of("\r\n");
  if (uEnd == std::string::npos) return false;
  *pFirstLine = strKey.substr(0, uEnd);
  return true;
}

std::string RunOnKeyProblem(const std::string& strSection, const std::string& strFirstLine) {
  return strSection + "/" + strFirstLine +
         ": a key needs its value on the same line (this one has none, so the next line was read into its key)";
}

bool CheckSettingValue(const std::string& strSection, const std::string& strKey, const std::string& strValue,
                       std::string* pMust) {
  const SSettingSection* pSection = FindSection(strSection);
  const SSetting* pSetting = pSection != nullptr && pSection->bWorld ? FindSetting(*pSection, strKey) : nullptr;
  if (pSetting == nullptr) return true;
  *pMust = "must be " + SettingMust(*pSetting) + (pSetting->eKind == SETTING_NUMBER ? " (decimals allowed)" : "");
  SSettingValue value;
  return ReadSettingValue(*pSetting, strValue, &value);
}

std::string SettingProblem(const std::string& strSection, const std::string& strKey, const std::string& strValue,
                           const std::string& strWhy) {
  return strSection + "/" + strKey + " " + strValue + ": " + strWhy;
}

long ReadSettingSection(const CPropertyBag& bag, const char* szSection, long lCode, const SettingStore& store,
                        std::string* pProblem) {
  const auto it = bag.Sections().find(szSection);
  if (it == bag.Sections().end()) return ERR_NOERROR;
  for (const auto& entry : it->second.Properties()) {
    std::string strFirstLine;
    if (KeyRunsOn(entry.first, &strFirstLine)) {
      *pProblem = RunOnKeyProblem(szSection, strFirstLine);
      return lCode;
    }
    const SSetting* pSetting = FindSetting(szSection, entry.first);
    if (pSetting == nullptr) {
      *pProblem = SettingProblem(szSection, entry.first, entry.second, UnknownKeyProblem(szSection, entry.first));
      return lCode;
    }
    SSettingValue value;
    if (!ReadSettingValue(*pSetting, entry.second, &value) || !store(*pSetting, value)) {
      *pProblem = SettingProblem(szSection, entry.first, entry.second, "must be " + SettingMust(*pSetting));
      return lCode;
    }
  }
  return ERR_NOERROR;
}

long CheckWorldSettings(const CPropertyBag& bag, std::string* pProblem) {
  for (const auto& section : bag.Sections()) {
    for (const auto& entry : section.second.Properties()) {
      const std::string strProblem = KeyProblem(section.first, entry.first, entry.second);
      if (strProblem.empty()) continue;
      *pProblem = strProblem;
      return STUDY_BAD_SETTING;
    }
  }
  return ERR_NOERROR;
}
