/*
 * Turns a data block into a milestone and works out, evaluation by evaluation, how far the gamer
 * has come with it. Read creates the criteria and keeps the dependencies as names;
 * ResolveDependencies turns the names into indices once the whole list exists, and must run before
 * Evaluate can count them. Evaluate then combines both kinds of requirement into progress, display
 * values and text, announces a crossed tier and finally calls Complete. SaveProgress writes a rise
 * of progress out later, and ReleaseCriteria gives the criteria back before the milestone is
 * deleted.
 */
#include "game/progression/Milestone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/app/GuiTextLib.h"
#include "game/progression/CriteriaMan.h"
#include "game/progression/MilestoneMan.h"
#include "game/saves/SaveGameHelper.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace MilestoneDetail {

// Slack for comparing sums of floats: a difference smaller than this counts as none.
constexpr double kEpsilon = 1e-9;
// Each threshold lies just under 10, 25, 50, 75 or 100 percent, so a float sum that ends slightly
// short of the round value still reaches its tier.
constexpr float kTierThresholds[Milestone::kNumTiers] = {0.0999f, 0.2499f, 0.4999f, 0.7499f, 0.9999f};

void Report(int32_t iLine, const char* pszText) { QebAssertFailed("Milestone", iLine, pszText); }

// The number a count check names: every reward, the missions, the bonus
// missions or the rewards of one category (letter case ignored); 0 when it
// names nothing.
uint32_t RequiredCount(const XString& strCheck, uint32_t uMissions, uint32_t uBonusMissions) {
  // A result of 0 switches the check off, since no count read from the block can be below it.
  if (strCheck.c_str() == nullptr || strCheck.c_str()[0] == '\0') return 0;
  const char* psz = strCheck.c_str();
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  if (strcasecmp(psz, "rewards") == 0) return pRewards != nullptr ? pRewards->GetRewardCount() : 0;
  if (strcasecmp(psz, "missions") == 0) return uMissions;
  if (strcasecmp(psz, "bonusmissions") == 0) return uBonusMissions;
  for (uint32_t c = 0; c < RewardsMan::kNumCategories; ++c)
    if (strcasecmp(psz, RewardsMan::GetCategoryName(c)) == 0)
      return pRewards != nullptr ? pRewards->GetCategoryRewardCount(c) : 0;
  return 0;
}

// A count read from data, clamped into 0..limit before it is converted.
uint32_t ReadCount(const QebScript::Datum* pBlock, const char* pszKey, uint32_t uDefault) {
  uint32_t u = uDefault;
  QebScript::ToNumber(pBlock, pszKey, u);
  return u;
}

}  // namespace MilestoneDetail

Milestone::Milestone(bool bAchievementsOff) : m_bAchievementsOff(bAchievementsOff) {
  // -1 marks an empty place in all three arrays; later loops skip it or pass it on as "none".
  m_uDependecies.fill(kInvalidMilestoneID);
  m_aCriteria.fill(-1);
  m_aRewards.fill(-1);
  const XString strSecret = GuiTextLib::GetText("Gui.Milestone.Progress.SECRET");
  // This text stays until Evaluate writes a real one, which for a milestone hidden until
  // completion happens only when it completes.
  std::snprintf(m_szProgressText, sizeof(m_szProgressText), "%s", strSecret.c_str() != nullptr ? strSecret.c_str() : "");
}

