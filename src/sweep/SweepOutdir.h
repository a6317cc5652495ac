// The folder of a sweep (OUTDIR) and what the plan keeps in it:
//   OUTDIR/plan.fingerprint   the fingerprint of the plan that made the folder
//   OUTDIR/runs.csv           run,<Section/Key>...: each run's id and swept values, in plan order
//   OUTDIR/runs/<id>/         Morvex.conf, stdout.txt, stderr.txt, status, and the run's CSV files
// A run's status file holds its exit status and is written, whole, only once the run has ended.
// Main thread of morvex-sweep.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CSweepPlan;

std::string RunFolder(const std::string& strOutdir, const std::string& strId);

// Whether OUTDIR can take this plan: it does not exist yet, is an empty folder, or is a folder
// made by a plan with the same fingerprint. False with *pProblem otherwise.
bool CheckOutdir(const std::string& strOutdir, const std::string& strFingerprint, std::string* pProblem);

// Writes the plan files and, for every run not done yet (status 0), its folder with its
// Morvex.conf; the folders of runs done are not touched. *pPending gets the ids of the runs to do.
bool WritePlan(const std::string& strOutdir, const CSweepPlan& plan, const std::string& strFingerprint,
               std::vector<std::string>* pPending, std::string* pProblem);

// The run list a plan wrote.
struct SRunList {
  std::vector<std::string> vNames;  // the swept Section/Key names
  std::vector<std::string> vIds;
  std::vector<std::vector<std::string>> vValues;  // per run, one per name
};
bool ReadRunList(const std::string& strOutdir, SRunList* pList, std::string* pProblem);

// True with *pStatus when the run's status file holds a number: the run has ended.
bool ReadRunStatus(const std::string& strRunFolder, int* pStatus);
// Writes the status file (whole or not at all).
bool WriteRunStatus(const std::string& strRunFolder, int iStatus, std::string* pProblem);
void RemoveRunStatus(const std::string& strRunFolder);
