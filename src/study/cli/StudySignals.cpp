#include "study/cli/StudySignals.h"

#include <signal.h>

#include <atomic>

#include "study/window/StudyControl.h"

namespace {

std::atomic<int> g_iSignal{0};
std::atomic<CStudyControl*> g_pControl{nullptr};
static_assert(std::atomic<int>::is_always_lock_free, "written by a signal handler");
static_assert(std::atomic<CStudyControl*>::is_always_lock_free, "read by a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "a control's stop is set by a signal handler");

void NoteSignal(int iSignal) {
  int iNone = 0;
  g_iSignal.compare_exchange_strong(iNone, iSignal);
  CStudyControl* pControl = g_pControl.load();
  if (pControl != nullptr) pControl->RequestStop();
}

}  // namespace

void InstallStudySignalHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // The summary printed at the end must not turn into the run's failure when nobody reads it.
  signal(SIGPIPE, SIG_IGN);
}

int StudySignal() { return g_iSignal.load(); }

void StopOnSignal(CStudyControl* pControl) {
  g_pControl.store(pControl);
  // A signal that came before the control was set stops it all the same.
  if (pControl != nullptr && g_iSignal.load() != 0) pControl->RequestStop();
}
