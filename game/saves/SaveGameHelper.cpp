/*
 * Reads and edits what the save tree keeps for a gamer: run state, team name, sibling records,
 * lists and single numbers. A read starts at LiveMainData and walks down to a node. A write opens
 * a MainDataEdit, or a SiblingEdit for one record, changes what the edit holds and calls Commit;
 * leaving before Commit is how a setter gives up a change. New and copied siblings share one
 * routine that picks the name and the code and appends the record under a single hold of the save
 * lock. Only the primary gamer and the match flag live outside the tree, in two plain globals.
 */
#include "game/saves/SaveGameHelper.h"

#include <cstdio>
#include <cstring>

#include "game/app/GuiTextLib.h"
#include "game/input/UserMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGameHelperEdit.h"
#include "game/saves/SaveGameMan.h"
#include "game/saves/UserDataCache.h"
#include "qeb/qebscript/DatumAccess.h"

using SaveGameHelperEdit::LiveMainData;
using SaveGameHelperEdit::MainDataEdit;
using SaveGameHelperEdit::Report;
using SaveGameHelperEdit::SiblingEdit;

namespace {
// Fallback for GetPrimaryGamer, 0 until it is set and again after Clear. It is not part of the
// save.
uint64_t g_uPrimaryGamer = 0;
bool g_bInMatch = false;
}  // namespace

// The value shows through GetPrimaryGamer only while the primary local user is not active; a
// signed-in user takes precedence over it.
void SaveGameHelper::SetPrimaryGamer(uint64_t uGamerCode) { g_uPrimaryGamer = uGamerCode; }

uint64_t SaveGameHelper::GetPrimaryGamer() {
  // The primary local user's gamer while one is signed in, else the gamer
  // given to SetPrimaryGamer.
  if (const UserMan* pUsers = UserMan::GetInstance();
      pUsers != nullptr && pUsers->IsPeepActive(pUsers->GetPrimaryPeep()))
    return pUsers->GetPeepSibling(pUsers->GetPrimaryPeep()).GetGamerCode();
  return g_uPrimaryGamer;
}

void SaveGameHelper::SetInMatch(bool bInMatch) { g_bInMatch = bInMatch; }
bool SaveGameHelper::IsInMatch() { return g_bInMatch; }

// Looks the mission up by name and files its index by mission type. A null name, an unknown
// mission, a missing controller and a mission of another type leave the save as it was, without a
// report.
void SaveGameHelper::SetLastPlayed(const char* pszMissionName) {
  RGCampaign* pMissions = RGCampaign::GetController();
  const auto* pEntry =
      pMissions != nullptr && pszMissionName != nullptr ? pMissions->FindEntry(pszMissionName) : nullptr;
  // A negative Index must stop here: the cast below would turn -1 into 4294967295 and store that
  // as the last level played.
  if (pEntry == nullptr || pEntry->record.Index < 0) return;
  const uint32_t uIndex = static_cast<uint32_t>(pEntry->record.Index);
  if (pEntry->record.eMissionType == kMissionType_Training)
    SetLastTrainingIndex(GetPrimaryGamer(), uIndex);
  else if (pEntry->record.eMissionType == kMissionType_Campaign)
    SetLastMissionIndex(GetPrimaryGamer(), uIndex);
}

void SaveGameHelper::SetLastTheme(const char* pszTheme) {
  // Nothing to keep it in while no gamer's save is loaded.
  const uint64_t uGamer = GetPrimaryGamer();
  if (pszTheme != nullptr && *pszTheme != '\0' && LiveMainData(uGamer)) SetLastPlayedTheme(uGamer, pszTheme);
}

// Resets only the fallback gamer and the match flag. A signed-in primary user is still returned by
// GetPrimaryGamer afterwards.
void SaveGameHelper::Clear() {
  g_uPrimaryGamer = 0;
  g_bInMatch = false;
}

// Returns its own std::string, so the text stays valid after the reference to the main data is
// dropped. No main data, no "TeamName" entry and an entry without text all read as empty.
std::string SaveGameHelper::GetTeamName(uint64_t uGamerCode) {
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  const QebScript::Datum* pNode = pMain ? pMain->FindChild("TeamName") : nullptr;
  const char* pszName = pNode != nullptr ? pNode->GetValueText() : nullptr;
  return pszName != nullptr ? pszName : "";
}

