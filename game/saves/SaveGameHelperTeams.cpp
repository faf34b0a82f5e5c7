// The team, loadout and scheme accessors of SaveGameHelper: the saved teams
// of a gamer's main data and the names the template reserves, the loadouts
// and class order of a sibling record, the player's schemes, the last
// deathmatch set-up and the last theme.
#include <cstring>
#include <string>

#include "game/input/ZarnNameGenerator.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameHelperEdit.h"
#include "qeb/qebscript/DatumAccess.h"

using SaveGameHelperEdit::CheckName;
using SaveGameHelperEdit::LiveMainData;
using SaveGameHelperEdit::MainDataEdit;
using SaveGameHelperEdit::Report;
using SaveGameHelperEdit::SiblingEdit;

namespace {

// A text entry read without prefix: the failure logged, an empty text.
XString SaveTeamText(const QebScript::Datum* pNode, const char* pszKey) {
  // A failed read puts back an empty text, so the caller gets no partial value, whatever ToString
  // left in the variable.
  XString text;
  if (QebScript::ToString(pNode, pszKey, text) < 0) text = XString();
  return text;
}

// The text of a child that may be missing (no message).
XString SaveTeamOptionalText(const QebScript::Datum* pNode, const char* pszKey) {
  // A null node is accepted because SaveTeamRead passes one for each creature slot past the end of
  // the saved list.
  const QebScript::Datum* pChild = pNode != nullptr ? pNode->FindChild(pszKey) : nullptr;
  return pChild != nullptr ? XString(pChild->GetValueText()) : XString();
}

// Fills one team from its saved entry, which must not be null. The two reward flags come in as
// arguments because the file keeps them once in the main data, not in the entry, so all the teams
// of a gamer get the same values.
void SaveTeamRead(UserTeam& rTeam, const QebScript::Datum* pEntry, bool bBazooka, bool bGrenade) {
  rTeam.SetTeamName(SaveTeamText(pEntry, "TeamName"));
  rTeam.SetNoUGCTeamName(SaveTeamText(pEntry, "NoUGCTeamName"));
  rTeam.SetSpeechBank(SaveTeamText(pEntry, "SpeechBankGID"));
  rTeam.SetGravestone(SaveTeamText(pEntry, "GravestonesGID"));
  rTeam.SetHeadAttachment(SaveTeamText(pEntry, "HeadAttachmentGID"));
  rTeam.SetMouthAttachment(SaveTeamText(pEntry, "MouthAttachmentGID"));
  rTeam.SetEyesAttachment(SaveTeamText(pEntry, "EyesAttachmentGID"));
  rTeam.SetVictoryDance(SaveTeamText(pEntry, "VictoryDanceGID"));
  rTeam.SetFanFare(SaveTeamText(pEntry, "FanFareGID"));
  rTeam.SetUsesRewardBazooka(bBazooka);
  rTeam.SetUsesRewardGrenade(bGrenade);
  // A list shorter than a team's creatures gives empty names for the rest,
  // never a read past its end.
  const QebScript::Datum* pZarns = pEntry->FindChild("ZarnList");
  // The loop below sets every slot of the team, so a reused rTeam keeps no creature name from
  // before. Entries past kMaxZarns are ignored.
  const uint32_t uZarns = pZarns != nullptr ? pZarns->GetChildCount() : 0;
  for (uint32_t k = 0; k < UserTeam::kMaxZarns; ++k) {
    const QebScript::Datum* pZarn = k < uZarns ? pZarns->GetChild(k) : nullptr;
    rTeam.SetZarnName(k, SaveTeamOptionalText(pZarn, "Name"));
    rTeam.SetZarnNoUGCName(k, SaveTeamOptionalText(pZarn, "NoUGCName"));
  }
  // A team whose entry is missing or does not read as a bool counts as editable; locking one takes
  // a stored false.
  bool bEditable = true;
  if (QebScript::ToBool(pEntry, "?Editable", bEditable) < 0) bEditable = true;
  rTeam.SetEditable(bEditable);
  // This comes last because the setters above may mark the team as changed, while a team just read
  // is equal to what the file holds.
  rTeam.ClearChanged();
}

// Null data, a missing entry and an unreadable one all give false, so the result does not tell a
// stored false from no value.
bool SaveTeamFlag(const QebScript::Datum* pMain, const char* pszKey) {
  bool bValue = false;
  if (pMain == nullptr || QebScript::ToBool(pMain, pszKey, bValue) < 0) bValue = false;
  return bValue;
}

// The names a team brings into the file, checked before they reach it.
bool SaveTeamNamesValid(const UserTeam& rTeam, const XString& name) {
  // The name is a separate argument because a renamed team is written under its pending name,
  // which is not what GetTeamName returns. It is checked even when empty, unlike the names below,
  // which may be left blank.
  if (!CheckName(name.c_str(), "team name")) return false;
  if (!rTeam.GetNoUGCTeamName().IsEmpty() && !CheckName(rTeam.GetNoUGCTeamName().c_str(), "team name")) return false;
  for (uint32_t i = 0; i < UserTeam::kMaxZarns; ++i) {
    const XString& zarn = rTeam.GetZarnName(i);
    const XString& safe = rTeam.GetZarnNoUGCName(i);
    if (!zarn.IsEmpty() && !CheckName(zarn.c_str(), "creature name")) return false;
    if (!safe.IsEmpty() && !CheckName(safe.c_str(), "creature name")) return false;
  }
  return true;
}

// Builds a detached entry from nothing, under the same keys that SaveTeamRead reads. SaveUserTeam
// puts it in place of the whole old entry, so a key added to the reader but not here is lost at
// the next save of the team. The reward flags are left out because they belong to the main data.
QebPtr<QebScript::Datum> SaveTeamNode(const UserTeam& rTeam, const XString& name) {
  QebPtr<QebScript::Datum> pNode(new QebScript::Datum());
  pNode->SetName("UserTeam");
  QebScript::InsertText(pNode.Get(), "TeamName", name.c_str());
  QebScript::InsertText(pNode.Get(), "NoUGCTeamName", rTeam.GetNoUGCTeamName().c_str());
  QebScript::InsertText(pNode.Get(), "SpeechBankGID", rTeam.GetSpeechBank().c_str());
  QebScript::InsertText(pNode.Get(), "GravestonesGID", rTeam.GetGravestones().c_str());
  QebScript::InsertText(pNode.Get(), "HeadAttachmentGID", rTeam.GetHeadAttachment().c_str());
  QebScript::InsertText(pNode.Get(), "MouthAttachmentGID", rTeam.GetMouthAttachment().c_str());
  QebScript::InsertText(pNode.Get(), "EyesAttachmentGID", rTeam.GetEyesAttachment().c_str());
  QebScript::InsertText(pNode.Get(), "VictoryDanceGID", rTeam.GetVictoryDance().c_str());
  QebScript::InsertText(pNode.Get(), "FanFareGID", rTeam.GetFanFare().c_str());
  QebScript::InsertBool(pNode.Get(), "Editable", rTeam.IsEditable());
  QebScript::Datum* pZarns = pNode->Insert("ZarnList", "");
  // Blank names are written too, so the position in the list remains the creature's index: with
  // names in slots 0 and 2, slot 1 is stored as an empty entry and slot 2 is read back as slot 2.
  for (uint32_t i = 0; i < UserTeam::kMaxZarns; ++i) {
    QebScript::Datum* pZarn = pZarns->Insert("Zarn", "");
    QebScript::InsertText(pZarn, "Name", rTeam.GetZarnName(i).c_str());
    QebScript::InsertText(pZarn, "NoUGCName", rTeam.GetZarnNoUGCName(i).c_str());
  }
  return pNode;
}

// The comparison is exact, upper and lower case included. An entry without a TeamName matches
// nothing, not even an empty text.
bool SaveTeamNameIs(const QebScript::Datum* pEntry, const char* pszName) {
  const QebScript::Datum* pName = pEntry->FindChild("TeamName");
  return pName != nullptr && std::strcmp(pName->GetValueText(), pszName) == 0;
}

// Changes one flag of the main data through an edit of its own. A failed SetBool returns its own
// code and commits nothing, and a failed commit becomes E_FAIL, so a success code means that the
// value was committed.
HRESULT SaveTeamSetFlag(uint64_t uGamerCode, const char* pszKey, bool bValue) {
  MainDataEdit edit(uGamerCode);
  if (!edit) return E_FAIL;
  const HRESULT hr = QebScript::SetBool(edit.Get(), pszKey, bValue);
  if (hr >= 0 && !edit.Commit()) return E_FAIL;
  return hr;
}

// The value of a loadout's creature slot; reports and 0 when it is missing.
const QebScript::Datum* SaveTeamLoadoutSlot(const QebScript::Datum* pLoadout, uint32_t uIndex) {
  // A null loadout is reported in the same way as one without a creature list.
  const QebScript::Datum* pZarns = pLoadout != nullptr ? pLoadout->FindChild("ZarnList") : nullptr;
  if (pZarns == nullptr) {
    Report(__LINE__, "ZarnList");
    return nullptr;
  }
  // The bound is the real length of the list and not kMaxLoadoutZarns, since SetLoadoutZarnRef
  // makes the list just as long as the highest slot written so far.
  if (uIndex >= pZarns->GetChildCount()) {
    Report(__LINE__, "LoadRef");
    return nullptr;
  }
  return pZarns->GetChild(uIndex);
}

}  // namespace

