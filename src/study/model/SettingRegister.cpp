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

SSetting Whole(const char* szKey) { return {szKey, SETTING_WHOLE}; }
SSetting Number(const char* szKey) { return {szKey, SETTING_NUMBER}; }
SSetting Text(const char* szKey) { return {szKey, SETTING_TEXT}; }
SSetting Own(const char* szKey) { return {szKey, SETTING_OWN}; }

bool IsWorldSection(const SSettingSection& section) {
  return std::none_of(section.vSettings.begin(), section.vSettings.end(),
                      [](const SSetting& setting) { return setting.eKind == SETTING_OWN; });
}

const SSettingSection* FindSection(const std::string& strSection) {
  for (const SSettingSection& section : SettingRegister()) {
    if (strSection == section.szSection) return &section;
  }
  return nullptr;
}

const SSetting* FindSetting(const SSettingSection& section, const std::string& strKey) {
  for (const SSetting& setting : section.vSettings) {
    if (strKey == setting.szKey) return &setting;
  }
  return nullptr;
}

std::string Lower(std::string strText) {
  for (char& c : strText) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return strText;
}

// Letters to insert, delete, change or swap with their neighbour to turn one text into the other
// (a swap is the commonest slip of typing: "Sede" is one from "Seed").
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The key of the section closest to strKey, letter case aside, if it is closer than *pBest
// letters; else null.
const char* NearestKey(const SSettingSection& section, const std::string& strKey, size_t* pBest) {
  const char* szBest = nullptr;
  const std::string strLower = Lower(strKey);
  for (const SSetting& setting : section.vSettings) {
    const size_t uDistance = EditDistance(strLower, Lower(setting.szKey));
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
    const size_t uDistance = EditDistance(Lower(strSection), Lower(section.szSection));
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
  if (!IsWorldSection(*pSection)) return "";
  const std::string strName = strSection + "/" + strKey + " " + strValue + ": ";
  if (FindSetting(*pSection, strKey) == nullptr) return strName + UnknownKeyProblem(strSection, strKey);
  std::string strMust;
  if (!CheckSettingValue(strSection, strKey, strValue, &strMust)) return strName + strMust;
  return "";
}

}  // namespace

const std::vector<SSettingSection>& SettingRegister() {
  static const std::vector<SSettingSection> vRegister = {
      {"Country",
       {Number("Size"), Whole("Population"), Whole("StartSick"), Whole("CycleDuration"), Whole("FamilyUnit"),
        Whole("RateOtherCities"), Number("MovingSpeed")}},
      {"City", {Whole("CitiesAmount"), Text("Names"), Text("Sizes")}},
      {"Human",
       {{"InfectionRate", SETTING_NUMBER, 0.0, 100.0, "a percentage from 0 to 100"},
        {"DeathRate", SETTING_NUMBER, 0.0, 1000.0, "tenths of a percent from 0 to 1000"},
        Whole("SickDurationTimesCycle")}},
      {"Parallel", {Whole("ThreadBase"), Whole("ThreadOverlapCheck"), Whole("SimulationDuration")}},
      {"Study", {Own("Seed"),         Own("Cycles"),           Own("Window"),     Own("Speed"),
                 Own("ImmuneCycles"), Own("IncubationCycles"), Own("WindowSize"), Own("TimeSeries"),
                 Own("CitySeries"),   Own("Summary"),          Own("Chart"),      Own("Infections"),
                 Own("Reproduction"), Own("SaveState"),        Own("SaveEvery"),  Own("LoadState"),
                 Own("Video"),        Own("VideoTicks"),       Own("VideoRate"),  Own("VideoPanel")}},
      {"Interventions",
       {Own("IsolateSick"), Own("StopCommuteAbove"), Own("CloseWorkAbove"), Own("CloseWorkShare"),
        Own("VaccinateFromCycle"), Own("VaccinatePerCycle"), Own("VaccineEfficacy"), Own("TestSick"),
        Own("TestDelayCycles"), Own("TraceContacts"), Own("QuarantineCycles"), Own("TraceCapacity")}},
  };
  return vRegister;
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
  const SSetting* pSetting = pSection != nullptr ? FindSetting(*pSection, strKey) : nullptr;
  if (pSetting == nullptr) return true;
  if (pSetting->eKind == SETTING_WHOLE) {
    int64_t i64 = 0;
    *pMust = "must be a whole number";
    return ParseSigned(strValue, &i64);
  }
  if (pSetting->eKind != SETTING_NUMBER) return true;
  double d = 0.0;
  if (pSetting->szMust == nullptr) {
    *pMust = "must be a number (decimals allowed)";
    return ParseReal(strValue, &d);
  }
  *pMust = std::string("must be ") + pSetting->szMust + " (decimals allowed)";
  return ParseReal(strValue, &d) && d >= pSetting->dLeast && d <= pSetting->dMost;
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
