// The video's module, libmorvex-video.so: the writer and FFmpeg's libraries, loaded only by a run
// that asks for a video. Linked into the program, those libraries would add some 20 MB to every
// run's memory, video or not. The module is looked for beside the program (the build folder),
// then in the installed program's library folder (MORVEX_VIDEO_MODULE_DIR, relative to the
// program's folder).
// Threads: any; the module is loaded once, under a lock.
#pragma once

#include <memory>
#include <string>

#include "study/model/VideoSettings.h"
#include "study/video/VideoOutput.h"

class CVideoLibrary {
 public:
  // Whether the installed FFmpeg has the format's encoder; if not, or when the module cannot be
  // loaded, *pWhy says why ("this FFmpeg has no VP9 encoder (libvpx-vp9)").
  static bool HasEncoder(VIDEOFORMAT eFormat, std::string* pWhy);
  // A writer not yet open; null with *pProblem when the module cannot be loaded.
  static std::unique_ptr<CVideoOutput> MakeWriter(std::string* pProblem);
};
