// SVideoSetup: what a video file is to be: its name, format, picture size and rate. Plain data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "study/model/VideoSettings.h"

struct SVideoSetup {
  std::string strPath;
  VIDEOFORMAT eFormat = VIDEO_MP4;
  int iWidth = 0;  // the pictures' size
  int iHeight = 0;
  int iFramesPerSecond = 30;
  std::vector<uint32_t> vKeepColours;  // GIF: colours that are always in the palette
  int iEncoderThreads = 0;             // H.264, VP9: the encoder's threads; 0: as many as it likes
};