// Replaces the entry by removing it and inserting a new one, so it works whether or not a name was
// stored before. A null name is stored as empty text.
void SaveGameHelper::SetTeamName(uint64_t uGamerCode, const char* pszName) {
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  // The gamer's data is made on first use.
  if (pSaves->GetGamerData(uGamerCode) == nullptr) return;
  {
    // The inner block ends the edit, and with it the edit's hold on the save lock, before SaveAll
    // is called below.
    MainDataEdit edit(uGamerCode);
    if (!edit) return;
    edit->RemoveChild("TeamName");
    QebScript::InsertText(edit.Get(), "TeamName", pszName != nullptr ? pszName : "");
    edit.Commit();
  }
  // Written now when the manager is free; otherwise the next save finds the
  // change.
  if (pSaves->IsIdle()) pSaves->SaveAll();
}

// Gate for names that go into the tree: a refusal is logged and reported, and the caller gives up
// its edit. The rule itself is in UserDataCache::IsValidName; the message only restates it, so the
// two have to change together.
bool SaveGameHelperEdit::CheckName(const char* pszName, const char* pszWhat) {
  if (UserDataCache::IsValidName(pszName)) return true;
  QebPrintf("SaveGameHelper: the %s \"%s\" is refused: a name is 1 to 16 characters, no blank at either end, no "
            "'%%' and no '\"'\n",
            pszWhat, pszName != nullptr ? pszName : "(null)");
  Report(__LINE__, "UserDataCache::IsValidName(pszName)");
  return false;
}

// Gate for text that becomes a key name. Letters, digits and '_' are the only characters let
// through, which keeps out '.', the separator of paths, and the '?' and '+' prefixes. For example
// "Wave_2" passes, while "2Wave", "a.b", an empty text and null are refused.
bool SaveGameHelperEdit::CheckKeyName(const char* pszName, const char* pszWhat) {
  size_t n = 0;
  bool bPlain = pszName != nullptr;
  for (; bPlain && pszName[n] != '\0'; ++n) {
    const unsigned char c = static_cast<unsigned char>(pszName[n]);
    // A digit counts only from the second character on. The first bad character clears bPlain,
    // which also ends the loop.
    bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (n > 0 && c >= '0' && c <= '9') || c == '_';
  }
  // kMaxProgressKey includes the terminating zero, so with 128 the longest accepted name has 127
  // characters.
  if (bPlain && n >= 1 && n < SaveGameHelper::kMaxProgressKey) return true;
  QebPrintf(
      "SaveGameHelper: the %s \"%.64s\" is refused: a key name is 1 to %u letters, digits or '_', not led by "
      "a digit\n",
      pszWhat, pszName != nullptr ? pszName : "(null)", SaveGameHelper::kMaxProgressKey - 1);
  Report(__LINE__, "SaveGameHelperEdit::CheckKeyName(pszName)");
  return false;
}

// -- Sibling records -----------------------------------------------------------

QebScript::Datum* SaveGameHelper::GetSiblingData(const Sibling& rSibling) {
  const QebPtr<QebScript::Datum> pMain = LiveMainData(rSibling.GetGamerCode());
  const QebScript::Datum* pList = pMain ? pMain->FindChild("SiblingList") : nullptr;
  if (pList == nullptr) return nullptr;
  QebScript::Datum* pRecord = SaveGameHelperEdit::FindSiblingRecord(pList, rSibling.GetIndex());
  if (pRecord == nullptr) Report(__LINE__, "SaveGameHelper::GetSiblingData() : sibling not found");
  return pRecord;
}

// Takes the record out of an edit that is never committed, so changes to it reach the save only
// through SetSiblingData. The output is cleared first, which leaves null on each failing path.
void SaveGameHelper::GetSiblingData(QebPtr<QebScript::Datum>& rOut, const Sibling& rSibling) {
  rOut = nullptr;
  MainDataEdit edit(rSibling.GetGamerCode());
  if (!edit) return;
  const QebScript::Datum* pList = edit->FindChild("SiblingList");
  if (pList == nullptr) return;
  QebScript::Datum* pRecord = SaveGameHelperEdit::FindSiblingRecord(pList, rSibling.GetIndex());
  if (pRecord == nullptr) return Report(__LINE__, "SaveGameHelper::GetSiblingData() : sibling not found");
  rOut = pRecord;  // kept alive by this reference once the copy goes
}

