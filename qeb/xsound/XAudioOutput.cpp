/*
 * Turns named events of a loaded project into playable instances whose clips sound through a
 * SysAudioOutput. CreateSound copies the event's definition, gathers its clips through a cache and
 * hands both to an XOutputSound, which starts and steers one voice at a time. Each instance holds
 * a shared_ptr to the output, while the output keeps raw pointers back in m_Live, so that changes
 * to a category or the listener reach the live instances. Whether an instance still plays is
 * worked out from the output's clock and the event's length, not asked of the voice. When a
 * recording is open, Update renders samples to the file in step with that clock.
 */
#include "qeb/xsound/XAudioOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "qeb/xbase/XRandom.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysPath.h"

namespace {

// The bound SetCategoryGain and SetCategoryPaused check before they index m_afCategoryGain and
// m_abCategoryPaused, so it must not exceed the size of either array.
constexpr uint32_t kCategories = 10;

// One event instance playing through the output.
class XOutputSound final : public XAudioEvent, public XAudioOutput::Live {
 public:
  XOutputSound(std::shared_ptr<XAudioOutput> pOutput, const XAudioEventDef& def,
               std::vector<SysAudioOutput::ClipPtr> clips)
      : m_pOutput(std::move(pOutput)), m_Def(def), m_Clips(std::move(clips)) {
    m_afValues.resize(m_Def.m_Parameters.size());
    // Parameters begin at their minimum, so an instance whose variation was never set plays the
    // clip that the minimum selects.
    for (size_t i = 0; i < m_afValues.size(); ++i) m_afValues[i] = m_Def.m_Parameters[i].m_fMin;
    for (size_t i = 0; i < m_Def.m_Parameters.size(); ++i)
      if (m_Def.m_Parameters[i].m_Name == XAudioProject::kVariationParameter) m_iVariation = static_cast<int32_t>(i);
    // Passed twice because the list keeps both base pointers: Live for the callbacks and
    // XAudioEvent for asking the category.
    m_pOutput->AddLive(this, this);
  }
  ~XOutputSound() override {
    // The output holds only a raw pointer to this instance, so it has to be taken off the list
    // before the object is gone. m_pOutput is still valid here, since members are released after
    // the destructor's body.
    m_pOutput->RemoveLive(this);
    EndVoice(false);
  }

