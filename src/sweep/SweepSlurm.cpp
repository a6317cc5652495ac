#include "sweep/SweepSlurm.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "config/MorvexPropertyBag.h"
#include "study/model/SettingText.h"
#include "study/state/FilePath.h"
#include "sweep/SweepClaim.h"
#include "sweep/SweepDir.h"
#include "sweep/SweepFiles.h"
#include "sweep/SweepJobScripts.h"
#include "sweep/SweepOutdir.h"
#include "sweep/SweepPlan.h"
#include "sweep/SweepRecord.h"
#include "sweep/SweepSettings.h"
#include "sweep/SweepTask.h"

namespace {

const char* const kSubmit = "sweep.sbatch";
const char* const kFolder = "slurm";
const char* const kGather = "gather.sbatch";
const char* const kArrayPrefix = "array-";
const char* const kThreadBase = "Parallel/ThreadBase";

// The runs of one Parallel/ThreadBase still to do.
using ThreadGroups = std::map<long, std::vector<size_t>>;

std::string Shown(const std::string& strText) {
  std::string strShown;
  for (char c : strText) strShown += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
  return strShown;
}

// A word on a line of a script is safe only without a line end.
bool RefuseLineEnd(const std::string& strWhat, const std::string& strText, std::string* pProblem) {
  if (!HoldsLineEnd(strText)) return true;
  *pProblem = strWhat + " " + Shown(strText) + " holds a line end, which no line of a job script can carry safely" +
              (strWhat == "an sbatch option" ? "" : ": rename it");
  return false;
}

bool ParseCount(const std::string& strOption, const std::string& strValue, size_t* pCount, std::string* pProblem) {
  uint64_t u64Value = 0;
  if (ParseUnsigned(strValue, &u64Value) && u64Value >= 1 && u64Value <= 100000000) {
    *pCount = static_cast<size_t>(u64Value);
    return true;
  }
  *pProblem = strOption + " needs a whole number of at least 1, not \"" + Shown(strValue) + "\"";
  return false;
}

// The words of an --sbatch value: split at blanks; none may hold a line end, and the first must
// be an option, or sbatch would take it for the job script.
bool AddSbatchWords(const std::string& strValue, std::vector<std::string>* pWords, std::string* pProblem) {
  if (!RefuseLineEnd("an sbatch option", strValue, pProblem)) return false;
  std::istringstream in(strValue);
  std::string strWord;
  while (in >> strWord) {
    if (pWords->empty() && strWord[0] != '-') {
      *pProblem = "--sbatch \"" + strValue + "\": sbatch options start with -, as in --time=2:00:00";
      return false;
    }
    pWords->push_back(strWord);
  }
  return true;
}

// The [Slurm] section of the sweep file: Sbatch, Setup (beside the file when relative), Throttle
// and MaxArraySize, as the options of the same names.
bool ReadSlurmSection(const std::string& strConf, SSlurmOptions* pOptions, std::string* pProblem) {
  SettingMap mapFile;
  if (!ReadSweepFile(strConf, &mapFile, pProblem)) return false;
  const auto itSection = mapFile.find(SWEEP_SLURM_SECTION);
  if (itSection == mapFile.end()) return true;
  for (const auto& entry : itSection->second) {
    const char* szKey = entry.first.c_str();
    const std::string& strValue = entry.second;
    bool bOk = true;
    if (strcasecmp(szKey, "Sbatch") == 0) {
      bOk = AddSbatchWords(strValue, &pOptions->vSbatch, pProblem);
    } else if (strcasecmp(szKey, "Setup") == 0) {
      const std::string strHere = FolderOf(AbsolutePath(strConf));
      pOptions->strSetup = !strValue.empty() && strValue[0] == '/' ? strValue : strHere + "/" + strValue;
    } else if (strcasecmp(szKey, "Throttle") == 0) {
      bOk = ParseCount("Throttle", strValue, &pOptions->uThrottle, pProblem);
    } else if (strcasecmp(szKey, "MaxArraySize") == 0) {
      bOk = ParseCount("MaxArraySize", strValue, &pOptions->uMaxArraySize, pProblem);
    } else {
      bOk = false;
      *pProblem = entry.first + " is none of Sbatch, Setup, Throttle and MaxArraySize";
    }
    if (!bOk) {
      *pProblem = strConf + ": [" + SWEEP_SLURM_SECTION + "] " + *pProblem;
      return false;
    }
  }
  return true;
}

// MaxArraySize as "scontrol show config" tells it; 0 when it cannot be asked.
size_t AskMaxArraySize() {
  FILE* pPipe = popen("scontrol show config 2>/dev/null", "r");
  if (pPipe == nullptr) return 0;
  char szLine[4096];
  size_t uSize = 0;
  while (fgets(szLine, sizeof(szLine), pPipe) != nullptr) {
    std::istringstream in(szLine);
    std::string strName, strEqual;
    uint64_t u64Size = 0;
    if (in >> strName >> strEqual >> u64Size && strName == "MaxArraySize" && strEqual == "=") {
      uSize = static_cast<size_t>(u64Size);
    }
  }
  pclose(pPipe);
  return uSize;
}

// The most CPUs a node of the cluster has, as sinfo tells it; 0 when it cannot be asked.
long AskLargestNode() {
  FILE* pPipe = popen("sinfo -h -o %c 2>/dev/null", "r");
  if (pPipe == nullptr) return 0;
  char szLine[256];
  long lLargest = 0;
  while (fgets(szLine, sizeof(szLine), pPipe) != nullptr) lLargest = std::max(lLargest, strtol(szLine, nullptr, 10));
  pclose(pPipe);
  return lLargest;
}

long ThreadsOf(const std::string& strValue) {
  // The reader's value; anything it makes no number of runs on one thread.
  return std::max(1L, strtol(ValueMeaning("Parallel", "ThreadBase", strValue).c_str(), nullptr, 10));
}

// The threads of the runs when Parallel/ThreadBase is not swept: every run has the file's.
long SharedThreads(const CSweepDir& runs, const SRunList& list) {
  CSweepDir run;
  CMorvexPropertyBag bag;
  std::string strThreads, strProblem;
  if (!run.OpenInside(runs, list.vIds[0], false, &strProblem) || !ReadRunSettings(run, &bag, &strProblem)) return 1;
  bag.GetValueString("Parallel", "ThreadBase", &strThreads, "1");
  return ThreadsOf(strThreads);
}

// The jobs and array tasks ("812_3") in Slurm's queue, whatever their state; false when squeue
// cannot tell.
bool AskQueuedJobs(std::set<std::string>* pJobs) {
  FILE* pPipe = popen("squeue -h -r -o %i 2>/dev/null", "r");
  if (pPipe == nullptr) return false;
  char szLine[256];
  while (fgets(szLine, sizeof(szLine), pPipe) != nullptr) {
    std::string strJob = szLine;
    while (!strJob.empty() && isspace(static_cast<unsigned char>(strJob.back()))) strJob.pop_back();
    pJobs->insert(strJob);
  }
  return pclose(pPipe) == 0;
}

// A claim of another host cannot be checked there; but one that names a Slurm job no longer in
// the queue (its node was lost, say) holds nothing, and is dropped so that the run is done again.
void DropClaimOfEndedJob(const CSweepDir& run, const std::set<std::string>& setQueued) {
  CRunClaim claim(run);
  SClaimOwner owner;
  if (claim.Look(&owner) != CLAIM_ELSEWHERE || owner.strJob.empty() || setQueued.count(owner.strJob) > 0) return;
  claim.Drop(owner);
  printf("%s: dropped the claim of Slurm job %s (%s), which is no longer queued\n", run.Path().c_str(),
         owner.strJob.c_str(), DescribeOwner(owner).c_str());
}

// The runs not done yet, by their threads. A run under way elsewhere stays listed: its task
// leaves it to the copy that holds it, or runs it if that copy has gone.
bool PendingGroups(const CSweepDir& outdir, const SRunList& list, ThreadGroups* pGroups, std::string* pProblem) {
  CSweepDir runs;
  if (!runs.OpenInside(outdir, RUNS_FOLDER, false, pProblem)) return false;
  const auto it = std::find(list.vNames.begin(), list.vNames.end(), kThreadBase);
  const size_t uColumn = static_cast<size_t>(it - list.vNames.begin());
  const long lShared = it == list.vNames.end() ? SharedThreads(runs, list) : 0;
  std::set<std::string> setQueued;
  const bool bQueueKnown = AskQueuedJobs(&setQueued);
  for (size_t r = 0; r < list.vIds.size(); ++r) {
    CSweepDir run;
    std::string strWhy;
    const bool bOpen = run.OpenInside(runs, list.vIds[r], false, &strWhy);
    if (bOpen && IsRunDone(run, &strWhy)) continue;
    if (bOpen && bQueueKnown) DropClaimOfEndedJob(run, setQueued);
    (*pGroups)[lShared > 0 ? lShared : ThreadsOf(list.vValues[r][uColumn])].push_back(r);
  }
  return true;
}

size_t TaskCount(size_t uRuns, size_t uMaxArraySize) { return std::min(uRuns, uMaxArraySize); }

bool CheckPaths(const SJobPaths& paths, const SSlurmOptions& options, std::string* pProblem) {
  if (!RefuseLineEnd("OUTDIR", paths.strOutdir, pProblem) || !RefuseLineEnd("morvex-sweep", paths.strTool, pProblem) ||
      !RefuseLineEnd("morvex", paths.strMorvex, pProblem) ||
      !RefuseLineEnd("the set-up file", paths.strSetup, pProblem)) {
    return false;
  }
  if (paths.strOutdir.find('\\') != std::string::npos) {
    *pProblem = "OUTDIR " + paths.strOutdir + " holds a backslash, which turns off Slurm's log file names: rename it";
    return false;
  }
  if (!paths.strSetup.empty() && !IsRegularFile(paths.strSetup)) {
    *pProblem = "the set-up file " + paths.strSetup + " is no readable file";
    return false;
  }
  for (const std::string& strWord : options.vSbatch) {
    if (!RefuseLineEnd("an sbatch option", strWord, pProblem)) return false;
  }
  return true;
}

const char* Plural(size_t uCount) { return uCount == 1 ? "" : "s"; }

void PrintJobs(const std::string& strFolder, const ThreadGroups& groups, size_t uMaxArraySize, bool bAsked) {
  size_t uRuns = 0;
  for (const auto& group : groups) uRuns += group.second.size();
  printf("Slurm jobs for the %zu run%s still to do, in %s (MaxArraySize %zu%s):\n", uRuns, Plural(uRuns),
         strFolder.c_str(), uMaxArraySize, bAsked ? ", from scontrol" : "");
  for (const auto& group : groups) {
    const size_t uGroupRuns = group.second.size(), uTasks = TaskCount(uGroupRuns, uMaxArraySize);
    printf(
        "  array-%ld.sbatch: %zu run%s with Parallel/ThreadBase %ld in %zu task%s of %ld CPU%s (at most %zu run%s a "
        "task)\n",
        group.first, uGroupRuns, Plural(uGroupRuns), group.first, uTasks, Plural(uTasks), group.first,
        Plural(static_cast<size_t>(group.first)), (uGroupRuns + uTasks - 1) / uTasks,
        Plural((uGroupRuns + uTasks - 1) / uTasks));
  }
  const long lLargest = groups.empty() ? 0 : AskLargestNode();
  if (lLargest > 0 && groups.rbegin()->first > lLargest) {
    printf(
        "Warning: the largest node has %ld CPUs: the tasks of runs with more threads would wait forever. Sweep "
        "Parallel/ThreadBase up to %ld, or name a partition of larger nodes with --sbatch.\n",
        lLargest, lLargest);
  }
}

void PrintSubmit(const std::string& strOutdir, const ThreadGroups& groups, const SSlurmOptions& options) {
  const std::string strFolder = ShellQuote(strOutdir + "/" + kFolder);
  std::string strOptions;
  for (const std::string& strWord : options.vSbatch) strOptions += " " + ShellQuote(strWord);
  printf("  gather.sbatch: gathers the results once the arrays have ended\n");
  printf("Submit them with:\n  %s\n", ShellQuote(strOutdir + "/" + kSubmit).c_str());
  printf("which writes them anew for the runs still to do, then runs\n");
  size_t uArray = 0;
  for (const auto& group : groups) {
    printf("  sbatch --parsable --chdir=%s --output=%s/%%x-%%A_%%a.out%s %s/array-%ld.sbatch   # job A%zu\n",
           strFolder.c_str(), ShellQuote(LogPattern(strOutdir + "/" + kFolder)).c_str(), strOptions.c_str(),
           strFolder.c_str(), group.first, ++uArray);
  }
  std::string strAfter;
  for (size_t a = 1; a <= uArray; ++a) strAfter += ":A" + std::to_string(a);
  printf(
      "  sbatch --dependency=afterany%s --kill-on-invalid-dep=no --chdir=%s --output=%s/%%x-%%j.out%s "
      "%s/gather.sbatch\n",
      strAfter.c_str(), strFolder.c_str(), ShellQuote(LogPattern(strOutdir + "/" + kFolder)).c_str(),
      strOptions.c_str(), strFolder.c_str());
  printf("Run it again to resubmit the runs not done; see how far the sweep is with: scripts/sweep --status %s\n",
         ShellQuote(strOutdir).c_str());
}

// Writes the scripts of the groups and removes those of groups with nothing left to do.
bool WriteScripts(const CSweepDir& folder, const SJobPaths& paths, const ThreadGroups& groups,
                  const SSlurmOptions& options, size_t uMaxArraySize, std::string* pProblem) {
  std::vector<std::string> vWritten;
  for (const auto& group : groups) {
    const std::string strName = kArrayPrefix + std::to_string(group.first) + ".sbatch";
    const size_t uTasks = TaskCount(group.second.size(), uMaxArraySize);
    if (!folder.WriteFile(strName, ArrayScript(paths, group.first, group.second, uTasks, options.uThrottle), pProblem,
                          0755)) {
      return false;
    }
    vWritten.push_back(strName);
  }
  for (const std::string& strName : folder.Names()) {
    const bool bArray = strName.compare(0, strlen(kArrayPrefix), kArrayPrefix) == 0 && strName.size() > 7 &&
                        strName.compare(strName.size() - 7, 7, ".sbatch") == 0;
    if (bArray && std::find(vWritten.begin(), vWritten.end(), strName) == vWritten.end() &&
        !folder.RemoveFile(strName, pProblem)) {
      return false;
    }
  }
  return folder.WriteFile(kGather, GatherScript(paths), pProblem, 0755);
}

}  // namespace

