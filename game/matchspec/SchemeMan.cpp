/*
 * Keeps the list of built-in and player schemes and the one currently selected. Initialise fills
 * the list from the scheme files; player schemes are added with AddUserScheme or SaveUserScheme
 * and reach the save data only through WriteUserSchemes. The Copy functions and SelectScheme work
 * on cloned trees, so editing the current scheme leaves the list alone until SaveUserScheme. A
 * failed lookup by index, hash or display name gives a copy of the empty scheme.
 */
#include "game/matchspec/SchemeMan.h"

#include <cstring>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/app/GuiTextLib.h"
#include "game/input/UserMan.h"
#include "game/matchspec/NetTrace.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"

using QebScript::Datum;

namespace {

// emptyScheme is never filled and stands for "no scheme" in results; defaultScheme shares its tree
// with a list entry.
struct SchemeState {
  std::vector<Scheme> g_Schemes;
  Scheme defaultScheme;
  Scheme currentScheme;
  Scheme emptyScheme;
};

SchemeState& S() {
  static SchemeState s;
  return s;
}

// The name key of the players' own schemes. Taken on first use, so it holds
// its value whatever order the static initialisers of the units run in.
uint32_t UserSchemeHash() {
  static const uint32_t s_uHash = QebScript::Token::CalcHash("UserScheme");
  return s_uHash;
}

QebPlatform::Gamer PeepGamer(uint32_t uPeep) {
  return UserMan::GetInstance()->GetPeepSibling(uPeep).GetGamer();
}

// Two names match when equal byte for byte, or when the localised text of
// the stored name equals the given one.
bool NamesMatch(const XString& stored, const char* pszName) {
  if (std::strcmp(stored.c_str(), pszName) == 0) return true;
  return std::strcmp(GuiTextLib::GetText(stored.c_str()).c_str(), pszName) == 0;
}

// Clones the tree so that edits stay apart from the source. Hash and ID are kept, which lets
// SaveUserScheme find the entry again; owner and display name are not carried over.
Scheme WorkingCopy(const Scheme& source) {
  if (!source.IsValid()) return S().emptyScheme;
  Scheme::Description d;
  d.Data = source.CloneData();
  d.Origin = Scheme::kOrigin_Working;
  d.NameHash = source.GetNameHash();
  d.ID = source.GetID();
  return Scheme(d);
}

// The candidate grows during a pass, so passes repeat until one finds no match. With IDs 1, 0, 2
// the first pass ends at 1, the second at 3, and the third confirms 3. Built-in entries have a
// negative ID and never match.
int32_t SmallestFreeId() {
  const std::vector<Scheme>& list = S().g_Schemes;
  int32_t nCandidate = 0;
  for (;;) {
    bool bMatched = false;
    for (const Scheme& s : list)
      if (s.GetID() == nCandidate) {
        ++nCandidate;
        bMatched = true;
      }
    if (!bMatched) return nCandidate;
    if (static_cast<uint32_t>(nCandidate) >= 0x8FFFFFFFu) {
      const bool Okay = false;
      QEB_ASSERT(Okay);
      return nCandidate;
    }
  }
}

}  // namespace

