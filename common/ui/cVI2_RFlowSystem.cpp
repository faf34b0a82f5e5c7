/*
 * Loads a flow graph from JSON, owns its items and drives it once per tick, with scene documents,
 * system dialogs, music and pointer drags kept alongside. InitialiseFromText builds the item
 * table, binds exceptions to their target scenes, and only then lets StartFlow hand the first
 * destination to the processor. After that, Update goes through dialogs, exception polls, audio,
 * the processor and the drag tracker in that order. Scene files are registered while the graph
 * loads and parsed later, by the preload thread or on the spot. That thread and the main thread
 * share the two document maps, so code that changes them from the main thread must first wait in
 * JoinPreload.
 */
#include "common/ui/cVI2_RFlowSystem.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVI2_RFlowItems.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVUZ_File.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_Report.h"
#include "common/ui/cVUZ_String.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XTThread.h"
#include "qeb/xsound/XAudioManager.h"

// Lives in static storage, so its constructor runs before main and its destructor after it;
// Shutdown empties it earlier, while the rest of the program still stands.
cVI2_RFlowSystem gRFlowSystem;

namespace cVI2_RFlowSystemDetail {
std::string Normalised(const char* psz) {
  cVUZ_String str(psz);
  str.NormaliseSlashes();
  return str.IsEmpty() ? std::string() : std::string(str.GetString());
}
}  // namespace cVI2_RFlowSystemDetail

namespace cVI2_RFlowSystemDetail {

// Stops and drops a channel's event and makes the channel idle.
void MakeIdle(cVI2_RFlowMusicChannel& channel, bool bFade) {
  // Without bFade the sound is cut at once. In both cases the record then returns to its defaults,
  // which also clears a pending stop request and sets the name back to "None".
  if (channel.pEvent && bFade)
    channel.pEvent->Stop();
  else if (channel.pEvent)
    channel.pEvent->StopImmediately();
  channel = cVI2_RFlowMusicChannel();
}

}  // namespace cVI2_RFlowSystemDetail

cVI2_RFlowSystem::cVI2_RFlowSystem() : m_Processor(this) {
  // The table has its full size from the start and never grows, so an item's id index is its slot
  // for as long as it lives.
  m_pItems = std::make_unique<std::unique_ptr<cVI2_RFlowBase>[]>(kMaxItems);
  Reset();
}

// Reset comes first because it waits for the preload thread, which uses this object. The live
// items go before the graph items, since they may point into them.
cVI2_RFlowSystem::~cVI2_RFlowSystem() {
  Reset();
  m_Exceptions.clear();
  m_Processor.DeleteAllLive();
  ClearItems();
}

void cVI2_RFlowSystem::PreloadThread::Run(void* /*pData*/) { m_pOwner->PreloadRun(); }

void cVI2_RFlowSystem::JoinPreload() {
  // Only a started thread is waited for; without this test the loop below would spin for ever on a
  // system that never preloaded.
  if (!m_PreloadThread.m_bStarted) return;
  // Engine threads are not joined: the thread says it is done through its
  // exit call, the last thing it does with this object.
  while (!m_PreloadThread.m_bExited.load(std::memory_order_acquire)) XTThread::Sleep(1);
  m_PreloadThread.m_bStarted = false;
}

void cVI2_RFlowSystem::Reset() {
  JoinPreload();
  // Must come before m_bInitialised is cleared below, because ResetDialogs does nothing on an
  // uninitialised system.
  if (m_bInitialised) ResetDialogs();
  m_IDs.Free();
  m_Filename.clear();
  m_pStartNode = nullptr;
  m_Drag = Drag();
  m_bInitialised = false;
  m_bSystemMenuInput = false;
  m_ForcedOrigin = XID();
  m_Processor.Reset();
  m_bSwipeReady = false;
  m_bPlatformDialogsOn = false;
  m_bPreloadComplete.store(false, std::memory_order_release);
  m_bSystemDialogsShown = true;
  for (int32_t i = 0; i < kMusicChannels; ++i) cVI2_RFlowSystemDetail::MakeIdle(m_Music[i], false);
}

void cVI2_RFlowSystem::Shutdown() {
  // Reset has waited for the preload thread by the time the two document maps are cleared, so the
  // thread cannot be walking them.
  Reset();
  m_Exceptions.clear();
  ClearItems();
  m_SceneDocuments.clear();
  m_RawSceneFiles.clear();
  m_strError.clear();
}

// Copies the reason, so a temporary string may be passed, and always answers false so that a
// caller can report and leave in one statement.
bool cVI2_RFlowSystem::Fail(const char* pszReason) {
  m_strError = pszReason;
  return false;
}

bool cVI2_RFlowSystem::Initialise(const char* pszFileName) {
  if (!pszFileName || !*pszFileName) return Fail("no flow file named");
  const std::string strName = cVI2_RFlowSystemDetail::Normalised(pszFileName);
  uint32_t uSize = 0;
  std::unique_ptr<uint8_t[]> pData(cVUZ_File::LoadFile(strName.c_str(), uSize));
  if (!pData) {
    VUZ_Warning("UISystem --> Bad filename for loading a scene [%s]", strName.c_str());
    VUZ_Warning("cVI2_RFlowSystem::Initialise --> Problem loading the Realtime Flow System");
    return Fail("the flow file cannot be read");
  }
  // The size is passed along because the loaded bytes are not assumed to end in a zero.
  return InitialiseFromText(std::string(reinterpret_cast<const char*>(pData.get()), uSize), strName.c_str());
}

