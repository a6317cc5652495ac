#include "study/model/VideoSettings.h"

#include <algorithm>
#include <cctype>

namespace {

bool EndsWithNoCase(const std::string& strText, const std::string& strEnding) {
  if (strText.size() <= strEnding.size()) return false;
  return std::equal(strEnding.rbegin(), strEnding.rend(), strText.rbegin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

VIDEOFORMAT VideoFormatOf(const std::string& strPath) {
  for (VIDEOFORMAT eFormat : {VIDEO_MP4, VIDEO_WEBM, VIDEO_GIF}) {
    if (EndsWithNoCase(strPath, std::string(".") + VideoEnding(eFormat))) return eFormat;
  }
  return VIDEO_NONE;
}

const char* VideoEnding(VIDEOFORMAT eFormat) {
  switch (eFormat) {
    case VIDEO_MP4:
      return "mp4";
    case VIDEO_WEBM:
      return "webm";
    case VIDEO_GIF:
      return "gif";
    default:
      return "";
  }
}

bool StoreVideoPath(const std::string& strPath, SVideoSettings* p) {
  p->strPath = strPath;
  p->eFormat = VideoFormatOf(strPath);
  return p->eFormat != VIDEO_NONE;
}

bool CheckVideoSettings(const SVideoSettings& video, std::string* pKey, const char** pWhy) {
  if (video.eFormat != VIDEO_GIF || video.iFramesPerSecond <= GIF_MAX_RATE) return true;
  *pKey = "VideoRate";
  *pWhy = "a GIF shows at most 50 frames a second";
  return false;
}
