/*
 * Opens a movie from a file or from memory through the libav libraries and hands its pictures to a
 * sink as BGRA and its sound as mono 16-bit samples. Reader supplies the container's bytes,
 * State::Open builds the demuxer, decoders and converters over it, and each Step reads one packet
 * and passes on the frames it yields. The caller either steps by itself or lets Start run the same
 * loop on a thread, during which stepping, rewinding and changing sinks are refused. The thread
 * shares ownership of State, so Stop can give up on a stuck thread and carry on with a new State.
 */
#include "sys/movie/SysMovieDecoder.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kReadBufferSize = 32 * 1024;
// Probing reads at most this much of the container.
constexpr int64_t kProbeBytes = 1 << 20;

std::string AvErrorText(int iError) {
  char sz[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(iError, sz, sizeof(sz));
  return sz;
}

// Where the container's bytes come from.
struct Reader {
  // A non-null file is the source; otherwise the bytes in m_Bytes are.
  std::FILE* m_pFile = nullptr;
  std::vector<uint8_t> m_Bytes;
  // Read and Seek keep this between 0 and the size of m_Bytes, so the subtraction in Read cannot
  // wrap.
  size_t m_uPos = 0;

  ~Reader() {
    if (m_pFile) std::fclose(m_pFile);
  }

  // The libav read callback: a count of bytes, or a negative code. The end must be reported as
  // AVERROR_EOF, not as 0.
  static int Read(void* pOpaque, uint8_t* pBuf, int iSize) {
    auto* r = static_cast<Reader*>(pOpaque);
    if (iSize <= 0) return 0;
    size_t uGot = 0;
    if (r->m_pFile) {
      uGot = std::fread(pBuf, 1, static_cast<size_t>(iSize), r->m_pFile);
      // A short read is returned as it is; an error or the end shows up on the next call, which
      // gets nothing.
      if (uGot == 0) return std::ferror(r->m_pFile) ? AVERROR(EIO) : AVERROR_EOF;
    } else {
      const size_t uLeft = r->m_Bytes.size() - r->m_uPos;
      uGot = std::min(uLeft, static_cast<size_t>(iSize));
      if (uGot == 0) return AVERROR_EOF;
      std::memcpy(pBuf, r->m_Bytes.data() + r->m_uPos, uGot);
      r->m_uPos += uGot;
    }
    return static_cast<int>(uGot);
  }

  static int64_t Seek(void* pOpaque, int64_t iOffset, int iWhence) {
    auto* r = static_cast<Reader*>(pOpaque);
    // libav may add this bit to any whence value, so it is removed before the comparisons below.
    iWhence &= ~AVSEEK_FORCE;
    if (r->m_pFile) {
      // A question about the total size, which must not move the position.
      if (iWhence == AVSEEK_SIZE) {
        struct stat st = {};
        return fstat(fileno(r->m_pFile), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
      }
      if (fseeko(r->m_pFile, iOffset, iWhence) != 0) return -1;
      return ftello(r->m_pFile);
    }
    const int64_t iSize = static_cast<int64_t>(r->m_Bytes.size());
    if (iWhence == AVSEEK_SIZE) return iSize;
    int64_t iBase = 0;
    if (iWhence == SEEK_CUR) iBase = static_cast<int64_t>(r->m_uPos);
    else if (iWhence == SEEK_END) iBase = iSize;
    else if (iWhence != SEEK_SET) return -1;
    const int64_t iTo = iBase + iOffset;
    // The end itself is a valid target, where the next Read answers EOF. With 1000 bytes, SEEK_END
    // and -200 lead to 800, while SEEK_END and 1 are refused.
    if (iTo < 0 || iTo > iSize) return -1;
    r->m_uPos = static_cast<size_t>(iTo);
    return iTo;
  }
};

// Nested opens (playlists, concatenation, image sequences) would read
// files the movie names: refused.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// The sides are limited before they are multiplied, and the product is taken in 64 bits at four
// bytes a pixel: 1920x1080 needs 8294400 bytes.
bool SizeIsSane(int64_t w, int64_t h) {
  return w >= 1 && h >= 1 && w <= SysMovieDecoder::kMaxSide && h <= SysMovieDecoder::kMaxSide &&
         static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4u <= SysMovieDecoder::kMaxFrameBytes;
}

void QuietLibav() {
  // The log level belongs to the whole process, so it is set once however many decoders open, on
  // whatever threads.
  static std::once_flag s_once;
  std::call_once(s_once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace

struct SysMovieDecoder::State {
  // Demuxing and decoding: touched by one thread at a time (the caller's,
  // or the decode thread while it runs).
  std::unique_ptr<Reader> m_pReader;
  // Holds a raw pointer to the Reader, which therefore has to be released after it.
  AVIOContext* m_pIo = nullptr;
  AVFormatContext* m_pFormat = nullptr;
  AVCodecContext* m_pVideo = nullptr;
  AVCodecContext* m_pAudio = nullptr;
  int m_iVideoStream = -1;
  int m_iAudioStream = -1;
  SwsContext* m_pSws = nullptr;
  SwrContext* m_pSwr = nullptr;
  AVPacket* m_pPacket = nullptr;
  AVFrame* m_pFrame = nullptr;
  // Reused from frame to frame, like m_Samples, so a sink must copy what it wants to keep after it
  // returns.
  std::vector<uint8_t> m_Bgra;
  std::vector<int16_t> m_Samples;
  // Set at the end of the movie, on a read error or after a refused frame. Step then answers false
  // until Rewind or a new open.
  bool m_bDraining = false;
  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
  double m_dDuration = 0.0;
  FrameSink m_FrameSink;
  AudioSink m_AudioSink;

  // Shared with the decode thread.
  mutable std::mutex m_Mutex;
  // Serves two waits: a paced frame waiting for its time, and Stop waiting for the thread to end.
  std::condition_variable m_Wake;
  std::string m_Error;
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bFinished{false};
  std::atomic<bool> m_bRunning{false};
  std::atomic<uint64_t> m_uFrames{0};
  // What Stop waits for. True while no thread has been started, and guarded by m_Mutex once one
  // runs.
  bool m_bThreadDone = true;
  std::thread m_Thread;

  ~State() { Free(); }

  void SetError(std::string str) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Error = std::move(str);
  }

  // Works on a half-built state and may be repeated, since every pointer ends up null. Converters
  // and codecs go first, then the container, its I/O context and last the Reader that the context
  // points to. Sinks, error text and frame count are kept.
  void Free() {
    sws_freeContext(m_pSws);
    m_pSws = nullptr;
    swr_free(&m_pSwr);
    avcodec_free_context(&m_pVideo);
    avcodec_free_context(&m_pAudio);
    av_packet_free(&m_pPacket);
    av_frame_free(&m_pFrame);
    if (m_pFormat) avformat_close_input(&m_pFormat);
    if (m_pIo) {
      // The buffer is freed through the context because libav may have replaced the one allocated
      // in Open.
      av_freep(&m_pIo->buffer);
      avio_context_free(&m_pIo);
    }
    m_pReader.reset();
    m_iVideoStream = m_iAudioStream = -1;
    m_iWidth = m_iHeight = 0;
    m_dDuration = 0.0;
    m_bDraining = false;
  }

  // Undoes whatever Open had built, so a failure leaves no movie open, and returns false so that
  // callers can return it directly.
  bool Fail(const std::string& str, std::string* pError) {
    Free();
    SetError(str);
    if (pError) *pError = str;
    return false;
  }

  AVCodecContext* OpenCodec(int iStream) {
    const AVCodecParameters* pPar = m_pFormat->streams[iStream]->codecpar;
    const AVCodec* pCodec = avcodec_find_decoder(pPar->codec_id);
    if (!pCodec) return nullptr;
    AVCodecContext* pCtx = avcodec_alloc_context3(pCodec);
    if (!pCtx) return nullptr;
    // Keeps libavcodec from starting worker threads of its own.
    pCtx->thread_count = 1;
    if (avcodec_parameters_to_context(pCtx, pPar) < 0 || avcodec_open2(pCtx, pCodec, nullptr) < 0) {
      avcodec_free_context(&pCtx);
      return nullptr;
    }
    return pCtx;
  }

  // Expects a state that has been freed, as Close leaves it. Any failure up to the video decoder
  // ends the open; trouble with the sound only drops the sound.
  bool Open(std::unique_ptr<Reader> pReader, std::string* pError) {
    QuietLibav();
    m_pReader = std::move(pReader);
    auto* pBuffer = static_cast<uint8_t*>(av_malloc(kReadBufferSize));
    if (!pBuffer) return Fail("out of memory", pError);
    m_pIo = avio_alloc_context(pBuffer, kReadBufferSize, 0, m_pReader.get(), &Reader::Read, nullptr, &Reader::Seek);
    if (!m_pIo) {
      // Until the context exists nobody owns the buffer, so Free would not release it.
      av_free(pBuffer);
      return Fail("out of memory", pError);
    }
    m_pFormat = avformat_alloc_context();
    if (!m_pFormat) return Fail("out of memory", pError);
    m_pFormat->pb = m_pIo;
    // Tells libav that the I/O context is ours, so closing the container does not close it; Free
    // does.
    m_pFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_pFormat->io_open = &RefuseNestedOpen;
    m_pFormat->probesize = kProbeBytes;
    m_pFormat->max_analyze_duration = 5 * AV_TIME_BASE;
    AVDictionary* pOptions = nullptr;
    av_dict_set(&pOptions, "protocol_whitelist", "none", 0);
    const int iOpen = avformat_open_input(&m_pFormat, nullptr, nullptr, &pOptions);
    // After the open the dictionary holds the options that were not consumed, and these still need
    // freeing.
    av_dict_free(&pOptions);
    if (iOpen < 0) {
      m_pFormat = nullptr;  // freed by the failed open
      return Fail("not a movie file (" + AvErrorText(iOpen) + ")", pError);
    }
    if (avformat_find_stream_info(m_pFormat, nullptr) < 0) return Fail("no stream information", pError);
    m_iVideoStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_iVideoStream < 0) return Fail("no video stream", pError);
    const AVCodecParameters* pPar = m_pFormat->streams[m_iVideoStream]->codecpar;
    // Checked before a decoder is opened for it. DeliverVideo checks again, because the size of
    // decoded frames can differ from what the container states.
    if (!SizeIsSane(pPar->width, pPar->height))
      return Fail("frame size " + std::to_string(pPar->width) + "x" + std::to_string(pPar->height) +
                      " refused (each side 1.." + std::to_string(kMaxSide) + ", at most 64 MiB a frame)",
                  pError);
    m_pVideo = OpenCodec(m_iVideoStream);
    if (!m_pVideo) return Fail("no decoder for the video stream", pError);
    m_iWidth = pPar->width;
    m_iHeight = pPar->height;
    // A movie whose sound cannot be decoded plays without it.
    m_iAudioStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_AUDIO, -1, m_iVideoStream, nullptr, 0);
    if (m_iAudioStream >= 0) {
      m_pAudio = OpenCodec(m_iAudioStream);
      if (m_pAudio) {
        // Whatever the movie's own layout, format and rate, the sink gets one channel of 16-bit
        // samples at kAudioRate.
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (swr_alloc_set_opts2(&m_pSwr, &mono, AV_SAMPLE_FMT_S16, kAudioRate, &m_pAudio->ch_layout,
                                m_pAudio->sample_fmt, m_pAudio->sample_rate, 0, nullptr) < 0 ||
            swr_init(m_pSwr) < 0) {
          // Without a working resampler the decoder is dropped too, so HasAudio answers false and
          // Step skips the sound packets.
          swr_free(&m_pSwr);
          avcodec_free_context(&m_pAudio);
        }
      }
      if (!m_pAudio) m_iAudioStream = -1;
    }
    // An unknown duration is negative in libav and leaves 0. The unit is a microsecond, so
    // 90500000 becomes 90.5 seconds.
    if (m_pFormat->duration > 0) m_dDuration = static_cast<double>(m_pFormat->duration) / AV_TIME_BASE;
    m_pPacket = av_packet_alloc();
    m_pFrame = av_frame_alloc();
    if (!m_pPacket || !m_pFrame) return Fail("out of memory", pError);
    SetError("");
    m_uFrames = 0;
    return true;
  }

  // False when the frame cannot be shown (its size is refused).
  bool DeliverVideo(const AVStream* pStream) {
    const int w = m_pFrame->width, h = m_pFrame->height;
    if (!SizeIsSane(w, h)) {
      SetError("frame size " + std::to_string(w) + "x" + std::to_string(h) + " refused");
      return false;
    }
    // Reuses the converter while size and pixel format stay the same and replaces it when they
    // change. Source and target sizes are equal, so nothing is scaled.
    m_pSws = sws_getCachedContext(m_pSws, w, h, static_cast<AVPixelFormat>(m_pFrame->format), w, h, AV_PIX_FMT_BGRA,
                                  SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_pSws) {
      SetError("the video cannot be converted to BGRA");
      return false;
    }
    m_Bgra.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
    uint8_t* apDst[4] = {m_Bgra.data(), nullptr, nullptr, nullptr};
    // Rows are packed without padding: a width of 640 gives 2560 bytes a row.
    int aiStride[4] = {w * 4, 0, 0, 0};
    sws_scale(m_pSws, m_pFrame->data, m_pFrame->linesize, 0, h, apDst, aiStride);
    const int64_t iPts = m_pFrame->best_effort_timestamp;
    // Time stamps count in units of the stream's time base: 45000 at 1/90000 is 0.5 seconds. A
    // frame without one is given time 0.
    const double dTime = iPts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(iPts) * av_q2d(pStream->time_base);
    if (m_FrameSink) m_FrameSink(m_Bgra.data(), static_cast<uint32_t>(m_Bgra.size()), w, h, dTime);
    ++m_uFrames;
    return true;
  }

  void DeliverAudio() {
    if (!m_pSwr) return;
    // An upper bound that includes samples the resampler still holds from earlier frames.
    const int iOut = swr_get_out_samples(m_pSwr, m_pFrame->nb_samples);
    // Output longer than ten seconds for one frame is dropped instead of sizing the buffer for it.
    if (iOut <= 0 || iOut > static_cast<int>(kAudioRate) * 10) return;
    m_Samples.resize(static_cast<size_t>(iOut));
    uint8_t* pDst = reinterpret_cast<uint8_t*>(m_Samples.data());
    const int iGot = swr_convert(m_pSwr, &pDst, iOut, const_cast<const uint8_t**>(m_pFrame->extended_data),
                                 m_pFrame->nb_samples);
    // The conversion may give fewer samples than the bound, so the sink is told the real count.
    if (iGot > 0 && m_AudioSink) m_AudioSink(m_Samples.data(), static_cast<uint32_t>(iGot));
  }

  // Hands every frame the decoder has ready to the sinks; false when a
  // video frame was refused.
  bool Receive(AVCodecContext* pCtx, bool bVideo) {
    for (;;) {
      const int iGot = avcodec_receive_frame(pCtx, m_pFrame);
      if (iGot < 0) return true;  // EAGAIN, EOF or a broken frame: nothing more now
      bool bOk = true;
      if (bVideo) bOk = DeliverVideo(m_pFormat->streams[m_iVideoStream]);
      else DeliverAudio();
      av_frame_unref(m_pFrame);
      if (!bOk) return false;
    }
  }

  // Handles one packet, which may yield no frame, one or several. False means that no more will
  // come, though the last call may still have delivered the frames the decoders held back.
  bool Step() {
    if (!m_pFormat || m_bDraining) return false;
    const int iRead = av_read_frame(m_pFormat, m_pPacket);
    if (iRead < 0) {
      if (iRead != AVERROR_EOF) SetError("the movie cannot be read (" + AvErrorText(iRead) + ")");
      // The decoders give up what they still hold.
      m_bDraining = true;
      // A null packet tells a decoder that its input has ended, so that it releases delayed
      // frames. It takes no new packets until Rewind flushes it.
      avcodec_send_packet(m_pVideo, nullptr);
      Receive(m_pVideo, true);
      if (m_pAudio) {
        avcodec_send_packet(m_pAudio, nullptr);
        Receive(m_pAudio, false);
      }
      return false;
    }
    bool bOk = true;
    if (m_pPacket->stream_index == m_iVideoStream) {
      // A packet the decoder refuses (damaged data) is skipped.
      if (avcodec_send_packet(m_pVideo, m_pPacket) >= 0) bOk = Receive(m_pVideo, true);
    } else if (m_pAudio && m_pPacket->stream_index == m_iAudioStream) {
      if (avcodec_send_packet(m_pAudio, m_pPacket) >= 0) bOk = Receive(m_pAudio, false);
    }
    // Needed for packets of other streams as well, since av_read_frame hands over a reference each
    // time.
    av_packet_unref(m_pPacket);
    if (!bOk) m_bDraining = true;
    return bOk;
  }

  bool Rewind() {
    if (!m_pFormat) return false;
    // Seeks by the video stream first; if that fails, asks for any position at or before 0 across
    // the container.
    if (av_seek_frame(m_pFormat, m_iVideoStream, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(m_pFormat, -1, INT64_MIN, 0, 0, 0) < 0)
      return false;
    // Drops frames from the old position and ends the drained state, without which the decoders
    // would refuse further packets.
    avcodec_flush_buffers(m_pVideo);
    if (m_pAudio) avcodec_flush_buffers(m_pAudio);
    m_bDraining = false;
    return true;
  }

  // Takes the shared pointer by value, so the state outlives a decoder that has detached this
  // thread.
  static void Run(std::shared_ptr<State> s, bool bPaced) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    double dFirst = -1.0;
    FrameSink sink = s->m_FrameSink;
    // Paced frames wait for their time here, on this thread, and can be
    // woken by Stop.
    s->m_FrameSink = [&](const uint8_t* p, uint32_t u, int32_t w, int32_t h, double t) {
      if (bPaced) {
        // Times are relative to the first frame: if that one is at 2.0 s, a frame at 2.5 s is due
        // half a second after the thread began.
        if (dFirst < 0.0) dFirst = t;
        const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(t - dFirst));
        std::unique_lock<std::mutex> lock(s->m_Mutex);
        // Releases the lock while it waits. A frame that is already late goes out at once and is
        // not skipped. Sound is not timed here; it is only held back while this thread waits for a
        // picture.
        s->m_Wake.wait_until(lock, due, [&] { return s->m_bStop.load(); });
      }
      // m_Mutex is no longer held here, so the sink may call GetError.
      if (!s->m_bStop && sink) sink(p, u, w, h, t);
    };
    while (!s->m_bStop && s->Step()) {
    }
    // The temporary sink refers to locals of this function, so the caller's must be back before
    // m_bRunning turns false and others may use the state.
    s->m_FrameSink = sink;
    // Set however the loop ended, by Stop as well as by the end of the movie.
    s->m_bFinished = true;
    // Changing the flag under the lock ensures that Stop cannot test it and then miss the
    // notification.
    std::lock_guard<std::mutex> lock(s->m_Mutex);
    s->m_bThreadDone = true;
    s->m_bRunning = false;
    s->m_Wake.notify_all();
  }
};