bool cVI2_RFlowSystem::InitialiseFromText(const std::string& strText, const char* pszName) {
  if (!pszName || !*pszName) return Fail("no flow file named");
  // Loading the flow registers scene files, which adds keys to the map that the preload thread
  // walks, so the thread has to be finished first.
  JoinPreload();
  m_Filename = cVI2_RFlowSystemDetail::Normalised(pszName);
  m_Exceptions.clear();
  m_Processor.Reset();
  // The old graph goes while the ids are still those it was built with; the new id table is set up
  // afterwards. Cached scene documents are kept, so a file named by both the old and the new flow
  // is not read twice.
  ClearItems();
  if (!m_IDs.Initialise(kIDCapacity, false)) {
    VUZ_Warning("cVI2_RFlowSystem::Initialise --> Problem Initialising the UID System");
    return Fail("the item ids cannot be set up");
  }
  if (!LoadFlowFile(strText, m_Filename.c_str())) {
    VUZ_Warning("cVI2_RFlowSystem::Initialise --> Problem loading the Realtime Flow System");
    ClearItems();
    return false;
  }
  // Needs the complete graph: an exception may link to a scene that stands later in the file.
  InitialiseExceptions();
  if (cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance()) p2D->GetCallbackSystem().ClearMonitorRuntimeFlags();
  m_bInitialised = true;
  m_pDialogs = std::make_unique<cVI2_RFlowDialog[]>(kDialogs);
  ResetDialogs();
  m_strError.clear();
  // Comes last, because entering the first item may already use the dialogs, the exceptions and
  // the initialised state.
  StartFlow();
  return true;
}

bool cVI2_RFlowSystem::LoadFlowFile(const std::string& strText, const char* pszName) {
  using namespace cVI2_JsonRead;
  Json::Value root;
  std::string strErrors;
  if (!Parse(strText.data(), strText.data() + strText.size(), root, &strErrors) || !root.isObject()) {
    VUZ_Warning("UISystem --> Problem Parsing UI Scene JSON File [%s]", pszName);
    return Fail((std::string("UISystem --> Problem Parsing UI Scene JSON File [") + pszName + "]").c_str());
  }
  const Json::Value& system = Member(root, "system");
  if (Float(Member(system, "version")) > 1.0f) {
    VUZ_Warning("UISystem --> Scenefile is too new for this Game [%s]", pszName);
    return Fail((std::string("UISystem --> Scenefile is too new for this Game [") + pszName + "]").c_str());
  }
  // Positions beyond the item table cannot name an item; only the entries
  // present are looked at.
  const int64_t iLoopMax = std::min<int64_t>(Int(Member(system, "loopMax")), kMaxItems);
  const Json::Value& list = Member(root, "list");
  const QebBusyCallback pfnBusy = QebGetBusyCallback();
  for (int32_t i = 0; i < iLoopMax && list.isObject() && !list.empty(); ++i) {
    if (pfnBusy) pfnBusy(0, 0);
    // Entries are object members named by position: "0", "1" and so on. The list is const, so
    // looking up a missing position gives a null value instead of adding a member, and gaps are
    // simply skipped.
    const Json::Value& entry = list[std::to_string(i)];
    if (!entry.isObject() || entry.empty()) continue;
    cVI2_RFlowBase* pItem = CreateFlowItem(XID::FromU32(UInt(Member(entry, "m_id"))));
    if (!pItem) continue;
    const XID id = pItem->GetID();
    pItem->GameLoad(entry);
    // The entry's own "m_id" is the one the table knows it by.
    pItem->SetID(id);
    // With several start items the one loaded last is used.
    if (pItem->IsStart()) m_pStartNode = static_cast<cVI2_RFlowStart*>(pItem);
    // Comes after GameLoad, so that the scene's file key and its preload flag are taken from the
    // loaded entry.
    if (pItem->IsScene()) RegisterSceneFile(static_cast<cVI2_RFlowScene*>(pItem));
  }
  return true;
}

cVI2_RFlowBase* cVI2_RFlowSystem::CreateFlowItem(XID id) {
  // Type 0 and index 0 mean "no id". A repeated id is refused, so the first entry with it stays
  // and later ones are skipped by the loader. The highest index that passes is 4095, as the item
  // table ends before the id table does.
  if (id.GetType() == 0 || id.GetIndex() == 0 || !m_IDs.GetWords() || m_IDs.IsUsed(id.GetIndex()) ||
      id.GetIndex() >= m_IDs.GetCapacity() || id.GetIndex() >= kMaxItems)
    return nullptr;
  std::unique_ptr<cVI2_RFlowBase> pItem;
  switch (id.GetType()) {
    case FLOW_TYPE_SCENE:
      pItem = std::make_unique<cVI2_RFlowScene>();
      break;
    case FLOW_TYPE_QUESTION:
      pItem = std::make_unique<cVI2_RFlowQuestion>();
      break;
    case FLOW_TYPE_START:
      pItem = std::make_unique<cVI2_RFlowStart>();
      break;
    case FLOW_TYPE_EXCEPTION:
      pItem = std::make_unique<cVI2_RFlowException>();
      break;
    default:
      VUZ_Warning("Cannot Create Flow Item --> Unkown Type");
      return nullptr;
  }
  // The id is taken only once the type is known, so an entry of an unknown type leaves its index
  // free for a later one.
  m_IDs.ReserveUniqueID(id.GetIndex());
  pItem->SetID(id);
  pItem->m_pSystem = this;
  m_pItems[id.GetIndex()] = std::move(pItem);
  return m_pItems[id.GetIndex()].get();
}

