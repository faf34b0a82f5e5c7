#include "qeb/xsound/XAudioManager.h"

#include <algorithm>
#include <utility>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xsound/XAudioOutput.h"
#include "qeb/xsound/XListener.h"
#include "qeb/xsound/XSoundUnit.h"

static const QebClassInfo s_XAudioManagerInfo = {
    "XAudioManager", 0,      sizeof(XAudioManager), &CLSID_XAudioManager, &g_XSoundUnit, 0, 0, 0,
    nullptr,         nullptr};
QebSingletonClass XAudioManager::c_class(&s_XAudioManagerInfo, &XAudioManager::c_class,
                                         &QebSingleton<XAudioManager>::CreateSingleton, kCategorySingleton,
                                         nullptr);

XAudioManager::XAudioManager() = default;
XAudioManager::~XAudioManager() = default;

HRESULT XAudioManager::Initialise() {
  for (float& rVolume : m_aVolumes) rVolume = 1.0f;
  for (float& rVolume : m_aCategoryVolumes) rVolume = 1.0f;
  m_bLogging = false;
  if (m_pListener == nullptr) m_pListener = std::make_unique<XListener>();
  m_fLastUpdateTime = 0.0f;
  m_uUpdateCount = 0;
  m_bInitialised = true;
  return 0;
}

HRESULT XAudioManager::Shutdown() {
  m_bInitialised = false;
  m_bSystem = false;
  m_Projects.clear();
  m_PendingRelease.clear();
  // Instances still held elsewhere keep the output until they go; the
  // device closes now.
  if (m_pOutput != nullptr) m_pOutput->Close();
  m_pOutput.reset();
  return 0;
}

HRESULT XAudioManager::InitialiseSystem() {
  m_bSystem = true;
  if (m_pOutput == nullptr) {
    m_pOutput = std::make_shared<XAudioOutput>();
    const bool bOpen = m_pOutput->Open(s_OutputDriver.empty() ? nullptr : s_OutputDriver.c_str());
    const std::string strLine = bOpen ? "XAudioManager: sound output: " + m_pOutput->GetStatus()
                                      : "XAudioManager: no sound output (" + m_pOutput->GetStatus() +
                                            "): sounds play silently";
    if (s_pfnLogSink != nullptr) s_pfnLogSink(strLine.c_str());
    m_pOutput->SetLogSink(s_pfnLogSink);
    m_pOutput->SetMediaPath(m_MediaPath);
    m_pOutput->SetTime(m_fLastUpdateTime);
  }
  m_pOutput->SetMasterVolume(m_aCategoryVolumes[0]);
  return 0;
}

bool XAudioManager::CanPlaySound() const { return m_pOutput != nullptr && m_pOutput->IsOpen(); }

HRESULT XAudioManager::SetMediaPath(const char* pszPath) {
  if (!m_bSystem) return 0;
  m_MediaPath = pszPath != nullptr ? pszPath : "";
  if (m_pOutput != nullptr) m_pOutput->SetMediaPath(m_MediaPath);
  return 0;
}

HRESULT XAudioManager::LoadProject(const char* pszFile) {
  if (!m_bSystem) {
    QebAssertFailed("XAudioManager", __LINE__, "m_pFMOD != 0");
    return E_FAIL;
  }
  if (pszFile == nullptr || pszFile[0] == '\0') return E_INVALIDARG;
  // The project is known by its file's name without folder and extension.
  std::string strName = pszFile;
  const size_t uSlash = strName.find_last_of("/\\");
  if (uSlash != std::string::npos) strName.erase(0, uSlash + 1);
  const size_t uDot = strName.rfind('.');
  if (uDot != std::string::npos) strName.erase(uDot);
  if (!IsProjectLoaded(strName.c_str())) m_Projects.push_back(strName);
  return 0;
}

bool XAudioManager::IsProjectLoaded(const char* pszName) const {
  return pszName != nullptr && std::find(m_Projects.begin(), m_Projects.end(), pszName) != m_Projects.end();
}

HRESULT XAudioManager::SetCategoryVolume(uint32_t uCategory, float fVolume) {
  if (uCategory >= kNumCategories) return E_INVALIDARG;
  m_aCategoryVolumes[uCategory] = fVolume;
  if (uCategory == 0 && m_pOutput != nullptr) m_pOutput->SetMasterVolume(fVolume);
  return 0;
}

HRESULT XAudioManager::PauseCategory(uint32_t uCategory) {
  if (uCategory >= kNumCategories) return E_INVALIDARG;
  m_abCategoryPaused[uCategory] = true;
  return 0;
}

HRESULT XAudioManager::ResumeCategory(uint32_t uCategory) {
  if (uCategory >= kNumCategories) return E_INVALIDARG;
  m_abCategoryPaused[uCategory] = false;
  return 0;
}