bool ParseSlurmOptions(const std::vector<std::string>& vArgs, SSlurmOptions* pOptions, std::string* pProblem) {
  for (size_t i = 0; i < vArgs.size(); ++i) {
    const std::string& strOption = vArgs[i];
    if (strOption == "--resubmit") {
      pOptions->bResubmit = true;
      continue;
    }
    if (i + 1 >= vArgs.size()) {
      *pProblem = strOption == "--sbatch" || strOption == "--setup" || strOption == "--throttle" ||
                          strOption == "--conf" || strOption == "--max-array-size"
                      ? strOption + " needs a value"
                      : "unknown option " + Shown(strOption);
      return false;
    }
    const std::string& strValue = vArgs[++i];
    bool bOk = true;
    if (strOption == "--conf") {
      bOk = ReadSlurmSection(strValue, pOptions, pProblem);
    } else if (strOption == "--sbatch") {
      bOk = AddSbatchWords(strValue, &pOptions->vSbatch, pProblem);
    } else if (strOption == "--setup") {
      pOptions->strSetup = AbsolutePath(strValue);
    } else if (strOption == "--throttle") {
      bOk = ParseCount(strOption, strValue, &pOptions->uThrottle, pProblem);
    } else if (strOption == "--max-array-size") {
      bOk = ParseCount(strOption, strValue, &pOptions->uMaxArraySize, pProblem);
    } else {
      *pProblem = "unknown option " + Shown(strOption);
      bOk = false;
    }
    if (!bOk) return false;
  }
  return true;
}

