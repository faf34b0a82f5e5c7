/*
 * Puts a lock, a cached template of starting data and four upgrade steps in front of the trees
 * that SaveData owns. Initialise comes first, since it sets the current version and registers the
 * steps that SaveData runs on older sections. AddGamer then fills a new gamer from the template,
 * loading it on first need. An edit of main data is a transaction: CloneMainData hands out a copy
 * and keeps the lock, AdoptMainData or SetMainData puts the result back, and Unlock ends it. Clip
 * data, game data and slots pass straight through without the lock.
 */
#include "game/saves/SaveGame.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XTCriticalSection.h"

namespace {

XTCriticalSection& SaveGameLockSection() {
  // Built once on first use and never deleted, so the lock stays usable while other static objects
  // are being destroyed.
  static XTCriticalSection* s_pLock = [] {
    auto* p = new XTCriticalSection();
    p->Initialise();
    return p;
  }();
  return *s_pLock;
}

// How often this thread holds the save lock.
thread_local int32_t t_iSaveLockDepth = 0;

// The save lock, counted for this thread.
class SaveGameCountedLock {
 public:
  void Enter() {
    SaveGameLockSection().Enter();
    // Counted only once the section is held, so a depth above zero means this thread owns the
    // lock. Nested holds add up, and each needs its own Leave.
    ++t_iSaveLockDepth;
  }
  void Leave() {
    --t_iSaveLockDepth;
    SaveGameLockSection().Leave();
  }
};

SaveGameCountedLock& SaveGameLock() {
  static SaveGameCountedLock s_Lock;
  return s_Lock;
}

// Holds the save lock for a scope.
class SaveGameScopedLock {
 public:
  explicit SaveGameScopedLock(SaveGameCountedLock& lock) : m_Lock(lock) { m_Lock.Enter(); }
  ~SaveGameScopedLock() { m_Lock.Leave(); }
  // A copy would call Leave a second time for a single Enter.
  SaveGameScopedLock(const SaveGameScopedLock&) = delete;
  SaveGameScopedLock& operator=(const SaveGameScopedLock&) = delete;

 private:
  SaveGameCountedLock& m_Lock;
};

// Empty until SaveGameLoadTemplate or SetTemplate fills it; new gamers are given copies of its
// sections.
QebPtr<QebScript::Datum>& SaveGameTemplate() {
  static QebPtr<QebScript::Datum> s_Template;
  return s_Template;
}

// A report of the save code: to the log as well, since an upgrade's steps
// report what they could not carry over.
void SaveGameReport(const char* pszText) {
  QebPrintf("SaveGame: %s\n", pszText);
  // The line number passed here is the same for every report, so the text alone has to tell
  // callers apart.
  QebAssertFailed("SaveGame.cpp", __LINE__, pszText);
}

bool SaveGameSameNoCase(const char* a, const char* b) {
  // Two null names count as equal, a null and a text as different.
  if (a == nullptr || b == nullptr) return a == b;
  return QebStricmp(a, b) == 0;
}

// Appends a child with an unsigned number, written in decimal (so -1 is
// 4294967295), after any child of that name.
QebScript::Datum* SaveGameAppendNumber(QebScript::Datum* pParent, const char* pszName, uint32_t uValue) {
  char text[16];
  // The largest value, 4294967295, takes ten digits and the terminator, which fits in 16
  // characters.
  std::snprintf(text, sizeof(text), "%u", uValue);
  QebScript::Token value;
  value.Set(QebScript::kToken_Unsigned, text);
  return pParent->Insert(pszName, value);
}

// Calls fn for each existing "Mission1" to "Mission60" of "MissionInfo".
template <class Fn>
void SaveGameForEachMission(QebScript::Datum* pSection, Fn&& fn) {
  QebScript::Datum* pInfo = pSection->FindChild("MissionInfo");
  if (pInfo == nullptr) return;
  for (int i = 1; i <= 60; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "Mission%d", i);
    // Gaps in the numbering are skipped rather than ending the loop, and fn gets the number so
    // that a step can treat one mission differently.
    if (QebScript::Datum* pMission = pInfo->FindChild(name)) fn(i, pMission);
  }
}

QebScript::Datum* SaveGameTwitch(QebScript::Datum* pSection) {
  QebScript::Datum* pTwitch = pSection->FindChild("TwitchUserData");
  // The null is passed on after the report; the steps then leave out their streaming settings and
  // carry on with the rest.
  if (pTwitch == nullptr) SaveGameReport("pTwitch != NULL");
  return pTwitch;
}

