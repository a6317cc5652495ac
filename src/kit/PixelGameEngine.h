// Morvex's own small window kit: a CPU draw target, the drawing primitives the view uses,
// and an X11 window with a frame loop on its own engine thread. Only this folder includes X11.
// Folder kit uses nothing else of Morvex.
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

// A disc for FillCircles: centre, radius and colour as a draw target word 0xAARRGGBB.
struct Disc {
  int32_t x = 0, y = 0, radius = 0;
  uint32_t uWord = 0;
};

struct Pixel {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr Pixel() = default;
  constexpr Pixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
      : r(red), g(green), b(blue), a(alpha) {}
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

// The keys the kit reports; every other key is OTHER.
enum Key { SPACE, PLUS, MINUS, O, S, Q, ESCAPE, ZERO, HOME, OTHER };

// What the mouse did in a window that asked for it: the wheel turned iSteps notches (positive:
// away from the user, "in") with the pointer at (iX, iY), or the pointer moved by (iDx, iDy) to
// (iX, iY) with the left button held (a drag; moves in a row come as one).
struct MouseEvent {
  enum TYPE { WHEEL, DRAG } eType = WHEEL;
  int32_t iX = 0, iY = 0;
  int32_t iSteps = 0;
  int32_t iDx = 0, iDy = 0;
};

class CX11Window;

class PixelGameEngine {
 public:
  PixelGameEngine();
  virtual ~PixelGameEngine();
  PixelGameEngine(const PixelGameEngine&) = delete;
  PixelGameEngine& operator=(const PixelGameEngine&) = delete;

  // Sets up the screen and a CPU draw target of screen_w x screen_h, all black; opens nothing.
  // FAIL (and the earlier set-up kept) for a side <= 0 or above 16384, a draw target that cannot
  // be allocated, a pixel size other than 1 or full screen: the kit shows one window pixel per
  // screen pixel in a window. There is never a vertical sync; cohesion has no meaning at pixel
  // size 1.
  rcode Construct(int32_t screen_w, int32_t screen_h, int32_t pixel_w, int32_t pixel_h, bool full_screen = false,
                  bool vsync = false, bool cohesion = false);
  // Opens a window of the screen size on $DISPLAY and runs the frame loop on a new engine thread:
  // OnUserCreate once, then OnUserUpdate each frame with the previous frame's seconds, the draw
  // target presented after each frame, until a callback returns false or the window manager asks
  // to close the window; then OnUserDestroy, and the window is closed. Returns when all that is
  // done: OK, or FAIL (one line on standard error) when there is no screen set up, no window can
  // be opened, or the connection to the X server was lost while the loop ran (the loop then ends
  // as if the window had been closed; the process is never ended from inside Xlib).
  rcode Start();

  // The kit's own defaults: an engine given nothing to do ends at once (OnUserCreate and
  // OnUserUpdate false); OnUserDestroy accepts the end (its result does not keep the loop going).
  virtual bool OnUserCreate();
  virtual bool OnUserUpdate(float fElapsedTime);
  virtual bool OnUserDestroy();
  // Called on the engine thread before a frame's OnUserUpdate, once for each key pressed since
  // the frame before. The default ignores keys.
  virtual void OnKeyPressed(Key key);
  // Likewise for what the mouse did, when bMouseInput was set before Start. The default ignores it.
  virtual void OnMouse(const MouseEvent& event);
  // The window's title once a second: by default "Morvex - Disease Simulator - " + sAppName +
  // " - FPS: " + the frames drawn in the last second.
  virtual std::string FrameRateTitle(int iFramesLastSecond);
  // Never called: the kit takes no text input and has no console.
  virtual void OnTextEntryComplete(const std::string& sText);
  virtual bool OnConsoleCommand(const std::string& sCommand);
  // One pixel; false when (x, y) lies outside the screen.
  virtual bool Draw(int32_t x, int32_t y, Pixel p);
  virtual rcode olc_ConfigureSystem();

  // The primitives clip at every edge; nothing is drawn before Construct.
  void Clear(Pixel p);
  // Columns x .. x+w-1, rows y .. y+h-1; nothing for w or h <= 0.
  void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, Pixel p);
  // Every pixel whose centre lies closer to (x, y) than radius + 1/2 (dx*dx + dy*dy <= r*r + r):
  // radius 0 is one pixel, 1 a 3 x 3 square, 2 a 5 x 5 square without its corners. Nothing for a
  // negative radius.
  void FillCircle(int32_t x, int32_t y, int32_t radius, Pixel p);
  // Many discs, in order, each as FillCircle draws it: the dots of a frame without a call each.
  void FillCircles(const Disc* pDiscs, size_t uCount);

  int32_t ScreenWidth() const;
  int32_t ScreenHeight() const;
  // The draw target's pixel at (x, y); BLACK outside the screen. For tests and pictures.
  Pixel GetDrawTargetPixel(int32_t x, int32_t y) const;
  // The draw target itself: ScreenWidth() x ScreenHeight() words 0xAARRGGBB, row after row, for
  // drawing with other libraries; null before Construct. Only the drawing thread may use it.
  uint32_t* GetDrawTargetData();

  // Shown in the window title once a second.
  std::string sAppName;
  // The window's title when it opens.
  std::string sWindowTitle = "Morvex - Disease Simulator";
  // Frames per second the loop does not exceed (it sleeps the rest); 0: no limit, frames follow
  // each other as fast as they are drawn.
  int iFrameRateLimit = 0;
  // The window listens to the mouse (the wheel, drags with the left button); off by default.
  bool bMouseInput = false;

  // Windows opened later present with plain XPutImage even where the server offers MIT-SHM
  // (for tests of that path and for servers whose shared memory misbehaves).
  static void AllowSharedMemory(bool bAllow);

 private:
  void RunFrameLoop(CX11Window& window);

  struct Impl;
  std::unique_ptr<Impl> pImpl;
};

}  // namespace olc