// -- Saved teams -------------------------------------------------------------------

std::unique_ptr<UserTeam[]> SaveGameHelper::LoadUserTeams(uint64_t uGamerCode, uint32_t& uCount) {
  uCount = 0;
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  const QebScript::Datum* pList = pMain ? pMain->FindChild("UserTeamList") : nullptr;
  uCount = pList != nullptr ? pList->GetChildCount() : 0;
  // A gamer without main data or without a team list still gets a non-null array, of length 0.
  // GetUserTeams keeps null for a sibling with no gamer, and pfnReadTeams tells the two cases
  // apart by this.
  std::unique_ptr<UserTeam[]> teams(new UserTeam[uCount]);
  const bool bBazooka = SaveTeamFlag(pMain.Get(), "?UsesRewardBazooka");
  const bool bGrenade = SaveTeamFlag(pMain.Get(), "?UsesRewardGrenade");
  for (uint32_t i = 0; i < uCount; ++i) SaveTeamRead(teams[i], pList->GetChild(i), bBazooka, bGrenade);
  return teams;
}

std::unique_ptr<UserTeam[]> SaveGameHelper::GetUserTeams(const Sibling& rSibling, uint32_t& uCount) {
  // uCount is not written on this path, so a caller tests the pointer first or sets the count to 0
  // beforehand, as pfnReadTeams does.
  if (rSibling.GetGamerCode() == 0) return nullptr;
  return LoadUserTeams(rSibling.GetGamerCode(), uCount);
}

