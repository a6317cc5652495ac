#include "study/model/CourseSettings.h"

#include <cstdio>
#include <vector>

#include "study/model/SettingRegister.h"
#include "study/model/SettingText.h"

namespace {

// Covasim's defaults by ten-year band. Susceptibility from Zhang et al., Science 2020; symptomatic
// Covasim's own; severe and critical from Ferguson et al. 2020 (Imperial College Report 9); death
// (the infection fatality ratio) from O'Driscoll et al., Nature 2021. All per infection.
constexpr std::array<SAgeBandRow, AGE_BANDS> kDefaultBands = {{
    {0.34, 0.50, 0.00050, 0.00003, 0.00002},
    {0.67, 0.55, 0.00165, 0.00008, 0.00002},
    {1.00, 0.60, 0.00720, 0.00036, 0.00010},
    {1.00, 0.65, 0.02080, 0.00104, 0.00032},
    {1.00, 0.70, 0.03430, 0.00216, 0.00098},
    {1.00, 0.75, 0.07650, 0.00933, 0.00265},
    {1.24, 0.80, 0.13280, 0.03639, 0.00766},
    {1.47, 0.85, 0.20655, 0.08923, 0.02439},
    {1.47, 0.90, 0.24570, 0.17420, 0.08292},
    {1.47, 0.90, 0.24570, 0.17420, 0.16190},
}};

// Covasim's default durations (days; lognormal mean, sd), in COURSEDURATION order: incubation from
// Lauer et al. 2020; infectious to symptoms and symptoms to severe from Linton et al. 2020;
// asymptomatic and mild recovery from Wölfel et al. 2020; critical to death from Verity et al.
// 2020; severe to critical and the severe and critical recoveries Covasim's own.
constexpr std::array<SDurationDays, DURATION_COUNT> kDefaultDurations = {{
    {4.5, 1.5},
    {1.1, 0.9},
    {6.6, 4.9},
    {1.5, 2.0},
    {10.7, 4.8},
    {8.0, 2.0},
    {8.0, 2.0},
    {18.1, 6.3},
    {18.1, 6.3},
}};

const char* const kRowNames[5] = {"susceptibility", "symptomatic", "severe", "critical", "death"};

std::string Number(double d) {
  char szText[32];
  std::snprintf(szText, sizeof szText, "%g", d);
  return szText;
}

// Numbers separated by a comma, spaces or both; false when any piece is not a number.
bool ParseNumbers(const std::string& strText, std::vector<double>* pNumbers) {
  pNumbers->clear();
  std::string strPiece;
  bool bComma = false;  // a comma since the last number: two in a row leave a number out
  const auto flush = [&]() {
    double d = 0.0;
    if (strPiece.empty()) return true;
    if (!ParseReal(strPiece, &d)) return false;
    pNumbers->push_back(d);
    strPiece.clear();
    bComma = false;
    return true;
  };
  for (const char c : strText) {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!flush()) return false;
      if (c == ',' && (bComma || pNumbers->empty())) return false;
      if (c == ',') bComma = true;
    } else {
      strPiece += c;
    }
  }
  return flush() && !bComma;
}

// Why a row cannot be, or "".
std::string RowProblem(const SAgeBandRow& row) {
  if (!(row.dSusceptibility >= 0.0 && row.dSusceptibility <= COURSE_MAX_RELATIVE)) {
    return "susceptibility " + Number(row.dSusceptibility) + " must be from 0 to " + Number(COURSE_MAX_RELATIVE) +
           " (1 is an adult's)";
  }
  const double aChances[4] = {row.dSymptomatic, row.dSevere, row.dCritical, row.dDeath};
  for (int i = 0; i < 4; ++i) {
    if (!(aChances[i] >= 0.0 && aChances[i] <= 1.0)) {
      return std::string(kRowNames[i + 1]) + " " + Number(aChances[i]) + " must be a chance from 0 to 1";
    }
  }
  for (int i = 1; i < 4; ++i) {
    if (aChances[i] > aChances[i - 1]) {
      return std::string(kRowNames[i + 1]) + " " + Number(aChances[i]) + " is above " + kRowNames[i] + " " +
             Number(aChances[i - 1]) +
             " (each chance is per infection, and a stage is reached only through the one before, only a "
             "critical case dying: symptomatic >= severe >= critical >= death)";
    }
  }
  return "";
}

std::string DurationProblem(const SDurationDays& duration) {
  if (!(duration.dMean > 0.0 && duration.dMean <= COURSE_MAX_DAYS)) {
    return "the mean " + Number(duration.dMean) + " must be above 0 and at most " + Number(COURSE_MAX_DAYS) + " days";
  }
  if (!(duration.dSd >= 0.0 && duration.dSd <= COURSE_MAX_DAYS)) {
    return "the sd " + Number(duration.dSd) + " must be from 0 to " + Number(COURSE_MAX_DAYS) + " days";
  }
  return "";
}

bool FitsRelative(double d) { return d >= 0.0 && d <= COURSE_MAX_RELATIVE; }
bool FitsBedFactor(double d) { return d >= 1.0 && d <= COURSE_MAX_BED_FACTOR; }
std::string RelativeMust() { return "must be a number from 0 to " + Number(COURSE_MAX_RELATIVE); }
std::string BedFactorMust() {
  return "must be a number from 1 to " + Number(COURSE_MAX_BED_FACTOR) + " (1: a missing bed changes nothing)";
}

std::string CourseKeys() {
  std::string strKeys = "Age0, Age10, ... Age90";
  for (const char* szKey : DURATION_KEYS) strKeys += std::string(", ") + szKey;
  return strKeys + ", " + ASYMPTOMATIC_FACTOR_KEY + ", " + NO_HOSPITAL_BED_FACTOR_KEY + ", " + NO_ICU_BED_FACTOR_KEY;
}

