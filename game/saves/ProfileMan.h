// The profile manager: keeps the primary player's profile up to date with
// the matches they finish.
//
// An engine service that the game flow creates at boot; one instance at a
// time, reached through GetInstance. The round logic tells it when a match
// ends for the local player: a network game and a local game are reported
// through their own operations, with the local player's outcome (the level
// event outcomes: 2 lost, 3 won). A completed timed level updates the
// profile as a local match won. This build keeps the counts and the last
// outcome of each kind; the profile's stored fields join with the profile
// data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/saves/PlayerProfile.h"
#include "qeb/xapp/Service.h"

inline constexpr GUID CLSID_ProfileMan = {
    0x36BF866B, 0xCE7F, 0x4745, {0xB6, 0x3F, 0xF4, 0x0A, 0x90, 0x7E, 0xBA, 0x6E}};

class ProfileMan : public Service {
  QEB_DECLARE_CLASS_RECORD(ProfileMan, XServiceClass)

 public:
  static constexpr int32_t kNoOutcome = -1;

  // A second manager reports "c_pTheInstance == 0" and becomes the instance.
  ProfileMan();
  ~ProfileMan() override;
  static ProfileMan* GetInstance() { return c_pTheInstance; }

  // The current player's profile record (null when none is held) and the
  // manager's own busy flag (a request without a record runs).
  PlayerProfile* GetCurrentProfile() const { return m_pCurrentProfile.get(); }
  void SetCurrentProfile(std::unique_ptr<PlayerProfile> pProfile) { m_pCurrentProfile = std::move(pProfile); }
  // The held record of that gamer code, null when none.
  PlayerProfile* FindProfile(uint64_t uGamerCode) const;
  bool IsBusy() const { return m_bBusy; }
  void SetBusy(bool b) { m_bBusy = b; }
  // The status codes of the profile service, of its current profile and of
  // the leaderboard service.
  static constexpr int32_t kStatus_Ok = 0;
  static constexpr int32_t kStatus_Offline = -3;
  static constexpr int32_t kStatus_NoPermission = -4;
  static constexpr int32_t kStatus_SignedOut = -10;
  static constexpr int32_t kStatus_NoAccount = -11;
  static constexpr int32_t kStatus_PatchNeeded = -12;
  static constexpr int32_t kStatus_NotOnServer = -13;
  static constexpr int32_t kStatus_ServerUnreachable = -14;
  // The service's own status and its active word (0 while it has not
  // started on the current profile).
  int32_t GetStatus() const { return m_iStatus; }
  void SetStatus(int32_t iStatus) { m_iStatus = iStatus; }
  uint32_t GetActiveWord() const { return m_uActive; }
  void SetActiveWord(uint32_t u) { m_uActive = u; }
  // A signed-in local gamer is banned as too young.
  static bool IsAnyGamerTooYoung();
  // The two statistic words of the profile service.
  uint32_t GetFirstStatistic() const { return m_uFirstStatistic; }
  uint32_t GetSecondStatistic() const { return m_uSecondStatistic; }
  void SetStatistics(uint32_t uFirst, uint32_t uSecond) {
    m_uFirstStatistic = uFirst;
    m_uSecondStatistic = uSecond;
  }

  // The end-of-match profile update of a network game and of a local game.
  void OnNetworkMatchEnd(int32_t iOutcome);
  void OnLocalMatchEnd(int32_t iOutcome);

  uint32_t GetNetworkMatchEndCount() const { return m_uNetworkEnds; }
  uint32_t GetLocalMatchEndCount() const { return m_uLocalEnds; }
  int32_t GetLastNetworkOutcome() const { return m_iLastNetworkOutcome; }
  int32_t GetLastLocalOutcome() const { return m_iLastLocalOutcome; }
  // A team finished crafting a weapon: the profile's crafted-weapon count.
  void CountCraftedWeapon(int32_t iTeam, int32_t iEquip);
  uint32_t GetCraftedWeaponCount() const { return m_uCraftedWeapons; }
  // A creature died (the event tallies report each death): the dying
  // creature, the creature whose turn it is and the equipment in use. Each
  // report is counted and the last one kept. In an online session of a
  // ranked (lobby 1, 2) or unranked (3, 4) match between platform users
  // only, a kill by the signed-in user's side of another side's creature
  // counts as one of its kills, and a death of its own creature as one of
  // its deaths. This build has no web profile: the counters stand in for
  // its "ranked_kills", "ranked_deaths", "unranked_kills" and
  // "unranked_deaths", for the primary user, and nothing counts without the
  // lobby service or the team logic.
  void OnZarnKilled(uint32_t uVictim, uint32_t uKiller, uint32_t uEquipment);
  uint32_t GetRankedKills() const { return m_uRankedKills; }
  uint32_t GetRankedDeaths() const { return m_uRankedDeaths; }
  uint32_t GetUnrankedKills() const { return m_uUnrankedKills; }
  uint32_t GetUnrankedDeaths() const { return m_uUnrankedDeaths; }
  uint32_t GetZarnKilledCount() const { return m_uZarnKills; }
  uint32_t GetLastKillVictim() const { return m_uLastVictim; }
  uint32_t GetLastKillKiller() const { return m_uLastKiller; }
  uint32_t GetLastKillEquipment() const { return m_uLastKillEquipment; }
  // A milestone's experience reward was granted: the web profile adds it
  // when it records its pending milestones. This build has no web profile:
  // the names are counted and the last one kept. A null name is ignored.
  void AddPendingMilestone(const char* pszMilestone);
  uint32_t GetPendingMilestoneCount() const { return m_uPendingMilestones; }
  const char* GetLastPendingMilestone() const { return m_strLastPendingMilestone.c_str(); }
  // A match was left: the profile's changes are written out. The profile
  // store is not part of this build: the request is counted, nothing is
  // written.
  void FlushProfile() { ++m_uFlushes; }
  uint32_t GetFlushCount() const { return m_uFlushes; }

 private:
  static inline ProfileMan* c_pTheInstance = nullptr;

  uint32_t m_uNetworkEnds = 0;
  uint32_t m_uFlushes = 0;
  uint32_t m_uLocalEnds = 0;
  uint32_t m_uCraftedWeapons = 0;
  uint32_t m_uZarnKills = 0;
  uint32_t m_uLastVictim = 0xFFFFFFFFu;
  uint32_t m_uLastKiller = 0xFFFFFFFFu;
  uint32_t m_uLastKillEquipment = 0xFFFFFFFFu;
  uint32_t m_uPendingMilestones = 0;
  uint32_t m_uRankedKills = 0;
  uint32_t m_uRankedDeaths = 0;
  uint32_t m_uUnrankedKills = 0;
  uint32_t m_uUnrankedDeaths = 0;
  std::string m_strLastPendingMilestone;
  int32_t m_iLastNetworkOutcome = kNoOutcome;
  int32_t m_iLastLocalOutcome = kNoOutcome;
  std::unique_ptr<PlayerProfile> m_pCurrentProfile;
  bool m_bBusy = false;
  int32_t m_iStatus = 0;
  uint32_t m_uActive = 0;
  uint32_t m_uFirstStatistic = 0;
  uint32_t m_uSecondStatistic = 0;
};
