#include "qeb/xsound/XAudioOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "sys/base/SysFile.h"
#include "sys/base/SysPath.h"

namespace {

// One event instance playing through the output.
class XOutputSound final : public XSoundInstance, public XAudioOutput::Positioned {
 public:
  XOutputSound(std::shared_ptr<XAudioOutput> pOutput, SysAudioOutput::ClipPtr pClip, bool bLoop, std::string strEvent)
      : m_pOutput(std::move(pOutput)), m_pClip(std::move(pClip)), m_bLoop(bLoop), m_strEvent(std::move(strEvent)) {}
  ~XOutputSound() override {
    if (m_bPositioned) m_pOutput->RemovePositioned(this);
    EndVoice(false);
  }

  bool Play(int32_t /*iArgument*/) override {
    EndVoice(false);
    m_uVoice = m_pOutput->GetOutput().Start(m_pClip, m_bLoop, m_fVolume * m_Placement.fGain, m_Placement.fPan);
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
  void SetPosition(float x, float y, float z) override {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    m_Position = {x, y, z};
    if (!m_bPositioned) {
      m_bPositioned = true;
      m_pOutput->AddPositioned(this);
    }
    OnListenerMoved();
  }
  void SetVolume(float fVolume) override {
    m_fVolume = std::isfinite(fVolume) ? std::clamp(fVolume, 0.0f, 1.0f) : 0.0f;
    Apply();
  }
  void OnListenerMoved() override {
    m_Placement = m_pOutput->Place(m_Position);
    m_pOutput->NotePlacement(m_strEvent, m_Position, m_Placement);
    Apply();
  }
  const XAudioOutput::Placement& GetPlacement() const { return m_Placement; }
  int32_t FindParameter(const char*) const override { return -1; }
  bool SetParameterByIndex(int32_t, float) override { return false; }

 private:
  // The voice's volume and pan from the instance's own volume and its place.
  void Apply() {
    if (m_uVoice == SysAudioOutput::kNoVoice) return;
    m_pOutput->GetOutput().SetVolume(m_uVoice, m_fVolume * m_Placement.fGain);
    m_pOutput->GetOutput().SetPan(m_uVoice, m_Placement.fPan);
  }
  void EndVoice(bool bFade) {
    if (m_uVoice == SysAudioOutput::kNoVoice) return;
    m_pOutput->GetOutput().Stop(m_uVoice, bFade);
    m_uVoice = SysAudioOutput::kNoVoice;
  }

  std::shared_ptr<XAudioOutput> m_pOutput;
  SysAudioOutput::ClipPtr m_pClip;
  bool m_bLoop = false;
  std::string m_strEvent;
  bool m_bStarted = false;
  bool m_bPaused = false;
  float m_fStart = 0.0f;
  float m_fPausedAt = 0.0f;
  float m_fVolume = 1.0f;
  bool m_bPositioned = false;
  XVector3f m_Position{0.0f, 0.0f, 0.0f};
  XAudioOutput::Placement m_Placement;
  SysAudioOutput::VoiceId m_uVoice = SysAudioOutput::kNoVoice;
};

}  // namespace

bool XAudioOutput::Open(const char* pszDriver) { return m_Output.Open(pszDriver); }

void XAudioOutput::SetListener(const XVector3f& position, const XVector3f& forward, const XVector3f& up) {
  auto finite = [](const XVector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  if (finite(position)) {
    m_ListenerPosition = position;
    m_bListenerPlaced |= position.x != 0.0f || position.y != 0.0f || position.z != 0.0f;
  }
  const float fLength = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
  if (finite(forward) && finite(up) && fLength > 1.0e-6f) {
    m_ListenerForward = forward * (1.0f / fLength);
    m_ListenerUp = up;
  }
  for (Positioned* p : m_Positioned) p->OnListenerMoved();
}

XAudioOutput::Placement XAudioOutput::Place(const XVector3f& point) const {
  Placement placement;
  const XVector3f d{point.x - m_ListenerPosition.x, point.y - m_ListenerPosition.y, point.z - m_ListenerPosition.z};
  const float fDistance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!std::isfinite(fDistance)) return placement;
  if (fDistance > kMinDistance) placement.fGain = kMinDistance / std::min(fDistance, kMaxDistance);
  // Right = forward x up.
  const XVector3f& f = m_ListenerForward;
  const XVector3f& u = m_ListenerUp;
  XVector3f right{f.y * u.z - f.z * u.y, f.z * u.x - f.x * u.z, f.x * u.y - f.y * u.x};
  const float fRight = std::sqrt(right.x * right.x + right.y * right.y + right.z * right.z);
  if (fDistance > 1.0e-3f && fRight > 1.0e-6f)
    placement.fPan = std::clamp((d.x * right.x + d.y * right.y + d.z * right.z) / (fDistance * fRight), -1.0f, 1.0f);
  return placement;
}

void XAudioOutput::NotePlacement(const std::string& strEvent, const XVector3f& point, const Placement& placement) {
  if (m_pfnLog == nullptr || !m_bListenerPlaced || !m_PlacedEvents.insert(strEvent).second) return;
  char szLine[512];
  std::snprintf(szLine, sizeof(szLine),
                "XAudioOutput: %s at (%.0f, %.0f, %.0f) is heard from the listener at (%.0f, %.0f, %.0f): "
                "gain %.2f, pan %.2f",
                strEvent.c_str(), point.x, point.y, point.z, m_ListenerPosition.x, m_ListenerPosition.y,
                m_ListenerPosition.z, placement.fGain, placement.fPan);
  m_pfnLog(szLine);
}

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
    // An event with neither file plays nothing, as most events of the
    // data do; a file that is there but cannot be used is named once (the
    // event is kept, silent, for the rest of the run).
    const std::string strNotFound = sys::DescribeDataFileError(sys::DataFileError::kNotFound);
    std::string strError;
    std::string strTried = strFile + ".wav";
    event.m_pClip = SysAudioOutput::LoadWavFile(strTried, &strError);
    if (event.m_pClip == nullptr && strError == strNotFound) {
      strTried = strFile + ".loop.wav";
      event.m_pClip = SysAudioOutput::LoadWavFile(strTried, &strError);
      event.m_bLoop = event.m_pClip != nullptr;
    }
    if (event.m_pClip == nullptr && strError != strNotFound && m_pfnLog != nullptr) {
      const std::string strLine = "XAudioOutput: the sound file " + sys::AbsoluteHostPath(strTried.c_str()) +
                                  " cannot be used (" + strError + "): the event " + pszEvent + " plays nothing";
      m_pfnLog(strLine.c_str());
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
  return XSoundInstancePtr(new XOutputSound(shared_from_this(), pEvent->m_pClip, pEvent->m_bLoop, pszEvent));
}

bool XAudioOutput::EventExists(const char* pszEvent) { return FindEvent(pszEvent) != nullptr; }

uint32_t XAudioOutput::GetKnownEventCount() const {
  return static_cast<uint32_t>(
      std::count_if(m_Events.begin(), m_Events.end(), [](const auto& kv) { return kv.second.m_pClip != nullptr; }));
}
