/*
 * Runs the game's audio on top of one XAudioOutput: sound instances, categories, programmer banks,
 * music, reverbs, audio groups with lip sync, and voice channels. Initialise resets the tables and
 * readies the lock, InitialiseSystem makes the output, and LoadProject fills it; Shutdown undoes
 * this in reverse dependence. Most requests test m_pOutput, because the manager can live without
 * one. New sounds pass through MakeInstance, which picks between the event's own sound and a
 * bank's file. Update drives the output once per call and lets go of instances that were queued
 * for release or have ended.
 */
#include "qeb/xsound/XAudioManager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>
#include <utility>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebCast.h"
#include "qeb/xbase/QebRenderGate.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/XCircularBuffer.h"
#include "qeb/xsound/XAudioOutput.h"
#include "qeb/xsound/XListener.h"
#include "qeb/xsound/XMusicInstance.h"
#include "qeb/xsound/XSoundUnit.h"
#include "sys/base/SysFile.h"

static const QebClassInfo s_XAudioManagerInfo = {
    "XAudioManager", 0,      sizeof(XAudioManager), &CLSID_XAudioManager, &g_XSoundUnit, 0, 0, 0,
    nullptr,         nullptr};
QebSingletonClass XAudioManager::c_class(&s_XAudioManagerInfo, &XAudioManager::c_class,
                                         &QebSingleton<XAudioManager>::CreateSingleton, kCategorySingleton,
                                         nullptr);

namespace XAudioManagerLocal {

// MakeInstance's answer when the caller's output must stay as it was.
constexpr HRESULT kKeepOutput = 2;

// Execution goes on after a report, so the code that calls this has to return or carry on by
// itself.
void Report(int32_t iLine, const char* pszExpression) { QebAssertFailed("XAudioManager", iLine, pszExpression); }

std::string Lower(std::string str) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can hold for non-ASCII bytes.
  for (char& c : str) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return str;
}

