// One playing (or ready) instance of a sound event, owned by whoever asked
// the audio manager for it. The null output of this build makes none; an
// audio output implements it.
#pragma once

#include <cstdint>
#include <memory>

class XSoundInstance {
 public:
  static constexpr int32_t kLengthLooping = -1;
  // Stop types: at once, letting the event fade by its authoring, key-off.
  enum StopType : int32_t { kStopImmediate = 0, kStopFadeOut = 1, kStopKeyOff = 2 };

  virtual ~XSoundInstance() = default;
  // Each answers false when the output refused the call.
  virtual bool Play(int32_t iArgument) = 0;
  virtual bool Stop(int32_t iStopType) = 0;
  virtual bool Pause() = 0;
  virtual bool Resume() = 0;
  virtual bool IsPlaying() const = 0;
  virtual bool IsPaused() const = 0;
  // Milliseconds; 0 when unknown, kLengthLooping for a looping event.
  virtual int32_t GetLengthMs() const = 0;
  virtual void SetPosition(float x, float y, float z) = 0;
  virtual void SetVolume(float fVolume) = 0;
  // The event's own authored volume (1.0 where the output does not know it).
  virtual float GetVolume() const { return 1.0f; }
  // The parameter's index, or -1 when the event has none of that name.
  virtual int32_t FindParameter(const char* pszName) const = 0;
  virtual bool SetParameterByIndex(int32_t iIndex, float fValue) = 0;
};

using XSoundInstancePtr = std::unique_ptr<XSoundInstance>;