SysMovieDecoder::SysMovieDecoder() : m_pState(std::make_shared<State>()) {}

SysMovieDecoder::~SysMovieDecoder() { Stop(); }

bool SysMovieDecoder::OpenFile(const std::string& strPath, std::string* pError) {
  // Comes first, so a failed open leaves no earlier movie behind.
  Close();
  struct stat st = {};
  if (stat(strPath.c_str(), &st) != 0) return m_pState->Fail("'" + strPath + "' not found", pError);
  // Leaves out directories, and pipes, where fopen could block until a writer appears.
  if (!S_ISREG(st.st_mode)) return m_pState->Fail("'" + strPath + "' is not a regular file", pError);
  auto pReader = std::make_unique<Reader>();
  pReader->m_pFile = std::fopen(strPath.c_str(), "rb");
  if (!pReader->m_pFile) return m_pState->Fail("'" + strPath + "' cannot be opened", pError);
  std::string strWhy;
  if (m_pState->Open(std::move(pReader), &strWhy)) return true;
  // Open has already stored its reason; failing again replaces it with one that names the file.
  return m_pState->Fail("'" + strPath + "': " + strWhy, pError);
}

bool SysMovieDecoder::OpenMemory(const void* pData, size_t uSize, std::string* pError) {
  Close();
  if (uSize > kMaxMemoryBytes) return m_pState->Fail("movie data above 64 MiB", pError);
  auto pReader = std::make_unique<Reader>();
  const auto* pBytes = static_cast<const uint8_t*>(pData);
  // The bytes are copied, so the caller may release its own after the call. Size 0 skips the copy,
  // which allows a null pointer.
  if (uSize) pReader->m_Bytes.assign(pBytes, pBytes + uSize);
  return m_pState->Open(std::move(pReader), pError);
}

