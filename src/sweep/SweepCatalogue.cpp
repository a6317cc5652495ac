#include "sweep/SweepCatalogue.h"

#include <strings.h>

#include <vector>

namespace {

struct SCatalogueSection {
  const char* szSection;
  std::vector<const char*> vKeys;
};

// Morvex's settings, section by section, as the README lists them.
const std::vector<SCatalogueSection>& Catalogue() {
  static const std::vector<SCatalogueSection> vCatalogue = {
      {"Country", {"Size", "Population", "StartSick", "CycleDuration", "FamilyUnit", "RateOtherCities", "MovingSpeed"}},
      {"City", {"CitiesAmount", "Names", "Sizes"}},
      {"Human", {"InfectionRate", "DeathRate", "SickDurationTimesCycle"}},
      {"Parallel", {"ThreadBase", "ThreadOverlapCheck", "SimulationDuration"}},
      {"Study", {"Seed",       "Cycles",     "Window",  "Speed",      "ImmuneCycles", "IncubationCycles", "WindowSize",
                 "TimeSeries", "CitySeries", "Summary", "Chart",      "Infections",   "Reproduction",     "SaveState",
                 "SaveEvery",  "LoadState",  "Video",   "VideoTicks", "VideoRate",    "VideoPanel"}},
      {"Interventions",
       {"IsolateSick", "StopCommuteAbove", "CloseWorkAbove", "CloseWorkShare", "VaccinateFromCycle",
        "VaccinatePerCycle", "VaccineEfficacy", "TestSick", "TestDelayCycles", "TraceContacts", "QuarantineCycles",
        "TraceCapacity"}},
  };
  return vCatalogue;
}

// Known, but each run of a sweep has its own value: its files in its folder, no window.
// A sweep's runs save no state: they would all save into one file.
const char* const kSetBySweep[] = {"Study/Window",       "Study/Speed",     "Study/WindowSize", "Study/TimeSeries",
                                   "Study/CitySeries",   "Study/Summary",   "Study/Chart",      "Study/Infections",
                                   "Study/Reproduction", "Study/SaveState", "Study/SaveEvery",  "Study/Video"};
// Known, but they change how the video looks and nothing of the outbreak: runs that differ only
// there would be one run.
const char* const kVideoOnly[] = {"Study/VideoTicks", "Study/VideoRate", "Study/VideoPanel"};

std::string KeysOf(const SCatalogueSection& section) {
  std::string strKeys;
  for (const char* szKey : section.vKeys) strKeys += (strKeys.empty() ? "" : ", ") + std::string(szKey);
  return strKeys;
}

// The known name that equals strName but for letter case, or "".
std::string SameButCase(const std::string& strName) {
  for (const SCatalogueSection& section : Catalogue()) {
    for (const char* szKey : section.vKeys) {
      const std::string strKnown = std::string(section.szSection) + "/" + szKey;
      if (strcasecmp(strKnown.c_str(), strName.c_str()) == 0) return strKnown;
    }
  }
  return "";
}

std::string Unknown(const std::string& strName, const std::string& strWhy) {
  const std::string strMeant = SameButCase(strName);
  return "[Sweep] " + strName + ": " + strWhy + (strMeant.empty() ? "" : " (did you mean " + strMeant + "?)");
}

}  // namespace

bool CheckSweepKey(const std::string& strName, std::string* pProblem) {
  const size_t uSlash = strName.find('/');
  if (uSlash == std::string::npos) {
    *pProblem = Unknown(strName, "a sweep key names a setting as Section/Key, e.g. Human/InfectionRate");
    return false;
  }
  const std::string strSection = strName.substr(0, uSlash);
  const std::string strKey = strName.substr(uSlash + 1);
  for (const SCatalogueSection& section : Catalogue()) {
    if (strSection != section.szSection) continue;
    for (const char* szKey : section.vKeys) {
      if (strKey != szKey) continue;
      for (const char* szSet : kSetBySweep) {
        if (strName == szSet) {
          *pProblem = "[Sweep] " + strName +
                      ": each run of a sweep sets this itself (no window, its files in its "
                      "own folder), so it cannot be swept";
          return false;
        }
      }
      for (const char* szVideo : kVideoOnly) {
        if (strName == szVideo) {
          *pProblem = "[Sweep] " + strName + ": it changes the video alone, never the outbreak, so it cannot be swept";
          return false;
        }
      }
      return true;
    }
    *pProblem =
        Unknown(strName, "Morvex has no such setting; the settings of [" + strSection + "] are " + KeysOf(section));
    return false;
  }
  std::string strSections;
  for (const SCatalogueSection& section : Catalogue()) {
    strSections += (strSections.empty() ? "" : ", ") + std::string(section.szSection);
  }
  *pProblem = Unknown(strName, "Morvex has no section [" + strSection + "]; its sections are " + strSections);
  return false;
}
