/*
 * Wraps one event and forwards the calls to it, turning its true or false into S_OK or E_FAIL and
 * giving a neutral answer when there is no event. SetEvent must come first; it also finds the
 * variation parameter that Play sets before starting the event. Constructor and destructor keep
 * all instances in a doubly linked list with static ends and a count, so the list never holds a
 * destroyed instance.
 */
#include "qeb/xsound/XSoundInstance.h"

#include <cmath>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XRandom.h"
#include "qeb/xsound/XAudioManager.h"
#include "qeb/xsound/XAudioProject.h"
#include "qeb/xsound/XSoundUnit.h"

namespace {

const QebClassInfo s_XSoundInstanceInfo = {
    "XSoundInstance", 0, static_cast<uint16_t>(sizeof(XSoundInstance)), &CLSID_XSoundInstance, &g_XSoundUnit, 0, 0,
    0, nullptr, nullptr};

HRESULT Result(bool b) { return b ? S_OK : E_FAIL; }

}  // namespace

QebClass XSoundInstance::c_class(&s_XSoundInstanceInfo, &XSoundInstance::c_class, &QebCreateTracked<XSoundInstance>,
                                 kCategoryObject, nullptr);

XSoundInstance::XSoundInstance() {
  // Appends at the tail, which keeps the list in order of creation; in an empty list the new
  // instance becomes both first and last.
  m_pPrev = s_pLast;
  if (s_pLast != nullptr) s_pLast->m_pNext = this;
  else s_pFirst = this;
  s_pLast = this;
  ++s_uCount;
}

XSoundInstance::~XSoundInstance() {
  // The sound is cut off while the event still exists, so it does not outlive its handle.
  if (m_pEvent != nullptr && m_pEvent->IsPlaying()) m_pEvent->Stop(kStopImmediate);
  m_pEvent.reset();
  // Each neighbour is joined to the other; where one is missing, the matching end of the list
  // moves instead. For a sole instance both ends become null.
  if (m_pPrev != nullptr) m_pPrev->m_pNext = m_pNext;
  else s_pFirst = m_pNext;
  if (m_pNext != nullptr) m_pNext->m_pPrev = m_pPrev;
  else s_pLast = m_pPrev;
  --s_uCount;
}

void XSoundInstance::SetEvent(XAudioEventPtr pEvent, const char* pszEventPath) {
  m_pEvent = std::move(pEvent);
  m_EventPath = pszEventPath != nullptr ? pszEventPath : "";
  // An index belongs to one event, so it is looked up again with every change of event; -1 makes
  // Play skip the draw.
  m_iVariation = m_pEvent != nullptr ? m_pEvent->FindParameter(XAudioProject::kVariationParameter) : -1;
}

// Having nothing to stop counts as success here, while StopImmediately answers E_FAIL without an
// event.
HRESULT XSoundInstance::StopIfPlaying() {
  if (m_pEvent != nullptr && IsPlaying()) return StopImmediately();
  return S_OK;
}

HRESULT XSoundInstance::Play(int32_t iNumber) {
  if (m_pEvent == nullptr) return E_FAIL;
  IXAudioManager* pAudio = QebGetAudioManager();
  float fMin = 0.0f;
  float fMax = 0.0f;
  if (m_iVariation >= 0 && m_pEvent->GetParameterRange(m_iVariation, fMin, fMax)) {
    // A variation drawn at random over the parameter's range (its minimum
    // is not used): presentation only, never logic.
    XRandom random;
    random.SeedFromClock();
    // The whole part of the value is the variation. With a maximum of 4, a draw of 0.7 gives 2.8,
    // variation 2; a draw of 1.0 gives 4.0, which is pulled back to 3.99 so that it stays in
    // variation 3.
    float fValue = XRandom::ToUnitFloat(random.Draw()) * fMax;
    if (fValue >= fMax)
      fValue -= 0.01f;
    else if (fValue < 0.0f)
      fValue = 0.01f;
    // The same value picks the lip-sync id and sets the parameter, so mouth and sound belong to
    // the same variation. Both happen before the event starts, and the id stays recorded even if
    // the event then refuses to play.
    if (pAudio != nullptr) pAudio->GetLipSyncId(this, static_cast<int32_t>(fValue), m_iLipSyncId);
    m_pEvent->SetParameterByIndex(m_iVariation, fValue);
  } else if (pAudio != nullptr) {
    // Without a usable variation parameter the event counts as having one variation, number 0.
    pAudio->GetLipSyncId(this, 0, m_iLipSyncId);
  }
  return Result(m_pEvent->Play(iNumber));
}

HRESULT XSoundInstance::StopImmediately() { return Result(m_pEvent != nullptr && m_pEvent->Stop(kStopImmediate)); }

HRESULT XSoundInstance::Stop() { return Result(m_pEvent != nullptr && m_pEvent->Stop(kStopFadeOut)); }

HRESULT XSoundInstance::KeyOff() { return Result(m_pEvent != nullptr && m_pEvent->Stop(kStopKeyOff)); }

HRESULT XSoundInstance::Pause() { return Result(m_pEvent != nullptr && m_pEvent->Pause()); }