cVI2_RFlowBase* cVI2_RFlowSystem::GetItem(XID id) const {
  if (id.GetIndex() >= kMaxItems || !m_IDs.GetWords() || !m_IDs.IsUsed(id.GetIndex())) return nullptr;
  return m_pItems[id.GetIndex()].get();
}

bool cVI2_RFlowSystem::IsItemUsed(XID id) const { return m_IDs.GetWords() && m_IDs.IsUsed(id.GetIndex()); }

void cVI2_RFlowSystem::ClearItems() {
  // Live clones may point at graph scenes' exceptions: the live items go first.
  m_Processor.DeleteAllLive();
  // The exception list and the start node are plain pointers into the item table, so they are
  // dropped before the items they point to.
  m_Exceptions.clear();
  m_pStartNode = nullptr;
  for (uint32_t i = 0; i < kMaxItems; ++i) m_pItems[i].reset();
  if (m_IDs.GetWords()) m_IDs.Reset();
}

uint32_t cVI2_RFlowSystem::CountItems() const {
  uint32_t n = 0;
  for (uint32_t i = 0; i < kMaxItems; ++i) n += m_pItems[i] ? 1u : 0u;
  return n;
}

uint32_t cVI2_RFlowSystem::CountItemsOfType(uint16_t uType) const {
  uint32_t n = 0;
  for (uint32_t i = 0; i < kMaxItems; ++i) n += (m_pItems[i] && m_pItems[i]->GetType() == uType) ? 1u : 0u;
  return n;
}

bool cVI2_RFlowSystem::HasLoadingScreenScene() const {
  for (uint32_t i = 0; i < kMaxItems; ++i)
    if (m_pItems && m_pItems[i] && m_pItems[i]->IsScene() &&
        static_cast<const cVI2_RFlowScene*>(m_pItems[i].get())->m_bIsLoadingScreen)
      return true;
  return false;
}

bool cVI2_RFlowSystem::HasSceneWithCallback(XID globalCallbackId) const {
  for (uint32_t i = 0; i < kMaxItems; ++i)
    if (m_pItems && m_pItems[i] && m_pItems[i]->IsScene() &&
        static_cast<const cVI2_RFlowScene*>(m_pItems[i].get())->m_GlobalCallbackID == globalCallbackId)
      return true;
  return false;
}

// Enters any graph item by id. The processor is given the graph's own item, or null when the id
// names none.
cVI2_RFlowBase* cVI2_RFlowSystem::EnterItem(XID id, cVI2_2DP* pCaller, XID origin) {
  return m_Processor.EnterItem(GetItem(id), pCaller, origin);
}

void cVI2_RFlowSystem::StartFlow() {
  QEB_ASSERT(m_pStartNode && "m_start_node");
  if (!m_pStartNode) return;
  // The start item itself is never entered; it only names, through its first link, where the flow
  // begins. When the item, the link or the destination is missing, the flow stays empty.
  const cVI2_RFlowLink* pLink = m_pStartNode->GetFirstLink();
  QEB_ASSERT(pLink && "link");
  if (!pLink) return;
  QEB_ASSERT(pLink->GetDestination().IsValid() && "link->GetDestination().IsValid()");
  cVI2_RFlowBase* pItem = GetItem(pLink->GetDestination());
  QEB_ASSERT(pItem && "fb");
  if (pItem) m_Processor.EnterItem(pItem, nullptr, XID());
}

void cVI2_RFlowSystem::InitialiseExceptions() {
  m_Exceptions.clear();
  for (uint32_t i = 0; i < kMaxItems; ++i) {
    cVI2_RFlowBase* pItem = m_pItems[i].get();
    if (!pItem || !pItem->IsException()) continue;
    auto* pException = static_cast<cVI2_RFlowException*>(pItem);
    const cVI2_RFlowLink* pLink = pException->GetFirstLink();
    // An exception takes part only with a callback to poll and a scene to raise; one lacking
    // either stays in the graph but is not polled.
    if (!pException->m_GlobalExceptionCallbackID.IsValid() || !pLink || !pLink->GetDestination().IsValid())
      continue;
    cVI2_RFlowScene* pScene = pException->GetTargetScene();
    if (!pScene) continue;
    // The way back from scene to exception: CloseDialog uses it to return the exception to its
    // untriggered state.
    pScene->m_pBoundException = pException;
    pScene->m_bSystemMenu = true;
    m_Exceptions.push_back(pException);
    pException->SetActive(false);
  }
}

