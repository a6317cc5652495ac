#include "study/model/StudySettings.h"

#include "config/MorvexPropertyBag.h"
#include "config/PropertyBag.h"
#include "frame/Management.h"
#include "study/model/SettingRegister.h"
#include "study/model/SettingText.h"
#include "study/model/StudyCounts.h"

namespace {

const char* const kStudy = "Study";

long Refuse(const std::string& strKey, const std::string& strValue, const char* szWhy, std::string* pProblem) {
  *pProblem = "Study/" + strKey + " " + strValue + ": " + szWhy;
  return STUDY_BAD_SETTING;
}

// One key of the section into the settings; false with *pWhy when the value does not fit.
bool StoreKey(const std::string& strKey, const std::string& strValue, SStudySettings* p, const char** pWhy) {
  if (strKey == "Seed") {
    *pWhy = "must be a whole number from 0 to 18446744073709551615";
    return p->bSeedGiven = ParseUnsigned(strValue, &p->u64Seed);
  }
  if (strKey == "Cycles") {
    *pWhy = "must be a whole number of cycles, at least 1";
    return (p->bCyclesGiven = ParseUnsigned(strValue, &p->u64Cycles)) && p->u64Cycles >= 1;
  }
  if (strKey == "Window") {
    *pWhy = "must be on, off, 1 or 0";
    return ParseSwitch(strValue, &p->bWindow);
  }
  if (strKey == "Speed") {
    *pWhy = "must be a number of ticks per second from 0 (as fast as possible) to 1000000";
    return ParseReal(strValue, &p->dSpeed) && p->dSpeed >= 0.0 && p->dSpeed <= 1.0e6;
  }
  if (strKey == "ImmuneCycles") {
    *pWhy = "must be a whole number of cycles, 0 or more, or -1 for life";
    return ParseSigned(strValue, &p->i64ImmuneCycles) && p->i64ImmuneCycles >= -1;
  }
  if (strKey == "IncubationCycles") {
    *pWhy = "must be a whole number of cycles, 0 or more";
    return ParseUnsigned(strValue, &p->u64IncubationCycles);
  }
  if (IsVideoKey(strKey)) return StoreVideoKey(strKey, strValue, &p->video, pWhy);
  if (strKey == "WindowSize") {
    *pWhy = "must be a whole number of pixels from 200 to 16384";
    return ParseUnsigned(strValue, &p->u64WindowSize) && p->u64WindowSize >= 200 && p->u64WindowSize <= 16384;
  }
  if (strKey == "SaveEvery") {
    *pWhy = "must be a whole number of cycles, at least 1";
    return ParseUnsigned(strValue, &p->u64SaveEvery) && p->u64SaveEvery >= 1;
  }
  std::string* pFiles[] = {&p->strTimeSeries, &p->strCitySeries,   &p->strSummary,   &p->strChart,
                           &p->strInfections, &p->strReproduction, &p->strSaveState, &p->strLoadState};
  const char* szFileKeys[] = {"TimeSeries", "CitySeries",   "Summary",   "Chart",
                              "Infections", "Reproduction", "SaveState", "LoadState"};
  for (size_t i = 0; i < 8; ++i) {
    if (strKey == szFileKeys[i]) {
      *pFiles[i] = strValue;
      return true;
    }
  }
  // The register's keys are all taken above; ReadStudySettings refuses any other before.
  *pWhy = "is not a setting of the Study section";
  return false;
}

// A rate of the Human section in study mode: a number, decimals allowed, from 0 to dMost; dMissing
// when the key is missing. False with *pProblem naming the key, its value and what it must be.
bool ReadRate(CPropertyBag* pBag, const char* szKey, double dMost, double dMissing, const char* szWhat, double* pRate,
              std::string* pProblem) {
  std::string strValue;
  pBag->GetValueString("Human", szKey, &strValue, "");
  if (strValue.empty()) {
    *pRate = dMissing;
    return true;
  }
  if (ParseReal(strValue, pRate) && *pRate >= 0.0 && *pRate <= dMost) return true;
  *pProblem = std::string("Human/") + szKey + " " + strValue + ": must be " + szWhat + " (decimals allowed)";
  return false;
}

// Cycles as ticks, or false when the count would not fit the run's tick counter.
bool CyclesToTicks(uint64_t u64Cycles, uint64_t u64TicksPerCycle, uint64_t* pTicks) {
  if (u64Cycles > STUDY_MAX_TICKS / u64TicksPerCycle) return false;
  *pTicks = u64Cycles * u64TicksPerCycle;
  return true;
}

}  // namespace

bool StudyModeRequested(const CPropertyBag& bag) {
  const auto it = bag.Sections().find(kStudy);
  return it != bag.Sections().end() && !it->second.Properties().empty();
}