void SysMovieDecoder::Close() {
  // The thread must be gone before Free. If Stop had to detach it, m_pState is already the new
  // state and the old one is not touched.
  Stop();
  m_pState->Free();
  m_pState->m_bFinished = false;
  m_pState->m_uFrames = 0;
}

bool SysMovieDecoder::IsOpen() const { return m_pState->m_pFormat != nullptr; }
int32_t SysMovieDecoder::GetWidth() const { return m_pState->m_iWidth; }
int32_t SysMovieDecoder::GetHeight() const { return m_pState->m_iHeight; }
bool SysMovieDecoder::HasAudio() const { return m_pState->m_pAudio != nullptr; }
double SysMovieDecoder::GetDuration() const { return m_pState->m_dDuration; }

std::string SysMovieDecoder::GetError() const {
  std::lock_guard<std::mutex> lock(m_pState->m_Mutex);
  return m_pState->m_Error;
}

void SysMovieDecoder::SetSinks(FrameSink frameSink, AudioSink audioSink) {
  // The sinks are read without a lock while the thread runs, and Run swaps the frame sink, so a
  // change then is ignored.
  if (IsRunning()) return;
  m_pState->m_FrameSink = std::move(frameSink);
  m_pState->m_AudioSink = std::move(audioSink);
}