void Milestone::Read(const QebScript::Datum* pBlock, const QebPlatform::Gamer& gamer) {
  using MilestoneDetail::Report;
  if (pBlock == nullptr) return;
  const QebScript::Datum* pDependencies = pBlock->FindChild("Dependencies");
  const QebScript::Datum* pCriteria = pBlock->FindChild("Criteria");
  const QebScript::Datum* pRewards = pBlock->FindChild("Rewards");
  const QebScript::Datum* pPlatforms = pBlock->FindChild("Platforms");
  const RGCampaign* pRGController = RGCampaign::GetController();
  // Leaving here keeps m_bEnabled false, so Evaluate ignores the milestone.
  if (pRGController == nullptr) {
    Report(__LINE__, "pRGController != NULL");
    return;
  }
  const uint32_t uMissions = pRGController->GetCount();
  const uint32_t uBonusMissions =
      static_cast<uint32_t>(std::max(0, pRGController->CountMissionsOfType(kMissionType_Bonus)));

  const uint32_t uAchievement = MilestoneDetail::ReadCount(pBlock, "+IsAchievement", 0);
  const uint32_t uHidden = MilestoneDetail::ReadCount(pBlock, "+HiddenUntilComplete", 0);
  const uint32_t uEnabled = MilestoneDetail::ReadCount(pBlock, "+Enabled", 0);
  const uint32_t uTierCount = MilestoneDetail::ReadCount(pBlock, "?ThresholdTierCount", kNumTiers);
  // An achievement keeps mission -1. The ID has to be read before the criteria are created,
  // because AddCriterion receives it.
  if (uAchievement == 0) QebScript::ToNumber(pBlock, "?MissionID", m_nMissionID);
  QebScript::ToString(pBlock, "+GUIName", m_GUIName);
  QebScript::ToString(pBlock, "+GUIDescription", m_GUIDescription);
  XString strDependencyCheck;
  XString strCriteriaCheck;
  QebScript::ToString(pBlock, "?DependencyCountCheck", strDependencyCheck);
  QebScript::ToString(pBlock, "?CriteriaCountCheck", strCriteriaCheck);
  // The name is the key for the saved progress and for the criteria, so it is set before either is
  // asked for.
  m_Name = pBlock->GetNameText();
  m_bIsAchievement = uAchievement != 0;

  if (const QebScript::Datum* pFeed = pBlock->FindChild("ActivityFeed")) {
    m_bHasActivityFeed = true;
    QebScript::ToString(pFeed, "ActivityFeedType", m_ActivityFeedType);
    QebScript::ToNumber(pFeed, "ActivityImageSelect", m_uActivityImageSelect);
    QebScript::ToString(pFeed, "?ActivityMissionName", m_ActivityMissionName);
  }
  m_bHiddenUntilComplete = uHidden != 0;
  m_bEnabled = uEnabled != 0;
  SaveGameHelper::GetMilestoneProgress(gamer.GetCode(), m_Name.c_str(), m_fProgress);
  // Saved data is outside input: a progress off 0..1 (or not a number) is
  // brought back into it.
  if (!(m_fProgress >= 0.0f)) m_fProgress = 0.0f;
  if (m_fProgress > 1.0f) m_fProgress = 1.0f;
  // Only the save's state is noted. m_bComplete stays false, so the milestone has to pass through
  // Evaluate and Complete again, which grants its rewards again in this session.
  m_bCompleteInSave = m_fProgress >= 1.0f;
  if (pPlatforms != nullptr) {
    // The platform block can switch a milestone off but not on: a true value leaves "+Enabled" to
    // decide.
    bool bPC = true;
    QebScript::ToBool(pPlatforms, "PC", bPC);
    if (!bPC) m_bEnabled = false;
  }
  // The count selects the highest tiers: 2 gives a first tier of 3, so the 75 and 100 percent
  // tiers are announced. 0 gives 5, which announces none, and counts above 5 act as 5.
  m_uFirstTier = kNumTiers - std::min(uTierCount, kNumTiers);

  const uint32_t uRequiredDependencies = MilestoneDetail::RequiredCount(strDependencyCheck, uMissions, uBonusMissions);
  const uint32_t uRequiredCriteria = MilestoneDetail::RequiredCount(strCriteriaCheck, uMissions, uBonusMissions);

  if (pDependencies != nullptr) {
    uint32_t uNumDependencies = pDependencies->GetChildCount();
    if (uNumDependencies > kuMaxDependencies) {
      Report(__LINE__, "uNumDependencies <= kuMaxDependencies && \"Update the maximum dependency count!\"");
      uNumDependencies = kuMaxDependencies;
    }
    for (uint32_t u = 0; u < uNumDependencies; ++u) {
      const QebScript::Datum* pChild = pDependencies->GetChild(u);
      if (pChild == nullptr) continue;
      // Names are kept for now, since a dependency may stand further down the file and not be
      // loaded yet. A missing child is skipped without leaving a gap in the array.
      m_DependencyNames[m_uNumDependencies++] = pChild->GetValueText() != nullptr ? pChild->GetValueText() : "";
    }
  }
  CriteriaMan* pCriteriaMan = CriteriaMan::GetInstance();
  if (pCriteria != nullptr && pCriteriaMan != nullptr) {
    uint32_t uNumCriteria = pCriteria->GetChildCount();
    if (uNumCriteria > kuMaxCriteria) {
      Report(__LINE__, "uNumCriteria <= kuMaxCriteria && \"Update the maximum criteria count!\"");
      uNumCriteria = kuMaxCriteria;
    }
    for (uint32_t u = 0; u < uNumCriteria; ++u) {
      const QebScript::Datum* pChild = pCriteria->GetChild(u);
      if (pChild == nullptr) continue;
      // The number passed is the child's place in the block counted from 1, not its place in
      // m_aCriteria, so a skipped child does not renumber those after it.
      const int32_t iSlot = pCriteriaMan->AddCriterion(gamer, "Milestones", m_Name, u + 1, pChild, m_nMissionID);
      // A criterion that got no slot is left out and so does not raise the default minimum below.
      if (iSlot != -1) m_aCriteria[m_uNumCriteria++] = iSlot;
    }
  }
  const RewardsMan* pRewardsMan = RewardsMan::GetInstance();
  if (pRewards != nullptr && pRewardsMan != nullptr) {
    uint32_t uNumRewards = pRewards->GetChildCount();
    if (uNumRewards > kuMaxRewards) {
      Report(__LINE__, "uNumRewards <= kuMaxRewards && \"Update the maximum reward count!\"");
      uNumRewards = kuMaxRewards;
    }
    for (uint32_t u = 0; u < uNumRewards; ++u) {
      const QebScript::Datum* pChild = pRewards->GetChild(u);
      if (pChild == nullptr) continue;
      const uint32_t uId = pRewardsMan->FindRewardId(pChild->GetValueText());
      // An unknown reward still takes a place, as -1: tier notices go out for it, while Complete
      // grants nothing.
      m_aRewards[m_uNumRewards++] = uId == RewardsMan::kInvalidId ? -1 : static_cast<int32_t>(uId);
      const char* pszGUIName = pRewardsMan->GetRewardGUIName(uId);
      // Each reward overwrites the name, so with two rewards the second one's name remains.
      m_RewardGUIName = pszGUIName != nullptr ? pszGUIName : "";
    }
  }
  // Without an explicit minimum, everything that was read is required. These lines therefore have
  // to follow the loops that do the counting.
  m_uMinDependencies = MilestoneDetail::ReadCount(pBlock, "?MinimumDependencyCount", m_uNumDependencies);
  m_uMinCriteria = MilestoneDetail::ReadCount(pBlock, "?MinimumCriteriaCount", m_uNumCriteria);
  // A shortfall is only reported; the milestone stays loaded with the requirements it has.
  if (m_uNumDependencies < uRequiredDependencies || m_uNumCriteria < uRequiredCriteria)
    Report(__LINE__,
           "m_uNumDependencies >= uNumRequiredDependencies && m_uNumCriteria >= uNumRequiredCriteria && \"Missing some "
           "requirements, update the file!\"");
  if ((pDependencies == nullptr && pCriteria == nullptr) || (m_uNumCriteria == 0 && m_uNumDependencies == 0))
    Report(__LINE__,
           "( pDependencies != NULL || pCriteria != NULL ) && ( m_uNumCriteria != 0 || m_uNumDependencies != 0 ) && "
           "\"Milestone has no criteria and no dependencies!\"");
}

