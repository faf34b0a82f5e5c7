// One player's profile as the game's web service keeps it: level and
// experience, completion of the four mission kinds, ranked and unranked
// results, statistics per vehicle type and the five most crafted weapons.
//
// The profile manager owns every record: the signed-in user's (the web
// profile, kept in the gamer's save under "Profile"), eight cached ones of
// other players and one looked-up one. Each is kept in step with the web
// service through the client NetServer: "UpdateUser" downloads (GET) and
// uploads (PUT) the signed-in user's own, "GetUser" downloads another's.
// A download is merged into the record (and, for the web profile, into
// the gamer's save and progress); the web profile uploads only after its
// first successful download.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XChangeFlag.h"

class PlayerProfile {
 public:
  static constexpr uint32_t kVehicleTypeCount = 10;
  static constexpr uint32_t kTopCraftedCount = 5;
  // "Nothing", the empty equipment entry.
  static constexpr uint32_t kNoEquipment = 35;
  // The equipment table's size: ids from it on are read as kNoEquipment.
  static constexpr uint32_t kEquipmentCount = 126;
  static constexpr uint64_t kNoUniqueId = ~0ull;
  static constexpr uint32_t kStartingRank = 10;

  PlayerProfile();
  PlayerProfile(uint64_t uGamerCode, uint64_t uUniqueId);

  void Reset();
  void ResetStats();
  // Reset, take the id and ask for its download.
  void AssignUser(uint64_t uUniqueId);
  void RequestLoad() { m_bLoadRequested = true; }
  // A download one second from now, into a new reply tree.
  void RequestDownload();
  // An upload (one second from now unless one is due already), its body
  // built now.
  void RequestUpload();
  // One step of the profile, each logic tick: the load from the save, the
  // pending milestones, then at most one of the download, the upload and
  // the save and upload of a changed web profile.
  void Update();
  // The upload body: the record's web keys, the gamer's levels and the
  // unlocked rewards that carry no experience. The tree's children are
  // replaced.
  void WriteServerData(QebScript::Datum* pTree);
  // Merges a download reply into the record; the levels and rewards it
  // lists go to the game's progress for the web profile only.
  void ParseServerData(const QebScript::Datum* pReply);
  // A training level's children as one "name:value,..." text.
  static void FlattenLevelData(QebScript::Datum* pNode);
  // The reverse: the pairs of the text become children of the node (a
  // value not starting with "-" or a digit is text, one with "." a float,
  // any other a whole number; a part without ":" is skipped).
  static void ParseLevelData(QebScript::Datum* pNode, const char* pszText);
  // Whether a name the web service sent may name a node of the save.
  static bool IsSafeLevelName(const char* pszName);
  // The clock of the exchange's timers (QebGetTimeSeconds unless a test
  // gives its own; null goes back to it).
  using Clock = float (*)();
  static void SetClock(Clock pfnClock) { c_pfnClock = pfnClock; }
  void LoadFromSave();
  // The statistics of a "Profile" node (the keys the web service and the
  // save data use), each checked by type and range: a counter is a whole
  // number of 32 bits, a completion a number of 0 to 1, a weapon an
  // equipment id; anything else reads as 0 (or no weapon). Nothing is
  // recalculated.
  void ReadProfileData(const QebScript::Datum* pProfile);
  void SaveToSave();
  // The record under the node; the completed levels' unnamed node only
  // when asked for (the web keys have it, a save file cannot carry it).
  void WriteSaveData(QebScript::Datum* pNode, bool bCompletedLevels = true) const;
  void Recalculate();
  void ProcessPendingMilestones();
  void AddPendingMilestone(const char* pszName);
  void UpdateTopCraftedWeapons();
  void AddXP(uint32_t uXP);
  void AddVehicleKill(uint32_t uVehicle);
  void AddVehicleTime(uint32_t uVehicle, float fSeconds);
  void SetHighestRank(uint32_t uRank);
  bool TakeLevelChanged();

