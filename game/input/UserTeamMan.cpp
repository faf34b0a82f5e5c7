/*
 * Holds the teams of all peeps in one flat vector and filters it by owner on each lookup, so an
 * index counts across owners and is no per-player slot. Load appends what the save hooks read, the
 * editing calls change the entries in memory, and Save hands the owner's entries back to the
 * hooks. DeleteTeam is the one editing call that reaches the save data at once. Pointers given out
 * lead into the vector, so they hold only until teams are next added, loaded or removed.
 */
#include "game/input/UserTeamMan.h"

#include <cstring>

#include "game/input/UserMan.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_UserTeamMan = {0x5B0E2C71, 0x3A94, 0x4D1F, {0x8E, 0x27, 0x61, 0xC4, 0x0B, 0x9A, 0xD3, 0x15}};

static const QebClassInfo s_UserTeamManInfo = {"UserTeamMan", 0, sizeof(UserTeamMan), &CLSID_UserTeamMan,
                                               &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass UserTeamMan::c_class(&s_UserTeamManInfo, &BaseManager::c_class, &QebCreateTracked<UserTeamMan>,
                                  kCategoryEntity, nullptr);

// Set by the constructor and cleared by the destructor. It does not own the manager; the reference
// taken in GetInstance keeps that one alive.
UserTeamMan* UserTeamMan::m_pInstance = nullptr;

namespace {

constexpr const char* kUnit = "UserTeamMan";

// One set of hooks for the program, separate from any manager object. All start null, and each
// call below tests its own pointer first, so a partly filled set works too.
UserTeamMan::SaveAccess g_SaveAccess;

// A null name matches no team, which lets the lookups take null without a test of their own.
bool SameName(const UserTeam& team, const char* pszName) {
  return pszName != nullptr && std::strcmp(team.GetTeamName().c_str(), pszName) == 0;
}

}  // namespace

void UserTeamMan::SetSaveAccess(const SaveAccess& access) { g_SaveAccess = access; }
const UserTeamMan::SaveAccess& UserTeamMan::GetSaveAccess() { return g_SaveAccess; }

UserTeamMan::UserTeamMan() {
  // A second manager is reported and stays unregistered, so m_pInstance keeps naming the first.
  if (m_pInstance != nullptr) {
    QebAssertFailed(kUnit, __LINE__, "m_pInstance == 0 && \"Instance already exists!\"");
    return;
  }
  m_pInstance = this;
}

UserTeamMan::~UserTeamMan() {
  if (m_pInstance == nullptr) QebAssertFailed(kUnit, __LINE__, "m_pInstance != 0");
  // The comparison matters for such an unregistered second manager: its end must not unhook the
  // first.
  if (m_pInstance == this) m_pInstance = nullptr;
}

UserTeamMan* UserTeamMan::GetInstance() {
  // The constructor sets m_pInstance as a side effect of the creation, which is why the created
  // pointer itself is not stored here.
  if (m_pInstance == nullptr) {
    // Kept for the rest of the run: the reference taken here is never
    // given back.
    IXUnknown* pObject = QebCreateTracked<UserTeamMan>();
    pObject->AddRef();
  }
  return m_pInstance;
}

UserTeam* UserTeamMan::GetTeam(int32_t nIndex) {
  // The sign is tested before the cast, since -1 would turn into a huge size_t. FindTeam relies on
  // this: it passes on the -1 of a failed search and gets null back.
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_Teams.size()) return nullptr;
  return &m_Teams[static_cast<size_t>(nIndex)];
}

UserTeam UserTeamMan::GetTeamCopy(int32_t nIndex) const {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_Teams.size()) {
    QebAssertFailed(kUnit, __LINE__, "0 && \"FAILED TO FIND THE USER TEAM\"");
    return UserTeam();
  }
  return m_Teams[static_cast<size_t>(nIndex)];
}

void UserTeamMan::SetTeam(int32_t nIndex, const UserTeam& team) {
  if (UserTeam* pTeam = GetTeam(nIndex)) *pTeam = team;
}

bool UserTeamMan::AddTeam(const UserTeam& team) {
  // Duplicates are judged by the entered name, whereas the lookups go by the shown one. The limit
  // per owner is not tested here; a caller that must keep to it asks CanAddTeam beforehand.
  for (const UserTeam& listed : m_Teams)
    if (listed.GetOwner() == team.GetOwner() && listed.GetEnteredName() == team.GetEnteredName()) return false;
  m_Teams.push_back(team);
  return true;
}

bool UserTeamMan::CanAddTeam(PeepIndex uOwner) const {
  uint32_t uOwned = 0;
  for (const UserTeam& team : m_Teams)
    if (team.GetOwner() == uOwner) ++uOwned;
  // With 19 teams owned one more may be added, with 20 none.
  return uOwned < kMaxTeamsPerOwner;
}

int32_t UserTeamMan::FindTeamByName(PeepIndex uOwner, const char* pszName) const {
  for (size_t i = 0; i < m_Teams.size(); ++i)
    if (m_Teams[i].GetOwner() == uOwner && SameName(m_Teams[i], pszName)) return static_cast<int32_t>(i);
  return -1;
}

