/*
 * Draws frames through a callback, encodes them as WMV2 and interleaves them with an optional
 * WMAV2 sine tone in an ASF file. Write checks the settings, opens the encoders and their streams,
 * writes the header, then loops over the frames: draw into a BGRA buffer, convert to YUV, encode,
 * and add tone until the sound has caught up. Output holds the libav objects that the steps share
 * and frees them on each return. The encoders must be open before their parameters are copied to
 * the streams, the header must precede the first packet, and both encoders are drained before the
 * trailer.
 */
#include "sys/movie/SysMovieEncoder.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "sys/movie/SysMovieDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace {

// Rate the tone is encoded at. It is separate from SysMovieDecoder::kAudioRate (48000), which is
// what the decoder resamples to.
constexpr int kAudioRate = 44100;

// Owns what one Write call allocates. The pointers start null and the libav free functions used
// here accept null, so an early return at any stage cleans up just what exists by then.
struct Output {
  AVFormatContext* m_pFormat = nullptr;
  AVCodecContext* m_pVideo = nullptr;
  AVCodecContext* m_pAudio = nullptr;
  AVStream* m_pVideoStream = nullptr;
  AVStream* m_pAudioStream = nullptr;
  SwsContext* m_pSws = nullptr;
  AVFrame* m_pFrame = nullptr;
  AVFrame* m_pSound = nullptr;
  AVPacket* m_pPacket = nullptr;
  bool m_bFileOpen = false;

  ~Output() {
    sws_freeContext(m_pSws);
    av_frame_free(&m_pFrame);
    av_frame_free(&m_pSound);
    av_packet_free(&m_pPacket);
    avcodec_free_context(&m_pVideo);
    avcodec_free_context(&m_pAudio);
    if (m_pFormat) {
      // avformat_free_context does not close the I/O context, so it is closed first, and only if
      // avio_open succeeded.
      if (m_bFileOpen) avio_closep(&m_pFormat->pb);
      avformat_free_context(m_pFormat);
    }
  }

  // Sends a frame (null: the end) and writes what the encoder gives back.
  bool Encode(AVCodecContext* pCtx, AVStream* pStream, AVFrame* pFrame) {
    if (avcodec_send_frame(pCtx, pFrame) < 0) return false;
    for (;;) {
      // One frame in can give no packet, one or several, so packets are taken until the encoder
      // wants more input (EAGAIN) or has been drained after the null frame (EOF). Both count as
      // success.
      const int iGot = avcodec_receive_packet(pCtx, m_pPacket);
      if (iGot == AVERROR(EAGAIN) || iGot == AVERROR_EOF) return true;
      if (iGot < 0) return false;
      // The encoder stamps packets in its own time base, but avformat_write_header may have
      // replaced the stream's, so the times are converted for each packet.
      av_packet_rescale_ts(m_pPacket, pCtx->time_base, pStream->time_base);
      m_pPacket->stream_index = pStream->index;
      // The muxer takes over the packet's reference and leaves m_pPacket blank, so the same packet
      // can be filled again on the next turn.
      if (av_interleaved_write_frame(m_pFormat, m_pPacket) < 0) return false;
    }
  }
};

// Returns an opened encoder that the caller must free, or null. setUp runs before avcodec_open2
// because size, format and rates have to be known when the codec opens.
AVCodecContext* OpenEncoder(AVCodecID id, const std::function<void(AVCodecContext*)>& setUp, bool bGlobalHeader) {
  const AVCodec* pCodec = avcodec_find_encoder(id);
  if (!pCodec) return nullptr;
  AVCodecContext* pCtx = avcodec_alloc_context3(pCodec);
  if (!pCtx) return nullptr;
  setUp(pCtx);
  // For containers that keep codec headers in the file header rather than in the packets. The flag
  // has no effect if set after the open.
  if (bGlobalHeader) pCtx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // avcodec_free_context also nulls pCtx, so a failed open returns null below.
  if (avcodec_open2(pCtx, pCodec, nullptr) < 0) avcodec_free_context(&pCtx);
  return pCtx;
}

}  // namespace

