// The Slurm array job of a sweep: OUTDIR/sweep.sbatch, one array task per run of the plan, task i
// running run number i through "morvex-sweep run". Nothing is submitted. Main thread of morvex-sweep.
#pragma once

#include <string>

// Writes the job script and prints how to submit it. False with *pProblem.
bool WriteSlurmJob(const std::string& strOutdir, std::string* pProblem);