void SaveGameHelper::SaveUserTeam(const Sibling& rSibling, const UserTeam* pTeam) {
  if (rSibling.GetGamerCode() == 0) return;
  if (pTeam == nullptr) return Report(__LINE__, "pTeamData");
  // The saved entry is looked up by the name it had when read, and written under the pending one.
  // Renaming "Reds" to "Blues" gives match "Reds" and name "Blues": the entry called "Reds" is
  // replaced by a node called "Blues".
  const XString match = pTeam->GetTeamName();
  const XString name = pTeam->HasPendingName() ? pTeam->GetPendingName() : match;
  // The names are checked and the node is built before the edit is opened, so a refused name ends
  // the call without touching the main data.
  if (!SaveTeamNamesValid(*pTeam, name)) return;
  const QebPtr<QebScript::Datum> pNode = SaveTeamNode(*pTeam, name);
  MainDataEdit edit(rSibling.GetGamerCode());
  if (!edit) return;
  QebScript::Datum* pList = edit->FindChild("UserTeamList");
  if (pList == nullptr) return Report(__LINE__, "UserTeamList");
  bool bReplaced = false;
  // The loop goes on after a hit, so if several entries share the name they are all replaced. Each
  // gets its own clone, since one node cannot stand at two places of the list. Replacing leaves
  // the count as it was, so the index stays right.
  for (uint32_t i = 0; i < pList->GetChildCount(); ++i) {
    QebScript::Datum* pEntry = pList->GetChild(i);
    if (!SaveTeamNameIs(pEntry, match.c_str())) continue;
    QebPtr<QebScript::Datum> pCopy = pNode->Clone(true);
    pList->ReplaceChild(pEntry, pCopy.Get());
    bReplaced = true;
  }
  // No entry had the old name: the team is new and goes to the end of the list.
  if (!bReplaced) pList->AddChild(pNode->Clone(true).Get());
  edit.Commit();
}

