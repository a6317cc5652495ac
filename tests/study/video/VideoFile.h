// Test helpers that read a video back with FFmpeg's libraries, as a player would: its codec, size
// and frame rate, and every frame decoded to words 0x00RRGGBB. Header only, so the record, app and
// view tests can all use it.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace morvex_test {

struct SDecodedVideo {
  std::string strError;  // what failed; empty when the whole file decoded without an error
  std::string strCodec;  // FFmpeg's name: h264, vp9, gif
  int iWidth = 0;
  int iHeight = 0;
  double dRate = 0.0;  // frames per second, from the first and the last frame's times
  std::vector<std::vector<uint32_t>> vFrames;
  uint32_t At(size_t uFrame, int x, int y) const {
    return vFrames[uFrame][static_cast<size_t>(y) * static_cast<size_t>(iWidth) + static_cast<size_t>(x)];
  }
};

// A decoded frame as words 0x00RRGGBB; YUV frames converted with the matrix and range they are
// tagged with.
inline std::vector<uint32_t> PixelsOf(const AVFrame* pFrame) {
  SwsContext* pScale =
      sws_getContext(pFrame->width, pFrame->height, static_cast<AVPixelFormat>(pFrame->format), pFrame->width,
                     pFrame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  const int iSpace = pFrame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
  sws_setColorspaceDetails(pScale, sws_getCoefficients(iSpace), pFrame->color_range == AVCOL_RANGE_JPEG,
                           sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
  std::vector<uint32_t> vPixels(static_cast<size_t>(pFrame->width) * static_cast<size_t>(pFrame->height));
  uint8_t* aOut[1] = {reinterpret_cast<uint8_t*>(vPixels.data())};
  const int aStride[1] = {4 * pFrame->width};
  sws_scale(pScale, pFrame->data, pFrame->linesize, 0, pFrame->height, aOut, aStride);
  sws_freeContext(pScale);
  for (uint32_t& u : vPixels) u &= 0x00FFFFFFu;
  return vPixels;
}

inline std::string AvError(int iError) {
  char sz[AV_ERROR_MAX_STRING_SIZE] = "";
  av_strerror(iError, sz, sizeof(sz));
  return sz;
}

// Decodes the whole file; stops at the first error, keeping what came before it.
inline SDecodedVideo DecodeVideo(const std::string& strPath) {
  av_log_set_level(AV_LOG_QUIET);
  SDecodedVideo video;
  AVFormatContext* pFormat = nullptr;
  int iError = avformat_open_input(&pFormat, strPath.c_str(), nullptr, nullptr);
  if (iError < 0) {
    video.strError = "cannot open " + strPath + ": " + AvError(iError);
    return video;
  }
  iError = avformat_find_stream_info(pFormat, nullptr);
  const int iStream = iError < 0 ? iError : av_find_best_stream(pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (iStream < 0) {
    video.strError = "no video stream: " + AvError(iStream);
    avformat_close_input(&pFormat);
    return video;
  }
  const AVStream* pStream = pFormat->streams[iStream];
  const AVCodec* pDecoder = avcodec_find_decoder(pStream->codecpar->codec_id);
  AVCodecContext* pCodec = avcodec_alloc_context3(pDecoder);
  avcodec_parameters_to_context(pCodec, pStream->codecpar);
  iError = avcodec_open2(pCodec, pDecoder, nullptr);
  video.strCodec = pDecoder != nullptr ? pDecoder->name : "";
  video.iWidth = pStream->codecpar->width;
  video.iHeight = pStream->codecpar->height;
  AVPacket* pPacket = av_packet_alloc();
  AVFrame* pFrame = av_frame_alloc();
  std::vector<double> vTimes;
  auto receive = [&]() {
    int iResult = 0;
    while ((iResult = avcodec_receive_frame(pCodec, pFrame)) >= 0) {
      video.vFrames.push_back(PixelsOf(pFrame));
      vTimes.push_back(static_cast<double>(pFrame->best_effort_timestamp) * av_q2d(pStream->time_base));
    }
    return iResult == AVERROR(EAGAIN) || iResult == AVERROR_EOF ? 0 : iResult;
  };
  while (iError >= 0 && (iError = av_read_frame(pFormat, pPacket)) >= 0) {
    if (pPacket->stream_index == iStream) {
      iError = avcodec_send_packet(pCodec, pPacket);
      if (iError >= 0) iError = receive();
    }
    av_packet_unref(pPacket);
  }
  if (iError == AVERROR_EOF) {
    iError = avcodec_send_packet(pCodec, nullptr);
    if (iError >= 0) iError = receive();
  }
  if (iError < 0 && iError != AVERROR_EOF) video.strError = "decoding failed: " + AvError(iError);
  if (vTimes.size() >= 2) video.dRate = static_cast<double>(vTimes.size() - 1) / (vTimes.back() - vTimes.front());
  av_frame_free(&pFrame);
  av_packet_free(&pPacket);
  avcodec_free_context(&pCodec);
  avformat_close_input(&pFormat);
  return video;
}

// Brightness of a pixel 0x..RRGGBB as BT.709 weighs its colours.
inline double Luma(uint32_t u) {
  return 0.2126 * ((u >> 16) & 0xFF) + 0.7152 * ((u >> 8) & 0xFF) + 0.0722 * (u & 0xFF);
}

// Peak signal-to-noise ratio in dB of a decoded frame against a picture of words 0xAARRGGBB (the
// frame's own top-left part, when the frame was padded); infinite when equal. bLuma compares the
// brightness alone, which 4:2:0 video keeps at full resolution (its colour has a quarter of it, so
// small dots of colour blur whatever the codec); otherwise the three colours.
inline double Psnr(const SDecodedVideo& video, size_t uFrame, const uint32_t* pPicture, int iWidth, int iHeight,
                   bool bLuma = false) {
  double dSquares = 0.0;
  for (int y = 0; y < iHeight; ++y) {
    for (int x = 0; x < iWidth; ++x) {
      const uint32_t a = video.At(uFrame, x, y), b = pPicture[static_cast<size_t>(y) * iWidth + x];
      if (bLuma) {
        const double d = Luma(a) - Luma(b);
        dSquares += 3.0 * d * d;
        continue;
      }
      for (int iShift : {0, 8, 16}) {
        const double d = static_cast<double>((a >> iShift) & 0xFF) - static_cast<double>((b >> iShift) & 0xFF);
        dSquares += d * d;
      }
    }
  }
  const double dMean = dSquares / (3.0 * iWidth * iHeight);
  return dMean == 0.0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / dMean);
}

}  // namespace morvex_test
