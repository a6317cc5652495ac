// The real services a sweep meets on a cluster, started and stopped by the tests themselves: a
// single-node Slurm from Debian's packages (munged, slurmctld and slurmd on this machine, with
// their own configuration, state, sockets and ports in a temporary folder) and an sshd on a
// loopback port that lets in one key. Each daemon is a child of the test process, killed if that
// process dies; the objects stop what they started when they go, also after a failed assertion.
// Main thread of a test.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace sweep_test {

// Daemons started by one object, stopped (TERM, then KILL) in the reverse order.
class CDaemons {
 public:
  ~CDaemons() { StopAll(); }
  // Starts the program in the background, its output into strLog.
  pid_t Start(const std::vector<std::string>& vArgs, const std::string& strLog);
  bool Alive(pid_t iPid) const;
  void StopAll();

 private:
  std::vector<pid_t> vPids;
};

// A free TCP port on 127.0.0.1 that nobody listens on now.
int FreePort();

class CSlurmCluster {
 public:
  // Why the daemons cannot run on this machine ("" when they can): not root, or a program missing.
  static std::string WhyNot();

  ~CSlurmCluster() { Stop(); }
  // One node of 2 CPUs, no accounting, at most uMaxArraySize tasks an array. False with *pWhy and
  // the daemons' logs when the node is not idle within a minute.
  bool Start(size_t uMaxArraySize, std::string* pWhy);
  // SLURM_CONF for the client commands (sbatch, squeue, scancel, scontrol).
  std::vector<std::string> Env() const { return {"SLURM_CONF=" + dir.File("slurm.conf")}; }
  // A client command with the environment above.
  morvex_test::SRunResult Client(const std::vector<std::string>& vArgs) const;
  // Waits until no job of the cluster is pending or running; false after dSeconds.
  bool WaitIdle(double dSeconds) const;
  // Cancels every job, waits for them and stops the daemons.
  void Stop();
  std::string Logs() const;

 private:
  morvex_test::CTempDir dir;
  CDaemons daemons;
  bool bStarted = false;
};

class CSshServer {
 public:
  static std::string WhyNot();

  // sshd on a free loopback port, letting in the key it makes. False with *pWhy.
  bool Start(std::string* pWhy);
  int Port() const { return iPort; }
  // A line of a GNU Parallel login file reaching this server: "N//usr/bin/ssh -p PORT ... user@127.0.0.1".
  std::string LoginLine(int iJobs) const;
  // The same for a port where nobody listens.
  std::string DeadLoginLine(int iJobs, int iDeadPort) const;

 private:
  std::string SshCommand(int iPort) const;

  morvex_test::CTempDir dir;
  CDaemons daemons;
  int iPort = 0;
};

}  // namespace sweep_test