// A milestone "<name>" holding "SheepKilled" holding "Count" = n; removed
// again when a part cannot be built.
void SaveGameAddSheepMilestone(QebScript::Datum* pMilestones, const char* pszName, const char* pszCheck,
                               uint32_t uCount) {
  QebScript::Datum* pMilestone = pMilestones->Insert(pszName, "");
  if (pMilestone == nullptr) return SaveGameReport(pszCheck);
  QebScript::Datum* pCriterion = pMilestone->Insert("SheepKilled", "");
  if (pCriterion == nullptr) {
    // Takes the half-built milestone out whole, so no milestone is left without its criterion or
    // count.
    pMilestones->RemoveChild(pMilestone);
    return SaveGameReport("pCriterion != NULL");
  }
  if (SaveGameAppendNumber(pCriterion, "Count", uCount) == nullptr) {
    pMilestones->RemoveChild(pMilestone);
    SaveGameReport("pResult != NULL");
  }
}

QebScript::Datum* SaveGameFindPath(QebScript::Datum* pNode, const char* pszPath) {
  return pNode && pszPath ? pNode->Find(pszPath) : nullptr;
}

bool SaveGameLoadTemplate() {
  QebPtr<QebScript::Datum>& tmpl = SaveGameTemplate();
  // Loads only while nothing is cached. A failed load leaves the pointer empty, so the next
  // AddGamer tries the file again, and a template given to SetTemplate keeps the file from being
  // read.
  if (!tmpl) tmpl = QebScript::Datum::Load(SaveGame::kTemplatePath);
  if (!tmpl) SaveGameReport("g_pInitSaveData != nullptr");
  return static_cast<bool>(tmpl);
}

}  // namespace

void SaveGame::Initialise() {
  // Called for its side effect: it creates the lock before anything needs it.
  SaveGameLockSection();
  SaveData::Initialise(kVersion);
  // The steps form a chain by name, each target being the next source. A section at "chelonioidea"
  // goes through PatchStepC and then PatchStepD; one at "tubulidentata" goes through all four. The
  // last target must be the current version, or no older file has a chain to it.
  SaveData::RegisterPatch("tubulidentata", "seppuku", &PatchStepA);
  SaveData::RegisterPatch("seppuku", "chelonioidea", &PatchStepB);
  SaveData::RegisterPatch("chelonioidea", "chickaboom", &PatchStepC);
  SaveData::RegisterPatch("chickaboom", kVersion, &PatchStepD);
}

// The template stays cached, so a later Initialise and AddGamer use it again without loading.
void SaveGame::Shutdown() { SaveData::Shutdown(); }

void SaveGame::AddGamer(uint64_t uCode) {
  SaveGameScopedLock lock(SaveGameLock());
  const bool bTemplate = SaveGameLoadTemplate();
  SaveData::AddGamer(uCode);
  if (!bTemplate) return;  // the gamer keeps empty sections
  QebScript::Datum* pTemplate = SaveGameTemplate().Get();
  // The setters copy the node, so gamers don't share nodes with the template or with each other.
  if (const QebScript::Datum* pClip = pTemplate->FindChild("ClipData")) SaveData::SetClipData(uCode, pClip);
  if (const QebScript::Datum* pMain = pTemplate->FindChild("MainData")) SaveData::SetMainData(uCode, pMain);
}

void SaveGame::RemoveGamer(uint64_t uCode) { SaveData::RemoveGamer(uCode); }

QebScript::Datum* SaveGame::GetTemplateMainData() {
  QebScript::Datum* pTemplate = SaveGameTemplate().Get();
  // Does not load the file: the result is null until AddGamer or SetTemplate has provided a
  // template. The node returned is the cached one itself, so a change to it reaches gamers added
  // later.
  if (pTemplate == nullptr) {
    SaveGameReport("g_pInitSaveData != nullptr");
    return nullptr;
  }
  return pTemplate->FindChild("MainData");
}

void SaveGame::SetTemplate(const QebScript::Datum* pTemplate) {
  // Null clears the cache, which makes the next AddGamer load from the file.
  SaveGameTemplate() = pTemplate ? pTemplate->Clone(true) : QebPtr<QebScript::Datum>();
}

QebScript::Datum* SaveGame::GetMainData(uint64_t uCode) {
  // The lock covers the lookup only. A caller that needs the tree to stay put while using the
  // pointer has to hold Lock() around both.
  SaveGameScopedLock lock(SaveGameLock());
  return SaveData::GetMainData(uCode);
}

QebScript::Datum* SaveGame::GetUserDatum(uint64_t uCode, const char* pszPath) {
  QebScript::Datum* pMain = GetMainData(uCode);
  if (pMain == nullptr) {
    SaveGameReport("UserData");
    return nullptr;
  }
  // A missing gamer is reported, but a path that is not found just gives null.
  return SaveGameFindPath(pMain, pszPath);
}

