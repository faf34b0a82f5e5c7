// The rewards manager: the catalogue of the rewards a player can unlock
// (team customisations, rank rewards and experience), which of them the
// primary user has unlocked, and which the front end has shown.
//
// An engine service made at start-up; one instance, reached through
// GetInstance. The catalogue comes from "scripts:/Scripts/Rewards.txt" and
// is read when the service is made; the primary user's save data is applied
// once it is loaded. Rewards are numbered from 0 across the nine categories
// in category order and, within one, in file order. Runs on the logic tick.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "qeb/xapp/Service.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_RewardsMan = {
    0x5B0E7C2D, 0x91A4, 0x4F6E, {0x8C, 0x3D, 0x27, 0xE1, 0x6A, 0x90, 0x4B, 0xF3}};

namespace QebScript {
class Datum;
}

// One reward of the catalogue.
struct Reward {
  XString m_Name;           // its identity in the save data and milestone files
  XString m_GUIName;        // text key of its display name
  XString m_Asset;          // resource the game applies
  XString m_FrontendAsset;  // image the front end shows
  uint32_t m_uXP = 0;
  uint32_t m_uRankUnlock = 0;
  uint32_t m_uCategory = 9;
  bool m_bUnlocked = true;
  bool m_bNew = false;  // granted and not yet acknowledged by the front end
  bool m_bRandomReward = false;
  bool m_bSeen = false;

  // Fills the reward from its block of the rewards file.
  void Read(const QebScript::Datum* pBlock, uint32_t uCategory);
};

class RewardsMan : public Service {
  QEB_DECLARE_CLASS_RECORD(RewardsMan, XServiceClass)

 public:
  enum Category : uint32_t {
    kHat = 0,
    kMouth,
    kEyes,
    kGravestone,
    kVictoryDance,
    kFanfare,
    kSpeechBank,
    kRanked,
    kXP,
    kNumCategories,  // also "no category"
  };
  // An id at or past the number of rewards names none.
  static constexpr uint32_t kInvalidId = 0xFFFFFFFFu;
  static constexpr const char* kRewardsFile = "scripts:/Scripts/Rewards.txt";

  // A second one reports "spTheInstance == 0" and takes the first one's
  // place. Reads the catalogue.
  RewardsMan();
  ~RewardsMan() override;
  RewardsMan(const RewardsMan&) = delete;
  RewardsMan& operator=(const RewardsMan&) = delete;
  static RewardsMan* GetInstance() { return spTheInstance; }

  float LogicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return kWantsLogicalUpdates; }
  // Reads the catalogue from the rewards file (an unreadable file leaves it
  // empty); ClearRewards empties it.
  virtual void LoadRewards();
  virtual void ClearRewards();
  // Reads the catalogue from a parsed rewards file (its "Rewards" block).
  void LoadRewardsFrom(const QebScript::Datum* pTree);

  // The category's name, null past 8; a name's category, kNumCategories when
  // none matches (byte for byte).
  static const char* GetCategoryName(uint32_t uCategory);
  static uint32_t FindCategory(const char* pszName);

  uint32_t GetRewardCount() const;
  uint32_t GetCategoryRewardCount(uint32_t uCategory) const;
  // The id of a category's n-th reward, without a range check.
  uint32_t MakeRewardId(uint32_t uCategory, uint32_t uPosition) const;
  // The same, kInvalidId past the category or its rewards.
  uint32_t GetRewardId(uint32_t uCategory, uint32_t uPosition) const;
  // Category and position of an id; kNumCategories and -1 for an invalid id.
  void SplitRewardId(uint32_t uId, uint32_t& uCategory, int32_t& iPosition) const;
  // The first reward in id order with the name, kInvalidId when none.
  uint32_t FindRewardId(const char* pszName) const;

  // Per reward; an invalid id gives null, category 9, 0 experience, locked
  // and seen.
  const char* GetRewardName(uint32_t uId) const;
  const char* GetRewardGUIName(uint32_t uId) const;
  const char* GetRewardAsset(uint32_t uId) const;
  const char* GetRewardFrontendAsset(uint32_t uId) const;
  uint32_t GetRewardCategory(uint32_t uId) const;
  uint32_t GetRewardXP(uint32_t uId) const;
  bool IsRewardUnlocked(uint32_t uId) const;
  bool IsRewardSeen(uint32_t uId) const;
  bool IsRewardNew(uint32_t uId) const;
  // Mouths, eyes and victory dances are shown by a description instead.
  bool UsesFrontendImage(uint32_t uId) const;
  // The same test under the front end's name: false for categories 1, 2
  // and 4, true otherwise and for an id that names no reward.
  bool IsRewardOutsideCategory124(uint32_t uId) const { return UsesFrontendImage(uId); }

  bool HasUnseenReward() const;
  bool HasUnseenRewardInCategory(uint32_t uCategory) const;
  uint32_t CountUnlockedRewards() const;
  uint32_t CountUnlockedRandomRewards() const;
  bool CategoryHasAsset(uint32_t uCategory, const char* pszAsset) const;
  uint32_t FindNewReward() const;
  // Every random reward still locked, in id order.
  void GetRandomRewardCandidates(std::vector<uint32_t>& ids) const;

  // Applies the saved flags of the gamer given (of the primary user when
  // none is given) once per catalogue read; without a gamer (none signed in
  // yet) nothing is applied and a later call still reads them.
  void LoadFromSave();
  void LoadFromSave(uint64_t uGamer);
  bool IsLoadedFromSave() const { return m_bLoadedFromSave; }
  // Unlocks a reward (an experience reward goes to the profile under the
  // source name instead) and writes its flag; a silent grant is not marked
  // new. Only a reward that was locked is reported as unlocked.
  void GrantReward(uint32_t uId, const char* pszSource, bool bSilent);
  // Unlocks one locked random reward, drawn with the C run-time generator
  // from RandomDrawSeed.
  void GrantRandomReward();
  // The draw's seed: the match's logical seed (0 without a match set-up)
  // mixed with the number of random rewards unlocked.
  uint32_t RandomDrawSeed() const;
  // Unlocks every locked rank reward whose rank unlock is at least the rank.
  void UnlockRankedRewards(uint32_t uRank);
  void ClearRewardNew(uint32_t uId);
  void MarkRewardSeen(uint32_t uId);
  void MarkCategorySeen(uint32_t uCategory);

 private:
  Reward* Find(uint32_t uId) const;
  static void TallyUnlocked(uint32_t uId);

  static inline RewardsMan* spTheInstance = nullptr;

  std::array<std::vector<std::unique_ptr<Reward>>, kNumCategories> m_Categories;
  bool m_bLoadedFromSave = false;
};
