// The engine's set-up, drawing primitives and default callbacks. The window and the frame loop
// are in FrameLoop.cpp.
#include "kit/PixelGameEngine.h"

#include "kit/DrawTarget.h"
#include "kit/EngineImpl.h"
#include "kit/X11Window.h"

namespace olc {

PixelGameEngine::PixelGameEngine() : pImpl(new Impl) {}
PixelGameEngine::~PixelGameEngine() = default;

rcode PixelGameEngine::Construct(int32_t screen_w, int32_t screen_h, int32_t pixel_w, int32_t pixel_h, bool full_screen,
                                 bool /*vsync*/, bool /*cohesion*/) {
  if (pixel_w != 1 || pixel_h != 1 || full_screen) return FAIL;
  return pImpl->target.Resize(screen_w, screen_h) ? OK : FAIL;
}

bool PixelGameEngine::OnUserCreate() { return false; }
bool PixelGameEngine::OnUserUpdate(float) { return false; }
bool PixelGameEngine::OnUserDestroy() { return true; }
void PixelGameEngine::OnKeyPressed(Key) {}
void PixelGameEngine::OnMouse(const MouseEvent&) {}
std::string PixelGameEngine::FrameRateTitle(int iFramesLastSecond) {
  return sWindowTitle + " - " + sAppName + " - FPS: " + std::to_string(iFramesLastSecond);
}
void PixelGameEngine::OnTextEntryComplete(const std::string&) {}
bool PixelGameEngine::OnConsoleCommand(const std::string&) { return false; }
bool PixelGameEngine::Draw(int32_t x, int32_t y, Pixel p) { return pImpl->target.Draw(x, y, p); }
rcode PixelGameEngine::olc_ConfigureSystem() { return OK; }

void PixelGameEngine::Clear(Pixel p) { pImpl->target.Clear(p); }
void PixelGameEngine::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, Pixel p) {
  pImpl->target.FillRect(x, y, w, h, p);
}
void PixelGameEngine::FillCircle(int32_t x, int32_t y, int32_t radius, Pixel p) {
  pImpl->target.FillCircle(x, y, radius, p);
}

void PixelGameEngine::FillCircles(const Disc* pDiscs, size_t uCount) { pImpl->target.FillCircles(pDiscs, uCount); }

int32_t PixelGameEngine::ScreenWidth() const { return pImpl->target.Width(); }
int32_t PixelGameEngine::ScreenHeight() const { return pImpl->target.Height(); }
Pixel PixelGameEngine::GetDrawTargetPixel(int32_t x, int32_t y) const { return pImpl->target.Get(x, y); }
uint32_t* PixelGameEngine::GetDrawTargetData() { return pImpl->target.MutableData(); }

void PixelGameEngine::AllowSharedMemory(bool bAllow) { CX11Window::AllowSharedMemory(bAllow); }

}  // namespace olc
