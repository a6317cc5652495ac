// Interventions of a study run: sick humans isolating at home, commuting stopped, work places
// closed, vaccination, testing and tracing (whose work is CTracing's). Measures switch at tick
// boundaries, from the counts at the end of the previous tick, and every choice they make is a
// counter-based draw: they are part of the deterministic state of the run.
// Threads: the engine's thread calls BeginTick; the engine's parallel loops only read (StaysHome,
// IsolatesWhenSick).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "study/model/StudyCounts.h"
#include "study/model/StudyState.h"

class CPropertyBag;

enum MEASURE : unsigned {
  MEASURE_ISOLATION = 1,
  MEASURE_COMMUTE_STOP = 2,
  MEASURE_WORK_CLOSED = 4,
  MEASURE_VACCINATION = 8,
  MEASURE_TESTING = 16,
  MEASURE_TRACING = 32,
};
constexpr int MEASURE_COUNT = 6;
// Short names, in bit order, as the TimeSeries and the window's panel show them.
constexpr const char* MEASURE_NAMES[MEASURE_COUNT] = {"isolation",   "commute_stop", "work_closed",
                                                      "vaccination", "testing",      "tracing"};
// The same in words, as the chart names them.
constexpr const char* MEASURE_WORDS[MEASURE_COUNT] = {"sick stay home", "commuting stopped", "work places closed",
                                                      "vaccination",    "testing the sick",  "contact tracing"};

struct SMeasureSettings {
  double dIsolateSick = 0.0;  // percent of the sick who stay home
  bool bStopCommute = false;
  double dStopCommuteAbove = 0.0;  // percent of the living who are sick
  bool bCloseWork = false;
  double dCloseWorkAbove = 0.0;
  double dCloseWorkShare = 0.0;  // percent of all humans who stay home while closed
  bool bVaccinate = false;
  uint64_t u64VaccinateFromCycle = 0;
  uint64_t u64VaccinatePerCycle = 0;
  double dVaccineEfficacy = 90.0;  // percent
  bool bTesting = false;           // TestSick given: the files carry the counts of testing
  double dTestSick = 0.0;          // percent of the humans falling sick who are found
  double dTestDelayCycles = 0.5;   // from falling sick to the result
  bool bTracing = false;           // TraceContacts given
  double dTraceContacts = 0.0;     // percent of a found human's contacts who are reached
  uint64_t u64QuarantineCycles = 4;
  uint64_t u64TraceCapacity = 0;  // contacts reached per cycle at most; 0: no limit

  bool Any() const { return dIsolateSick > 0.0 || bStopCommute || bCloseWork || bVaccinate || Testing(); }
  bool Testing() const { return dTestSick > 0.0; }
  bool Tracing() const { return Testing() && bTracing && dTraceContacts > 0.0; }
};

// Reads and checks the Interventions section. 0, or STUDY_BAD_INTERVENTION with *pProblem naming
// the key, its value and what is wrong.
long ReadMeasureSettings(const CPropertyBag& bag, SMeasureSettings* pSettings, std::string* pProblem);

// "isolation;vaccination": the names of the measures of a MEASURE bit set, in bit order.
std::string MeasureNames(unsigned uMeasures);

// What the measures of a run are at a tick boundary, as a saved state keeps it. The humans who
// stay home while work is closed and the order of vaccination are drawn once, from the seed of
// the run that first needed them; the seed is kept so the order can be drawn again on loading.
struct SMeasureState {
  unsigned uActive = 0;
  uint8_t uHomeMask = 0;
  uint64_t aStartTick[MEASURE_COUNT] = {0, 0, 0, 0};
  uint64_t u64VaccineCursor = 0;
  bool bClosureDrawn = false;
  bool bOrderDrawn = false;
  uint64_t u64OrderSeed = 0;
};

class CMeasures {
 public:
  CMeasures(const SMeasureSettings& settings, uint64_t u64Seed);

  // Once before the first tick: the humans who stay home while work places are closed, the
  // vaccination order, and isolation of those sick from the start.
  void Prepare(SStudyState* pState);

  // Instead of Prepare, for a run loaded at tick u64Tick: the saved measures, then what the
  // settings of this run change (a measure no longer set ends now; isolation newly set starts
  // now; closure or vaccination newly set draws what Prepare would, from this run's seed).
  void Resume(const SMeasureState& saved, SStudyState* pState, uint64_t u64Tick);
  SMeasureState State() const;

  // At the start of tick u64Tick, from the counts of the tick before: switches the threshold
  // measures and vaccinates. Updates pCounts->u64Vaccinated.
  void BeginTick(uint64_t u64Tick, uint64_t u64TicksPerCycle, SStudyState* pState, SStudyCounts* pCounts);

  // Whether a human with these flags stays at home in work mode now.
  bool StaysHome(uint8_t uFlags) const { return (uFlags & uHomeMask) != 0; }
  // The flags of which any keeps a human at home in work mode (StaysHome).
  uint8_t HomeMask() const { return uHomeMask; }
  // Whether human u64Human, falling sick at u64Tick, will stay home for this sickness.
  bool IsolatesWhenSick(uint64_t u64Tick, uint64_t u64Human) const;

  // The humans vaccinated in the last BeginTick.
  const std::vector<uint32_t>& JustVaccinated() const { return vJustVaccinated; }
  unsigned Active() const { return uActive; }
  // Tick at which each measure in force last came into force (index = bit position).
  uint64_t StartTick(int iMeasure) const { return aStartTick[iMeasure]; }
  const SMeasureSettings& Settings() const { return settings; }

 private:
  void Switch(unsigned uMeasure, bool bOn, uint64_t u64Tick);
  void Vaccinate(SStudyState* pState, uint64_t u64Tick, SStudyCounts* pCounts);
  void DrawClosure(SStudyState* pState);
  void DrawVaccineOrder(size_t uHumans, uint64_t u64OrderSeed);

  SMeasureSettings settings;
  uint64_t u64Seed;
  unsigned uActive = 0;
  uint8_t uHomeMask = 0;  // STUDYFLAG bits that keep a human home in work mode right now
  uint64_t aStartTick[MEASURE_COUNT] = {};
  std::vector<uint32_t> vVaccineOrder;  // humans in the order they are offered the vaccine
  size_t uVaccineCursor = 0;            // everyone before it was vaccinated or passed over for good
  bool bClosureDrawn = false;
  bool bOrderDrawn = false;
  uint64_t u64OrderSeed = 0;
  std::vector<uint32_t> vJustVaccinated;
};
