// The texts of a sweep's Slurm jobs (SweepSlurm.h writes them): an array job of runs of one
// Parallel/ThreadBase, the job that gathers the results, and OUTDIR/sweep.sbatch, which writes the
// jobs anew for the runs still to do and submits them. Every path and option in them is quoted
// for the shell; the caller has refused those holding a line end. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sweep/SweepSlurm.h"

// What the scripts are written from: absolute paths.
struct SJobPaths {
  std::string strOutdir, strFolder;  // OUTDIR, and OUTDIR/slurm where the jobs and their logs are
  std::string strTool, strMorvex;    // morvex-sweep and the morvex its runs start
  std::string strSetup;              // the set-up file each job sources, or ""
};

// Task i of uTasks runs the runs at places i, i + uTasks, ... of vRuns; at most uThrottle tasks
// at once (0: no limit).
std::string ArrayScript(const SJobPaths& paths, long lThreads, const std::vector<size_t>& vRuns, size_t uTasks,
                        size_t uThrottle);
std::string GatherScript(const SJobPaths& paths);
std::string SubmitScript(const SJobPaths& paths, const SSlurmOptions& options);

// A path in Slurm's file name patterns (--output): a % stands as %%.
std::string LogPattern(const std::string& strPath);