// Stores a deep copy, so the caller keeps its own record and may go on changing it. The old record
// is found by the code in rSibling, but the code inside pRecord is stored as it stands: the caller
// has to keep the two equal.
void SaveGameHelper::SetSiblingData(const Sibling& rSibling, const QebScript::Datum* pRecord) {
  if (pRecord == nullptr) return;
  MainDataEdit edit(rSibling.GetGamerCode());
  if (!edit) return;
  QebScript::Datum* pList = edit->FindChild("SiblingList");
  if (pList == nullptr) return;
  QebScript::Datum* pOld = SaveGameHelperEdit::FindSiblingRecord(pList, rSibling.GetIndex());
  if (pOld == nullptr) return Report(__LINE__, "SaveGameHelper::SetSiblingData() : sibling not found");
  QebPtr<QebScript::Datum> pNew = pRecord->Clone(true);
  pNew->SetName("Sibling");
  pList->ReplaceChild(pOld, pNew.Get());
  edit.Commit();
}

// Looks only among the record's direct children. A missing record is reported here in addition to
// the report from GetSiblingData; a missing child is just null.
QebScript::Datum* SaveGameHelper::GetSiblingDatum(const Sibling& rSibling, const char* pszName) {
  QebScript::Datum* pRecord = GetSiblingData(rSibling);
  if (pRecord == nullptr) {
    Report(__LINE__, "UserData");
    return nullptr;
  }
  return pszName != nullptr ? pRecord->FindChild(pszName) : nullptr;
}

namespace {

// A missing list counts as 0, the same as an empty one.
uint32_t SaveGameHelperCount(const QebScript::Datum* pList) { return pList != nullptr ? pList->GetChildCount() : 0; }

// Hands out a deep copy that the caller may keep or change without touching the save. A missing
// list and an index past the end both give null and the same report: with 3 children, 2 is the
// last valid index.
void SaveGameHelperCopyItem(QebPtr<QebScript::Datum>& rOut, const QebScript::Datum* pList, uint32_t uIndex) {
  rOut = nullptr;
  if (pList == nullptr || uIndex >= pList->GetChildCount())
    return Report(__LINE__, "uIndex < List->GetCount()");
  rOut = pList->GetChild(uIndex)->Clone(true);
}

// The list made exactly uCount long: children from position uCount on go,
// missing ones are the item name with the text "asdf".
void SaveGameHelperResize(QebScript::Datum* pList, const char* pszItem, uint32_t uCount) {
  while (pList->GetChildCount() > uCount) pList->RemoveChild(static_cast<int>(uCount));
  // A refused insert has to leave the function, because the count would never reach uCount and the
  // loop would not end.
  while (pList->GetChildCount() < uCount)
    if (pList->Insert(pszItem, "asdf") == nullptr) return;
}

// The first child named pszItem at or after uPosition replaced by a copy of
// the item; nothing when there is none.
void SaveGameHelperReplaceItem(QebScript::Datum* pList, uint32_t uPosition, const QebScript::Datum* pItem,
                               const char* pszItem) {
  // uPosition counts children of every name, not just those called pszItem. With children A, B, A
  // and a search for A from position 1, B is skipped and the child at position 2 is replaced.
  // Names compare without regard to case.
  for (uint32_t i = uPosition; i < pList->GetChildCount(); ++i) {
    QebScript::Datum* pChild = pList->GetChild(i);
    if (QebStricmp(pChild->GetNameText(), pszItem) != 0) continue;
    QebPtr<QebScript::Datum> pCopy = pItem->Clone(true);
    pList->ReplaceChild(pChild, pCopy.Get());
    return;
  }
}

// Finds the list an edit works on and never makes one: a missing list is reported and the callers
// return without Commit. They skip this call when the edit itself did not open, so that case is
// not reported as a missing list.
QebScript::Datum* SaveGameHelperList(QebScript::Datum* pNode, const char* pszList) {
  QebScript::Datum* pList = pNode != nullptr && pszList != nullptr ? pNode->Find(pszList) : nullptr;
  if (pList == nullptr) Report(__LINE__, "List");
  return pList;
}

}  // namespace

