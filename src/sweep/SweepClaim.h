// The claim on a run: the file runs/<id>/claim, which names the copy of "morvex-sweep run" that
// runs it (host, process id and that process's start time, its Slurm job and when it began). A
// run is claimed before it starts, so two copies of one run (an array submitted twice, a job GNU
// Parallel retried while the first copy goes on) never run it at once: the second does nothing.
//
// Taking a claim is atomic, also on NFS: the claim is written whole under a name of this process
// and hard-linked to "claim", which fails when the name is taken. A claim whose owner is gone (on
// this host, its process has ended, or another one has its id, or that process is no copy of
// "morvex-sweep run" or "task") is stale and may be taken over; a claim of another host cannot be
// checked from here and counts as live. A claim's name held by what no copy makes (a symbolic
// link, a folder) blocks the run until it is removed by hand: nothing is followed or removed.
// Main thread of morvex-sweep.
#pragma once

#include <string>

class CSweepDir;

extern const char* const RUN_CLAIM;  // claim

enum CLAIMSTATE {
  CLAIM_NONE,       // no claim: nobody runs it
  CLAIM_OURS,       // held by this process
  CLAIM_LIVE,       // held by a process of this host that still runs
  CLAIM_ELSEWHERE,  // held by a process of another host: taken as live
  CLAIM_STALE,      // its owner is gone
  CLAIM_BLOCKED,    // the name is a symbolic link, a folder or the like: ClaimBlocker says which
};

struct SClaimOwner {
  std::string strHost;
  long lPid = 0;
  std::string strStart;  // the process's start time, in clock ticks after boot
  std::string strJob;    // the Slurm job and task ("123_4"), or ""
  std::string strSince;  // when the claim was taken (UTC)
};

// "host vm, process 1234 (Slurm job 55_3), since 2026-12-17 14:03:05 UTC"
std::string DescribeOwner(const SClaimOwner& owner);

class CRunClaim {
 public:
  explicit CRunClaim(const CSweepDir& runIn) : run(runIn) {}
  ~CRunClaim();  // releases a claim still held
  CRunClaim(const CRunClaim&) = delete;
  CRunClaim& operator=(const CRunClaim&) = delete;

  // Who holds the run's claim, and whether that owner is still there.
  CLAIMSTATE Look(SClaimOwner* pOwner) const;
  // Claims the run for this process, taking over a stale claim. False when another copy holds
  // it (*pOwner names it, *pProblem is empty) or the claim cannot be made (*pProblem says why).
  bool Take(SClaimOwner* pOwner, std::string* pProblem);
  // True while the claim file still names this process.
  bool StillOurs() const;
  // Removes the claim if it still names this process.
  void Release();
  // Removes the claim if it is still the one looked at, whose owner is known to be gone by other
  // means (its Slurm job has left the queue).
  void Drop(const SClaimOwner& seen);

 private:
  bool LinkOurs(std::string* pProblem);
  bool RemoveStale(const SClaimOwner& stale);

  const CSweepDir& run;
  bool bHeld = false;
};

// This process as a claim names it.
SClaimOwner ThisProcess();

// For a claim that is CLAIM_BLOCKED: "runs/0007/claim is a symbolic link, which no copy of the
// sweep makes: remove it to run the run".
std::string ClaimBlocker(const CSweepDir& run);