void SaveGameHelper::DeleteUserTeam(const Sibling& rSibling, const char* pszName) {
  if (rSibling.GetGamerCode() == 0 || pszName == nullptr) return;
  MainDataEdit edit(rSibling.GetGamerCode());
  if (!edit) return;
  QebScript::Datum* pList = edit->FindChild("UserTeamList");
  if (pList == nullptr) return;
  // The list is walked from the end because a removal shifts the later entries down. With A, B, B
  // and the name B, index 2 goes, then index 1, then A is kept; walking forwards would step over
  // the second B. The test comes before the decrement, so the unsigned index ends cleanly at 0 and
  // an empty list is not entered.
  for (uint32_t i = pList->GetChildCount(); i-- > 0;)
    if (SaveTeamNameIs(pList->GetChild(i), pszName)) pList->RemoveChild(static_cast<int>(i));
  edit.Commit();
}

UserTeamMan::SaveAccess SaveGameHelper::GetUserTeamSaveAccess() {
  UserTeamMan::SaveAccess access;
  // Returns false for a sibling without a gamer and leaves both outputs alone. A gamer with no
  // teams returns true with an empty vector.
  access.pfnReadTeams = [](const Sibling& rSibling, std::vector<UserTeam>& rTeams, XString& rLastActive) {
    uint32_t uCount = 0;
    const std::unique_ptr<UserTeam[]> teams = GetUserTeams(rSibling, uCount);
    if (!teams) return false;
    // The teams are copied out because the array is freed when the lambda returns.
    rTeams.assign(teams.get(), teams.get() + uCount);
    rLastActive = GetLastActiveTeam(rSibling);
    return true;
  };
  access.pfnWriteTeam = [](const Sibling& rSibling, const UserTeam& rTeam) { SaveUserTeam(rSibling, &rTeam); };
  access.pfnDeleteTeam = [](const Sibling& rSibling, const char* pszName) { DeleteUserTeam(rSibling, pszName); };
  access.pfnWriteLastActiveTeam = [](const Sibling& rSibling, const char* pszName) {
    SetLastActiveTeam(rSibling, pszName);
  };
  // The grenade flag comes before the bazooka flag here, the reverse of SaveTeamRead. Both are
  // plain bools, so the compiler will not notice if they are swapped.
  access.pfnWriteRewardFlags = [](const Sibling& rSibling, bool bGrenade, bool bBazooka) {
    SetUsesRewardGrenade(rSibling.GetGamerCode(), bGrenade);
    SetUsesRewardBazooka(rSibling.GetGamerCode(), bBazooka);
  };
  // A save's writes go through one copy of the main data.
  access.pfnBatchWrites = [](const Sibling& rSibling, bool bOpen) {
    // One batch is shared by all copies of the access. The old batch is destroyed before a new one
    // is made; assigning directly would construct the new one while the old one was still open.
    // Opening twice therefore closes the first batch, and closing when none is open does nothing.
    static std::unique_ptr<MainDataBatch> s_pBatch;
    s_pBatch.reset();
    if (bOpen) s_pBatch = std::make_unique<MainDataBatch>(rSibling.GetGamerCode());
  };
  return access;
}

