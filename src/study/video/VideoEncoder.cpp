#include "study/video/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "frame/Management.h"
#include "study/video/GifPalette.h"

namespace {

struct SCodecChoice {
  const char* szEncoder;  // FFmpeg's name of the encoder
  const char* szCodec;    // what a user calls it
  const char* szMuxer;
};

SCodecChoice ChoiceOf(VIDEOFORMAT eFormat) {
  switch (eFormat) {
    case VIDEO_WEBM:
      return {"libvpx-vp9", "VP9", "webm"};
    case VIDEO_GIF:
      return {"gif", "GIF", "gif"};
    default:
      return {"libx264", "H.264", "mp4"};
  }
}

std::string ErrorText(int iError) {
  char sz[AV_ERROR_MAX_STRING_SIZE] = "";
  av_strerror(iError, sz, sizeof(sz));
  return sz;
}

int Even(int i) { return i + (i & 1); }

// H.264 at x264's fastest preset: a hundred thousand dots that change from frame to frame leave
// little for its slower searches to find, and the run waits for the encoder. A constant quantiser
// spares x264 the quarter-size copy of every frame that its rate control would estimate costs on;
// 26 keeps the dots sharp at about half the size of x264's default quality.
void SetEncoderOptions(VIDEOFORMAT eFormat, AVCodecContext* pCodec) {
  if (eFormat == VIDEO_MP4) {
    av_opt_set(pCodec->priv_data, "preset", "ultrafast", 0);
    av_opt_set(pCodec->priv_data, "qp", "26", 0);
  } else if (eFormat == VIDEO_WEBM) {
    av_opt_set(pCodec->priv_data, "deadline", "realtime", 0);
    av_opt_set_int(pCodec->priv_data, "cpu-used", 8, 0);
    av_opt_set_int(pCodec->priv_data, "row-mt", 1, 0);
    av_opt_set_int(pCodec->priv_data, "lag-in-frames", 0, 0);
    av_opt_set_int(pCodec->priv_data, "crf", 32, 0);
    pCodec->bit_rate = 0;  // constant quality
  }
}

}  // namespace

// Converts pictures to YUV 4:2:0 through libswscale, whose contexts are one thread's at a time:
// one for each thread preparing a picture at once.
struct CVideoEncoder::SConverter {
  SwsContext* pScale = nullptr;
  std::vector<uint8_t> vBgr;  // the picture as bytes B, G, R, which libswscale converts fastest
  ~SConverter() { sws_freeContext(pScale); }
};

struct CVideoEncoder::SLibraries {
  const AVCodec* pEncoder = nullptr;
  AVFormatContext* pFormat = nullptr;
  AVCodecContext* pCodec = nullptr;
  AVStream* pStream = nullptr;
  AVFrame* pFrame = nullptr;
  AVPacket* pPacket = nullptr;
  std::mutex mtxConverters;  // guards vConverters: a converter taken is its thread's
  std::vector<std::unique_ptr<SConverter>> vConverters;
  CGifPalette palette;
  bool bPaletteChosen = false;

  ~SLibraries() {
    av_packet_free(&pPacket);
    av_frame_free(&pFrame);
    avcodec_free_context(&pCodec);
    if (pFormat != nullptr) avio_closep(&pFormat->pb);
    avformat_free_context(pFormat);
  }
};

CVideoEncoder::CVideoEncoder() : p(new SLibraries) {}
CVideoEncoder::~CVideoEncoder() = default;

bool CVideoEncoder::HasEncoder(VIDEOFORMAT eFormat, std::string* pWhy) {
  const SCodecChoice choice = ChoiceOf(eFormat);
  if (avcodec_find_encoder_by_name(choice.szEncoder) != nullptr) return true;
  *pWhy = std::string("this FFmpeg has no ") + choice.szCodec + " encoder (" + choice.szEncoder + ")";
  return false;
}