  // Starts from the beginning, cutting off a voice that still sounds. It returns true even when
  // there is no clip to play: the instance then counts as playing for the project's length in
  // silence, or ends at once if that length is not set either.
  bool Play(int32_t /*iArgument*/) override {
    EndVoice(false);
    // The variation the instance drew (its parameter's value), or the first.
    const int32_t iPick =
        m_iVariation >= 0 ? static_cast<int32_t>(m_afValues[static_cast<size_t>(m_iVariation)]) : 0;
    // The value is truncated and then held to the clips there are: with three clips, 1.9 picks
    // clip 1 and 5.0 picks clip 2. With no clips the index is -1, because std::clamp needs an
    // upper bound that is not below the lower one.
    m_iPlaying = m_Clips.empty() ? -1 : std::clamp<int32_t>(iPick, 0, static_cast<int32_t>(m_Clips.size()) - 1);
    const SysAudioOutput::ClipPtr pClip = m_iPlaying >= 0 ? m_Clips[static_cast<size_t>(m_iPlaying)] : nullptr;
    if (pClip != nullptr) {
      m_uVoice = m_pOutput->GetOutput().Start(pClip, m_Def.m_bLoop, Gain());
      // Position, pitch and pause may have been set before there was a voice, so the stored values
      // are handed to each new one.
      if (m_bPositioned) {
        m_pOutput->GetOutput().SetPosition(m_uVoice, m_Position.x, m_Position.y, m_Position.z);
      }
      if (m_fPitchOctaves != 0.0f) m_pOutput->GetOutput().SetPitch(m_uVoice, std::exp2(m_fPitchOctaves));
      if (m_pOutput->IsCategoryPaused(m_Def.m_uCategory)) m_pOutput->GetOutput().SetPaused(m_uVoice, true);
      if (m_pOutput->IsRecording() && m_pOutput->GetLogSink() != nullptr) {
        char szLine[400];
        const XVector3f& listener = m_pOutput->GetListenerPosition();
        std::snprintf(szLine, sizeof(szLine),
                      "audio: %s starts at frame %llu (tick %llu), at (%.0f, %.0f, %.0f), the listener at (%.0f, "
                      "%.0f, %.0f)",
                      m_Def.m_Path.c_str(), static_cast<unsigned long long>(m_pOutput->GetRenderedFrames()),
                      static_cast<unsigned long long>(m_pOutput->GetRenderedFrames() / (SysAudioOutput::kRate / 60)),
                      m_Position.x, m_Position.y, m_Position.z, listener.x, listener.y, listener.z);
        m_pOutput->GetLogSink()(szLine);
      }
    }
    // The clock is started whether or not a voice was. If the category is already paused, the hold
    // begins at the same moment, so none of the event's length is used up until it is lifted.
    m_fStart = m_pOutput->GetTime();
    m_fPausedFor = 0.0f;
    m_bStarted = true;
    m_bPaused = false;
    m_bWasHeld = Held();
    m_fHeldAt = m_fStart;
    return true;
  }
  bool Stop(int32_t iStopType) override {
    // Every stop type except kStopImmediate lets the voice fade. Its id is dropped straight away,
    // so later calls on this instance do not touch the fading voice.
    EndVoice(iStopType != IXSoundInstance::kStopImmediate);
    m_bStarted = false;
    m_bPaused = false;
    return true;
  }
  bool Pause() override {
    if (!IsPlaying() || m_bPaused) return true;
    // NoteHold has to come before ApplyPause, which overwrites the m_bWasHeld that NoteHold reads
    // to decide whether the time just passed was held.
    NoteHold();
    m_bPaused = true;
    ApplyPause();
    return true;
  }
  bool Resume() override {
    if (!m_bPaused) return true;
    NoteHold();
    m_bPaused = false;
    ApplyPause();
    return true;
  }
  // Compares the unheld time since Play with the length. A 2000 ms event started at 10.0 s, paused
  // at 11.0 and resumed at 14.0 has 3.0 s held; at 14.5 it has played 1.5 s and still runs, and it
  // ends at 15.0. A started loop plays until Stop, and a paused instance still counts as playing.
  bool IsPlaying() const override {
    if (!m_bStarted) return false;
    if (LengthMs() < 0) return true;
    float fPaused = m_fPausedFor;
    // A hold that is still going on has not been added to m_fPausedFor yet.
    if (m_bWasHeld) fPaused += m_pOutput->GetTime() - m_fHeldAt;
    return m_pOutput->GetTime() - m_fStart - fPaused < static_cast<float>(LengthMs()) / 1000.0f;
  }
  bool IsPaused() const override { return m_bPaused && m_bStarted; }
  // The game times its sound entities by this length, so it is the event's
  // own (the project's, or its first clip's), never that of the variation
  // drawn at random for the ear: what is heard does not reach the logic.
  int32_t GetLengthMs() const override {
    const int32_t iLength = LengthMs(0);
    // A one-shot of unknown or zero length reports 1 ms, so callers never get 0.
    return iLength < 0 ? IXSoundInstance::kLengthLooping : std::max<int32_t>(1, iLength);
  }
  void SetPosition(float x, float y, float z) override {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    m_Position = {x, y, z};
    // An event that is not 3D keeps the position for GetPosition, but it is never sent to the
    // voice.
    m_bPositioned = m_Def.m_b3D;
    if (m_bPositioned && m_uVoice != SysAudioOutput::kNoVoice) m_pOutput->GetOutput().SetPosition(m_uVoice, x, y, z);
    OnListenerMoved();
  }
  XVector3f GetPosition() const override { return m_Position; }
  void SetVolume(float fVolume) override {
    // A value that is not finite becomes silence, as std::clamp would let a NaN through.
    m_fVolume = std::isfinite(fVolume) ? std::clamp(fVolume, 0.0f, 1.0f) : 0.0f;
    // Used here to send the new Gain() to the voice; the hold is unchanged, so its second half
    // does nothing.
    OnCategoryChanged();
  }
  float GetVolume() const override { return m_fVolume; }
  bool SetPitch(float fOctaves) override {
    if (!std::isfinite(fOctaves)) return false;
    // Pitch is kept in octaves and sent as a ratio of 2 to that power: 1 gives 2.0, -1 gives 0.5,
    // and the limits give 16 and 1/16.
    m_fPitchOctaves = std::clamp(fOctaves, -4.0f, 4.0f);
    if (m_uVoice != SysAudioOutput::kNoVoice) m_pOutput->GetOutput().SetPitch(m_uVoice, std::exp2(m_fPitchOctaves));
    return true;
  }
  float GetPitch() const override { return m_fPitchOctaves; }
  void OnListenerMoved() override {
    if (!m_bPositioned) return;
    // This only feeds the log. The voice's own placement comes from the position and listener
    // given to SysAudioOutput, not from the result of Place.
    m_pOutput->NotePlacement(m_Def.m_Path, m_Position, m_pOutput->Place(m_Position));
  }
  void OnCategoryChanged() override {
    if (m_uVoice != SysAudioOutput::kNoVoice) m_pOutput->GetOutput().SetGain(m_uVoice, Gain());
    // Compares the combined hold, not the category's flag alone: if the instance is paused by
    // itself, pausing or resuming its category changes nothing, and the hold's time runs on
    // unbroken.
    if (Held() != m_bWasHeld) {
      NoteHold();
      ApplyPause();
    }
  }
  int32_t FindParameter(const char* pszName) const override {
    if (pszName == nullptr) return -1;
    for (size_t i = 0; i < m_Def.m_Parameters.size(); ++i)
      if (m_Def.m_Parameters[i].m_Name == pszName) return static_cast<int32_t>(i);
    return -1;
  }
  bool SetParameterByIndex(int32_t iIndex, float fValue) override {
    if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_afValues.size() || !std::isfinite(fValue)) return false;
    const XAudioEventDef::Parameter& p = m_Def.m_Parameters[static_cast<size_t>(iIndex)];
    // A new variation value is read by the next Play; the clip already sounding is not changed.
    m_afValues[static_cast<size_t>(iIndex)] = std::clamp(fValue, p.m_fMin, p.m_fMax);
    return true;
  }
  float GetParameterByIndex(int32_t iIndex) const override {
    return iIndex >= 0 && static_cast<size_t>(iIndex) < m_afValues.size() ? m_afValues[static_cast<size_t>(iIndex)]
                                                                          : 0.0f;
  }
  bool GetParameterRange(int32_t iIndex, float& fMin, float& fMax) const override {
    fMin = fMax = 0.0f;
    if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_Def.m_Parameters.size()) return false;
    fMin = m_Def.m_Parameters[static_cast<size_t>(iIndex)].m_fMin;
    fMax = m_Def.m_Parameters[static_cast<size_t>(iIndex)].m_fMax;
    return true;
  }
  bool Is3D() const override { return m_Def.m_b3D; }
  uint32_t GetCategory() const override { return m_Def.m_uCategory; }
  const char* GetEventPath() const override { return m_Def.m_Path.c_str(); }

 private:
  // The length of the variation playing (or the first): the project's, or
  // the file's; -1 for a loop.
  int32_t LengthMs() const { return LengthMs(m_iPlaying >= 0 ? m_iPlaying : 0); }
  // The order matters: a loop has no end even if the project gives a length, and the project's
  // length wins over the file's. A clip that is absent or null counts as 0 ms.
  int32_t LengthMs(int32_t iClip) const {
    if (m_Def.m_bLoop) return -1;
    if (m_Def.m_iLengthMs > 0) return m_Def.m_iLengthMs;
    const size_t u = static_cast<size_t>(iClip);
    return u < m_Clips.size() && m_Clips[u] != nullptr ? static_cast<int32_t>(m_Clips[u]->GetLengthMs()) : 0;
  }
  float Gain() const { return m_fVolume * m_pOutput->GetCategoryGain(m_Def.m_uCategory); }
  // Held by its own pause or its category's.
  bool Held() const { return m_bPaused || m_pOutput->IsCategoryPaused(m_Def.m_uCategory); }
  // The time held does not count towards a one-shot's end.
  void NoteHold() {
    if (m_bWasHeld) m_fPausedFor += m_pOutput->GetTime() - m_fHeldAt;
    m_fHeldAt = m_pOutput->GetTime();
  }
  void ApplyPause() {
    m_bWasHeld = Held();
    if (m_uVoice != SysAudioOutput::kNoVoice) m_pOutput->GetOutput().SetPaused(m_uVoice, m_bWasHeld);
  }
  void EndVoice(bool bFade) {
    if (m_uVoice == SysAudioOutput::kNoVoice) return;
    m_pOutput->GetOutput().Stop(m_uVoice, bFade);
    m_uVoice = SysAudioOutput::kNoVoice;
  }

  std::shared_ptr<XAudioOutput> m_pOutput;
  XAudioEventDef m_Def;
  std::vector<SysAudioOutput::ClipPtr> m_Clips;
  std::vector<float> m_afValues;
  int32_t m_iVariation = -1;
  int32_t m_iPlaying = -1;
  bool m_bStarted = false;
  bool m_bPaused = false;
  bool m_bWasHeld = false;
  float m_fStart = 0.0f;
  float m_fHeldAt = 0.0f;
  float m_fPausedFor = 0.0f;
  float m_fVolume = 1.0f;
  float m_fPitchOctaves = 0.0f;
  bool m_bPositioned = false;
  XVector3f m_Position{0.0f, 0.0f, 0.0f};
  // Not reset when a one-shot runs out by itself; only EndVoice clears it, from Play, Stop or the
  // destructor.
  SysAudioOutput::VoiceId m_uVoice = SysAudioOutput::kNoVoice;
};

}  // namespace