// A name is reserved when a team of the template has it, compared exactly, or when the name
// generator could have made it. Null is not reserved, and without a template the generator alone
// decides.
bool SaveGameHelper::IsReservedTeamName(const char* pszName) {
  if (pszName == nullptr) return false;
  const QebScript::Datum* pTemplate = SaveGame::GetTemplateMainData();
  const QebScript::Datum* pList = pTemplate != nullptr ? pTemplate->FindChild("UserTeamList") : nullptr;
  for (uint32_t i = 0; pList != nullptr && i < pList->GetChildCount(); ++i)
    if (SaveTeamNameIs(pList->GetChild(i), pszName)) return true;
  return ZarnNameGenerator::IsRandomName(pszName);
}

// Works like IsReservedTeamName, but over the creatures of each template team.
bool SaveGameHelper::IsReservedZarnName(const char* pszName) {
  if (pszName == nullptr) return false;
  const QebScript::Datum* pTemplate = SaveGame::GetTemplateMainData();
  const QebScript::Datum* pList = pTemplate != nullptr ? pTemplate->FindChild("UserTeamList") : nullptr;
  for (uint32_t i = 0; pList != nullptr && i < pList->GetChildCount(); ++i) {
    const QebScript::Datum* pZarns = pList->GetChild(i)->FindChild("ZarnList");
    const uint32_t uZarns = pZarns != nullptr ? pZarns->GetChildCount() : 0;
    // The scan stops at kMaxZarns because SaveTeamRead loads no more names than that from an
    // entry.
    for (uint32_t k = 0; k < uZarns && k < UserTeam::kMaxZarns; ++k) {
      const QebScript::Datum* pName = pZarns->GetChild(k)->FindChild("Name");
      if (pName != nullptr && std::strcmp(pName->GetValueText(), pszName) == 0) return true;
    }
  }
  return ZarnNameGenerator::IsRandomName(pszName);
}

bool SaveGameHelper::GetUsesRewardBazooka(uint64_t uGamerCode) {
  // The temporary that holds the main data lives until the end of this statement, so the raw
  // pointer stays valid during the call. Do not split it off into a variable of its own.
  return SaveTeamFlag(LiveMainData(uGamerCode).Get(), "UsesRewardBazooka");
}
bool SaveGameHelper::GetUsesRewardGrenade(uint64_t uGamerCode) {
  return SaveTeamFlag(LiveMainData(uGamerCode).Get(), "UsesRewardGrenade");
}
HRESULT SaveGameHelper::SetUsesRewardBazooka(uint64_t uGamerCode, bool bUses) {
  return SaveTeamSetFlag(uGamerCode, "UsesRewardBazooka", bUses);
}
HRESULT SaveGameHelper::SetUsesRewardGrenade(uint64_t uGamerCode, bool bUses) {
  return SaveTeamSetFlag(uGamerCode, "UsesRewardGrenade", bUses);
}

XString SaveGameHelper::GetLastActiveTeam(const Sibling& rSibling) {
  // An empty text stands for no gamer, no main data and no stored name alike.
  if (rSibling.GetGamerCode() == 0) return XString();
  const QebPtr<QebScript::Datum> pMain = LiveMainData(rSibling.GetGamerCode());
  return pMain ? SaveTeamText(pMain.Get(), "LastActiveTeam") : XString();
}

void SaveGameHelper::SetLastActiveTeam(const Sibling& rSibling, const char* pszName) {
  if (rSibling.GetGamerCode() == 0) return;
  // Null and the empty text clear the stored name, so they pass without the name check.
  if (pszName != nullptr && *pszName != '\0' && !CheckName(pszName, "team name")) return;
  MainDataEdit edit(rSibling.GetGamerCode());
  if (!edit) return;
  // The edit is committed just when the text was really set.
  if (QebScript::SetText(edit.Get(), "LastActiveTeam", pszName != nullptr ? pszName : "") >= 0) edit.Commit();
}

// -- Loadouts --------------------------------------------------------------------------