// Indices refer to positions in the given list, so they hold only while that list keeps its order.
// Names are compared with letter case, and the first match wins.
void Milestone::ResolveDependencies(const std::vector<Milestone*>& milestones) {
  for (uint32_t u = 0; u < m_uNumDependencies; ++u) {
    m_uDependecies[u] = kInvalidMilestoneID;
    for (size_t m = 0; m < milestones.size(); ++m)
      if (std::strcmp(milestones[m]->m_Name.c_str(), m_DependencyNames[u].c_str()) == 0) {
        m_uDependecies[u] = static_cast<int32_t>(m);
        break;
      }
    // An unresolved dependency stays at -1 and Evaluate passes over it. If the minimum is the full
    // number of dependencies, the milestone then cannot complete.
    if (m_uDependecies[u] == kInvalidMilestoneID)
      MilestoneDetail::Report(
          __LINE__, "m_uDependecies[uDependencyIndex] != kInvalidMilestoneID && \"Dependency not found! Check config file!\"");
  }
}

// The gamer must be the one the criteria were added for. Released slots become -1, so a second
// call does not remove them twice; with an invalid gamer or no criteria manager nothing is
// released.
void Milestone::ReleaseCriteria(const QebPlatform::Gamer& gamer) {
  CriteriaMan* pCriteriaMan = CriteriaMan::GetInstance();
  if (pCriteriaMan == nullptr || !gamer.IsValid()) return;
  for (uint32_t u = 0; u < m_uNumCriteria; ++u) {
    if (m_aCriteria[u] == -1) continue;
    pCriteriaMan->RemoveCriterion(gamer, m_aCriteria[u]);
    m_aCriteria[u] = -1;
  }
}