UserTeam* UserTeamMan::FindTeam(PeepIndex uOwner, const char* pszName) {
  return GetTeam(FindTeamByName(uOwner, pszName));
}

UserTeam* UserTeamMan::FindTeamForPeep(PeepIndex uOwner) {
  for (UserTeam& team : m_Teams)
    if (team.GetOwner() == uOwner && team.IsInUse()) return &team;
  return nullptr;
}

const UserTeam* UserTeamMan::FindTeamForPeep(PeepIndex uOwner) const {
  for (const UserTeam& team : m_Teams)
    if (team.GetOwner() == uOwner && team.IsInUse()) return &team;
  return nullptr;
}

std::vector<UserTeam> UserTeamMan::CollectTeams(PeepIndex uOwner) const {
  std::vector<UserTeam> teams;
  for (const UserTeam& team : m_Teams)
    if (team.GetOwner() == uOwner) teams.push_back(team);
  return teams;
}

void UserTeamMan::SetTeamInUse(PeepIndex uOwner, const char* pszName) {
  // A name that the owner has no team for, or null, leaves the owner without a team in use. Other
  // owners' teams are passed over, so each player keeps a choice of their own.
  for (UserTeam& team : m_Teams) {
    if (team.GetOwner() != uOwner) continue;
    if (SameName(team, pszName))
      team.SetInUse(true);
    else if (team.IsInUse())
      team.SetInUse(false);
  }
}

void UserTeamMan::SetUsesRewardBazooka(PeepIndex uOwner, bool bUses) {
  // The flag belongs to the player rather than to a team, so it is copied to all of the owner's
  // teams. Save can then read it from whichever one is in use.
  for (UserTeam& team : m_Teams)
    if (team.GetOwner() == uOwner) team.SetUsesRewardBazooka(bUses);
}

void UserTeamMan::SetUsesRewardGrenade(PeepIndex uOwner, bool bUses) {
  for (UserTeam& team : m_Teams)
    if (team.GetOwner() == uOwner) team.SetUsesRewardGrenade(bUses);
}

void UserTeamMan::DeleteTeam(PeepIndex uOwner, const char* pszName) {
  const int32_t nIndex = FindTeamByName(uOwner, pszName);
  if (nIndex < 0) return;
  // The name is copied first: the entry it may come from is overwritten.
  const XString name(pszName);
  const size_t uIndex = static_cast<size_t>(nIndex);
  const bool bWasInUse = m_Teams[uIndex].IsInUse();
  // Filling the gap from the end avoids shifting the rest but changes the order: deleting index 1
  // of 4 puts the team from index 3 at index 1. The test leaves out copying the last team onto
  // itself.
  if (uIndex + 1 != m_Teams.size()) m_Teams[uIndex] = m_Teams.back();
  m_Teams.pop_back();
  if (g_SaveAccess.pfnDeleteTeam != nullptr) g_SaveAccess.pfnDeleteTeam(UserMan::GetPeepSibling(uOwner), name.c_str());
  if (bWasInUse && !m_Teams.empty()) SetTeamInUse(uOwner, m_Teams[0].GetTeamName().c_str());
}

void UserTeamMan::RemoveTeamsOfOwner(PeepIndex uOwner) {
  std::erase_if(m_Teams, [uOwner](const UserTeam& team) { return team.GetOwner() == uOwner; });
}

void UserTeamMan::Clear() { m_Teams.clear(); }

uint32_t UserTeamMan::ClearVerifiedNames() {
  uint32_t uDropped = 0;
  for (UserTeam& team : m_Teams) {
    // Counted before the clearing below empties the names. A team with a verified team name and
    // two verified creature names adds 3.
    uDropped += team.GetVerifiedTeamName().IsEmpty() ? 0u : 1u;
    for (uint32_t i = 0; i < UserTeam::kMaxZarns; ++i) uDropped += team.GetVerifiedZarnName(i).IsEmpty() ? 0u : 1u;
    team.ClearVerifiedNames();
  }
  return uDropped;
}

bool UserTeamMan::IsValidTeamName(const char* pszName) {
  return Sibling::IsValidNameOfLength(pszName, kMaxTeamNameLength) && QebIsWellFormedUtf8(pszName, std::strlen(pszName));
}

