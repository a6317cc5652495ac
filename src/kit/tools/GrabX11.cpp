// The X11 half of morvex-grab.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

#include "Grab.h"

namespace morvex_grab {

namespace {

// Windows may vanish while we walk the tree; such errors only mean "not this one".
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

Display* D(void* p) { return static_cast<Display*>(p); }

// An unnamed or vanished window gives an empty title.
std::string TitleOf(Display* pDisplay, Window window) {
  char* pName = nullptr;
  std::string strTitle;
  if (XFetchName(pDisplay, window, &pName) && pName != nullptr) {
    strTitle = pName;
    XFree(pName);
  }
  return strTitle;
}

// Tests the window before its children, so an outer match wins over an inner one. The root is only
// searched, not matched. A title shorter than the prefix compares unequal, and pFound is written
// only on a match.
bool FindBelow(Display* pDisplay, Window parent, const std::string& strPrefix, Window* pFound) {
  if (parent != DefaultRootWindow(pDisplay) && TitleOf(pDisplay, parent).compare(0, strPrefix.size(), strPrefix) == 0) {
    *pFound = parent;
    return true;
  }
  Window root = 0, up = 0;
  Window* pChildren = nullptr;
  unsigned int uCount = 0;
  // Fails when the window went away after its parent was listed; the search then goes on with the
  // next sibling.
  if (!XQueryTree(pDisplay, parent, &root, &up, &pChildren, &uCount)) return false;
  bool bFound = false;
  for (unsigned int i = 0; i < uCount && !bFound; ++i) bFound = FindBelow(pDisplay, pChildren[i], strPrefix, pFound);
  // Xlib allocated the list, so it is freed whether or not a child matched.
  if (pChildren != nullptr) XFree(pChildren);
  return bFound;
}

// An 8-bit channel from the bits of a visual's colour mask.
uint8_t FromMask(unsigned long ulPixel, unsigned long ulMask) {
  // An empty mask has no lowest bit, so the loop below would not end.
  if (ulMask == 0) return 0;
  int iShift = 0;
  while (((ulMask >> iShift) & 1UL) == 0) ++iShift;
  const unsigned long ulMax = ulMask >> iShift;
  // Adding half of ulMax rounds to nearest. With mask 0xF800 ulMax is 31, and a channel of 16
  // gives (16 * 255 + 15) / 31 = 132.
  return static_cast<uint8_t>((((ulPixel & ulMask) >> iShift) * 255 + ulMax / 2) / ulMax);
}

}  // namespace

CGrabDisplay::~CGrabDisplay() {
  if (pDisplay != nullptr) XCloseDisplay(D(pDisplay));
}

bool CGrabDisplay::Open(const char* pName) {
  pDisplay = XOpenDisplay(pName);
  // Xlib's default handler ends the process on an X error, so it is replaced before any window is
  // queried. The handler is process-wide.
  if (pDisplay != nullptr) XSetErrorHandler(IgnoreXError);
  return pDisplay != nullptr;
}

bool CGrabDisplay::Describe(unsigned long ulId, SWindowInfo* pInfo) {
  XWindowAttributes attributes;
  // Zero for a window that does not exist; pInfo is then left untouched and Locate can try again.
  if (!XGetWindowAttributes(D(pDisplay), ulId, &attributes)) return false;
  pInfo->ulId = ulId;
  pInfo->strTitle = TitleOf(D(pDisplay), ulId);
  pInfo->iWidth = attributes.width;
  pInfo->iHeight = attributes.height;
  return true;
}

bool CGrabDisplay::Find(const std::string& strPrefix, SWindowInfo* pInfo) {
  Window found = 0;
  if (!FindBelow(D(pDisplay), DefaultRootWindow(D(pDisplay)), strPrefix, &found)) return false;
  // The window can vanish between the search and this query, which makes Find fail as well.
  return Describe(found, pInfo);
}

bool CGrabDisplay::Read(unsigned long ulId, SPicture* pPicture) {
  SWindowInfo info;
  if (!Describe(ulId, &info)) return false;
  // The server refuses this for a window that is unmapped or reaches off the screen; the result is
  // then null.
  XImage* pImage = XGetImage(D(pDisplay), ulId, 0, 0, static_cast<unsigned>(info.iWidth),
                             static_cast<unsigned>(info.iHeight), AllPlanes, ZPixmap);
  if (pImage == nullptr) return false;
  pPicture->iWidth = info.iWidth;
  pPicture->iHeight = info.iHeight;
  pPicture->vRgb.resize(static_cast<size_t>(info.iWidth) * static_cast<size_t>(info.iHeight) * 3);
  uint8_t* pOut = pPicture->vRgb.data();
  for (int y = 0; y < info.iHeight; ++y) {
    for (int x = 0; x < info.iWidth; ++x) {
      const unsigned long ulPixel = XGetPixel(pImage, x, y);
      *pOut++ = FromMask(ulPixel, pImage->red_mask);
      *pOut++ = FromMask(ulPixel, pImage->green_mask);
      *pOut++ = FromMask(ulPixel, pImage->blue_mask);
    }
  }
  XDestroyImage(pImage);
  return true;
}

bool CGrabDisplay::RequestClose(unsigned long ulId) {
  XEvent event;
  memset(&event, 0, sizeof(event));
  event.xclient.type = ClientMessage;
  event.xclient.window = ulId;
  event.xclient.message_type = XInternAtom(D(pDisplay), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // CX11Window::CloseRequested compares this first data word with its own atom.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(D(pDisplay), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window, whatever events
  // it selected.
  const Status sent = XSendEvent(D(pDisplay), ulId, False, NoEventMask, &event);
  XSync(D(pDisplay), False);
  return sent != 0;
}

// Turns the name into a keycode, because key events carry keycodes; the receiver maps it back to
// symbols. False for an unknown name or a symbol that no key of this keyboard has.
bool CGrabDisplay::PressKey(unsigned long ulId, const std::string& strKeySym) {
  const KeySym keySym = XStringToKeysym(strKeySym.c_str());
  if (keySym == NoSymbol) return false;
  const KeyCode keyCode = XKeysymToKeycode(D(pDisplay), keySym);
  if (keyCode == 0) return false;
  XEvent event;
  memset(&event, 0, sizeof(event));
  event.xkey.type = KeyPress;
  event.xkey.display = D(pDisplay);
  event.xkey.window = ulId;
  event.xkey.root = DefaultRootWindow(D(pDisplay));
  event.xkey.time = CurrentTime;
  event.xkey.same_screen = True;
  event.xkey.keycode = keyCode;
  // A key that needs shift on this keyboard ("plus" on most) is sent with shift held.
  event.xkey.state = XkbKeycodeToKeysym(D(pDisplay), keyCode, 0, 0) == keySym ? 0 : ShiftMask;
  const Status sent = XSendEvent(D(pDisplay), ulId, True, KeyPressMask, &event);
  // Waits until the server has handled the event, so that it is not left in the output buffer when
  // the program ends.
  XSync(D(pDisplay), False);
  return sent != 0;
}

namespace {

// A button or motion event at (iX, iY) of the window, sent as the server would send it.
bool SendPointer(Display* pDisplay, unsigned long ulId, int iType, unsigned uButton, unsigned uState, int iX, int iY,
                 long lMask) {
  XEvent event;
  memset(&event, 0, sizeof(event));
  XButtonEvent& b = event.xbutton;  // a motion event has the same fields up to the state
  b.type = iType;
  b.display = pDisplay;
  b.window = ulId;
  b.root = DefaultRootWindow(pDisplay);
  b.time = CurrentTime;
  b.same_screen = True;
  // The root coordinates simply repeat the window's; CX11Window reads only x and y.
  b.x = b.x_root = iX;
  b.y = b.y_root = iY;
  b.state = uState;
  // is_hint lies where a button event keeps its button number, so only one of them is written.
  if (iType == MotionNotify) {
    event.xmotion.is_hint = NotifyNormal;
  } else {
    b.button = uButton;
  }
  return XSendEvent(pDisplay, ulId, True, lMask, &event) != 0;
}

}  // namespace

// X reports a notch as a press and release of button 4 or 5. Steps of -2 send two such pairs for
// button 5; 0 sends nothing and succeeds.
bool CGrabDisplay::Wheel(unsigned long ulId, int iX, int iY, int iSteps) {
  const unsigned uButton = iSteps > 0 ? Button4 : Button5;
  bool bSent = true;
  for (int i = 0; i < (iSteps > 0 ? iSteps : -iSteps); ++i) {
    // Once a send fails, bSent stays false and the remaining ones are skipped.
    bSent = bSent && SendPointer(D(pDisplay), ulId, ButtonPress, uButton, 0, iX, iY, ButtonPressMask);
    bSent = bSent && SendPointer(D(pDisplay), ulId, ButtonRelease, uButton, 0, iX, iY, ButtonReleaseMask);
  }
  XSync(D(pDisplay), False);
  return bSent;
}

// The press must come first: CX11Window takes its starting point from it and ignores motion
// without it. It then adds up the differences between moves.
bool CGrabDisplay::Drag(unsigned long ulId, int iX0, int iY0, int iX1, int iY1) {
  constexpr int MOVES = 4;
  bool bSent = SendPointer(D(pDisplay), ulId, ButtonPress, Button1, 0, iX0, iY0, ButtonPressMask);
  for (int m = 1; m <= MOVES; ++m) {
    // Multiplying before dividing makes the last move land exactly on the end. From 10 to 20 the
    // moves go to 12, 15, 17 and 20.
    const int iX = iX0 + (iX1 - iX0) * m / MOVES, iY = iY0 + (iY1 - iY0) * m / MOVES;
    bSent = bSent && SendPointer(D(pDisplay), ulId, MotionNotify, 0, Button1Mask, iX, iY, Button1MotionMask);
  }
  // The state describes the buttons just before the event, so the release still has button 1 held
  // while the press above has none.
  bSent = bSent && SendPointer(D(pDisplay), ulId, ButtonRelease, Button1, Button1Mask, iX1, iY1, ButtonReleaseMask);
  XSync(D(pDisplay), False);
  return bSent;
}

}  // namespace morvex_grab