namespace SchemeMan {

uint32_t GetUserSchemeHash() { return UserSchemeHash(); }

void Initialise() {
  // The option getters need the value maps, so these are set up before any scheme is read.
  if (!SchemeValueMapping::IsInitialised()) SchemeValueMapping::Initialise();
  ResourceGroupMan* pGroups = ResourceGroupMan::GetInstance();
  RGScheme* pController = RGScheme::GetController();
  if (pGroups == nullptr || pController == nullptr) {
    QebAssertFailed("SchemeMan", __LINE__, "pRGController != NULL");
    return;
  }
  bool bDemoMode = false;
  GameOptions::GetBool("?DemoMode", bDemoMode);
  pGroups->ReadResourceGroupFile(kSchemeFolder, bDemoMode ? "SchemeListDemo.txt" : "SchemeList.txt");

  const uint32_t uCount = pController->GetCount();
  for (uint32_t i = 0; i < uCount; ++i) {
    const SchemeStructDEF& record = pController->m_List[i].record;
    HRESULT Result = record.SchemeFile.IsEmpty() ? E_FAIL : S_OK;
    QEB_ASSERT(((HRESULT)(Result) >= 0) && "Malformed entry in Scheme File");
    if (record.SchemeFile.IsEmpty()) continue;
    const char* pszPath = record.SchemeFile.c_str();
    NetTrace::Info(nullptr, "Loading scheme: %s\n", pszPath);
    QebPtr<Datum> pTree = Datum::Load(pszPath);
    if (!pTree) {
      QEB_ASSERT(false && "SchemeList.txt points to non-existent Scheme file");
      continue;
    }
    Scheme::Description d;
    d.Data = pTree;
    d.Origin = Scheme::kOrigin_BuiltIn;
    d.NameHash = pController->m_List[i].group.pDatum->GetNameHash();
    // Built-in schemes share this one ID and are told apart by NameHash. SaveUserScheme sees it in
    // a working copy and adds a new scheme instead of updating one.
    d.ID = Scheme::kScheme_DefaultID;
    Scheme scheme(d);
    // With several default schemes the last one loaded wins; with none, GetDefaultCopy gives the
    // empty scheme.
    if (scheme.IsDefault()) S().defaultScheme = scheme;
    S().g_Schemes.push_back(scheme);
  }
  S().currentScheme = GetDefaultCopy();
}

void Shutdown() {
  SchemeValueMapping::Shutdown();
  S().defaultScheme = S().emptyScheme;
  S().g_Schemes.clear();
}

uint32_t GetNumSchemes() { return static_cast<uint32_t>(S().g_Schemes.size()); }

Scheme GetScheme(uint32_t uIndex) {
  return uIndex < S().g_Schemes.size() ? S().g_Schemes[uIndex] : S().emptyScheme;
}

Scheme CopyScheme(uint32_t uIndex) {
  if (uIndex >= S().g_Schemes.size()) return S().emptyScheme;
  return WorkingCopy(S().g_Schemes[uIndex]);
}

Scheme CopySchemeByNameHash(uint32_t uHash) {
  // Player schemes share one hash, so it cannot single one out.
  if (uHash == UserSchemeHash()) return S().emptyScheme;
  for (const Scheme& s : S().g_Schemes)
    if (s.GetNameHash() == uHash) return WorkingCopy(s);
  QEB_ASSERT(false && "Named scheme not found in SchemeMan");
  return S().emptyScheme;
}

Scheme CopySchemeByEntryName(const char* pszName) {
  return CopySchemeByNameHash(QebScript::Token::CalcHash(pszName ? pszName : ""));
}

Scheme CopySchemeByDisplayName(const char* pszText) {
  if (!pszText) return S().emptyScheme;
  for (const Scheme& s : S().g_Schemes)
    if (std::strcmp(s.GetDisplayName().c_str(), pszText) == 0) return WorkingCopy(s);
  return S().emptyScheme;
}

Scheme GetDefaultCopy() { return WorkingCopy(S().defaultScheme); }
Scheme GetIntermediateScheme() { return CopySchemeByEntryName("Intermediate"); }
Scheme GetProScheme() { return CopySchemeByEntryName("Pro"); }

// Display names are tried over the whole list before stored names. If entry 5 is shown as "Pro"
// and entry 2 is named "Pro" but shown under another text, the result is 5.
int32_t FindScheme(const char* Name) {
  QEB_ASSERT(Name != 0);
  if (!Name) return -1;
  const std::vector<Scheme>& list = S().g_Schemes;
  for (size_t i = 0; i < list.size(); ++i)
    if (NamesMatch(list[i].GetDisplayName(), Name)) return static_cast<int32_t>(i);
  for (size_t i = 0; i < list.size(); ++i)
    if (NamesMatch(list[i].GetName(), Name)) return static_cast<int32_t>(i);
  return -1;
}

bool IsSchemeEditable(uint32_t uIndex) {
  return uIndex < S().g_Schemes.size() && S().g_Schemes[uIndex].IsValid() &&
         S().g_Schemes[uIndex].IsEditable();
}

// The range is checked first because IsBuiltIn answers false for a bad index, which would
// otherwise count as a player's scheme.
bool IsPlayerScheme(uint32_t uIndex) { return uIndex < GetNumSchemes() && !IsBuiltIn(uIndex); }

bool IsBuiltIn(uint32_t Index) {
  const std::vector<Scheme>& g_Schemes = S().g_Schemes;
  QEB_ASSERT(Index < g_Schemes.size());
  if (Index >= S().g_Schemes.size()) return false;
  return S().g_Schemes[Index].GetOrigin() == Scheme::kOrigin_BuiltIn;
}

XString GetSchemeDisplayName(uint32_t uIndex) {
  if (uIndex >= S().g_Schemes.size() || !S().g_Schemes[uIndex].IsValid()) return XString();
  return S().g_Schemes[uIndex].GetDisplayName();
}

bool IsBuiltInSchemeName(const char* pszName) {
  if (!pszName) return false;
  for (const Scheme& s : S().g_Schemes)
    if (s.GetOrigin() == Scheme::kOrigin_BuiltIn && NamesMatch(s.GetDisplayName(), pszName)) return true;
  return false;
}

bool IsSchemeNameUsed(const char* pszName) {
  if (!pszName) return false;
  for (const Scheme& s : S().g_Schemes)
    if (NamesMatch(s.GetDisplayName(), pszName)) return true;
  return false;
}

// The limit counts characters, not bytes. Spaces and tabs are refused at the two ends only, the
// four signs tested in the loop anywhere.
bool IsValidSchemeName(const char* pszName) {
  if (!pszName || !*pszName) return false;
  const size_t uBytes = std::strlen(pszName);
  uint32_t uChars = 0;
  for (size_t i = 0; i < uBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(pszName[i]);
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: the two bytes C3 A9 of
    // one accented letter add 1.
    if ((c & 0xC0) != 0x80) ++uChars;
    if (c == '%' || c == '"' || c == '[' || c == ']') return false;
  }
  if (uChars < 1 || uChars > kMaxNameLength) return false;
  const char first = pszName[0];
  const char last = pszName[uBytes - 1];
  if (first == ' ' || first == '\t' || last == ' ' || last == '\t') return false;
  return true;
}

uint32_t GetMaxNameLength() { return kMaxNameLength; }

Scheme& GetCurrentScheme() { return S().currentScheme; }

void SelectScheme(uint32_t uIndex) { S().currentScheme = CopyScheme(uIndex); }

// An unknown name leaves the current scheme as it is, whereas SelectScheme with a bad index makes
// it empty.
void SelectSchemeByName(const char* pszName) {
  const int32_t nIndex = FindScheme(pszName);
  if (nIndex >= 0) SelectScheme(static_cast<uint32_t>(nIndex));
}

uint32_t CountUserSchemes(uint32_t uPeep) {
  const QebPlatform::Gamer gamer = PeepGamer(uPeep);
  uint32_t uCount = 0;
  for (const Scheme& s : S().g_Schemes)
    if (s.GetOrigin() == Scheme::kOrigin_User && s.GetGamerOwner() == gamer) ++uCount;
  return uCount;
}

bool CanAddUserScheme(uint32_t uPeep) { return CountUserSchemes(uPeep) < kMaxUserSchemes; }

namespace {
// Returns the new ID, or kScheme_InvalidID when the player already has the permitted number. The
// list shares pTree with the caller, who must pass a clone if it will go on editing its own.
int32_t AddUserSchemeWithId(uint32_t uPeep, QebScript::Datum* pTree) {
  if (!CanAddUserScheme(uPeep)) {
    QEB_ASSERT(false && "Attempting to exceed permitted number of user scheme - this one is quietly ignored");
    return Scheme::kScheme_InvalidID;
  }
  Scheme::Description d;
  d.Owner = PeepGamer(uPeep);
  d.Data = pTree;
  d.Origin = Scheme::kOrigin_User;
  d.NameHash = UserSchemeHash();
  d.ID = SmallestFreeId();
  S().g_Schemes.push_back(Scheme(d));
  return d.ID;
}
}  // namespace

void AddUserScheme(uint32_t uPeep, QebScript::Datum* pTree) { AddUserSchemeWithId(uPeep, pTree); }

void SaveUserScheme(uint32_t uPeep, Scheme& UserScheme) {
  QEB_ASSERT(UserScheme.GetID() != Scheme::kScheme_InvalidID);
  if (UserScheme.GetID() == Scheme::kScheme_InvalidID) return;
  // The scheme came from a built-in one, so it is added as new. The ID is written back so that the
  // next save updates this entry rather than adding a second one.
  if (UserScheme.GetID() == Scheme::kScheme_DefaultID) {
    QebPtr<Datum> pClone = UserScheme.CloneData();
    const int32_t nNewId = AddUserSchemeWithId(uPeep, pClone.Get());
    if (nNewId != Scheme::kScheme_InvalidID) UserScheme.SetID(nNewId);
    return;
  }
  Scheme::Description d;
  d.Owner = PeepGamer(uPeep);
  // A clone goes into the list, so later edits of UserScheme stay out of it until the next save.
  d.Data = UserScheme.CloneData();
  d.Origin = Scheme::kOrigin_User;
  d.NameHash = UserSchemeHash();
  d.ID = UserScheme.GetID();
  std::vector<Scheme>& g_Schemes = S().g_Schemes;
  auto it = g_Schemes.begin();
  for (; it != g_Schemes.end(); ++it)
    if (it->GetID() == d.ID) break;
  QEB_ASSERT(it != g_Schemes.end() && "attempting to update a scheme that isn't in the scheme list");
  if (it != g_Schemes.end()) *it = Scheme(d);
}

void DeleteUserScheme(uint32_t uPeep, const Scheme& UserScheme) {
  QEB_ASSERT(UserScheme.GetID() != Scheme::kScheme_InvalidID);
  QEB_ASSERT(UserScheme.GetID() != Scheme::kScheme_DefaultID);
  if (UserScheme.GetID() == Scheme::kScheme_InvalidID || UserScheme.GetID() == Scheme::kScheme_DefaultID)
    return;
  const QebPlatform::Gamer gamer = PeepGamer(uPeep);
  std::vector<Scheme>& list = S().g_Schemes;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->GetID() != UserScheme.GetID()) continue;
    // An entry with the right ID but another owner is left in place.
    if (!(gamer == it->GetGamerOwner())) {
      QEB_ASSERT(gamer == it->GetGamerOwner());
      continue;
    }
    list.erase(it);
    return;
  }
  QEB_ASSERT(false && "attempting to delete a scheme that isn't in the scheme list");
}