XAudioOutput::~XAudioOutput() { Close(); }

bool XAudioOutput::OpenLoopback(const std::string& strFile, std::string& strError) {
  if (!m_Output.OpenLoopback()) {
    strError = m_Output.GetStatus();
    return false;
  }
  // Without a file name the loopback output is open but nothing is recorded, and Update then
  // renders no samples itself.
  if (strFile.empty()) return true;
  m_pRecording = std::fopen(strFile.c_str(), "wb");
  if (m_pRecording == nullptr) {
    strError = "the file " + sys::AbsoluteHostPath(strFile.c_str()) + " cannot be written";
    // A failed open leaves nothing half open: the output started above is closed again.
    m_Output.Close();
    return false;
  }
  return true;
}

void XAudioOutput::Close() {
  if (m_pRecording != nullptr) std::fclose(m_pRecording);
  // Cleared so that a second Close, such as the destructor's after an explicit one, does not close
  // the file twice.
  m_pRecording = nullptr;
  m_Output.Close();
}

void XAudioOutput::Update() {
  m_Output.Update();
  if (m_pRecording == nullptr) return;
  // The samples up to the logic clock's tick, so that frame n x 800 is
  // tick n.
  constexpr uint64_t kFramesPerTick = SysAudioOutput::kRate / 60;
  // The time is rounded to the nearest tick, because a float just under a tick would lose a whole
  // one if truncated. At 0.5 s this gives 30 ticks x 800 = 24000 frames, which from an empty
  // recording is five blocks of 4800.
  const uint64_t uDue =
      m_fTime > 0.0f ? static_cast<uint64_t>(std::llround(static_cast<double>(m_fTime) * 60.0)) * kFramesPerTick : 0u;
  std::vector<float> frames;
  // Relies on Render advancing GetRenderedFrames. If the clock stands still or steps back, nothing
  // is written until it passes what has already been rendered.
  while (m_Output.GetRenderedFrames() < uDue) {
    const uint32_t uFrames = static_cast<uint32_t>(std::min<uint64_t>(uDue - m_Output.GetRenderedFrames(), 4800));
    frames.resize(size_t{uFrames} * SysAudioOutput::kChannels);
    m_Output.Render(frames.data(), uFrames);
    // Raw interleaved float samples, with no header in front of them.
    std::fwrite(frames.data(), sizeof(float), frames.size(), m_pRecording);
  }
  std::fflush(m_pRecording);
}

