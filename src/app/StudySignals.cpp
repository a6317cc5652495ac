#include "app/StudySignals.h"

#include <signal.h>

#include <atomic>

namespace {

std::atomic<int> g_iSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "written by a signal handler");

void NoteSignal(int iSignal) {
  int iNone = 0;
  g_iSignal.compare_exchange_strong(iNone, iSignal);
}

}  // namespace

void InstallStudySignalHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StudySignal() { return g_iSignal.load(); }