long ReadStudySettings(const CPropertyBag& bag, SStudySettings* pSettings, std::string* pProblem) {
  *pSettings = SStudySettings();
  const auto it = bag.Sections().find(kStudy);
  if (it == bag.Sections().end()) return ERR_NOERROR;
  for (const auto& entry : it->second.Properties()) {
    std::string strFirstLine;
    if (KeyRunsOn(entry.first, &strFirstLine)) {
      *pProblem = RunOnKeyProblem(kStudy, strFirstLine);
      return STUDY_BAD_SETTING;
    }
    if (!IsSetting(kStudy, entry.first)) {
      *pProblem = "Study/" + entry.first + " " + entry.second + ": " + UnknownKeyProblem(kStudy, entry.first);
      return STUDY_BAD_SETTING;
    }
    const char* szWhy = "";
    if (!StoreKey(entry.first, entry.second, pSettings, &szWhy)) {
      return Refuse(entry.first, entry.second, szWhy, pProblem);
    }
  }
  // Saves every so many cycles into no file would silently do nothing.
  if (pSettings->u64SaveEvery > 0 && pSettings->strSaveState.empty()) {
    *pProblem = "Study/SaveEvery " + std::to_string(pSettings->u64SaveEvery) + ": needs Study/SaveState as well";
    return STUDY_BAD_SETTING;
  }
  std::string strKey;
  const char* szWhy = "";
  if (!CheckVideoSettings(pSettings->video, &strKey, &szWhy)) {
    return Refuse(strKey, it->second.Properties().at(strKey), szWhy, pProblem);
  }
  return ERR_NOERROR;
}

long MakeStudyModel(CMorvexPropertyBag* pBag, const SStudySettings& settings, SStudyModel* pModel,
                    std::string* pProblem) {
  SStudyModel model;
  model.u64Seed = settings.u64Seed;
  const uint64_t u64CycleSeconds = static_cast<uint64_t>(pBag->GetCycleTime());
  // Journeys take a tenth of a cycle, as in the normal run.
  model.fTravelSeconds = static_cast<float>(static_cast<double>(u64CycleSeconds) * 0.1);
  double dInfectionRate = 0.0, dDeathRate = 0.0;
  if (!ReadRate(pBag, "InfectionRate", 100.0, 5.0, "a percentage from 0 to 100", &dInfectionRate, pProblem) ||
      !ReadRate(pBag, "DeathRate", 1000.0, 1.0, "tenths of a percent from 0 to 1000", &dDeathRate, pProblem)) {
    return STUDY_BAD_SETTING;
  }
  // In floats as a whole number always was: a whole rate gives the draws it always gave.
  model.fInfectionRate = static_cast<float>(dInfectionRate);
  model.fDeathRate = static_cast<float>(static_cast<double>(static_cast<float>(dDeathRate)) * 0.1);

  long lSickCycles = 0;
  pBag->GetValueLong("Human", "SickDurationTimesCycle", &lSickCycles, 0);
  const uint64_t u64SickCycles = lSickCycles > 0 ? static_cast<uint64_t>(lSickCycles) : 3;

  if (u64CycleSeconds > STUDY_MAX_TICKS / TICKS_PER_SECOND) {
    *pProblem = "Country/CycleDuration " + std::to_string(u64CycleSeconds) + ": too long for a study run";
    return STUDY_BAD_SETTING;
  }
  model.u64TicksPerCycle = u64CycleSeconds * TICKS_PER_SECOND;

  const uint64_t u64Cycles = settings.bCyclesGiven ? settings.u64Cycles : STUDY_DEFAULT_MAX_CYCLES;
  model.bFixedLength = settings.bCyclesGiven;
  uint64_t u64Incubation = 0, u64Immune = 0;
  if (!CyclesToTicks(u64Cycles, model.u64TicksPerCycle, &model.u64MaxTicks)) {
    *pProblem = "Study/Cycles " + std::to_string(u64Cycles) + ": the run would count more than " +
                std::to_string(STUDY_MAX_TICKS) + " ticks";
    return STUDY_BAD_SETTING;
  }
  if (!CyclesToTicks(u64SickCycles, model.u64TicksPerCycle, &model.u64SickTicks) ||
      !CyclesToTicks(settings.u64IncubationCycles, model.u64TicksPerCycle, &u64Incubation) ||
      (settings.i64ImmuneCycles > 0 &&
       !CyclesToTicks(static_cast<uint64_t>(settings.i64ImmuneCycles), model.u64TicksPerCycle, &u64Immune))) {
    *pProblem =
        "Human/SickDurationTimesCycle, Study/IncubationCycles or Study/ImmuneCycles: longer than a study "
        "run can count";
    return STUDY_BAD_SETTING;
  }
  // 0 cycles means "at the next tick".
  model.u64IncubationTicks = u64Incubation > 0 ? u64Incubation : 1;
  model.i64ImmuneTicks = settings.i64ImmuneCycles < 0 ? -1 : (u64Immune > 0 ? static_cast<int64_t>(u64Immune) : 1);
  *pModel = model;
  return ERR_NOERROR;
}