bool SysMovieDecoder::Step() { return !IsRunning() && m_pState->Step(); }

bool SysMovieDecoder::Rewind() {
  if (IsRunning()) return false;
  m_pState->m_bFinished = false;
  return m_pState->Rewind();
}

bool SysMovieDecoder::Start(bool bPaced) {
  State& s = *m_pState;
  if (!s.m_pFormat || IsRunning()) return false;
  // A thread that has ended stays joinable until joined, and assigning over a joinable std::thread
  // would terminate the program.
  if (s.m_Thread.joinable()) s.m_Thread.join();
  s.m_bStop = false;
  s.m_bFinished = false;
  {
    std::lock_guard<std::mutex> lock(s.m_Mutex);
    s.m_bThreadDone = false;
  }
  // Set before the thread exists; set afterwards, it could overwrite the false that a very short
  // run has already stored.
  s.m_bRunning = true;
  try {
    s.m_Thread = std::thread(&State::Run, m_pState, bPaced);
  } catch (const std::system_error&) {
    s.m_bRunning = false;
    s.m_bThreadDone = true;
    s.SetError("the decode thread cannot be started");
    return false;
  }
  return true;
}

bool SysMovieDecoder::IsFinished() const { return m_pState->m_bFinished; }
bool SysMovieDecoder::IsRunning() const { return m_pState->m_bRunning; }
uint64_t SysMovieDecoder::GetFramesDecoded() const { return m_pState->m_uFrames; }

