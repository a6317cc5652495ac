// CStudyControl: what the window (or a signal) asks of a running study: pause, speed, stop; and
// what the run tells back (its end). Every field is an atomic read and written without a lock.
// Threads: any.
#pragma once

#include <atomic>

class CStudyControl {
 public:
  explicit CStudyControl(double dSpeed) : dTicksPerSecond(dSpeed) {}

  void SetPaused(bool b) { bPaused.store(b); }
  bool Paused() const { return bPaused.load(); }
  // Ticks per real second; 0: as fast as the engine goes.
  void SetSpeed(double d) { dTicksPerSecond.store(d); }
  double Speed() const { return dTicksPerSecond.load(); }
  // The run ends at the end of the current tick.
  void RequestStop() { bStop.store(true); }
  bool StopRequested() const { return bStop.load(); }
  // Set by the run once it has ended and written its files.
  void MarkEnded() { bEnded.store(true); }
  bool Ended() const { return bEnded.load(); }

 private:
  std::atomic<bool> bPaused{false};
  std::atomic<double> dTicksPerSecond;
  std::atomic<bool> bStop{false};
  std::atomic<bool> bEnded{false};
};
