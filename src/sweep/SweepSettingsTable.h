// The settings.csv of a gathered sweep: one row per combination of the swept values other than
// Study/Seed, in the aggregate's order, with the number of runs gathered and the median, 5th and
// 95th percentile over those runs of a few figures of their summaries. Pure functions; any thread.
#pragma once

#include <string>
#include <vector>

#include "sweep/SweepCsv.h"

// The figures, as named in a run's summary.csv; settings.csv has <name>_median, <name>_p5 and
// <name>_p95 for each, in this order.
constexpr size_t SETTING_FIGURE_COUNT = 5;
inline constexpr const char* SETTING_FIGURES[SETTING_FIGURE_COUNT] = {"r0", "peak_sick", "ever_infected", "dead",
                                                                      "generation_ticks"};
// The two that come from the run's transmission tree, as its reproduction.csv does.
constexpr size_t FIGURE_R0 = 0;
constexpr size_t FIGURE_GENERATION = 4;

// One run's figures from its summary row (headed by SUMMARY_HEADER), in SETTING_FIGURES order;
// NaN for a figure that is empty or not a number.
std::vector<double> RunFigures(const CsvRow& vSummary);

// The header line: the swept keys but the seed, "runs", then the figures' columns.
std::string SettingsHeader(const std::vector<std::string>& vKeyNames);
// One row: the combination's values, the number of runs gathered, and for each figure its median,
// 5th and 95th percentile over vRunFigures (one RunFigures per run); a figure no run has is empty.
std::string SettingsRow(const std::vector<std::string>& vValues, const std::vector<std::vector<double>>& vRunFigures);

// 12, 12.5, 1.3125: at most four decimals, no trailing zeros, so a count stays whole when its
// percentile is; empty for NaN.
std::string FormatFigure(double dValue);