long CVideoEncoder::Open(const SVideoSetup& setupIn, std::string* pProblem) {
  // The libraries' own messages stay unsaid: a run prints nothing on standard error but its
  // progress, and what fails is said in Morvex's own line.
  av_log_set_level(AV_LOG_QUIET);
  setup = setupIn;
  std::string strWhy;
  if (!HasEncoder(setup.eFormat, &strWhy)) {
    *pProblem = "Study/Video " + setup.strPath + ": " + strWhy;
    return STUDY_BAD_SETTING;
  }
  if (!Configure(setup, pProblem)) return STUDY_FILE_CREATE;
  // The file protocol by name: a path is never taken for another protocol ("pipe:", "http:").
  int iError = avio_open(&p->pFormat->pb, ("file:" + setup.strPath).c_str(), AVIO_FLAG_WRITE);
  if (iError < 0) {
    *pProblem = "cannot create " + setup.strPath + ": " + ErrorText(iError);
    return STUDY_FILE_CREATE;
  }
  AVDictionary* pOptions = nullptr;
  // Fragments that Morvex ends itself, at each key frame (see EndPiece).
  if (setup.eFormat == VIDEO_MP4) av_dict_set(&pOptions, "movflags", "frag_custom+empty_moov+default_base_moof", 0);
  iError = avformat_write_header(p->pFormat, &pOptions);
  av_dict_free(&pOptions);
  if (iError >= 0) iError = EndPiece();
  if (iError < 0) {
    *pProblem = WriteProblem(iError);
    CutBack();
    return STUDY_FILE_WRITE;
  }
  bOpen = true;
  return ERR_NOERROR;
}

bool CVideoEncoder::Configure(const SVideoSetup& s, std::string* pProblem) {
  const SCodecChoice choice = ChoiceOf(s.eFormat);
  int iError = avformat_alloc_output_context2(&p->pFormat, nullptr, choice.szMuxer, nullptr);
  if (iError >= 0) iError = OpenCodec(choice.szEncoder);
  if (iError >= 0) iError = MakeFrame();
  if (iError < 0) {
    *pProblem = "cannot create " + s.strPath + ": the " + choice.szCodec + " encoder: " + ErrorText(iError);
  }
  return iError >= 0;
}

int CVideoEncoder::OpenCodec(const char* szEncoder) {
  p->pEncoder = avcodec_find_encoder_by_name(szEncoder);
  p->pStream = avformat_new_stream(p->pFormat, nullptr);
  p->pCodec = avcodec_alloc_context3(p->pEncoder);
  if (p->pStream == nullptr || p->pCodec == nullptr) return AVERROR(ENOMEM);
  const bool bGif = setup.eFormat == VIDEO_GIF;
  AVCodecContext* pCodec = p->pCodec;
  pCodec->width = iCodedWidth = bGif ? setup.iWidth : Even(setup.iWidth);
  pCodec->height = iCodedHeight = bGif ? setup.iHeight : Even(setup.iHeight);
  pCodec->time_base = AVRational{1, setup.iFramesPerSecond};
  pCodec->framerate = AVRational{setup.iFramesPerSecond, 1};
  pCodec->pix_fmt = bGif ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_YUV420P;
  pCodec->gop_size = 2 * setup.iFramesPerSecond;
  if (!bGif) {
    pCodec->color_range = AVCOL_RANGE_MPEG;
    pCodec->colorspace = AVCOL_SPC_BT709;
    pCodec->color_primaries = AVCOL_PRI_BT709;
    pCodec->color_trc = AVCOL_TRC_BT709;
  }
  if (p->pFormat->oformat->flags & AVFMT_GLOBALHEADER) pCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  SetEncoderOptions(setup.eFormat, pCodec);
  if (!bGif) pCodec->thread_count = setup.iEncoderThreads;
  int iError = avcodec_open2(pCodec, p->pEncoder, nullptr);
  if (iError >= 0) iError = avcodec_parameters_from_context(p->pStream->codecpar, pCodec);
  p->pStream->time_base = pCodec->time_base;
  p->pStream->avg_frame_rate = pCodec->framerate;
  return iError;
}

// The frame handed to the encoder, the packet it hands back, and for YUV a first converter.
int CVideoEncoder::MakeFrame() {
  p->pFrame = av_frame_alloc();
  p->pPacket = av_packet_alloc();
  if (p->pFrame == nullptr || p->pPacket == nullptr) return AVERROR(ENOMEM);
  p->pFrame->format = p->pCodec->pix_fmt;
  p->pFrame->width = iCodedWidth;
  p->pFrame->height = iCodedHeight;
  const int iError = av_frame_get_buffer(p->pFrame, 0);
  if (iError < 0 || setup.eFormat == VIDEO_GIF) return iError;
  std::unique_ptr<SConverter> pConverter = MakeConverter();
  if (pConverter == nullptr) return AVERROR(EINVAL);
  p->vConverters.push_back(std::move(pConverter));
  return 0;
}

