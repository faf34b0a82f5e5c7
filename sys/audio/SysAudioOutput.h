// Our sound output on OpenAL Soft, with its EFX reverbs.
//
// Open opens the machine's default playback device (OpenAL Soft's driver of
// choice, which the ALSOFT_DRIVERS environment variable steers); OpenLoopback
// opens a device that plays into memory, 48 kHz stereo float, rendered on
// request (Render): tests and the "/AUDIOLOOPBACK:" run hear exactly the same
// samples on every run. A machine without a device (no driver, no server,
// the device refused) runs the no-sound output: voices still start, stop
// and report as asked, and nothing is heard.
//
// Clips are whole sounds decoded from WAV data, mono float at the output's
// rate (a sound in space is one point), shared by the voices that play them.
// A voice plays from the centre until it is given a position; from then on
// it is heard from the listener, quieter with distance (full within the
// reference distance, then reference / distance, no further beyond the
// largest distance) and from its side.
//
// Reverbs: one ambient reverb heard on every voice, and up to kMaxZones
// zones, each heard on every voice in full while the listener is within the
// zone's smallest distance of its centre, fading out to its largest.
// Streams are voices fed by the caller: 16-bit mono at the caller's rate,
// refilled from its fill function on each Update.
//
// Voices are changed from one thread (the game's); one lock guards the voice
// table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SysAudioOutput {
 public:
  static constexpr uint32_t kRate = 48000;
  static constexpr uint32_t kChannels = 2;
  // The largest clip taken: 10 minutes of output frames.
  static constexpr uint32_t kMaxClipFrames = kRate * 600u;
  // Voices played at once; a start beyond it is refused.
  static constexpr uint32_t kMaxVoices = 128;
  static constexpr uint32_t kMaxZones = 8;
  static constexpr float kReferenceDistance = 800.0f;
  static constexpr float kMaxDistance = 8000.0f;

  // Mono float frames at kRate.
  struct Clip {
    std::vector<float> m_Samples;
    uint32_t GetFrameCount() const { return static_cast<uint32_t>(m_Samples.size()); }
    uint32_t GetLengthMs() const { return static_cast<uint32_t>(uint64_t{GetFrameCount()} * 1000u / kRate); }
  };
  using ClipPtr = std::shared_ptr<const Clip>;
  using VoiceId = uint32_t;
  static constexpr VoiceId kNoVoice = 0;

  // A reverb's EFX properties (the fields of an EFX reverb preset).
  struct Reverb {
    float m_afValues[27] = {};
  };
  // The EFX preset of that name ("GENERIC", "CAVE", "UNDERWATER"..., in any
  // case); false when there is none.
  static bool FindReverbPreset(const char* pszName, Reverb& out);

  SysAudioOutput();
  ~SysAudioOutput();
  SysAudioOutput(const SysAudioOutput&) = delete;
  SysAudioOutput& operator=(const SysAudioOutput&) = delete;

  // Opens the device (the default, or the one named); false, with the
  // reason in GetStatus, when there is none: the no-sound output runs.
  bool Open(const char* pszDevice = nullptr);
  // Opens a device that renders into memory (Render).
  bool OpenLoopback();
  void Close();
  bool IsOpen() const { return m_pDevice != nullptr; }
  bool IsLoopback() const { return m_bLoopback; }
  // One line on what the output is: "OpenAL Soft, device '<name>'" or
  // "no-sound output (<why>)".
  const std::string& GetStatus() const { return m_Status; }
  // Renders the next frames of the loopback device (stereo float); false
  // (the frames silent) when no loopback device is open.
  bool Render(float* pOut, uint32_t uFrames);
  // Frames rendered since the loopback device opened.
  uint64_t GetRenderedFrames() const { return m_uRendered; }

  // A clip from WAV data (file or memory, at most 64 MB); null with the
  // reason in *pError when the data is no WAV SDL can read, a chunk claims
  // more bytes than there are, or the sound is empty or longer than
  // kMaxClipFrames. The file is opened through the data door
  // (sys/base/SysFile.h): never blocks, regular files only; a refused open
  // says why ("not found", "not a regular file"...).
  static ClipPtr LoadWavFile(const std::string& strPath, std::string* pError);
  static ClipPtr LoadWavMemory(const void* pData, size_t uSize, std::string* pError);

  // A new voice of the clip, heard from the centre (kNoVoice when the clip
  // is null or every voice is taken). A one-shot voice ends by itself at the
  // clip's end.
  VoiceId Start(ClipPtr pClip, bool bLoop, float fGain);
  // A voice fed by fill(bytes, count) on each Update: 16-bit mono at the
  // rate; what the function leaves unfilled must be zeroed by it.
  using StreamFill = std::function<void(uint8_t* pData, uint32_t uBytes)>;
  VoiceId StartStream(uint32_t uRate, StreamFill fill);
  // Ends the voice: at once, or over a short fade (three updates).
  void Stop(VoiceId uVoice, bool bFade);
  void SetPaused(VoiceId uVoice, bool bPaused);
  // Gain in [0, 1], pitch as a rate ratio in [1/16, 16]; other values are
  // held to the range, and a value that is not a number reads 0 (gain) or 1
  // (pitch).
  void SetGain(VoiceId uVoice, float fGain);
  void SetPitch(VoiceId uVoice, float fRatio);
  // Places the voice in space (from now on heard from the listener).
  void SetPosition(VoiceId uVoice, float x, float y, float z);
  // Where voices in space are heard from; forward need not be unit length.
  void SetListener(const float afPosition[3], const float afForward[3], const float afUp[3]);
  // The gain over every voice.
  void SetMasterGain(float fGain);
  // Still playing (started, not stopped, not at its end).
  bool IsVoiceLive(VoiceId uVoice) const;
  uint32_t GetLiveVoiceCount() const;

  // The ambient reverb (null turns it off).
  void SetAmbientReverb(const Reverb* pReverb);
  // A reverb zone (inactive until placed and switched on); -1 when all
  // kMaxZones are taken.
  int32_t CreateZone(const Reverb& reverb);
  void ReleaseZone(int32_t iZone);
  void SetZone(int32_t iZone, const float afPosition[3], float fMinDistance, float fMaxDistance);
  void SetZoneActive(int32_t iZone, bool bActive);
  // The zone's gain as the listener stands now (0 for no zone).
  float GetZoneGain(int32_t iZone) const;

  // Steps fades, ends voices that reached their end, refills streams and
  // the zones' gains. Once per logic tick.
  void Update();

 private:
  struct Voice {
    VoiceId m_Id = kNoVoice;
    uint32_t m_uSource = 0;
    ClipPtr m_pClip;
    bool m_bLoop = false;
    bool m_bPaused = false;
    float m_fGain = 1.0f;
    // Updates left of a fade-out; -1 when not fading.
    int32_t m_iFadeLeft = -1;
    // Streams.
    StreamFill m_Fill;
    uint32_t m_uRate = 0;
    std::vector<uint32_t> m_Buffers;
  };
  struct Zone {
    bool m_bUsed = false;
    bool m_bActive = false;
    Reverb m_Reverb;
    float m_afPosition[3] = {};
    float m_fMin = 0.0f;
    float m_fMax = 0.0f;
    uint32_t m_uEffect = 0;
    uint32_t m_uSlot = 0;
  };
  Voice* FindVoice(VoiceId uVoice);
  const Voice* FindVoice(VoiceId uVoice) const;
  bool StartContext(const char* pszWhat);
  // Starts the voice's source and enters it in the table (the lock held).
  VoiceId Add(Voice&& v);
  void EndVoice(Voice& v);
  void ApplyGain(const Voice& v);
  uint32_t BufferOf(const ClipPtr& pClip);
  void ConnectSends(uint32_t uSource);
  void FillStream(Voice& v, uint32_t uBuffer);
  void UpdateZones();
  static ClipPtr Convert(const uint8_t* pData, uint32_t uBytes, const void* pSpec, std::string* pError);

  mutable std::mutex m_Lock;
  std::vector<Voice> m_Voices;
  VoiceId m_uNextId = 1;
  float m_fMasterGain = 1.0f;
  float m_afListener[3] = {};
  void* m_pDevice = nullptr;
  void* m_pContext = nullptr;
  bool m_bLoopback = false;
  bool m_bEfx = false;
  uint64_t m_uRendered = 0;
  // The device's buffer of each clip, freed when the clip has gone.
  struct ClipBuffer {
    std::weak_ptr<const Clip> m_pClip;
    uint32_t m_uBuffer = 0;
  };
  std::map<const Clip*, ClipBuffer> m_ClipBuffers;
  uint32_t m_uAmbientEffect = 0;
  uint32_t m_uAmbientSlot = 0;
  Zone m_aZones[kMaxZones];
  std::string m_Status = "no-sound output (closed)";
};
