// The saved-team manager: the saved teams of every local player in one
// list, each owned by a peep. The team editor creates, edits, renames,
// deletes and picks teams through it; the save manager loads each player's
// teams from that player's save data, and Save writes them back. Names are
// compared with UserTeam::GetTeamName (the shown name), exactly.
//
// The save data is reached through the access hooks that the program sets
// at start-up (the save layer lies above this one); without them Load and
// Save find no data and write nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "game/input/Sibling.h"
#include "game/input/UserTeam.h"
#include "game/tasktree/BaseManager.h"

class UserTeamMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(UserTeamMan, XEntityClass)

 public:
  // At most this many teams per owner may be added (CanAddTeam).
  static constexpr uint32_t kMaxTeamsPerOwner = 20;
  static constexpr uint32_t kMaxTeamNameLength = 16;

  // What the manager uses of the owner's save data.
  struct SaveAccess {
    // The owner's "UserTeamList" blocks read as teams, each filled through
    // the team's setters with the user-level reward flags, and the owner's
    // "LastActiveTeam"; false when the sibling has no save data.
    bool (*pfnReadTeams)(const Sibling& rSibling, std::vector<UserTeam>& rTeams, XString& rLastActive) = nullptr;
    // Stores the team's block in place of the first block of its shown
    // name (appended when there is none).
    void (*pfnWriteTeam)(const Sibling& rSibling, const UserTeam& rTeam) = nullptr;
    // Removes the first block of that name.
    void (*pfnDeleteTeam)(const Sibling& rSibling, const char* pszName) = nullptr;
    void (*pfnWriteLastActiveTeam)(const Sibling& rSibling, const char* pszName) = nullptr;
    void (*pfnWriteRewardFlags)(const Sibling& rSibling, bool bGrenade, bool bBazooka) = nullptr;
    // A team was edited and saved: the tally's user event.
    void (*pfnReportTeamEdited)(const Sibling& rSibling, uint32_t uIndex) = nullptr;
    // Starts writing the save when the save manager is idle.
    void (*pfnSaveNow)() = nullptr;
    // The front end's edited team, set when a loaded team is in use.
    void (*pfnSetEditedTeam)(const UserTeam& rTeam) = nullptr;
    // Opens (true) and closes one edit of the sibling's save data around
    // a save's writes, so that they are stored back once.
    void (*pfnBatchWrites)(const Sibling& rSibling, bool bOpen) = nullptr;
  };
  static void SetSaveAccess(const SaveAccess& access);
  static const SaveAccess& GetSaveAccess();

  UserTeamMan();
  ~UserTeamMan() override;

  // The manager, created on first use.
  static UserTeamMan* GetInstance();
  // The manager when one exists (no creation).
  static UserTeamMan* PeekInstance() { return m_pInstance; }

  uint32_t GetTeamCount() const { return static_cast<uint32_t>(m_Teams.size()); }
  // The list entry, or null past the end.
  UserTeam* GetTeam(int32_t nIndex);
  // A copy of the list entry; past the end reports and gives a new team.
  UserTeam GetTeamCopy(int32_t nIndex) const;
  // Replaces the entry (assignment); nothing past the end.
  void SetTeam(int32_t nIndex, const UserTeam& team);
  // False when a team of the same entered name and owner exists; else
  // appends a copy.
  bool AddTeam(const UserTeam& team);
  bool CanAddTeam(PeepIndex uOwner) const;
  bool HasTeam(PeepIndex uOwner, const char* pszName) const { return FindTeamByName(uOwner, pszName) >= 0; }
  UserTeam* FindTeam(PeepIndex uOwner, const char* pszName);
  // Index of the owner's first team of that shown name, -1 when none.
  int32_t FindTeamByName(PeepIndex uOwner, const char* pszName) const;
  // The owner's first team in use, or null.
  UserTeam* FindTeamForPeep(PeepIndex uOwner);
  const UserTeam* FindTeamForPeep(PeepIndex uOwner) const;
  std::vector<UserTeam> CollectTeams(PeepIndex uOwner) const;
  // The owner's team of that shown name in use, the owner's others not.
  void SetTeamInUse(PeepIndex uOwner, const char* pszName);
  void SetUsesRewardBazooka(PeepIndex uOwner, bool bUses);
  void SetUsesRewardGrenade(PeepIndex uOwner, bool bUses);
  // Removes the owner's first team of that name from the list (the last
  // team moves into its place) and from the save data; when it was in use,
  // the team now first in the list becomes the owner's in-use team.
  void DeleteTeam(PeepIndex uOwner, const char* pszName);
  // From the list only (the save data keeps them).
  void RemoveTeamsOfOwner(PeepIndex uOwner);
  void Clear();
  // Answers how many names (teams' and creatures') were dropped.
  uint32_t ClearVerifiedNames();
  // 1 to 16 UTF-8 characters (well formed), no blank or tab at either end,
  // no '%' and no '"'.
  static bool IsValidTeamName(const char* pszName);

  // Reads the owner's saved teams (its sibling's save data). A team whose
  // shown name is already listed is dropped.
  void Load(PeepIndex uOwner);
  // Writes the owner's changed teams, applies pending renames, writes the
  // in-use team's name and reward flags, and with bSaveNow starts the save.
  void Save(PeepIndex uOwner, bool bSaveNow);

 private:
  // Whether a listed team other than the one at the index shows the name.
  bool NameTakenByOther(const char* pszName, size_t uIndex) const;
  static UserTeamMan* m_pInstance;
  std::vector<UserTeam> m_Teams;
};
