/*
 * Holds the reward catalogue as one list per category and tracks what the player has unlocked,
 * been shown and newly received. LoadRewards fills the lists from the rewards file, LoadFromSave
 * then lays the saved flags over them, and grants change the flags in memory, report to TallyMan
 * and write to the save. An id is not stored in a reward: it is worked out from the list sizes, so
 * it holds only while the catalogue is unchanged. The save knows rewards by name instead.
 */
#include "game/progression/RewardsMan.h"

#include <stdlib.h>

#include <cstdlib>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/progression/TallyMan.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/SaveGameHelper.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

static const QebClassInfo s_RewardsManInfo = {
    "RewardsMan", 0, sizeof(RewardsMan), &CLSID_RewardsMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass RewardsMan::c_class(&s_RewardsManInfo, &Service::c_class, &QebCreateTracked<RewardsMan>,
                                  kCategoryService, nullptr);

namespace RewardsManDetail {

// Indexed by the Category enumerators and matched against the Type text of the rewards file, so
// the order here has to follow the enum: entry 3 is Gravestone because kGravestone is 3.
constexpr const char* kCategoryNames[RewardsMan::kNumCategories] = {
    "Hat", "Mouth", "Eyes", "Gravestone", "VictoryDance", "Fanfare", "SpeechBank", "Ranked", "XP"};

}  // namespace RewardsManDetail

// Runs on a newly made Reward, so a field that the block does not fill keeps the default from the
// struct.
void Reward::Read(const QebScript::Datum* pBlock, uint32_t uCategory) {
  m_Name = pBlock->GetNameText();
  QebScript::ToString(pBlock, "+GUIName", m_GUIName);
  QebScript::ToString(pBlock, "?Asset", m_Asset);
  QebScript::ToString(pBlock, "?FrontendAsset", m_FrontendAsset);
  QebScript::ToBool(pBlock, "?Unlocked", m_bUnlocked);
  // The block names an entry instead of giving a number. If its XP text is Small, m_uXP is read
  // from the Small entry of the XPRewards block in the game options. Without that block the
  // failure is reported and m_uXP stays 0.
  XString strXP;
  if (QebScript::ToString(pBlock, "?XP", strXP) >= 0) {
    QebScript::Datum* pXPRewards = nullptr;
    if (GameOptions::GetDatum("XPRewards", pXPRewards) < 0 || pXPRewards == nullptr)
      QebAssertFailed("RewardsMan", __LINE__,
                      "pXPRewardsDatum != nullptr && \"There's no XPRewards in GameOptions.txt\"");
    else
      QebScript::ToNumber(pXPRewards, strXP.c_str(), m_uXP);
  }
  QebScript::ToBool(pBlock, "?RandomReward", m_bRandomReward);
  QebScript::ToBool(pBlock, "?SeenInFrontEnd", m_bSeen);
  QebScript::ToNumber(pBlock, "?RankUnlock", m_uRankUnlock);
  m_uCategory = uCategory;
}

RewardsMan::RewardsMan() {
  if (spTheInstance != nullptr) QebAssertFailed("RewardsMan", __LINE__, "spTheInstance == 0");
  spTheInstance = this;
  // A virtual call from a constructor reaches this class's own LoadRewards, even when the object
  // being made is of a derived class.
  LoadRewards();
}

RewardsMan::~RewardsMan() {
  if (spTheInstance == nullptr) QebAssertFailed("RewardsMan", __LINE__, "spTheInstance != NULL");
  // If a second instance has taken over the pointer, destroying the first one must not clear it.
  if (spTheInstance == this) spTheInstance = nullptr;
  ClearRewards();
}

float RewardsMan::LogicalUpdate(float) { return 1.0f / 60.0f; }

// Entries are appended, so reading the catalogue again needs a ClearRewards first, or each reward
// would be listed twice.
void RewardsMan::LoadRewards() {
  m_bLoadedFromSave = false;
  // The loader reports a missing or unreadable file; the catalogue stays
  // empty then.
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Load(kRewardsFile);
  if (!pTree) return;
  LoadRewardsFrom(pTree.Get());
  MatchFlowLog("RewardsMan: %u rewards read from %s", static_cast<unsigned>(GetRewardCount()), kRewardsFile);
}

void RewardsMan::LoadRewardsFrom(const QebScript::Datum* pTree) {
  // A catalogue just read carries the flags of the file, so the next LoadFromSave has to apply the
  // saved ones again.
  m_bLoadedFromSave = false;
  const QebScript::Datum* pRewards = pTree != nullptr ? pTree->FindChild("Rewards") : nullptr;
  if (pRewards == nullptr) {
    QebAssertFailed("RewardsMan", __LINE__, "pRewardsDatum != nullptr");
    return;
  }
  const uint32_t uCount = pRewards->GetChildCount();
  for (uint32_t i = 0; i < uCount; ++i) {
    const QebScript::Datum* pBlock = pRewards->GetChild(i);
    if (pBlock == nullptr) continue;
    XString strType;
    QebScript::ToString(pBlock, "+Type", strType);
    const uint32_t uCategory = FindCategory(strType.c_str());
    // A missing or unknown type gives kNumCategories, and the block is skipped without a report.
    if (uCategory >= kNumCategories) continue;
    auto pReward = std::make_unique<Reward>();
    pReward->Read(pBlock, uCategory);
    // The place in this list is the reward's position, so reordering blocks of one category in the
    // file changes ids but not what the save refers to.
    m_Categories[uCategory].push_back(std::move(pReward));
  }
}

// Frees the rewards, so names and other text pointers handed out earlier are no longer valid.
void RewardsMan::ClearRewards() {
  for (auto& list : m_Categories) list.clear();
}

const char* RewardsMan::GetCategoryName(uint32_t uCategory) {
  return uCategory < kNumCategories ? RewardsManDetail::kCategoryNames[uCategory] : nullptr;
}

uint32_t RewardsMan::FindCategory(const char* pszName) {
  if (pszName == nullptr) return kNumCategories;
  for (uint32_t c = 0; c < kNumCategories; ++c)
    if (std::strcmp(pszName, RewardsManDetail::kCategoryNames[c]) == 0) return c;
  return kNumCategories;
}

uint32_t RewardsMan::GetRewardCount() const {
  uint32_t uCount = 0;
  for (const auto& list : m_Categories) uCount += static_cast<uint32_t>(list.size());
  return uCount;
}

uint32_t RewardsMan::GetCategoryRewardCount(uint32_t uCategory) const {
  return uCategory < kNumCategories ? static_cast<uint32_t>(m_Categories[uCategory].size()) : 0;
}

// Adds the sizes of the lists before the category to the position. With 4 hats and 3 mouths,
// position 2 in kEyes gives 4 + 3 + 2 = 9.
uint32_t RewardsMan::MakeRewardId(uint32_t uCategory, uint32_t uPosition) const {
  uint32_t uId = uPosition;
  for (uint32_t c = 0; c < uCategory && c < kNumCategories; ++c)
    uId += static_cast<uint32_t>(m_Categories[c].size());
  return uId;
}

uint32_t RewardsMan::GetRewardId(uint32_t uCategory, uint32_t uPosition) const {
  if (uCategory >= kNumCategories || uPosition >= m_Categories[uCategory].size()) return kInvalidId;
  return MakeRewardId(uCategory, uPosition);
}

// Undoes MakeRewardId by taking off one list size after another. With 4 hats and 3 mouths, id 9
// leaves 5, then 2, which is position 2 in kEyes if that list has at least 3 entries. The
// subtraction cannot go below 0 because it runs only when the rest is at least the size.
void RewardsMan::SplitRewardId(uint32_t uId, uint32_t& uCategory, int32_t& iPosition) const {
  uint32_t uRest = uId;
  for (uint32_t c = 0; c < kNumCategories; ++c) {
    const uint32_t uSize = static_cast<uint32_t>(m_Categories[c].size());
    if (uRest < uSize) {
      uCategory = c;
      iPosition = static_cast<int32_t>(uRest);
      return;
    }
    uRest -= uSize;
  }
  uCategory = kNumCategories;
  iPosition = -1;
}

// The catalogue keeps ownership of the reward. A const method can return a changeable one because
// constness does not pass through unique_ptr.
Reward* RewardsMan::Find(uint32_t uId) const {
  uint32_t uCategory = kNumCategories;
  int32_t iPosition = -1;
  SplitRewardId(uId, uCategory, iPosition);
  if (uCategory >= kNumCategories || iPosition < 0) return nullptr;
  return m_Categories[uCategory][static_cast<size_t>(iPosition)].get();
}

// Counts in the same order as MakeRewardId, so the running number is the id.
uint32_t RewardsMan::FindRewardId(const char* pszName) const {
  if (pszName == nullptr) return kInvalidId;
  uint32_t uId = 0;
  for (const auto& list : m_Categories)
    for (const auto& pReward : list) {
      if (std::strcmp(pReward->m_Name.c_str(), pszName) == 0) return uId;
      ++uId;
    }
  return kInvalidId;
}

const char* RewardsMan::GetRewardName(uint32_t uId) const {
  const Reward* p = Find(uId);
  return p != nullptr ? p->m_Name.c_str() : nullptr;
}
const char* RewardsMan::GetRewardGUIName(uint32_t uId) const {
  const Reward* p = Find(uId);
  return p != nullptr ? p->m_GUIName.c_str() : nullptr;
}
const char* RewardsMan::GetRewardAsset(uint32_t uId) const {
  const Reward* p = Find(uId);
  return p != nullptr ? p->m_Asset.c_str() : nullptr;
}
const char* RewardsMan::GetRewardFrontendAsset(uint32_t uId) const {
  const Reward* p = Find(uId);
  return p != nullptr ? p->m_FrontendAsset.c_str() : nullptr;
}
uint32_t RewardsMan::GetRewardCategory(uint32_t uId) const {
  const Reward* p = Find(uId);
  return p != nullptr ? p->m_uCategory : kNumCategories;
}
uint32_t RewardsMan::GetRewardXP(uint32_t uId) const {
  const Reward* p = Find(uId);
  return p != nullptr ? p->m_uXP : 0;
}
bool RewardsMan::IsRewardUnlocked(uint32_t uId) const {
  const Reward* p = Find(uId);
  return p != nullptr && p->m_bUnlocked;
}
bool RewardsMan::IsRewardSeen(uint32_t uId) const {
  const Reward* p = Find(uId);
  return p == nullptr || p->m_bSeen;
}
bool RewardsMan::IsRewardNew(uint32_t uId) const {
  const Reward* p = Find(uId);
  return p != nullptr && p->m_bNew;
}
bool RewardsMan::UsesFrontendImage(uint32_t uId) const {
  const Reward* p = Find(uId);
  return p == nullptr ||
         (p->m_uCategory != kMouth && p->m_uCategory != kEyes && p->m_uCategory != kVictoryDance);
}

bool RewardsMan::HasUnseenReward() const {
  for (uint32_t c = 0; c < kNumCategories; ++c)
    if (HasUnseenRewardInCategory(c)) return true;
  return false;
}

// A locked reward does not count as unseen, whatever its seen flag says.
bool RewardsMan::HasUnseenRewardInCategory(uint32_t uCategory) const {
  if (uCategory >= kNumCategories) return false;
  for (const auto& pReward : m_Categories[uCategory])
    if (pReward->m_bUnlocked && !pReward->m_bSeen) return true;
  return false;
}

uint32_t RewardsMan::CountUnlockedRewards() const {
  uint32_t uCount = 0;
  for (const auto& list : m_Categories)
    for (const auto& pReward : list) uCount += pReward->m_bUnlocked ? 1u : 0u;
  return uCount;
}

uint32_t RewardsMan::CountUnlockedRandomRewards() const {
  uint32_t uCount = 0;
  for (const auto& list : m_Categories)
    for (const auto& pReward : list) uCount += (pReward->m_bUnlocked && pReward->m_bRandomReward) ? 1u : 0u;
  return uCount;
}

bool RewardsMan::CategoryHasAsset(uint32_t uCategory, const char* pszAsset) const {
  // Empty text is refused because it would match a reward whose asset is empty.
  if (uCategory >= kNumCategories || pszAsset == nullptr || pszAsset[0] == '\0') return false;
  for (const auto& pReward : m_Categories[uCategory])
    if (std::strcmp(pReward->m_Asset.c_str(), pszAsset) == 0) return true;
  return false;
}

// Gives the lowest id still marked new. After ClearRewardNew on that id, the next call moves on to
// the following one.
uint32_t RewardsMan::FindNewReward() const {
  uint32_t uId = 0;
  for (const auto& list : m_Categories)
    for (const auto& pReward : list) {
      if (pReward->m_bNew) return uId;
      ++uId;
    }
  return kInvalidId;
}

void RewardsMan::GetRandomRewardCandidates(std::vector<uint32_t>& ids) const {
  ids.clear();
  uint32_t uId = 0;
  for (const auto& list : m_Categories)
    for (const auto& pReward : list) {
      // The id is counted for skipped rewards as well, so the numbers stored are catalogue ids and
      // not places in the candidate list.
      if (pReward->m_bRandomReward && !pReward->m_bUnlocked) ids.push_back(uId);
      ++uId;
    }
}

void RewardsMan::LoadFromSave() { LoadFromSave(SaveGameHelper::GetPrimaryGamer()); }

void RewardsMan::LoadFromSave(uint64_t uGamer) {
  // Returning before the flag is set is what lets a later call with a real gamer still apply the
  // save.
  if (m_bLoadedFromSave || uGamer == 0) return;
  for (auto& list : m_Categories)
    for (auto& pReward : list) {
      // The state is read into locals so that a negative result leaves the reward with the flags
      // from the file.
      bool bUnlocked = false;
      bool bSeen = false;
      if (SaveGameHelper::GetRewardState(uGamer, pReward->m_Name.c_str(), bUnlocked, bSeen) >= 0) {
        pReward->m_bUnlocked = bUnlocked;
        pReward->m_bSeen = bSeen;
      }
    }
  m_bLoadedFromSave = true;
}

// Without a TallyMan the event is dropped, while the caller's unlock still stands.
void RewardsMan::TallyUnlocked(uint32_t uId) {
  TallyMan* pTally = TallyMan::GetInstance();
  if (pTally == nullptr) return;
  UserEventInfo info;
  info.m_infoType = UserEventInfo::kRewardUnlocked;
  info.m_Value = uId;
  pTally->TallyUserEvent(info);
}

void RewardsMan::GrantReward(uint32_t uId, const char* pszSource, bool bSilent) {
  Reward* pReward = Find(uId);
  if (pReward == nullptr) return;
  const char* pszFrom = pszSource != nullptr ? pszSource : "the rank";
  // This path returns before the tally and the save write further down, so an experience reward
  // leaves no unlock record.
  if (pReward->m_uCategory == kXP) {
    // Experience goes to the profile; the reward itself never unlocks.
    QebPrintf("RewardsMan: %s grants %s: experience for the profile\n", pszFrom, pReward->m_Name.c_str());
    if (ProfileMan* pProfile = ProfileMan::GetInstance(); pProfile != nullptr)
      pProfile->AddPendingMilestone(pszSource);
    return;
  }
  // Grants are the player's progress, logged beside the match's lines but
  // not among them: whether a reward was unlocked already can follow an
  // earlier random draw, which two plays of one match may make differently.
  QebPrintf("RewardsMan: %s grants %s%s\n", pszFrom, pReward->m_Name.c_str(),
            pReward->m_bUnlocked ? " (already unlocked)" : "");
  // A repeated grant neither marks the reward new nor tallies it again.
  if (!pReward->m_bUnlocked) {
    if (!bSilent) pReward->m_bNew = true;
    pReward->m_bUnlocked = true;
    TallyUnlocked(uId);
  }
  // Written even when the reward was unlocked already, because the rewards file can unlock one
  // that the save has no record of.
  SaveGameHelper::SetRewardState(SaveGameHelper::GetPrimaryGamer(), pReward->m_Name.c_str(), true);
}

// The products wrap at 32 bits, which unsigned arithmetic defines. Without a match and with 2
// random rewards unlocked, the seed is 0 ^ (2 * 40503 + 1) = 81007. Each random unlock raises the
// count, so a second draw in the same match starts from another seed.
uint32_t RewardsMan::RandomDrawSeed() const {
  const uint32_t uMatch = MatchSpec::IsAlive() ? MatchSpec::GetLogicalRandomSeed() : 0u;
  return (uMatch * 2654435761u) ^ (CountUnlockedRandomRewards() * 40503u + 1u);
}

void RewardsMan::GrantRandomReward() {
  std::vector<uint32_t> candidates;
  GetRandomRewardCandidates(candidates);
  if (candidates.empty()) {
    // The tally still hears of the draw, with kInvalidId for no reward, and nothing is written to
    // the save.
    TallyUnlocked(kInvalidId);
    return;
  }
  // The C run-time generator, on a state of the draw's own seeded from the
  // match's set-up (its logical seed, read, never drawn from) and the
  // random rewards unlocked so far: two plays of one match with the same
  // progress draw the same reward, and neither the match's own random
  // stream nor anyone else's use of the C generator is touched.
  unsigned int uState = RandomDrawSeed();
  // The list is not empty here, so the remainder is defined. The seed has to be taken before the
  // unlock below, since it counts the random rewards already unlocked. Find cannot give null, as
  // the id was just collected from the same catalogue.
  const uint32_t uId = candidates[static_cast<size_t>(::rand_r(&uState)) % candidates.size()];
  Reward* pReward = Find(uId);
  pReward->m_bUnlocked = true;
  pReward->m_bNew = true;
  QebPrintf("RewardsMan: a random reward: %s\n", pReward->m_Name.c_str());
  TallyUnlocked(uId);
  SaveGameHelper::SetRewardState(SaveGameHelper::GetPrimaryGamer(), pReward->m_Name.c_str(), true);
}

// For rank 5, rewards with a rank unlock of 5 or 7 are granted and one with 3 stays locked.
// Granting changes flags but no list sizes, so the loop's count and the ids stay valid. The null
// source makes the log say the rank.
void RewardsMan::UnlockRankedRewards(uint32_t uRank) {
  const uint32_t uCount = GetCategoryRewardCount(kRanked);
  for (uint32_t i = 0; i < uCount; ++i) {
    const Reward& reward = *m_Categories[kRanked][i];
    if (!reward.m_bUnlocked && reward.m_uRankUnlock >= uRank)
      GrantReward(MakeRewardId(kRanked, i), nullptr, false);
  }
}

// The new mark is kept in memory and not written to the save, unlike the seen flag.
void RewardsMan::ClearRewardNew(uint32_t uId) {
  if (Reward* pReward = Find(uId); pReward != nullptr) pReward->m_bNew = false;
}

void RewardsMan::MarkRewardSeen(uint32_t uId) {
  Reward* pReward = Find(uId);
  if (pReward == nullptr) return;
  pReward->m_bSeen = true;
  SaveGameHelper::SetRewardSeen(SaveGameHelper::GetPrimaryGamer(), pReward->m_Name.c_str(), true);
}

void RewardsMan::MarkCategorySeen(uint32_t uCategory) {
  if (uCategory >= kNumCategories) return;
  for (auto& pReward : m_Categories[uCategory]) {
    // Locked rewards are passed over so that they still show as unseen once they are unlocked.
    if (!pReward->m_bUnlocked) continue;
    pReward->m_bSeen = true;
    SaveGameHelper::SetRewardSeen(SaveGameHelper::GetPrimaryGamer(), pReward->m_Name.c_str(), true);
  }
}
