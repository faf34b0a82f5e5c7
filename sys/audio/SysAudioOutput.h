// Our sound output on SDL2's audio.
//
// Open starts SDL's audio and opens its default playback device, 48 kHz
// stereo float, mixing the live voices in SDL's audio thread. A machine
// without a device (no driver, no server, the device refused) leaves the
// output closed: voices still start, stop and report as asked, and nothing
// is heard. Clips are whole sounds decoded from WAV data and converted to
// the output's format; they are shared by the voices that play them.
//
// Voices are changed from one thread (the game's) and mixed in SDL's; one
// lock guards the voice table.
#pragma once

#include <cstddef>
#include <cstdint>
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
  // Voices mixed at once; a start beyond it is refused.
  static constexpr uint32_t kMaxVoices = 128;

  // Interleaved stereo float frames at kRate.
  struct Clip {
    std::vector<float> m_Samples;
    uint32_t GetFrameCount() const { return static_cast<uint32_t>(m_Samples.size() / kChannels); }
    uint32_t GetLengthMs() const { return static_cast<uint32_t>(uint64_t{GetFrameCount()} * 1000u / kRate); }
  };
  using ClipPtr = std::shared_ptr<const Clip>;
  using VoiceId = uint32_t;
  static constexpr VoiceId kNoVoice = 0;

  SysAudioOutput();
  ~SysAudioOutput();
  SysAudioOutput(const SysAudioOutput&) = delete;
  SysAudioOutput& operator=(const SysAudioOutput&) = delete;

  // Opens the device (SDL's driver of choice, or the one named, e.g.
  // "dummy"); false, with the reason in GetStatus, when there is none.
  bool Open(const char* pszDriver = nullptr);
  void Close();
  bool IsOpen() const { return m_uDevice != 0; }
  // One line on what the output is: the device and driver, or why there
  // is none.
  const std::string& GetStatus() const { return m_Status; }
  // Frames the device has taken from the mix since it opened.
  uint64_t GetMixedFrames() const;

  // A clip from WAV data (file or memory, at most 64 MB); null with the
  // reason in *pError when the data is no WAV SDL can read, a chunk claims
  // more bytes than there are, or the sound is empty or longer than
  // kMaxClipFrames. The file is opened through the data door
  // (sys/base/SysFile.h): never blocks, regular files only; a refused open
  // says why ("not found", "not a regular file"...).
  static ClipPtr LoadWavFile(const std::string& strPath, std::string* pError);
  static ClipPtr LoadWavMemory(const void* pData, size_t uSize, std::string* pError);

  // A new voice of the clip (kNoVoice when the clip is null or every voice
  // is taken). A one-shot voice ends by itself at the clip's end.
  VoiceId Start(ClipPtr pClip, bool bLoop, float fVolume, float fPan);
  // Ends the voice: at once, or over a short fade.
  void Stop(VoiceId uVoice, bool bFade);
  void SetPaused(VoiceId uVoice, bool bPaused);
  // Volume in [0, 1] and pan in [-1 left, 1 right]; other values are held
  // to the range, and a value that is not a number reads 0.
  void SetVolume(VoiceId uVoice, float fVolume);
  void SetPan(VoiceId uVoice, float fPan);
  // The master volume over every voice.
  void SetMasterVolume(float fVolume);
  // Still in the mix (started, not ended).
  bool IsVoiceLive(VoiceId uVoice) const;
  uint32_t GetLiveVoiceCount() const;

  // Adds the live voices into the frames (stereo float) and moves them on;
  // the device's callback and tests call it.
  void Mix(float* pOut, uint32_t uFrames);

 private:
  struct Voice {
    VoiceId m_Id = kNoVoice;
    ClipPtr m_pClip;
    uint32_t m_uFrame = 0;
    bool m_bLoop = false;
    bool m_bPaused = false;
    float m_fVolume = 1.0f;
    float m_fPan = 0.0f;
    // Frames left of a fade-out; -1 when not fading.
    int32_t m_iFadeLeft = -1;
  };
  static void DeviceCallback(void* pUser, uint8_t* pStream, int iBytes);
  Voice* FindVoice(VoiceId uVoice);
  const Voice* FindVoice(VoiceId uVoice) const;
  static ClipPtr Convert(const uint8_t* pData, uint32_t uBytes, const void* pSpec, std::string* pError);

  mutable std::mutex m_Lock;
  std::vector<Voice> m_Voices;
  VoiceId m_uNextId = 1;
  float m_fMasterVolume = 1.0f;
  uint64_t m_uMixedFrames = 0;
  uint32_t m_uDevice = 0;
  bool m_bSubsystem = false;
  std::string m_Status = "closed";
};