bool cVI2_RFlowSystem::Update(float fA, float fB, int32_t iPaused) {
  // Counts calls, including those made before the flow is initialised.
  ++m_uUpdates;
  if (!m_bInitialised) return true;
  for (int32_t i = 0; i < kDialogs; ++i) {
    const cVI2_RFlowDialog& d = m_pDialogs[i];
    // The dialog was shown and its scene has since gone, so the record is freed for the next
    // request. The reset clears bInUse, which makes the test below fail for the same record.
    if (d.bInUse && !d.pScene && d.bShown) ResetDialog(i);
    // A chosen dialog whose answer has been taken.
    if (d.bInUse && d.bCloseWhenAnswered && d.iDialogCode == -1) CloseDialog(d.id);
  }
  // While paused the exceptions are not polled and m_bSystemMenuInput keeps its value, but audio,
  // the processor and the drag tracker still run.
  if (!iPaused) {
    // Cleared before the polls, so whatever sets it during or after them is seen until the next
    // unpaused update.
    m_bSystemMenuInput = false;
    for (cVI2_RFlowException* pException : m_Exceptions) pException->Poll(fA, fB);
  }
  AudioStep();
  const bool bResult = m_Processor.ProcessFlow(fA, fB, iPaused != 0);
  // Comes after the processor, so that the items work with this tick's drag speed before it
  // decays.
  EndPointerUpdate();
  return bResult;
}

void cVI2_RFlowSystem::EndPointerUpdate() {
  // Loses one percent per update: 10 becomes 9.9, then 9.801. From 0.1 downwards it drops to zero,
  // as a pure percentage would never get there.
  m_Drag.fSpeed = m_Drag.fSpeed > 0.1f ? m_Drag.fSpeed - m_Drag.fSpeed * 0.01f : 0.0f;
  m_Drag.afPrevious[0] = m_Drag.afCurrent[0];
  m_Drag.afPrevious[1] = m_Drag.afCurrent[1];
}

bool cVI2_RFlowSystem::Render(float fValue, int32_t iFlag) {
  if (!m_bInitialised) return true;
  int32_t iLayers = 0;
  return m_Processor.RenderFlow(fValue, iLayers, iFlag != 0);
}

void cVI2_RFlowSystem::AudioStep() {
  // The engine's audio manager is the front end's sound service. Each group
  // is loaded once: a group that failed is tried again on the next tick
  // without loading the other a second time.
  if (IXAudioManager* pAudio = QebGetAudioManager(); pAudio != nullptr && !IsFrontEndBankLoaded()) {
    static constexpr const char* kGroups[2] = {"Zarns/Frontend", "Zarns/Frontend_Music"};
    for (int i = 0; i < 2; ++i)
      if (!m_bFrontEndGroupLoaded[i]) m_bFrontEndGroupLoaded[i] = pAudio->LoadGroup(kGroups[i], 5) >= 0;
  }
  // StopMusic only leaves a request, and it is carried out here, paused or not. MakeIdle clears
  // the request too, so it acts once.
  for (cVI2_RFlowMusicChannel& channel : m_Music)
    if (channel.bStopRequested) cVI2_RFlowSystemDetail::MakeIdle(channel, channel.bStopWithFade);
}

cVI2_RFlowMusicChannel* cVI2_RFlowSystem::PlayMusic(float fVolume, int32_t iChannel, const char* pszName,
                                                    cVI2_RFlowScene* pScene) {
  if (!pszName || !*pszName || !pScene || iChannel < 0 || iChannel >= kMusicChannels) return nullptr;
  cVI2_RFlowMusicChannel& channel = m_Music[iChannel];
  if (!channel.name.empty()) {
    // Asking for the track a channel already has leaves it playing: it is not restarted and its
    // volume is not changed. An idle channel is named "None", so a request for "None" also ends
    // here.
    if (channel.name == pszName) return &channel;
    // A different track cuts the old one without a fade. This also drops a stop still pending for
    // the old track, which would otherwise hit the new one.
    cVI2_RFlowSystemDetail::MakeIdle(channel, false);
  }
  channel.name = pszName;
  channel.fVolume = fVolume;
  channel.iIndex = iChannel;
  // "None" stands for silence: asked for over a playing track, it stops that track and starts
  // nothing.
  if (channel.name != "None") {
    IXAudioManager* pAudio = QebGetAudioManager();
    channel.pEvent = pAudio != nullptr ? pAudio->CreateSound(pszName, nullptr) : nullptr;
    if (!channel.pEvent) {
      // Takes the name back to "None", so that the next request for this track tries again instead
      // of being taken for already playing. The caller still gets the channel, with a null pEvent.
      cVI2_RFlowSystemDetail::MakeIdle(channel, false);
    } else {
      channel.pEvent->SetPosition(XVector3f{0.0f, 0.0f, 0.0f});
      channel.pEvent->SetVolume(channel.fVolume, true);
      channel.pEvent->Play(-1);
    }
  }
  return &channel;
}