void Milestone::SaveProgress(uint64_t uGamerCode) {
  // The flag is set by a rise of progress in Evaluate, so an unchanged milestone costs no write.
  if (!m_bProgressChanged) return;
  m_bProgressChanged = false;
  SaveGameHelper::SetMilestoneProgress(uGamerCode, m_Name.c_str(), m_fProgress);
}

void Milestone::Evaluate(const std::vector<Milestone*>& milestones, const QebPlatform::Gamer& gamer) {
  using MilestoneDetail::kEpsilon;
  const CriteriaMan* pCriteriaMan = CriteriaMan::GetInstance();
  // Completion is final for this object: progress, display values and text stay as the completing
  // evaluation left them.
  if (!m_bEnabled || m_bComplete || pCriteriaMan == nullptr || !gamer.IsValid()) return;

  // Dependencies count by their stored progress: nothing is followed, so a
  // cycle costs nothing (its members just cannot complete through each
  // other).
  float fDependencySum = 0.0f;
  uint32_t uCompletedDependencies = 0;
  for (uint32_t u = 0; u < m_uNumDependencies; ++u) {
    const int32_t iIndex = m_uDependecies[u];
    if (iIndex < 0 || static_cast<size_t>(iIndex) >= milestones.size()) continue;
    const Milestone& dependency = *milestones[static_cast<size_t>(iIndex)];
    fDependencySum += dependency.m_fProgress;
    // Full progress is not enough. A dependency restored from the save at 1.0 adds to the sum at
    // once, but counts as completed only after its own evaluation has completed it.
    if (dependency.m_bComplete) ++uCompletedDependencies;
  }

  enum : int32_t { kNone = -1 };
  // The captured values are those shown to the player: the first incomplete criterion's or, if all
  // are complete, the last one's.
  float fCapturedCurrent = 0.0f;
  float fCapturedMaximum = 1.0f;
  int32_t eCapturedType = kNone;
  bool bCaptureMarked = false;
  float fCriteriaSum = 0.0f;
  uint32_t uCompletedCriteria = 0;
  for (uint32_t u = 0; u < m_uNumCriteria; ++u) {
    const int32_t iSlot = m_aCriteria[u];
    if (iSlot == -1) continue;
    CriterionValue current;
    CriterionValue maximum;
    pCriteriaMan->GetProgress(gamer, iSlot, current, maximum);
    float fCurrent = 0.0f;
    float fMaximum = 1.0f;
    // The current value's type decides how both values are read. A value that cannot be read in
    // that type becomes 0 for the current and 1 for the maximum.
    switch (current.m_eType) {
      case CriterionValue::kCVT_bool: {
        const bool* pb = current.GetBool();
        fCurrent = pb != nullptr && *pb ? 1.0f : 0.0f;
        fMaximum = 1.0f;
        break;
      }
      case CriterionValue::kCVT_uint32: {
        const uint32_t* pc = current.GetUint32();
        const uint32_t* pm = maximum.GetUint32();
        fCurrent = pc != nullptr ? static_cast<float>(*pc) : 0.0f;
        fMaximum = pm != nullptr ? static_cast<float>(*pm) : 1.0f;
        break;
      }
      case CriterionValue::kCVT_float32: {
        const float* pc = current.GetFloat();
        const float* pm = maximum.GetFloat();
        fCurrent = pc != nullptr ? *pc : 0.0f;
        fMaximum = pm != nullptr ? *pm : 1.0f;
        break;
      }
      default:
        MilestoneDetail::Report(__LINE__, "0 && \"Parameter type is not handled!\"");
        fCurrent = 0.0f;
        fMaximum = 1.0f;
        break;
    }
    // A maximum of zero becomes 1, so the division below stays finite.
    if ((current.m_eType == CriterionValue::kCVT_uint32 || current.m_eType == CriterionValue::kCVT_float32) &&
        fMaximum > -kEpsilon && fMaximum < kEpsilon)
      fMaximum = 1.0f;
    fCriteriaSum += fCurrent / fMaximum;
    // A type outside the handled range becomes kNone, which the text below shows with question
    // marks.
    const int32_t eType = current.m_eType >= CriterionValue::kCVT_bool && current.m_eType <= CriterionValue::kCVT_float32
                              ? current.m_eType
                              : kNone;
    if (pCriteriaMan->IsComplete(gamer, iSlot, false)) {
      ++uCompletedCriteria;
      // Reached by the last criterion only if no earlier one was incomplete.
      if (u == m_uNumCriteria - 1 && !bCaptureMarked) {
        fCapturedCurrent = fCurrent;
        fCapturedMaximum = fMaximum;
        eCapturedType = eType;
      }
    } else if (!bCaptureMarked) {
      fCapturedCurrent = fCurrent;
      fCapturedMaximum = fMaximum;
      eCapturedType = eType;
      bCaptureMarked = true;
    }
  }

  // Each part is its sum over its minimum, capped at 1, and the two parts weigh the same.
  // Dependencies summing to 3 of 4 give 0.75, criteria summing to 1 of 2 give 0.5, and the
  // progress is 0.625. A part whose minimum is 0 is left out of the mean.
  float fDependencyPart = m_uMinDependencies != 0 ? fDependencySum / static_cast<float>(m_uMinDependencies) : fDependencySum;
  fDependencyPart = std::min(fDependencyPart, 1.0f);
  float fCriteriaPart = m_uMinCriteria != 0 ? fCriteriaSum / static_cast<float>(m_uMinCriteria) : fCriteriaSum;
  fCriteriaPart = std::min(fCriteriaPart, 1.0f);
  float fNew = 0.0f;
  if (m_uMinDependencies != 0 && m_uMinCriteria != 0)
    fNew = (fDependencyPart + fCriteriaPart) * 0.5f;
  else if (m_uMinDependencies != 0)
    fNew = fDependencyPart;
  else if (m_uMinCriteria != 0)
    fNew = fCriteriaPart;

  // The player first sees how many dependencies are done, and the captured criterion only once
  // enough of them are.
  if (uCompletedDependencies >= m_uMinDependencies && m_uNumCriteria != 0) {
    m_fDisplayCurrent = fCapturedCurrent;
    m_fDisplayMaximum = fCapturedMaximum;
  } else {
    // Capped at the minimum, so 5 completed of 3 needed shows as 3 of 3.
    m_fDisplayCurrent = static_cast<float>(std::min(uCompletedDependencies, m_uMinDependencies));
    m_fDisplayMaximum = static_cast<float>(m_uMinDependencies);
  }
  m_fDisplayMiddle = 0.0f;
  if (m_fDisplayCurrent > m_fDisplayMaximum)
    m_fDisplayCurrent = m_fDisplayMaximum;
  else if (m_fDisplayCurrent < 0.0f)
    m_fDisplayCurrent = 0.0f;

  const float fOld = m_fProgress;
  // Progress does not fall: when a criterion's count drops, for example at a level reset, the
  // lower value is dropped and the best one kept.
  if (static_cast<double>(fNew) - static_cast<double>(fOld) > -kEpsilon) {
    // The display values have to be set before this call, because the notice passes them on to the
    // overlay.
    AnnounceTier(fOld, fNew);
    m_fProgress = fNew;
    if (fNew > fOld) m_bProgressChanged = true;
  }

  // Completion is decided by the completed counts, not by the progress, so a rounded or restored
  // 1.0 does not complete anything.
  const bool bCompleteNow = (m_uNumDependencies == 0 || uCompletedDependencies >= m_uMinDependencies) &&
                            (m_uNumCriteria == 0 || uCompletedCriteria >= m_uMinCriteria);
  // The text of a hidden milestone stays the secret one. Nothing else is lost by leaving, as it is
  // not complete.
  if (m_bHiddenUntilComplete && !bCompleteNow) return;

  int n = 0;
  if (uCompletedDependencies < m_uMinDependencies || m_uNumCriteria == 0) {
    n = std::snprintf(m_szProgressText, sizeof(m_szProgressText), "%d / %d",
                      static_cast<int>(std::min(uCompletedDependencies, m_uMinDependencies)),
                      static_cast<int>(m_uMinDependencies));
  } else {
    switch (eCapturedType) {
      case CriterionValue::kCVT_bool:
        n = std::snprintf(m_szProgressText, sizeof(m_szProgressText), "%d / %d",
                          std::fabs(fCapturedCurrent) > kEpsilon ? 1 : 0, std::fabs(fCapturedMaximum) > kEpsilon ? 1 : 0);
        break;
      case CriterionValue::kCVT_uint32: {
        // Counts come from floats: clamp before converting.
        const auto toInt = [](float f) {
          // Rounds up, so 2.1 shows as 3. The negated comparison in the next line also sends a
          // value that is not a number to 0.
          const double d = std::ceil(static_cast<double>(f));
          return !(d >= 0.0) ? 0 : (d > 2147483647.0 ? 2147483647 : static_cast<int>(d));
        };
        n = std::snprintf(m_szProgressText, sizeof(m_szProgressText), "%d / %d", toInt(fCapturedCurrent),
                          toInt(fCapturedMaximum));
        break;
      }
      case CriterionValue::kCVT_float32:
        n = std::snprintf(m_szProgressText, sizeof(m_szProgressText), "%.1f / %.1f",
                          static_cast<double>(fCapturedCurrent), static_cast<double>(fCapturedMaximum));
        break;
      default:
        MilestoneDetail::Report(__LINE__, "0 && \"Unhandled value type!\"");
        n = std::snprintf(m_szProgressText, sizeof(m_szProgressText), "%s", " ??  / ?? ");
        break;
    }
  }
  // snprintf returns the length the whole text needs, so a result of 32 or more means that the
  // text was cut.
  if (n < 0 || n >= static_cast<int>(sizeof(m_szProgressText))) MilestoneDetail::Report(__LINE__, "n != -1");

  // Last, so that the notices and sinks reached from Complete see the final progress and text.
  if (bCompleteNow) Complete(gamer);
}