QebPtr<QebScript::Datum> SaveGame::CloneMainData(uint64_t uCode) {
  // Entered by hand because the lock outlives this call: when the gamer has main data, the caller
  // holds it on return and must call Unlock once. From depth 0, the clone leaves 1, AdoptMainData
  // goes to 2 and back to 1, and Unlock returns to 0.
  SaveGameLock().Enter();
  const QebScript::Datum* pMain = SaveData::GetMainData(uCode);
  if (pMain == nullptr) {
    // With no main data there is nothing to edit, so the lock is given back here and the caller
    // must not call Unlock.
    SaveGameLock().Leave();
    return QebPtr<QebScript::Datum>();
  }
  // The copy shares the texts of the live data: texts never change in
  // place (a write gives a node a new one) and their counts are atomic, so
  // an edit costs one node per node and no text.
  return pMain->Clone(false);
}

bool SaveGame::SetMainData(uint64_t uCode, const QebScript::Datum* pNode) {
  SaveGameScopedLock lock(SaveGameLock());
  return SaveData::SetMainData(uCode, pNode);
}

bool SaveGame::AdoptMainData(uint64_t uCode, QebScript::Datum* pNode) {
  // Nests inside the hold left by CloneMainData, so no other thread that takes the lock gets in
  // between copy and replacement.
  SaveGameScopedLock lock(SaveGameLock());
  return SaveData::AdoptMainData(uCode, pNode);
}

void SaveGame::Unlock() {
  // Only a holder may let go: one more release would leave the lock to
  // whoever holds it next.
  if (t_iSaveLockDepth <= 0) return SaveGameReport("Unlock() without the save lock held");
  SaveGameLock().Leave();
}

// Pairs with Unlock, one call for each.
void SaveGame::Lock() { SaveGameLock().Enter(); }

// Speaks for the calling thread only; zero does not mean that the lock is free.
int32_t SaveGame::GetLockDepth() { return t_iSaveLockDepth; }

QebPtr<QebScript::Datum> SaveGame::CloneClipData(uint64_t uCode) {
  // No lock here or in the next two clones, so there is no Unlock to call after them.
  const QebScript::Datum* p = SaveData::GetClipData(uCode);
  return p ? p->Clone(true) : QebPtr<QebScript::Datum>();
}

QebPtr<QebScript::Datum> SaveGame::CloneGameData() {
  const QebScript::Datum* p = SaveData::GetGameData();
  return p ? p->Clone(true) : QebPtr<QebScript::Datum>();
}

QebPtr<QebScript::Datum> SaveGame::CloneSlot(uint64_t uCode, uint32_t uIndex) {
  const QebScript::Datum* p = SaveData::GetSlot(uCode, uIndex);
  return p ? p->Clone(true) : QebPtr<QebScript::Datum>();
}

QebScript::Datum* SaveGame::FindGameDatum(const char* pszPath) {
  return SaveGameFindPath(SaveData::GetGameData(), pszPath);
}

QebScript::Datum* SaveGame::GetSlotDatum(uint64_t uCode, uint32_t uIndex, const char* pszPath) {
  QebScript::Datum* pSlot = SaveData::GetSlot(uCode, uIndex);
  // An absent slot is reported, unlike absent game data in FindGameDatum, which gives null
  // silently.
  if (pSlot == nullptr) {
    SaveGameReport("SlotData");
    return nullptr;
  }
  return SaveGameFindPath(pSlot, pszPath);
}

bool SaveGame::SetClipData(uint64_t uCode, const QebScript::Datum* pNode) { return SaveData::SetClipData(uCode, pNode); }
bool SaveGame::SetGameData(const QebScript::Datum* pNode) { return SaveData::SetGameData(pNode); }
bool SaveGame::SetSlot(uint64_t uCode, uint32_t uIndex, const QebScript::Datum* pNode) {
  return SaveData::SetSlot(uCode, uIndex, pNode);
}

