#include "qeb/xsound/XAudioManager.h"

#include <algorithm>
#include <utility>

#include "qeb/xsound/XSoundUnit.h"

static const QebClassInfo s_XAudioManagerInfo = {
    "XAudioManager", 0, sizeof(XAudioManager), &CLSID_XAudioManager, &g_XSoundUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XAudioManager::c_class(&s_XAudioManagerInfo, &XAudioManager::c_class,
                                         &QebSingleton<XAudioManager>::CreateSingleton, kCategorySingleton,
                                         nullptr);

HRESULT XAudioManager::Initialise() {
  for (float& rVolume : m_aVolumes) rVolume = 1.0f;
  for (float& rCoord : m_aListenerPosition) rCoord = 0.0f;
  m_fLastUpdateTime = 0.0f;
  m_uUpdateCount = 0;
  m_bInitialised = true;
  return 0;
}

HRESULT XAudioManager::Shutdown() {
  m_bInitialised = false;
  return 0;
}

HRESULT XAudioManager::Update(float fTime) {
  if (!m_bInitialised) return E_FAIL;
  m_fLastUpdateTime = fTime;
  ++m_uUpdateCount;
  for (XSoundInstancePtr& pInstance : m_PendingRelease)
    if (pInstance != nullptr) pInstance->Stop(XSoundInstance::kStopImmediate);
  m_PendingRelease.clear();
  return 0;
}

HRESULT XAudioManager::SetVolume(Group eGroup, float fVolume) {
  if (eGroup >= kGroupCount) return E_INVALIDARG;
  m_aVolumes[eGroup] = std::clamp(fVolume, 0.0f, 1.0f);
  return 0;
}

XSoundInstancePtr XAudioManager::CreateSound(const char* pszEvent, const char*) {
  return s_pfnEventSource && pszEvent ? s_pfnEventSource(pszEvent) : nullptr;
}

void XAudioManager::AddPendingRelease(XSoundInstancePtr pInstance) {
  if (pInstance != nullptr) m_PendingRelease.push_back(std::move(pInstance));
}
