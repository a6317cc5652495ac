// CVideoWriter: a video written on a thread of its own, so that encoding runs beside the run that
// makes the pictures. The run hands over pictures of words 0xAARRGGBB; a few wait in a queue, and
// when it is full the run waits for the encoder (no picture is ever dropped). A file that cannot
// be written stops the video there: later pictures are refused and Close says what failed.
// Threads: Open, AddFrame, AddPrepared and Close on one thread at a time (the run's, or its
// video's drawers' in turn); Prepare on any; the encoder (CVideoEncoder) but for Prepare only on
// the writer's own. mtxQueue guards vQueued, vFree, bClosing and strProblem; bFailed is an
// atomic, read without the lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "study/video/VideoEncoder.h"
#include "study/video/VideoOutput.h"

class CVideoWriter : public CVideoOutput {
 public:
  // Pictures that may wait for the encoder: a few for each of the drawers that hand them over in
  // turn, so that one drawing a slow frame does not leave the encoder idle.
  static constexpr size_t QUEUE_LENGTH = 8;

  CVideoWriter() = default;
  ~CVideoWriter() override;  // closes the video if it is still open
  CVideoWriter(const CVideoWriter&) = delete;
  CVideoWriter& operator=(const CVideoWriter&) = delete;

  // Creates the file (see CVideoEncoder::Open for the codes) and starts the writer's thread.
  long Open(const SVideoSetup& setup, std::string* pProblem) override;
  // Prepares the picture (the setup's size) for the encoder into the queue, waiting while the
  // queue is full; false once the file could not be written (the picture is dropped).
  bool AddFrame(const uint32_t* pPixels) override;
  void Prepare(const uint32_t* pPixels, std::vector<uint8_t>* pPrepared) const override {
    encoder.Prepare(pPixels, pPrepared);
  }
  bool AddPrepared(std::vector<uint8_t>* pPrepared) override;
  // Encodes every picture still queued, ends the file and stops the thread; 0, or
  // STUDY_FILE_WRITE with *pProblem when the file could not be written. Once only.
  long Close(std::string* pProblem) override;

  bool Failed() const override { return bFailed.load(); }
  // What could not be written, once Failed().
  std::string Problem() override;
  uint64_t FramesWritten() const { return u64Written.load(); }

 private:
  void EncodeQueued();

  CVideoEncoder encoder;
  std::thread writerThread;
  std::mutex mtxQueue;
  std::condition_variable cvQueued;          // a picture was queued, or the end asked for
  std::condition_variable cvFree;            // a picture was encoded, or the writing failed
  std::deque<std::vector<uint8_t>> vQueued;  // pictures prepared for the encoder
  std::vector<std::vector<uint8_t>> vFree;   // buffers to use again
  bool bClosing = false;
  std::string strProblem;
  std::atomic<bool> bFailed{false};
  std::atomic<uint64_t> u64Written{0};
};
