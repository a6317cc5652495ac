/*
 * Starts child processes for the tests, collects how they ended and what they wrote, and provides
 * the files, folders and X server they need. A foreground run goes through two stages under one
 * deadline: DrainPipes gathers output while the child runs, then AwaitChild reaps it and fills in
 * status, time and memory. A background run writes to files instead, so nothing has to read along,
 * and Wait uses the same AwaitChild before loading them. Objects that own a child keep its pid in
 * iPid, where a value of 0 or less means there is nothing to signal or reap.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace morvex_test {

namespace {

void RemoveTree(const std::string& strPath) {
  // Only ever called on folders this file made under /tmp.
  pid_t pid = fork();
  if (pid == 0) {
    // No shell is involved, so the path reaches rm as one argument and needs no quoting.
    execlp("rm", "rm", "-rf", strPath.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) waitpid(pid, nullptr, 0);
}

// The pointers lead into vStrings itself, so that vector must outlive the exec call and stay
// unchanged. The closing null is how execve finds the end of the list.
std::vector<char*> CStrings(std::vector<std::string>& vStrings) {
  std::vector<char*> vPointers;
  for (std::string& s : vStrings) vPointers.push_back(&s[0]);
  vPointers.push_back(nullptr);
  return vPointers;
}

// Reads whatever the pipes hold until both are closed or the deadline passes.
void DrainPipes(int fdOut, int fdErr, SRunResult* pResult, std::chrono::steady_clock::time_point deadline, pid_t pid) {
  bool bOutOpen = true, bErrOpen = true;
  char buffer[65536];
  while (bOutOpen || bErrOpen) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      kill(pid, SIGKILL);
      pResult->bTimedOut = true;
      break;
    }
    // The wait is capped at 100 ms below, so the deadline is looked at again even while the child
    // stays silent.
    const int iWaitMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
    // poll ignores a negative descriptor, so a pipe that has closed drops out while the other is
    // still read.
    pollfd fds[2] = {{bOutOpen ? fdOut : -1, POLLIN, 0}, {bErrOpen ? fdErr : -1, POLLIN, 0}};
    if (poll(fds, 2, iWaitMs < 100 ? iWaitMs : 100) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not just POLLIN: a pipe whose writers are gone may report POLLHUP alone,
      // and the read that then returns 0 is what marks it closed.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
      if (n <= 0) {
        (i == 0 ? bOutOpen : bErrOpen) = false;
      } else {
        (i == 0 ? pResult->strStdout : pResult->strStderr).append(buffer, static_cast<size_t>(n));
      }
    }
  }
}

// Waits for the child's end, killing it at the deadline; its status and run time into *pResult.
void AwaitChild(pid_t pid, std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point deadline,
                SRunResult* pResult) {
  int iStatus = 0;
  rusage usage{};
  // With WNOHANG, wait4 returns 0 while the child runs, so this looks about every 10 ms until the
  // deadline.
  while (wait4(pid, &iStatus, WNOHANG, &usage) != pid) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      pResult->bTimedOut = true;
      // This wait may block because SIGKILL cannot be caught. It also collects the status, which
      // then shows signal 9 and leaves bExited false.
      wait4(pid, &iStatus, 0, &usage);
      break;
    }
    usleep(10000);
  }
  // Linux gives ru_maxrss in KiB: 2048 becomes 2097152 bytes.
  pResult->u64PeakBytes = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
  pResult->dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(iStatus)) {
    pResult->bExited = true;
    pResult->iExitStatus = WEXITSTATUS(iStatus);
  } else if (WIFSIGNALED(iStatus)) {
    pResult->iSignal = WTERMSIG(iStatus);
  }
}

}  // namespace

CTempDir::CTempDir() {
  // A writable array, since mkdtemp puts the chosen name in place of the six X's.
  char szTemplate[] = "/tmp/morvex-test-XXXXXX";
  if (mkdtemp(szTemplate) == nullptr) throw std::runtime_error("mkdtemp failed");
  strPath = szTemplate;
}

CTempDir::~CTempDir() { RemoveTree(strPath); }

std::string CTempDir::File(const std::string& strName) const { return strPath + "/" + strName; }

void WriteFile(const std::string& strPath, const std::string& strContent) {
  std::ofstream out(strPath, std::ios::binary);
  out << strContent;
  if (!out) throw std::runtime_error("cannot write " + strPath);
}

bool MakeSocketFile(const std::string& strPath) {
  sockaddr_un address{};
  // Leaves room for the closing zero: with the 108 bytes Linux has here, the longest path accepted
  // is 107 characters.
  if (strPath.size() >= sizeof(address.sun_path)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  address.sun_family = AF_UNIX;
  strncpy(address.sun_path, strPath.c_str(), sizeof(address.sun_path) - 1);
  const bool bBound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  // Closing the socket leaves its name in the folder, which is the file the caller wants. A path
  // that already exists makes bind fail, and so gives false.
  close(fd);
  return bBound;
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

SRunResult RunProgram(const std::vector<std::string>& vArgs, const std::string& strCwd, double dTimeoutSeconds,
                      const std::vector<std::string>& vExtraEnv) {
  SRunResult result;
  int pipeOut[2], pipeErr[2];
  // Close-on-exec: a program started at the same time from another thread must not inherit these
  // ends, or the pipes would stay open (and this run unfinished) for as long as that program runs.
  // The child's own copies on stdout and stderr, made by dup2, stay open.
  if (pipe2(pipeOut, O_CLOEXEC) != 0 || pipe2(pipeErr, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  std::vector<std::string> vArgCopy = vArgs;
  std::vector<std::string> vEnv;
  for (char** p = environ; *p != nullptr; ++p) vEnv.emplace_back(*p);
  for (const std::string& e : vExtraEnv) vEnv.push_back(e);
  // Built before the fork, so the child has nothing left to allocate, which could hang if another
  // thread held the heap's lock at that moment.
  std::vector<char*> argv = CStrings(vArgCopy);
  std::vector<char*> envp = CStrings(vEnv);

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeOut[1], STDOUT_FILENO);
    dup2(pipeErr[1], STDERR_FILENO);
    close(pipeOut[0]);
    close(pipeErr[0]);
    close(pipeOut[1]);
    close(pipeErr[1]);
    if (chdir(strCwd.c_str()) != 0) _exit(126);
    // execve does not search PATH, and a relative argv[0] is resolved after the chdir, from
    // strCwd. Status 126 means the folder could not be entered, 127 that the program could not be
    // started.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent must give up its write ends, or the pipes would never report their end to
  // DrainPipes.
  close(pipeOut[1]);
  close(pipeErr[1]);
  const auto deadline = start + std::chrono::milliseconds(static_cast<long>(dTimeoutSeconds * 1000));
  // Output is read before the child is waited for: a child blocked on a full pipe would never end.
  // One that closes both outputs early and runs on is still held to the deadline by AwaitChild.
  DrainPipes(pipeOut[0], pipeErr[0], &result, deadline, pid);
  close(pipeOut[0]);
  close(pipeErr[0]);

  AwaitChild(pid, start, deadline, &result);
  return result;
}

SRunResult RunMorvex(const std::vector<std::string>& vArgs, const std::string& strCwd, double dTimeoutSeconds,
                     const std::vector<std::string>& vExtraEnv) {
  std::vector<std::string> vAll = {MORVEX_BINARY};
  vAll.insert(vAll.end(), vArgs.begin(), vArgs.end());
  return RunProgram(vAll, strCwd, dTimeoutSeconds, vExtraEnv);
}

CBackgroundMorvex::CBackgroundMorvex(const std::vector<std::string>& vArgs, const std::string& strCwdIn,
                                     const std::vector<std::string>& vExtraEnv)
    : strCwd(strCwdIn) {
  std::vector<std::string> vArgCopy = {MORVEX_BINARY};
  vArgCopy.insert(vArgCopy.end(), vArgs.begin(), vArgs.end());
  std::vector<std::string> vEnv;
  for (char** p = environ; *p != nullptr; ++p) vEnv.emplace_back(*p);
  for (const std::string& e : vExtraEnv) vEnv.push_back(e);
  std::vector<char*> argv = CStrings(vArgCopy);
  std::vector<char*> envp = CStrings(vEnv);
  const std::string strOut = strCwd + "/stdout.txt", strErr = strCwd + "/stderr.txt";
  iPid = fork();
  if (iPid == 0) {
    // Opened before the chdir, so that a relative strCwd is resolved from the parent's folder, as
    // ReadFile does later in Wait.
    const int fdOut = open(strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int fdErr = open(strErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fdOut < 0 || fdErr < 0 || chdir(strCwd.c_str()) != 0) _exit(126);
    dup2(fdOut, STDOUT_FILENO);
    dup2(fdErr, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

CBackgroundMorvex::~CBackgroundMorvex() {
  if (iPid > 0) {
    kill(iPid, SIGKILL);
    waitpid(iPid, nullptr, 0);
  }
}

void CBackgroundMorvex::Signal(int iSignal) {
  if (iPid > 0) kill(iPid, iSignal);
}

SRunResult CBackgroundMorvex::Wait(double dTimeoutSeconds) {
  SRunResult result;
  // The limit and dSeconds count from this call, not from the program's start.
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::milliseconds(static_cast<long>(dTimeoutSeconds * 1000));
  if (iPid > 0) AwaitChild(iPid, start, deadline, &result);
  // The pid is reaped and may be reused by the system, so Signal and the destructor must no longer
  // touch it. A second Wait just reads the files again and leaves the status at its defaults.
  iPid = -1;
  result.strStdout = ReadFile(strCwd + "/stdout.txt");
  result.strStderr = ReadFile(strCwd + "/stderr.txt");
  return result;
}

CXvfb::CXvfb(int iWidth, int iHeight) {
  int pipeFd[2];
  // Made without close-on-exec, because Xvfb has to inherit the write end, whose number it gets as
  // text.
  if (pipe(pipeFd) != 0) return;
  const std::string strScreen = std::to_string(iWidth) + "x" + std::to_string(iHeight) + "x24";
  const std::string strFd = std::to_string(pipeFd[1]);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFd[0]);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    // -displayfd lets the server pick a free display number and tell us which.
    execlp("Xvfb", "Xvfb", "-displayfd", strFd.c_str(), "-screen", "0", strScreen.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With this end closed here, an Xvfb that fails to start shows up as end of file at once instead
  // of using up the 20 seconds.
  close(pipeFd[1]);
  if (pid < 0) {
    close(pipeFd[0]);
    return;
  }
  iPid = pid;
  std::string strNumber;
  char c;
  pollfd fd = {pipeFd[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && poll(&fd, 1, 200) >= 0) {
    if ((fd.revents & (POLLIN | POLLHUP)) == 0) continue;
    // The server writes its number and a newline: "99\n" gives ":99". At end of file with nothing
    // read, strDisplay stays empty and Ok() is false.
    if (read(pipeFd[0], &c, 1) != 1 || c == '\n') break;
    strNumber += c;
  }
  close(pipeFd[0]);
  if (!strNumber.empty()) strDisplay = ":" + strNumber;
}

CXvfb::~CXvfb() {
  if (iPid > 0) {
    // SIGTERM lets the server remove its lock file and socket, which SIGKILL would leave behind.
    kill(iPid, SIGTERM);
    waitpid(iPid, nullptr, 0);
  }
}

void CXvfb::Kill() {
  if (iPid <= 0) return;
  kill(iPid, SIGKILL);
  waitpid(iPid, nullptr, 0);
  // Keeps the destructor from signalling a reaped pid. strDisplay is kept, so Ok() stays true and
  // Display() still names the dead server.
  iPid = -1;
}

Rows ParseCsv(const std::string& strText) {
  Rows rows;
  std::istringstream in(strText);
  std::string strLine;
  while (std::getline(in, strLine)) {
    // A line starts with one empty field, so an empty line gives a row of one empty string.
    // Quoting starts afresh here too: a quoted field cannot run over a line break.
    std::vector<std::string> vFields(1);
    bool bQuoted = false;
    for (size_t i = 0; i < strLine.size(); ++i) {
      const char c = strLine[i];
      // A doubled quote counts as one only inside quotes; otherwise the opening pair of an empty
      // field "" would be misread. The line a,"b ""c"", d", gives three fields: a, then b "c", d,
      // then an empty one.
      if (c == '"' && bQuoted && i + 1 < strLine.size() && strLine[i + 1] == '"') {
        vFields.back() += '"';
        ++i;
      } else if (c == '"') {
        bQuoted = !bQuoted;
      } else if (c == ',' && !bQuoted) {
        vFields.emplace_back();
      } else {
        vFields.back() += c;
      }
    }
    rows.push_back(vFields);
  }
  return rows;
}

}  // namespace morvex_test
