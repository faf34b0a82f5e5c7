// One playing (or ready) instance of a sound event of the project, owned by
// whoever asked the audio manager for it (CreateSound). The audio output
// implements it; tests may stand in their own.
//
// Every operation of an instance without an event answers its neutral
// value: E_FAIL / false / 0 (IsPaused: true).
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xmath/XVector3.h"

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
  // Milliseconds; 0 when unknown, kLengthLooping for an event that does not
  // end by itself.
  virtual int32_t GetLengthMs() const = 0;
  virtual void SetPosition(float x, float y, float z) = 0;
  virtual void SetVolume(float fVolume) = 0;
  // The event's own authored volume (1.0 where the output does not know it).
  virtual float GetVolume() const { return 1.0f; }
  // The parameter's index, or -1 when the event has none of that name.
  virtual int32_t FindParameter(const char* pszName) const = 0;
  virtual bool SetParameterByIndex(int32_t iIndex, float fValue) = 0;

  // The rest of the event's handle.
  void StopIfPlaying() {
    if (IsPlaying()) Stop(kStopImmediate);
  }
  virtual bool IsLooping() const { return GetLengthMs() == kLengthLooping; }
  virtual bool Is3D() const { return false; }
  // The lip-sync id the last play recorded: E_FAIL while there is none.
  virtual HRESULT GetLipSyncId(int32_t& iOut) const {
    iOut = -1;
    return E_FAIL;
  }
  virtual XVector3f GetPosition() const { return XVector3f{0.0f, 0.0f, 0.0f}; }
  // The pitch in octaves, or in semitones.
  virtual HRESULT SetPitch(float, bool /*bSemitones*/) { return E_FAIL; }
  // The pitch in octaves.
  virtual float GetPitch() const { return 0.0f; }
  virtual HRESULT SetParameter(const char* pszName, float fValue) {
    const int32_t i = FindParameter(pszName);
    return i >= 0 && SetParameterByIndex(i, fValue) ? S_OK : E_FAIL;
  }
  virtual float GetParameterByIndex(int32_t) const { return 0.0f; }
  float GetParameter(const char* pszName) const {
    const int32_t i = FindParameter(pszName);
    return i >= 0 ? GetParameterByIndex(i) : 0.0f;
  }
  // The event's category (0..9), 1 where the output does not know it.
  virtual uint32_t GetCategory() const { return 1; }
  // The event path the instance was made for.
  virtual const char* GetEventPath() const { return ""; }
};

using XSoundInstancePtr = std::unique_ptr<XSoundInstance>;