HRESULT XAudioManager::Update(float fTime) {
  if (!m_bInitialised) return E_FAIL;
  m_fLastUpdateTime = fTime;
  if (m_pOutput != nullptr) {
    m_pOutput->SetTime(fTime);
    if (m_pListener != nullptr) {
      XVector3f forward, up;
      m_pListener->GetOrientation(forward, up);
      m_pOutput->SetListener(m_pListener->GetPosition(), forward, up);
    }
  }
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
  if (pszEvent == nullptr) return nullptr;
  if (s_pfnEventSource != nullptr) return s_pfnEventSource(pszEvent);
  return m_bSystem && m_pOutput != nullptr ? m_pOutput->CreateSound(pszEvent) : nullptr;
}

bool XAudioManager::EventExists(const char* pszEvent) const {
  return m_bSystem && m_pOutput != nullptr && m_pOutput->EventExists(pszEvent);
}

void XAudioManager::AddPendingRelease(XSoundInstancePtr pInstance) {
  if (pInstance != nullptr) m_PendingRelease.push_back(std::move(pInstance));
}

int32_t XAudioManager::CreateReverb(const char* pszPreset) {
  if (pszPreset == nullptr || pszPreset[0] == '\0') return -1;
  size_t u = 0;
  while (u < m_Reverbs.size() && m_Reverbs[u].m_bUsed) ++u;
  if (u == m_Reverbs.size()) m_Reverbs.emplace_back();
  m_Reverbs[u] = Reverb{};
  m_Reverbs[u].m_Preset = pszPreset;
  m_Reverbs[u].m_bUsed = true;
  return static_cast<int32_t>(u);
}

const XAudioManager::Reverb* XAudioManager::GetReverb(int32_t iIndex) const {
  if (iIndex < 0 || static_cast<size_t>(iIndex) >= m_Reverbs.size() || !m_Reverbs[iIndex].m_bUsed)
    return nullptr;
  return &m_Reverbs[static_cast<size_t>(iIndex)];
}

HRESULT XAudioManager::ReleaseReverb(int32_t iIndex) {
  if (GetReverb(iIndex) == nullptr) return E_INVALIDARG;
  m_Reverbs[static_cast<size_t>(iIndex)] = Reverb{};
  return 0;
}

HRESULT XAudioManager::SetReverbAttributes(int32_t iIndex, const float afPosition[3], float fMinDistance,
                                           float fMaxDistance) {
  if (GetReverb(iIndex) == nullptr) return E_INVALIDARG;
  Reverb& r = m_Reverbs[static_cast<size_t>(iIndex)];
  for (int i = 0; i < 3; ++i) r.m_Position[i] = afPosition[i];
  r.m_fMinDistance = fMinDistance;
  r.m_fMaxDistance = fMaxDistance;
  return 0;
}

HRESULT XAudioManager::SetReverbActive(int32_t iIndex, bool bActive) {
  if (GetReverb(iIndex) == nullptr) return E_INVALIDARG;
  m_Reverbs[static_cast<size_t>(iIndex)].m_bActive = bActive;
  return 0;
}

HRESULT XAudioManager::SetAmbientReverb(const char* pszPreset) {
  m_AmbientReverb = pszPreset != nullptr ? pszPreset : "";
  return 0;
}

namespace XAudioManagerLocal {
using LoadedMap = std::map<std::string, XAudioManager::Loaded>;
HRESULT Load(LoadedMap& map, const char* pszKey, uint32_t uHint) {
  if (pszKey == nullptr || pszKey[0] == '\0') return E_INVALIDARG;
  auto& entry = map[pszKey];
  if (entry.m_uCount++ == 0) entry.m_uHint = uHint;
  return 0;
}
HRESULT Unload(LoadedMap& map, const char* pszKey) {
  auto it = pszKey != nullptr ? map.find(pszKey) : map.end();
  if (it == map.end()) return S_FALSE;
  if (--it->second.m_uCount == 0) map.erase(it);
  return 0;
}
}  // namespace XAudioManagerLocal

HRESULT XAudioManager::LoadGroup(const char* pszPath, uint32_t uHint) {
  return XAudioManagerLocal::Load(m_Groups, pszPath, uHint);
}

HRESULT XAudioManager::UnloadGroup(const char* pszPath) {
  return XAudioManagerLocal::Unload(m_Groups, pszPath);
}

bool XAudioManager::IsGroupLoaded(const char* pszPath) const {
  return pszPath != nullptr && m_Groups.count(pszPath) != 0;
}

uint32_t XAudioManager::GetGroupHint(const char* pszPath) const {
  auto it = pszPath != nullptr ? m_Groups.find(pszPath) : m_Groups.end();
  return it != m_Groups.end() ? it->second.m_uHint : 0;
}

HRESULT XAudioManager::LoadProgrammerBank(const char* pszFile, const char* pszBankID) {
  if (pszFile == nullptr || pszFile[0] == '\0') return E_INVALIDARG;
  return XAudioManagerLocal::Load(m_ProgrammerBanks, pszBankID, 0);
}

HRESULT XAudioManager::UnloadProgrammerBank(const char* pszBankID) {
  return XAudioManagerLocal::Unload(m_ProgrammerBanks, pszBankID);
}

bool XAudioManager::IsProgrammerBankLoaded(const char* pszBankID) const {
  return pszBankID != nullptr && m_ProgrammerBanks.count(pszBankID) != 0;
}
