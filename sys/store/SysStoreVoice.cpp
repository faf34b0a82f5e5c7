/*
 * Holds recorded voice in one process-wide queue, filled by SDL's capture callback or
 * InjectStoreVoiceSamples and drained by GetStoreVoice as mu-law bytes. Both sources go through
 * SysStoreVoiceKeep, which ignores samples unless StartStoreVoiceRecording has run. The mutex
 * guards the queue and the recording flag against the callback, which SDL runs on its own thread.
 * Stopping throws away whatever was not read. DecompressStoreVoice uses none of this state.
 */
#include "sys/store/SysStoreVoice.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>

#include "sys/store/SysStoreMuLaw.h"

namespace sys {

namespace {

constexpr size_t kVoiceKeptMax = kStoreVoiceSampleRate;  // one second waits at most
constexpr uint32_t kVoiceReadMax = (kStoreVoiceSampleRate + 9) / 10;  // 0.1 s: 1,103 samples

struct SysStoreVoiceState {
  std::mutex lock;
  bool bRecording = false;
  bool bSpeaking = false;
  bool bDeviceTried = false;
  SDL_AudioDeviceID uDevice = 0;
  std::deque<int16_t> samples;
};

// A function-local static is built at first use, and C++ makes that safe when several threads
// arrive at once.
SysStoreVoiceState& SysStoreVoiceGlobal() {
  static SysStoreVoiceState s_State;
  return s_State;
}

// The caller holds the lock. Samples are appended first and the front is trimmed after: 11,000
// waiting plus 512 new make 11,512, so the oldest 487 go.
void SysStoreVoiceKeep(SysStoreVoiceState& s, const int16_t* pSamples, size_t uCount) {
  if (!s.bRecording) return;
  s.samples.insert(s.samples.end(), pSamples, pSamples + uCount);
  if (s.samples.size() > kVoiceKeptMax)
    s.samples.erase(s.samples.begin(), s.samples.begin() + static_cast<ptrdiff_t>(s.samples.size() - kVoiceKeptMax));
}

void SDLCALL SysStoreVoiceCapture(void*, Uint8* pStream, int iLength) {
  SysStoreVoiceState& s = SysStoreVoiceGlobal();
  const std::lock_guard<std::mutex> guard(s.lock);
  // SDL counts bytes and a sample has two: a 1,024-byte buffer is 512 samples.
  SysStoreVoiceKeep(s, reinterpret_cast<const int16_t*>(pStream), static_cast<size_t>(iLength) / 2);
}

// Opens the first capture device, once; none is no fault.
void SysStoreVoiceOpenDevice(SysStoreVoiceState& s) {
  if (s.bDeviceTried) return;
  // Set before the attempt, so a failure is not tried again at later starts.
  s.bDeviceTried = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "store: no voice capture (%s)\n", SDL_GetError());
    return;
  }
  // The 1 asks for capture devices rather than playback ones. SDL may answer -1 when it cannot
  // list them.
  if (SDL_GetNumAudioDevices(1) <= 0) {
    std::fprintf(stderr, "store: no voice capture device; voice is not recorded\n");
    return;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kStoreVoiceSampleRate);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = &SysStoreVoiceCapture;
  SDL_AudioSpec have{};
  // With no changes allowed (the last 0), SDL converts to the wanted format itself, so the
  // callback can rely on 16-bit mono and have needs no look. The device opens paused.
  s.uDevice = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (s.uDevice == 0) std::fprintf(stderr, "store: the voice capture device did not open (%s)\n", SDL_GetError());
}

}  // namespace

void StartStoreVoiceRecording() {
  SysStoreVoiceState& s = SysStoreVoiceGlobal();
  std::unique_lock<std::mutex> guard(s.lock);
  if (s.bRecording) return;
  // Set before the device runs, or SysStoreVoiceKeep would drop the first samples. A start while
  // already recording returns above and keeps what waits.
  s.bRecording = true;
  s.samples.clear();
  const bool bTried = s.bDeviceTried;
  guard.unlock();
  // The device's callback takes the lock: it is opened and paused outside it.
  if (!bTried) SysStoreVoiceOpenDevice(s);
  if (s.uDevice != 0) SDL_PauseAudioDevice(s.uDevice, 0);
  std::fprintf(stderr, "store: voice recording starts%s\n",
               s.uDevice != 0 ? "" : " (no capture device: nothing is recorded)");
}

