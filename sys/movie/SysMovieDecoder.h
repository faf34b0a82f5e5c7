// Our movie decoding on libavformat, libavcodec, libswscale and
// libswresample: one file (or bytes in memory) demuxed, its first video
// stream decoded and converted to BGRA, its first audio stream decoded and
// resampled to 16-bit mono.
//
// The container is read through our own reader only: a regular file opened
// by path, or a copy of the caller's bytes. libavformat's protocols and
// nested opens (playlists, concatenation) are refused, so a movie file can
// never make the decoder open another file or a network address.
// A frame size outside 1..kMaxSide or a frame above kMaxFrameBytes refuses
// the file before any frame buffer is made.
//
// Two ways to decode: Step on the caller's thread (tools, tests, the fuzz
// target), or Start, which runs a decode thread that hands each frame to the
// frame sink at its time against a steady clock (or at once without pacing)
// until the end, an error or Stop. The sinks run on that thread. Stop joins
// it within a limit; a thread that does not finish in time is detached and
// keeps only its own share of the state, so nothing it touches goes away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class SysMovieDecoder {
 public:
  static constexpr int32_t kMaxSide = 8192;
  static constexpr uint64_t kMaxFrameBytes = 64ull << 20;
  // The rate the audio is resampled to.
  static constexpr uint32_t kAudioRate = 48000;
  // Bytes of a movie in memory taken at most (fuzzing, tests).
  static constexpr size_t kMaxMemoryBytes = 64u << 20;

  // Tightly packed BGRA rows, top row first; uBytes = width × height × 4.
  using FrameSink = std::function<void(const uint8_t* pBgra, uint32_t uBytes, int32_t iWidth, int32_t iHeight,
                                       double dTime)>;
  // 16-bit mono samples at kAudioRate.
  using AudioSink = std::function<void(const int16_t* pSamples, uint32_t uCount)>;

  SysMovieDecoder();
  ~SysMovieDecoder();  // stops the decode thread (Stop's limit)
  SysMovieDecoder(const SysMovieDecoder&) = delete;
  SysMovieDecoder& operator=(const SysMovieDecoder&) = delete;

  // Opens and probes; false with the reason in *pError (and GetError).
  // A decoder open already is closed first.
  bool OpenFile(const std::string& strPath, std::string* pError);
  bool OpenMemory(const void* pData, size_t uSize, std::string* pError);
  void Close();
  bool IsOpen() const;

  int32_t GetWidth() const;
  int32_t GetHeight() const;
  bool HasAudio() const;
  // Seconds; 0 when the file does not say.
  double GetDuration() const;
  std::string GetError() const;

  void SetSinks(FrameSink frameSink, AudioSink audioSink);

  // Reads one packet and hands what it decodes to the sinks. False at the
  // end of the stream or on a read error (GetError says which). Caller's
  // thread only, never while the decode thread runs.
  bool Step();
  // Back to the start of the file; false when the file cannot seek.
  bool Rewind();

  // Runs the decode thread from the current position. With pacing each
  // frame waits for its time since Start. False when not open or running.
  bool Start(bool bPaced);
  // True once the decode thread has reached the end of the stream (or an
  // error) and handed over its last frame.
  bool IsFinished() const;
  bool IsRunning() const;
  // Asks the thread to end and joins it within uLimitMs; false when the
  // thread had to be detached (reported in GetError). True when none runs.
  bool Stop(uint32_t uLimitMs = 2000);

  // Frames handed to the frame sink since the open.
  uint64_t GetFramesDecoded() const;

 private:
  struct State;
  std::shared_ptr<State> m_pState;
};