uint32_t SaveGameHelper::GetSiblingListCount(const Sibling& rSibling, const char* pszList) {
  return SaveGameHelperCount(GetSiblingDatum(rSibling, pszList));
}

void SaveGameHelper::GetSiblingListItem(QebPtr<QebScript::Datum>& rOut, const Sibling& rSibling, uint32_t uIndex,
                                        const char* pszList) {
  SaveGameHelperCopyItem(rOut, GetSiblingDatum(rSibling, pszList), uIndex);
}

// Unlike GetSiblingListCount, which looks up a direct child, this takes a dotted path below the
// main data.
uint32_t SaveGameHelper::GetListCount(uint64_t uGamerCode, const char* pszList) {
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  return SaveGameHelperCount(pMain && pszList ? pMain->Find(pszList) : nullptr);
}

void SaveGameHelper::GetListItem(QebPtr<QebScript::Datum>& rOut, uint64_t uGamerCode, uint32_t uIndex,
                                 const char* pszList) {
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  SaveGameHelperCopyItem(rOut, pMain && pszList ? pMain->Find(pszList) : nullptr, uIndex);
}

// Shrinking drops entries from the end and growing adds placeholder entries, so entries below
// uCount keep their content. Going from 5 to 3 removes positions 3 and 4.
void SaveGameHelper::ResizeSiblingList(const Sibling& rSibling, const char* pszList, const char* pszItem,
                                       uint32_t uCount) {
  SiblingEdit edit(rSibling);
  QebScript::Datum* pList = edit ? SaveGameHelperList(edit.Get(), pszList) : nullptr;
  if (pList == nullptr) return;
  SaveGameHelperResize(pList, pszItem, uCount);
  edit.Commit();
}

void SaveGameHelper::ResizeList(uint64_t uGamerCode, const char* pszList, const char* pszItem, uint32_t uCount) {
  MainDataEdit edit(uGamerCode);
  QebScript::Datum* pList = edit ? SaveGameHelperList(edit.Get(), pszList) : nullptr;
  if (pList == nullptr) return;
  SaveGameHelperResize(pList, pszItem, uCount);
  edit.Commit();
}

void SaveGameHelper::SetSiblingListItem(const Sibling& rSibling, uint32_t uPosition, const QebScript::Datum* pItem,
                                        const char* pszList, const char* pszItem) {
  if (pItem == nullptr) return;
  SiblingEdit edit(rSibling);
  QebScript::Datum* pList = edit ? SaveGameHelperList(edit.Get(), pszList) : nullptr;
  if (pList == nullptr) return;
  SaveGameHelperReplaceItem(pList, uPosition, pItem, pszItem);
  edit.Commit();
}

// The item is cloned into the list, so pItem stays the caller's. A null item returns before the
// edit is opened, and so before any copy is made.
void SaveGameHelper::SetListItem(uint64_t uGamerCode, uint32_t uPosition, const QebScript::Datum* pItem,
                                 const char* pszList, const char* pszItem) {
  if (pItem == nullptr) return;
  MainDataEdit edit(uGamerCode);
  QebScript::Datum* pList = edit ? SaveGameHelperList(edit.Get(), pszList) : nullptr;
  if (pList == nullptr) return;
  SaveGameHelperReplaceItem(pList, uPosition, pItem, pszItem);
  edit.Commit();
}

// Skips one leading '?' or '+', so "?DefaultSibling" is looked up as "DefaultSibling". The output
// differs between failures: without main data uOut is left alone, while a missing entry sets it to
// 0. Callers that preset a default must allow for the second case.
HRESULT SaveGameHelper::GetNumber(uint64_t uGamerCode, const char* pszPath, uint32_t& uOut) {
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  if (!pMain) return E_FAIL;
  const char* pszBare = pszPath != nullptr && (*pszPath == '?' || *pszPath == '+') ? pszPath + 1 : pszPath;
  const QebScript::Datum* pNode = pszBare != nullptr ? pMain->Find(pszBare) : nullptr;
  if (pNode == nullptr) {
    uOut = 0;
    return E_FAIL;
  }
  return QebScript::ToNumber(pNode, uOut);
}

