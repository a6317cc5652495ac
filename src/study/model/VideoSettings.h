// The video of a study run as its settings ask for it (Video, VideoTicks, VideoRate and VideoPanel
// of the Study section, which the register of settings reads): which file, which format its name's ending names, how
// many ticks a frame stands for, how many frames a second it plays, and whether the panel is in the picture. Pure
// functions; any thread.
#pragma once

#include <cstdint>
#include <string>

enum VIDEOFORMAT { VIDEO_NONE, VIDEO_MP4, VIDEO_WEBM, VIDEO_GIF };

struct SVideoSettings {
  std::string strPath;  // empty: no video
  VIDEOFORMAT eFormat = VIDEO_NONE;
  uint64_t u64TicksPerFrame = 2;
  int iFramesPerSecond = 30;
  bool bPanel = true;
};

// The fastest rate of a video, and of a GIF, whose frames last whole hundredths of a second (and
// which browsers slow down below two).
constexpr int VIDEO_MAX_RATE = 120;
constexpr int GIF_MAX_RATE = 50;

// The format that a file name's ending asks for, in any letter case (.mp4, .webm, .gif);
// VIDEO_NONE for any other name.
VIDEOFORMAT VideoFormatOf(const std::string& strPath);
// The usual ending of a format, without its dot ("mp4"); "" for VIDEO_NONE.
const char* VideoEnding(VIDEOFORMAT eFormat);

// Stores the video's file name and the format its ending names; false when it names none.
bool StoreVideoPath(const std::string& strPath, SVideoSettings* pVideo);

// What the keys say together: false with the key at fault and the reason when they do not fit
// (a GIF faster than GIF_MAX_RATE).
bool CheckVideoSettings(const SVideoSettings& video, std::string* pKey, const char** pWhy);
