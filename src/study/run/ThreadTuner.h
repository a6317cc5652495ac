// CThreadTuner: how many threads a study run's ticks use when it runs as fast as it can. A tick
// gives the same result on any number of threads, so the count may change at any tick; what
// changes is the speed. On a quiet machine all the threads given are fastest; beside other busy
// processes a tick's threads wait for each other at every step whenever the machine has put one
// of them aside, and fewer threads may go faster. So now and then the tuner tries half as many
// (or twice as many, up to the most given) for a short window of ticks, compares their time per
// tick with that of the window just before, and keeps the faster. A try that loses waits twice as
// long before the next one, so a quiet machine pays next to nothing for it.
// Threads: the study run's thread only.
#pragma once

#include <cstdint>

class CThreadTuner {
 public:
  // uMost: the threads given (at least 1).
  explicit CThreadTuner(unsigned uMost);

  // The threads for the next tick.
  unsigned Threads() const { return uCurrent; }
  // The wall seconds the last tick took (with Threads() threads), and the time it ended.
  void TickTook(double dSeconds, double dNow);

  // Windows shorter than this are not compared; the first try waits this long, later ones twice
  // as long as the one before after each try that lost, at most MAX_WAIT_SECONDS.
  static constexpr double WINDOW_SECONDS = 0.1;
  static constexpr double FIRST_WAIT_SECONDS = 0.25;
  static constexpr double MAX_WAIT_SECONDS = 8.0;
  // A try must be this much faster to be kept.
  static constexpr double MARGIN = 0.9;

 private:
  enum PHASE { PHASE_RUN, PHASE_BEFORE, PHASE_TRY };

  void StartTry(double dNow);
  void EndTry(double dNow);

  const unsigned uMost;
  unsigned uCurrent;
  unsigned uTried = 0;
  PHASE ePhase = PHASE_RUN;
  double dNextTryAt = -1.0;  // set by the first tick
  double dWait = FIRST_WAIT_SECONDS;
  bool bTryFewer = true;  // which way the next try goes
  // The window being measured: its ticks and their seconds.
  uint64_t u64WindowTicks = 0;
  double dWindowSeconds = 0.0;
  uint64_t u64BeforeTicks = 0;
  double dBeforeSeconds = 0.0;
};
