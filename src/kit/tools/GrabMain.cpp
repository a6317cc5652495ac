// morvex-grab's command line.
//   morvex-grab [--display D] (--title PREFIX | --id ID) [--wait SECONDS] [--info] [--out FILE]
//               [--key KEYSYM | --wheel X,Y,STEPS | --drag X0,Y0,X1,Y1]... [--close]
// --info prints "id 0x...", "title ...", "size W H" lines; --out writes the window's picture as
// PNG, or PPM when FILE ends in ".ppm"; --key sends a key press (an X key symbol name such as
// space, plus, minus, o, s, q, Escape), --wheel turns the mouse wheel STEPS notches at (X, Y)
// (negative: towards the user), --drag drags with the left button; all in order; --close sends the
// window manager's close request.
// Exit status: 0 done, 1 no such window, 2 bad arguments, 3 no display, 4 picture not written.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Grab.h"

namespace {

struct SOptions {
  const char* pDisplay = nullptr;
  std::string strTitle;
  unsigned long ulId = 0;
  double dWaitSeconds = 0.0;
  bool bInfo = false;
  bool bClose = false;
  std::string strOut;
  // What to send, in order: "key", "wheel" or "drag", and its value.
  std::vector<std::pair<std::string, std::string>> vActions;
};

int Usage() {
  fprintf(stderr,
          "usage: morvex-grab [--display D] (--title PREFIX | --id ID) [--wait SECONDS] [--info] [--out FILE.png|.ppm]"
          " [--key KEYSYM | --wheel X,Y,STEPS | --drag X0,Y0,X1,Y1]... [--close]\n");
  return 2;
}

bool ParseOptions(int argc, char** argv, SOptions* pOptions) {
  for (int i = 1; i < argc; ++i) {
    const std::string strArg = argv[i];
    const bool bHasValue = i + 1 < argc;
    if (strArg == "--info") {
      pOptions->bInfo = true;
    } else if (strArg == "--close") {
      pOptions->bClose = true;
    } else if (strArg == "--display" && bHasValue) {
      pOptions->pDisplay = argv[++i];
    } else if (strArg == "--title" && bHasValue) {
      pOptions->strTitle = argv[++i];
    } else if (strArg == "--id" && bHasValue) {
      pOptions->ulId = strtoul(argv[++i], nullptr, 0);
    } else if (strArg == "--wait" && bHasValue) {
      pOptions->dWaitSeconds = strtod(argv[++i], nullptr);
    } else if (strArg == "--out" && bHasValue) {
      pOptions->strOut = argv[++i];
    } else if ((strArg == "--key" || strArg == "--wheel" || strArg == "--drag") && bHasValue) {
      pOptions->vActions.emplace_back(strArg.substr(2), argv[++i]);
    } else {
      return false;
    }
  }
  return !pOptions->strTitle.empty() || pOptions->ulId != 0;
}

bool EndsWith(const std::string& s, const std::string& strEnd) {
  return s.size() >= strEnd.size() && s.compare(s.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
}

// Looks for the window until it is there or the wait is over.
bool Locate(morvex_grab::CGrabDisplay& display, const SOptions& options, morvex_grab::SWindowInfo* pInfo) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.dWaitSeconds);
  while (true) {
    const bool bFound =
        options.ulId != 0 ? display.Describe(options.ulId, pInfo) : display.Find(options.strTitle, pInfo);
    if (bFound || std::chrono::steady_clock::now() >= deadline) return bFound;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Whole numbers separated by commas, exactly uCount of them.
bool Numbers(const std::string& strText, size_t uCount, std::vector<int>* pNumbers) {
  pNumbers->clear();
  const char* p = strText.c_str();
  while (*p != '\0') {
    char* pEnd = nullptr;
    const long l = strtol(p, &pEnd, 10);
    if (pEnd == p || (*pEnd != ',' && *pEnd != '\0')) return false;
    pNumbers->push_back(static_cast<int>(l));
    p = *pEnd == ',' ? pEnd + 1 : pEnd;
  }
  return pNumbers->size() == uCount;
}

bool Send(morvex_grab::CGrabDisplay& display, unsigned long ulId, const std::string& strWhat,
          const std::string& strValue) {
  std::vector<int> v;
  if (strWhat == "key") return display.PressKey(ulId, strValue);
  if (strWhat == "wheel") return Numbers(strValue, 3, &v) && display.Wheel(ulId, v[0], v[1], v[2]);
  return Numbers(strValue, 4, &v) && display.Drag(ulId, v[0], v[1], v[2], v[3]);
}

}  // namespace

int main(int argc, char** argv) {
  SOptions options;
  if (!ParseOptions(argc, argv, &options)) return Usage();
  morvex_grab::CGrabDisplay display;
  if (!display.Open(options.pDisplay)) {
    fprintf(stderr, "morvex-grab: cannot open the X display\n");
    return 3;
  }
  morvex_grab::SWindowInfo info;
  if (!Locate(display, options, &info)) {
    fprintf(stderr, "morvex-grab: no such window\n");
    return 1;
  }
  if (options.bInfo) {
    printf("id 0x%lx\ntitle %s\nsize %d %d\n", info.ulId, info.strTitle.c_str(), info.iWidth, info.iHeight);
    fflush(stdout);
  }
  if (!options.strOut.empty()) {
    morvex_grab::SPicture picture;
    const bool bWritten = display.Read(info.ulId, &picture) &&
                          (EndsWith(options.strOut, ".ppm") ? morvex_grab::WritePpm(options.strOut, picture)
                                                            : morvex_grab::WritePng(options.strOut, picture));
    if (!bWritten) {
      fprintf(stderr, "morvex-grab: the picture could not be read or written to %s\n", options.strOut.c_str());
      return 4;
    }
  }
  for (const auto& action : options.vActions) {
    if (!Send(display, info.ulId, action.first, action.second)) {
      fprintf(stderr, "morvex-grab: cannot send --%s %s\n", action.first.c_str(), action.second.c_str());
      return 2;
    }
  }
  if (options.bClose && !display.RequestClose(info.ulId)) return 1;
  return 0;
}