HRESULT XSoundInstance::Resume() { return Result(m_pEvent != nullptr && m_pEvent->Resume()); }

bool XSoundInstance::IsPlaying() const { return m_pEvent != nullptr && m_pEvent->IsPlaying(); }

bool XSoundInstance::IsPaused() const { return m_pEvent == nullptr || m_pEvent->IsPaused(); }

bool XSoundInstance::IsLooping() const { return m_pEvent != nullptr && m_pEvent->IsLooping(); }

HRESULT XSoundInstance::GetLipSyncId(int32_t& iOut) const {
  iOut = m_iLipSyncId;
  // The output is written in both cases, so a caller that gets E_FAIL reads -1.
  return m_iLipSyncId == -1 ? E_FAIL : S_OK;
}

HRESULT XSoundInstance::SetVolume(float fVolume, bool) {
  if (m_pEvent == nullptr) return E_FAIL;
  m_pEvent->SetVolume(fVolume);
  return S_OK;
}

float XSoundInstance::GetVolume(bool) const { return m_pEvent != nullptr ? m_pEvent->GetVolume() : 0.0f; }

HRESULT XSoundInstance::SetPosition(const XVector3f& position) {
  if (m_pEvent == nullptr) return E_FAIL;
  m_pEvent->SetPosition(position.x, position.y, position.z);
  return S_OK;
}

XVector3f XSoundInstance::GetPosition() const {
  return m_pEvent != nullptr ? m_pEvent->GetPosition() : XVector3f{0.0f, 0.0f, 0.0f};
}

HRESULT XSoundInstance::SetPitch(float fValue, bool, bool bSemitones) {
  // NaN and infinity are refused before they reach the event.
  if (m_pEvent == nullptr || !std::isfinite(fValue)) return E_FAIL;
  // The event takes octaves, twelve semitones each: 6 semitones become 0.5, -12 become -1.
  return Result(m_pEvent->SetPitch(bSemitones ? fValue / 12.0f : fValue));
}

float XSoundInstance::GetPitch(bool) const { return m_pEvent != nullptr ? m_pEvent->GetPitch() : 0.0f; }

int32_t XSoundInstance::GetLengthMs() const { return m_pEvent != nullptr ? m_pEvent->GetLengthMs() : 0; }

int32_t XSoundInstance::FindParameter(const char* pszName) const {
  return m_pEvent != nullptr && pszName != nullptr ? m_pEvent->FindParameter(pszName) : -1;
}

HRESULT XSoundInstance::SetParameterByIndex(int32_t iIndex, float fValue) {
  return Result(m_pEvent != nullptr && m_pEvent->SetParameterByIndex(iIndex, fValue));
}

HRESULT XSoundInstance::SetParameter(const char* pszName, float fValue) {
  // An unknown name, a null name and a missing event all arrive here as -1, so one test covers the
  // three.
  const int32_t iIndex = FindParameter(pszName);
  return iIndex >= 0 ? SetParameterByIndex(iIndex, fValue) : E_FAIL;
}

float XSoundInstance::GetParameterByIndex(int32_t iIndex) const {
  return m_pEvent != nullptr ? m_pEvent->GetParameterByIndex(iIndex) : 0.0f;
}

float XSoundInstance::GetParameter(const char* pszName) const {
  const int32_t iIndex = FindParameter(pszName);
  return iIndex >= 0 ? GetParameterByIndex(iIndex) : 0.0f;
}

bool XSoundInstance::Is3D() const { return m_pEvent != nullptr && m_pEvent->Is3D(); }

uint32_t XSoundInstance::GetCategory() const { return m_pEvent != nullptr ? m_pEvent->GetCategory() : 1u; }

HRESULT XSoundInstance::SetProgrammerSound(const char* pszFile) {
  if (m_pEvent == nullptr) QebAssertFailed("XSoundInstance", __LINE__, "m_pEvent && \"Event has not been created yet\"");
  if (pszFile == nullptr || pszFile[0] == '\0')
    QebAssertFailed("XSoundInstance", __LINE__, "pSound && \"Must supply sound to play event from in callback\"");
  // The conditions are tested again, so that a bad call still ends in E_FAIL if execution goes on
  // after the reports above.
  if (m_pEvent == nullptr || pszFile == nullptr || pszFile[0] == '\0') return E_FAIL;
  XAudioManager* pAudio = XAudioManager::c_pTheInstance;
  // The new event is made for the same event path, with the file as its sound. Without a manager a
  // null event is passed on, which is refused and leaves the old one in place.
  return UseProgrammerSound(pAudio != nullptr ? pAudio->MakeEvent(m_EventPath.c_str(), pszFile) : nullptr);
}

HRESULT XSoundInstance::UseProgrammerSound(XAudioEventPtr pEvent) {
  if (m_pEvent == nullptr || pEvent == nullptr) return E_FAIL;
  // The old event is silenced before SetEvent lets it go. The new one is not started here: it
  // sounds from the next Play, and volume, position and pitch set on the old event are not copied
  // to it.
  m_pEvent->Stop(kStopImmediate);
  SetEvent(std::move(pEvent), m_EventPath.c_str());
  return S_OK;
}