// The WAV files of a programmer bank's folder, in name order.
std::vector<std::string> ListBank(const std::string& strFolder) {
  std::vector<std::string> files;
  std::error_code ec;
  // The error_code forms keep a missing or unreadable folder from throwing; such a folder gives an
  // empty list, and a failure halfway gives the files found so far.
  for (std::filesystem::directory_iterator it(strFolder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string strName = it->path().filename().string();
    // The size test asks for at least one character before the extension, so a file called just
    // ".wav" is passed over. The extension is compared in lower case: "Hello.WAV" is taken.
    if (strName.size() > 4 && Lower(strName.substr(strName.size() - 4)) == ".wav") files.push_back(it->path().string());
    // The cap is met in directory order, before the sort, so in a larger folder which files make
    // the list depends on the file system.
    if (files.size() >= 4096) break;
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A new object of the class, made by its class id with the engine's class
// test; a manager used before the units registered makes its own.
template <class T>
T* MakeByClassId(const GUID& clsid) {
  // The static_cast is unchecked: T has to be the class that clsid names. QebCast then tests the
  // object, and its result can be null.
  if (IXUnknown* pObject = QebCreateObject(clsid)) return QebCast<T>(static_cast<typename T::Interface*>(pObject));
  return new T;
}

// Each live instance, first made first; what is done may let one go.
template <class F>
void ForEachLive(F&& fn) {
  for (XSoundInstance* p = XSoundInstance::GetFirst(); p != nullptr;) {
    // The next link is read before the call, because fn may destroy the instance it is given. It
    // must not destroy the one after it, which is visited next.
    XSoundInstance* pNext = p->GetNext();
    fn(*p);
    p = pNext;
  }
}

}  // namespace XAudioManagerLocal

// The instance the class made is the one registered with the root object
// manager.
IXAudioManager* QebGetAudioManager() { return XAudioManager::c_pTheInstance; }

XAudioManager::XAudioManager() = default;

// The singleton pointer is cleared only when it points here, so the end of another manager object
// leaves the registered one in place.
XAudioManager::~XAudioManager() {
  Shutdown();
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void XAudioManager::Log(const std::string& strLine) const {
  if (s_pfnLogSink != nullptr) s_pfnLogSink(strLine.c_str());
}

// -- Life ---------------------------------------------------------------------

HRESULT XAudioManager::Initialise() {
  // The lock has to be ready, and marked so, before ClearPendingReleases, which returns at once
  // while m_bLockReady is false. No output is made here; that is InitialiseSystem's part.
  if (!m_Lock.isInitialised()) m_Lock.Initialise();
  m_bLockReady = true;
  ClearPendingReleases();
  m_pListener = XAudioManagerLocal::MakeByClassId<XListener>(CLSID_XListener);
  for (AudioGroup& group : m_aGroups) {
    group.m_bLoaded = false;
    group.m_iGroup = -1;
  }
  for (float& rVolume : m_aCategoryVolumes) rVolume = 1.0f;
  // Only the in-use bit is cleared. The other voice fields keep old values until StartVoice sets
  // them again.
  for (VoiceChannel& voice : m_aVoices) voice.m_uFlags &= static_cast<uint8_t>(~1u);
  // Banks are dropped whatever their use count, unlike in ReleaseProgrammerBanks.
  for (auto& pBank : m_apBanks) pBank.reset();
  m_bLogging = false;
  m_fLastUpdateTime = 0.0f;
  m_uUpdateCount = 0;
  m_bInitialised = true;
  return S_OK;
}

// Tears down in an order that matters: queued releases are stopped while the lock still works, and
// voices, playing sounds, music and reverbs go before the output is closed. A second call finds no
// output and an unready lock, so the destructor can call this after an explicit Shutdown.
HRESULT XAudioManager::Shutdown() {
  ClearPendingReleases();
  // From here AddPendingRelease drops what it is given at once, so the queue cannot fill up again
  // after it was cleared.
  m_bLockReady = false;
  if (m_Lock.isInitialised()) m_Lock.Shutdown();
  UnloadAllGroups();
  ReleaseProgrammerBanks();
  for (VoiceChannel& voice : m_aVoices)
    if (voice.m_uFlags & 1u) StopVoice(voice.m_iVoiceId);
  m_bInitialised = false;
  m_Playing.clear();
  if (m_pOutput != nullptr) {
    // Music ends and the reverb slots are emptied while the output still exists. A slot left in
    // use would carry a zone number of the old output into the next one.
    XMusicInstance::EndAll();
    for (Reverb& r : m_aReverbs) r = Reverb{};
    m_uReverbCount = 0;
    m_pOutput->UnloadProject();
    // Instances still held elsewhere keep the output until they go; the
    // device closes now.
    m_pOutput->Close();
    m_pOutput.reset();
  }
  return S_OK;
}

// Makes the output and brings it up to the state gathered so far. The output object stays even
// when no device opens, so m_pOutput being set means that the system was initialised, while
// CanPlaySound tells whether sound can be heard. A later call changes nothing.
HRESULT XAudioManager::InitialiseSystem() {
  if (m_pOutput != nullptr) return S_OK;
  m_pOutput = std::make_shared<XAudioOutput>();
  bool bOpen = false;
  // kNone wins over a loopback file, and a loopback file wins over the device choice.
  if (s_eOutput == Output::kNone) {
    m_pOutput->Close();
  } else if (!s_LoopbackFile.empty() || s_eOutput == Output::kLoopback) {
    std::string strError;
    bOpen = m_pOutput->OpenLoopback(s_LoopbackFile, strError);
    if (!bOpen) Log("audio: the loopback output cannot be used (" + strError + ")");
  } else {
    bOpen = m_pOutput->Open(s_OutputDevice.empty() ? nullptr : s_OutputDevice.c_str());
  }
  Log(bOpen ? "audio: " + m_pOutput->GetStatus() : "audio: no-sound output (" + m_pOutput->GetStatus().substr(17));
  // A new output knows nothing of earlier calls, so the sink, media path, time, pauses and volumes
  // held by the manager are handed over. Shutdown keeps the media path, which lets a second
  // InitialiseSystem restore it.
  m_pOutput->SetLogSink(s_pfnLogSink);
  m_pOutput->SetMediaPath(m_MediaPath);
  m_pOutput->SetTime(m_fLastUpdateTime);
  for (uint32_t u = 0; u < kNumCategories; ++u) m_pOutput->SetCategoryPaused(u, m_abCategoryPaused[u]);
  ApplyCategoryVolumes();
  return S_OK;
}

bool XAudioManager::CanPlaySound() const { return m_pOutput != nullptr && m_pOutput->IsOpen(); }

void XAudioManager::ApplyCategoryVolumes() {
  if (m_pOutput == nullptr) return;
  // Starts at 1: category 0 has its volume stored but not sent to the output, the same as in
  // SetCategoryVolume.
  for (uint32_t u = 1; u < kNumCategories; ++u) m_pOutput->SetCategoryGain(u, m_aCategoryVolumes[u]);
}

// Needs the output: a path given before InitialiseSystem is ignored, though the answer is S_OK.
HRESULT XAudioManager::SetMediaPath(const char* pszPath) {
  if (m_pOutput == nullptr) return S_OK;
  m_MediaPath = pszPath != nullptr ? pszPath : "";
  m_pOutput->SetMediaPath(m_MediaPath);
  // The lip-sync folder: the path cut after the last separator found
  // scanning back from its second-to-last character.
  m_LipSyncFolder.clear();
  // For "media/audio/" (12 characters) the first index looked at is 10, so the closing slash at 11
  // is skipped and the one at 5 is found: the folder is "media/". "media/audio" gives the same. A
  // path with no earlier separator leaves the folder empty.
  for (size_t u = m_MediaPath.size() >= 2 ? m_MediaPath.size() - 1 : 0; u-- > 0;) {
    if (m_MediaPath[u] == '/' || m_MediaPath[u] == '\\') {
      m_LipSyncFolder = m_MediaPath.substr(0, u + 1);
      break;
    }
  }
  return S_OK;
}

HRESULT XAudioManager::LoadProject(const char* pszFile) {
  if (m_pOutput == nullptr) {
    XAudioManagerLocal::Report(__LINE__, "m_pFMOD != 0");
    return E_FAIL;
  }
  m_ProjectError.clear();
  // On failure the reason stays in m_ProjectError, which was cleared first so that it speaks of
  // this load alone.
  const bool bLoaded = m_pOutput->LoadProject(pszFile, m_ProjectError);
  // The category volumes are sent again after a load, whether or not it succeeded.
  ApplyCategoryVolumes();
  return bLoaded ? S_OK : E_FAIL;
}

bool XAudioManager::IsProjectLoaded(const char* pszName) const {
  return m_pOutput != nullptr && m_pOutput->IsProjectLoaded(pszName);
}

HRESULT XAudioManager::SetCategoryVolume(uint32_t uCategory, float fVolume) {
  if (uCategory >= kNumCategories) return E_INVALIDARG;
  if (m_pOutput == nullptr) {
    // With no output the value is just kept; InitialiseSystem sends it later through
    // ApplyCategoryVolumes.
    m_aCategoryVolumes[uCategory] = fVolume;
    return S_OK;
  }
  // Changes of up to 0.01 are ignored, measured against the last value taken and not the last one
  // asked for, so a slow fade still moves. From 0.50, a request for 0.506 is dropped, and the next
  // one for 0.512 is 0.012 away and is taken.
  if (std::fabs(m_aCategoryVolumes[uCategory] - fVolume) <= 0.01f) return S_OK;
  if (uCategory != 0) m_pOutput->SetCategoryGain(uCategory, fVolume);
  m_aCategoryVolumes[uCategory] = fVolume;
  return S_OK;
}

// A category of 10 or more names none: nothing is stopped, paused or
// resumed.
HRESULT XAudioManager::StopCategory(uint32_t uCategory) {
  if (uCategory >= kNumCategories) return S_OK;
  XAudioManagerLocal::ForEachLive([uCategory](XSoundInstance& s) {
    if (s.GetCategory() == uCategory) s.StopImmediately();
  });
  return S_OK;
}

HRESULT XAudioManager::PauseCategory(uint32_t uCategory) {
  if (uCategory >= kNumCategories) return S_OK;
  // The pause is remembered without an output too, and InitialiseSystem passes it on.
  m_abCategoryPaused[uCategory] = true;
  if (m_pOutput != nullptr) m_pOutput->SetCategoryPaused(uCategory, true);
  return S_OK;
}

HRESULT XAudioManager::ResumeCategory(uint32_t uCategory) {
  if (uCategory >= kNumCategories) return S_OK;
  m_abCategoryPaused[uCategory] = false;
  if (m_pOutput != nullptr) m_pOutput->SetCategoryPaused(uCategory, false);
  return S_OK;
}

// One step of the audio system. Queued releases are handled first, even when the use guard is
// refused; in that case the time and the update count stay as they were. After the guard is
// entered no path may return early, as QebLeaveUseGuard has to match it.
HRESULT XAudioManager::Update(float fTime) {
  if (!m_bInitialised) return E_FAIL;
  ProcessPendingReleases();
  // Nothing runs into the engine's final shutdown.
  if (FAILED(QebEnterUseGuard())) return S_OK;
  m_fLastUpdateTime = fTime;
  ++m_uUpdateCount;
  if (m_pOutput != nullptr) {
    // Time and listener are set before the output's own Update, so that this update works with the
    // values of the current frame.
    m_pOutput->SetTime(fTime);
    if (m_pListener != nullptr) {
      XVector3f forward, up;
      m_pListener->GetOrientation(forward, up);
      // A zero forward vector has no direction. It is reported, but still passed on to the output.
      if (!(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z != 0.0f))
        XAudioManagerLocal::Report(__LINE__, "x * x + y * y + z * z != 0.0f");
      m_pOutput->SetListener(m_pListener->GetPosition(), forward, up);
    }
    m_pOutput->Update();
    // Fire-and-forget sounds go when they have ended.
    std::erase_if(m_Playing, [](const XSoundInstancePtr& p) { return !p->IsPlaying(); });
  }
  QebLeaveUseGuard();
  return S_OK;
}

// -- Events and instances -----------------------------------------------------

const XAudioManager::ProgrammerBank* XAudioManager::FindProgrammerBank(const char* pszBankID) const {
  if (pszBankID == nullptr) return nullptr;
  for (const auto& pBank : m_apBanks)
    if (pBank != nullptr && pBank->m_BankId == pszBankID) return pBank.get();
  return nullptr;
}

// Decides whether a bank's file replaces the event's sound. S_OK with bUse false means that no
// bank was asked for or it is not loaded; S_OK with bUse true comes with the file in strFile;
// E_FAIL means the bank is loaded but lacks the name. The caller must tell the last case from the
// first.
HRESULT XAudioManager::ProgrammerSound(const char* pszEvent, const char* pszBankID, std::string& strFile,
                                       bool& bUse) const {
  bUse = false;
  if (pszBankID == nullptr || pszBankID[0] == '\0') return S_OK;
  const ProgrammerBank* pBank = FindProgrammerBank(pszBankID);
  if (pBank == nullptr) return S_OK;  // not loaded: the event's own sound
  const std::string strEvent = pszEvent;
  const size_t uSlash = strEvent.rfind('/');
  // The part after the last slash is the key, in lower case like the names LoadProgrammerBank
  // stores. The event "vo/intro/Hello_01" looks for "hello_01", which a file "Hello_01.wav"
  // provides.
  const std::string strName = XAudioManagerLocal::Lower(uSlash == std::string::npos ? strEvent : strEvent.substr(uSlash + 1));
  for (size_t u = 0; u < pBank->m_Names.size(); ++u) {
    if (pBank->m_Names[u] != strName) continue;
    strFile = pBank->m_Files[u];
    bUse = true;
    return S_OK;
  }
  return E_FAIL;
}

XAudioEventPtr XAudioManager::MakeEvent(const char* pszEvent, const char* pszFile) {
  // With an event source installed no event is made here, since that source stands in for the
  // output.
  if (m_pOutput == nullptr || pszEvent == nullptr || pszFile == nullptr || s_pfnEventSource != nullptr) return nullptr;
  const std::string strFile = pszFile;
  return m_pOutput->CreateSound(pszEvent, &strFile);
}

// Makes an instance for CreateSound and PlaySound and reports through hr why there is none. Either
// the output or s_pfnEventSource must exist, because the output is used unchecked when there is no
// source; both callers see to that.
XSoundInstancePtr XAudioManager::MakeInstance(const char* pszEvent, const char* pszProgrammerBank, HRESULT& hr) {
  hr = E_FAIL;
  if (pszEvent == nullptr) return nullptr;
  XAudioEventPtr pEvent =
      s_pfnEventSource != nullptr ? s_pfnEventSource(pszEvent) : m_pOutput->CreateSound(pszEvent, nullptr);
  if (pEvent == nullptr) return nullptr;
  // The instance is made by its class id (a manager used before the units
  // registered makes its own).
  XSoundInstance* pMade = XAudioManagerLocal::MakeByClassId<XSoundInstance>(CLSID_XSoundInstance);
  if (pMade == nullptr) {
    XAudioManagerLocal::Report(__LINE__, "pInst != 0");
    return nullptr;
  }
  // The smart pointer takes the instance before SetEvent, so the returns below release it without
  // further code.
  XSoundInstancePtr pInstance = static_cast<IXSoundInstance*>(pMade);
  pMade->SetEvent(std::move(pEvent), pszEvent);
  std::string strFile;
  bool bUse = false;
  // A loaded bank without the event's sound: the event already obtained
  // stops, and the caller's output stays as it was.
  bool bMissing = ProgrammerSound(pszEvent, pszProgrammerBank, strFile, bUse) != S_OK;
  // The bank's sound stands in for the event's authored one.
  if (!bMissing && bUse && m_pOutput != nullptr && s_pfnEventSource == nullptr)
    bMissing = FAILED(pMade->UseProgrammerSound(MakeEvent(pszEvent, strFile.c_str())));
  if (bMissing) {
    pMade->Stop();
    hr = XAudioManagerLocal::kKeepOutput;
    return nullptr;
  }
  hr = S_OK;
  return pInstance;
}

HRESULT XAudioManager::CreateSound(const char* pszEvent, XSoundInstancePtr& pOut, const char* pszProgrammerBank) {
  // A stand-in event source is the output of its own.
  if (m_pOutput == nullptr && s_pfnEventSource == nullptr) return S_OK;
  HRESULT hr = E_FAIL;
  XSoundInstancePtr pInstance = MakeInstance(pszEvent, pszProgrammerBank, hr);
  // kKeepOutput is a positive value, so FAILED would not catch it. It is compared by value, and
  // before the assignment below, which would overwrite pOut. Other failures do set pOut to null.
  if (hr == XAudioManagerLocal::kKeepOutput) return E_FAIL;
  pOut = std::move(pInstance);
  return pOut != nullptr ? S_OK : E_FAIL;
}

// Plays an event that the caller does not keep. Position and parameters are set before Play so
// that they hold from the start of the sound. The unnamed float and integer arguments are not
// used.
HRESULT XAudioManager::PlaySound(const char* pszEvent, const XVector3f& position, float, int32_t, uint32_t uCount,
                                 const char* const* ppszNames, const float* pfValues, int32_t* piLengthMs,
                                 const char* pszProgrammerBank) {
  if (m_pOutput == nullptr) {
    XAudioManagerLocal::Report(__LINE__, "m_pFMOD != 0");
    return E_FAIL;
  }
  HRESULT hr = E_FAIL;
  XSoundInstancePtr pInstance = MakeInstance(pszEvent, pszProgrammerBank, hr);
  if (pInstance == nullptr) return E_FAIL;
  pInstance->SetPosition(position);
  for (uint32_t i = 0; i < uCount && ppszNames != nullptr && pfValues != nullptr; ++i) {
    const int32_t iIndex = pInstance->FindParameter(ppszNames[i]);
    // A name that the event does not have gives a negative index and is skipped; the sound still
    // plays.
    if (iIndex >= 0) pInstance->SetParameterByIndex(iIndex, pfValues[i]);
  }
  if (FAILED(pInstance->Play(-1))) return E_FAIL;
  if (piLengthMs != nullptr) *piLengthMs = pInstance->GetLengthMs();
  // No caller holds it: it plays to its end.
  if (pInstance->IsPlaying()) m_Playing.push_back(std::move(pInstance));
  return S_OK;
}

HRESULT XAudioManager::SilenceEvent(const char* pszEvent) {
  if (m_pOutput == nullptr || !EventExists(pszEvent)) return E_FAIL;
  uint32_t uListed = 0;
  // At most 32 instances are silenced; further ones of the same event keep their volume. The
  // instances play on at volume 0 and are not stopped.
  for (XSoundInstance* p = XSoundInstance::GetFirst(); p != nullptr && uListed < 32; p = p->GetNext()) {
    if (std::strcmp(p->GetEventPath(), pszEvent) != 0) continue;
    p->SetVolume(0.0f, true);
    ++uListed;
  }
  return S_OK;
}

// Stops through the instance itself; the integer argument is not used.
HRESULT XAudioManager::StopSound(IXSoundInstance* pInstance, int32_t) {
  if (pInstance == nullptr) return E_FAIL;
  return pInstance->Stop();
}

bool XAudioManager::EventExists(const char* pszEvent) const {
  return m_pOutput != nullptr && m_pOutput->EventExists(pszEvent);
}

HRESULT XAudioManager::StopAllSounds() {
  XAudioManagerLocal::ForEachLive([](XSoundInstance& s) { s.StopImmediately(); });
  return S_OK;
}

HRESULT XAudioManager::PauseAllSounds() {
  XAudioManagerLocal::ForEachLive([](XSoundInstance& s) { s.Pause(); });
  return S_OK;
}

HRESULT XAudioManager::ResumeAllSounds() {
  XAudioManagerLocal::ForEachLive([](XSoundInstance& s) { s.Resume(); });
  return S_OK;
}

// Queues an instance to be stopped and released by a later ProcessPendingReleases, which Update
// calls, so the caller need not do it on the spot. The queue shares ownership, which keeps the
// instance alive until then.
void XAudioManager::AddPendingRelease(XSoundInstancePtr pInstance) {
  if (!m_bLockReady || pInstance == nullptr) return;  // dropped at once
  XTCriticalSectionLock lock(m_Lock);
  m_PendingRelease.push_back(std::move(pInstance));
}

HRESULT XAudioManager::ProcessPendingReleases() {
  if (!m_bLockReady) return S_OK;
  XTCriticalSectionLock lock(m_Lock);
  for (XSoundInstancePtr& pInstance : m_PendingRelease)
    if (pInstance != nullptr) pInstance->StopIfPlaying();
  m_PendingRelease.clear();
  m_PendingRelease.shrink_to_fit();
  return S_OK;
}

HRESULT XAudioManager::ClearPendingReleases() {
  if (!m_bLockReady) return S_OK;
  XTCriticalSectionLock lock(m_Lock);
  // ProcessPendingReleases takes m_Lock again while it is held here, so the lock has to allow
  // nested entry by the same thread.
  if (!m_PendingRelease.empty()) ProcessPendingReleases();
  m_PendingRelease.clear();
  return S_OK;
}

// -- Programmer banks ---------------------------------------------------------

bool XAudioManager::IsProgrammerBankLoaded(const char* pszBankID, int32_t* piSlot) const {
  if (piSlot != nullptr) *piSlot = -1;
  if (pszBankID == nullptr) return false;
  for (uint32_t u = 0; u < kNumProgrammerBanks; ++u) {
    if (m_apBanks[u] != nullptr && m_apBanks[u]->m_BankId == pszBankID) {
      if (piSlot != nullptr) *piSlot = static_cast<int32_t>(u);
      return true;
    }
  }
  return false;
}

// Loads a folder of WAV files as a bank, or adds a use to a bank already loaded under the id. In
// that second case the folder given is not compared with the loaded one. The calling thread waits
// until the listing is ready or the limit has passed.
HRESULT XAudioManager::LoadProgrammerBank(const char* pszFile, const char* pszBankID) {
  if (pszFile == nullptr || pszFile[0] == '\0' || pszBankID == nullptr) return E_INVALIDARG;
  int32_t iSlot = -1;
  if (IsProgrammerBankLoaded(pszBankID, &iSlot)) {
    ++m_apBanks[iSlot]->m_iUses;
    return S_OK;
  }
  uint32_t uFree = kNumProgrammerBanks;
  for (uint32_t u = 0; u < kNumProgrammerBanks && uFree == kNumProgrammerBanks; ++u)
    if (m_apBanks[u] == nullptr) uFree = u;
  // Being full matters for new banks alone; one more use of a loaded bank was answered above.
  if (uFree == kNumProgrammerBanks) return E_FAIL;
  std::string strFolder = pszFile;
  // A path that does not begin with a slash is taken below the media path: "vo" with "media"
  // becomes "media/vo".
  if (!strFolder.empty() && strFolder[0] != '/' && !m_MediaPath.empty())
    strFolder = m_MediaPath + (m_MediaPath.back() == '/' ? "" : "/") + strFolder;
  // The bank's files are listed apart and looked at every millisecond: a
  // bank that does not open within its limit is given up.
  BankLister pfnList = s_pfnBankLister != nullptr ? s_pfnBankLister : &XAudioManagerLocal::ListBank;
  auto pending = std::make_shared<std::promise<std::vector<std::string>>>();
  std::future<std::vector<std::string>> ready = pending->get_future();
  // The thread is detached because a stuck listing cannot be cancelled, and joining it would wait
  // past the limit. It holds its own copies of the path and function and a share of the promise,
  // so it can finish after this method has given up. A custom lister must therefore be fit to run
  // on another thread.
  std::thread([pending, pfnList, strFolder] { pending->set_value(pfnList(strFolder)); }).detach();
  // The limit is on the clock: a loaded machine's sleeps last longer than
  // asked, so counting them would wait past it.
  const uint32_t uLimitMs = s_uBankOpenLimitMs != 0 ? s_uBankOpenLimitMs : kBankOpenLimitMs;
  const auto started = std::chrono::steady_clock::now();
  while (ready.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    if (std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(uLimitMs)) {
      char szLimit[32];
      std::snprintf(szLimit, sizeof szLimit, "%g", uLimitMs / 1000.0);
      Log("audio: the programmer bank " + strFolder + " did not open within " + szLimit +
          " s; it is not loaded");
      return E_FAIL;
    }
    QebSleep(1);
  }
  auto pBank = std::make_unique<ProgrammerBank>();
  pBank->m_BankId = pszBankID;
  pBank->m_Folder = strFolder;
  for (const std::string& strFile : ready.get()) {
    std::string strName = std::filesystem::path(strFile).stem().string();
    // Names and files are pushed in step: index u in m_Names and in m_Files must speak of the same
    // sound, as ProgrammerSound finds the name and takes the file at that index.
    pBank->m_Names.push_back(XAudioManagerLocal::Lower(strName));
    // Files are kept below the media folder where they lie there.
    std::string strRelative = strFile;
    const std::string strMedia = m_MediaPath + (m_MediaPath.empty() || m_MediaPath.back() == '/' ? "" : "/");
    // With the media path "media", the file "media/vo/Hello.wav" is kept as "vo/Hello.wav". A file
    // from elsewhere keeps its full path.
    if (!strMedia.empty() && strRelative.compare(0, strMedia.size(), strMedia) == 0) strRelative.erase(0, strMedia.size());
    pBank->m_Files.push_back(strRelative);
  }
  // The slot is filled last, so a load that was given up leaves it free.
  m_apBanks[uFree] = std::move(pBank);
  return S_OK;
}

HRESULT XAudioManager::UnloadProgrammerBank(const char* pszBankID) {
  int32_t iSlot = -1;
  if (!IsProgrammerBankLoaded(pszBankID, &iSlot)) return E_FAIL;
  // Calls pair with LoadProgrammerBank: the bank goes when its last use is taken back, and until
  // then it stays available to the others.
  if (--m_apBanks[iSlot]->m_iUses <= 0) m_apBanks[iSlot].reset();
  return S_OK;
}

HRESULT XAudioManager::ReleaseProgrammerBanks() {
  // Takes a single use from each loaded bank, so one with further uses stays in its slot.
  for (auto& pBank : m_apBanks)
    if (pBank != nullptr && --pBank->m_iUses <= 0) pBank.reset();
  return E_FAIL;
}

// -- Music ----------------------------------------------------------------------

HRESULT XAudioManager::CreateMusic(uint32_t uCueId, QebPtr<IXMusicInstance>& pOut) {
  if (m_pOutput == nullptr) return S_OK;
  QebPtr<XMusicInstance> pMusic = XAudioManagerLocal::MakeByClassId<XMusicInstance>(CLSID_XMusicInstance);
  if (pMusic == nullptr) return E_FAIL;
  const std::string* pFile = m_pOutput->GetProject().FindCue(uCueId);
  const bool bReady =
      pFile != nullptr && pMusic->Prepare(m_pOutput, m_pOutput->FindClip(*pFile, ("music cue " + std::to_string(uCueId)).c_str(), nullptr));
  pOut = static_cast<IXMusicInstance*>(pMusic.Get());
  return bReady ? S_OK : E_FAIL;
}

HRESULT XAudioManager::ResetMusic() {
  XMusicInstance::EndAll();
  return S_OK;
}

// -- Reverbs --------------------------------------------------------------------

namespace XAudioManagerLocal {

// The EFX preset a name stands for: the project's, or an EFX preset of
// that name.
bool FindPreset(const XAudioOutput& output, const char* pszName, SysAudioOutput::Reverb& out) {
  const std::string* pPreset = output.GetProject().FindReverb(pszName);
  return SysAudioOutput::FindReverbPreset(pPreset != nullptr ? pPreset->c_str() : pszName, out);
}

}  // namespace XAudioManagerLocal

// Sets the reverb heard outside the zones by preset name. An empty or null name turns it off with
// S_OK; an unknown name turns it off too, but answers E_FAIL. m_AmbientReverb thus names what is
// in force, not what was asked for.
HRESULT XAudioManager::SetAmbientReverb(const char* pszPreset) {
  if (m_pOutput == nullptr) return E_FAIL;
  const std::string strName = pszPreset != nullptr ? pszPreset : "";
  if (!strName.empty()) {
    SysAudioOutput::Reverb reverb;
    if (XAudioManagerLocal::FindPreset(*m_pOutput, strName.c_str(), reverb)) {
      m_pOutput->GetOutput().SetAmbientReverb(&reverb);
      m_AmbientReverb = strName;
      return S_OK;
    }
  }
  m_pOutput->GetOutput().SetAmbientReverb(nullptr);
  m_AmbientReverb.clear();
  return strName.empty() ? S_OK : E_FAIL;
}

int32_t XAudioManager::CreateReverb(const char* pszPreset) {
  if (pszPreset == nullptr || pszPreset[0] == '\0') return -1;
  for (uint32_t u = 0; u < kNumReverbs; ++u)
    if (m_aReverbs[u].m_bUsed && m_aReverbs[u].m_Preset == pszPreset) return static_cast<int32_t>(u);
  if (m_uReverbCount >= kNumReverbs) return -1;
  // The lowest free slot (never a live one).
  uint32_t u = 0;
  while (m_aReverbs[u].m_bUsed) ++u;
  Reverb& r = m_aReverbs[u];
  r = Reverb{};
  r.m_Preset = pszPreset;
  r.m_bUsed = true;
  if (m_pOutput != nullptr) {
    // A name no preset has still makes a zone, of the generic reverb.
    SysAudioOutput::Reverb properties;
    if (!XAudioManagerLocal::FindPreset(*m_pOutput, pszPreset, properties))
      SysAudioOutput::FindReverbPreset("GENERIC", properties);
    r.m_iZone = m_pOutput->GetOutput().CreateZone(properties);
  }
  ++m_uReverbCount;
  return static_cast<int32_t>(u);
}

// The shared check of the reverb methods: an index out of range or a slot not in use gives null,
// and they answer E_INVALIDARG.
const XAudioManager::Reverb* XAudioManager::GetReverb(int32_t iIndex) const {
  if (iIndex < 0 || iIndex >= static_cast<int32_t>(kNumReverbs) || !m_aReverbs[iIndex].m_bUsed) return nullptr;
  return &m_aReverbs[iIndex];
}

HRESULT XAudioManager::ReleaseReverb(int32_t iIndex) {
  if (GetReverb(iIndex) == nullptr) return E_INVALIDARG;
  Reverb& r = m_aReverbs[iIndex];
  if (m_pOutput != nullptr) m_pOutput->GetOutput().ReleaseZone(r.m_iZone);
  // Clearing the slot also clears m_bUsed, and the count has to fall with it, since CreateReverb
  // depends on the two agreeing.
  r = Reverb{};
  --m_uReverbCount;
  return S_OK;
}

HRESULT XAudioManager::SetReverbAttributes(int32_t iIndex, const float afPosition[3], float fMinDistance,
                                           float fMaxDistance) {
  if (GetReverb(iIndex) == nullptr || afPosition == nullptr) return E_INVALIDARG;
  Reverb& r = m_aReverbs[iIndex];
  // The values are kept in the slot as well as sent, so GetReverb can show them when there is no
  // output.
  for (int i = 0; i < 3; ++i) r.m_Position[i] = afPosition[i];
  r.m_fMinDistance = fMinDistance;
  r.m_fMaxDistance = fMaxDistance;
  if (m_pOutput != nullptr) m_pOutput->GetOutput().SetZone(r.m_iZone, afPosition, fMinDistance, fMaxDistance);
  return S_OK;
}

HRESULT XAudioManager::SetReverbActive(int32_t iIndex, bool bActive) {
  if (GetReverb(iIndex) == nullptr) return E_INVALIDARG;
  m_aReverbs[iIndex].m_bActive = bActive;
  if (m_pOutput != nullptr) m_pOutput->GetOutput().SetZoneActive(m_aReverbs[iIndex].m_iZone, bActive);
  return S_OK;
}

// -- Audio groups and lip sync ----------------------------------------------

HRESULT XAudioManager::LoadGroup(const char* pszPath, uint32_t uHint) {
  if (m_pOutput == nullptr || pszPath == nullptr) return E_FAIL;
  int32_t iFree = -1;
  for (uint32_t u = 0; u < kNumGroups; ++u) {
    if (m_aGroups[u].m_bLoaded && m_aGroups[u].m_Path == pszPath) return S_OK;
    // Later free slots replace earlier ones, so the highest is used: with 0 and 2 free, 2 is
    // taken. The scan cannot stop at a free slot, as the path may be loaded further on.
    if (!m_aGroups[u].m_bLoaded) iFree = static_cast<int32_t>(u);
  }
  if (iFree < 0) return E_FAIL;
  const XAudioProject& project = m_pOutput->GetProject();
  const int32_t iGroup = project.FindGroupIndex(pszPath);
  if (iGroup < 0) return 1;
  // The group's sounds are read now; the loading callback is called while
  // they are.
  if (m_pfnLoading != nullptr) m_pfnLoading();
  for (const XAudioEventDef* pEvent : project.GetGroupEvents(iGroup)) {
    if (pEvent == nullptr) continue;
    // The clip returned is not used here; the call is made so that the output looks it up now and
    // not at first play.
    for (const std::string& strFile : pEvent->m_Files) m_pOutput->FindClip(strFile, pEvent->m_Path.c_str(), nullptr);
  }
  AudioGroup& slot = m_aGroups[iFree];
  slot.m_Path = pszPath;
  slot.m_bLoaded = true;
  slot.m_iGroup = iGroup;
  slot.m_uHint = uHint;
  // Lip-sync data comes after the slot is filled in, and its result is not passed on: a group
  // without readable data still counts as loaded.
  if (project.GetGroup(iGroup)->m_bLipSync) LoadLipSyncData(slot.m_Path, static_cast<uint32_t>(iFree));
  return S_OK;
}

// Frees the slot but leaves m_Path in it. The methods that need a loaded group therefore test
// m_bLoaded and not just the path.
HRESULT XAudioManager::UnloadGroup(const char* pszPath) {
  if (pszPath == nullptr) return S_OK;
  for (AudioGroup& group : m_aGroups) {
    if (!group.m_bLoaded || group.m_Path != pszPath) continue;
    if (group.m_iGroup < 0) XAudioManagerLocal::Report(__LINE__, "m_aAudioGroups[i].m_pGroup != 0");
    group.m_bLoaded = false;
    group.m_iGroup = -1;
    group.m_uHint = 0;
  }
  return S_OK;
}

bool XAudioManager::IsGroupLoaded(const char* pszPath) const {
  if (m_pOutput == nullptr || pszPath == nullptr) return false;
  for (const AudioGroup& group : m_aGroups)
    if (group.m_bLoaded && group.m_Path == pszPath) return true;
  return false;
}

HRESULT XAudioManager::UnloadAllGroups() {
  for (AudioGroup& group : m_aGroups) {
    if (!group.m_bLoaded) continue;
    group.m_bLoaded = false;
    group.m_iGroup = -1;
    group.m_uHint = 0;
  }
  return S_OK;
}

// Counts slots with a path, loaded or not: a group that was unloaded is counted until its slot is
// used for another. GetGroupNames goes by the same rule.
uint32_t XAudioManager::GetGroupCount() const {
  return static_cast<uint32_t>(
      std::count_if(std::begin(m_aGroups), std::end(m_aGroups), [](const AudioGroup& g) { return !g.m_Path.empty(); }));
}

uint32_t XAudioManager::GetGroupEventCount(const char* pszPath) const {
  if (pszPath == nullptr || m_pOutput == nullptr) return 0;
  // Counts down with the test before the decrement, so the unsigned index visits slot 0 and ends
  // without wrapping.
  for (uint32_t u = kNumGroups; u-- > 0;)
    if (m_aGroups[u].m_Path == pszPath)
      return m_aGroups[u].m_iGroup < 0
                 ? 0
                 : static_cast<uint32_t>(m_pOutput->GetProject().GetGroup(m_aGroups[u].m_iGroup)->m_Events.size());
  return 0;
}

HRESULT XAudioManager::GetGroupEventName(const char* pszPath, uint32_t uIndex, std::string& strOut) const {
  strOut.clear();
  if (pszPath == nullptr || m_pOutput == nullptr) return E_FAIL;
  for (uint32_t u = kNumGroups; u-- > 0;) {
    if (m_aGroups[u].m_Path != pszPath) continue;
    const XAudioGroupDef* pGroup = m_pOutput->GetProject().GetGroup(m_aGroups[u].m_iGroup);
    if (pGroup == nullptr || uIndex >= pGroup->m_Events.size()) return E_FAIL;
    const std::string& strEvent = pGroup->m_Events[uIndex];
    // The event's name within its group.
    const size_t uSlash = strEvent.rfind('/');
    // The event "vo/intro/hello" gives "hello"; a name without a slash is given whole.
    strOut = uSlash == std::string::npos ? strEvent : strEvent.substr(uSlash + 1);
    return S_OK;
  }
  return E_FAIL;
}

HRESULT XAudioManager::GetGroupNames(std::vector<std::string>& out) const {
  out.clear();
  for (const AudioGroup& group : m_aGroups)
    if (!group.m_Path.empty()) out.push_back(group.m_Path);
  return S_OK;
}

uint32_t XAudioManager::GetGroupHint(const char* pszPath) const {
  if (pszPath == nullptr) return 0;
  for (const AudioGroup& group : m_aGroups)
    if (group.m_bLoaded && group.m_Path == pszPath) return group.m_uHint;
  return 0;
}

// Fills the slot's entries from the designer project when that file can be opened, writing the
// result to the .lsd file on the way; otherwise it reads the .lsd file. With the folder "media/"
// and the path "vo", the file is "media/vo.lsd". The output file may fail to open, in which case
// BuildFromProject gets null for it.
HRESULT XAudioManager::LoadLipSyncData(const std::string& strPath, uint32_t uSlot) {
  const std::string strFile = m_LipSyncFolder + strPath + ".lsd";
  if (FILE* pProject = std::fopen(kDesignerProject, "r")) {
    FILE* pOut = std::fopen(strFile.c_str(), "w");
    const HRESULT hr = XLipSync::BuildFromProject(pProject, strPath, m_aGroups[uSlot].m_Entries, pOut);
    if (pOut != nullptr) std::fclose(pOut);
    std::fclose(pProject);
    return hr;
  }
  return XLipSync::ReadFile(strFile, m_aGroups[uSlot].m_Entries);
}

// Follows the instance's event path to the project's event, from there to a loaded slot of the
// same group, and then to the entry with that path, whose ids are indexed by variation. iOut is -1
// unless S_OK is answered. The value 1 means that there is no event or that it belongs to no
// group, and does not count as FAILED.
HRESULT XAudioManager::GetLipSyncId(const IXSoundInstance* pInstance, int32_t iVariation, int32_t& iOut) const {
  iOut = -1;
  // An instance without an event has no path either.
  if (pInstance == nullptr || pInstance->GetEventPath()[0] == '\0') {
    XAudioManagerLocal::Report(__LINE__, "pSound->m_pEvent != 0");
    return 1;
  }
  const XAudioEventDef* pEvent =
      m_pOutput != nullptr ? m_pOutput->GetProject().FindEvent(pInstance->GetEventPath()) : nullptr;
  if (pEvent == nullptr || pEvent->m_iGroup < 0) return 1;
  for (uint32_t u = kNumGroups; u-- > 0;) {
    const AudioGroup& group = m_aGroups[u];
    if (!group.m_bLoaded || group.m_iGroup != pEvent->m_iGroup) continue;
    for (const LipSyncEntry& entry : group.m_Entries) {
      if (entry.m_EventPath != pEvent->m_Path) continue;
      // A variation past the ids is reported and answers nothing.
      if (iVariation < 0 || static_cast<size_t>(iVariation) >= entry.m_Ids.size()) {
        XAudioManagerLocal::Report(__LINE__, "__n < size()");
        return E_FAIL;
      }
      iOut = static_cast<int32_t>(entry.m_Ids[static_cast<size_t>(iVariation)]);
      return S_OK;
    }
  }
  return E_FAIL;
}

// -- Voice channels -------------------------------------------------------------

HRESULT XAudioManager::StartVoice(int32_t iVoiceId, int32_t iSecondId, uint32_t uRate) {
  uint32_t uSlot = kNumVoices;
  for (uint32_t u = 0; u < kNumVoices && uSlot == kNumVoices; ++u)
    if ((m_aVoices[u].m_uFlags & 1u) == 0) uSlot = u;
  if (uSlot == kNumVoices) {
    // A ninth channel is refused.
    XAudioManagerLocal::Report(__LINE__, "pVoiceInfo != 0");
    return E_FAIL;
  }
  VoiceChannel& voice = m_aVoices[uSlot];
  // Plain assignment marks the channel in use and at the same time drops bit 1, which SetVoiceFlag
  // may have left from the former user.
  voice.m_uFlags = 1u;
  voice.m_iVoiceId = iVoiceId;
  voice.m_iSecondId = iSecondId;
  voice.m_uMask = 0;
  voice.m_pBuffer = XAudioManagerLocal::MakeByClassId<XCircularBuffer>(CLSID_XCircularBuffer);
  voice.m_pBuffer->SetCapacity(kVoiceBufferBytes, nullptr);
  voice.m_uStream = SysAudioOutput::kNoVoice;
  if (m_pOutput == nullptr) return S_OK;
  voice.m_uStream = m_pOutput->GetOutput().StartStream(
      uRate, [this, uSlot](uint8_t* pData, uint32_t uBytes) { ReadVoiceData(uSlot, pData, uBytes); });
  return voice.m_uStream != SysAudioOutput::kNoVoice ? S_OK : E_FAIL;
}

// Fills the whole block the stream asks for. When the buffer runs short the rest is zeros: with
// 600 bytes waiting and 1024 asked for, 600 are read and 424 are zeroed. A slot without a buffer
// gives a block of zeros.
void XAudioManager::ReadVoiceData(uint32_t uSlot, uint8_t* pOut, uint32_t uBytes) {
  if (pOut == nullptr) return;
  if (uSlot >= kNumVoices || m_aVoices[uSlot].m_pBuffer == nullptr) {
    std::fill(pOut, pOut + uBytes, uint8_t{0});
    return;
  }
  XCircularBuffer& ring = *m_aVoices[uSlot].m_pBuffer;
  const uint32_t uAvailable = ring.GetUsedSize();
  uint32_t uRead = 0;
  ring.Read(pOut, std::min(uAvailable, uBytes), &uRead, true);
  std::fill(pOut + uRead, pOut + uBytes, uint8_t{0});
}

void XAudioManager::SetVoiceFlag(int32_t iVoiceId, bool bFlag) {
  for (VoiceChannel& voice : m_aVoices) {
    if ((voice.m_uFlags & 1u) == 0 || voice.m_iVoiceId != iVoiceId) continue;
    // Bit 0 marks a channel in use and has to survive this change, so only bit 1 is set or
    // cleared.
    voice.m_uFlags = static_cast<uint8_t>(bFlag ? (voice.m_uFlags | 2u) : (voice.m_uFlags & ~2u));
  }
}

// Sets or clears the first voice's bit in the mask of the other voice. Bits stand for slots and
// not for ids: if iVoiceId sits in slot 2, the bit is 1 << 2, or 4. Ids that are not in use change
// nothing.
void XAudioManager::SetVoiceMask(int32_t iVoiceId, int32_t iOtherId, bool bSet) {
  for (uint32_t i = 0; i < kNumVoices; ++i) {
    if ((m_aVoices[i].m_uFlags & 1u) == 0 || m_aVoices[i].m_iVoiceId != iVoiceId) continue;
    for (VoiceChannel& other : m_aVoices) {
      if ((other.m_uFlags & 1u) == 0 || other.m_iVoiceId != iOtherId) continue;
      other.m_uMask = bSet ? (other.m_uMask | (1u << i)) : (other.m_uMask & ~(1u << i));
    }
  }
}

// Appends data to the voice's ring buffer, for ReadVoiceData to take out. Data for an id that is
// not in use is dropped with S_OK. Null data is accepted only with a size of 0.
HRESULT XAudioManager::WriteVoiceData(int32_t iVoiceId, const void* pData, uint32_t uBytes) {
  for (VoiceChannel& voice : m_aVoices) {
    if ((voice.m_uFlags & 1u) == 0 || voice.m_iVoiceId != iVoiceId) continue;
    if (pData == nullptr && uBytes != 0) return E_INVALIDARG;
    return voice.m_pBuffer->Write(pData, uBytes, nullptr);
  }
  return S_OK;
}

void XAudioManager::StopVoice(int32_t iVoiceId) {
  for (uint32_t u = 0; u < kNumVoices; ++u) {
    VoiceChannel& voice = m_aVoices[u];
    if ((voice.m_uFlags & 1u) == 0 || voice.m_iVoiceId != iVoiceId) continue;
    // The stream is stopped before the buffer is let go, because its callback reads from that
    // buffer.
    if (m_pOutput != nullptr) m_pOutput->GetOutput().Stop(voice.m_uStream, false);
    voice.m_uStream = SysAudioOutput::kNoVoice;
    voice.m_pBuffer = nullptr;
    // The slot's bit is cleared in the masks of the other channels, or the next voice to get this
    // slot would inherit them.
    for (VoiceChannel& other : m_aVoices) other.m_uMask &= ~(1u << u);
    voice.m_uFlags &= static_cast<uint8_t>(~1u);
    return;
  }
}
