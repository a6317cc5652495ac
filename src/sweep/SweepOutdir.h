// The folder of a sweep (OUTDIR) and what the plan keeps in it:
//   OUTDIR/plan.fingerprint   the fingerprint of the plan that made the folder, with a line for
//                             each saved state its runs go on from (CSweepPlan::Fingerprint)
//   OUTDIR/runs.csv           run,<Section/Key>...: each run's id and swept values, in plan order
//   OUTDIR/runs/<id>/         Morvex.conf, stdout.txt, stderr.txt, status, and the run's CSV files
// What a run's status file holds and when a run is done: SweepRecord.h. Nothing inside OUTDIR is
// reached through a symbolic link (SweepDir.h), and a run id from runs.csv is used only when it
// is exactly the id the plan gives that run number. Main thread of morvex-sweep.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CMorvexPropertyBag;
class CSweepDir;
class CSweepPlan;

extern const char* const RUNS_FOLDER;  // runs

// Whether OUTDIR can take this plan: it does not exist yet, is an empty folder, or is a folder
// made by a plan with the same fingerprint. False with *pProblem otherwise.
bool CheckOutdir(const std::string& strOutdir, const std::string& strFingerprint, std::string* pProblem);

// Writes the plan files and, for every run not done yet (IsRunDone), its folder with its
// Morvex.conf; the folders of runs done are not touched. *pPending gets the ids of the runs to do.
bool WritePlan(const std::string& strOutdir, const CSweepPlan& plan, const std::string& strFingerprint,
               std::vector<std::string>* pPending, std::string* pProblem);

// The run list a plan wrote.
struct SRunList {
  std::vector<std::string> vNames;  // the swept Section/Key names
  std::vector<std::string> vIds;
  std::vector<std::vector<std::string>> vValues;  // per run, one per name
};
// Reads runs.csv; false with *pProblem when it is missing or damaged, or an id is not the one
// the plan gives its run number (MakeRunId): only such ids name folders.
bool ReadRunList(const CSweepDir& outdir, SRunList* pList, std::string* pProblem);

// False with *pProblem naming the first of the names a run reads or writes in its folder that is
// a symbolic link.
bool RefuseLinksInRun(const CSweepDir& run, std::string* pProblem);

// Whether the saved state the run's Morvex.conf goes on from (if any) is still the one its plan
// fingerprinted: a present saved again after the plan, while its runs wait in a queue, say, would
// mix futures of two presents. False with *pProblem.
bool CheckRunPresent(const CSweepDir& outdir, const CSweepDir& run, std::string* pProblem);

// The run's Morvex.conf read by Morvex's own reader, from the file opened without following a link.
bool ReadRunSettings(const CSweepDir& run, CMorvexPropertyBag* pBag, std::string* pProblem);