void Milestone::AnnounceTier(float fOld, float fNew) {
  using MilestoneDetail::kEpsilon;
  MilestoneMan* pMilestones = MilestoneMan::GetInstance();
  if (pMilestones == nullptr || RewardsMan::GetInstance() == nullptr) return;
  // Searches from the highest tier down and stops at the first one crossed, so one jump announces
  // one tier: from 0.2 to 0.8 only tier 3 is announced, though tiers 1 and 2 were passed too. A
  // hidden milestone announces just the last tier.
  for (int32_t iTier = static_cast<int32_t>(kNumTiers) - 1; iTier >= static_cast<int32_t>(m_uFirstTier); --iTier) {
    const double dThreshold = MilestoneDetail::kTierThresholds[iTier];
    // The old progress must lie below the threshold, so a tier already reached in the save is not
    // announced again.
    const bool bCrossed = static_cast<double>(fNew) - dThreshold > -kEpsilon && static_cast<double>(fOld) - dThreshold < -kEpsilon;
    if (!bCrossed || (m_bHiddenUntilComplete && iTier != static_cast<int32_t>(kNumTiers) - 1)) continue;
    // The notice goes out per reward, so a milestone without rewards announces no tier.
    for (uint32_t r = 0; r < m_uNumRewards; ++r)
      pMilestones->NoticeTier(*this, static_cast<uint32_t>(iTier), m_aRewards[r]);
    return;
  }
}

