#include "sweep/SweepCatalogue.h"

#include <strings.h>

#include <vector>

#include "study/model/SettingRegister.h"

namespace {

// The known name that equals strName but for letter case, or "".
std::string SameButCase(const std::string& strName) {
  for (const SSettingSection& section : SettingRegister()) {
    for (const SSetting& setting : section.vSettings) {
      const std::string strKnown = std::string(section.szSection) + "/" + setting.szKey;
      if (strcasecmp(strKnown.c_str(), strName.c_str()) == 0) return strKnown;
    }
  }
  return "";
}

// strHint: what to say when no known name differs from strName in letter case alone.
std::string Unknown(const std::string& strName, const std::string& strWhy, const std::string& strHint = "") {
  const std::string strMeant = SameButCase(strName);
  return "[Sweep] " + strName + ": " + strWhy + (strMeant.empty() ? strHint : " (did you mean " + strMeant + "?)");
}

}  // namespace

bool CheckSweepKey(const std::string& strName, std::string* pProblem) {
  std::string strFirstLine;
  if (KeyRunsOn(strName, &strFirstLine)) {
    *pProblem = "[Sweep] " + strFirstLine +
                ": a key needs its values on the same line (this one has none, so the next line was read into "
                "its key)";
    return false;
  }
  const size_t uSlash = strName.find('/');
  if (uSlash == std::string::npos) {
    *pProblem = Unknown(strName, "a sweep key names a setting as Section/Key, e.g. Human/InfectionRate");
    return false;
  }
  const std::string strSection = strName.substr(0, uSlash);
  const std::string strKey = strName.substr(uSlash + 1);
  for (const SSettingSection& section : SettingRegister()) {
    if (strSection != section.szSection) continue;
    for (const SSetting& setting : section.vSettings) {
      if (strKey != setting.szKey) continue;
      // A sweep's runs save no state either: they would all save into one file.
      if (setting.eSweep == SWEEP_SET_BY_RUN) {
        *pProblem = "[Sweep] " + strName +
                    ": each run of a sweep sets this itself (no window, its files in its "
                    "own folder), so it cannot be swept";
        return false;
      }
      // Runs that differ only in how the video looks would be one run.
      if (setting.eSweep == SWEEP_VIDEO_ONLY) {
        *pProblem = "[Sweep] " + strName + ": it changes the video alone, never the outbreak, so it cannot be swept";
        return false;
      }
      return true;
    }
    *pProblem = Unknown(
        strName, "Morvex has no such setting; the settings of [" + strSection + "] are " + SettingKeysOf(strSection),
        SettingHint(strSection, strKey));
    return false;
  }
  std::string strSections;
  for (const SSettingSection& section : SettingRegister()) {
    strSections += (strSections.empty() ? "" : ", ") + std::string(section.szSection);
  }
  *pProblem = Unknown(strName, "Morvex has no section [" + strSection + "]; its sections are " + strSections);
  return false;
}
