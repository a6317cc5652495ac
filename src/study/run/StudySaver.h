// CStudySaver: saves a study run's state into Study/SaveState between ticks, while the run goes on.
// A save goes in three steps. Save, on the engine's threads, only takes what changes: the rows
// added since the last save, and the humans' changing arrays. Pack compresses them and writes them
// into the save file's hidden file (see CSaveFile: what has not changed since is not written
// again). Where the process has a CPU to spare beside the run's threads, Save only copies the
// arrays, the saver's own thread makes their sections from the copy and packs them, and the ticks
// go on with all their threads. Otherwise Save makes the arrays straight into the planes they are
// stored by, and the run gives Pack one of its own threads and ticks on the others meanwhile, so
// packing never shares a core with a tick's threads (those wait for each other at every step, and
// a thread put aside holds them all up). Last, the saver's own thread flushes the file to the disk
// and gives it the target's name; that is mostly waiting for the disk.
// A save still waiting to be packed or flushed when the next one comes is dropped for the newer one:
// the file holds the newest whole save there was time to write, so a save every cycle never holds
// up a run on a slow disk.
// Threads: one thread (the engine's) calls Save and Wait; Pack runs on one thread at a time (a
// second call while one packs returns at once). Packing reads the world of the engine's state,
// which a run never changes. mtxJob guards what the threads share; the save file is written by the
// packing thread and committed by the saver's, never both at once (bPacking, bCommitting).
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "study/output/StudyRecorder.h"
#include "study/run/SaveFile.h"
#include "study/state/StudyCheckpoint.h"

class CStudyEngine;

class CStudySaver {
 public:
  // bOwnPacking: the saver's own thread packs (a CPU to spare); otherwise the run calls Pack.
  CStudySaver(std::string strPath, std::string strSettings, bool bOwnPacking);
  ~CStudySaver();  // writes what was handed over
  CStudySaver(const CStudySaver&) = delete;
  CStudySaver& operator=(const CStudySaver&) = delete;

  // Between ticks: takes a save of the engine's state and the recorder's, for Pack.
  // 0, or STUDY_FILE_WRITE with *pProblem when the recorder's files or an earlier save failed.
  long Save(const CStudyEngine& engine, CStudyRecorder* pRecorder, std::string* pProblem);
  // Whether a save taken waits for the run to pack it (never with the saver's own packing).
  bool HasPacking();
  // Packs the save waiting, if any, and hands its file to the saver's thread for the disk.
  void Pack();
  // Packs what waits, then waits until every save is on the disk: 0, or STUDY_FILE_WRITE with
  // *pProblem.
  long Wait(std::string* pProblem);
  // The last save is on the disk (after Wait): the save file's hidden file is removed at once, not
  // only when this object goes, which a process ended from outside (a lost window) never sees.
  void Close();

 private:
  // A save taken: the sections, the room they will leave, the world they live in, and the rows the
  // files gained since the save before.
  struct SJob {
    std::vector<SStateSection> vSections;
    SSaveRoom room;
    SHumansTaken taken;  // with the saver's own packing: the humans' arrays, copied
    const SStudyState* pWorld = nullptr;
    std::vector<SAddedRows> vRows;
  };

  void CommitLoop();
  // Adds the world's sections, compresses them all and writes them into the save file; 0 or
  // STUDY_FILE_WRITE with *pProblem.
  long PackJob(SJob* pJob, std::string* pProblem);
  void Failed(long lResult, const std::string& strProblem);  // with mtxJob held
  // The rows a save took join those of its file so far, in the saver's spill file for that file;
  // false with *pWhy (the reason alone).
  bool AddRows(const SAddedRows& rows, std::string* pWhy);

  const std::string strPath;
  const std::string strSettings;
  const bool bOwnPacking;
  // The packing thread's (one at a time): the world's arrays, and the files' rows so far, by tag,
  // each kept in a spill file of its own beside the save (so that they lie in it in their order).
  WorldPacks worldPacks;
  std::map<std::string, CPackedBytes> mapRowPacks;

  // The engine's thread's (Save): for each file, a spill file for the rows of saves dropped before
  // they were packed.
  std::vector<std::shared_ptr<CSpillFile>> vJoinSpills;

  std::mutex mtxJob;
  std::condition_variable cvJob;
  SJob waiting;  // the save waiting to be packed
  // The last save's buffers, copy and rows, for the next to fill.
  SSaveRoom spareRoom;
  SHumansTaken spareTaken;
  std::vector<SAddedRows> vSpareRows;
  bool bWaiting = false;
  bool bPacking = false;
  bool bPacked = false;  // a save packed into the save file waits for the disk
  bool bCommitting = false;
  bool bStop = false;
  long lFailure = 0;  // the first failed save's code and problem
  std::string strFailure;
  CSaveFile file;
  std::thread committer;  // last: started once the rest is made
};
