// The profile manager: turns play into experience (XP) and levels, and owns
// the player profiles of the signed-in user (the web profile), of eight
// other players (the cache) and of one looked-up player.
//
// An engine service that the game flow creates at boot; one instance at a
// time, reached through GetInstance. Levels come from the XP brackets and
// match results from the XP rewards of the game options. The web profile is
// made once the web-service client knows its user; the client reaches no
// web service in this build, so profiles are loaded from and saved to the
// gamer's save only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/saves/PlayerProfile.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/Service.h"
#include "qeb/xbase/QebPtr.h"

inline constexpr GUID CLSID_ProfileMan = {
    0x36BF866B, 0xCE7F, 0x4745, {0xB6, 0x3F, 0xF4, 0x0A, 0x90, 0x7E, 0xBA, 0x6E}};

class ProfileMan : public Service {
  QEB_DECLARE_CLASS_RECORD(ProfileMan, XServiceClass)

 public:
  // A second manager reports "c_pTheInstance == 0" and becomes the instance.
  ProfileMan();
  ~ProfileMan() override;
  static ProfileMan* GetInstance() { return c_pTheInstance; }

  // The current player's profile record (null when none is held) and the
  // manager's own busy flag (a request without a record runs).
  PlayerProfile* GetCurrentProfile() const { return m_pWebProfile.get(); }
  void SetCurrentProfile(std::unique_ptr<PlayerProfile> pProfile) { m_pWebProfile = std::move(pProfile); }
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