void XAudioOutput::AddLive(Live* p, XAudioEvent* pInstance) { m_Live.push_back({p, pInstance}); }

void XAudioOutput::RemoveLive(Live* p) {
  std::erase_if(m_Live, [p](const LiveEntry& e) { return e.m_pLive == p; });
}

void XAudioOutput::SetCategoryGain(uint32_t uCategory, float fGain) {
  if (uCategory >= kCategories) return;
  m_afCategoryGain[uCategory] = std::isfinite(fGain) ? std::clamp(fGain, 0.0f, 1.0f) : 0.0f;
  // The value is stored before the instances are told, since they read it back through
  // GetCategoryGain. The callbacks must not create or destroy instances, as AddLive and RemoveLive
  // would invalidate this loop; the same holds for the two loops below.
  for (const LiveEntry& e : m_Live)
    if (e.m_pInstance->GetCategory() == uCategory) e.m_pLive->OnCategoryChanged();
}

void XAudioOutput::SetCategoryPaused(uint32_t uCategory, bool bPaused) {
  if (uCategory >= kCategories) return;
  m_abCategoryPaused[uCategory] = bPaused;
  for (const LiveEntry& e : m_Live)
    if (e.m_pInstance->GetCategory() == uCategory) e.m_pLive->OnCategoryChanged();
}