uint32_t SaveGameHelper::GetNumLoadouts(const Sibling& rSibling) { return GetSiblingListCount(rSibling, "LoadoutList"); }

void SaveGameHelper::GetLoadout(QebPtr<QebScript::Datum>& rOut, const Sibling& rSibling, uint32_t uIndex) {
  GetSiblingListItem(rOut, rSibling, uIndex, "LoadoutList");
}

void SaveGameHelper::SetLoadout(const Sibling& rSibling, uint32_t uPosition, const QebScript::Datum* pLoadout) {
  // A null loadout, or one without a Name, goes on to the list call without a check; a name that
  // is present has to pass CheckName first.
  if (pLoadout != nullptr) {
    const QebScript::Datum* pName = pLoadout->FindChild("Name");
    if (pName != nullptr && !CheckName(pName->GetValueText(), "loadout name")) return;
  }
  SetSiblingListItem(rSibling, uPosition, pLoadout, "LoadoutList", "Loadout");
}

void SaveGameHelper::SetNumLoadouts(const Sibling& rSibling, uint32_t uCount) {
  ResizeSiblingList(rSibling, "LoadoutList", "Loadout", uCount);
}

XString SaveGameHelper::GetLoadoutName(const QebScript::Datum* pLoadout) {
  XString name;
  if (pLoadout == nullptr || QebScript::ToString(pLoadout, "+Name", name) < 0) name = XString();
  return name;
}

void SaveGameHelper::SetLoadoutName(QebScript::Datum* pLoadout, const char* pszName) {
  // Changes the loadout handed in and saves nothing by itself. The caller stores the result with
  // SetLoadout.
  if (pLoadout == nullptr || !CheckName(pszName, "loadout name")) return;
  // The name is overwritten where the entry exists and inserted where it does not.
  if (QebScript::SetText(pLoadout, "?Name", pszName) < 0) QebScript::InsertText(pLoadout, "Name", pszName);
}

// Returns 0 when the slot is missing or holds no number, so a caller cannot tell these cases from
// a stored 0 except by the report.
uint32_t SaveGameHelper::GetLoadoutZarnRef(const QebScript::Datum* pLoadout, uint32_t uIndex) {
  const QebScript::Datum* pSlot = SaveTeamLoadoutSlot(pLoadout, uIndex);
  uint32_t uRef = 0;
  if (pSlot != nullptr && QebScript::ToNumber(pSlot, uRef) < 0) {
    Report(__LINE__, "((HRESULT)(Result) >= 0)");
    uRef = 0;
  }
  return uRef;
}

// Writes one slot of the loadout handed in, making the list and the slots before it as needed.
// Nothing reaches the save until the loadout is passed to SetLoadout.
void SaveGameHelper::SetLoadoutZarnRef(QebScript::Datum* pLoadout, uint32_t uIndex, uint32_t uRef) {
  if (pLoadout == nullptr) return Report(__LINE__, "ZarnList");
  // This limit has to come before the loop below, which would otherwise add slots up to whatever
  // index it is given.
  if (uIndex >= kMaxLoadoutZarns) return Report(__LINE__, "LoadRef");
  QebScript::Datum* pZarns = pLoadout->FindChild("ZarnList");
  if (pZarns == nullptr) pLoadout->Insert("ZarnList", "");
  // The list is looked up again so that one test covers both an existing list and one just
  // inserted.
  pZarns = pLoadout->FindChild("ZarnList");
  if (pZarns == nullptr) return Report(__LINE__, "ZarnList");
  // Grows the list until uIndex exists. With one slot and index 3, three are added and the count
  // becomes 4; slots 1 and 2 stay empty. A failed insert leaves the loop, which would not end
  // otherwise, and the next line reports it.
  while (pZarns->GetChildCount() <= uIndex)
    if (pZarns->Insert("Zarn", "") == nullptr) break;
  if (uIndex >= pZarns->GetChildCount()) return Report(__LINE__, "LoadRef");
  QebScript::Datum* pSlot = pZarns->GetChild(uIndex);
  // The number is stored as an unsigned token and not as plain text.
  QebScript::Token token;
  if (token.PrintF(QebScript::kToken_Unsigned, "%u", uRef) < 0) return Report(__LINE__, "LoadRef");
  pSlot->SetValue(token);
}

