#include "record/StudySaver.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "frame/Management.h"
#include "record/AtomicFile.h"
#include "record/StudyRecorder.h"
#include "study/StateFile.h"
#include "study/StudyEngine.h"

CStudySaver::CStudySaver(std::string strPathIn, std::string strSettingsIn)
    : strPath(std::move(strPathIn)), strSettings(std::move(strSettingsIn)), committer(&CStudySaver::CommitLoop, this) {}

CStudySaver::~CStudySaver() {
  std::string strIgnored;  // a failure was said by the run's own Wait, or there is nobody left to tell
  Wait(&strIgnored);
  {
    std::lock_guard<std::mutex> lock(mtxJob);
    bStop = true;
  }
  cvJob.notify_all();
  committer.join();
}

long CStudySaver::Save(const CStudyEngine& engine, CStudyRecorder* pRecorder, std::string* pProblem) {
  {
    std::lock_guard<std::mutex> lock(mtxJob);
    if (lFailure != ERR_NOERROR) {
      *pProblem = strFailure;
      return lFailure;
    }
  }
  SJob job;
  TakeEngineSections(engine, strSettings, &job.vSections, &job.humans);
  job.pWorld = &engine.State();
  const long lResult = pRecorder->SaveState(&job.vSections, &job.vRows, pProblem);
  if (lResult != ERR_NOERROR) return lResult;
  SJob dropped;  // freed outside the lock
  {
    std::lock_guard<std::mutex> lock(mtxJob);
    // A save still waiting is dropped for this one, but not the rows it took from the files.
    if (bWaiting) {
      for (size_t f = 0; f < job.vRows.size() && f < waiting.vRows.size(); ++f) {
        job.vRows[f].strRows.insert(0, waiting.vRows[f].strRows);
      }
    }
    dropped = std::move(waiting);
    waiting = std::move(job);
    bWaiting = true;
  }
  return ERR_NOERROR;
}

bool CStudySaver::HasPacking() {
  std::lock_guard<std::mutex> lock(mtxJob);
  return bWaiting && !bPacking;
}

void CStudySaver::Pack() {
  SJob job;
  {
    std::lock_guard<std::mutex> lock(mtxJob);
    if (!bWaiting || bPacking) return;
    job = std::move(waiting);
    waiting = SJob();
    bWaiting = false;
    bPacking = true;
  }
  std::unique_ptr<CAtomicFile> pFile(new CAtomicFile);
  std::string strProblem;
  const long lResult = PackJob(&job, pFile.get(), &strProblem);
  job = SJob();
  std::unique_ptr<CAtomicFile> pDropped;  // an older file still waiting for the disk, removed outside the lock
  {
    std::lock_guard<std::mutex> lock(mtxJob);
    bPacking = false;
    if (lResult != ERR_NOERROR) {
      Failed(lResult, strProblem);
    } else {
      pDropped = std::move(pPacked);
      pPacked = std::move(pFile);
    }
  }
  cvJob.notify_all();
}

long CStudySaver::Wait(std::string* pProblem) {
  std::unique_lock<std::mutex> lock(mtxJob);
  for (;;) {
    if (bWaiting && !bPacking) {
      lock.unlock();
      Pack();
      lock.lock();
      continue;
    }
    if (!bWaiting && !bPacking && !pPacked && !bCommitting) break;
    cvJob.wait(lock);
  }
  if (lFailure != ERR_NOERROR) *pProblem = strFailure;
  return lFailure;
}

void CStudySaver::CommitLoop() {
  std::unique_lock<std::mutex> lock(mtxJob);
  for (;;) {
    cvJob.wait(lock, [this] { return pPacked != nullptr || bStop; });
    if (!pPacked) return;
    std::unique_ptr<CAtomicFile> pFile = std::move(pPacked);
    bCommitting = true;
    lock.unlock();
    std::string strProblem;
    const long lResult = CommitFile(pFile.get(), &strProblem);
    pFile.reset();
    lock.lock();
    bCommitting = false;
    if (lResult != ERR_NOERROR) Failed(lResult, strProblem);
    cvJob.notify_all();
  }
}

void CStudySaver::Failed(long lResult, const std::string& strProblem) {
  if (lFailure != ERR_NOERROR) return;
  lFailure = lResult;
  strFailure = strProblem;
}

long CStudySaver::PackJob(SJob* pJob, CAtomicFile* pFile, std::string* pProblem) {
  MakeHumanSections(pJob->humans, *pJob->pWorld, &pJob->vSections, &worldPacks);
  pJob->humans = SHumansCopy();
  for (const SAddedRows& rows : pJob->vRows) {
    CPackedBytes& packed = mapRowPacks[rows.szTag];
    packed.Append(rows.strRows.data(), rows.strRows.size());
    // A copy, frames shared: the rows go on growing.
    pJob->vSections.push_back({rows.szTag, std::make_shared<const CPackedBytes>(packed)});
  }
  std::string strWhy;
  bool bOk = pFile->Open(strPath, &strWhy);
  if (bOk) {
    // One thread: the run's other threads tick meanwhile. Written as it is laid out, never whole in memory.
    bOk = WriteStateFile(pJob->vSections, 1,
                         [pFile](const char* pBytes, size_t uCount) {
                           return fwrite(pBytes, 1, uCount, pFile->File()) == uCount;
                         }) &&
          fflush(pFile->File()) == 0;
    if (!bOk) strWhy = strerror(errno);
  }
  if (bOk) return ERR_NOERROR;
  pFile->Abandon();
  *pProblem = "cannot write " + strPath + ": " + strWhy;
  return STUDY_FILE_WRITE;
}

long CStudySaver::CommitFile(CAtomicFile* pFile, std::string* pProblem) {
  std::string strWhy;
  // On the disk before it takes the old save's name: a lost machine leaves one whole save.
  bool bOk = fsync(fileno(pFile->File())) == 0;
  if (!bOk) strWhy = strerror(errno);
  if (bOk) bOk = pFile->Commit(&strWhy);
  if (bOk) return ERR_NOERROR;
  pFile->Abandon();
  *pProblem = "cannot write " + strPath + ": " + strWhy;
  return STUDY_FILE_WRITE;
}