void XAudioOutput::SetListener(const XVector3f& position, const XVector3f& forward, const XVector3f& up) {
  auto finite = [](const XVector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  if (finite(position)) {
    m_ListenerPosition = position;
    // Latches on at the first position away from the origin and stays on. Until then NotePlacement
    // logs nothing, so its lines do not describe a listener that was never placed.
    m_bListenerPlaced |= position.x != 0.0f || position.y != 0.0f || position.z != 0.0f;
  }
  const float fLength = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
  // Forward and up are taken together or not at all, and a forward too short to normalise keeps
  // the previous pair. The position is judged apart, so it can still move when the directions are
  // refused.
  if (finite(forward) && finite(up) && fLength > 1.0e-6f) {
    m_ListenerForward = forward * (1.0f / fLength);
    m_ListenerUp = up;
  }
  const float afPosition[3] = {m_ListenerPosition.x, m_ListenerPosition.y, m_ListenerPosition.z};
  const float afForward[3] = {m_ListenerForward.x, m_ListenerForward.y, m_ListenerForward.z};
  const float afUp[3] = {m_ListenerUp.x, m_ListenerUp.y, m_ListenerUp.z};
  m_Output.SetListener(afPosition, afForward, afUp);
  for (const LiveEntry& e : m_Live) e.m_pLive->OnListenerMoved();
}

XAudioOutput::Placement XAudioOutput::Place(const XVector3f& point) const {
  Placement placement;
  const XVector3f d{point.x - m_ListenerPosition.x, point.y - m_ListenerPosition.y, point.z - m_ListenerPosition.z};
  const float fDistance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!std::isfinite(fDistance)) return placement;
  // Gain falls as one over the distance: at twice kMinDistance it is 0.5. Past kMaxDistance it
  // falls no further, and within kMinDistance the default gain stands.
  if (fDistance > kMinDistance) placement.fGain = kMinDistance / std::min(fDistance, kMaxDistance);
  // Right = forward x up.
  const XVector3f& f = m_ListenerForward;
  const XVector3f& u = m_ListenerUp;
  XVector3f right{f.y * u.z - f.z * u.y, f.z * u.x - f.x * u.z, f.x * u.y - f.y * u.x};
  const float fRight = std::sqrt(right.x * right.x + right.y * right.y + right.z * right.z);
  // Pan is the cosine of the angle between the direction to the point and the right-hand axis.
  // With forward (0, 1, 0) and up (0, 0, 1), right is (1, 0, 0), and an offset of (3, 4, 0) gives
  // 3 / 5 = 0.6. It stays at its default when the point is at the listener or when forward and up
  // are parallel, where no direction can be found.
  if (fDistance > 1.0e-3f && fRight > 1.0e-6f)
    placement.fPan = std::clamp((d.x * right.x + d.y * right.y + d.z * right.z) / (fDistance * fRight), -1.0f, 1.0f);
  return placement;
}

