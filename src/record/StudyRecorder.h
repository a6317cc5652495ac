// CStudyRecorder: everything a study run writes down as it goes: the TimeSeries (a row per tick),
// the CitySeries (a row per city at the end of each cycle), the Summary, and the chart of the run
// from the history it keeps. Files that cannot be made are refused before the run starts; a write
// that fails later stops the recording with STUDY_FILE_WRITE and leaves complete rows behind.
// Threads: the study run's thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "record/CsvFile.h"
#include "record/RunChart.h"
#include "record/StudySummary.h"
#include "study/StudyCounts.h"

extern const char* const TIME_SERIES_HEADER;
extern const char* const CITY_SERIES_HEADER;

struct SRecorderFiles {
  std::string strTimeSeries;  // empty: not written
  std::string strCitySeries;
  std::string strSummary;
  std::string strChart;
};

class CStudyRecorder {
 public:
  using CityCounts = std::vector<std::array<uint64_t, 5>>;

  // Creates the files; 0, STUDY_FILE_CREATE or STUDY_FILE_WRITE with *pProblem.
  long Open(const SRecorderFiles& files, uint64_t u64TicksPerCycle, std::string* pProblem);
  // The cities' names and populations, before the first tick: they label the CitySeries and
  // choose the chart's small multiples.
  void SetCities(const std::vector<std::string>& vCityNames, const std::vector<uint64_t>& vCityPopulation);

  // The counts after a tick (tick 0: the start). pCities, the counts per home city, is needed at
  // tick 0 and whenever the tick ends a cycle. Rows reach their files at least once a cycle.
  // 0 or STUDY_FILE_WRITE with *pProblem.
  long RecordTick(uint64_t u64Tick, const SStudyCounts& counts, unsigned uMeasures, const CityCounts* pCities,
                  std::string* pProblem);

  // Writes what is pending, the Summary row and the chart (titled strChartTitle); closes the
  // files. 0, or the first failure's code with *pProblem (the other outputs are still written).
  long Finish(const SStudySummary& summary, const std::string& strChartTitle, std::string* pProblem);

  uint64_t PeakSick() const { return u64PeakSick; }
  uint64_t PeakTick() const { return u64PeakTick; }
  bool NeedsCityCounts(uint64_t u64Tick) const;

 private:
  long Flush(std::string* pProblem);
  void RecordCities(uint64_t u64Cycle, const CityCounts& cities);
  SRunChartData ChartData(const std::string& strTitle) const;

  SRecorderFiles files;
  CCsvFile timeSeries, citySeries, summary;
  std::vector<std::string> vCityNames;
  std::vector<size_t> vChartCities;  // up to 16 largest cities, in city order
  std::vector<uint64_t> vChartCityPopulation;
  std::vector<std::vector<uint64_t>> vChartCitySick;  // per chart city, per cycle
  uint64_t u64TicksPerCycle = 1;
  std::vector<SStudyCounts> vHistory;
  std::vector<uint8_t> vMeasureHistory;
  uint64_t u64PeakSick = 0, u64PeakTick = 0;
  bool bWriteFailed = false;
};