void StopStoreVoiceRecording() {
  SysStoreVoiceState& s = SysStoreVoiceGlobal();
  // Paused before the lock is taken: SDL holds its device lock during the callback, and the
  // callback waits for ours, so pausing while holding ours could leave both waiting.
  if (s.uDevice != 0) SDL_PauseAudioDevice(s.uDevice, 1);
  const std::lock_guard<std::mutex> guard(s.lock);
  if (s.bRecording) std::fprintf(stderr, "store: voice recording stops\n");
  s.bRecording = false;
  s.samples.clear();
}

bool IsStoreVoiceRecording() {
  SysStoreVoiceState& s = SysStoreVoiceGlobal();
  const std::lock_guard<std::mutex> guard(s.lock);
  return s.bRecording;
}

bool HasStoreVoiceDevice() { return SysStoreVoiceGlobal().uDevice != 0; }

StoreVoiceResult GetStoreVoice(uint8_t* pOut, uint32_t uSize, uint32_t* pWritten) {
  if (pWritten != nullptr) *pWritten = 0;
  SysStoreVoiceState& s = SysStoreVoiceGlobal();
  const std::lock_guard<std::mutex> guard(s.lock);
  // The state is reported before the buffer is looked at, so kStoreVoice_BufferTooSmall also tells
  // that voice is waiting.
  if (!s.bRecording) return kStoreVoice_NotRecording;
  if (s.samples.empty()) return kStoreVoice_NoData;
  if (pOut == nullptr || uSize == 0 || pWritten == nullptr) return kStoreVoice_BufferTooSmall;
  // One byte a sample, so uSize counts samples too. With 1,200 bytes of room and 5,000 samples
  // waiting, 1,103 are given and 3,897 stay for the next call.
  const uint32_t uCount = std::min<uint32_t>({uSize, kVoiceReadMax, static_cast<uint32_t>(s.samples.size())});
  for (uint32_t i = 0; i < uCount; ++i) pOut[i] = EncodeMuLaw(s.samples[i]);
  s.samples.erase(s.samples.begin(), s.samples.begin() + uCount);
  *pWritten = uCount;
  return kStoreVoice_OK;
}

StoreVoiceResult DecompressStoreVoice(const uint8_t* pIn, uint32_t uSize, uint8_t* pOut, uint32_t uOutSize,
                                      uint32_t* pWritten, uint32_t uSampleRate) {
  if (pWritten != nullptr) *pWritten = 0;
  if (pIn == nullptr || uSize == 0 || pWritten == nullptr || uSampleRate != kStoreVoiceSampleRate)
    return kStoreVoice_DataCorrupted;
  // Halving the room avoids the overflow that doubling uSize could bring. An odd byte does not
  // count: 7 bytes hold 3 samples.
  if (pOut == nullptr || uOutSize / 2 < uSize) return kStoreVoice_BufferTooSmall;
  for (uint32_t i = 0; i < uSize; ++i) {
    // Low byte first on any host: -2 is 0xFFFE and is written as FE FF.
    const uint16_t uSample = static_cast<uint16_t>(DecodeMuLaw(pIn[i]));
    pOut[2 * i] = static_cast<uint8_t>(uSample & 0xFF);
    pOut[2 * i + 1] = static_cast<uint8_t>(uSample >> 8);
  }
  *pWritten = uSize * 2;
  return kStoreVoice_OK;
}

void SetStoreInGameVoiceSpeaking(bool bSpeaking) {
  SysStoreVoiceState& s = SysStoreVoiceGlobal();
  const std::lock_guard<std::mutex> guard(s.lock);
  s.bSpeaking = bSpeaking;
}

bool IsStoreInGameVoiceSpeaking() {
  SysStoreVoiceState& s = SysStoreVoiceGlobal();
  const std::lock_guard<std::mutex> guard(s.lock);
  return s.bSpeaking;
}

void InjectStoreVoiceSamples(const int16_t* pSamples, size_t uCount) {
  if (pSamples == nullptr) return;
  SysStoreVoiceState& s = SysStoreVoiceGlobal();
  const std::lock_guard<std::mutex> guard(s.lock);
  SysStoreVoiceKeep(s, pSamples, uCount);
}

// The device stays open, so a later start reuses it. Both calls take the lock themselves, so it
// must not be held here.
void ResetStoreVoice() {
  StopStoreVoiceRecording();
  SetStoreInGameVoiceSpeaking(false);
}

}  // namespace sys
