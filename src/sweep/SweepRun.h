// Runs of a sweep, one at a time, as GNU Parallel ("morvex-sweep run OUTDIR N") or a Slurm array
// task ("morvex-sweep task", SweepTask.h) starts them. Each run is claimed first (SweepClaim.h):
// a run done before, or under way in another copy, is left alone, and says so. morvex then runs
// in a folder of its own attempt, runs/<id>/attempt-<host>-<pid>/, made afresh with a copy of the
// run's Morvex.conf: its files, stdout.txt and stderr.txt land there, and only once it has ended
// are they moved into the run's folder over the old ones and the record (SweepRecord.h) written
// last. A copy killed halfway thus leaves its run without a status, to do again, never with a
// status and half-written files; and the morvex it started ends with it.
// Main thread of morvex-sweep; while a CSweepRunner lives, SIGINT, SIGTERM and SIGHUP are passed
// on to morvex, which then ends early, so the status says the run was stopped (128 + the signal).
#pragma once

#include <cstddef>
#include <string>

#include "sweep/SweepDir.h"
#include "sweep/SweepOutdir.h"

class CSweepRunner {
 public:
  CSweepRunner();
  ~CSweepRunner();
  CSweepRunner(const CSweepRunner&) = delete;
  CSweepRunner& operator=(const CSweepRunner&) = delete;

  // Opens OUTDIR and reads its plan; false with *pProblem.
  bool Open(const std::string& strOutdir, std::string* pProblem);
  size_t RunCount() const { return list.vIds.size(); }
  // Runs run number uIndex of the plan (below RunCount()). Returns its exit status; 0 also for a
  // run done before or left to the copy that holds it; 1 with a message on standard error when it
  // cannot be started.
  int Run(size_t uIndex);
  // The signal that asked the runs to stop, or 0: a task starts no run after it.
  int StopSignal() const;

 private:
  bool OpenRun(size_t uIndex, CSweepDir* pRun, std::string* pProblem) const;

  CSweepDir outdir, runs;
  SRunList list;
};

// strIndex: the run's number in the plan (0 for the first; the id "0007" is number 7). Returns the
// run's exit status as CSweepRunner::Run does, or 1 when OUTDIR or the number is wrong.
int RunSweepTask(const std::string& strOutdir, const std::string& strIndex);