// From bytes B, G, R: libswscale converts those to YUV 4:2:0 on a fast path, several times faster
// than from words.
std::unique_ptr<CVideoEncoder::SConverter> CVideoEncoder::MakeConverter() const {
  std::unique_ptr<SConverter> pConverter(new SConverter);
  pConverter->pScale = sws_getContext(iCodedWidth, iCodedHeight, AV_PIX_FMT_BGR24, iCodedWidth, iCodedHeight,
                                      AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (pConverter->pScale == nullptr) return nullptr;
  const int* pTable = sws_getCoefficients(SWS_CS_ITU709);
  sws_setColorspaceDetails(pConverter->pScale, pTable, 1, pTable, 0, 0, 1 << 16, 1 << 16);
  return pConverter;
}

void CVideoEncoder::Prepare(const uint32_t* pPixels, std::vector<uint8_t>* pInput) const {
  if (setup.eFormat == VIDEO_GIF) {
    const uint8_t* pBytes = reinterpret_cast<const uint8_t*>(pPixels);
    pInput->assign(pBytes, pBytes + 4 * static_cast<size_t>(setup.iWidth) * static_cast<size_t>(setup.iHeight));
    return;
  }
  std::unique_ptr<SConverter> pConverter;
  {
    std::lock_guard<std::mutex> lock(p->mtxConverters);
    if (!p->vConverters.empty()) {
      pConverter = std::move(p->vConverters.back());
      p->vConverters.pop_back();
    }
  }
  if (pConverter == nullptr) pConverter = MakeConverter();
  if (pConverter == nullptr) {
    pInput->clear();  // Encode says it cannot take it
    return;
  }
  ToBgr(pPixels, &pConverter->vBgr);
  // The planes one after the other, each as wide as the picture it is of.
  const size_t uLuma = static_cast<size_t>(iCodedWidth) * static_cast<size_t>(iCodedHeight);
  pInput->resize(uLuma + 2 * (uLuma / 4));
  uint8_t* aPlanes[3] = {pInput->data(), pInput->data() + uLuma, pInput->data() + uLuma + uLuma / 4};
  const int aPlaneStride[3] = {iCodedWidth, iCodedWidth / 2, iCodedWidth / 2};
  const uint8_t* aSource[1] = {pConverter->vBgr.data()};
  const int aStride[1] = {3 * iCodedWidth};
  sws_scale(pConverter->pScale, aSource, aStride, 0, iCodedHeight, aPlanes, aPlaneStride);
  std::lock_guard<std::mutex> lock(p->mtxConverters);
  p->vConverters.push_back(std::move(pConverter));
}

// The picture's words as bytes B, G, R at the coded size, the padding black.
void CVideoEncoder::ToBgr(const uint32_t* pPixels, std::vector<uint8_t>* pBgr) const {
  const size_t uRowBytes = 3 * static_cast<size_t>(iCodedWidth);
  pBgr->resize(uRowBytes * static_cast<size_t>(iCodedHeight));
  // The padding of an odd side: a black column at the right, a black row at the bottom.
  for (int y = 0; iCodedWidth > setup.iWidth && y < setup.iHeight; ++y) {
    memset(pBgr->data() + static_cast<size_t>(y) * uRowBytes + 3 * static_cast<size_t>(setup.iWidth), 0, 3);
  }
  if (iCodedHeight > setup.iHeight) memset(pBgr->data() + static_cast<size_t>(setup.iHeight) * uRowBytes, 0, uRowBytes);
  for (int y = 0; y < setup.iHeight; ++y) {
    const uint32_t* pRow = pPixels + static_cast<size_t>(y) * static_cast<size_t>(setup.iWidth);
    uint8_t* pOut = pBgr->data() + static_cast<size_t>(y) * uRowBytes;
    // Four bytes stored for each pixel, the fourth overwritten by the next pixel's: one store
    // each, little-endian words being B, G, R, A in memory.
    for (int x = 0; x + 1 < setup.iWidth; ++x, pOut += 3) memcpy(pOut, &pRow[x], 4);
    const uint32_t uLast = pRow[setup.iWidth - 1];
    pOut[0] = static_cast<uint8_t>(uLast);
    pOut[1] = static_cast<uint8_t>(uLast >> 8);
    pOut[2] = static_cast<uint8_t>(uLast >> 16);
  }
}

bool CVideoEncoder::Encode(const uint8_t* pInput, std::string* pProblem) {
  if (pInput == nullptr) {
    *pProblem = "cannot write " + setup.strPath + ": no memory to convert a picture";
    CutBack();
    return false;
  }
  const int iError = av_frame_make_writable(p->pFrame);
  if (iError < 0) {
    *pProblem = WriteProblem(iError);
    return false;
  }
  FillFrame(pInput);
  p->pFrame->pts = i64NextPts++;
  return Send(false, pProblem);
}

void CVideoEncoder::FillFrame(const uint8_t* pInput) {
  AVFrame* pFrame = p->pFrame;
  if (setup.eFormat == VIDEO_GIF) {
    const uint32_t* pPixels = reinterpret_cast<const uint32_t*>(pInput);
    if (!p->bPaletteChosen) {
      p->palette.Choose(setup.vKeepColours, pPixels, setup.iWidth, setup.iHeight);
      p->bPaletteChosen = true;
    }
    p->palette.Map(pPixels, setup.iWidth, setup.iHeight, pFrame->data[0], pFrame->linesize[0]);
    memcpy(pFrame->data[1], p->palette.Colours(), AVPALETTE_SIZE);
    return;
  }
  const size_t uLuma = static_cast<size_t>(iCodedWidth) * static_cast<size_t>(iCodedHeight);
  av_image_copy_plane(pFrame->data[0], pFrame->linesize[0], pInput, iCodedWidth, iCodedWidth, iCodedHeight);
  av_image_copy_plane(pFrame->data[1], pFrame->linesize[1], pInput + uLuma, iCodedWidth / 2, iCodedWidth / 2,
                      iCodedHeight / 2);
  av_image_copy_plane(pFrame->data[2], pFrame->linesize[2], pInput + uLuma + uLuma / 4, iCodedWidth / 2,
                      iCodedWidth / 2, iCodedHeight / 2);
}

// Hands the frame (or, with bLast, the end of the frames) to the encoder and writes every packet
// that comes out.
bool CVideoEncoder::Send(bool bLast, std::string* pProblem) {
  int iError = avcodec_send_frame(p->pCodec, bLast ? nullptr : p->pFrame);
  while (iError >= 0) {
    iError = avcodec_receive_packet(p->pCodec, p->pPacket);
    if (iError == AVERROR(EAGAIN) || iError == AVERROR_EOF) return true;
    if (iError < 0) break;
    // A key frame (any GIF frame) begins a new piece: the one before is written out whole first.
    const bool bNewPiece = (p->pPacket->flags & AV_PKT_FLAG_KEY) || setup.eFormat == VIDEO_GIF;
    if (bNewPiece && i64Packets > 0) iError = EndPiece();
    if (iError >= 0) iError = WritePacket();
  }
  *pProblem = WriteProblem(iError);
  CutBack();
  return false;
}

int CVideoEncoder::WritePacket() {
  av_packet_rescale_ts(p->pPacket, p->pCodec->time_base, p->pStream->time_base);
  p->pPacket->stream_index = p->pStream->index;
  ++i64Packets;
  const int iError = av_write_frame(p->pFormat, p->pPacket);
  av_packet_unref(p->pPacket);
  // A failed write leaves its error with the file, sometimes only there.
  return iError < 0 ? iError : p->pFormat->pb->error;
}

// Ends the piece of the file written so far (an MP4 fragment, a WebM cluster, the GIF frames so
// far) and hands it to the system; from then on a failure cuts the file back to its end.
int CVideoEncoder::EndPiece() {
  if (p->pFormat->oformat->flags & AVFMT_ALLOW_FLUSH) {
    const int iError = av_write_frame(p->pFormat, nullptr);
    if (iError < 0) return iError;
  }
  avio_flush(p->pFormat->pb);
  if (p->pFormat->pb->error < 0) return p->pFormat->pb->error;
  i64Whole = avio_tell(p->pFormat->pb);
  return 0;
}

// After a failure: the file ends with its last whole piece, which plays, rather than with part of
// one, which could keep a player from opening it at all. The rest of the buffer is dropped first.
void CVideoEncoder::CutBack() {
  bOpen = false;
  if (p->pFormat->pb == nullptr) return;
  if (p->pFormat->pb->error == 0) p->pFormat->pb->error = AVERROR(EIO);
  avio_closep(&p->pFormat->pb);
  if (truncate(setup.strPath.c_str(), i64Whole) != 0) {
    // Nothing more can be done: the file stays as the failed write left it.
  }
}

bool CVideoEncoder::Close(std::string* pProblem) {
  if (!bOpen) return true;
  if (!Send(true, pProblem)) return false;
  int iError = av_write_trailer(p->pFormat);
  if (iError >= 0) {
    avio_flush(p->pFormat->pb);
    iError = p->pFormat->pb->error;
  }
  if (iError < 0) {
    *pProblem = WriteProblem(iError);
    CutBack();
    return false;
  }
  bOpen = false;
  iError = avio_closep(&p->pFormat->pb);
  if (iError >= 0) return true;
  *pProblem = WriteProblem(iError);
  return false;
}

std::string CVideoEncoder::WriteProblem(int iError) const {
  return "cannot write " + setup.strPath + ": " + ErrorText(iError);
}