void XAudioOutput::NotePlacement(const std::string& strEvent, const XVector3f& point, const Placement& placement) {
  // The insert stands last on purpose: an event is marked as noted only once there is a sink and a
  // placed listener, so its single line is not used up early.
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
  // Clips are cached under names relative to the media folder, so the same name may mean another
  // file now. Instances already created keep the clips they hold.
  m_Clips.clear();
  m_LoggedEvents.clear();
}

bool XAudioOutput::LoadProject(const char* pszFile, std::string& strError) {
  if (pszFile == nullptr || pszFile[0] == '\0') {
    strError = "no project file named";
    return false;
  }
  std::string strFile = pszFile;
  // An absolute path is used as it is, and so is a relative one while no media path is set.
  if (strFile[0] != '/' && !m_MediaPath.empty()) {
    std::string strFolder = m_MediaPath;
    if (strFolder.back() != '/') strFolder += '/';
    strFile = strFolder + strFile;
  }
  // A project that cannot be used leaves the one loaded before.
  XAudioProject project;
  if (!project.Load(strFile, strError)) {
    strError = "the event project " + sys::AbsoluteHostPath(strFile.c_str()) + " cannot be used: " + strError;
    return false;
  }
  m_Project = std::move(project);
  return true;
}

// Live instances play on, because each has its own copy of its event's definition.
void XAudioOutput::UnloadProject() { m_Project.Clear(); }

bool XAudioOutput::IsProjectLoaded(const char* pszName) const {
  // A project with an empty name never counts as loaded, not even when asked for by an empty name.
  return pszName != nullptr && !m_Project.GetName().empty() && m_Project.GetName() == pszName;
}

bool XAudioOutput::EventPath(const char* pszEvent, std::string& strRelative) {
  if (pszEvent == nullptr || std::strlen(pszEvent) > kMaxEventName) return false;
  return sys::NormaliseRelativePath(pszEvent, strRelative) && !strRelative.empty();
}

