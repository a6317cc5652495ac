// Morvex's own small window kit: a square CPU draw target, the drawing primitives the view uses,
// and an X11 window with a frame loop on its own engine thread. Only this folder includes X11.
//
// Threads: Construct and the drawing primitives may be called from any one thread at a time; in a
// run Start() is called on the view thread and then calls OnUserCreate / OnUserUpdate on the
// kit's engine thread, which is the only thread that draws while the loop runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace olc {

struct Pixel {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr Pixel() = default;
  constexpr Pixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) : r(red), g(green), b(blue), a(alpha) {}
  constexpr bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  constexpr bool operator!=(const Pixel& o) const { return !(*this == o); }
};

constexpr Pixel WHITE(255, 255, 255);
constexpr Pixel BLACK(0, 0, 0);
constexpr Pixel DARK_YELLOW(128, 128, 0);
constexpr Pixel DARK_CYAN(0, 128, 128);
constexpr Pixel GREEN(0, 255, 0);
constexpr Pixel RED(255, 0, 0);
constexpr Pixel GREY(192, 192, 192);

enum rcode { FAIL = 0, OK = 1 };

class PixelGameEngine {
 public:
  PixelGameEngine();
  virtual ~PixelGameEngine();
  PixelGameEngine(const PixelGameEngine&) = delete;
  PixelGameEngine& operator=(const PixelGameEngine&) = delete;

  // Sets up the screen and a CPU draw target of screen_w x screen_h; opens nothing.
  // FAIL for a size or pixel size <= 0.
  rcode Construct(int32_t screen_w, int32_t screen_h, int32_t pixel_w, int32_t pixel_h, bool full_screen = false,
                  bool vsync = false, bool cohesion = false);
  // Opens the window and runs the frame loop on the engine thread until a callback returns false
  // or the window is closed; then closes the window. FAIL when no window can be opened.
  rcode Start();

  virtual bool OnUserCreate();
  virtual bool OnUserUpdate(float fElapsedTime);
  virtual bool OnUserDestroy();
  virtual void OnTextEntryComplete(const std::string& sText);
  virtual bool OnConsoleCommand(const std::string& sCommand);
  virtual bool Draw(int32_t x, int32_t y, Pixel p);
  virtual rcode olc_ConfigureSystem();

  void Clear(Pixel p);
  void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, Pixel p);
  void FillCircle(int32_t x, int32_t y, int32_t radius, Pixel p);

  int32_t ScreenWidth() const;
  int32_t ScreenHeight() const;
  // The draw target's pixel at (x, y); BLACK outside the screen. For tests and pictures.
  Pixel GetDrawTargetPixel(int32_t x, int32_t y) const;

  // Shown in the window title once a second.
  std::string sAppName;

 private:
  struct Impl;
  std::unique_ptr<Impl> pImpl;
};

}  // namespace olc