// Streaming and mouse settings, rewards to milestones, bonus missions.
HRESULT SaveGame::PatchStepA(SaveData::SectionKind eKind, QebScript::Datum* pSection) {
  // Other sections have nothing to convert here, and S_OK lets their chain go on. The numbers
  // below are added without replacing nodes of the same name, so a step must run only once on a
  // section.
  if (eKind != SaveData::kSection_MainData || pSection == nullptr) return S_OK;
  if (QebScript::Datum* pTwitch = SaveGameTwitch(pSection))
    for (const char* pszName : {"Framerate", "Quality", "Compression", "Bandwidth"})
      SaveGameAppendNumber(pTwitch, pszName, 1);
  SaveGameAppendNumber(pSection, "MouseCameraScroll", 1);
  if (QebScript::Datum* pRewards = pSection->FindChild("Rewards")) {
    QebScript::Datum* pMilestones = pSection->Insert("Milestones", "");
    if (pMilestones == nullptr) SaveGameReport("pMilestones != NULL");
    uint32_t uKilled = 0, uCrushed = 0;
    const QebScript::Datum* pKilled = pRewards->FindChild("kCriteria_KillSheep");
    const QebScript::Datum* pCrushed = pRewards->FindChild("kCriteria_CompleteEveryLevel");
    // A count that is missing or not a number is reported and gets no milestone; the other one is
    // still converted. With 250 killed sheep the result is KillSheep { SheepKilled { Count = 250 }
    // }.
    const bool bKilled = pKilled != nullptr && pKilled->GetValue().ToNumber(uKilled) >= 0;
    const bool bCrushed = pCrushed != nullptr && pCrushed->GetValue().ToNumber(uCrushed) >= 0;
    if (!bKilled) SaveGameReport("XSUCCEEDED(eSheepKilledResult)");
    if (!bCrushed) SaveGameReport("XSUCCEEDED(eSheepCrushedResult)");
    if (pMilestones != nullptr && bKilled) SaveGameAddSheepMilestone(pMilestones, "KillSheep", "pKillSheep != NULL", uKilled);
    if (pMilestones != nullptr && bCrushed)
      SaveGameAddSheepMilestone(pMilestones, "CrushSheep", "pCrushSheep != NULL", uCrushed);
    // Comes after both counts have been read, because pKilled and pCrushed point into this node.
    pSection->RemoveChild(pRewards);
  } else {
    SaveGameReport("pRewards != NULL");
  }
  SaveGameForEachMission(pSection, [](int, QebScript::Datum* pMission) { SaveGameAppendNumber(pMission, "BonusKey", 0); });
  const int iInfo = pSection->FindIndex("MissionInfo");
  if (iInfo >= 0) {
    QebPtr<QebScript::Datum> bonus(new QebScript::Datum());
    bonus->SetName("BonusMissionsInfo");
    // Placed by index to sit directly behind MissionInfo: with that at 3, the new section becomes
    // child 4.
    pSection->InsertChild(iInfo + 1, bonus.Get());
  }
  return S_OK;
}

// Webcam settings, sheep counts.
HRESULT SaveGame::PatchStepB(SaveData::SectionKind eKind, QebScript::Datum* pSection) {
  if (eKind != SaveData::kSection_MainData || pSection == nullptr) return S_OK;
  if (QebScript::Datum* pTwitch = SaveGameTwitch(pSection)) {
    SaveGameAppendNumber(pTwitch, "FlipWebcam", 1);
    pTwitch->Insert("WebcamDeviceId", "");
    SaveGameAppendNumber(pTwitch, "Capability", static_cast<uint32_t>(-1));
  }
  SaveGameForEachMission(pSection, [](int i, QebScript::Datum* pMission) {
    SaveGameAppendNumber(pMission, "SheepSaved", 0);
    // Mission13 alone also gets a best score.
    if (i == 13) SaveGameAppendNumber(pMission, "BestScore", 0);
  });
  return S_OK;
}

// Milestone criterion names, played flags.
HRESULT SaveGame::PatchStepC(SaveData::SectionKind eKind, QebScript::Datum* pSection) {
  if (eKind != SaveData::kSection_MainData || pSection == nullptr) return S_OK;
  while (pSection->FindChild("Milstones") != nullptr) pSection->RemoveChild("Milstones");
  if (QebScript::Datum* pMilestones = pSection->FindChild("Milestones")) {
    for (uint32_t m = 0; m < pMilestones->GetChildCount(); ++m) {
      QebScript::Datum* pMilestone = pMilestones->GetChild(m);
      if (pMilestone == nullptr) {
        SaveGameReport("pMilestone != NULL");
        continue;
      }
      for (uint32_t c = 0; c < pMilestone->GetChildCount(); ++c) {
        QebScript::Datum* pCriterion = pMilestone->GetChild(c);
        if (pCriterion == nullptr) {
          SaveGameReport("pCriterion != NULL");
          continue;
        }
        // "Progress" keeps its name; the other children are treated as criteria and renamed.
        if (SaveGameSameNoCase(pCriterion->GetNameText(), "Progress")) continue;
        char name[256];
        // Appends the digit 1, so the "SheepKilled" made by PatchStepA becomes "SheepKilled1".
        // SetName changes the node in place, and its Count stays below it.
        std::snprintf(name, sizeof(name), "%s%d", pCriterion->GetNameText(), 1);
        pCriterion->SetName(name);
      }
    }
  }
  SaveGameForEachMission(pSection, [](int, QebScript::Datum* pMission) { SaveGameAppendNumber(pMission, "Played", 0); });
  return S_OK;
}

HRESULT SaveGame::PatchStepD(SaveData::SectionKind, QebScript::Datum*) {
  // Changes nothing, whatever the section kind, but still returns S_OK: the chain completes and
  // the section keeps the content PatchStepC left, with one report for each section passed in.
  SaveGameReport("Not Supported anymore");
  return S_OK;
}
