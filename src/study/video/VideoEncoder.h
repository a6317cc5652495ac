// CVideoEncoder: a video file written through FFmpeg's libraries, frame by frame: H.264 in MP4
// (libx264), VP9 in WebM (libvpx) or GIF with one palette chosen for the whole video. Takes
// pictures of words 0xAARRGGBB, converts them (to YUV 4:2:0, BT.709, whose sides must be even:
// an odd side gets one more black column or row, at the right or the bottom; a GIF keeps the
// picture's size), encodes and muxes them. The file is written in pieces that play on their own,
// each ended at a key frame (every two seconds of video: MP4 fragments, WebM clusters; a GIF's
// every frame): a write that fails cuts the file back to its last whole piece, and a file whose
// program was killed plays up to the last piece that reached it. No thread of its own: one thread
// at a time but for Prepare, which takes a converter of its own (guarded by its own lock).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "study/video/VideoSetup.h"

class CVideoEncoder {
 public:
  CVideoEncoder();
  ~CVideoEncoder();  // frees everything; a file not closed is left as it is
  CVideoEncoder(const CVideoEncoder&) = delete;
  CVideoEncoder& operator=(const CVideoEncoder&) = delete;

  // Whether these libraries have the format's encoder; if not, *pWhy says which is missing
  // ("this FFmpeg has no VP9 encoder (libvpx-vp9)").
  static bool HasEncoder(VIDEOFORMAT eFormat, std::string* pWhy);

  // Creates the file and writes the container's header. 0; STUDY_BAD_SETTING without the encoder;
  // STUDY_FILE_CREATE when the file or the encoder cannot be made; STUDY_FILE_WRITE when the header
  // cannot be written; each with *pProblem.
  long Open(const SVideoSetup& setup, std::string* pProblem);
  // The picture (iWidth x iHeight words, row after row) as Encode takes it: for H.264 and VP9 its
  // planes Y, U and V at the coded size, the padding black, one after the other; for a GIF its
  // words; empty when there is no memory to convert it. Any threads, several at once, while
  // another encodes: converting is most of what a picture costs before the encoder.
  void Prepare(const uint32_t* pPixels, std::vector<uint8_t>* pInput) const;
  // Encodes a prepared picture (null: one Prepare left empty) as the next frame; false with
  // *pProblem when the file cannot be written.
  bool Encode(const uint8_t* pInput, std::string* pProblem);
  // Encodes what the encoder still holds, writes the container's end and closes the file; false
  // with *pProblem when that cannot be written.
  bool Close(std::string* pProblem);

  // The size of the encoded frames (even sides for YUV formats), once open.
  int CodedWidth() const { return iCodedWidth; }
  int CodedHeight() const { return iCodedHeight; }

 private:
  struct SLibraries;
  struct SConverter;
  bool Configure(const SVideoSetup& setup, std::string* pProblem);
  int OpenCodec(const char* szEncoder);
  int MakeFrame();
  std::unique_ptr<SConverter> MakeConverter() const;
  void ToBgr(const uint32_t* pPixels, std::vector<uint8_t>* pBgr) const;
  void FillFrame(const uint8_t* pInput);
  bool Send(bool bLast, std::string* pProblem);
  int WritePacket();
  int EndPiece();
  void CutBack();
  std::string WriteProblem(int iError) const;

  std::unique_ptr<SLibraries> p;
  SVideoSetup setup;
  int iCodedWidth = 0;
  int iCodedHeight = 0;
  int64_t i64NextPts = 0;
  int64_t i64Packets = 0;
  int64_t i64Whole = 0;  // bytes of the file that end with a whole piece
  bool bOpen = false;    // the file is made, its header written, and no write has failed
};
