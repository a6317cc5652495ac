// COutputLock: a study run's hold on its output files, so that two runs started in one folder
// never write into the same file: taken before any output is touched, kept until the run ends.
// Each hold is an exclusive flock, which the system drops when the process ends however it ends.
// A file written in place (the CSV files, the video) is locked itself, made empty when it does
// not exist yet. A file replaced whole by a renamed one (the chart, the saved state) has a new
// file under its name at every write, so a hidden file beside it stands for it
// (".<name>.lock"), removed again at the end; a run killed outright leaves it, and the next run
// takes it over. Another run's hold is named by its process, as /proc/locks gives it.
// Threads: one at a time.
#pragma once

#include <string>
#include <vector>

class COutputLock {
 public:
  COutputLock() = default;
  ~COutputLock();  // releases every hold
  COutputLock(const COutputLock&) = delete;
  COutputLock& operator=(const COutputLock&) = delete;

  // Holds every named output (empty paths left out): those written in place, those replaced. 0, or
  // STUDY_FILE_CREATE with *pProblem ("cannot create <path>: another study run (process <pid>) is
  // writing it", or why a file could not be opened), nothing held and every file it made removed.
  // The paths must have passed CheckOutputFiles.
  long Take(const std::vector<std::string>& vInPlace, const std::vector<std::string>& vReplaced, std::string* pProblem);
  void Release();

  // The name of the file that stands for a replaced output.
  static std::string LockName(const std::string& strOutput);

 private:
  struct SHold {
    int iFd = -1;
    std::string strPath;
    bool bLockFile = false;  // removed when released
    bool bMade = false;      // an output made empty here: removed when the holds cannot all be taken
  };
  // One hold on strPath, for the output strOutput; false with *pProblem.
  bool Hold(const std::string& strOutput, const std::string& strPath, bool bLockFile, std::string* pProblem);
  void Drop(bool bRemoveMade);

  std::vector<SHold> vHolds;
};
