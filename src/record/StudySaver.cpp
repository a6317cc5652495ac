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
    : strPath(std::move(strPathIn)), strSettings(std::move(strSettingsIn)) {}

CStudySaver::~CStudySaver() {
  {
    std::lock_guard<std::mutex> lock(mtxJob);
    bStop = true;
  }
  cvJob.notify_all();
  if (writer.joinable()) writer.join();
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
  const long lResult = pRecorder->SaveState(&job.vSections, pProblem);
  if (lResult != ERR_NOERROR) return lResult;
  {
    std::lock_guard<std::mutex> lock(mtxJob);
    waiting = std::move(job);  // a save still waiting is dropped for this one
    bWaiting = true;
  }
  cvJob.notify_all();
  if (!writer.joinable()) writer = std::thread(&CStudySaver::WriteLoop, this);
  return ERR_NOERROR;
}

long CStudySaver::Wait(std::string* pProblem) {
  std::unique_lock<std::mutex> lock(mtxJob);
  cvJob.wait(lock, [this] { return !bWaiting && !bWriting; });
  if (lFailure != ERR_NOERROR) *pProblem = strFailure;
  return lFailure;
}

void CStudySaver::WriteLoop() {
  std::unique_lock<std::mutex> lock(mtxJob);
  for (;;) {
    cvJob.wait(lock, [this] { return bWaiting || bStop; });
    if (!bWaiting) return;
    SJob job = std::move(waiting);
    bWaiting = false;
    bWriting = true;
    lock.unlock();
    std::string strProblem;
    const long lResult = Write(&job, &strProblem);
    job = SJob();
    lock.lock();
    bWriting = false;
    if (lResult != ERR_NOERROR && lFailure == ERR_NOERROR) {
      lFailure = lResult;
      strFailure = strProblem;
    }
    cvJob.notify_all();
  }
}

long CStudySaver::Write(SJob* pJob, std::string* pProblem) {
  MakeHumanSections(pJob->humans, *pJob->pWorld, &pJob->vSections, &worldPacks);
  pJob->humans = SHumansCopy();
  CAtomicFile file;
  std::string strWhy;
  bool bOk = file.Open(strPath, &strWhy);
  if (bOk) {
    // One thread: the engine's threads have the cores. Written as it is laid out, never whole in memory.
    bOk = WriteStateFile(pJob->vSections, 1,
                         [&file](const char* pBytes, size_t uCount) {
                           return fwrite(pBytes, 1, uCount, file.File()) == uCount;
                         }) &&
          fflush(file.File()) == 0;
    // On the disk before it takes the old save's name: a lost machine leaves one whole save.
    if (bOk) bOk = fsync(fileno(file.File())) == 0;
    if (!bOk) strWhy = strerror(errno);
    if (bOk) bOk = file.Commit(&strWhy);
  }
  if (bOk) return ERR_NOERROR;
  *pProblem = "cannot write " + strPath + ": " + strWhy;
  return STUDY_FILE_WRITE;
}