void cVI2_RFlowSystem::StopMusic(cVI2_RFlowMusicChannel* pChannel) {
  if (!pChannel) return;
  // The sound goes on until the next Update, where AudioStep fades it out.
  pChannel->bStopRequested = true;
  pChannel->bStopWithFade = true;
}

cVI2_2DScene* cVI2_RFlowSystem::GetTopSceneRoot() const {
  cVI2_RFlowScene* pScene = m_Processor.GetTopActiveScene(false);
  return pScene ? pScene->GetScene() : nullptr;
}

void cVI2_RFlowSystem::MarkScenesForRefresh() {
  // Walks the live items, not the graph, because the scenes on show belong to the live ones.
  for (size_t i = 0; i < m_Processor.GetLiveCount(); ++i) {
    cVI2_RFlowBase* p = m_Processor.GetLive(i);
    if (p->IsScene())
      if (cVI2_2DScene* pScene = static_cast<cVI2_RFlowScene*>(p)->GetScene())
        pScene->SetStateFlag(cVI2_2DScene::kFlagDataRefresh);
  }
}

uint32_t cVI2_RFlowSystem::ClampLayerEntry(uint32_t uEntry) {
  if (uEntry <= cVI2_2DSystem::kNumLayers) return uEntry;
  static bool s_bSaid = false;
  if (!s_bSaid) {
    s_bSaid = true;
    VUZ_Warning("cVI2_RFlowSystem --> more scenes and dialogs than UI layers: the last layer is shared");
  }
  return cVI2_2DSystem::kNumLayers;
}

// --- scene documents
bool cVI2_RFlowSystem::RegisterSceneFile(cVI2_RFlowScene* pScene) {
  if (!pScene) return false;
  const std::string strKey = pScene->GetFileKey();
  // A key counts as registered even while its document is null, so scenes sharing a file have it
  // read once.
  if (m_SceneDocuments.count(strKey)) return true;
  if (pScene->m_bImmediatePreload) {
    // The empty slot is made first: if the load fails, the key remains and the preload tries it
    // again.
    m_SceneDocuments[strKey];
    return LoadSceneJson(strKey.c_str());
  }
  // The bytes are read here on the main thread and only the parsing is left for later. A missing
  // file is not an error at this point: the key gets its slot, and LoadSceneJson looks for the
  // file again.
  uint32_t uSize = 0;
  std::unique_ptr<uint8_t[]> pData(
      cVUZ_File::IsStored(strKey.c_str()) ? cVUZ_File::LoadFile(strKey.c_str(), uSize) : nullptr);
  if (pData) m_RawSceneFiles[strKey] = std::string(reinterpret_cast<const char*>(pData.get()), uSize);
  m_SceneDocuments[strKey];
  return true;
}

bool cVI2_RFlowSystem::FindUnusableSceneFile(std::string& strFile, std::string& strWhy, SceneNeedsFn pfnNeeds) {
  // The preload thread may be writing the documents, so no check is made and both strings are left
  // as they were.
  if (m_PreloadThread.m_bStarted) return false;
  for (auto& [strKey, pDocument] : m_SceneDocuments) {
    // A scene that names no file (its key is the menu folder) has no file
    // to check.
    if (strKey.empty() || strKey.back() == '/') continue;
    // Set before the checks, so that each failing return below already names its file; it is
    // cleared again when no file fails.
    strFile = strKey;
    if (!pDocument) {
      const auto itRaw = m_RawSceneFiles.find(strKey);
      if (itRaw == m_RawSceneFiles.end() || itRaw->second.empty()) {
        // A stored file without raw text was either empty or unreadable, or was one for immediate
        // preload whose parse failed; hence the wording that covers these cases.
        strWhy = cVUZ_File::IsStored(strKey.c_str()) ? "it is empty or cannot be read as JSON" : "it is not there";
        return true;
      }
      auto pParsed = std::make_unique<Json::Value>();
      std::string strErrors;
      if (!cVI2_JsonRead::Parse(itRaw->second.data(), itRaw->second.data() + itRaw->second.size(), *pParsed,
                                &strErrors)) {
        strWhy = cVI2_JsonRead::NotJsonReason(strErrors);
        return true;
      }
      // The document read here is the one the preload would read: it is
      // kept, and the preload parses only the files not checked.
      pDocument = std::move(pParsed);
      m_RawSceneFiles.erase(itRaw);
    }
    const Json::Value* pScene = pDocument.get();
    strWhy = cVI2_2DSystem::DescribeUnusableSceneDocument(*pScene);
    if (strWhy.empty() && pfnNeeds) strWhy = DescribeUnmetSceneNeeds(strKey, *pScene, pfnNeeds);
    if (!strWhy.empty()) return true;
  }
  strFile.clear();
  return false;
}