// The band of a row's key ("Age30": 3), or -1.
int BandOfKey(const std::string& strKey) {
  for (int i = 0; i < AGE_BANDS; ++i) {
    if (strKey == AgeBandKey(i)) return i;
  }
  return -1;
}

int DurationOfKey(const std::string& strKey) {
  for (int i = 0; i < DURATION_COUNT; ++i) {
    if (strKey == DURATION_KEYS[i]) return i;
  }
  return -1;
}

// What a value of a known key must be.
std::string KeyMust(const std::string& strKey) {
  if (BandOfKey(strKey) >= 0) return "must be five numbers: susceptibility, symptomatic, severe, critical, death";
  if (DurationOfKey(strKey) >= 0) return "must be two numbers of days: the mean and the sd";
  return strKey == ASYMPTOMATIC_FACTOR_KEY ? RelativeMust() : BedFactorMust();
}

// Sets a known key from its numbers; "" or why not.
std::string SetFromNumbers(const std::string& strKey, const std::vector<double>& v, SCourseSettings* p) {
  if (const int iBand = BandOfKey(strKey); iBand >= 0) {
    if (v.size() != 5) return KeyMust(strKey);
    const SAgeBandRow row = {v[0], v[1], v[2], v[3], v[4]};
    const std::string strWhy = RowProblem(row);
    if (strWhy.empty()) p->aBands[static_cast<size_t>(iBand)] = row;
    return strWhy;
  }
  if (const int iDuration = DurationOfKey(strKey); iDuration >= 0) {
    if (v.size() != 2) return KeyMust(strKey);
    const SDurationDays duration = {v[0], v[1]};
    const std::string strWhy = DurationProblem(duration);
    if (strWhy.empty()) p->aDurations[static_cast<size_t>(iDuration)] = duration;
    return strWhy;
  }
  const bool bAsymptomatic = strKey == ASYMPTOMATIC_FACTOR_KEY;
  if (v.size() != 1 || !(bAsymptomatic ? FitsRelative(v[0]) : FitsBedFactor(v[0]))) return KeyMust(strKey);
  double* pFactor = bAsymptomatic                          ? &p->dAsymptomaticFactor
                    : strKey == NO_HOSPITAL_BED_FACTOR_KEY ? &p->dNoHospitalBedFactor
                                                           : &p->dNoIcuBedFactor;
  *pFactor = v[0];
  return "";
}

}  // namespace

SCourseSettings::SCourseSettings()
    : aBands(kDefaultBands),
      aDurations(kDefaultDurations),
      dAsymptomaticFactor(1.0),   // Covasim's default
      dNoHospitalBedFactor(2.0),  // Covasim's no_hosp_factor
      dNoIcuBedFactor(2.0) {}     // Covasim's no_icu_factor

std::string AgeBandKey(int iBand) { return "Age" + std::to_string(10 * iBand); }

bool SetCourseValue(const std::string& strKey, const std::string& strValue, SCourseSettings* pSettings,
                    std::string* pProblem) {
  const bool bKnown = BandOfKey(strKey) >= 0 || DurationOfKey(strKey) >= 0 || strKey == ASYMPTOMATIC_FACTOR_KEY ||
                      strKey == NO_HOSPITAL_BED_FACTOR_KEY || strKey == NO_ICU_BED_FACTOR_KEY;
  if (!bKnown) {
    *pProblem = SettingProblem(DISEASE_SECTION, strKey, strValue, "is not a key of the course (" + CourseKeys() + ")");
    return false;
  }
  std::vector<double> vNumbers;
  SCourseSettings settings = *pSettings;
  const std::string strWhy =
      ParseNumbers(strValue, &vNumbers) ? SetFromNumbers(strKey, vNumbers, &settings) : KeyMust(strKey);
  if (!strWhy.empty()) {
    *pProblem = SettingProblem(DISEASE_SECTION, strKey, strValue, strWhy);
    return false;
  }
  *pSettings = settings;
  return true;
}

std::string CourseSettingsProblem(const SCourseSettings& settings) {
  for (int i = 0; i < AGE_BANDS; ++i) {
    const SAgeBandRow& r = settings.aBands[static_cast<size_t>(i)];
    const std::string strWhy = RowProblem(r);
    if (strWhy.empty()) continue;
    const std::string strRow = Number(r.dSusceptibility) + ", " + Number(r.dSymptomatic) + ", " + Number(r.dSevere) +
                               ", " + Number(r.dCritical) + ", " + Number(r.dDeath);
    return SettingProblem(DISEASE_SECTION, AgeBandKey(i), strRow, strWhy);
  }
  for (int i = 0; i < DURATION_COUNT; ++i) {
    const SDurationDays& d = settings.aDurations[static_cast<size_t>(i)];
    const std::string strWhy = DurationProblem(d);
    if (!strWhy.empty()) {
      return SettingProblem(DISEASE_SECTION, DURATION_KEYS[i], Number(d.dMean) + ", " + Number(d.dSd), strWhy);
    }
  }
  const char* const aKeys[3] = {ASYMPTOMATIC_FACTOR_KEY, NO_HOSPITAL_BED_FACTOR_KEY, NO_ICU_BED_FACTOR_KEY};
  const double aValues[3] = {settings.dAsymptomaticFactor, settings.dNoHospitalBedFactor, settings.dNoIcuBedFactor};
  for (int i = 0; i < 3; ++i) {
    const bool bFits = i == 0 ? FitsRelative(aValues[i]) : FitsBedFactor(aValues[i]);
    if (!bFits) return SettingProblem(DISEASE_SECTION, aKeys[i], Number(aValues[i]), KeyMust(aKeys[i]));
  }
  return "";
}
