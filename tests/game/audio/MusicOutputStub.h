// An audio manager whose output makes event instances that record what is
// done to them, for the tests of the music tracks and of their callers.
// A stopped instance falls silent at once. While it lives, the stub is the
// audio manager instance and its instances' maker.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xsound/XAudioManager.h"
#include "tests/qeb/xsound/AudioTestProject.h"

namespace musictest {

struct InstanceLog {
  std::string m_Event;
  uint32_t m_uPlays = 0;
  uint32_t m_uStops = 0;
  int32_t m_iLastStopType = -1;
  bool m_bPlaying = false;
  bool m_bPaused = false;
  bool m_bAlive = true;
  float m_fVolume = 1.0f;
  float m_afPosition[3] = {0.0f, 0.0f, 0.0f};
};

class RecordingInstance : public XAudioEvent {
 public:
  RecordingInstance(std::shared_ptr<InstanceLog> pLog, float fAuthored)
      : m_pLog(std::move(pLog)), m_fAuthored(fAuthored) {}
  ~RecordingInstance() override { m_pLog->m_bAlive = false; }
  bool Play(int32_t) override {
    ++m_pLog->m_uPlays;
    m_pLog->m_bPlaying = true;
    return true;
  }
  bool Stop(int32_t iStopType) override {
    ++m_pLog->m_uStops;
    m_pLog->m_iLastStopType = iStopType;
    m_pLog->m_bPlaying = false;
    return true;
  }
  bool Pause() override { return m_pLog->m_bPaused = true; }
  bool Resume() override {
    m_pLog->m_bPaused = false;
    return true;
  }
  bool IsPlaying() const override { return m_pLog->m_bPlaying; }
  bool IsPaused() const override { return m_pLog->m_bPaused; }
  int32_t GetLengthMs() const override { return IXSoundInstance::kLengthLooping; }
  void SetPosition(float x, float y, float z) override {
    m_pLog->m_afPosition[0] = x;
    m_pLog->m_afPosition[1] = y;
    m_pLog->m_afPosition[2] = z;
  }
  void SetVolume(float fVolume) override { m_pLog->m_fVolume = fVolume; }
  float GetVolume() const override { return m_fAuthored; }
  int32_t FindParameter(const char*) const override { return -1; }
  bool SetParameterByIndex(int32_t, float) override { return false; }

 private:
  std::shared_ptr<InstanceLog> m_pLog;
  float m_fAuthored;
};

class MusicOutput {
 public:
  // The system runs on the no-sound output with the groups the game loads,
  // and those given, and the reverb presets given (JSON members).
  explicit MusicOutput(std::vector<std::string> groups = {}, const std::string& strReverbs = "")
      : m_pAudio(new XAudioManager) {
    m_pAudio->Initialise();
    for (const char* pszGroup : {"Zarns/Frontend", "Zarns/Frontend_Music", "Zarns/HUD", "Zarns/Weapons",
                                 "Zarns/Vehicles", "Zarns/RoundResults", "Zarns/Fanfares", "Zarns/Frontend_Speech",
                                 "Music/Farm", "Ambience/Farm", "Speech/ClassicFemale", "Speech/ClassicFemaleRadio",
                                 "Speech/ClassicMale", "Speech/ClassicMaleRadio"})
      groups.push_back(pszGroup);
    soundtest::StartWithProject(*m_pAudio, "music_output_stub", soundtest::ProjectText(groups, {}, strReverbs));
    XAudioManager::c_pTheInstance = m_pAudio.Get();
    s_pCurrent = this;
    XAudioManager::SetEventSource(&Make);
  }
  ~MusicOutput() {
    XAudioManager::SetEventSource(nullptr);
    XAudioManager::c_pTheInstance = nullptr;
    s_pCurrent = nullptr;
  }
  MusicOutput(const MusicOutput&) = delete;
  MusicOutput& operator=(const MusicOutput&) = delete;

  XAudioManager* Audio() const { return m_pAudio.Get(); }
  // The instances made so far, oldest first; the last one made of an event.
  const std::vector<std::shared_ptr<InstanceLog>>& Made() const { return m_Made; }
  const InstanceLog* Last(const std::string& strEvent) const {
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
      if ((*it)->m_Event == strEvent) return it->get();
    return nullptr;
  }
  // Events named here are not made; the others carry this authored volume.
  std::vector<std::string> m_Missing;
  float m_fAuthoredVolume = 1.0f;

 private:
  static XAudioEventPtr Make(const char* pszEvent) {
    MusicOutput* p = s_pCurrent;
    if (p == nullptr) return nullptr;
    for (const std::string& str : p->m_Missing)
      if (str == pszEvent) return nullptr;
    auto pLog = std::make_shared<InstanceLog>();
    pLog->m_Event = pszEvent;
    p->m_Made.push_back(pLog);
    return std::make_unique<RecordingInstance>(pLog, p->m_fAuthoredVolume);
  }

  QebPtr<XAudioManager> m_pAudio;
  std::vector<std::shared_ptr<InstanceLog>> m_Made;
  static inline MusicOutput* s_pCurrent = nullptr;
};

}  // namespace musictest