  // The training medal score of a stored time against a record's gold,
  // silver and bronze times: 3 gold, 2 silver, 1 bronze, 0 none (each
  // comparison strict; a time of 0 or less earns nothing).
  static uint32_t MedalFor(float fTime, int32_t iGold, int32_t iSilver, int32_t iBronze);
  // The five ids of a "top_5_most_crafted_weapons" text; missing positions
  // and ids outside the equipment table give kNoEquipment.
  static void ParseTopCrafted(const char* pszText, uint32_t (&auOut)[kTopCraftedCount]);
  // The five most crafted ids of a "CraftedWeaponCount" node ("e<id>" =
  // count), highest count first.
  static void TopCraftedOf(const QebScript::Datum* pCounts, uint32_t (&auOut)[kTopCraftedCount]);

  uint32_t GetLevel() const { return m_uLevel; }
  uint32_t GetXP() const { return m_uXP; }
  uint32_t GetTotalXP() const { return m_uXP + static_cast<uint32_t>(m_nSinglePlayerXP); }
  int32_t GetSinglePlayerXP() const { return m_nSinglePlayerXP; }
  float GetTrainingCompletion() const { return m_fTrainingCompletion; }
  float GetCampaignCompletion() const { return m_fCampaignCompletion; }
  float GetBonusCompletion() const { return m_fBonusCompletion; }
  float GetChallengeCompletion() const { return m_fChallengeCompletion; }
  uint32_t GetHighestRank() const { return m_uHighestRank; }
  uint32_t GetVehicleKills(uint32_t uVehicle) const;
  float GetVehicleTime(uint32_t uVehicle) const;
  uint32_t GetTopCrafted(uint32_t uPosition) const {
    return uPosition < kTopCraftedCount ? m_auTopCrafted[uPosition] : kNoEquipment;
  }
  const std::vector<std::string>& GetCompletedLevels() const { return m_CompletedLevels; }
  size_t GetPendingMilestoneCount() const { return m_PendingMilestones.size(); }
  bool IsDirty() const { return m_bDirty; }
  bool IsLoaded() const { return m_bLoaded; }
  bool IsLoadAttempted() const { return m_bLoadAttempted; }
  bool IsDownloadRequested() const { return m_bDownloadRequested; }
  bool IsUploadRequested() const { return m_bUploadRequested; }
  int32_t GetLastResult() const { return m_nLastResult; }
  const QebScript::Datum* GetUploadData() const { return m_pUploadData.Get(); }
  bool IsWebProfile() const { return m_bIsWebProfile; }
  void SetWebProfile(bool b) { m_bIsWebProfile = b; }
  bool IsAwaitingFirstDownload() const { return m_bAwaitingFirstDownload; }
  float GetAssignedTime() const { return m_fAssignedTime; }

#define QEB_PROFILE_COUNTER(Name, Member)   \
  uint32_t Get##Name() const { return Member; } \
  void Set##Name(uint32_t u) {              \
    if (u == Member) return;                \
    Member = u;                             \
    m_bDirty = true;                        \
  }
  QEB_PROFILE_COUNTER(RankedWins, m_uRankedWon)
  QEB_PROFILE_COUNTER(RankedLosses, m_uRankedLost)
  QEB_PROFILE_COUNTER(RankedKills, m_uRankedKills)
  QEB_PROFILE_COUNTER(RankedDeaths, m_uRankedDeaths)
  QEB_PROFILE_COUNTER(UnrankedWins, m_uUnrankedWon)
  QEB_PROFILE_COUNTER(UnrankedLosses, m_uUnrankedLost)
  QEB_PROFILE_COUNTER(UnrankedKills, m_uUnrankedKills)
  QEB_PROFILE_COUNTER(UnrankedDeaths, m_uUnrankedDeaths)