std::string cVI2_RFlowSystem::DescribeUnmetSceneNeeds(const std::string& strKey, const Json::Value& document,
                                                      SceneNeedsFn pfnNeeds) const {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!m_pItems || !p2D) return std::string();
  // The file is loaded as the flow will load it, once, and only when a
  // scene naming it has a callback that waits on some of its items.
  std::unique_ptr<cVI2_2DScene> pLoaded;
  for (uint32_t i = 0; i < kMaxItems; ++i) {
    if (!m_pItems[i] || !m_pItems[i]->IsScene()) continue;
    const auto* pItem = static_cast<const cVI2_RFlowScene*>(m_pItems[i].get());
    // Several scenes may name the same file with different callbacks, so the search goes on after
    // a match and each callback's needs are tested against the one loaded scene.
    if (!pItem->m_GlobalCallbackID.IsValid() || pItem->GetFileKey() != strKey) continue;
    const std::span<const cVI2_SceneNeed> needs = pfnNeeds(pItem->m_GlobalCallbackID);
    if (needs.empty()) continue;
    if (!pLoaded) {
      pLoaded = std::make_unique<cVI2_2DScene>();
      if (!p2D->LoadSceneFromJson(document, pLoaded.get())) return "it cannot be loaded as a scene";
    }
    const std::string strWhy = pLoaded->DescribeUnmetNeed(needs);
    if (!strWhy.empty()) return strWhy + " (scene \"" + pItem->GetName() + "\")";
  }
  return std::string();
}

bool cVI2_RFlowSystem::LoadSceneJson(const char* pszKey) {
  const std::string strKey = pszKey ? pszKey : "";
  auto itDoc = m_SceneDocuments.find(strKey);
  // A parsed document is never replaced, so pointers given out by FindSceneJson stay good until
  // the cache is dropped.
  if (itDoc != m_SceneDocuments.end() && itDoc->second) return true;
  std::string strText;
  auto itRaw = m_RawSceneFiles.find(strKey);
  if (itRaw != m_RawSceneFiles.end() && !itRaw->second.empty()) {
    // Takes the text without copying it and leaves an empty entry behind. If the parse then fails,
    // a later call finds no raw text and reads the file itself.
    strText.swap(itRaw->second);
  } else {
    uint32_t uSize = 0;
    std::unique_ptr<uint8_t[]> pData(
        cVUZ_File::IsStored(strKey.c_str()) ? cVUZ_File::LoadFile(strKey.c_str(), uSize) : nullptr);
    if (!pData) {
      VUZ_Warning("UISystem --> Bad filename for loading a scene [%s]", strKey.c_str());
      return false;
    }
    strText.assign(reinterpret_cast<const char*>(pData.get()), uSize);
  }
  auto pDocument = std::make_unique<Json::Value>();
  std::string strErrors;
  // The preload thread parses too: text nested too deep must not throw.
  if (!cVI2_JsonRead::Parse(strText.data(), strText.data() + strText.size(), *pDocument, &strErrors)) {
    VUZ_Warning("UISystem --> Problem Parsing UI Scene JSON File [%s]", strKey.c_str());
    return false;
  }
  // PreloadRun passes only keys that have a slot, so on its thread this fills the slot and adds
  // nothing to the map being walked. New keys come only from direct calls.
  if (itDoc != m_SceneDocuments.end())
    itDoc->second = std::move(pDocument);
  else
    m_SceneDocuments[strKey] = std::move(pDocument);
  return true;
}

const Json::Value* cVI2_RFlowSystem::FindSceneJson(const char* pszKey) const {
  // While the preload runs its documents are being written: the caller
  // reads its file itself rather than race the thread.
  if (!pszKey || (m_PreloadThread.m_bStarted && !IsPreloadComplete())) return nullptr;
  auto it = m_SceneDocuments.find(pszKey);
  // Null both for an unknown key and for a file that failed to load or parse.
  return it == m_SceneDocuments.end() ? nullptr : it->second.get();
}

void cVI2_RFlowSystem::PreloadRun() {
  for (auto& entry : m_SceneDocuments)
    if (!entry.second) LoadSceneJson(entry.first.c_str());
  m_RawSceneFiles.clear();
  QebPrintf("Threaded JSON preload complete.\n");
  // Must stay after the last write to the maps: a reader that sees true through IsPreloadComplete
  // also sees the finished documents.
  m_bPreloadComplete.store(true, std::memory_order_release);
}

void cVI2_RFlowSystem::StartPreload() {
  // The mark stays set after the thread has finished, until JoinPreload clears it, so a second
  // call does nothing even then.
  if (m_PreloadThread.m_bStarted) return;
  QebPrintf("Starting threaded JSON preload.\n");
  // Cleared before the thread starts; a value left from an earlier run would let JoinPreload
  // return while the new thread is still working.
  m_PreloadThread.m_bExited.store(false, std::memory_order_release);
  m_PreloadThread.m_bStarted = true;
  m_PreloadThread.Start(nullptr);
  // Neither a handle nor a thread id: the thread could not be made (the
  // thread layer has reported it). The documents are read here instead, so
  // that nothing waits for a preload that never runs.
  if (m_PreloadThread.GetThreadHandle() == 0 && m_PreloadThread.GetThreadId() == 0) {
    // No thread means no exit call, so with the mark left set JoinPreload would wait for ever.
    m_PreloadThread.m_bStarted = false;
    PreloadRun();
  }
}

