// The entry points of libmorvex-video.so, the module that holds the video's writer and FFmpeg's
// libraries; VideoLibrary.cpp finds them by these names. Plain C names, C++ types: the module is
// built with the program, by the same compiler.
#include "study/video/VideoEncoder.h"
#include "study/video/VideoWriter.h"

extern "C" {

__attribute__((visibility("default"))) bool MorvexVideoHasEncoder(VIDEOFORMAT eFormat, std::string* pWhy) {
  return CVideoEncoder::HasEncoder(eFormat, pWhy);
}

__attribute__((visibility("default"))) CVideoOutput* MorvexVideoMakeWriter() { return new CVideoWriter; }
}
