// Test helpers around build/morvex-grab: a window's title and size, its picture, a close request.
// Header only, so the kit and view tests can both use it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/TestSupport.h"

namespace morvex_test {

inline std::string GrabToolPath() {
  const std::string strProgram = MORVEX_BINARY;
  return strProgram.substr(0, strProgram.rfind('/') + 1) + "morvex-grab";
}

inline SRunResult RunGrab(const std::string& strDisplay, std::vector<std::string> vArgs, double dTimeout = 30.0) {
  vArgs.insert(vArgs.begin(), {GrabToolPath(), "--display", strDisplay});
  return RunProgram(vArgs, "/tmp", dTimeout);
}

struct SGrabInfo {
  bool bFound = false;
  std::string strTitle;
  int iWidth = 0;
  int iHeight = 0;
};

// Title and size of the first window whose title begins with strPrefix, waiting up to dWait s.
inline SGrabInfo GrabInfo(const std::string& strDisplay, const std::string& strPrefix, double dWait = 0.0) {
  SGrabInfo info;
  const SRunResult run = RunGrab(strDisplay, {"--title", strPrefix, "--wait", std::to_string(dWait), "--info"});
  if (!run.bExited || run.iExitStatus != 0) return info;
  std::istringstream lines(run.strStdout);
  std::string strLine;
  while (std::getline(lines, strLine)) {
    if (strLine.rfind("title ", 0) == 0) info.strTitle = strLine.substr(6);
    if (strLine.rfind("size ", 0) == 0) sscanf(strLine.c_str(), "size %d %d", &info.iWidth, &info.iHeight);
  }
  info.bFound = true;
  return info;
}

struct SPpm {
  int iWidth = 0;
  int iHeight = 0;
  std::vector<uint8_t> vRgb;
  // 0xRRGGBB of (x, y)
  uint32_t At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(iWidth) + static_cast<size_t>(x)) * 3;
    return (uint32_t{vRgb[i]} << 16) | (uint32_t{vRgb[i + 1]} << 8) | vRgb[i + 2];
  }
};

// Reads the window's picture back through a PPM file in strFolder.
inline bool GrabPicture(const std::string& strDisplay, const std::string& strPrefix, const std::string& strFolder,
                        SPpm* pPicture) {
  const std::string strFile = strFolder + "/grab.ppm";
  const SRunResult run = RunGrab(strDisplay, {"--title", strPrefix, "--out", strFile});
  if (!run.bExited || run.iExitStatus != 0) return false;
  const std::string strData = ReadFile(strFile);
  int iMax = 0, iHeaderLength = 0;
  if (sscanf(strData.c_str(), "P6 %d %d %d%n", &pPicture->iWidth, &pPicture->iHeight, &iMax, &iHeaderLength) != 3) {
    return false;
  }
  const size_t uSize = static_cast<size_t>(pPicture->iWidth) * static_cast<size_t>(pPicture->iHeight) * 3;
  const size_t uStart = static_cast<size_t>(iHeaderLength) + 1;  // one white space after the maximum
  if (strData.size() < uStart + uSize) return false;
  pPicture->vRgb.assign(strData.begin() + static_cast<long>(uStart),
                        strData.begin() + static_cast<long>(uStart + uSize));
  return true;
}

// strTitle is strPrefix followed by a frame count above 0.
inline bool IsFrameRateTitle(const std::string& strTitle, const std::string& strPrefix) {
  if (strTitle.compare(0, strPrefix.size(), strPrefix) != 0 || strTitle.size() == strPrefix.size()) return false;
  const std::string strCount = strTitle.substr(strPrefix.size());
  return strCount[0] != '0' && strCount.find_first_not_of("0123456789") == std::string::npos;
}

// The window manager's close request to the first window whose title begins with strPrefix.
// Sends the window key presses, in order (X key symbol names: space, plus, o, Escape ...).
inline bool GrabKeys(const std::string& strDisplay, const std::string& strPrefix,
                     const std::vector<std::string>& vKeys) {
  std::vector<std::string> vArgs = {"--title", strPrefix};
  for (const std::string& strKey : vKeys) vArgs.insert(vArgs.end(), {"--key", strKey});
  const SRunResult run = RunGrab(strDisplay, vArgs);
  return run.bExited && run.iExitStatus == 0;
}

// Sends the window what the mouse does, in order: {"wheel", "X,Y,STEPS"} or {"drag", "X0,Y0,X1,Y1"}
// (and {"key", KEYSYM}).
inline bool GrabSend(const std::string& strDisplay, const std::string& strPrefix,
                     const std::vector<std::pair<std::string, std::string>>& vActions) {
  std::vector<std::string> vArgs = {"--title", strPrefix};
  for (const auto& action : vActions) vArgs.insert(vArgs.end(), {"--" + action.first, action.second});
  const SRunResult run = RunGrab(strDisplay, vArgs);
  return run.bExited && run.iExitStatus == 0;
}

inline bool GrabClose(const std::string& strDisplay, const std::string& strPrefix) {
  const SRunResult run = RunGrab(strDisplay, {"--title", strPrefix, "--close"});
  return run.bExited && run.iExitStatus == 0;
}

}  // namespace morvex_test