// Updates an existing entry or adds a new one. The update passes pszName with its prefix, but the
// insert uses the bare name, since a prefix must not become part of a stored key.
HRESULT SaveGameHelper::SetNumber(uint64_t uGamerCode, const char* pszName, uint32_t uValue) {
  MainDataEdit edit(uGamerCode);
  if (!edit || pszName == nullptr) return E_FAIL;
  const char* pszBare = *pszName == '?' || *pszName == '+' ? pszName + 1 : pszName;
  if (edit->Find(pszBare) != nullptr) {
    const HRESULT hr = QebScript::SetNumber(edit.Get(), pszName, uValue);
    if (hr >= 0) edit.Commit();
    return hr;
  }
  if (QebScript::InsertNumber(edit.Get(), pszBare, uValue) == nullptr) return E_FAIL;
  edit.Commit();
  return S_OK;
}

// -- Sibling management ----------------------------------------------------------

uint32_t SaveGameHelper::GetNumGamers() { return SaveData::GetGamerCount(); }

uint32_t SaveGameHelper::GetNumSiblings(uint64_t uGamerCode) { return SaveData::GetSiblingCount(uGamerCode); }

Sibling SaveGameHelper::GetSibling(const QebPlatform::Gamer& rGamer, uint32_t uIndex) {
  return SaveData::GetSibling(rGamer, uIndex);
}

Sibling SaveGameHelper::GetDefaultSibling(const QebPlatform::Gamer& rGamer) {
  return SaveData::GetDefaultSibling(rGamer);
}

// Records the sibling by its code, not by its position in the list, so removing other records does
// not change which one is the default.
void SaveGameHelper::SetDefaultSibling(const Sibling& rSibling) {
  MainDataEdit edit(rSibling.GetGamerCode());
  if (!edit) return;
  if (QebScript::SetNumber(edit.Get(), "DefaultSibling", static_cast<uint32_t>(rSibling.GetIndex())) < 0)
    return Report(__LINE__, "((HRESULT)(hRes) >= 0)");
  edit.Commit();
}

// Gives the lowest unused code, so codes of deleted siblings are used again: records with 0, 1 and
// 3 give 2, records with 1 and 2 give 0, and an empty list gives 0. The result is free only as
// long as nobody adds a record, so hold the save lock from this call to the append.
uint32_t SaveGameHelper::GetFreeSiblingCode(const QebPlatform::Gamer& rGamer) {
  const uint64_t uCode = rGamer.GetCode();
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uCode);
  const QebScript::Datum* pList = pMain ? pMain->FindChild("SiblingList") : nullptr;
  const uint32_t uCount = SaveGameHelperCount(pList);
  // The smallest code no record uses: what passes over the records that
  // raise a candidate from 0 whenever a record holds it give, found in one
  // pass (a save may hold very many records).
  std::set<uint32_t> used;
  for (uint32_t n = 0; n < uCount; ++n) {
    const Sibling sibling = GetSibling(rGamer, n);
    if (!sibling.IsValid()) {
      Report(__LINE__, "SaveGameHelper::GetSiblingData() : sibling not found");
      Report(__LINE__, "pSibling");
      continue;
    }
    used.insert(static_cast<uint32_t>(sibling.GetIndex()));
  }
  uint32_t uCandidate = 0;
  // The set is sorted, so the walk can stop at the first gap: for 0, 1, 3 the candidate reaches 2,
  // differs from 3 and is the answer.
  for (auto it = used.begin(); it != used.end() && *it == uCandidate; ++it) ++uCandidate;
  return uCandidate;
}

