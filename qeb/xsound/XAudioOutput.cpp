#include "qeb/xsound/XAudioOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "sys/base/SysPath.h"

namespace {

// One event instance playing through the output.
class XOutputSound final : public XSoundInstance {
 public:
  XOutputSound(std::shared_ptr<XAudioOutput> pOutput, SysAudioOutput::ClipPtr pClip, bool bLoop)
      : m_pOutput(std::move(pOutput)), m_pClip(std::move(pClip)), m_bLoop(bLoop) {}
  ~XOutputSound() override { EndVoice(false); }

  bool Play(int32_t /*iArgument*/) override {
    EndVoice(false);
    m_uVoice = m_pOutput->GetOutput().Start(m_pClip, m_bLoop, m_fVolume, m_fPan);
    m_fStart = m_pOutput->GetTime();
    m_bStarted = true;
    m_bPaused = false;
    return true;
  }
  bool Stop(int32_t iStopType) override {
    EndVoice(iStopType != kStopImmediate);
    m_bStarted = false;
    m_bPaused = false;
    return true;
  }
  bool Pause() override {
    if (!IsPlaying() || m_bPaused) return true;
    m_bPaused = true;
    m_fPausedAt = m_pOutput->GetTime();
    m_pOutput->GetOutput().SetPaused(m_uVoice, true);
    return true;
  }
  bool Resume() override {
    if (!m_bPaused) return true;
    m_bPaused = false;
    // The paused time does not count towards a one-shot's end.
    m_fStart += m_pOutput->GetTime() - m_fPausedAt;
    m_pOutput->GetOutput().SetPaused(m_uVoice, false);
    return true;
  }
  bool IsPlaying() const override {
    if (!m_bStarted) return false;
    if (m_bLoop || m_bPaused) return true;
    return m_pOutput->GetTime() - m_fStart < static_cast<float>(m_pClip->GetLengthMs()) / 1000.0f;
  }
  bool IsPaused() const override { return m_bPaused && m_bStarted; }
  int32_t GetLengthMs() const override {
    return m_bLoop ? kLengthLooping : std::max<int32_t>(1, static_cast<int32_t>(m_pClip->GetLengthMs()));
  }
  void SetPosition(float, float, float) override {
    // No listener is placed yet: every sound plays from the centre.
  }
  void SetVolume(float fVolume) override {
    m_fVolume = std::isfinite(fVolume) ? std::clamp(fVolume, 0.0f, 1.0f) : 0.0f;
    if (m_uVoice != SysAudioOutput::kNoVoice) m_pOutput->GetOutput().SetVolume(m_uVoice, m_fVolume);
  }
  int32_t FindParameter(const char*) const override { return -1; }
  bool SetParameterByIndex(int32_t, float) override { return false; }

 private:
  void EndVoice(bool bFade) {
    if (m_uVoice == SysAudioOutput::kNoVoice) return;
    m_pOutput->GetOutput().Stop(m_uVoice, bFade);
    m_uVoice = SysAudioOutput::kNoVoice;
  }

  std::shared_ptr<XAudioOutput> m_pOutput;
  SysAudioOutput::ClipPtr m_pClip;
  bool m_bLoop = false;
  bool m_bStarted = false;
  bool m_bPaused = false;
  float m_fStart = 0.0f;
  float m_fPausedAt = 0.0f;
  float m_fVolume = 1.0f;
  float m_fPan = 0.0f;
  SysAudioOutput::VoiceId m_uVoice = SysAudioOutput::kNoVoice;
};

}  // namespace

bool XAudioOutput::Open(const char* pszDriver) { return m_Output.Open(pszDriver); }

void XAudioOutput::SetMediaPath(const std::string& strPath) {
  if (strPath == m_MediaPath) return;
  m_MediaPath = strPath;
  m_Events.clear();
}

bool XAudioOutput::EventPath(const char* pszEvent, std::string& strRelative) {
  if (pszEvent == nullptr || std::strlen(pszEvent) > kMaxEventName) return false;
  return sys::NormaliseRelativePath(pszEvent, strRelative) && !strRelative.empty();
}

const XAudioOutput::Event* XAudioOutput::FindEvent(const char* pszEvent) {
  std::string strRelative;
  if (m_MediaPath.empty() || !EventPath(pszEvent, strRelative)) return nullptr;
  auto it = m_Events.find(pszEvent);
  if (it == m_Events.end()) {
    std::string strFile = m_MediaPath;
    if (strFile.back() != '/') strFile += '/';
    strFile += strRelative;
    Event event;
    event.m_pClip = SysAudioOutput::LoadWavFile(strFile + ".wav", nullptr);
    if (event.m_pClip == nullptr) {
      event.m_pClip = SysAudioOutput::LoadWavFile(strFile + ".loop.wav", nullptr);
      event.m_bLoop = event.m_pClip != nullptr;
    }
    if (event.m_pClip != nullptr && m_pfnLog != nullptr) {
      const std::string strLine = std::string("XAudioOutput: event ") + pszEvent + " (" +
                                  std::to_string(event.m_pClip->GetLengthMs()) + " ms" +
                                  (event.m_bLoop ? ", looping)" : ")");
      m_pfnLog(strLine.c_str());
    }
    it = m_Events.emplace(pszEvent, std::move(event)).first;
  }
  return it->second.m_pClip != nullptr ? &it->second : nullptr;
}

XSoundInstancePtr XAudioOutput::CreateSound(const char* pszEvent) {
  const Event* pEvent = FindEvent(pszEvent);
  if (pEvent == nullptr) return nullptr;
  return XSoundInstancePtr(new XOutputSound(shared_from_this(), pEvent->m_pClip, pEvent->m_bLoop));
}

bool XAudioOutput::EventExists(const char* pszEvent) { return FindEvent(pszEvent) != nullptr; }

uint32_t XAudioOutput::GetKnownEventCount() const {
  return static_cast<uint32_t>(
      std::count_if(m_Events.begin(), m_Events.end(), [](const auto& kv) { return kv.second.m_pClip != nullptr; }));
}
