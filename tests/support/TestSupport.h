// Helpers shared by the test programs: temporary folders, running build/morvex as a child
// process with a time limit, and a private Xvfb server for window tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvex_test {

// A fresh folder under /tmp, removed with everything in it when the object goes.
class CTempDir {
 public:
  CTempDir();
  ~CTempDir();
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;
  const std::string& Path() const { return strPath; }
  // Path() + "/" + name
  std::string File(const std::string& strName) const;

 private:
  std::string strPath;
};

void WriteFile(const std::string& strPath, const std::string& strContent);

// A Unix socket file at strPath: stat sees it, but nobody can open it, not even root (tests run
// as root, who may open any file whatever its mode). False when it cannot be made.
bool MakeSocketFile(const std::string& strPath);
std::string ReadFile(const std::string& strPath);

using Rows = std::vector<std::vector<std::string>>;
// A CSV text's lines split at commas outside quotes, quotes removed ("" stands for one quote).
Rows ParseCsv(const std::string& strText);

struct SRunResult {
  bool bExited = false;       // ended by exit(); iExitStatus is valid
  int iExitStatus = -1;       // low 8 bits of the exit code
  int iSignal = 0;            // the signal that ended it, if any
  bool bTimedOut = false;     // killed because it ran past the limit
  double dSeconds = 0.0;      // wall-clock time it ran
  uint64_t u64PeakBytes = 0;  // the most memory it held at once (its peak resident set)
  std::string strStdout;
  std::string strStderr;
};

// Runs the program with the arguments (argv[0] is the program) in folder strCwd. Extra
// environment entries "NAME=value" are added to the current environment. After iTimeoutSeconds
// the child gets SIGKILL.
SRunResult RunProgram(const std::vector<std::string>& vArgs, const std::string& strCwd, double dTimeoutSeconds,
                      const std::vector<std::string>& vExtraEnv = {});

// Runs build/morvex with the arguments after the program name.
SRunResult RunMorvex(const std::vector<std::string>& vArgs, const std::string& strCwd, double dTimeoutSeconds,
                     const std::vector<std::string>& vExtraEnv = {});

// build/morvex started in the background, its output going to files in strCwd (stdout.txt and
// stderr.txt), so a test can watch what it writes, signal it and then wait for its end.
class CBackgroundMorvex {
 public:
  CBackgroundMorvex(const std::vector<std::string>& vArgs, const std::string& strCwd,
                    const std::vector<std::string>& vExtraEnv = {});
  ~CBackgroundMorvex();  // kills the program if it still runs
  CBackgroundMorvex(const CBackgroundMorvex&) = delete;
  CBackgroundMorvex& operator=(const CBackgroundMorvex&) = delete;
  void Signal(int iSignal);
  int Pid() const { return iPid; }  // -1 once waited for
  // Waits for the end, at most dTimeoutSeconds (then SIGKILL); the result holds both outputs.
  SRunResult Wait(double dTimeoutSeconds);

 private:
  int iPid = -1;
  std::string strCwd;
};

// A private X server for one test, ended with the object. Display() is ":N".
class CXvfb {
 public:
  explicit CXvfb(int iWidth = 1280, int iHeight = 1024);
  ~CXvfb();
  CXvfb(const CXvfb&) = delete;
  CXvfb& operator=(const CXvfb&) = delete;
  bool Ok() const { return !strDisplay.empty(); }
  const std::string& Display() const { return strDisplay; }
  // Ends the server at once (SIGKILL), as a crash or a closed session would, and waits for it.
  void Kill();

 private:
  int iPid = -1;
  std::string strDisplay;
};

}  // namespace morvex_test