void RemoveGamerSchemes(uint32_t uPeep) {
  if (!UserMan::GetInstance()->IsPeepActive(uPeep)) return;
  const QebPlatform::Gamer gamer = PeepGamer(uPeep);
  std::vector<Scheme>& list = S().g_Schemes;
  for (auto it = list.begin(); it != list.end();) {
    // Compares the owner only, not the origin. The iterator returned by erase already points at
    // the next entry, so it is not advanced again.
    if (it->GetGamerOwner() == gamer)
      it = list.erase(it);
    else
      ++it;
  }
}

// Works on all players' schemes at once; built-in entries are not editable and stay.
void RemoveUserSchemes() {
  std::vector<Scheme>& list = S().g_Schemes;
  for (auto it = list.begin(); it != list.end();) {
    if (it->IsEditable() && !it->IsDefault())
      it = list.erase(it);
    else
      ++it;
  }
}

void WriteUserSchemes(uint32_t uPeep) {
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  // Without the save service (tools, tests) nothing is written.
  if (pSaves == nullptr) return;
  QEB_ASSERT(pSaves->IsIdle());
  // While a save is under way nothing is written, and the modified marks are left alone.
  if (!pSaves->IsIdle()) return;
  const QebPlatform::Gamer gamer = PeepGamer(uPeep);
  const uint64_t uCode = gamer.GetCode();
  // The gamer's data is made on first use, with its scheme list.
  if (pSaves->GetGamerData(uCode) == nullptr) return;
  if (SaveGame::GetUserDatum(uCode, "SchemeList") == nullptr) {
    // The missing list is added to a clone, which then replaces the main data as a whole.
    QebPtr<Datum> pCopy = SaveGame::CloneMainData(uCode);
    if (!pCopy) return;
    pCopy->Insert("SchemeList", "");
    SaveGame::SetMainData(uCode, pCopy.Get());
    SaveGame::Unlock();
  }
  // These point into the scheme list, so no scheme may be added or removed until the loop below is
  // done.
  std::vector<Scheme*> owned;
  for (Scheme& s : S().g_Schemes)
    if (s.GetGamerOwner() == gamer && s.IsValid()) owned.push_back(&s);
  // The list is made as long as the player's schemes, then each entry
  // replaced by a copy of one of them.
  SaveGameHelper::SetNumSchemes(uCode, static_cast<uint32_t>(owned.size()));
  for (uint32_t i = 0; i < owned.size(); ++i) {
    QebPtr<Datum> pClone = owned[i]->CloneData();
    // The saved entry gets this name whatever the root of the scheme's tree is called; the listed
    // tree keeps its own, as only the clone is renamed.
    pClone->SetName("Scheme");
    SaveGameHelper::SetScheme(uCode, i, pClone.Get());
    owned[i]->ClearModified();
  }
  pSaves->SaveAll();
}

bool IsSaveIdle() { return SaveGameMan::GetInstance()->IsIdle(); }

void RenameScheme(uint32_t uIndex, const char* pszName) {
  const std::vector<Scheme>& g_Schemes = S().g_Schemes;
  QEB_ASSERT(uIndex < g_Schemes.size());
  if (uIndex >= S().g_Schemes.size()) return;
  // SetName asserts on a built-in scheme and leaves it unchanged.
  S().g_Schemes[uIndex].SetName(pszName);
}

void SetSchemeDisplayName(uint32_t uIndex, const char* pszText) {
  if (uIndex < S().g_Schemes.size()) S().g_Schemes[uIndex].SetDisplayName(pszText);
}

// An empty display name makes GetDisplayName fall back to the stored name. SetDisplayName ignores
// built-in and default schemes, so those are untouched.
void ClearDisplayNames() {
  for (Scheme& s : S().g_Schemes)
    if (s.IsValid()) s.SetDisplayName("");
}

}  // namespace SchemeMan