namespace {

// The n-th new sibling name: the localised format with the number (only
// its first %d, %i or %u is a number; any other '%' stands as it is); a
// format without a number gets the number after a blank.
std::string SaveGameHelperNewSiblingName(uint32_t uNumber) {
  const char* pszKey = "Gui.Stables.NewStableName";
  const XString format = GuiTextLib::HasText(pszKey) ? GuiTextLib::GetText(pszKey) : XString("Player %d");
  const std::string strFormat = format.c_str();
  const std::string strNumber = std::to_string(uNumber);
  for (size_t i = 0; i + 1 < strFormat.size(); ++i)
    if (strFormat[i] == '%' && std::strchr("diu", strFormat[i + 1]) != nullptr)
      return strFormat.substr(0, i) + strNumber + strFormat.substr(i + 2);
  return strFormat + " " + strNumber;
}

// Names the record, gives it a free code and appends it to the gamer's
// list; the new sibling, or an invalid one when it was refused.
Sibling SaveGameHelperAddSibling(const QebPlatform::Gamer& rGamer, QebScript::Datum* pRecord) {
  // The name search, the code and the append are one edit.
  SaveGame::Lock();
  // Releases the lock on each return below. It is declared before the edit, so it is destroyed
  // after it and the lock outlasts the write-back.
  struct Release {
    ~Release() { SaveGame::Unlock(); }
  } release;
  // The names in use are read once (each may be filled in from the
  // platform name as it is read); each pass then tests the next number.
  std::set<std::string> names;
  // These reads come before the edit below is opened because GetSiblingName may write a name
  // through an edit of its own. A copy taken earlier would lack that name and overwrite it when
  // committed.
  const uint32_t uSiblings = SaveGameHelper::GetNumSiblings(rGamer.GetCode());
  for (uint32_t n = 0; n < uSiblings; ++n)
    names.insert(SaveGameHelper::GetSiblingName(SaveGameHelper::GetSibling(rGamer, n)).c_str());
  std::string strName;
  for (uint32_t n = 1;; ++n) {
    // Numbers 1 to 999 are tried in turn and the first unused name wins: with "Player 1" and
    // "Player 3" taken, the new sibling is "Player 2".
    if (n > SaveGameHelper::kMaxNewSiblingNumber) {
      QebPrintf("SaveGameHelper: no free sibling name up to %u: no sibling is made\n",
                SaveGameHelper::kMaxNewSiblingNumber);
      Report(__LINE__, "uNumber <= kMaxNewSiblingNumber");
      return Sibling();
    }
    strName = SaveGameHelperNewSiblingName(n);
    if (names.count(strName) == 0) break;
  }
  if (!SaveGameHelperEdit::CheckName(strName.c_str(), "sibling name")) return Sibling();
  // The '?' makes a missing "Name" fail silently, and the entry is then inserted. This way a
  // template record without the key works as well as a copied one that still carries its source's
  // name.
  if (QebScript::SetText(pRecord, "?Name", strName.c_str()) < 0 &&
      QebScript::InsertText(pRecord, "Name", strName.c_str()) == nullptr)
    Report(__LINE__, "((HRESULT)(hRes) >= 0)");
  // Chosen under the lock taken above, so no other thread's edit can claim the same code before
  // the append. It overwrites the code that a copied record brings along.
  const uint32_t uCode = SaveGameHelper::GetFreeSiblingCode(rGamer);
  if (QebScript::SetNumber(pRecord, "?SiblingCode", uCode) < 0) QebScript::InsertNumber(pRecord, "SiblingCode", uCode);
  MainDataEdit edit(rGamer.GetCode());
  QebScript::Datum* pList = edit ? edit->FindChild("SiblingList") : nullptr;
  if (pList == nullptr) return Sibling();
  // The record is appended to a copy of the list, which then takes the old list's place in the
  // edit. After ReplaceChild, pList is no longer the list being saved.
  QebPtr<QebScript::Datum> pListCopy = pList->Clone(true);
  QebPtr<QebScript::Datum> pAdded = pRecord->Clone(true);
  pAdded->SetName("Sibling");
  pListCopy->AddChild(pAdded.Get());
  edit->ReplaceChild(pList, pListCopy.Get());
  // A failed write-back returns an invalid Sibling, so the caller never holds a code that has no
  // record behind it.
  if (!edit.Commit()) return Sibling();
  return Sibling(rGamer, static_cast<int32_t>(uCode));
}

}  // namespace

// Prefers the record in the script file and falls back to the template held by the save document.
// The paths differ because the file's tree still has "MainData" on top, while the template is
// already the node below it.
Sibling SaveGameHelper::CreateSibling(const QebPlatform::Gamer& rGamer) {
  QebPtr<QebScript::Datum> pFile = QebScript::Datum::Load("scripts:/InitSave.txt");
  const QebScript::Datum* pDefault = pFile ? pFile->Find("MainData.SiblingList.Sibling") : nullptr;
  if (pDefault == nullptr) {
    // The save document's own template is the same file, read at start-up.
    const QebScript::Datum* pTemplate = SaveGame::GetTemplateMainData();
    pDefault = pTemplate != nullptr ? pTemplate->Find("SiblingList.Sibling") : nullptr;
  }
  if (pDefault == nullptr) {
    Report(__LINE__, "pDefaultSibling");
    return Sibling();
  }
  // Cloned because the shared routine writes a name and a code into the record it is given, which
  // must not alter the template.
  QebPtr<QebScript::Datum> pRecord = pDefault->Clone(true);
  return SaveGameHelperAddSibling(rGamer, pRecord.Get());
}

