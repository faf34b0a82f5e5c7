// One milestone: a goal completed by other milestones (its dependencies) and
// by criteria that the criteria manager tracks, with a progress from 0 to 1,
// a short progress text, up to two rewards, and perhaps a platform
// achievement of the same name. Read from its block of the milestones file;
// evaluated a slice of milestones at a time by the milestone manager.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/progression/Criterion.h"
#include "qeb/xbase/XString.h"

namespace QebScript {
class Datum;
}

class Milestone {
 public:
  static constexpr uint32_t kuMaxDependencies = 66;
  static constexpr uint32_t kuMaxCriteria = 30;
  static constexpr uint32_t kuMaxRewards = 2;
  static constexpr int32_t kInvalidMilestoneID = -1;
  static constexpr uint32_t kProgressTextSize = 32;
  static constexpr uint32_t kNumTiers = 5;

  // A tier crossed by a rise of progress, announced once per reward.
  struct TierNotice {
    uint32_t uTier;
    uint32_t uReward;
  };

  explicit Milestone(bool bAchievementsOff);
  Milestone(const Milestone&) = delete;
  Milestone& operator=(const Milestone&) = delete;

  // Fills the record from its block, creates its criteria for the gamer and
  // reads its saved progress.
  void Read(const QebScript::Datum* pBlock, const QebPlatform::Gamer& gamer);
  void ResolveDependencies(const std::vector<Milestone*>& milestones);
  void ReleaseCriteria(const QebPlatform::Gamer& gamer);
  void SaveProgress(uint64_t uGamerCode);
  // One evaluation: progress, display values, text, tier notices and, when
  // the requirements are met, completion (rewards, achievement).
  void Evaluate(const std::vector<Milestone*>& milestones, const QebPlatform::Gamer& gamer);

  const XString& GetName() const { return m_Name; }
  const XString& GetGUIName() const { return m_GUIName; }
  const XString& GetGUIDescription() const { return m_GUIDescription; }
  const char* GetProgressText() const { return m_szProgressText; }
  float GetProgress() const { return m_fProgress; }
  void GetDisplayValues(float& fCurrent, float& fMiddle, float& fMaximum) const {
    fCurrent = m_fDisplayCurrent;
    fMiddle = m_fDisplayMiddle;
    fMaximum = m_fDisplayMaximum;
  }
  uint32_t GetNumDependencies() const { return m_uNumDependencies; }
  uint32_t GetNumCriteria() const { return m_uNumCriteria; }
  uint32_t GetNumRewards() const { return m_uNumRewards; }
  uint32_t GetMinDependencies() const { return m_uMinDependencies; }
  uint32_t GetMinCriteria() const { return m_uMinCriteria; }
  uint32_t GetFirstTier() const { return m_uFirstTier; }
  int32_t GetDependencyIndex(uint32_t u) const { return u < m_uNumDependencies ? m_uDependecies[u] : -1; }
  int32_t GetCriterionIndex(uint32_t u) const { return u < m_uNumCriteria ? m_aCriteria[u] : -1; }
  int32_t GetRewardId(uint32_t u) const { return u < m_uNumRewards ? m_aRewards[u] : -1; }
  int32_t GetMissionID() const { return m_nMissionID; }
  bool IsAchievement() const { return m_bIsAchievement; }
  bool IsHiddenUntilComplete() const { return m_bHiddenUntilComplete; }
  bool IsComplete() const { return m_bComplete; }
  void SetComplete() { m_bComplete = true; }
  // The gamer's save held the milestone's progress full when it was read:
  // a completion now is the saved one read back, not a new one.
  bool WasCompleteInSave() const { return m_bCompleteInSave; }
  bool IsEnabled() const { return m_bEnabled; }
  bool IsProgressChanged() const { return m_bProgressChanged; }
  bool HasActivityFeed() const { return m_bHasActivityFeed; }
  const XString& GetRewardGUIName() const { return m_RewardGUIName; }

 private:
  void AnnounceTier(float fOld, float fNew);
  void Complete(const QebPlatform::Gamer& gamer);

  std::array<XString, kuMaxDependencies> m_DependencyNames;
  XString m_Name;
  XString m_GUIName;
  XString m_GUIDescription;
  char m_szProgressText[kProgressTextSize] = {};
  std::array<int32_t, kuMaxDependencies> m_uDependecies;
  std::array<int32_t, kuMaxCriteria> m_aCriteria;
  std::array<int32_t, kuMaxRewards> m_aRewards;
  uint32_t m_uNumDependencies = 0;
  uint32_t m_uNumCriteria = 0;
  uint32_t m_uNumRewards = 0;
  uint32_t m_uMinDependencies = 0;
  uint32_t m_uMinCriteria = 0;
  uint32_t m_uFirstTier = 0;
  float m_fProgress = 0.0f;
  float m_fDisplayCurrent = 0.0f;
  float m_fDisplayMiddle = 0.0f;
  float m_fDisplayMaximum = 0.0f;
  bool m_bIsAchievement = false;
  bool m_bHasActivityFeed = false;
  XString m_ActivityFeedType;
  uint32_t m_uActivityImageSelect = 0;
  XString m_ActivityMissionName;
  XString m_RewardGUIName;
  bool m_bAchievementsOff = false;
  bool m_bHiddenUntilComplete = false;
  bool m_bComplete = false;
  bool m_bCompleteInSave = false;
  bool m_bEnabled = false;
  bool m_bProgressChanged = false;
  int32_t m_nMissionID = -1;
};
