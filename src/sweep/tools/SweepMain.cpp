// morvex-sweep: plans the runs of a parameter sweep, runs one of them (or an array task's share),
// writes the Slurm jobs of a sweep, tells how far it is, and gathers the results. The runs themselves are spread by GNU
// Parallel or Slurm (scripts/sweep); this tool only prepares and records them. Single-threaded.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sweep/SweepFiles.h"
#include "sweep/SweepGather.h"
#include "sweep/SweepOutdir.h"
#include "sweep/SweepPlan.h"
#include "sweep/SweepRun.h"
#include "sweep/SweepSlurm.h"
#include "sweep/SweepStatus.h"
#include "sweep/SweepTask.h"

namespace {

constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_USAGE = 2;

const char* const kUsage =
    "Usage: morvex-sweep plan SWEEP.conf OUTDIR   check the sweep, write OUTDIR and its run folders,\n"
    "                                             print the ids of the runs still to do\n"
    "       morvex-sweep run OUTDIR N             run number N of the plan (0 for the first) in its folder\n"
    "       morvex-sweep task OUTDIR I N          of the run numbers listed on standard input, run those at\n"
    "                                             places I, I+N, I+2N ... (a Slurm array task's share)\n"
    "       morvex-sweep slurm OUTDIR [OPTIONS]   write the Slurm jobs of the runs still to do and\n"
    "                                             OUTDIR/sweep.sbatch, which submits them\n"
    "           --conf SWEEP.conf   the [Slurm] section of the sweep file: Sbatch, Setup, Throttle, MaxArraySize\n"
    "           --sbatch \"OPTIONS\"  more sbatch options (--time=, --mem=, --partition=, --account=)\n"
    "           --setup FILE        a file each task sources first (module load ...)\n"
    "           --throttle N        at most N tasks of an array at once\n"
    "           --max-array-size N  the cluster's MaxArraySize (default: from scontrol, else 1001)\n"
    "       morvex-sweep status OUTDIR            count the runs done, under way, failed and never started\n"
    "       morvex-sweep gather OUTDIR            write OUTDIR/summary.csv, aggregate.csv, settings.csv and\n"
    "                                             chart.png\n"
    "\n"
    "SWEEP.conf is a Morvex.conf with a [Sweep] section listing the settings to vary, e.g.\n"
    "  Human/InfectionRate = 20, 40, 80\n"
    "  Study/Seed = 1..20\n"
    "Runs start the morvex named by the environment variable MORVEX, or else the morvex next to\n"
    "morvex-sweep. Exit status: 0 done; 1 refused or failed (with a message); 2 wrong command line;\n"
    "run, task: the run's own status (0 for a run done before or under way elsewhere); status and\n"
    "gather: 3 when some runs are not done.\n";

int Refuse(const char* szCommand, const std::string& strProblem) {
  fprintf(stderr, "morvex-sweep %s: %s\n", szCommand, strProblem.c_str());
  return EXIT_REFUSED;
}

int Plan(const std::string& strConf, const std::string& strOutdirArgument) {
  const std::string strOutdir = AbsolutePath(strOutdirArgument);
  if (HoldsLineEnd(strOutdir)) return Refuse("plan", "OUTDIR holds a line end");
  CSweepPlan plan;
  std::string strProblem, strMorvex;
  if (!plan.Read(strConf, &strProblem)) return Refuse("plan", strProblem);
  const std::string strFingerprint = plan.Fingerprint();
  if (!CheckOutdir(strOutdir, strFingerprint, &strProblem) || !FindMorvex(&strMorvex, &strProblem)) {
    return Refuse("plan", strProblem);
  }
  std::vector<std::string> vPending;
  if (!WritePlan(strOutdir, plan, strFingerprint, &vPending, &strProblem)) return Refuse("plan", strProblem);
  std::string strKeys;
  for (const SSweepKey& key : plan.Keys()) {
    strKeys += (strKeys.empty() ? "" : ", ") + key.Name() + ": " + std::to_string(key.vValues.size());
  }
  fprintf(stderr, "sweep of %zu runs (%s) in %s: %zu to run, %zu done before\n", plan.RunCount(), strKeys.c_str(),
          strOutdir.c_str(), vPending.size(), plan.RunCount() - vPending.size());
  for (const std::string& strId : vPending) printf("%s\n", strId.c_str());
  return 0;
}

int Slurm(const std::string& strOutdir, const std::vector<std::string>& vOptions) {
  std::string strProblem;
  SSlurmOptions options;
  if (!ParseSlurmOptions(vOptions, &options, &strProblem)) {
    fprintf(stderr, "morvex-sweep slurm: %s\n%s", strProblem.c_str(), kUsage);
    return EXIT_USAGE;
  }
  if (!WriteSlurmJobs(AbsolutePath(strOutdir), options, &strProblem)) return Refuse("slurm", strProblem);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> vArgs(argv + 1, argv + argc);
  const std::string strCommand = vArgs.empty() ? "" : vArgs[0];
  if (strCommand == "plan" && vArgs.size() == 3) return Plan(vArgs[1], vArgs[2]);
  if (strCommand == "run" && vArgs.size() == 3) return RunSweepTask(AbsolutePath(vArgs[1]), vArgs[2]);
  if (strCommand == "task" && vArgs.size() == 4) return RunArrayTask(AbsolutePath(vArgs[1]), vArgs[2], vArgs[3]);
  if (strCommand == "slurm" && vArgs.size() >= 2) return Slurm(vArgs[1], {vArgs.begin() + 2, vArgs.end()});
  if (strCommand == "status" && vArgs.size() == 2) return ShowSweepStatus(AbsolutePath(vArgs[1]));
  if (strCommand == "gather" && vArgs.size() == 2) {
    const int iStatus = GatherSweep(AbsolutePath(vArgs[1]));
    // The chart's fonts stay cached until the end of the process; give them back, so a leak
    // checker sees none.
    cairo_debug_reset_static_data();
    FcFini();
    return iStatus;
  }
  const bool bHelp = strCommand == "-h" || strCommand == "--help";
  fputs(kUsage, bHelp ? stdout : stderr);
  return bHelp ? 0 : EXIT_USAGE;
}
