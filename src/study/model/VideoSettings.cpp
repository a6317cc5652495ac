#include "study/model/VideoSettings.h"

#include <algorithm>
#include <cctype>

#include "study/model/SettingText.h"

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

bool IsVideoKey(const std::string& strKey) {
  return strKey == "Video" || strKey == "VideoTicks" || strKey == "VideoRate" || strKey == "VideoPanel";
}

bool StoreVideoKey(const std::string& strKey, const std::string& strValue, SVideoSettings* p, const char** pWhy) {
  if (strKey == "Video") {
    *pWhy = "must be a file name ending in .mp4, .webm or .gif";
    p->strPath = strValue;
    p->eFormat = VideoFormatOf(strValue);
    return p->eFormat != VIDEO_NONE;
  }
  if (strKey == "VideoTicks") {
    *pWhy = "must be a whole number of ticks per frame, at least 1";
    return ParseUnsigned(strValue, &p->u64TicksPerFrame) && p->u64TicksPerFrame >= 1;
  }
  if (strKey == "VideoRate") {
    *pWhy = "must be a whole number of frames per second from 1 to 120";
    uint64_t u64Rate = 0;
    if (!ParseUnsigned(strValue, &u64Rate) || u64Rate < 1 || u64Rate > VIDEO_MAX_RATE) return false;
    p->iFramesPerSecond = static_cast<int>(u64Rate);
    return true;
  }
  *pWhy = "must be on, off, 1 or 0";
  return ParseSwitch(strValue, &p->bPanel);
}

bool CheckVideoSettings(const SVideoSettings& video, std::string* pKey, const char** pWhy) {
  if (video.eFormat != VIDEO_GIF || video.iFramesPerSecond <= GIF_MAX_RATE) return true;
  *pKey = "VideoRate";
  *pWhy = "a GIF shows at most 50 frames a second";
  return false;
}