#undef QEB_PROFILE_COUNTER

  uint64_t GetGamerCode() const { return m_uGamerCode; }
  uint64_t GetUniqueId() const { return m_uUniqueId; }
  // The front end's view of the record: a state byte, a busy flag while a
  // request about it runs, whether it can be shown, and the changed
  // take-flag the UI's profile monitor reads (raised on every change of
  // level).
  uint8_t GetStateFlag() const { return m_uStateFlag; }
  void SetStateFlag(uint8_t u) { m_uStateFlag = u; }
  bool IsBusy() const { return m_bBusy; }
  void SetBusy(bool b) { m_bBusy = b; }
  // The web service's last answer about the record: 0, or one of the
  // profile status codes of ProfileMan.
  int32_t GetStatus() const { return m_nStatus; }
  void SetStatus(int32_t iStatus) { m_nStatus = iStatus; }
  // The record's figures are there to be shown: read from the gamer's save
  // or downloaded from the web service.
  bool IsAvailable() const { return m_bAvailable; }
  void SetAvailable(bool b) { m_bAvailable = b; }
  void MarkChanged() { m_Changed.Raise(); }
  bool TakeChanged() { return m_Changed.Take(); }

 private:
  static float Now();
  // The keys the save and the web share, from "current_level" to
  // "highest_rank_achieved".
  void WriteLevelAndCounters(QebScript::Datum* pNode) const;
  // The "levels" and "rewards" of a reply into the gamer's progress.
  void MergeLevels(const QebScript::Datum* pLevels);
  void MergeRewards(const QebScript::Datum* pRewards) const;
  // The milestone's XP into the accumulators (count, done).
  void CountMilestone(const char* pszName, uint32_t uXP, uint32_t& uCount, float& fDone);

  bool m_bDirty = false;
  uint32_t m_uLevel = 1;
  uint32_t m_uXP = 0;
  int32_t m_nSinglePlayerXP = 0;
  float m_fTrainingCompletion = 0.0f;
  float m_fCampaignCompletion = 0.0f;
  float m_fBonusCompletion = 0.0f;
  float m_fChallengeCompletion = 0.0f;
  uint32_t m_uRankedWon = 0, m_uRankedLost = 0, m_uRankedKills = 0, m_uRankedDeaths = 0;
  uint32_t m_uUnrankedWon = 0, m_uUnrankedLost = 0, m_uUnrankedKills = 0, m_uUnrankedDeaths = 0;
  uint32_t m_uHighestRank = kStartingRank;
  std::vector<std::string> m_CompletedLevels;
  uint32_t m_auTopCrafted[kTopCraftedCount] = {kNoEquipment, kNoEquipment, kNoEquipment, kNoEquipment,
                                               kNoEquipment};
  float m_afVehicleTime[kVehicleTypeCount] = {};
  uint32_t m_auVehicleKills[kVehicleTypeCount] = {};
  // A profile made empty has no gamer and so never loads from a save.
  uint64_t m_uGamerCode = 0;
  uint64_t m_uUniqueId = kNoUniqueId;
  QebPtr<QebScript::Datum> m_pUploadData;
  QebPtr<QebScript::Datum> m_pDownloadData;
  std::vector<std::string> m_PendingMilestones;
  int32_t m_nLastResult = 1;
  float m_fUploadTime = 0.0f;
  float m_fDownloadTime = 0.0f;
  float m_fAssignedTime = 0.0f;
  bool m_bDownloadRequested = false;
  bool m_bUploadRequested = false;
  bool m_bLoadRequested = false;
  bool m_bLoaded = false;
  bool m_bLoadAttempted = false;
  bool m_bIsWebProfile = false;
  bool m_bUploadAfterDownload = true;
  bool m_bLevelChanged = false;
  bool m_bAwaitingFirstDownload = false;
  int32_t m_nStatus = 0;

  uint8_t m_uStateFlag = 0;
  bool m_bBusy = false;
  bool m_bAvailable = false;
  XTakeFlag m_Changed;
  static inline Clock c_pfnClock = nullptr;
};
