// The store layer's voice role: recording the local user's voice, reading
// it compressed, decompressing a friend's, and whether the user speaks.
//
// Recording takes 11,025 Hz 16-bit mono from SDL2's capture device when
// one exists (the first, opened at the first start; none: nothing is ever
// captured). Compression is G.711 mu-law, one byte a sample, so 0.1 s
// (1,103 samples) fits one 1,200-byte packet; decompression gives 16-bit
// little-endian samples at 11,025 Hz. What is captured waits at most one
// second; older samples are dropped. Tests give recorded samples through
// InjectStoreVoiceSamples instead of a device. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sys {

inline constexpr uint32_t kStoreVoiceSampleRate = 11025;

// The store's voice results.
enum StoreVoiceResult : int32_t {
  kStoreVoice_OK = 0,
  kStoreVoice_NotInitialized = 1,
  kStoreVoice_NotRecording = 2,
  kStoreVoice_NoData = 3,
  kStoreVoice_BufferTooSmall = 4,
  kStoreVoice_DataCorrupted = 5,
};

void StartStoreVoiceRecording();
void StopStoreVoiceRecording();
bool IsStoreVoiceRecording();
// Whether a capture device was opened (false until the first start finds one).
bool HasStoreVoiceDevice();
// The captured voice, compressed, as much as fits (at most 1,103 samples a
// call): kStoreVoice_OK with *pWritten > 0, kStoreVoice_NoData, or
// kStoreVoice_NotRecording. Only the sample rate 11,025 is given.
StoreVoiceResult GetStoreVoice(uint8_t* pOut, uint32_t uSize, uint32_t* pWritten);
// Compressed voice to 16-bit samples at the rate (11,025 only);
// kStoreVoice_BufferTooSmall when the output cannot hold them (nothing
// written), kStoreVoice_DataCorrupted for no input.
StoreVoiceResult DecompressStoreVoice(const uint8_t* pIn, uint32_t uSize, uint8_t* pOut, uint32_t uOutSize,
                                      uint32_t* pWritten, uint32_t uSampleRate);
// The store is told whether the local user is speaking in the game.
void SetStoreInGameVoiceSpeaking(bool bSpeaking);
bool IsStoreInGameVoiceSpeaking();

// Tests: samples as if the capture device had recorded them (kept only
// while recording, like the device's).
void InjectStoreVoiceSamples(const int16_t* pSamples, size_t uCount);
// Back to no recording and nothing captured (tests).
void ResetStoreVoice();

}  // namespace sys
