// morvex-grab: finds a window on an X display, tells its title and size, reads its picture back
// and writes it as PNG or PPM, sends it key presses, wheel turns and drags, or asks it to close the way a window
// manager does. For the window
// tests and for pictures of headless runs. Single-threaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvex_grab {

struct SPicture {
  int iWidth = 0;
  int iHeight = 0;
  std::vector<uint8_t> vRgb;  // 3 bytes a pixel, row after row
};

struct SWindowInfo {
  unsigned long ulId = 0;
  std::string strTitle;
  int iWidth = 0;
  int iHeight = 0;
};

class CGrabDisplay {
 public:
  CGrabDisplay() = default;
  ~CGrabDisplay();
  CGrabDisplay(const CGrabDisplay&) = delete;
  CGrabDisplay& operator=(const CGrabDisplay&) = delete;

  bool Open(const char* pName);  // null: $DISPLAY
  // The first window, depth first from the root, whose title begins with strPrefix.
  bool Find(const std::string& strPrefix, SWindowInfo* pInfo);
  bool Describe(unsigned long ulId, SWindowInfo* pInfo);
  bool Read(unsigned long ulId, SPicture* pPicture);
  // Sends the window manager's close request (WM_DELETE_WINDOW).
  bool RequestClose(unsigned long ulId);
  // Sends the window a key press of the named key (an X key symbol name: space, plus, o, Escape).
  bool PressKey(unsigned long ulId, const std::string& strKeySym);
  // Turns the wheel iSteps notches (positive: away from the user) with the pointer at (iX, iY).
  bool Wheel(unsigned long ulId, int iX, int iY, int iSteps);
  // Drags with the left button held from (iX0, iY0) to (iX1, iY1), in a few moves.
  bool Drag(unsigned long ulId, int iX0, int iY0, int iX1, int iY1);

 private:
  void* pDisplay = nullptr;  // Display*, kept out of this header
};

bool WritePng(const std::string& strPath, const SPicture& picture);
bool WritePpm(const std::string& strPath, const SPicture& picture);

}  // namespace morvex_grab