// --- dialogs
void cVI2_RFlowSystem::ResetDialog(int32_t i) {
  m_pDialogs[i] = cVI2_RFlowDialog();
  // Indices start at 1 because index 0 means "no id": record 0 gets index 1 and record 2 gets
  // index 3. GetDialog takes the 1 off again.
  m_pDialogs[i].id = XID(kDialogType, static_cast<uint16_t>(i + 1));
}

void cVI2_RFlowSystem::ResetDialogs() {
  if (!m_bInitialised || !m_pDialogs) return;
  for (int32_t i = 0; i < kDialogs; ++i) ResetDialog(i);
}

XID cVI2_RFlowSystem::RequestDialog(const cVI2_RFlowDialogRequest& request) {
  XID result;
  if (m_bInitialised && request.pszTitle && request.pszBody) {
    for (int32_t i = 0; i < kDialogs; ++i) {
      cVI2_RFlowDialog& d = m_pDialogs[i];
      // The first free record is taken, whatever the priority. Its shown, pressed and close marks
      // are not set here: they are still at the defaults the last ResetDialog gave them.
      if (d.bInUse || d.pScene) continue;
      d.iUser = request.iUser;
      d.title = request.pszTitle;
      d.body = request.pszBody;
      d.button1 = request.pszButton1 ? request.pszButton1 : "";
      d.button2 = request.pszButton2 ? request.pszButton2 : "";
      d.button3 = request.pszButton3 ? request.pszButton3 : "";
      d.bLock1 = request.bLock1;
      d.bLock2 = request.bLock2;
      d.bLock3 = request.bLock3;
      d.bExtra = request.bExtra;
      d.iDialogCode = request.iDialogCode;
      d.iPriority = request.iPriority;
      d.bInUse = true;
      result = d.id;
      break;
    }
  }
  // Written on failure too, so a requester finds an empty id when the texts are missing or the
  // three records are taken.
  if (request.pResult) *request.pResult = result;
  return result;
}

cVI2_RFlowDialog* cVI2_RFlowSystem::GetDialog(XID id) {
  // Accepts indices 1 to 3. The record may be unused, so callers that care test bInUse themselves.
  if (!m_bInitialised || id.GetType() == 0 || id.GetIndex() == 0 || id.GetIndex() > kDialogs) return nullptr;
  return &m_pDialogs[id.GetIndex() - 1];
}

cVI2_RFlowDialog* cVI2_RFlowSystem::FindShownDialog(XID context, cVI2_2DP* pItem) {
  if (!m_bInitialised) return nullptr;
  if (context.GetType() != kDialogType && pItem != nullptr) context = pItem->ResolveDataID(kDialogType);
  if (context.GetType() != kDialogType || (context.GetIndex() != 1 && context.GetIndex() != 2)) return nullptr;
  return GetDialog(context);
}

bool cVI2_RFlowSystem::CloseDialog(XID id) {
  cVI2_RFlowDialog* pDialog = GetDialog(id);
  if (!pDialog) return false;
  if (pDialog->pScene) {
    if (auto* pFlowScene = static_cast<cVI2_RFlowScene*>(pDialog->pScene->GetFlowNode())) {
      // The scene is not deleted here: it is marked so that the flow can let it go, and made
      // inactive.
      pFlowScene->m_bDeletable = true;
      pFlowScene->m_bReturnable = false;
      pFlowScene->SetActive(false);
      if (cVI2_RFlowException* pException = pFlowScene->m_pBoundException) {
        pException->SetActive(false);
        pException->m_bTriggered = false;
      }
    }
  }
  // Wipes the pressed button along with the rest, so an answer has to be read before this. The id
  // is a copy, which matters because callers pass the one stored in the record being reset.
  ResetDialog(id.GetIndex() - 1);
  return true;
}

bool cVI2_RFlowSystem::CloseDialogByCode(int32_t iCode) {
  // -1 means "no code" and is what unused records hold, so searching for it would match one of
  // them.
  if (!m_bInitialised || iCode == -1) return false;
  for (int32_t i = 0; i < kDialogs; ++i)
    if (m_pDialogs[i].iDialogCode == iCode) return CloseDialog(m_pDialogs[i].id);
  return false;
}

bool cVI2_RFlowSystem::PressDialogButton(XID id, int32_t iButton) {
  cVI2_RFlowDialog* pDialog = GetDialog(id);
  if (pDialog == nullptr || !pDialog->bInUse || iButton < 1 || iButton > 3) return false;
  pDialog->iPressedButton = iButton;
  return true;
}

bool cVI2_RFlowSystem::ChooseDialogButton(XID id, int32_t iButton) {
  if (!PressDialogButton(id, iButton)) return false;
  cVI2_RFlowDialog* pDialog = GetDialog(id);
  const bool abLocks[3] = {pDialog->bLock1, pDialog->bLock2, pDialog->bLock3};
  // A locked button records the press and leaves the dialog up, so the user can press again.
  if (abLocks[iButton - 1]) return true;
  // With code 7 and unlocked button 2, the press is stored as 2 and the dialog waits. Once the
  // requester has read it and set the code to -1, the next Update closes the dialog. With no code
  // there is nobody to wait for.
  if (pDialog->iDialogCode == -1)
    CloseDialog(id);
  else
    pDialog->bCloseWhenAnswered = true;
  return true;
}

