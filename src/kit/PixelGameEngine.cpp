// The window kit. Not built yet: only what the program needs to link.
#include "kit/PixelGameEngine.h"

namespace olc {

struct PixelGameEngine::Impl {};

PixelGameEngine::PixelGameEngine() : pImpl(new Impl) {}
PixelGameEngine::~PixelGameEngine() = default;
rcode PixelGameEngine::Construct(int32_t, int32_t, int32_t, int32_t, bool, bool, bool) { return OK; }
rcode PixelGameEngine::Start() { return OK; }
bool PixelGameEngine::OnUserCreate() { return false; }
bool PixelGameEngine::OnUserUpdate(float) { return false; }
bool PixelGameEngine::OnUserDestroy() { return true; }
void PixelGameEngine::OnTextEntryComplete(const std::string&) {}
bool PixelGameEngine::OnConsoleCommand(const std::string&) { return false; }
bool PixelGameEngine::Draw(int32_t, int32_t, Pixel) { return false; }
rcode PixelGameEngine::olc_ConfigureSystem() { return OK; }
void PixelGameEngine::Clear(Pixel) {}
void PixelGameEngine::FillRect(int32_t, int32_t, int32_t, int32_t, Pixel) {}
void PixelGameEngine::FillCircle(int32_t, int32_t, int32_t, Pixel) {}
int32_t PixelGameEngine::ScreenWidth() const { return 0; }
int32_t PixelGameEngine::ScreenHeight() const { return 0; }
Pixel PixelGameEngine::GetDrawTargetPixel(int32_t, int32_t) const { return BLACK; }

}  // namespace olc