// True when no thread is left. The stop flag is seen between packets and in a paced wait; a sink
// or libav call in progress is not interrupted. Called from inside a sink on the decode thread it
// can only run out its limit, because it waits for its own thread.
bool SysMovieDecoder::Stop(uint32_t uLimitMs) {
  State& s = *m_pState;
  if (!s.m_Thread.joinable()) return true;
  bool bDone = false;
  {
    std::unique_lock<std::mutex> lock(s.m_Mutex);
    // Set under the lock so that a paced frame cannot check the flag, find it false and then sleep
    // through the notification.
    s.m_bStop = true;
    s.m_Wake.notify_all();
    bDone = s.m_Wake.wait_for(lock, std::chrono::milliseconds(uLimitMs), [&] { return s.m_bThreadDone; });
  }
  if (bDone) {
    s.m_Thread.join();
    return true;
  }
  // The thread keeps its own share of the state; this decoder starts over
  // with a fresh one.
  s.m_Thread.detach();
  // The new state has neither movie nor sinks, so both must be set again. The detached thread may
  // still be inside an old sink, so whatever that sink refers to has to stay alive until it
  // returns.
  m_pState = std::make_shared<State>();
  m_pState->SetError("the decode thread did not end within " + std::to_string(uLimitMs) + " ms and was detached");
  return false;
}