uint32_t SaveGameHelper::GetCurrentLoadout(const Sibling& rSibling) {
  const QebScript::Datum* pRecord = GetSiblingData(rSibling);
  uint32_t uLoadout = 0;
  // A missing sibling record and a missing or unreadable number both give loadout 0, with a
  // report.
  if (pRecord == nullptr || QebScript::ToNumber(pRecord, "CurrentLoadout", uLoadout) < 0) {
    Report(__LINE__, "XSUCCEEDED(Result)");
    uLoadout = 0;
  }
  return uLoadout;
}

void SaveGameHelper::SetCurrentLoadout(const Sibling& rSibling, uint32_t uLoadout) {
  SiblingEdit edit(rSibling);
  if (!edit) return;
  // Returns before the commit, so a number that could not be set is not committed.
  if (QebScript::SetNumber(edit.Get(), "+CurrentLoadout", uLoadout) < 0) return Report(__LINE__, "XSUCCEEDED(Result)");
  edit.Commit();
}

XString SaveGameHelper::GetClassUnlockOrder(const Sibling& rSibling) {
  return SaveTeamOptionalText(GetSiblingData(rSibling), "ClassUnlockOrder");
}

void SaveGameHelper::SetClassUnlockOrder(const Sibling& rSibling, const char* pszOrder) {
  SiblingEdit edit(rSibling);
  if (!edit) return;
  const char* pszText = pszOrder != nullptr ? pszOrder : "";
  // A record without the entry gets it first. SetText then runs in both cases, and its result
  // alone decides whether the edit is committed.
  if (edit.Get()->FindChild("ClassUnlockOrder") == nullptr) QebScript::InsertText(edit.Get(), "ClassUnlockOrder", pszText);
  if (QebScript::SetText(edit.Get(), "ClassUnlockOrder", pszText) >= 0) edit.Commit();
}

// -- Schemes ------------------------------------------------------------------------------

uint32_t SaveGameHelper::GetNumSchemes(uint64_t uGamerCode) { return GetListCount(uGamerCode, "SchemeList"); }

void SaveGameHelper::GetScheme(QebPtr<QebScript::Datum>& rOut, uint64_t uGamerCode, uint32_t uIndex) {
  GetListItem(rOut, uGamerCode, uIndex, "SchemeList");
}

void SaveGameHelper::SetScheme(uint64_t uGamerCode, uint32_t uPosition, const QebScript::Datum* pScheme) {
  SetListItem(uGamerCode, uPosition, pScheme, "SchemeList", "Scheme");
}

void SaveGameHelper::SetNumSchemes(uint64_t uGamerCode, uint32_t uCount) {
  ResizeList(uGamerCode, "SchemeList", "Scheme", uCount);
}

void SaveGameHelper::GetSchemeIdent(const QebScript::Datum* pScheme, XString& rOut) {
  // With a null scheme rOut keeps what it held, so the caller should set it beforehand.
  if (pScheme != nullptr) QebScript::ToString(pScheme, "+SchemeIdent", rOut);
}

void SaveGameHelper::SetSchemeIdent(QebScript::Datum* pScheme, const char* pszIdent) {
  if (pScheme != nullptr) QebScript::SetText(pScheme, "+SchemeIdent", pszIdent != nullptr ? pszIdent : "");
}