bool WriteSlurmJobs(const std::string& strOutdir, const SSlurmOptions& options, std::string* pProblem) {
  SJobPaths paths{strOutdir, strOutdir + "/" + kFolder, ThisProgramPath(), "", options.strSetup};
  CSweepDir outdir, folder;
  SRunList list;
  ThreadGroups groups;
  if (!FindMorvex(&paths.strMorvex, pProblem) || !CheckPaths(paths, options, pProblem) ||
      !outdir.Open(strOutdir, false, pProblem) || !ReadRunList(outdir, &list, pProblem) ||
      !PendingGroups(outdir, list, &groups, pProblem) || !folder.OpenInside(outdir, kFolder, true, pProblem)) {
    return false;
  }
  const size_t uAsked = options.uMaxArraySize > 0 ? 0 : AskMaxArraySize();
  const size_t uMaxArraySize = options.uMaxArraySize > 0 ? options.uMaxArraySize
                               : uAsked > 0              ? uAsked
                                                         : SLURM_DEFAULT_MAX_ARRAY_SIZE;
  if (!WriteScripts(folder, paths, groups, options, uMaxArraySize, pProblem) ||
      !outdir.WriteFile(kSubmit, SubmitScript(paths, options), pProblem, 0755)) {
    return false;
  }
  PrintJobs(folder.Path(), groups, uMaxArraySize, uAsked > 0);
  if (!options.bResubmit) PrintSubmit(strOutdir, groups, options);
  return true;
}
