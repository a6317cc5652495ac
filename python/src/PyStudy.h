// CPyStudy: one study as the Python module drives it: its settings read and checked as the
// command line checks them (SPyError on a refusal, with the command line's code and line), the
// study opened and begun, stepped a tick at a time with the caller's checks between the ticks,
// ended (its last save, summary and chart) once over or closed. Study mode only: no window, no
// video. The Python side (python/morvex) adds the key lookup, the frames and the branches.
// Threads: one thread at a time calls everything (the engine shares a tick over its own threads);
// while one steps it, with Python's lock released, what another asks of it is refused (CheckIdle).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "config/MorvexPropertyBag.h"
#include "study/run/Study.h"
#include "study/run/ThreadTuner.h"

// A refusal of a setting or a failure of the study, as the command line reports it: strLine its
// line naming key, value or file ("" when the code says it all), strReport the report line.
struct SPyError : std::runtime_error {
  long lCode;
  std::string strLine;
  std::string strReport;
  SPyError(long lCodeIn, std::string strLineIn);
};

// A setting as given: section, key and its text.
struct SPySetting {
  std::string strSection, strKey, strValue;
};

class CPyStudy {
 public:
  // Reads strConf (when not empty; its includes beside it, as the command line reads it in its
  // folder), then the settings in order (later wins); the private save (strOwnSave) stands in for
  // Study/SaveState when none is given, so the study can always be saved and branched. Opens and
  // begins the study. *pWarnings: what the command line would print beside (a dense world, fewer
  // threads). Throws SPyError.
  CPyStudy(const std::string& strConf, const std::vector<SPySetting>& vSettings, const std::string& strOwnSave,
           bool bKeepInfections, std::vector<std::string>* pWarnings);
  // A study not ended that writes files is closed (ENDING_CLOSED), so they are whole; unless
  // Discard was called.
  ~CPyStudy();
  CPyStudy(const CPyStudy&) = delete;
  CPyStudy& operator=(const CPyStudy&) = delete;

  // Up to u64Ticks ticks, or until the tick u64UntilTick; fnBetween, called after each tick, false
  // to stop there. The ticks stepped. Once over, the study is ended. Throws SPyError when a file
  // failed (the study is then ended too).
  uint64_t Step(uint64_t u64Ticks, uint64_t u64UntilTick, const std::function<bool()>& fnBetween);
  // The study's end before its own: as ENDING_CLOSED. Nothing when it has ended.
  void Close();
  // Given up without an end: no last save, no summary; the files keep the rows flushed so far.
  // The object then only waits to be destroyed.
  void Discard();
  // The state after the last tick into strPath (see CStudy::Save), between BeginStepping and
  // EndStepping. Throws SPyError.
  void Save(const std::string& strPath);

  // Marks the study as being stepped, or throws std::runtime_error when another thread steps it.
  void BeginStepping();
  void EndStepping() { bStepping = false; }
  // Throws std::runtime_error while another thread steps the study.
  void CheckIdle() const;

  bool Over() const { return bEnded || study().Over(); }
  bool Ended() const { return bEnded; }
  std::string EndingWords() const;
  uint64_t Tick() const { return study().CurrentTick(); }
  uint64_t Cycle() const { return study().CurrentCycle(); }
  uint64_t TicksPerCycle() const { return study().Model().u64TicksPerCycle; }
  uint64_t Seed() const { return study().Model().u64Seed; }
  bool Testing() const { return study().Setup().measures.bTesting; }
  bool KeepsInfections() const { return bKeepInfections; }
  unsigned Threads() const { return study().Threads(); }
  const SStudyCounts& Counts() const { return study().Counts(); }
  const SStudyState& State() const { return study().State(); }
  std::string RowsText(int iFile) const { return study().RowsText(iFile); }
  // After the end: the summary file's header and row.
  std::string SummaryHeader() const;
  std::string SummaryRow() const;
  // The settings the study was made with, as a save keeps them ("[Section]\nKey value\n...").
  const std::string& SettingsText() const { return strSettingsText; }

 private:
  const CStudy& study() const { return *pStudy; }
  // Finish and the outputs given free; the first output that failed (code 0: none).
  SStudyError End(STUDYENDING eEnding);

  CMorvexPropertyBag bag;
  std::unique_ptr<CStudy> pStudy;
  // Its threads follow what the machine gives, as the command line's run without a window does.
  std::unique_ptr<CThreadTuner> pTuner;
  std::string strSettingsText;
  bool bKeepInfections = false;
  bool bEnded = false;
  bool bDiscarded = false;
  bool bWritesFiles = false;  // files or a save of the user's
  double dWallSeconds = 0.0;  // spent stepping
  std::atomic<bool> bStepping{false};
};

// While it lives, the study counts as being stepped (BeginStepping to EndStepping).
class CStepping {
 public:
  explicit CStepping(CPyStudy* p) : pStudy(p) { pStudy->BeginStepping(); }
  ~CStepping() { pStudy->EndStepping(); }
  CStepping(const CStepping&) = delete;
  CStepping& operator=(const CStepping&) = delete;

 private:
  CPyStudy* pStudy;
};

// The settings a saved state at strPath was made with, as it keeps them. Throws SPyError.
std::string SavedSettingsText(const std::string& strPath);
