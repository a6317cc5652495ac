// What the chart tests read back from a written chart: a PNG's size and pixels, an SVG's tag
// structure and the colours of its stroked paths.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "study/model/StatusPalette.h"

namespace morvex_test {

struct SPicture {
  bool bOk = false;
  int iWidth = 0;
  int iHeight = 0;
  std::vector<uint32_t> vPixels;  // 0xRRGGBB, row after row
};

inline SPicture LoadPng(const std::string& strPath) {
  SPicture picture;
  cairo_surface_t* pSurface = cairo_image_surface_create_from_png(strPath.c_str());
  if (cairo_surface_status(pSurface) == CAIRO_STATUS_SUCCESS) {
    picture.bOk = true;
    picture.iWidth = cairo_image_surface_get_width(pSurface);
    picture.iHeight = cairo_image_surface_get_height(pSurface);
    const unsigned char* pData = cairo_image_surface_get_data(pSurface);
    const int iStride = cairo_image_surface_get_stride(pSurface);
    for (int y = 0; y < picture.iHeight; ++y) {
      const uint32_t* pRow = reinterpret_cast<const uint32_t*>(pData + static_cast<size_t>(y) * iStride);
      for (int x = 0; x < picture.iWidth; ++x) picture.vPixels.push_back(pRow[x] & 0xFFFFFF);
    }
  }
  cairo_surface_destroy(pSurface);
  return picture;
}

inline size_t CountColour(const SPicture& picture, const SRgb& rgb) {
  const uint32_t uWanted = (uint32_t{rgb.r} << 16) | (uint32_t{rgb.g} << 8) | rgb.b;
  size_t uCount = 0;
  for (uint32_t uPixel : picture.vPixels) uCount += uPixel == uWanted;
  return uCount;
}

using RgbKey = std::tuple<int, int, int>;

// How many paths of the SVG are stroked in each colour (Cairo writes "stroke:rgb(r%,g%,b%)").
inline std::map<RgbKey, int> StrokeColours(const std::string& strSvg) {
  std::map<RgbKey, int> counts;
  const std::regex stroke(R"(stroke:rgb\(([0-9.]+)%,([0-9.]+)%,([0-9.]+)%\))");
  for (std::sregex_iterator it(strSvg.begin(), strSvg.end(), stroke), end; it != end; ++it) {
    auto channel = [&](int i) { return static_cast<int>(std::lround(std::stod((*it)[i].str()) * 2.55)); };
    ++counts[{channel(1), channel(2), channel(3)}];
  }
  return counts;
}

// True when every element is closed in order and the one root element is <svg>: comments,
// the XML declaration and self-closing tags aside.
inline bool TagsBalance(const std::string& strXml) {
  std::vector<std::string> vOpen;
  int iRoots = 0;
  for (size_t i = strXml.find('<'); i != std::string::npos; i = strXml.find('<', i + 1)) {
    const size_t uEnd = strXml.find('>', i);
    if (uEnd == std::string::npos) return false;
    const std::string strTag = strXml.substr(i + 1, uEnd - i - 1);
    if (strTag.empty() || strTag[0] == '?' || strTag[0] == '!') continue;
    const std::string strName = strTag.substr(strTag[0] == '/', strTag.find_first_of(" \t\n/", 1) - (strTag[0] == '/'));
    if (strTag[0] == '/') {
      if (vOpen.empty() || vOpen.back() != strName) return false;
      vOpen.pop_back();
    } else if (strTag.back() != '/') {
      if (vOpen.empty() && (++iRoots > 1 || strName != "svg")) return false;
      vOpen.push_back(strName);
    }
  }
  return vOpen.empty() && iRoots == 1;
}

}  // namespace morvex_test
