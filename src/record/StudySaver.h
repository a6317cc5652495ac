// CStudySaver: saves a study run's state into Study/SaveState between ticks. The caller's thread
// only takes what changes (a copy of the humans' changing arrays, the rows added since the last
// save); a thread of the saver's own makes the sections, compresses them, writes them beside the
// file, flushes them to the disk and renames them over it, while the run goes on. A save that is still waiting for that
// thread when the next one comes is dropped for the newer one: the file holds the newest whole save there was time to
// write, so a save every cycle never holds up a run on a slow disk. Threads: one thread (the engine's) calls Save and
// Wait; the saver's thread only writes, reading the world of the engine's state, which a run never changes. mtxJob
// guards what the two share.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "study/StudyCheckpoint.h"

class CStudyEngine;
class CStudyRecorder;

class CStudySaver {
 public:
  CStudySaver(std::string strPath, std::string strSettings);
  ~CStudySaver();  // writes what was handed over
  CStudySaver(const CStudySaver&) = delete;
  CStudySaver& operator=(const CStudySaver&) = delete;

  // Between ticks: hands a save of the engine's state and the recorder's to the saving thread.
  // 0, or STUDY_FILE_WRITE with *pProblem when the recorder's files or an earlier save failed.
  long Save(const CStudyEngine& engine, CStudyRecorder* pRecorder, std::string* pProblem);
  // Waits until every save handed over is on the disk: 0, or STUDY_FILE_WRITE with *pProblem.
  long Wait(std::string* pProblem);

 private:
  // A save handed over: the sections taken, the humans' copy and the world they live in.
  struct SJob {
    std::vector<SStateSection> vSections;
    SHumansCopy humans;
    const SStudyState* pWorld = nullptr;
  };

  void WriteLoop();
  // Makes the humans' sections, compresses them all and writes them into the file; 0 or
  // STUDY_FILE_WRITE with *pProblem.
  long Write(SJob* pJob, std::string* pProblem);

  const std::string strPath;
  const std::string strSettings;
  WorldPacks worldPacks;  // the saving thread's
  std::thread writer;     // started with the first save

  std::mutex mtxJob;
  std::condition_variable cvJob;
  SJob waiting;  // the save waiting for the saving thread
  bool bWaiting = false;
  bool bWriting = false;  // the saving thread is writing one
  bool bStop = false;
  long lFailure = 0;  // the first failed save's code and problem
  std::string strFailure;
};