SysAudioOutput::ClipPtr XAudioOutput::FindClip(const std::string& strRelative, const char* pszEvent, bool* pbMissing) {
  // Failures are cached as well, with a null clip, so a bad file is read and logged once. A file
  // added later is therefore not found until SetMediaPath changes the folder and empties the
  // cache.
  auto it = m_Clips.find(strRelative);
  if (it != m_Clips.end()) {
    if (pbMissing != nullptr) *pbMissing = it->second.m_bMissing;
    return it->second.m_pClip;
  }
  std::string strFile = strRelative;
  if (strRelative.empty() || strRelative[0] != '/') {
    strFile = m_MediaPath;
    if (!strFile.empty() && strFile.back() != '/') strFile += '/';
    strFile += strRelative;
  }
  std::string strError;
  SysAudioOutput::ClipPtr pClip = SysAudioOutput::LoadWavFile(strFile, &strError);
  // A file that is not there plays nothing, as most events of the data do;
  // one that is there but cannot be used is named once.
  if (pClip == nullptr && strError != sys::DescribeDataFileError(sys::DataFileError::kNotFound) &&
      m_pfnLog != nullptr) {
    const std::string strLine = "XAudioOutput: the sound file " + sys::AbsoluteHostPath(strFile.c_str()) +
                                " cannot be used (" + strError + "): the event " + pszEvent + " plays nothing";
    m_pfnLog(strLine.c_str());
  }
  const bool bMissing = pClip == nullptr && strError == sys::DescribeDataFileError(sys::DataFileError::kNotFound);
  if (pbMissing != nullptr) *pbMissing = bMissing;
  m_Clips.emplace(strRelative, KnownClip{pClip, bMissing});
  return pClip;
}

XAudioEventPtr XAudioOutput::CreateSound(const char* pszEvent, const std::string* pFile) {
  const XAudioEventDef* pDef = m_Project.FindEvent(pszEvent);
  if (pDef == nullptr) return nullptr;
  // A copy, so that the changes below stay with this instance and leave the project alone.
  XAudioEventDef def = *pDef;
  std::vector<SysAudioOutput::ClipPtr> clips;
  if (pFile != nullptr) {
    SysAudioOutput::ClipPtr pClip = FindClip(*pFile, pszEvent, nullptr);
    if (pClip == nullptr) return nullptr;
    clips.push_back(pClip);
    // The length now has to come from the given file, which LengthMs uses only when the project's
    // is 0. The variation parameter goes too, as there is one clip to choose; parameters after it
    // move down by one index.
    def.m_iLengthMs = 0;
    for (auto it = def.m_Parameters.begin(); it != def.m_Parameters.end();)
      it = it->m_Name == XAudioProject::kVariationParameter ? def.m_Parameters.erase(it) : it + 1;
  } else if (def.m_Files.empty()) {
    // The event's own file: its path, or its path as a loop.
    std::string strRelative;
    if (EventPath(pszEvent, strRelative)) {
      bool bMissing = false;
      SysAudioOutput::ClipPtr pClip = FindClip(strRelative + ".wav", pszEvent, &bMissing);
      // The loop name is tried only if the plain file is not there. For an event a/b that is
      // a/b.wav, then a/b.loop.wav; an a/b.wav that exists but cannot be used ends the search.
      if (pClip == nullptr && bMissing) {
        pClip = FindClip(strRelative + ".loop.wav", pszEvent, nullptr);
        if (pClip != nullptr) def.m_bLoop = true;
      }
      clips.push_back(pClip);
    }
  } else {
    // Null clips are kept in the list, so that a variation's number still matches its place in
    // m_Files; Play gives silence for such a slot.
    for (const std::string& strFile : def.m_Files) clips.push_back(FindClip(strFile, pszEvent, nullptr));
  }
  if (m_pfnLog != nullptr && m_LoggedEvents.insert(def.m_Path).second && !clips.empty() && clips[0] != nullptr) {
    const std::string strLine = "XAudioOutput: event " + def.m_Path + " (" + std::to_string(clips[0]->GetLengthMs()) +
                                " ms" + (def.m_bLoop ? ", looping)" : ")");
    m_pfnLog(strLine.c_str());
  }
  // shared_from_this requires this output to be owned by a shared_ptr already. The new instance
  // shares that ownership, so the output lives at least as long as its last instance.
  return XAudioEventPtr(new XOutputSound(shared_from_this(), def, std::move(clips)));
}

uint32_t XAudioOutput::GetKnownEventCount() const {
  // Counts cached files that loaded, not events: an event with three usable variations adds three,
  // and failed lookups add none.
  return static_cast<uint32_t>(
      std::count_if(m_Clips.begin(), m_Clips.end(), [](const auto& kv) { return kv.second.m_pClip != nullptr; }));
}
