// The milestone manager: the player's milestones from
// "scripts:/Scripts/Milestones.txt", each completed by other milestones and
// by criteria of the criteria manager, with its progress kept in the save.
// Evaluated 50 milestones per logic tick for the primary local user; a
// completion grants the milestone's rewards and, for an achievement, awards
// it on the platform and records "Achievements.<name>" in the save.
//
// An engine service; one instance. Milestones are off while the game option
// "?AutoExec" or "?ScriptEditor" is set, achievements also while
// "?AchvsEnabled" is false.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/progression/Milestone.h"
#include "qeb/xapp/Service.h"

inline constexpr GUID CLSID_MilestoneMan = {
    0x7C41D2A9, 0x35E8, 0x4F17, {0xA6, 0x0B, 0x94, 0x2D, 0xE7, 0x51, 0x0C, 0x8F}};

class MilestoneMan : public Service {
  QEB_DECLARE_CLASS_RECORD(MilestoneMan, XServiceClass)

 public:
  static constexpr const char* kMilestonesFile = "scripts:/Scripts/Milestones.txt";
  static constexpr uint32_t kWindow = 50;

  // Where tier notices and completions go, beside the log: the front end's
  // overlay takes them once it exists; tests watch them.
  using TierSink = void (*)(const Milestone& milestone, uint32_t uTier, int32_t iReward);
  using AchievementSink = void (*)(const char* pszName);

  MilestoneMan();
  ~MilestoneMan() override;
  MilestoneMan(const MilestoneMan&) = delete;
  MilestoneMan& operator=(const MilestoneMan&) = delete;
  static MilestoneMan* GetInstance() { return spTheInstance; }

  float LogicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return kWantsLogicalUpdates; }
  // The service's own pair: the settings read again (and the milestones
  // marked unread), and every milestone dropped with its criteria.
  virtual void ReadSettings();
  virtual void ClearMilestones();

  // Reads the milestones file once (nothing while milestones are off),
  // their criteria made for the gamer whose save is loaded: at the first
  // load the gamer's peep may not be active yet, so the primary gamer
  // would be none and every milestone would be left without its criteria
  // (and complete at its first evaluation). Without a gamer, the primary
  // one's.
  void LoadMilestones(const QebPlatform::Gamer& gamer);
  void LoadMilestones() { LoadMilestones(GetPrimaryGamer()); }
  // The same from a parsed file (its "Milestones" block); null reads none.
  void LoadMilestonesFrom(const QebScript::Datum* pTree, const QebPlatform::Gamer& gamer);
  void LoadMilestonesFrom(const QebScript::Datum* pTree) { LoadMilestonesFrom(pTree, GetPrimaryGamer()); }

  uint32_t BeginSavePass();
  bool IsPassComplete() const { return m_bPassComplete; }
  void SaveProgress();

  uint32_t GetNumMilestones() const { return static_cast<uint32_t>(m_Milestones.size()); }
  int32_t FindMilestone(const char* pszName) const;
  bool IsMilestoneComplete(uint32_t uIndex) const;
  void SetMilestoneComplete(uint32_t uIndex);
  bool IsMilestoneEnabled(uint32_t uIndex) const;
  bool IsMilestoneVisible(uint32_t uIndex) const;
  const char* GetMilestoneName(uint32_t uIndex) const;
  const char* GetMilestoneGUIName(uint32_t uIndex) const;
  const char* GetMilestoneGUIDescription(uint32_t uIndex) const;
  const char* GetMilestoneProgressText(uint32_t uIndex) const;
  float GetMilestoneProgress(uint32_t uIndex) const;
  void GetMilestoneProgressValues(uint32_t uIndex, float& fCurrent, float& fMiddle, float& fMaximum) const;
  uint32_t GetNumDependencies(uint32_t uIndex) const;
  uint32_t GetNumCriteria(uint32_t uIndex) const;
  uint32_t GetNumRewards(uint32_t uIndex) const;
  int32_t GetDependencyIndex(uint32_t uIndex, uint32_t uPosition) const;
  int32_t GetCriterionIndex(uint32_t uIndex, uint32_t uPosition) const;
  int32_t GetRewardId(uint32_t uIndex, uint32_t uPosition) const;
  const Milestone* GetMilestone(uint32_t uIndex) const;

  bool AreMilestonesEnabled() const { return m_bMilestonesEnabled; }
  bool AreAchievementsEnabled() const { return m_bAchievementsEnabled; }
  bool IsLoaded() const { return m_bLoaded; }

  // The server-data block: the web profile raises it after it updated
  // progress; evaluation waits for one run of the criteria manager.
  void RaiseServerDataBlock();
  bool IsServerDataBlockRaised() const { return m_bServerDateUpdatedProgressBlock; }
  void SetCriteriaRefreshed() { m_bCriteriaRefreshed = true; }

  // Called by the milestones as they are evaluated.
  void NoticeTier(const Milestone& milestone, uint32_t uTier, int32_t iReward);
  void NoticeCompleted(const Milestone& milestone);
  // The platform achievement, queued on the gamer's portal (which sends it
  // until the store confirms it); a gamer on no portal keeps it in the save
  // only. Each name is logged once.
  void AwardAchievement(const QebPlatform::Gamer& gamer, const char* pszName);
  // The analytics report of a first award.
  void ReportAchievement(const QebPlatform::Gamer& gamer, const char* pszName);

  // First awards reported to analytics since the manager was made.
  uint32_t GetAchievementReportCount() const { return m_uAchievementReports; }

  static TierSink SetTierSink(TierSink pfnSink);
  static AchievementSink SetAchievementSink(AchievementSink pfnSink);

  // The sign-out reset of the signed-in user's progress: the milestones,
  // then the criteria, then the rewards, each dropped and rebuilt by its own
  // pair; the next load of save data reads a fresh set of milestones.
  static void ResetUserProgress();

  // The primary local user's gamer (empty while no user is active).
  static QebPlatform::Gamer GetPrimaryGamer();

 private:
  static inline MilestoneMan* spTheInstance = nullptr;
  static inline TierSink c_pfnTierSink = nullptr;
  static inline AchievementSink c_pfnAchievementSink = nullptr;

  std::vector<Milestone*> m_Milestones;  // owned
  QebPlatform::Gamer m_Gamer;            // whose criteria the milestones made
  std::set<std::string> m_AchievementsLogged;
  uint32_t m_uAchievementReports = 0;
  uint32_t m_uWindowStart = 0;
  uint32_t m_uWindowEnd = 0;
  bool m_bMilestonesEnabled = true;
  bool m_bAchievementsEnabled = true;
  bool m_bLoaded = false;
  bool m_bPassComplete = false;
  bool m_bServerDateUpdatedProgressBlock = false;
  bool m_bCriteriaRefreshed = false;
};
