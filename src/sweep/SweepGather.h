// Gathering the results of a sweep into OUTDIR:
//   summary.csv    one row per run in plan order: the swept values, the run's summary columns,
//                  then its id and status (empty summary columns for a run that is not done;
//                  status "missing" when it has no status file, "damaged" when it ended with 0
//                  but its files are not as it left them, see SweepRecord.h)
//   aggregate.csv  per combination of the swept values other than Study/Seed and per tick: how
//                  many runs count, and the median, 5th and 95th percentile of the sick and of the
//                  dead over them (see SweepStatistics.h for the method and for runs that ended
//                  early)
//   settings.csv   per combination, in the aggregate's order: how many runs count, and the median,
//                  5th and 95th percentile over them of r0, peak_sick, ever_infected, dead and
//                  generation_ticks of their summaries (see SweepSettingsTable.h)
//   chart.png      the median of the sick with its 5-95 % band, one colour per combination, each
//                  over cycles of its own length; under it the median and band of the runs' R per
//                  cycle from their reproduction.csv
// Only runs that are done (IsRunDone) count in the aggregate, settings.csv and the chart; the
// others are named on standard output. A run that counts but whose reproduction.csv does not read
// is named too, and only its R, r0 and generation_ticks are left out. Main thread of morvex-sweep.
#pragma once

#include <string>

constexpr int GATHER_ALL_RUNS = 0;
constexpr int GATHER_FAILED = 1;     // the results could not be gathered
constexpr int GATHER_SOME_RUNS = 3;  // gathered, but some runs failed or have not ended

int GatherSweep(const std::string& strOutdir);
