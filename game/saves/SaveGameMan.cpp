/*
 * Loads and saves the MainData file of each registered gamer without blocking the game, as a state
 * machine that LogicalUpdate steps once per call. A load goes from UpdateLoadNext through
 * UpdateLoadEnum and UpdateLoadFiles and back, one gamer at a time, until none is pending; a save
 * goes round UpdateSaveNext and UpdateSaveFiles in the same way, after two optional progress
 * states. The states share m_LoadGamer, m_SaveGamer and the flags in m_SaveSettings, so a gamer
 * has to be registered with SetUpGamer before LoadGamer is called. The file last known to be good
 * is kept as MainDataPrev, which is loaded when MainData cannot be used. A gamer is written just
 * while its saving is enabled, and failed loads and writes turn that off. Other systems are
 * reached through hooks, most of which may be unset.
 */
#include "game/saves/SaveGameMan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "game/app/GuiTextLib.h"
#include "game/input/InputBinder.h"
#include "game/netplay/Platform.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/UserDataCache.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_SaveGameManRealm, "SaveGameMan", 1);

static const QebClassInfo s_SaveGameManInfo = {
    "SaveGameMan", 0, sizeof(SaveGameMan), &CLSID_SaveGameMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass SaveGameMan::c_class(&s_SaveGameManInfo, &Service::c_class, &QebCreateTracked<SaveGameMan>,
                                   kCategoryService, nullptr);

namespace {

// These names are compared with the ones the storage lists for the file set. QueueFile writes
// nothing for a name that is not in that list.
constexpr const char* kMainFileName = "MainData";
constexpr const char* kPrevFileName = "MainDataPrev";
constexpr const char* kFileSet = "CoreSave";

// A static inside a function is built on first use, so hooks can be set from another unit's
// start-up code whatever order the units start in.
SaveGameMan::Hooks& SaveGameManHooks() {
  static SaveGameMan::Hooks s_Hooks;
  return s_Hooks;
}

SaveGameMan::StorageSource& SaveGameManStorageSource() {
  static SaveGameMan::StorageSource s_pfn = nullptr;
  return s_pfn;
}

// The manager made by GetInstance, when no service was created first.
bool g_bSaveGameManImplicit = false;

void SaveGameManReport(const char* pszText) { QebAssertFailed("SaveGameMan.cpp", __LINE__, pszText); }

std::string SaveGameManText(const char* pszKey) { return GuiTextLib::GetText(pszKey).c_str(); }

// "MainData" gives the key "GUI.MainDataSubTitleText", the one QueueMainData uses as well. A name
// too long for the buffer is cut, not written past its end.
std::string SaveGameManSubTitle(const char* pszName) {
  char key[128];
  std::snprintf(key, sizeof(key), "GUI.%sSubTitleText", pszName);
  return SaveGameManText(key);
}


}  // namespace

void SaveGameMan::SetHooks(const Hooks& hooks) { SaveGameManHooks() = hooks; }
const SaveGameMan::Hooks& SaveGameMan::GetHooks() { return SaveGameManHooks(); }
void SaveGameMan::SetStorageSource(StorageSource pfnSource) { SaveGameManStorageSource() = pfnSource; }

// A source that has been set is used in place of the platform's storage, even if it returns an
// invalid one. It is asked on every call, so callers test the result each time.
QebPlatform::Storage SaveGameMan::GetStorage() {
  if (StorageSource pfn = SaveGameManStorageSource()) return pfn();
  return Platform::GetStorage();
}

// Makes this object the instance. A second manager is reported unless the first was made by
// GetInstance.
SaveGameMan::SaveGameMan() {
  // The manager made on first use gives way to the service quietly.
  if (c_pTheInstance != nullptr && !g_bSaveGameManImplicit)
    QebAssertFailed("SaveGameMan", __LINE__, "c_pTheInstance == 0");
  // The pointer is taken before the flag and the instance are overwritten, since both are needed
  // to find the old manager.
  SaveGameMan* pImplicit = g_bSaveGameManImplicit ? c_pTheInstance : nullptr;
  // Gamers registered with the earlier manager are carried over with their flags; otherwise they
  // would be unknown to the service.
  if (c_pTheInstance != nullptr) m_SaveSettings = c_pTheInstance->m_SaveSettings;
  g_bSaveGameManImplicit = false;
  c_pTheInstance = this;
  // The one made on first use goes (it is no longer the instance, so it
  // leaves the save data alone).
  if (pImplicit != nullptr) pImplicit->Release();
}

SaveGameMan::~SaveGameMan() {
  if (c_pTheInstance != this) return;
  // Shutdown runs while c_pTheInstance still points here. If the pointer were cleared first, a
  // GetInstance call made during the shutdown would create a new manager.
  Shutdown();
  c_pTheInstance = nullptr;
}

SaveGameMan* SaveGameMan::GetInstance() {
  if (c_pTheInstance == nullptr) {
    SaveGameMan* pMan = new SaveGameMan();
    // The constructor that replaces this manager gives back this reference with its Release.
    pMan->AddRef();  // kept for the run
    // The flag is set after the construction because the constructor clears it.
    g_bSaveGameManImplicit = true;
  }
  return c_pTheInstance;
}

// Runs the current state once. States that wait for the platform return at once while the request
// is pending and are simply called again at the next update.
float SaveGameMan::LogicalUpdate(float) {
  QEB_ASSERT(m_pfUpdate && "m_pfUpdate");
  if (m_pfUpdate != nullptr) (this->*m_pfUpdate)();
  return 1.0f / 60.0f;
}

// Does nothing until a gamer is awaited and the hook reports a valid one. The flag is cleared
// before the gamer is looked up, so one sign-in is handled once, even if that gamer is registered
// already.
void SaveGameMan::UpdateIdle() {
  if (!m_bAwaitingSignIn || GetHooks().pfnSignedInGamer == nullptr) return;
  const QebPlatform::Gamer gamer = GetHooks().pfnSignedInGamer();
  if (!gamer.IsValid()) return;
  m_bAwaitingSignIn = false;
  if (IsGamerRegistered(gamer)) return;
  QebPrintf("SaveGameMan: gamer %llu signed in after start-up: loading their save\n",
            static_cast<unsigned long long>(gamer.GetCode()));
  // The set-up must come before the load, because LoadGamer refuses a gamer that is not
  // registered.
  SetUpGamer(gamer);
  LoadGamer(gamer, true);
}

// Goes back to idle and drops the queued work, but keeps the registered gamers and their own
// flags. Clear is the call that forgets those too.
void SaveGameMan::ResetState() {
  m_pfUpdate = &SaveGameMan::UpdateIdle;
  m_TempSibling.Reset();
  m_bApplyAfterLoad = false;
  m_bSaveAfterLoad = false;
  m_Queued.clear();
  if (GetHooks().pfnResetCriteriaNames) GetHooks().pfnResetCriteriaNames();
}

void SaveGameMan::Shutdown() {
  // The gamers go first, while SaveGame is still up, because removing them calls into it.
  RemoveAllGamers();
  SaveGame::Shutdown();
  if (GetHooks().pfnShutdownProgress) GetHooks().pfnShutdownProgress();
}

const char* SaveGameMan::GetStateName() const {
  struct Name {
    UpdateFn pfn;
    const char* pszName;
  };
  static const Name kNames[] = {{&SaveGameMan::UpdateIdle, "UpdateIdle"},
                                {&SaveGameMan::UpdateLoadNext, "UpdateLoadNext"},
                                {&SaveGameMan::UpdateLoadEnum, "UpdateLoadEnum"},
                                {&SaveGameMan::UpdateLoadFiles, "UpdateLoadFiles"},
                                {&SaveGameMan::UpdateSaveCriteria, "UpdateSaveCriteria"},
                                {&SaveGameMan::UpdateSaveMilestones, "UpdateSaveMilestones"},
                                {&SaveGameMan::UpdateSaveNext, "UpdateSaveNext"},
                                {&SaveGameMan::UpdateSaveFiles, "UpdateSaveFiles"},
                                {&SaveGameMan::UpdateNewSaveEnum, "UpdateNewSaveEnum"}};
  // A state that is not in the table gives an empty name, so a new state needs an entry here.
  for (const Name& name : kNames)
    if (name.pfn == m_pfUpdate) return name.pszName;
  return "";
}

// -- Gamers -------------------------------------------------------------------

SaveGameMan::GamerSettings* SaveGameMan::Find(const QebPlatform::Gamer& gamer) {
  // Gamers are compared by code, so two objects for the same gamer find the same entry. The
  // pointer leads into m_SaveSettings: look it up again after a gamer has been added or removed.
  for (GamerSettings& entry : m_SaveSettings)
    if (entry.Gamer.GetCode() == gamer.GetCode()) return &entry;
  return nullptr;
}

const SaveGameMan::GamerSettings* SaveGameMan::Find(const QebPlatform::Gamer& gamer) const {
  // The cast is sound because the other Find changes nothing.
  return const_cast<SaveGameMan*>(this)->Find(gamer);
}

// For calls where an unknown gamer is the caller's mistake. It still returns null, so the result
// needs a test.
SaveGameMan::GamerSettings* SaveGameMan::FindReported(const QebPlatform::Gamer& gamer) {
  GamerSettings* pEntry = Find(gamer);
  if (pEntry == nullptr) SaveGameManReport("Gamer not registered in SaveGameMan");
  return pEntry;
}

bool SaveGameMan::HasAnyGamer() const { return SaveData::GetGamerCount() != 0; }

bool SaveGameMan::CheckIdle() const {
  if (!IsIdle()) SaveGameManReport("IsIdle()");
  return IsIdle();
}

void SaveGameMan::AddGamer(const QebPlatform::Gamer& gamer) {
  // A second registration is reported and ignored, which keeps the flags and the last good image
  // of the first.
  if (Find(gamer) != nullptr) return SaveGameManReport("m_SaveSettings.SearchItem(Gamer) == ~0u");
  GamerSettings entry;
  entry.Gamer = gamer;
  m_SaveSettings.push_back(std::move(entry));
}

bool SaveGameMan::IsGamerRegistered(const QebPlatform::Gamer& gamer) const { return Find(gamer) != nullptr; }

// The order counts: SaveGame is brought up, then the gamer gets its data, then its entry here. The
// sibling is held until ApplyMainData, ResetState or Clear drops it, and the assert catches a
// set-up begun while an earlier one is still held.
void SaveGameMan::SetUpGamer(const QebPlatform::Gamer& gamer) {
  if (!SaveData::IsInitialised()) SaveGame::Initialise();
  SaveGame::AddGamer(gamer.GetCode());
  AddGamer(gamer);
  QEB_ASSERT(!m_TempSibling.IsValid());
  m_TempSibling = SaveGameHelper::GetDefaultSibling(gamer);
}

void SaveGameMan::LoadGamer(const QebPlatform::Gamer& gamer, bool bApplyAfterLoad) {
  if (!HasAnyGamer()) return;
  CheckIdle();
  GamerSettings* pEntry = FindReported(gamer);
  if (pEntry == nullptr) return;
  // The gamer is just marked here; the storage is asked when UpdateLoadNext runs.
  // m_bApplyAfterLoad belongs to the manager and not to the gamer, so the latest call decides for
  // all pending loads.
  pEntry->m_bLoadPending = true;
  m_bApplyAfterLoad = bApplyAfterLoad;
  Enter(&SaveGameMan::UpdateLoadNext);
}

void SaveGameMan::SaveAll() {
  // The request is counted even when there is no gamer to save.
  ++s_uSaves;
  if (!HasAnyGamer()) return;
  CheckIdle();
  // Cleared here so that the list names the gamers written by this save alone.
  s_LastWritten.clear();
  const Hooks& hooks = GetHooks();
  // All five hooks are needed because the two progress states call theirs without a test. If one
  // is missing, both states are left out and the files are written directly.
  if (hooks.pfnPrepareSave && hooks.pfnIsSavePassComplete && hooks.pfnBeginSavePass &&
      hooks.pfnIsMilestonePassComplete && hooks.pfnWriteProgress) {
    hooks.pfnPrepareSave();
    Enter(&SaveGameMan::UpdateSaveCriteria);
    return;
  }
  Enter(&SaveGameMan::UpdateSaveNext);
}

// This call can turn saving on but not off. With bSaveNow the save covers every gamer that is
// enabled and has changes, not just this one.
void SaveGameMan::SetSaveEnabled(const QebPlatform::Gamer& gamer, bool bSaveNow) {
  QEB_ASSERT(gamer.IsValid() && "Gamer.IsValid()");
  if (!HasAnyGamer()) return;
  if (GamerSettings* pEntry = FindReported(gamer)) pEntry->m_bSaveEnabled = true;
  if (bSaveNow) SaveAll();
}

bool SaveGameMan::IsSaveEnabled(const QebPlatform::Gamer& gamer) const {
  if (!HasAnyGamer() || !gamer.IsValid()) return false;
  const GamerSettings* pEntry = Find(gamer);
  return pEntry != nullptr && pEntry->m_bSaveEnabled;
}

bool SaveGameMan::HasLoadFailed(const QebPlatform::Gamer& gamer) const {
  const GamerSettings* pEntry = Find(gamer);
  return pEntry != nullptr && pEntry->m_bLoadFailed;
}

bool SaveGameMan::IsDuplicated(const QebPlatform::Gamer& gamer) const {
  const GamerSettings* pEntry = Find(gamer);
  return pEntry != nullptr && pEntry->m_bDuplicated;
}

void SaveGameMan::CreateNewSave(const QebPlatform::Gamer& gamer, bool bKeepClean) {
  if (!HasAnyGamer()) return;
  CheckIdle();
  if (Platform::GetPortal().GetResult() == QebPlatform::kResult_Pending) return;  // the portal is busy
  GamerSettings* pEntry = FindReported(gamer);
  if (pEntry == nullptr) return;
  // The player chose to start over: this is the one way over a file that
  // could not be used.
  pEntry->m_bSaveEnabled = true;
  pEntry->m_bLoadFailed = false;
  m_SaveGamer = gamer;
  // With bKeepClean the data counts as saved, so the pass that follows finds nothing to write
  // unless something changes it. Without it the data counts as changed and is written.
  SaveData::SetSaved(gamer.GetCode(), bKeepClean);
  const QebPlatform::Storage storage = GetStorage();
  // The file list is fetched afresh because QueueFile needs its entries to write to.
  // UpdateNewSaveEnum waits for the answer.
  if (storage.IsValid()) pEntry->FileEnum.Enumerate(storage, gamer, kFileSet);
  // ApplyMainData works on m_LoadGamer, so it has to be set before that call even though no file
  // is being loaded.
  m_LoadGamer = gamer;
  ApplyMainData(kMainFileName);
  ++s_uSaves;
  s_LastWritten.clear();
  Enter(&SaveGameMan::UpdateNewSaveEnum);
}

void SaveGameMan::RemoveGamer(const QebPlatform::Gamer& gamer) {
  // An invalid gamer has no progress or save data to drop, but its entry in the list below is
  // still removed.
  if (gamer.IsValid()) {
    if (GetHooks().pfnRemoveProgressGamer) GetHooks().pfnRemoveProgressGamer(gamer);
    SaveGame::RemoveGamer(gamer.GetCode());
  }
  for (size_t i = 0; i < m_SaveSettings.size(); ++i)
    if (m_SaveSettings[i].Gamer.GetCode() == gamer.GetCode()) {
      m_SaveSettings.erase(m_SaveSettings.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
}

// Does not go through RemoveGamer, because that erases from the list being walked here. The
// entries are cleared together afterwards.
void SaveGameMan::RemoveAllGamers() {
  for (const GamerSettings& entry : m_SaveSettings) {
    if (!entry.Gamer.IsValid()) continue;
    if (GetHooks().pfnRemoveProgressGamer) GetHooks().pfnRemoveProgressGamer(entry.Gamer);
    SaveGame::RemoveGamer(entry.Gamer.GetCode());
  }
  m_SaveSettings.clear();
}

// Creates the gamer's data when there is none. The gamer is not registered with the manager by
// this, so it is neither loaded nor saved until SetUpGamer or AddGamer is called.
QebScript::Datum* SaveGameMan::GetGamerData(uint64_t uGamerCode) {
  if (!SaveData::IsInitialised()) SaveGame::Initialise();
  if (!SaveData::HasGamer(uGamerCode)) SaveData::AddGamer(uGamerCode);
  return SaveData::GetMainData(uGamerCode);
}

QebScript::Datum* SaveGameMan::FindGamerData(uint64_t uGamerCode) const { return SaveData::GetMainData(uGamerCode); }

// Forgets all gamers and counters at once. Unlike Shutdown it calls no hook, so the progress
// managers are not told.
void SaveGameMan::Clear() {
  m_SaveSettings.clear();
  SaveData::Shutdown();
  m_pfUpdate = &SaveGameMan::UpdateIdle;
  m_TempSibling.Reset();
  m_LoadGamer = QebPlatform::Gamer();
  m_SaveGamer = QebPlatform::Gamer();
  m_bApplyAfterLoad = false;
  m_bSaveAfterLoad = false;
  m_bAwaitingSignIn = false;
  m_Queued.clear();
  s_uSaves = 0;
  s_LastWritten.clear();
}

// -- The file frame ---------------------------------------------------------

bool SaveGameMan::BuildFileImage(const std::vector<uint8_t>& text, std::vector<uint8_t>& image) {
  // The image is the text, then zeros, then the length of the text in the last four bytes, lowest
  // byte first. A text of 1000 bytes (0x3E8) ends the image with E8 03 00 00. An empty text is
  // refused, since ReadFileImage takes a length of 0 as corrupt.
  image.clear();
  if (text.empty()) {
    SaveGameManReport("Saving a 0 byte file!?");
    return false;
  }
  const uint32_t uSizeOfData = static_cast<uint32_t>(text.size());
  // This is an early warning with 128 bytes to spare; the image is still built.
  if (!(uSizeOfData + sizeof(uSizeOfData) + 128 < kFixedSaveSize))
    SaveGameManReport("Save size is too close to Fixed Size, increase fixed size");
  // A text that does not fit makes the image longer, so the length never lies over the text. With
  // a fixed size of F, a text of F - 2 bytes gives an image of F + 2.
  const size_t uLength = std::max<size_t>(kFixedSaveSize, size_t(uSizeOfData) + 4);
  image.assign(uLength, 0);
  std::memcpy(image.data(), text.data(), text.size());
  for (int i = 0; i < 4; ++i) image[uLength - 4 + i] = static_cast<uint8_t>(uSizeOfData >> (8 * i));
  return true;
}

bool SaveGameMan::ReadFileImage(const uint8_t* pImage, size_t uSize, const uint8_t*& pText, uint32_t& uText) {
  // Finds the text inside an image. Nothing is copied: pText points into pImage and is valid as
  // long as that memory is. On failure the outputs are null and 0.
  pText = nullptr;
  uText = 0;
  if (pImage == nullptr || uSize < 4 || uSize > kMaxFileSize) return false;
  const uint8_t* pLength = pImage + uSize - 4;
  // The length is taken from the end, so an image of any allowed size can be read. E8 03 00 00
  // gives 232 + 768 = 1000. The bytes are widened before the shift so that a high top byte does
  // not overflow a signed int.
  const uint32_t n = uint32_t(pLength[0]) | uint32_t(pLength[1]) << 8 | uint32_t(pLength[2]) << 16 |
                     uint32_t(pLength[3]) << 24;
  // The size is at least 4 here, so the subtraction cannot wrap. An image of 10 bytes holds at
  // most 6 of text, and a stored length of 7 is refused.
  if (n == 0 || n > uSize - 4) return false;
  pText = pImage;
  uText = n;
  return true;
}

// -- Loading ------------------------------------------------------------------

void SaveGameMan::UpdateLoadNext() {
  // A storage still opening awaits the answer to its own open and takes no
  // request before it runs: a load asked of it then is lost (its answer is
  // not the one awaited) and the gamer's save read as unusable. On a busy
  // machine the platform's thread answers the open well after the game has
  // signed its gamer in, so the loads wait for the storage to run.
  const QebPlatform::Storage opening = GetStorage();
  // The wait applies just while a load is pending; without one the state goes on to its end below
  // and returns to idle.
  if (opening.IsValid() && opening.GetResult() == QebPlatform::kResult_Pending &&
      std::any_of(m_SaveSettings.begin(), m_SaveSettings.end(),
                  [](const GamerSettings& entry) { return entry.m_bLoadPending; })) {
    // The state runs again at every update while it waits, and the flag keeps the message from
    // being printed each time.
    if (!m_bToldStorageOpening)
      QebPrintf("SaveGameMan: the platform's storage is still opening: the gamers' saves are loaded once it runs\n");
    m_bToldStorageOpening = true;
    return;
  }
  // Starts the first pending gamer and leaves. The load states come back here, so the gamers are
  // handled one after another and m_LoadGamer stays the right one throughout a load.
  for (GamerSettings& entry : m_SaveSettings) {
    if (!entry.m_bLoadPending) continue;
    m_LoadGamer = entry.Gamer;
    // Cleared before the request, so a load that fails is not picked up again for ever.
    entry.m_bLoadPending = false;
    const QebPlatform::Storage storage = GetStorage();
    if (!storage.IsValid()) {
      // No storage to ask: the gamer keeps what it has, and this tick
      // goes on with the next one.
      entry.m_bLoadFailed = true;
      continue;
    }
    Enter(&SaveGameMan::UpdateLoadEnum);
    entry.FileEnum.Enumerate(storage, entry.Gamer, kFileSet);
    return;
  }
  // This point is reached when no load is pending any more; m_LoadGamer is then the last gamer
  // handled.
  if (m_bApplyAfterLoad) NotifyProgressManagers(m_LoadGamer);
  // Idle has to be entered before SaveAll, which expects the manager to be idle and then enters
  // its own state. The other way round the save would be cancelled as soon as it began.
  Enter(&SaveGameMan::UpdateIdle);
  if (m_bSaveAfterLoad) {
    // The template data of a gamer without a file becomes its first file.
    m_bSaveAfterLoad = false;
    SaveAll();
  }
}

void SaveGameMan::UpdateLoadEnum() {
  GamerSettings* pEntry = Find(m_LoadGamer);
  // The gamer may have been removed while the storage was working, so the entry is looked up again
  // and the load is dropped if it is gone.
  if (pEntry == nullptr) return Enter(&SaveGameMan::UpdateLoadNext);
  QebPlatform::FileEnum& files = pEntry->FileEnum;
  const QebPlatform::Result result = files.GetResult();
  if (result == QebPlatform::kResult_Pending) return;
  // After an abort nothing is known about the file, so saving goes off and the save on disk is not
  // written over with template data.
  if (result == QebPlatform::kResult_Aborted) {
    pEntry->m_bLoadFailed = true;
    pEntry->m_bSaveEnabled = false;
    return Enter(&SaveGameMan::UpdateLoadNext);
  }
  if (result != QebPlatform::kResult_Failure && files.GetCount() != 0) {
    // m_Load is shared by all gamers and must not keep the files of the one before.
    m_Load.ClearItems();
    bool bMainMissing = false;
    for (uint32_t i = 0; i < files.GetCount(); ++i) {
      const XString name = files.GetName(i);
      if (files.Exists(i) && files.GetFileResult(i) == QebPlatform::kResult_Success)
        m_Load.AddItem(files.GetFileData(i), SaveGameManSubTitle(name.c_str()).c_str());
      else if (!files.Exists(i) && std::strcmp(name.c_str(), kMainFileName) == 0)
        bMainMissing = true;  // a missing previous generation is normal
      if (files.GetFileResult(i) == QebPlatform::kResult_FileCorrupt) OnCorruptFile(name.c_str());
    }
    if (bMainMissing || m_Load.GetItemCount() == 0) {
      OnMissingFile();
      return Enter(&SaveGameMan::UpdateLoadNext);
    }
    m_Load.Load(GetStorage(), m_LoadGamer);
    return Enter(&SaveGameMan::UpdateLoadFiles);
  }
  // A duplicated file also turns saving off, so none of the copies is written over until saving is
  // enabled again.
  for (uint32_t i = 0; i < files.GetCount(); ++i)
    if (files.GetFileResult(i) == QebPlatform::kResult_FileDuplicated) {
      pEntry->m_bDuplicated = true;
      pEntry->m_bSaveEnabled = false;
    }
  pEntry->m_bLoadFailed = true;
  Enter(&SaveGameMan::UpdateLoadNext);
}

void SaveGameMan::OnMissingFile() {
  // A gamer without a save: its template data stands, and is written by the
  // save that follows the load.
  GamerSettings* pEntry = Find(m_LoadGamer);
  // Applying means that the gamer is to play now, so its users and progress are set up from the
  // template. The save itself waits for UpdateLoadNext, after the other pending loads. Without
  // applying, the missing file just counts as a failed load.
  if (m_bApplyAfterLoad) {
    RegisterGamerUsers(m_LoadGamer);
    NotifyProgressManagers(m_LoadGamer);
    m_bSaveAfterLoad = true;
    QebPrintf("SaveGameMan: gamer %llu has no save yet: it starts from the template\n",
              static_cast<unsigned long long>(m_LoadGamer.GetCode()));
  } else if (pEntry != nullptr) {
    pEntry->m_bLoadFailed = true;
  }
}

// Checks the frame, then has SaveData read the text as the data of m_LoadGamer. strWhy is filled
// on failure for the message, strVersion on success.
bool SaveGameMan::ReadMainImage(const std::vector<uint8_t>& image, std::string& strWhy, std::string& strVersion) {
  const uint8_t* pText = nullptr;
  uint32_t uText = 0;
  if (!ReadFileImage(image.data(), image.size(), pText, uText)) {
    strWhy = "its frame is corrupt";
    return false;
  }
  XString version;
  const HRESULT hr = SaveData::ReadMainFile(m_LoadGamer.GetCode(), pText, uText, &version);
  if (hr < 0) {
    strWhy = "its text does not parse, has another root or a version this build cannot read";
    return false;
  }
  strVersion = version.c_str();
  return true;
}

void SaveGameMan::UpdateLoadFiles() {
  const QebPlatform::Result overall = m_Load.GetResult();
  if (overall == QebPlatform::kResult_Pending) return;
  // The next state is entered first, so that each return below goes on with the next gamer.
  Enter(&SaveGameMan::UpdateLoadNext);
  GamerSettings* pEntry = Find(m_LoadGamer);
  if (pEntry == nullptr) return;
  // The two generations, as the storage answered them.
  struct Loaded {
    bool bAnswered = false;
    // The default is true so that a file the storage said nothing about is not taken for a missing
    // one, which would begin a new save.
    bool bExists = true;
    QebPlatform::Result result = QebPlatform::kResult_Failure;
    std::vector<uint8_t> image;
  } main, prev;
  for (uint32_t i = 0; i < m_Load.GetCount(); ++i) {
    const XString name = m_Load.GetName(i);
    Loaded* pLoaded = std::strcmp(name.c_str(), kMainFileName) == 0   ? &main
                      : std::strcmp(name.c_str(), kPrevFileName) == 0 ? &prev
                                                                        : nullptr;
    if (m_Load.GetFileResult(i) == QebPlatform::kResult_FileCorrupt) OnCorruptFile(name.c_str());
    if (pLoaded == nullptr) {
      // A file that loaded well but has neither of the two names is not expected here and is
      // reported.
      if (m_Load.GetFileResult(i) == QebPlatform::kResult_Success) SaveGameManReport("0");
      continue;
    }
    pLoaded->bAnswered = true;
    pLoaded->bExists = m_Load.Exists(i);
    pLoaded->result = m_Load.GetFileResult(i);
    if (pLoaded->result == QebPlatform::kResult_Success) {
      const QebPlatform::DataBuffer data = m_Load.GetData(i);
      // The bytes are copied because a good image is kept in m_LastGood long after this call.
      pLoaded->image.assign(data.begin(), data.end());
    }
  }
  const uint64_t uCode = m_LoadGamer.GetCode();
  std::string strWhy, strVersion;
  bool bRead = false;
  if (main.bAnswered && main.result == QebPlatform::kResult_Success) {
    bRead = ReadMainImage(main.image, strWhy, strVersion);
    // The file just read becomes the last good one. The next save writes it as MainDataPrev beside
    // the new MainData.
    if (bRead) pEntry->m_LastGood = main.image;
  } else if (main.bAnswered && !main.bExists && !(prev.bAnswered && prev.result == QebPlatform::kResult_Success)) {
    // MainData does not exist and there is no usable previous file: this is a new gamer. If the
    // previous file did load, the last branch is taken instead and that file is tried below.
    OnMissingFile();
    return;
  } else {
    strWhy = main.result == QebPlatform::kResult_FileCorrupt ? "the platform reports it corrupt"
             : main.result == QebPlatform::kResult_Expired
                 ? "the platform's store did not answer in time: the save is not known to be bad"
                 : "the platform could not load it";
  }
  // Reached both when MainData did not load and when it loaded but could not be read.
  if (!bRead && prev.bAnswered && prev.result == QebPlatform::kResult_Success) {
    std::string strPrevWhy;
    if (ReadMainImage(prev.image, strPrevWhy, strVersion)) {
      bRead = true;
      pEntry->m_LastGood = prev.image;
      QebPrintf("SaveGameMan: gamer %llu: MainData is not used (%s): loaded MainDataPrev instead; the next save "
                "repairs MainData\n",
                static_cast<unsigned long long>(uCode), strWhy.c_str());
      // Marks the data as changed; without this the next save would see nothing to write and
      // MainData would stay as it is.
      SaveData::SetSaved(uCode, false);
    }
  }
  if (!bRead) {
    // Kept on disk as it is: the player's save, written over only by a new
    // save the player asks for.
    pEntry->m_bLoadFailed = true;
    pEntry->m_bSaveEnabled = false;
    QebPrintf("SaveGameMan: gamer %llu: MainData cannot be used (%s): the game runs on the template and saving is "
              "off for this gamer; the file stays as it is\n",
              static_cast<unsigned long long>(uCode), strWhy.c_str());
    return;
  }
  // A good load clears the earlier failure, but m_bSaveEnabled is left alone: loading does not
  // turn saving on.
  pEntry->m_bLoadFailed = false;
  pEntry->m_bDuplicated = false;
  QebPrintf("SaveGameMan: gamer %llu loaded, version %s\n", static_cast<unsigned long long>(uCode),
            strVersion.c_str());
  // An older version's data is written back in the current form at once,
  // the old file kept as the generation before.
  if (QebStricmp(strVersion.c_str(), SaveData::GetVersion()) != 0) {
    SaveData::SetSaved(uCode, false);
    m_bSaveAfterLoad = true;
  }
  ApplyMainData(kMainFileName);
}

// Marks the data as not saved, so that the next save allowed for this gamer writes MainData again.
// Other files need no mark, since the state of the data follows MainData alone.
void SaveGameMan::OnCorruptFile(const char* pszName) {
  if (pszName != nullptr && std::strcmp(pszName, kMainFileName) == 0 && m_LoadGamer.IsValid())
    SaveData::SetSaved(m_LoadGamer.GetCode(), false);
}

// -- Applying the loaded data -------------------------------------------------

void SaveGameMan::ApplyMainData(const char* pszName) {
  // Hands the loaded data of m_LoadGamer to the running game: sound levels, users, schemes, teams,
  // progress, controls and mouse. It acts for MainData and ignores other names.
  if (pszName == nullptr || std::strcmp(pszName, kMainFileName) != 0) return;
  const Hooks& hooks = GetHooks();
  const uint64_t uCode = m_LoadGamer.GetCode();
  if (hooks.pfnSetVolumes) {
    const float fMusic = SaveGameHelper::GetMusicVolume(uCode);
    const float fSound = SaveGameHelper::GetSoundVolume(uCode);
    const float fNarration = SaveGameHelper::GetNarrationVolume(uCode);
    hooks.pfnSetVolumes(fMusic, fSound, fNarration, 1.0f);
    QebPrintf("SaveGameMan: gamer %llu's sound levels set: music %.2f, effects %.2f, narration %.2f\n",
              static_cast<unsigned long long>(uCode), fMusic, fSound, fNarration);
  }
  RegisterGamerUsers(m_LoadGamer);
  const Sibling sibling = SaveGameHelper::GetDefaultSibling(m_LoadGamer);
  const PeepIndex uPeep = UserMan::GetPeepForSibling(sibling);
  if (hooks.pfnRemoveUserSchemes && hooks.pfnAddUserScheme) {
    // The old schemes are removed before the saved ones are added, so applying twice leaves no
    // doubles.
    hooks.pfnRemoveUserSchemes(uPeep);
    const QebScript::Datum* pMain = SaveData::GetMainData(uCode);
    QebScript::Datum* pList = pMain ? pMain->FindChild("SchemeList") : nullptr;
    // Schemes past kMaxUserSchemes are not handed over, but they stay in the save data.
    for (uint32_t i = 0; pList && i < pList->GetChildCount() && i < kMaxUserSchemes; ++i)
      hooks.pfnAddUserScheme(uPeep, pList->GetChild(i));
  }
  if (hooks.pfnRemoveUserTeams) hooks.pfnRemoveUserTeams(uPeep);
  if (hooks.pfnLoadUserTeams) hooks.pfnLoadUserTeams(uPeep);
  if (hooks.pfnAddProgressGamer) hooks.pfnAddProgressGamer(m_LoadGamer);
  // The sibling held since SetUpGamer is no longer needed, and the next SetUpGamer asserts that it
  // is gone.
  m_TempSibling.Reset();
  NotifyProgressManagers(m_LoadGamer);
  QebPtr<QebScript::Datum> pBinder;
  if (SaveGameHelper::GetBinder(pBinder, sibling) >= 0 && pBinder) {
    // The saved controls may name another pad than the one in use now, so they are pointed at the
    // primary player's pad before the binder loads them. A negative index, meaning no pad, becomes
    // pad 0.
    const int32_t iPad = UserMan::GetPeepPadIndex(UserMan::GetPrimaryPeep());
    for (uint32_t i = 0; i < pBinder->GetChildCount(); ++i)
      RetargetPadSources(pBinder->GetChild(i), "GamePad", iPad < 0 ? 0u : static_cast<uint32_t>(iPad));
    if (InputBinder* pInput = UserMan::GetPeepBinder(uPeep)) pInput->LoadFromDatum(pBinder.Get());
  }
  if (hooks.pfnSetMouseSensitivity) hooks.pfnSetMouseSensitivity(SaveGameHelper::GetMouseSensitivity(uCode));
}

namespace {

// Mappers nest no deeper than this in a saved binding.
constexpr uint32_t kMaxMapperDepth = 16;

// Walks one saved binding down to its sources. "Get" is a source and ends the walk, "Xor" branches
// into all its children, and "Map" goes on with its input in the same loop. Any other type is
// reported and left as it is.
void SaveGameManRetarget(QebScript::Datum* pDatum, const char* pszSearchFor, uint32_t uPad, uint32_t uDepth) {
  while (pDatum != nullptr) {
    // Depths 0 to 16 are handled. The limit stops a damaged save from driving the recursion
    // without end.
    if (uDepth > kMaxMapperDepth) return SaveGameManReport("Controls screen failure, mappers nested too deep");
    const char* pszType = pDatum->GetValueText();
    if (std::strcmp(pszType, "Get") == 0) {
      QebScript::Datum* pSource = pDatum->FindChild("Source");
      // The search text may stand anywhere in the source, and the whole value is replaced: for pad
      // 2, a source containing "GamePad" becomes "GamePad2". Sources without it, such as keys, are
      // not touched.
      if (pSource != nullptr && pszSearchFor != nullptr && std::strstr(pSource->GetValueText(), pszSearchFor)) {
        char text[32];
        std::snprintf(text, sizeof(text), "GamePad%u", uPad);
        pSource->SetValueText(text);
      }
      return;
    }
    if (std::strcmp(pszType, "Xor") == 0) {
      for (uint32_t i = 0; i < pDatum->GetChildCount(); ++i)
        SaveGameManRetarget(pDatum->GetChild(i), pszSearchFor, uPad, uDepth + 1);
      return;
    }
    if (std::strcmp(pszType, "Map") == 0) {
      // The mapped input is the fifth child.
      if (pDatum->GetChildCount() < 5) return SaveGameManReport("Controls screen failure, map without its input");
      pDatum = pDatum->GetChild(4u);
      // A map counts as a level just as a recursion does, so a long chain of maps reaches the
      // limit too.
      ++uDepth;
      continue;
    }
    return SaveGameManReport("Controls screen failure, invalid mapper type");
  }
}

}  // namespace

void SaveGameMan::RetargetPadSources(QebScript::Datum* pDatum, const char* pszSearchFor, uint32_t uPad) {
  SaveGameManRetarget(pDatum, pszSearchFor, uPad, 0);
}

void SaveGameMan::RegisterGamerUsers(const QebPlatform::Gamer& gamer) {
  PeepIndex peeps[UserMan::kMaxPeeps];
  uint32_t uCount = 0;
  UserMan::GetActivePeeps(peeps, &uCount);
  for (uint32_t i = 0; i < uCount && i < UserMan::kMaxPeeps; ++i) {
    const Sibling sibling = UserMan::GetPeepSibling(peeps[i]);
    // A valid gamer limits the loop to its own players; an invalid one lets every active player
    // through.
    if (gamer.IsValid() && sibling.GetGamerCode() != gamer.GetCode()) continue;
    // The sibling is made sure of before the player enters the cache.
    if (!sibling.IsValid()) UserMan::EnsurePeepSibling(peeps[i]);
    UserDataCache::AddUser(peeps[i], -1);
  }
}

void SaveGameMan::NotifyProgressManagers(const QebPlatform::Gamer& gamer) {
  const Hooks& hooks = GetHooks();
  // The teams are loaded for the primary player, whichever gamer is passed; the other three hooks
  // get the gamer itself.
  if (hooks.pfnLoadUserTeams) hooks.pfnLoadUserTeams(UserMan::GetPrimaryPeep());
  if (hooks.pfnLoadRewards) hooks.pfnLoadRewards(gamer);
  if (hooks.pfnLoadMilestones) hooks.pfnLoadMilestones(gamer);
  if (hooks.pfnInitialiseCriteria) hooks.pfnInitialiseCriteria(gamer);
}

// -- Saving -------------------------------------------------------------------

void SaveGameMan::UpdateSaveCriteria() {
  // The hooks are called here and in UpdateSaveMilestones without a test, because SaveAll enters
  // these states when all of them are set. They must stay set until the save is through.
  if (!GetHooks().pfnIsSavePassComplete()) return;
  GetHooks().pfnBeginSavePass();
  Enter(&SaveGameMan::UpdateSaveMilestones);
}

void SaveGameMan::UpdateSaveMilestones() {
  if (!GetHooks().pfnIsMilestonePassComplete()) return;
  // The progress is written before UpdateSaveNext runs, so that what it puts into the main data is
  // part of the file.
  GetHooks().pfnWriteProgress();
  Enter(&SaveGameMan::UpdateSaveNext);
}

// Writes one gamer per round, and UpdateSaveFiles returns here. With A and B changed, the first
// round writes A and marks it saved, the second passes over A and writes B, and the third finds
// nothing and goes idle.
void SaveGameMan::UpdateSaveNext() {
  m_Save.ClearItems();
  m_Queued.clear();
  for (GamerSettings& entry : m_SaveSettings)
    if (QueueMainData(entry)) break;
  const QebPlatform::Storage storage = GetStorage();
  // Without a storage the changes stay in memory, still marked as unsaved, for a later save.
  if (m_Save.GetItemCount() == 0 || !storage.IsValid()) return Enter(&SaveGameMan::UpdateIdle);
  QebPrintf("SaveGameMan: writing %u files of gamer %llu\n", m_Save.GetItemCount(),
            static_cast<unsigned long long>(m_SaveGamer.GetCode()));
  m_Save.Save(storage, m_SaveGamer);
  Enter(&SaveGameMan::UpdateSaveFiles);
}

bool SaveGameMan::QueueMainData(GamerSettings& entry) {
  // Set first because QueueFile finds the file list through m_SaveGamer.
  m_SaveGamer = entry.Gamer;
  if (!entry.m_bSaveEnabled) return false;
  const uint64_t uCode = entry.Gamer.GetCode();
  // With nothing queued this returns false, and UpdateSaveNext tries the next gamer.
  if (!SaveData::IsChanged(uCode)) return m_Save.GetItemCount() != 0;
  std::vector<uint8_t> text, image;
  // Data that cannot be written as text or framed is passed over for this save; saving stays
  // enabled and the data remains marked as changed.
  if (SaveData::WriteMainFile(uCode, text) < 0 || !BuildFileImage(text, image)) return m_Save.GetItemCount() != 0;
  const std::string strTitle = SaveGameManText("GUI.SaveTitle");
  const std::string strSubTitle = SaveGameManText("GUI.MainDataSubTitleText");
  const std::string strDesc = SaveGameManText("GUI.MainDataFileDescText");
  // The generation before goes first: a crash between the two writes leaves
  // both generations readable.
  if (!entry.m_LastGood.empty())
    QueueFile(kPrevFileName, entry.m_LastGood, strTitle.c_str(), strSubTitle.c_str(), strDesc.c_str());
  // MainData follows the previous generation in the queue. A gamer that has neither loaded nor
  // saved a file has no previous image, so this is then its single file.
  QueueFile(kMainFileName, image, strTitle.c_str(), strSubTitle.c_str(), strDesc.c_str());
  return m_Save.GetItemCount() != 0;
}

// Puts one file on the save list, using the page that the last enumeration gave for its name. It
// needs m_SaveGamer to be set and its file list to be filled; a name missing from the list adds
// nothing.
void SaveGameMan::QueueFile(const char* pszName, const std::vector<uint8_t>& data, const char* pszTitle,
                            const char* pszSubTitle, const char* pszDesc) {
  if (data.empty()) return SaveGameManReport("Saving a 0 byte file!?");
  GamerSettings* pEntry = Find(m_SaveGamer);
  if (pEntry == nullptr) return;
  QebPlatform::FileEnum& files = pEntry->FileEnum;
  if (files.GetCount() == 0) return SaveGameManReport("Empty FileEnum");
  for (uint32_t i = 0; i < files.GetCount(); ++i) {
    if (std::strcmp(files.GetName(i).c_str(), pszName) != 0) continue;
    QebPlatform::FileData page = files.GetFileData(i);
    if (!page.IsValid()) {
      SaveGameManReport("FileData");
      continue;
    }
    QebPlatform::DataBuffer buffer;
    buffer.SetCount(static_cast<uint32_t>(data.size()));
    std::memcpy(buffer.begin(), data.data(), data.size());
    m_Save.AddItem(page, buffer, pszTitle, pszSubTitle, pszDesc);
    // The bytes are kept until the answer comes, when UpdateSaveFiles makes them the last good
    // image.
    m_Queued.emplace_back(pszName, data);
  }
}

void SaveGameMan::UpdateSaveFiles() {
  if (m_Save.GetResult() == QebPlatform::kResult_Pending) return;
  GamerSettings* pEntry = Find(m_SaveGamer);
  const uint64_t uCode = m_SaveGamer.GetCode();
  for (uint32_t i = 0; i < m_Save.GetCount(); ++i) {
    const XString name = m_Save.GetName(i);
    const bool bMain = std::strcmp(name.c_str(), kMainFileName) == 0;
    if (m_Save.GetFileResult(i) == QebPlatform::kResult_Success) {
      if (bMain) {
        // From here on QueueMainData sees no change for this gamer, which lets the rounds of
        // UpdateSaveNext come to an end.
        SaveData::SetSaved(uCode, true);
        s_LastWritten.push_back(uCode);
        QebPrintf("SaveGameMan: gamer %llu: %s is saved\n", static_cast<unsigned long long>(uCode), kMainFileName);
        // The image becomes the last good one after the storage has confirmed it and not when it
        // was queued, so the next MainDataPrev is a file that was really written.
        for (const auto& queued : m_Queued)
          if (pEntry != nullptr && queued.first == kMainFileName) pEntry->m_LastGood = queued.second;
      } else if (std::strcmp(name.c_str(), kPrevFileName) != 0) {
        SaveGameManReport("0");
      }
      continue;
    }
    // Turning saving off also ends the rounds: the data is still marked as changed, and
    // UpdateSaveNext would otherwise queue the same failing write again and again.
    if (pEntry != nullptr) pEntry->m_bSaveEnabled = false;
    QebPrintf("SaveGameMan: gamer %llu: %s was not saved: saving is off for this gamer until it is enabled again\n",
              static_cast<unsigned long long>(uCode), name.c_str());
  }
  // Cleared after the loop above, which still needs the queued bytes.
  m_Queued.clear();
  Enter(&SaveGameMan::UpdateSaveNext);
}

void SaveGameMan::UpdateNewSaveEnum() {
  GamerSettings* pEntry = Find(m_SaveGamer);
  // Waits for the file list that CreateNewSave asked for, without which QueueFile has no page to
  // write to. A failed answer is not handled here: QueueFile reports an empty list.
  if (pEntry != nullptr && pEntry->FileEnum.GetResult() == QebPlatform::kResult_Pending) return;
  Enter(&SaveGameMan::UpdateSaveNext);
}
