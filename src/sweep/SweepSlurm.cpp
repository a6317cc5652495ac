#include "sweep/SweepSlurm.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "config/PropertyBag.h"
#include "sweep/SweepFiles.h"
#include "sweep/SweepOutdir.h"

namespace {

const char* const kThreadBase = "Parallel/ThreadBase";
constexpr long MAX_THREADS = 64;                  // Morvex uses no more
constexpr size_t SLURM_DEFAULT_MAX_ARRAY = 1000;  // task numbers 0 to 1000 pass Slurm's default MaxArraySize

long ThreadsOf(const std::string& strValue) {
  const long lThreads = strtol(strValue.c_str(), nullptr, 10);
  return std::clamp(lThreads, 1L, MAX_THREADS);
}

// The cores a task asks for: the most threads any run uses (its Parallel/ThreadBase).
long CoresPerTask(const std::string& strOutdir, const SRunList& list) {
  const auto it = std::find(list.vNames.begin(), list.vNames.end(), kThreadBase);
  if (it != list.vNames.end()) {
    long lMost = 1;
    const size_t uColumn = static_cast<size_t>(it - list.vNames.begin());
    for (const auto& vValues : list.vValues) lMost = std::max(lMost, ThreadsOf(vValues[uColumn]));
    return lMost;
  }
  CPropertyBag bag;
  std::string strThreads;
  const std::string strConf = RunFolder(strOutdir, list.vIds[0]) + "/Morvex.conf";
  if (bag.ReadProperties(strConf.c_str()) != ERR_NOERROR) return 1;
  bag.GetValueString("Parallel", "ThreadBase", &strThreads, "1");
  return ThreadsOf(strThreads);
}

std::string JobText(const std::string& strOutdir, size_t uRuns, long lCores, const std::string& strMorvex) {
  std::string strText = "#!/bin/bash\n";
  strText += "# The Morvex sweep in " + ShellQuote(strOutdir) + " as a Slurm array job: array task i runs run number\n";
  strText += "# i of the plan in its folder runs/<id>; a run done before is not run again.\n";
  strText += "#SBATCH --job-name=morvex-sweep\n";
  strText += "#SBATCH --array=0-" + std::to_string(uRuns - 1) + "\n";
  strText += "#SBATCH --ntasks=1\n";
  strText += "#SBATCH --cpus-per-task=" + std::to_string(lCores) + "\n";
  strText += "#SBATCH --output=slurm-%A_%a.out\n";
  strText += "set -euo pipefail\n";
  strText += "export MORVEX=" + ShellQuote(strMorvex) + "\n";
  strText += "exec " + ShellQuote(ThisProgramPath()) + " run " + ShellQuote(strOutdir) +
             " \"${SLURM_ARRAY_TASK_ID:?runs as a task of a Slurm array job}\"\n";
  return strText;
}

}  // namespace

bool WriteSlurmJob(const std::string& strOutdir, std::string* pProblem) {
  SRunList list;
  std::string strMorvex;
  if (!ReadRunList(strOutdir, &list, pProblem) || !FindMorvex(&strMorvex, pProblem)) return false;
  const std::string strJob = strOutdir + "/sweep.sbatch";
  const std::string strText = JobText(strOutdir, list.vIds.size(), CoresPerTask(strOutdir, list), strMorvex);
  if (!WriteFileAtomically(strJob, strText, pProblem)) return false;
  chmod(strJob.c_str(), 0755);
  printf("Slurm array job of %zu tasks, one per run: %s\n", list.vIds.size(), strJob.c_str());
  printf("Submit it with:\n  sbatch --chdir=%s %s\n", ShellQuote(strOutdir).c_str(), ShellQuote(strJob).c_str());
  if (list.vIds.size() - 1 > SLURM_DEFAULT_MAX_ARRAY) {
    printf(
        "Note: Slurm refuses array task numbers of MaxArraySize or more (%zu unless the cluster sets it higher;\n"
        "see scontrol show config).\n",
        SLURM_DEFAULT_MAX_ARRAY + 1);
  }
  return true;
}