// The new sibling keeps the source's settings and lists but gets a new numbered name and its own
// code.
Sibling SaveGameHelper::CopySibling(const Sibling& rSource) {
  QebPtr<QebScript::Datum> pRecord;
  GetSiblingData(pRecord, rSource);
  if (!pRecord) {
    Report(__LINE__, "pSource");
    return Sibling();
  }
  return SaveGameHelperAddSibling(rSource.GetGamer(), pRecord.Get());
}

// Two siblings are refused: the gamer's default one and the last one left. To delete the default,
// make another sibling the default first.
void SaveGameHelper::DeleteSibling(const Sibling& rSibling) {
  if (GetDefaultSibling(rSibling.GetGamer()) == rSibling)
    return Report(__LINE__, "Attemping to delete the active sibling - don't do this");
  if (GetNumSiblings(rSibling.GetGamerCode()) < 2) return Report(__LINE__, "Can't delete the last sibling from a gamer");
  MainDataEdit edit(rSibling.GetGamerCode());
  QebScript::Datum* pList = edit ? edit->FindChild("SiblingList") : nullptr;
  QebScript::Datum* pRecord = SaveGameHelperEdit::FindSiblingRecord(pList, rSibling.GetIndex());
  if (pRecord == nullptr) return;
  pList->RemoveChild(pRecord);
  edit.Commit();
}

// Despite being a getter this can write: a record with an empty name is given the platform name,
// when that name is valid, and the change is committed. A platform name that fails the check is
// still returned but not stored, so the next call goes through the same steps.
XString SaveGameHelper::GetSiblingName(const Sibling& rSibling) {
  XString name;
  if (const QebScript::Datum* pRecord = GetSiblingData(rSibling)) QebScript::ToString(pRecord, "Name", name);
  if (!name.IsEmpty()) return name;
  name = rSibling.GetGamer().IsValid() ? XString(rSibling.GetGamer().GetName().GetText()) : XString();
  if (!name.IsEmpty() && UserDataCache::IsValidName(name.c_str())) SetSiblingName(rSibling, name.c_str());
  return name;
}

// Changes an existing "Name" entry only; when SetText fails, the edit is reported and dropped
// without Commit.
void SaveGameHelper::SetSiblingName(const Sibling& rSibling, const char* pszName) {
  if (!SaveGameHelperEdit::CheckName(pszName, "sibling name")) return;
  SiblingEdit edit(rSibling);
  if (!edit) return;
  if (QebScript::SetText(edit.Get(), "Name", pszName) < 0) return Report(__LINE__, "((HRESULT)(hRes) >= 0)");
  edit.Commit();
}

// Compares byte for byte, so "player 1" and "Player 1" are different names. Since it reads through
// GetSiblingName, it may also fill in empty names on the way.
bool SaveGameHelper::IsSiblingNameUsed(const QebPlatform::Gamer& rGamer, const char* pszName) {
  if (pszName == nullptr) return false;
  const uint32_t uCount = GetNumSiblings(rGamer.GetCode());
  for (uint32_t n = 0; n < uCount; ++n)
    if (std::strcmp(GetSiblingName(GetSibling(rGamer, n)).c_str(), pszName) == 0) return true;
  return false;
}

// -- The user manager's hooks -------------------------------------------------------

void SaveGameHelper::InstallUserSaveHooks() {
  UserMan::SaveHooks hooks;
  hooks.pfnGetPadLayout = &GetUserPadLayout;
  hooks.pfnSetPadLayout = &SetUserPadLayout;
  hooks.pfnGetBinderData = &GetBinder;
  hooks.pfnGetDefaultSibling = &GetDefaultSibling;
  UserMan::SetSaveHooks(hooks);
}
