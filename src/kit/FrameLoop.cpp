// Start and the frame loop. Start runs on the caller's thread (the view thread): it opens the
// window, runs the loop on the engine thread, and closes the window after joining it. The window
// is used by one thread at a time, handed over by the thread start and the join.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "kit/EngineImpl.h"
#include "kit/X11Window.h"

namespace olc {

rcode PixelGameEngine::Start() {
  const CDrawTarget& target = pImpl->target;
  if (target.Data() == nullptr) {
    fprintf(stderr, "Morvex: the screen was not set up, no window is opened\n");
    return FAIL;
  }
  CX11Window window;
  if (!window.Open(target.Width(), target.Height(), sWindowTitle, bMouseInput)) return FAIL;
  bool bLost = false;
  std::thread engine([this, &window, &bLost] {
    RunFrameLoop(window);
    // A lost connection leaves the display usable only by the thread that met it: this one.
    bLost = window.ConnectionLost();
    if (bLost) window.Close();
  });
  engine.join();
  window.Close();
  return bLost ? FAIL : OK;
}

void PixelGameEngine::RunFrameLoop(CX11Window& window) {
  using Clock = std::chrono::steady_clock;
  const CDrawTarget& target = pImpl->target;
  if (OnUserCreate()) {
    window.Present(target.Data());
    Clock::time_point tLast = Clock::now();
    Clock::time_point tTitle = tLast;
    int iFrames = 0;
    const Clock::duration frameMinimum =
        iFrameRateLimit > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / iFrameRateLimit
                            : Clock::duration::zero();
    while (!window.CloseRequested()) {
      for (Key key : window.TakeKeys()) OnKeyPressed(key);
      for (const MouseEvent& event : window.TakeMouse()) OnMouse(event);
      if (frameMinimum > Clock::duration::zero()) std::this_thread::sleep_until(tLast + frameMinimum);
      const Clock::time_point tNow = Clock::now();
      const float fElapsed = std::chrono::duration<float>(tNow - tLast).count();
      tLast = tNow;
      if (!OnUserUpdate(fElapsed)) break;
      window.Present(target.Data());
      ++iFrames;
      const Clock::time_point tShown = Clock::now();
      if (tShown - tTitle >= std::chrono::seconds(1)) {
        window.SetTitle(FrameRateTitle(iFrames));
        iFrames = 0;
        tTitle = tShown;
      }
    }
  }
  OnUserDestroy();
}

}  // namespace olc
