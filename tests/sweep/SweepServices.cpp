#include "SweepServices.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace sweep_test {

using morvex_test::RunProgram;
using morvex_test::SRunResult;

namespace {

bool IsExecutable(const std::string& strPath) { return access(strPath.c_str(), X_OK) == 0; }

std::string UserName() {
  const passwd* pUser = getpwuid(getuid());
  return pUser != nullptr ? pUser->pw_name : "root";
}

std::string ShortHostName() {
  char szHost[256] = {};
  gethostname(szHost, sizeof(szHost) - 1);
  const std::string strHost = szHost;
  return strHost.substr(0, strHost.find('.'));
}

void Sleep(double dSeconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(dSeconds * 1000)));
}

// Calls bDone every tenth of a second until it is true or dSeconds have passed.
template <typename F>
bool Await(double dSeconds, F bDone) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(dSeconds * 1000));
  while (!bDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Sleep(0.1);
  }
  return true;
}

bool Accepts(int iPort) {
  const int iSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(iPort));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool bConnected = connect(iSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(iSocket);
  return bConnected;
}

void WriteKey(const std::string& strPath) {
  std::ifstream random("/dev/urandom", std::ios::binary);
  std::string strKey(1024, '\0');
  random.read(&strKey[0], static_cast<std::streamsize>(strKey.size()));
  morvex_test::WriteFile(strPath, strKey);
  chmod(strPath.c_str(), 0600);
}

}  // namespace

