// The course of a sickness by age: the chances of each stage per ten-year age band, the lognormal
// durations in days, the relative infectiousness of the asymptomatic and the factors that a missing
// bed puts on the chances. The defaults are published values (sources beside them, in
// CourseSettings.cpp and docs/model.md); every one can be overridden, and an override is checked
// as strictly as a Study key.
// Plain data and pure functions; any thread.
#pragma once

#include <array>
#include <string>

constexpr int AGE_BANDS = 10;  // 0-9, 10-19, ... 80-89, 90 and over
constexpr const char* DISEASE_SECTION = "Disease";

// The band of an age in whole years.
inline int AgeBandOf(unsigned uAge) {
  return uAge >= 10u * (AGE_BANDS - 1) ? AGE_BANDS - 1 : static_cast<int>(uAge / 10);
}

// One band's row. Every chance is per infection (of all the infected of the band, the share that
// ever reaches the stage), and each stage is reached only through the one before: a severe case
// was symptomatic, a critical one severe, and only a critical case dies. So symptomatic >= severe
// >= critical >= death; the course draws each stage given the one before (CCourseModel).
struct SAgeBandRow {
  double dSusceptibility;  // multiplies the chance to be infected; 1 is an adult's
  double dSymptomatic;
  double dSevere;    // needs a hospital bed
  double dCritical;  // needs an intensive-care bed
  double dDeath;
};

// A duration in days: the mean and standard deviation of the lognormal it is drawn from.
struct SDurationDays {
  double dMean;
  double dSd;
};

// The durations, each from the start of a phase to what may end it.
enum COURSEDURATION : int {
  DURATION_EXPOSED,            // infection to infectious
  DURATION_PRESYMPTOMATIC,     // infectious to symptoms
  DURATION_SEVERE_AFTER,       // symptoms to severe
  DURATION_CRITICAL_AFTER,     // severe to critical
  DURATION_DEATH_AFTER,        // critical to death
  DURATION_ASYMPTOMATIC,       // infectious without symptoms to recovered
  DURATION_MILD,               // mild symptoms to recovered
  DURATION_SEVERE_RECOVERY,    // severe to recovered
  DURATION_CRITICAL_RECOVERY,  // critical to recovered
  DURATION_COUNT
};

// The keys of the section: a band's row is Age0 ... Age90 (five numbers: susceptibility,
// symptomatic, severe, critical, death), a duration its key here (two numbers: mean, sd), the
// factors one number each. Numbers are separated by a comma, spaces or both.
constexpr const char* DURATION_KEYS[DURATION_COUNT] = {
    "ExposedDays",      "PresymptomaticDays", "SevereAfterDays",    "CriticalAfterDays",   "DeathAfterDays",
    "AsymptomaticDays", "MildDays",           "SevereRecoveryDays", "CriticalRecoveryDays"};
constexpr const char* ASYMPTOMATIC_FACTOR_KEY = "AsymptomaticFactor";
constexpr const char* NO_HOSPITAL_BED_FACTOR_KEY = "NoHospitalBedFactor";
constexpr const char* NO_ICU_BED_FACTOR_KEY = "NoIcuBedFactor";

// The ranges an override must keep to.
constexpr double COURSE_MAX_RELATIVE = 10.0;     // susceptibility, asymptomatic factor: [0, 10]
constexpr double COURSE_MAX_BED_FACTOR = 100.0;  // no-bed factors: [1, 100]
constexpr double COURSE_MAX_DAYS = 3650.0;       // a mean in (0, 3650], an sd in [0, 3650]

struct SCourseSettings {
  std::array<SAgeBandRow, AGE_BANDS> aBands;
  std::array<SDurationDays, DURATION_COUNT> aDurations;
  double dAsymptomaticFactor;   // how much an asymptomatic human infects, against a symptomatic one
  double dNoHospitalBedFactor;  // on the chance to turn critical of a severe case without a hospital bed
  double dNoIcuBedFactor;       // on the chance to die of a critical case without an intensive-care bed

  SCourseSettings();  // the defaults
};

// "Age30" for band 3.
std::string AgeBandKey(int iBand);

// Sets the key of the Disease section from its text, as a user wrote it. False, leaving *pSettings
// as it was, when the key is not one of the course's or the value is not what it must be, with
// *pProblem as a Study key's refusal ("Disease/Age30 1, 0.65, 0.7, 0.001, 0.0003: severe 0.7 is
// above symptomatic 0.65 ...").
bool SetCourseValue(const std::string& strKey, const std::string& strValue, SCourseSettings* pSettings,
                    std::string* pProblem);

// What is wrong with the settings as a whole (the first thing found, naming its key and values),
// or "" when every value keeps to its range and every row to the order of its stages. For
// settings made otherwise than by SetCourseValue (a sweep, the Python module, a test).
std::string CourseSettingsProblem(const SCourseSettings& settings);