void UserTeamMan::Load(PeepIndex uOwner) {
  if (g_SaveAccess.pfnReadTeams == nullptr) return;
  std::vector<UserTeam> loaded;
  XString lastActive;
  if (!g_SaveAccess.pfnReadTeams(UserMan::GetPeepSibling(uOwner), loaded, lastActive)) return;
  // Marks where this load's teams begin: with 3 teams listed before, the first one loaded lands at
  // index 3.
  const size_t uFirstLoaded = m_Teams.size();
  bool bInUseLoaded = false;
  for (UserTeam& team : loaded) {
    // Names come from the file as they were entered (a name too long or
    // against the name rule included); they are only ever shown as text.
    bool bListed = false;
    // The search covers teams of all owners as well as those appended earlier in this loop, so a
    // name repeated within one save is taken once.
    for (const UserTeam& listed : m_Teams)
      if (listed.GetTeamName() == team.GetTeamName()) {
        bListed = true;
        break;
      }
    if (bListed) continue;
    team.SetOwner(uOwner);
    const bool bInUse = team.GetTeamName() == lastActive;
    team.SetInUse(bInUse);
    // Done after the setters, so that the next Save does not count a freshly loaded team as
    // edited.
    team.ClearChanged();
    if (bInUse && g_SaveAccess.pfnSetEditedTeam != nullptr) g_SaveAccess.pfnSetEditedTeam(team);
    bInUseLoaded = bInUseLoaded || bInUse;
    m_Teams.push_back(team);
  }
  // With none of them in use the editor opens on the first team loaded, as
  // it does after a delete, rather than on an empty team beside them.
  if (!bInUseLoaded && m_Teams.size() > uFirstLoaded && g_SaveAccess.pfnSetEditedTeam != nullptr)
    g_SaveAccess.pfnSetEditedTeam(m_Teams[uFirstLoaded]);
}

bool UserTeamMan::NameTakenByOther(const char* pszName, size_t uIndex) const {
  // The team's own index is left out, as its present name is no clash. Unlike SameName this needs
  // a name that is not null.
  for (size_t j = 0; j < m_Teams.size(); ++j)
    if (j != uIndex && std::strcmp(m_Teams[j].GetTeamName().c_str(), pszName) == 0) return true;
  return false;
}

void UserTeamMan::Save(PeepIndex uOwner, bool bSaveNow) {
  const Sibling sibling = UserMan::GetPeepSibling(uOwner);
  // Blocks are written only for a sibling with a gamer.
  const bool bWrite = sibling.GetGamerCode() != 0;
  bool bEdited = false;
  uint32_t uLastEdited = 0;
  // Tied to bWrite, so opening and closing the batch happen under the same condition. No return
  // may be put between the two calls.
  const bool bBatch = bWrite && g_SaveAccess.pfnBatchWrites != nullptr;
  if (bBatch) g_SaveAccess.pfnBatchWrites(sibling, true);
  for (size_t i = 0; i < m_Teams.size(); ++i) {
    UserTeam& team = m_Teams[i];
    if (team.GetOwner() != uOwner) continue;
    if (team.IsChanged()) {
      bEdited = true;
      // The index is a place in the whole list, and with several changed teams the last one wins.
      uLastEdited = static_cast<uint32_t>(i);
      QebPrintf("*** UserTeamMan::Save: Setting last edited index to: %u\n", uLastEdited);
    }
    // A pending rename is written under the new name in place of the block
    // of the current one, and then applied. A name another listed team
    // already shows is not taken: two blocks of one name would lose one of
    // the teams at the next load.
    if (team.HasPendingName() && NameTakenByOther(team.GetPendingName().c_str(), i)) {
      QebPrintf("UserTeamMan::Save: the rename of \"%s\" is dropped, another team is called \"%s\"\n",
                team.GetTeamName().c_str(), team.GetPendingName().c_str());
      team.SetPendingName(XString());
    }
    if (bWrite && g_SaveAccess.pfnWriteTeam != nullptr) g_SaveAccess.pfnWriteTeam(sibling, team);
    if (team.HasPendingName()) {
      // The name changes only after the write, because the hook needs the current name to find the
      // block it replaces.
      team.SetTeamName(team.GetPendingName());
      team.SetPendingName(XString());
      team.ClearChanged();
    }
    // Comes after the rename, so the last active name stored is the one the block now carries.
    if (team.IsInUse() && bWrite && g_SaveAccess.pfnWriteLastActiveTeam != nullptr)
      g_SaveAccess.pfnWriteLastActiveTeam(sibling, team.GetTeamName().c_str());
  }
  for (UserTeam& team : m_Teams) team.ClearChanged();
  if (const UserTeam* pInUse = FindTeamForPeep(uOwner)) {
    if (!sibling.IsValid())
      QebAssertFailed(kUnit, __LINE__, "userSibling.IsValid()");
    else if (g_SaveAccess.pfnWriteRewardFlags != nullptr)
      g_SaveAccess.pfnWriteRewardFlags(sibling, pInUse->UsesRewardGrenade(), pInUse->UsesRewardBazooka());
  }
  if (bBatch) g_SaveAccess.pfnBatchWrites(sibling, false);
  // Without bSaveNow the blocks have gone through the hooks already; just the edit event and the
  // start of the save are left out.
  if (!bSaveNow) return;
  if (bEdited && g_SaveAccess.pfnReportTeamEdited != nullptr) g_SaveAccess.pfnReportTeamEdited(sibling, uLastEdited);
  if (g_SaveAccess.pfnSaveNow != nullptr) g_SaveAccess.pfnSaveNow();
}