  // The experience settings ("XPRewards", "XPLevelBrackets" of the game
  // options) and every profile made again; ReleaseState drops them.
  virtual void ResetState();
  virtual void ReleaseState();
  void Restart() {
    ReleaseState();
    ResetState();
  }
  float LogicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return 1; }

  // The reward per outcome, by index (names as in "XPRewards").
  static constexpr uint32_t kXPRewardCount = 18;
  static const char* const c_apszXPRewardNames[kXPRewardCount];
  uint32_t GetXPReward(uint32_t uIndex) const { return uIndex < kXPRewardCount ? m_auXPRewards[uIndex] : 0; }
  // Reads an "XPRewards" table and an "XPLevelBrackets" node (children
  // "Level<n>" with "XPRequired"); a bracket no child fills is 0.
  void ReadXPRewards(const QebScript::Datum* pRewards);
  void ReadLevelBrackets(const QebScript::Datum* pBrackets);
  uint32_t GetNumXPBrackets() const { return static_cast<uint32_t>(m_XPBrackets.size()); }
  uint32_t GetLevelForXP(int32_t iXP) const;
  float GetLevelProgress(int32_t iXP) const;
  int32_t GetXPForLevel(uint32_t uLevel) const;
  // Milestone name to its reward XP, built once the milestones are read.
  void BuildMilestoneXPMap();
  bool IsMilestoneXPMapEmpty() const { return m_MilestoneXP.empty(); }
  uint32_t GetMilestoneXP(const char* pszName) const;

  // The web service's login states and the profile status each gives
  // (kNoStatus: nothing stored).
  static constexpr int32_t kNoStatus = 1;
  static int32_t StatusOfLoginState(int32_t iState);

  // The match-end rewards. The user's alliance (-1: none) and the first
  // standing alliance (-1: none) choose the reward of a local match; a
  // network match adds the lobby type (1 ranked 1v1, 2 ranked four
  // players, 3 and 4 unranked) and the user's finishing position, and
  // names the counter it raises ("" none). kNoReward: nothing.
  static constexpr uint32_t kNoReward = ~0u;
  static uint32_t LocalMatchReward(int32_t iUserAlliance, int32_t iStanding);
  static uint32_t OnlineMatchReward(uint32_t uLobby, uint32_t uPosition, int32_t iUserAlliance, int32_t iStanding,
                                    const char** ppszCounter);
  void AwardLocalMatchXP();
  void AwardOnlineMatchResult();
  void AwardCampaignReplayXP(bool bFirstCompletion);
  // The experience the last match end gave the web profile, for its
  // results; -1 when none has since it was last taken.
  int32_t TakeMatchXP() { return std::exchange(m_iMatchXP, -1); }
  int32_t PeekMatchXP() const { return m_iMatchXP; }
  void AddVehicleTime(uint32_t uVehicle, float fSeconds);
  // Whether a team plays for the web profile's user: the platform user at
  // its controls is the signed-in player, or no platform user is and a
  // person (not the computer) plays it. False without a web profile.
  bool IsUsersTeam(int32_t iTeam) const;
  void OnWeaponCrafted(int32_t iTeam, int32_t iEquip);
  // Writes the web profile to the gamer's save and asks for its upload;
  // without a web profile nothing is done. The count is of those done.
  void SaveAndUploadProfile();
  uint32_t GetSaveAndUploadCount() const { return m_uSaveAndUploadCount; }

  // The profile of the signed-in user (null until the web-service client
  // knows its user), a cached profile of another player (the oldest slot
  // is given to a new one) and the looked-up one.
  PlayerProfile* GetWebProfile() const { return m_pWebProfile.get(); }
  PlayerProfile* FindCachedProfile(uint64_t uUniqueId);
  PlayerProfile* GetLookupProfile(uint64_t uUniqueId);
  PlayerProfile* GetCacheSlot(uint32_t uSlot) const {
    return uSlot < kCacheSize ? m_apProfileCache[uSlot].get() : nullptr;
  }
  static constexpr uint32_t kCacheSize = 8;
  uint32_t GetLoginRetries() const { return static_cast<uint32_t>(m_nLoginRetries); }
  int32_t GetLoginError() const { return m_nLoginError; }
  uint32_t GetOnlineUsers() const { return m_uOnlineUsers; }
  uint32_t GetOnlineRankedMatches() const { return m_uOnlineRanked; }
  uint32_t GetOnlineUnrankedMatches() const { return m_uOnlineUnranked; }

  // A creature died (the event tallies report each death): the dying
  // creature, the creature whose turn it is and the equipment in use. In
  // an online session of a ranked (lobby 1, 2) or unranked (3, 4) match
  // between platform users only, a kill by the signed-in user's side of
  // another side's creature counts as one of the web profile's kills, and
  // a death of its own creature as one of its deaths; a vehicle weapon's
  // kill counts for the killer's vehicle.
  void OnZarnKilled(uint32_t uVictim, uint32_t uKiller, uint32_t uEquipment);
  // A milestone's experience reward was granted: the web profile records
  // it with its pending milestones. A null name is ignored.
  void AddPendingMilestone(const char* pszMilestone);

 private:
  static inline ProfileMan* c_pTheInstance = nullptr;

  std::unique_ptr<PlayerProfile> m_apProfileCache[kCacheSize];
  // The order the cache's slots were last assigned in: of slots assigned at
  // the same clock reading (a coarse clock, a quick run of assignments)
  // the one assigned first goes first, never the one just assigned.
  uint64_t m_auCacheAssignOrder[kCacheSize] = {};
  uint64_t m_uCacheAssignments = 0;
  std::unique_ptr<PlayerProfile> m_pWebProfile;
  std::unique_ptr<PlayerProfile> m_pLookupProfile;
  std::map<std::string, uint32_t> m_MilestoneXP;
  bool m_bCheckLogin = true;
  int32_t m_nLoginRetries = 5;
  bool m_bMilestoneXPBuilt = false;
  uint32_t m_auXPRewards[kXPRewardCount] = {};
  std::vector<uint32_t> m_XPBrackets;
  uint32_t m_uOnlineUsers = 0;
  uint32_t m_uOnlineRanked = 0;
  uint32_t m_uOnlineUnranked = 0;
  uint32_t m_uSaveAndUploadCount = 0;
  int32_t m_iMatchXP = -1;
  float m_fNextStatsTime = 0.0f;
  bool m_bStatsReceived = false;
  int32_t m_nLoginError = 0;
  QebPtr<QebScript::Datum> m_pStatsReply;

  bool m_bBusy = false;
  int32_t m_iStatus = 0;
  uint32_t m_uActive = 0;
  uint32_t m_uFirstStatistic = 0;
  uint32_t m_uSecondStatistic = 0;
};
