// A sound output for tests: every event it makes records what was
// asked of it. Install with XAudioManager::SetEventSource(&RecordedSound::Make);
// the event name "unknown" makes none, as an output that lacks it would.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "qeb/xsound/XSoundInstance.h"

namespace soundtest {

struct RecordedSound : XAudioEvent {
  static inline std::vector<RecordedSound*> made;  // alive, in the order made
  static inline std::vector<std::string> names;    // every event asked for
  std::string name;
  bool bPlaying = false;
  int32_t iStarts = 0;
  int32_t iStartArgument = 0;
  int32_t iStopType = -1;  // the last stop's type
  float afPosition[3] = {};
  float fVolume = -1.0f;
  explicit RecordedSound(const char* pszName) : name(pszName) { made.push_back(this); }
  ~RecordedSound() override { std::erase(made, this); }
  bool Play(int32_t iArgument) override {
    bPlaying = true;
    iStartArgument = iArgument;
    ++iStarts;
    return true;
  }
  bool Stop(int32_t iType) override {
    bPlaying = false;
    iStopType = iType;
    return true;
  }
  bool Pause() override { return true; }
  bool Resume() override { return true; }
  bool IsPlaying() const override { return bPlaying; }
  bool IsPaused() const override { return false; }
  int32_t GetLengthMs() const override { return 100; }
  void SetPosition(float x, float y, float z) override {
    afPosition[0] = x;
    afPosition[1] = y;
    afPosition[2] = z;
  }
  void SetVolume(float f) override { fVolume = f; }
  int32_t FindParameter(const char*) const override { return -1; }
  bool SetParameterByIndex(int32_t, float) override { return false; }
  // A sound instance around a recorded event of that name.
  static XSoundInstancePtr Instance(const char* pszName) {
    XSoundInstance* pMade = new XSoundInstance;
    XSoundInstancePtr pInstance = pMade;
    pMade->SetEvent(XAudioEventPtr(new RecordedSound(pszName)), pszName);
    return pInstance;
  }
  // The recorded event of an instance (null when it holds another).
  static const RecordedSound* Of(const IXSoundInstance* pInstance) {
    const auto* pMade = static_cast<const XSoundInstance*>(pInstance);
    return pMade != nullptr ? dynamic_cast<const RecordedSound*>(pMade->GetEvent()) : nullptr;
  }
  static XAudioEventPtr Make(const char* pszEvent) {
    names.push_back(pszEvent);
    if (std::string(pszEvent) == "unknown") return nullptr;
    return XAudioEventPtr(new RecordedSound(pszEvent));
  }
};

}  // namespace soundtest