HRESULT SaveGameHelper::GetLastDeathMatchSetup(uint64_t uGamerCode, DeathMatchSetup& rOut) {
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  if (!pMain) {
    Report(__LINE__, "pMainData");
    return E_FAIL;
  }
  const QebScript::Datum* pNode = pMain->FindChild("LastDeathMatchScheme");
  if (pNode == nullptr) return E_FAIL;
  // The values are gathered in a local set-up and copied to rOut at the very end. If one entry is
  // missing or unreadable the call fails and the caller's set-up is unchanged.
  DeathMatchSetup setup;
  uint8_t auValues[4] = {};
  // The order of the keys is tied to the indexes of auValues used below, and
  // SetLastDeathMatchSetup has the same list in the same order.
  const char* const kKeys[] = {"RoundTime", "TurnTime", "RoundsToWin", "TeleportIn"};
  if (QebScript::ToString(pNode, "Name", setup.Name) < 0) return E_FAIL;
  for (uint32_t i = 0; i < 4; ++i)
    if (QebScript::ToNumber(pNode, kKeys[i], auValues[i]) < 0) return E_FAIL;
  setup.uRoundTime = auValues[0];
  setup.uTurnTime = auValues[1];
  setup.uRoundsToWin = auValues[2];
  setup.uTeleportIn = auValues[3];
  rOut = setup;
  return S_OK;
}

void SaveGameHelper::SetLastDeathMatchSetup(uint64_t uGamerCode, const DeathMatchSetup& rSetup) {
  if (!CheckName(rSetup.Name.c_str(), "scheme name")) return;
  MainDataEdit edit(uGamerCode);
  if (!edit) return;
  // The mask keeps each number within the one byte that GetLastDeathMatchSetup reads it into: 90
  // stays 90, while 300 & 0xFF is 44.
  const uint32_t auValues[] = {rSetup.uRoundTime & 0xFFu, rSetup.uTurnTime & 0xFFu, rSetup.uRoundsToWin & 0xFFu,
                               rSetup.uTeleportIn & 0xFFu};
  const char* const kKeys[] = {"RoundTime", "TurnTime", "RoundsToWin", "TeleportIn"};
  QebScript::Datum* pNode = edit->FindChild("LastDeathMatchScheme");
  if (pNode != nullptr) {
    // Entries an older node lacks are added in their place in the order.
    if (QebScript::SetText(pNode, "?Name", rSetup.Name.c_str()) < 0) QebScript::InsertText(pNode, "Name", rSetup.Name.c_str());
    for (uint32_t i = 0; i < 4; ++i)
      if (QebScript::SetNumber(pNode, (std::string("?") + kKeys[i]).c_str(), auValues[i]) < 0)
        QebScript::InsertNumber(pNode, kKeys[i], auValues[i]);
  } else {
    // A save without the node gets it complete, with the name and all four numbers, since the
    // reader fails if one of them is missing.
    pNode = edit->Insert("LastDeathMatchScheme", "");
    QebScript::InsertText(pNode, "Name", rSetup.Name.c_str());
    for (uint32_t i = 0; i < 4; ++i) QebScript::InsertNumber(pNode, kKeys[i], auValues[i]);
  }
  edit.Commit();
}

// -- The last theme ----------------------------------------------------------------------

XString SaveGameHelper::GetLastPlayedTheme(XString& rOut, uint64_t uGamerCode) {
  // The default is set first, so rOut holds a usable theme on every path, with no main data or no
  // stored theme as well.
  rOut = "china";
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  if (!pMain) {
    Report(__LINE__, "pSaveData != NULL");
    return rOut;
  }
  // The text is read into a local so that a failed read cannot disturb the default already in
  // rOut.
  XString theme;
  if (QebScript::ToString(pMain.Get(), "?LastPlayedTheme", theme) >= 0) rOut = theme;
  return rOut;
}

HRESULT SaveGameHelper::SetLastPlayedTheme(uint64_t uGamerCode, const char* pszTheme) {
  MainDataEdit edit(uGamerCode);
  if (!edit) {
    Report(__LINE__, "pSaveData != NULL");
    return E_FAIL;
  }
  const char* pszText = pszTheme != nullptr ? pszTheme : "";
  // Main data without the entry refuses the set and gets the entry inserted instead.
  if (QebScript::SetText(edit.Get(), "?LastPlayedTheme", pszText) < 0)
    QebScript::InsertText(edit.Get(), "LastPlayedTheme", pszText);
  edit.Commit();
  return S_OK;
}
