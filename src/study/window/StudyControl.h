// CStudyControl: what the window (or a signal) asks of a running study: pause, speed, stop, the
// part of the country to show; and what the run tells back (its end). The flags are atomics read
// and written without a lock; mtxView guards the view rect for one read or write.
// Threads: any.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "study/window/ViewRect.h"

class CStudyControl {
 public:
  explicit CStudyControl(double dSpeed) : dTicksPerSecond(dSpeed) {}

  void SetPaused(bool b) { bPaused.store(b); }
  bool Paused() const { return bPaused.load(); }
  // Ticks per real second; 0: as fast as the engine goes.
  void SetSpeed(double d) { dTicksPerSecond.store(d); }
  double Speed() const { return dTicksPerSecond.load(); }
  // The run ends at the end of the current tick (or, in a long tick, at the end of the one before).
  void RequestStop() { bStop.store(true); }
  bool StopRequested() const { return bStop.load(); }
  // The stop as a flag, for the engine to abandon a long tick by.
  const std::atomic<bool>* StopFlag() const { return &bStop; }
  // Set by the run once it has ended and written its files.
  void MarkEnded() { bEnded.store(true); }
  bool Ended() const { return bEnded.load(); }

  // The view the window shows now; the engine makes its frames for it. Each change counts up the
  // version, so the engine can tell a new view from the one it made its last frame for.
  void SetViewRect(const SViewRect& rect) {
    std::lock_guard<std::mutex> lock(mtxView);
    viewRect = rect;
    u64ViewVersion.fetch_add(1);
  }
  SViewRect ViewRect(uint64_t* pVersion) const {
    std::lock_guard<std::mutex> lock(mtxView);
    *pVersion = u64ViewVersion.load();
    return viewRect;
  }
  uint64_t ViewVersion() const { return u64ViewVersion.load(); }

 private:
  std::atomic<bool> bPaused{false};
  std::atomic<double> dTicksPerSecond;
  std::atomic<bool> bStop{false};
  std::atomic<bool> bEnded{false};
  mutable std::mutex mtxView;
  SViewRect viewRect;
  std::atomic<uint64_t> u64ViewVersion{0};
};