pid_t CDaemons::Start(const std::vector<std::string>& vArgs, const std::string& strLog) {
  std::vector<std::string> vCopy = vArgs;
  std::vector<char*> argv;
  for (std::string& strArg : vCopy) argv.push_back(&strArg[0]);
  argv.push_back(nullptr);
  const pid_t iParent = getpid();
  const pid_t iPid = fork();
  if (iPid == 0) {
    // Killed with the test process, however that ends.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != iParent) _exit(126);
    const int iIn = open("/dev/null", O_RDONLY);
    const int iLog = open(strLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (iIn < 0 || iLog < 0) _exit(126);
    dup2(iIn, STDIN_FILENO);
    dup2(iLog, STDOUT_FILENO);
    dup2(iLog, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (iPid > 0) vPids.push_back(iPid);
  return iPid;
}

bool CDaemons::Alive(pid_t iPid) const { return waitpid(iPid, nullptr, WNOHANG) == 0; }

void CDaemons::StopAll() {
  for (auto it = vPids.rbegin(); it != vPids.rend(); ++it) {
    kill(*it, SIGTERM);
    const bool bEnded = Await(20.0, [&] { return waitpid(*it, nullptr, WNOHANG) != 0; });
    if (!bEnded) {
      kill(*it, SIGKILL);
      waitpid(*it, nullptr, 0);
    }
  }
  vPids.clear();
}

int FreePort() {
  const int iSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t uLength = sizeof(address);
  int iPort = 0;
  if (bind(iSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      getsockname(iSocket, reinterpret_cast<sockaddr*>(&address), &uLength) == 0) {
    iPort = ntohs(address.sin_port);
  }
  close(iSocket);
  return iPort;
}

std::string CSlurmCluster::WhyNot() {
  if (getuid() != 0) return "the Slurm daemons run as root only, and this test is not root";
  for (const char* szProgram : {"/usr/sbin/munged", "/usr/sbin/slurmctld", "/usr/sbin/slurmd", "/usr/bin/sbatch"}) {
    if (!IsExecutable(szProgram)) {
      return std::string(szProgram) +
             " is missing: scripts/install-deps installs munge, slurmctld, slurmd and slurm-client";
    }
  }
  return "";
}

bool CSlurmCluster::Start(size_t uMaxArraySize, std::string* pWhy) {
  // munged wants every folder above its socket searchable by all.
  chmod(dir.Path().c_str(), 0755);
  mkdir(dir.File("state").c_str(), 0755);
  mkdir(dir.File("spool").c_str(), 0755);
  WriteKey(dir.File("munge.key"));
  const std::string strHost = ShortHostName();
  std::ostringstream conf;
  conf << "ClusterName=morvextest\nSlurmctldHost=" << strHost << "(127.0.0.1)\n"
       << "SlurmctldPort=" << FreePort() << "\nSlurmdPort=" << FreePort() << "\n"
       << "SlurmUser=root\nSlurmdUser=root\nAuthType=auth/munge\nCredType=cred/munge\n"
       << "AuthInfo=socket=" << dir.File("munge.socket") << "\n"
       << "StateSaveLocation=" << dir.File("state") << "\nSlurmdSpoolDir=" << dir.File("spool") << "\n"
       << "SlurmctldPidFile=" << dir.File("slurmctld.pid") << "\nSlurmdPidFile=" << dir.File("slurmd.pid") << "\n"
       << "SlurmctldLogFile=" << dir.File("slurmctld.log") << "\nSlurmdLogFile=" << dir.File("slurmd.log") << "\n"
       << "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\nJobAcctGatherType=jobacct_gather/none\n"
       << "AccountingStorageType=accounting_storage/none\nJobCompType=jobcomp/none\nSwitchType=switch/none\n"
       << "MpiDefault=none\nSelectType=select/cons_tres\nSelectTypeParameters=CR_CPU\n"
       // Two CPUs whatever this machine has, so that a task of two threads can always start.
       << "SlurmdParameters=config_overrides\nReturnToService=2\nMailProg=/bin/true\nKillWait=10\n"
       << "MaxArraySize=" << uMaxArraySize << "\n"
       << "NodeName=morvexnode NodeHostname=" << strHost << " NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN\n"
       << "PartitionName=main Nodes=morvexnode Default=YES MaxTime=INFINITE State=UP\n";
  morvex_test::WriteFile(dir.File("slurm.conf"), conf.str());
  bStarted = true;

  const std::string strSocket = dir.File("munge.socket");
  daemons.Start({"/usr/sbin/munged", "-F", "--socket=" + strSocket, "--key-file=" + dir.File("munge.key"),
                 "--pid-file=" + dir.File("munged.pid"), "--seed-file=" + dir.File("munge.seed"),
                 "--log-file=" + dir.File("munged.log")},
                dir.File("munged.out"));
  if (!Await(20.0, [&] { return access(strSocket.c_str(), F_OK) == 0; })) {
    *pWhy = "munged did not start:\n" + Logs();
    return false;
  }
  daemons.Start({"/usr/sbin/slurmctld", "-D", "-f", dir.File("slurm.conf")}, dir.File("slurmctld.out"));
  daemons.Start({"/usr/sbin/slurmd", "-D", "-f", dir.File("slurm.conf"), "-N", "morvexnode"}, dir.File("slurmd.out"));
  const bool bIdle = Await(60.0, [&] { return Client({"/usr/bin/sinfo", "-h", "-o", "%T"}).strStdout == "idle\n"; });
  if (!bIdle) *pWhy = "the Slurm node did not become idle within a minute:\n" + Logs();
  return bIdle;
}

SRunResult CSlurmCluster::Client(const std::vector<std::string>& vArgs) const {
  return RunProgram(vArgs, dir.Path(), 60.0, Env());
}

bool CSlurmCluster::WaitIdle(double dSeconds) const {
  return Await(dSeconds, [&] {
    const SRunResult result = Client({"/usr/bin/squeue", "-h", "-o", "%i"});
    return result.iExitStatus == 0 && result.strStdout.empty();
  });
}

void CSlurmCluster::Stop() {
  if (!bStarted) return;
  bStarted = false;
  Client({"/usr/bin/scancel", "--quiet", "--user=" + UserName()});
  WaitIdle(60.0);
  daemons.StopAll();
}

std::string CSlurmCluster::Logs() const {
  std::string strLogs;
  for (const char* szLog : {"munged.out", "slurmctld.out", "slurmctld.log", "slurmd.out", "slurmd.log"}) {
    std::ifstream in(dir.File(szLog));
    std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (strText.size() > 4000) strText = "..." + strText.substr(strText.size() - 4000);
    strLogs += std::string("== ") + szLog + "\n" + strText;
  }
  return strLogs;
}

std::string CSshServer::WhyNot() {
  for (const char* szProgram : {"/usr/sbin/sshd", "/usr/bin/ssh", "/usr/bin/ssh-keygen"}) {
    if (!IsExecutable(szProgram)) {
      return std::string(szProgram) + " is missing: scripts/install-deps installs openssh-server and openssh-client";
    }
  }
  if (getuid() != 0 && access("/run/sshd", F_OK) != 0) return "sshd needs /run/sshd, which only root can make";
  return "";
}

bool CSshServer::Start(std::string* pWhy) {
  // sshd's own folder for its unprivileged child, which a service would make.
  mkdir("/run/sshd", 0755);
  for (const char* szKey : {"host_key", "user_key"}) {
    const SRunResult result =
        RunProgram({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", dir.File(szKey)}, dir.Path(), 60.0);
    if (result.iExitStatus != 0) {
      *pWhy = "ssh-keygen failed: " + result.strStderr;
      return false;
    }
  }
  morvex_test::WriteFile(dir.File("authorized_keys"), morvex_test::ReadFile(dir.File("user_key.pub")));
  iPort = FreePort();
  morvex_test::WriteFile(dir.File("sshd_config"),
                         "Port " + std::to_string(iPort) + "\nListenAddress 127.0.0.1\nHostKey " +
                             dir.File("host_key") + "\nAuthorizedKeysFile " + dir.File("authorized_keys") +
                             "\nPidFile " + dir.File("sshd.pid") +
                             "\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                             "PermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\nMaxStartups 100\n"
                             "MaxSessions 100\n");
  daemons.Start({"/usr/sbin/sshd", "-D", "-e", "-f", dir.File("sshd_config")}, dir.File("sshd.log"));
  if (Await(20.0, [&] { return Accepts(iPort); })) return true;
  *pWhy = "sshd did not start: " + morvex_test::ReadFile(dir.File("sshd.log"));
  return false;
}

std::string CSshServer::SshCommand(int iPortToUse) const {
  return "/usr/bin/ssh -p " + std::to_string(iPortToUse) + " -i " + dir.File("user_key") +
         " -o BatchMode=yes -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR " +
         UserName() + "@127.0.0.1";
}

std::string CSshServer::LoginLine(int iJobs) const { return std::to_string(iJobs) + "/" + SshCommand(iPort); }

std::string CSshServer::DeadLoginLine(int iJobs, int iDeadPort) const {
  return std::to_string(iJobs) + "/" + SshCommand(iDeadPort);
}

}  // namespace sweep_test
