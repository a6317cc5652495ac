// CX11Window: the kit's one X11 window, a fixed-size picture on the screen that is replaced as a
// whole by Present. Hides every X11 type: only X11Window.cpp includes the X headers.
// Threads: one thread at a time may call it; Start opens it on the view thread, the engine thread
// uses it for the frame loop, and the view thread closes it after joining the engine thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/PixelGameEngine.h"

namespace olc {

class CX11Window {
 public:
  CX11Window();
  ~CX11Window();  // closes the window if still open
  CX11Window(const CX11Window&) = delete;
  CX11Window& operator=(const CX11Window&) = delete;

  // Opens $DISPLAY and maps a window of iWidth x iHeight that cannot be resized. On failure prints
  // one line on standard error and returns false.
  // With bMouse the window also listens to the wheel and to drags with the left button.
  bool Open(int32_t iWidth, int32_t iHeight, const std::string& strTitle, bool bMouse = false);
  void SetTitle(const std::string& strTitle);
  // Copies a whole picture of the window's size (words 0xAARRGGBB, row after row) to the window.
  // Returns once the request is sent; the server shows it while the next frame is drawn.
  void Present(const uint32_t* pPixels);
  // Handles the events that have arrived; true once the window manager asked to close the window,
  // or once the connection to the X server is lost.
  bool CloseRequested();
  // True once the connection to the X server was lost (the server ended, the display was closed):
  // nothing is shown any more and Close only frees what this side holds.
  bool ConnectionLost() const;
  // The keys pressed since the last call, in order (CloseRequested collects them).
  std::vector<Key> TakeKeys();
  // What the mouse did since the last call, in order (CloseRequested collects it).
  std::vector<MouseEvent> TakeMouse();
  void Close();

  bool UsesSharedMemory() const;

  // False makes windows opened later present with plain XPutImage even where MIT-SHM is offered.
  static void AllowSharedMemory(bool bAllow);

 private:
  struct Impl;
  std::unique_ptr<Impl> pImpl;
};

}  // namespace olc