bool SysMovieEncoder::Write(const std::string& strPath, const Settings& s, const DrawFrame& draw,
                            std::string* pError) {
  auto fail = [&](const std::string& str) {
    if (pError) *pError = "'" + strPath + "': " + str;
    std::remove(strPath.c_str());
    return false;
  };
  // Odd sizes are refused because YUV420P stores one chroma sample for each 2 × 2 block of pixels.
  if (s.m_iWidth < 2 || s.m_iHeight < 2 || s.m_iWidth > SysMovieDecoder::kMaxSide ||
      s.m_iHeight > SysMovieDecoder::kMaxSide || (s.m_iWidth & 1) || (s.m_iHeight & 1))
    return fail("frame size must be even, 2.." + std::to_string(SysMovieDecoder::kMaxSide));
  if (s.m_iRate < 1 || s.m_iRate > 120 || s.m_iFrames < 1 || s.m_iFrames > 100000)
    return fail("rate or frame count out of range");
  Output out;
  if (avformat_alloc_output_context2(&out.m_pFormat, nullptr, "asf", strPath.c_str()) < 0 || !out.m_pFormat)
    return fail("no ASF writer");
  const bool bGlobal = (out.m_pFormat->oformat->flags & AVFMT_GLOBALHEADER) != 0;
  out.m_pVideo = OpenEncoder(
      AV_CODEC_ID_WMV2,
      [&](AVCodecContext* c) {
        c->width = s.m_iWidth;
        c->height = s.m_iHeight;
        // One tick is one frame, so the frame index serves directly as the timestamp in the loop
        // below.
        c->time_base = AVRational{1, s.m_iRate};
        c->framerate = AVRational{s.m_iRate, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->bit_rate = s.m_iBitRate;
        // At most one second of frames lies between key frames.
        c->gop_size = s.m_iRate;
        c->thread_count = 1;
      },
      bGlobal);
  if (!out.m_pVideo) return fail("no WMV2 encoder");
  out.m_pVideoStream = avformat_new_stream(out.m_pFormat, nullptr);
  // Copied after the open, so that header data the encoder made while opening reaches the stream
  // too.
  if (!out.m_pVideoStream || avcodec_parameters_from_context(out.m_pVideoStream->codecpar, out.m_pVideo) < 0)
    return fail("cannot add the video stream");
  out.m_pVideoStream->time_base = out.m_pVideo->time_base;
  if (s.m_fToneHz > 0.0f) {
    out.m_pAudio = OpenEncoder(
        AV_CODEC_ID_WMAV2,
        [&](AVCodecContext* c) {
          c->sample_fmt = AV_SAMPLE_FMT_FLTP;
          c->sample_rate = kAudioRate;
          AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
          av_channel_layout_copy(&c->ch_layout, &mono);
          c->bit_rate = 64000;
          c->time_base = AVRational{1, kAudioRate};
        },
        bGlobal);
    if (!out.m_pAudio) return fail("no WMAV2 encoder");
    out.m_pAudioStream = avformat_new_stream(out.m_pFormat, nullptr);
    if (!out.m_pAudioStream || avcodec_parameters_from_context(out.m_pAudioStream->codecpar, out.m_pAudio) < 0)
      return fail("cannot add the audio stream");
    out.m_pAudioStream->time_base = out.m_pAudio->time_base;
  }
  if (avio_open(&out.m_pFormat->pb, strPath.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot be written");
  // From here on the destructor has a file to close.
  out.m_bFileOpen = true;
  if (avformat_write_header(out.m_pFormat, nullptr) < 0) return fail("cannot write the header");

  out.m_pPacket = av_packet_alloc();
  out.m_pFrame = av_frame_alloc();
  if (!out.m_pPacket || !out.m_pFrame) return fail("out of memory");
  out.m_pFrame->format = AV_PIX_FMT_YUV420P;
  out.m_pFrame->width = s.m_iWidth;
  out.m_pFrame->height = s.m_iHeight;
  if (av_frame_get_buffer(out.m_pFrame, 0) < 0) return fail("out of memory");
  // Source and target have the same size, so this only changes the pixel format; SWS_POINT asks
  // for no smoothing.
  out.m_pSws = sws_getContext(s.m_iWidth, s.m_iHeight, AV_PIX_FMT_BGRA, s.m_iWidth, s.m_iHeight, AV_PIX_FMT_YUV420P,
                              SWS_POINT, nullptr, nullptr, nullptr);
  if (!out.m_pSws) return fail("no colour converter");
  // One buffer serves all frames, so pixels that draw leaves alone keep their value from the frame
  // before; the first frame starts as zeros.
  std::vector<uint8_t> bgra(static_cast<size_t>(s.m_iWidth) * static_cast<size_t>(s.m_iHeight) * 4u);

  int64_t iSamplesDone = 0;
  // Length of the tone in samples: 10 frames at 10 per second give 10 × 44100 / 10 = 44100. The
  // product is 64-bit because 100000 frames × 44100 would overflow 32 bits.
  const int64_t iSamplesTotal = static_cast<int64_t>(s.m_iFrames) * kAudioRate / s.m_iRate;
  if (out.m_pAudio) {
    out.m_pSound = av_frame_alloc();
    if (!out.m_pSound) return fail("out of memory");
    out.m_pSound->format = AV_SAMPLE_FMT_FLTP;
    out.m_pSound->sample_rate = kAudioRate;
    // The encoder dictates how many samples a frame holds; 1024 is used when it reports no fixed
    // size.
    out.m_pSound->nb_samples = out.m_pAudio->frame_size > 0 ? out.m_pAudio->frame_size : 1024;
    av_channel_layout_copy(&out.m_pSound->ch_layout, &out.m_pAudio->ch_layout);
    if (av_frame_get_buffer(out.m_pSound, 0) < 0) return fail("out of memory");
  }
  for (int32_t i = 0; i < s.m_iFrames; ++i) {
    draw(i, bgra.data());
    // The encoder may still hold a reference to the last picture's buffer. This gives the frame a
    // buffer of its own before sws_scale overwrites it.
    if (av_frame_make_writable(out.m_pFrame) < 0) return fail("out of memory");
    const uint8_t* apSrc[1] = {bgra.data()};
    const int aiStride[1] = {s.m_iWidth * 4};
    sws_scale(out.m_pSws, apSrc, aiStride, 0, s.m_iHeight, out.m_pFrame->data, out.m_pFrame->linesize);
    out.m_pFrame->pts = i;
    if (!out.Encode(out.m_pVideo, out.m_pVideoStream, out.m_pFrame)) return fail("video encoding failed");
    // The tone keeps up with the pictures.
    const int64_t iDue = static_cast<int64_t>(i + 1) * kAudioRate / s.m_iRate;
    // Sound goes out in whole encoder frames, so it may run ahead of the pictures by less than one
    // of them. At 10 frames per second the first picture makes 4410 samples due; with 1024-sample
    // frames, five are sent and iSamplesDone becomes 5120.
    while (out.m_pAudio && iSamplesDone < iDue) {
      if (av_frame_make_writable(out.m_pSound) < 0) return fail("out of memory");
      auto* pf = reinterpret_cast<float*>(out.m_pSound->data[0]);
      for (int k = 0; k < out.m_pSound->nb_samples; ++k) {
        const double t = static_cast<double>(iSamplesDone + k) / kAudioRate;
        // The last sound frame is padded with silence beyond the end of the pictures: with a total
        // of 44100 and 1024-sample frames, 44 frames hold 45056 samples and the last 956 are zero.
        pf[k] = iSamplesDone + k < iSamplesTotal ? 0.5f * static_cast<float>(std::sin(2.0 * M_PI * s.m_fToneHz * t))
                                                 : 0.0f;
      }
      out.m_pSound->pts = iSamplesDone;
      iSamplesDone += out.m_pSound->nb_samples;
      if (!out.Encode(out.m_pAudio, out.m_pAudioStream, out.m_pSound)) return fail("audio encoding failed");
    }
  }
  // The null frame makes each encoder give up the packets it still holds back; without it the end
  // of the movie could be missing.
  if (!out.Encode(out.m_pVideo, out.m_pVideoStream, nullptr)) return fail("video encoding failed");
  if (out.m_pAudio && !out.Encode(out.m_pAudio, out.m_pAudioStream, nullptr)) return fail("audio encoding failed");
  if (av_write_trailer(out.m_pFormat) < 0) return fail("cannot write the trailer");
  return true;
}

void SysMovieEncoder::PaintTestPattern(int32_t w, int32_t h, uint8_t* p) {
  // Listed as red, green, blue; the loop swaps them into BGRA order.
  static constexpr uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                          {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* px = p + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      if (y < h * 3 / 4) {
        // Maps the columns to bars 0..7: at width 64 each bar is 8 pixels wide, and x = 63 gives
        // 504 / 64 = 7.
        const uint8_t* rgb = kBars[x * 8 / w];
        px[0] = rgb[2];
        px[1] = rgb[1];
        px[2] = rgb[0];
      } else {
        // Dividing by w - 1 lets the last column reach 255 exactly; a width of 1 divides by 1
        // instead of 0.
        px[0] = px[1] = px[2] = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
      }
      px[3] = 255;
    }
}