int32_t cVI2_RFlowSystem::CloseAllDialogs() {
  if (!m_bInitialised) return 0;
  int32_t iClosed = 0;
  for (int32_t i = 0; i < kDialogs; ++i)
    if (m_pDialogs[i].bInUse && CloseDialog(m_pDialogs[i].id)) ++iClosed;
  return iClosed;
}

bool cVI2_RFlowSystem::IsExceptionDialogShown() const {
  if (!m_bInitialised) return false;
  for (int32_t i = 0; i < kDialogs; ++i)
    if (m_pDialogs[i].bInUse) return true;
  return false;
}

// Unlike CloseAllDialogs, this leaves the dialogs' flow scenes and their exceptions untouched.
void cVI2_RFlowSystem::ClearExceptionDialogs() { ResetDialogs(); }

uint32_t cVI2_RFlowSystem::MakeSystemMenusDeletable() {
  uint32_t n = 0;
  for (size_t i = 0; i < m_Processor.GetLiveCount(); ++i)
    if (cVI2_RFlowBase* pLive = m_Processor.GetLive(i); pLive && pLive->m_bSystemMenu) {
      pLive->m_bDeletable = true;
      ++n;
    }
  return n;
}

// --- drag tracker
void cVI2_RFlowSystem::PointerPress(float fX, float fY) {
  Drag& d = m_Drag;
  // A second press during a drag cancels it instead of starting a new one; the mark lasts until
  // PointerRelease.
  if (d.bDown) {
    d.bCancelled = true;
    return;
  }
  if (d.bTracking) return;
  // The three positions start equal, so the first move is measured from the press point and not
  // from wherever the pointer was before.
  d.afPress[0] = d.afPrevious[0] = d.afCurrent[0] = fX;
  d.afPress[1] = d.afPrevious[1] = d.afCurrent[1] = fY;
  d.bTracking = d.bDown = true;
  d.fSpeed = 0.0f;
  d.afDirection[0] = d.afDirection[1] = d.afDirection[2] = 0.0f;
  d.afOffset[0] = d.afOffset[1] = 0.0f;
  m_bSwipeReady = false;
}

void cVI2_RFlowSystem::PointerMove(float fX, float fY) {
  Drag& d = m_Drag;
  d.afLatest[0] = fX;
  d.afLatest[1] = fY;
  d.bMoved = true;
  // Measured from the position at the last EndPointerUpdate, so moves within one update add up:
  // from 100, moves to 103 and then 107 give 3 and then 7.
  d.afDelta[0] = fX - d.afPrevious[0];
  d.afDelta[1] = fY - d.afPrevious[1];
  d.afCurrent[0] = fX;
  d.afCurrent[1] = fY;
  // Position and delta follow the pointer with no button down as well; direction and offset belong
  // to a drag only.
  if (!d.bTracking) return;
  d.afDirection[0] = d.afDelta[0];
  d.afDirection[1] = d.afDelta[1];
  d.afDirection[2] = 0.0f;
  const float fLength = std::sqrt(d.afDelta[0] * d.afDelta[0] + d.afDelta[1] * d.afDelta[1]);
  // Guards the division when the pointer has not really moved. After a press at (100, 50), a move
  // to (103, 54) gives length 5, direction (0.6, 0.8) and offset (3, 4).
  if (fLength > 0.0001f) {
    d.afDirection[0] /= fLength;
    d.afDirection[1] /= fLength;
    m_bSwipeReady = true;
  }
  d.afOffset[0] = d.afCurrent[0] - d.afPress[0];
  d.afOffset[1] = d.afCurrent[1] - d.afPress[1];
}

void cVI2_RFlowSystem::PointerRelease(float fX, float fY) {
  Drag& d = m_Drag;
  d.afDirection[0] = d.afDelta[0];
  d.afDirection[1] = d.afDelta[1];
  d.afDirection[2] = 0.0f;
  // The speed is the length of the last delta, so it is distance per update, not per second;
  // EndPointerUpdate then wears it down.
  d.fSpeed = std::sqrt(d.afDelta[0] * d.afDelta[0] + d.afDelta[1] * d.afDelta[1]);
  // Only a fast release gets a unit direction: a delta of (6, 8) has speed 10 and gives (0.6,
  // 0.8), while (3, 4) has speed 5 and stays as it is.
  if (d.fSpeed > 8.0f && d.fSpeed > 0.0001f) {
    d.afCurrent[0] = d.afLatest[0];
    d.afCurrent[1] = d.afLatest[1];
    d.afDirection[0] /= d.fSpeed;
    d.afDirection[1] /= d.fSpeed;
  }
  d.afPrevious[0] = d.afRelease[0];
  d.afPrevious[1] = d.afRelease[1];
  d.afRelease[0] = fX;
  d.afRelease[1] = fY;
  // Stays set after the drag has ended, until the code that handles the release calls
  // ClearReleasePending.
  d.bReleasePending = true;
  d.bDown = d.bTracking = d.bCancelled = false;
  d.afCurrent[0] = fX;
  d.afCurrent[1] = fY;
  d.afOffset[0] = d.afOffset[1] = 0.0f;
  m_bSwipeReady = false;
}
