// CVideoOutput: what a run sees of a video being written (CVideoWriter behind it). The writer and
// FFmpeg's libraries live in a module that only a run with a video loads (see VideoLibrary.h), so
// the run calls it through this class alone.
// Threads: as CVideoWriter: Open, AddFrame, AddPrepared and Close on one thread at a time, in the
// order of the frames; Prepare, Failed and Problem on any, several at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "study/video/VideoSetup.h"

class CVideoOutput {
 public:
  virtual ~CVideoOutput() = default;
  // Creates the file and starts the writer's thread; 0, or the code of what failed with *pProblem.
  virtual long Open(const SVideoSetup& setup, std::string* pProblem) = 0;
  // Hands over a picture of the setup's size (words 0xAARRGGBB), waiting while the writer is
  // behind; false once the file could not be written.
  virtual bool AddFrame(const uint32_t* pPixels) = 0;
  // The same in two steps, so that pictures drawn on several threads are prepared on them at once:
  // a picture made ready for the encoder into *pPrepared (its room used again), then handed over,
  // waiting while the writer is behind; *pPrepared then holds a spare buffer, and false once the
  // file could not be written.
  virtual void Prepare(const uint32_t* pPixels, std::vector<uint8_t>* pPrepared) const = 0;
  virtual bool AddPrepared(std::vector<uint8_t>* pPrepared) = 0;
  // Every picture written, the file ended; 0, or STUDY_FILE_WRITE with *pProblem. Once only.
  virtual long Close(std::string* pProblem) = 0;
  virtual bool Failed() const = 0;
  virtual std::string Problem() = 0;  // what could not be written, once Failed()
};