void Milestone::Complete(const QebPlatform::Gamer& gamer) {
  // Set first: from here on Evaluate skips this milestone and others count it as a completed
  // dependency.
  m_bComplete = true;
  if (RewardsMan* pRewards = RewardsMan::GetInstance())
    for (uint32_t r = 0; r < m_uNumRewards; ++r)
      if (m_aRewards[r] != -1) pRewards->GrantReward(static_cast<uint32_t>(m_aRewards[r]), m_Name.c_str(), false);
  MilestoneMan* pMilestones = MilestoneMan::GetInstance();
  if (pMilestones != nullptr) pMilestones->NoticeCompleted(*this);
  // Rewards and the completion notice do not depend on the achievement settings; what follows
  // does.
  if (m_bAchievementsOff || !m_bIsAchievement) return;
  // Repeated whenever a saved milestone completes again after loading. The report below is tied to
  // the unlocked mark in the save, so it is not repeated once that mark is set.
  if (pMilestones != nullptr) pMilestones->AwardAchievement(gamer, m_Name.c_str());
  const uint64_t uCode = gamer.GetCode();
  if (!SaveGameHelper::IsAchievementUnlocked(uCode, m_Name.c_str())) {
    if (pMilestones != nullptr) pMilestones->ReportAchievement(gamer, m_Name.c_str());
    SaveGameHelper::SetAchievementUnlocked(uCode, m_Name.c_str());
  }
}
