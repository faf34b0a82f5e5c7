// The shot tables, the choice of the shot to take, and the aim and power
// errors that make weaker characters miss.
#include <cmath>
#include <cstdio>

#include "game/ai/AIDebug.h"
#include "game/ai/AIShotMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/CraftingMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecRecord.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"

namespace AIShotManChoiceLocal {

// Tags every failed check here with one fixed source name, so callers pass only __LINE__ and the
// text. Callers are written to carry on afterwards: ChooseShot, for one, still tests pMe for null
// after reporting it.
void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed("AIShotManChoice", iLine, pszExpression);
}

// Decides which weapons AddShotResult lets through with a score of zero or less, and which get no
// power error. AddAimError doesn't use it; its own exemption list names two of these three.
bool IsShotgun(int32_t iEquip) {
  return iEquip == EquipEnum::kEquip_Shotgun || iEquip == EquipEnum::kEquip_TripleBarrelShotgun ||
         iEquip == EquipEnum::kEquip_LaserSightedShotgun;
}

}  // namespace AIShotManChoiceLocal

// Files a scored shot in one of four places and returns true if it was kept. Skip go goes to slot
// 0, a score above 5 to the good table or the sacrificial slot, and a lower score to the bad slot.
// A normal shot scoring 12 competes for the table, one scoring 3 competes to be the best bad shot,
// and one scoring 0 is usually refused.
bool AIShotMan::AddShotResult(const AIShot& shot) {
  using namespace AIShotManChoiceLocal;
  const float s = shot.fScore;
  // A crafted variant cannot be had while the team's crafting is busy
  // (a craft or a dismantle under way): its shot would not be there to fire.
  if (EquipEnum::IsCraftedVariant(shot.EquipID)) {
    const CraftingMan* pCrafting = CraftingMan::GetInstance();
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    Zarn* pMe = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
    // With no current creature the team stays -1, and the crafting test below is then skipped
    // rather than refusing the shot.
    const int32_t iTeam = pMe != nullptr ? pMe->GetTeamIndex() : -1;
    if (pCrafting != nullptr && iTeam >= 0 && pCrafting->IsTaskActive(iTeam)) return false;
  }
  // Skip go bypasses the score limits below, so a turn has a fallback however low it scores. It
  // can't displace another weapon already in slot 0, and replaces an earlier skip go only with a
  // higher score.
  if (shot.EquipID == EquipEnum::kEquip_SkipGo) {
    AIShot& slot0 = m_GoodShots[0];
    if (!slot0.IsEmpty() && (slot0.EquipID != EquipEnum::kEquip_SkipGo || slot0.fScore >= s)) return false;
    slot0 = shot;
    m_uNumGoodShots = 1;
    return true;
  }
  if (s > 5.0f) {
    // A shot that hurts a friend this badly is kept out of the good table even if its total is
    // high, and ChooseShot takes it only as a fallback. A penalty of exactly -20 still competes as
    // a normal good shot.
    if (shot.Score.FriendlyHitCount >= 1 && shot.Score.FriendlyZarnPenalty < -20.0f) {
      const float fKept =
          m_BestSacrificialShot.IsEmpty() ? 0.0f : m_BestSacrificialShot.Score.FriendlyZarnPenalty;
      if (!(shot.Score.FriendlyZarnPenalty < fKept)) return false;
      m_BestSacrificialShot = shot;
      return true;
    }
    const int32_t w = m_WorstGoodShotIndex;
    // A tie doesn't displace the worst entry: with 12 as the lowest score in a full table, another
    // 12 is refused and a 13 takes its slot.
    if (!(s > m_GoodShots[w].fScore || m_GoodShots[w].fScore == 0.0f)) return false;
    m_GoodShots[w] = shot;
    // The count stops at kMaxGoodShots, because from then on a new shot overwrites an old one.
    m_uNumGoodShots = m_uNumGoodShots + 1 < kMaxGoodShots ? m_uNumGoodShots + 1 : kMaxGoodShots;
    int32_t iWorst = 0, iBest = 0;
    for (int32_t i = 1; i < static_cast<int32_t>(kMaxGoodShots); ++i) {
      if (m_GoodShots[i].fScore < m_GoodShots[iWorst].fScore) iWorst = i;
      if (!m_GoodShots[i].IsEmpty() && m_GoodShots[i].fScore > m_GoodShots[iBest].fScore) iBest = i;
    }
    m_WorstGoodShotIndex = iWorst;
    m_BestGoodShotIndex = iBest;
    // Until the table is full, the worst index is moved to the next unused slot, so new shots fill
    // the table instead of overwriting. After the first good shot in an empty table, the count is
    // 1 and the next shot goes to slot 1.
    if (m_uNumGoodShots < kMaxGoodShots) m_WorstGoodShotIndex = static_cast<int32_t>(m_uNumGoodShots);
    return true;
  }
  // A shotgun's follow-up shots are accepted even at zero or below, since the weapon is already in
  // use by then.
  if (s <= 0.0f && !(IsShotgun(shot.EquipID) && (m_TurnState == kNextShot || m_TurnState == kFinalShot)))
    return false;
  if (!(m_BestBadShot.IsEmpty() || s > m_BestBadShot.fScore)) return false;
  m_BestBadShot = shot;
  return true;
}

// Picks one stored shot and publishes it through m_ChosenShotIndex, m_pSelectedShot and the copy
// in m_LastChosenShot. AddShotResult must have filled the tables first. Normally the pick is
// random within a range set by the character's tweaks, so a weaker character can take a
// lower-ranked shot.
void AIShotMan::ChooseShot(bool bDebug) {
  using namespace AIShotManChoiceLocal;
  if (m_uNumGoodShots == 0 && m_BestSacrificialShot.IsEmpty() && m_BestBadShot.IsEmpty() &&
      m_LastChosenShot.IsEmpty())
    Report(__LINE__, "No good shots, not even skip go! (is AIDebugWeapon set?)");
  // When skip go is the sole good entry, a sacrificial shot is preferred to it, then a bad one.
  // The replacement is copied into slot 0 so the index and pointer still refer to the table. This
  // path returns before the crafted variant step and the logging.
  if (m_uNumGoodShots <= 1 && m_GoodShots[0].EquipID == EquipEnum::kEquip_SkipGo) {
    const AIShot* pInstead = !m_BestSacrificialShot.IsEmpty() ? &m_BestSacrificialShot
                             : !m_BestBadShot.IsEmpty()       ? &m_BestBadShot
                                                              : nullptr;
    if (pInstead != nullptr) {
      m_GoodShots[0] = *pInstead;
      m_uNumGoodShots = 1;
      m_ChosenShotIndex = 0;
      m_pSelectedShot = &m_GoodShots[0];
      m_LastChosenShot = m_GoodShots[0];
      return;
    }
  }
  if (bDebug) {
    // Debug mode takes the top score directly, without the vehicle filter or the random pick.
    m_ChosenShotIndex = m_BestGoodShotIndex;
  } else {
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    Zarn* pMe = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
    if (pMe == nullptr) Report(__LINE__, "pCurAIZarn != nullptr");
    // In a campaign or bonus match a creature in a vehicle fires from that
    // vehicle when any good shot does.
    const uint32_t uType = MatchSpec::IsAlive() ? static_cast<uint32_t>(MatchSpec::GetType()) : kMatchType_Normal;
    const int32_t iVehicle = pMe != nullptr ? pMe->GetVehicleIndex() : -1;
    bool bFromVehicleOnly = false;
    // If no good shot starts from the vehicle, the flag stays false and every good shot remains a
    // candidate. The flag can be true only when m_pNodes is set, which is why the filter below
    // uses the pointer without testing it again.
    if ((uType == kMatchType_Campaign || uType == kMatchType_Bonus) && iVehicle != -1 && m_pNodes != nullptr)
      for (uint32_t i = 0; i < m_uNumGoodShots && !bFromVehicleOnly; ++i)
        bFromVehicleOnly = m_pNodes->GetVehicle(m_GoodShots[i].uLaunchStartNode) == iVehicle;
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_uNumGoodShots; ++i)
      if (!bFromVehicleOnly || m_pNodes->GetVehicle(m_GoodShots[i].uLaunchStartNode) == iVehicle)
        m_CandidateList[n++] = static_cast<int32_t>(i);
    // Highest first; equal scores keep their slot order.
    for (uint32_t i = 1; i < n; ++i) {
      const int32_t v = m_CandidateList[i];
      uint32_t j = i;
      while (j > 0 && m_GoodShots[m_CandidateList[j - 1]].fScore < m_GoodShots[v].fScore) {
        m_CandidateList[j] = m_CandidateList[j - 1];
        --j;
      }
      m_CandidateList[j] = v;
    }
    const AIShotScore& T = CurrentTweaks();
    const float r = RandomFloat();
    // x says how near the top of the sorted list to pick: 1 gives the best candidate, 0 the last.
    // With five candidates, x = 0.9 gives 0.1 * 4 = 0.4, so rank 0, and x = 0.5 gives rank 2.
    const float x = T.MinShotScoreRange + r * (T.MaxShotScoreRange - T.MinShotScoreRange);
    // The count is made signed before subtracting, so an empty list gives -1 and not a huge
    // unsigned number.
    const float fk = (1.0f - x) * static_cast<float>(static_cast<int32_t>(n) - 1);
    // Converting a negative or too large float to unsigned is undefined, so such values become
    // 0xFFFFFFFF, which the next test treats as no choice.
    const uint32_t k = fk >= 0.0f && fk < 4.0e9f ? static_cast<uint32_t>(fk) : 0xFFFFFFFFu;
    if (k >= n) {
      if (m_TurnState != kNextShot && m_TurnState != kFinalShot) Report(__LINE__, "FAILED to choose a shot!");
      // The earlier selection is marked with an ID of -1 so that it no longer stands as a valid
      // shot. Only the final shot also clears the chosen index.
      if (m_pSelectedShot != nullptr) m_pSelectedShot->uShotID = -1;
      if (m_TurnState == kFinalShot) m_ChosenShotIndex = -1;
      return;
    }
    m_ChosenShotIndex = m_CandidateList[k];
  }
  if (m_ChosenShotIndex < 0 || m_ChosenShotIndex >= static_cast<int32_t>(kMaxGoodShots)) return;
  m_pSelectedShot = &m_GoodShots[m_ChosenShotIndex];
  ChooseCraftedVariant(m_pSelectedShot);
  // Copied after ChooseCraftedVariant, so that any change made through the pointer is included.
  // Being a copy, it outlives ResetShots.
  m_LastChosenShot = *m_pSelectedShot;
  if (m_pSelectedShot->IsEmpty()) Report(__LINE__, "m_pSelectedShot->EquipID!=kEquip_Nothing");
  const AIShotScore& S = m_pSelectedShot->Score;
  // What the computer chose and why, once a turn's choice is made.
  MatchFlowLog("AIShotMan: chose %s from (%.0f, %.0f) aimed at (%.0f, %.0f), %u good shots: score %.1f = damage %.1f "
               "(kills %.1f, hurt %.1f, friends %.1f, near misses %.1f) + weapon %.1f + blasted %.1f + node %.1f",
               EquipEnum::GetEquipName(m_pSelectedShot->EquipID), static_cast<double>(m_pSelectedShot->fLaunchPos[0]),
               static_cast<double>(m_pSelectedShot->fLaunchPos[1]), static_cast<double>(m_pSelectedShot->fTargetPos[0]),
               static_cast<double>(m_pSelectedShot->fTargetPos[1]), m_uNumGoodShots,
               static_cast<double>(m_pSelectedShot->fScore), static_cast<double>(S.TotalDamageScore),
               static_cast<double>(S.ZarnDiedScore), static_cast<double>(S.ZarnDamageScore),
               static_cast<double>(S.FriendlyZarnPenalty), static_cast<double>(S.NearMissScore),
               static_cast<double>(S.TotalWeaponScore), static_cast<double>(S.TotalBlastedScore),
               static_cast<double>(S.TotalNodeScore));
  // The vehicle terms are tested as a sum, so bonuses and penalties that cancel out exactly don't
  // trigger the extra log line by themselves.
  const float fVehicles =
      S.VehicleHitBonus + S.VehicleDamageScore + S.VehicleDestroyedScore + S.FriendlyVehiclePenalty;
  if (S.BarrelHitBonus != 0.0f || S.CrateHitBonus != 0.0f || S.SentryGunHitBonus != 0.0f || fVehicles != 0.0f)
    MatchFlowLog("AIShotMan: the chosen %s shot scores %.1f with the objects it hits: oil drums %.1f, crates %.1f, "
                 "sentry guns %.1f, vehicles %.1f",
                 EquipEnum::GetEquipName(m_pSelectedShot->EquipID), static_cast<double>(m_pSelectedShot->fScore),
                 static_cast<double>(S.BarrelHitBonus), static_cast<double>(S.CrateHitBonus),
                 static_cast<double>(S.SentryGunHitBonus), static_cast<double>(fVehicles));
  if (AIDebug* pDebug = AIDebug::GetInstance()) {
    pDebug->AddMarker(m_pSelectedShot->fLaunchPos[0], m_pSelectedShot->fLaunchPos[1], 255, 255, 255, 255,
                      4.0f);
    pDebug->AddMarker(m_pSelectedShot->fTargetPos[0], m_pSelectedShot->fTargetPos[1], 0, 0, 0, 255, 4.0f);
  }
}

// Applies both errors once per shot; repeated calls would otherwise pile error on error. The flag
// must be set last, because both helpers return at once when they find it set.
void AIShotMan::ApplyShotErrors(AIShot& shot) {
  if (shot.bErrorsApplied) return;
  AddPowerError(shot);
  AddAimError(shot);
  shot.bErrorsApplied = 1;
}

void AIShotMan::AddPowerError(AIShot& shot) {
  using namespace AIShotManChoiceLocal;
  const AIShotScore& T = CurrentTweaks();
  const float fMin = T.MinPowerError, fMax = T.MaxPowerError, d = shot.fTravelDistance;
  // A shot weaker than the largest possible error keeps its exact power: with a maximum of 0.10, a
  // power of 0.05 is left alone.
  if (!shot.bVariablePower || shot.bErrorsApplied || fMax > shot.fPower) return;
  float e = 0.0f;
  if (!(IsShotgun(shot.EquipID) || shot.EquipID == EquipEnum::kEquip_NinjaRope)) {
    if (!(fMin >= 0.0f)) Report(__LINE__, "m_CPUScore[uCPUCharacter].MinPowerError >= 0");
    if (!(fMax >= 0.0f)) Report(__LINE__, "m_CPUScore[uCPUCharacter].MaxPowerError >= 0");
    if (!(fMax >= fMin))
      Report(__LINE__, "m_CPUScore[uCPUCharacter].MaxPowerError >= m_CPUScore[uCPUCharacter].MinPowerError");
    // Power error grows with distance up to 300 and never falls below the minimum. With limits
    // 0.02 and 0.10 and a roll of 0.5, the base is 0.06: at 150 it becomes 0.03, and at 50 it
    // would be 0.01, so 0.02 is used.
    if (d > 300.0f) {
      e = fMax;
    } else {
      const float v = d / 300.0f * (fMin + RandomFloat() * (fMax - fMin));
      e = v > fMin ? v : fMin;
    }
  }
  // In a cavern the error always reduces power; elsewhere either sign is equally likely.
  if (RandomFloat() < 0.5f || IsCavern()) e = -e;
  const float fOld = shot.fPower;
  // The power-up command can only reach a power within 0..1.
  float fNew = fOld + e;
  fNew = fNew < 0.0f ? 0.0f : (fNew > 1.0f ? 1.0f : fNew);
  shot.fPower = fNew;
  char szLine[200];
  std::snprintf(
      szLine, sizeof(szLine),
      "[AIShotMan::AddPowerError] POWER error applied (Min %.2f -> Max %.2f): %.2f. Original: %.2f --> new: "
      "%.2f.\n",
      static_cast<double>(fMin), static_cast<double>(fMax), static_cast<double>(e), static_cast<double>(fOld),
      static_cast<double>(fNew));
  AIDebug::Print(szLine);
}

// Shifts the aim angle by a random error that shrinks with distance, then by weapon and angle
// factors, and keeps the result within the shot's angle limits. Gadget kinds that are recognised
// but not handled below get no error.
void AIShotMan::AddAimError(AIShot& shot) {
  using namespace AIShotManChoiceLocal;
  if (shot.bErrorsApplied) return;
  const int32_t iEquip = shot.EquipID;
  const uint32_t uKind = EquipEnum::GetGadgetType(iEquip);
  bool bTable = false, bApply = false;
  if (uKind == static_cast<uint32_t>(GadgetMan::kGadget_Projectile) ||
      uKind == static_cast<uint32_t>(GadgetMan::kGadget_Toss)) {
    bApply = bTable = true;
  } else if (uKind == EquipEnum::kGadget_DirectFire) {
    // A laser sight aims true.
    const GadgetMan* pGadgets = GadgetMan::GetInstance();
    // Without a gadget manager the laser sight can't be checked, and the error is applied.
    bApply = pGadgets == nullptr || !pGadgets->HasLaserSight(iEquip);
  } else if (uKind == EquipEnum::kGadget_TimedDirectFire || uKind < 1 || uKind > 22) {
    Report(__LINE__, "Invalid or unrecognised gadget type - please add the new one(s)!");
  }
  // The four named bombs are exempt on every shot, but these two shotguns only after the first
  // shot, so their first one can still miss.
  const bool bExempt =
      iEquip == EquipEnum::kEquip_BananaBomb || iEquip == EquipEnum::kEquip_HolyHandGrenade ||
      iEquip == EquipEnum::kEquip_SuperBananaBomb || iEquip == EquipEnum::kEquip_HolyMineGrenade ||
      ((iEquip == EquipEnum::kEquip_Shotgun || iEquip == EquipEnum::kEquip_TripleBarrelShotgun) &&
       m_TurnState != kFirstShot);
  if (!bApply || bExempt) {
    char szLine[120];
    std::snprintf(szLine, sizeof(szLine), "NOT applying aim error for equip '%s'\n",
                  EquipEnum::GetEquipName(iEquip));
    AIDebug::Print(szLine);
    return;
  }
  const bool bHalf = iEquip == EquipEnum::kEquip_Grenade || iEquip == EquipEnum::kEquip_ClusterBomb ||
                     iEquip == EquipEnum::kEquip_GasGrenade || iEquip == EquipEnum::kEquip_ClusterBombMk2;
  const float fOffset = shot.VehicleAngleOffset();
  // The vehicle's tilt is taken out so the angle table and limits work on the aim relative to the
  // vehicle. It is added back when the angle is stored.
  const float rel = shot.fAimAngle - fOffset;
  const AIShotScore& T = CurrentTweaks();
  const float fMin = T.MinAimError, fMax = T.MaxAimError, d = shot.fTravelDistance;
  if (!(fMin >= 0.0f)) Report(__LINE__, "m_CPUScore[uCPUCharacter].MinAimError>=0");
  if (!(fMax >= 0.0f)) Report(__LINE__, "m_CPUScore[uCPUCharacter].MaxAimError>=0");
  if (!(fMax >= fMin))
    Report(__LINE__, "m_CPUScore[uCPUCharacter].MaxAimError>=m_CPUScore[uCPUCharacter].MinAimError");
  const float e = fMin + QebLogicalRandomFloat() * (fMax - fMin);
  float err = fMin;
  // Unlike the power error, this one is largest up close. With limits 1 and 5 and a roll of 0.5, e
  // is 3: at 500 the error is 0.75 * 3 = 2.25, at 1500 it would be 0.75 and is raised to 1, and
  // beyond 2000 it is the minimum.
  if (!(d > 2000.0f)) {
    const float v = (1.0f - d / 2000.0f) * e;
    err = v > fMin ? v : fMin;
  }
  if (QebLogicalRandomFloat() < 0.5f) err = -err;
  // The halved weapons skip the angle table, so the two reductions never combine.
  if (bHalf) {
    err *= 0.5f;
  } else if (bTable) {
    static constexpr float kBounds[] = {9.0f, 16.0f, 27.0f, 36.0f, 45.0f, 54.0f, 63.0f, 72.0f, 81.0f, 900.0f};
    static constexpr float kFactors[] = {0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.6f};
    // The first bound not below the angle's size picks the factor. At 30 degrees that is 36,
    // giving 0.9; at 45 the full error applies, and flatter or steeper shots get less.
    for (uint32_t i = 0; i < 10; ++i)
      if (kBounds[i] >= std::fabs(rel)) {
        err *= kFactors[i];
        break;
      }
  }
  // Variable-power shots also receive a power error, and their aim error is cut to a fifth: 2.25
  // degrees becomes 0.45.
  if (shot.bVariablePower) err *= 0.2f;
  float fNew = rel + err;
  // For a negative angle the limits are mirrored. With limits of 10 and 80, an aim of -30 must
  // stay between -80 and -10, so the error can't push it across to the other side.
  const float lo = rel >= 0.0f ? shot.fMinAimAngle : -shot.fMaxAimAngle;
  const float hi = rel >= 0.0f ? shot.fMaxAimAngle : -shot.fMinAimAngle;
  fNew = fNew < lo ? lo : (fNew > hi ? hi : fNew);
  char szLine[240];
  std::snprintf(
      szLine, sizeof(szLine),
      "[AIShotMan::AddAimError] AIM ANGLE error applied (Min %.2f -> Max %.2f): %.2f degrees. Original: %.2f "
      "--> new: %.2f -- PLUS offset %.2f degrees.\n",
      static_cast<double>(fMin), static_cast<double>(fMax), static_cast<double>(err),
      static_cast<double>(rel), static_cast<double>(fNew), static_cast<double>(fOffset));
  AIDebug::Print(szLine);
  shot.fAimAngle = fNew + fOffset;
}

// Tells whether the good table meets the character's required count, lowest score and average. All
// three must hold, so one weak entry fails the table even when the average is high.
bool AIShotMan::HaveEnoughGoodShots() const {
  // The level is read from the shot in slot 0, with 2 used when it is negative.
  const uint32_t uLevel =
      m_GoodShots[0].uCPULevel >= 0 ? static_cast<uint32_t>(m_GoodShots[0].uCPULevel) : 2u;
  const AIShotScore& T = GetCPUScore(uLevel);
  const uint32_t n = m_uNumGoodShots;
  if (T.MinRequiredGoodShots > static_cast<float>(n)) return false;
  // An empty table has an average of 0, so it passes only if the required average is negative.
  if (n == 0) return T.MinRequiredGoodShotsAverage < 0.0f;
  for (uint32_t i = 0; i < n; ++i)
    if (m_GoodShots[i].fScore < T.MinRequiredGoodShotsMinScore) return false;
  return GetAverageGoodScore() > T.MinRequiredGoodShotsAverage;
}

float AIShotMan::GetAverageGoodScore() const {
  if (m_uNumGoodShots == 0) return 0.0f;
  float s = 0.0f;
  for (uint32_t i = 0; i < m_uNumGoodShots; ++i) s += m_GoodShots[i].fScore;
  return s / static_cast<float>(m_uNumGoodShots);
}

// Skip go counts as a good shot once stored, so this is true only when not even that was accepted.
bool AIShotMan::NoShotsFound() const {
  return m_uNumGoodShots == 0 && m_BestSacrificialShot.IsEmpty() && m_BestBadShot.IsEmpty();
}

void AIShotMan::ResetShots() {
  for (AIShot& s : m_GoodShots) s.Reset();
  m_uNumGoodShots = 0;
  // Index 0 makes the next good shot start filling the table from the first slot.
  m_WorstGoodShotIndex = 0;
  m_BestGoodShotIndex = 0;
  m_BestSacrificialShot.Reset();
  m_BestBadShot.Reset();
  // The selected shot stays (it now reads as empty) and the last chosen
  // shot keeps its copy for the shot commands.
}

// Searches the whole table regardless of the count; the sacrificial and bad shots are not looked
// at.
bool AIShotMan::IsEquipInGoodShots(int32_t iEquip) const {
  for (const AIShot& s : m_GoodShots)
    if (s.EquipID == iEquip) return true;
  return false;
}

// Returns the launch node of a selected shot that has a slam hit time, where -1 stands for no such
// time. After the first shot, or with nothing selected, the result is -1.
int32_t AIShotMan::GetChosenMeleeNode() const {
  if (m_TurnState == kFirstShot && m_pSelectedShot != nullptr && m_pSelectedShot->fSlamHitTime != -1.0f)
    return m_pSelectedShot->uLaunchStartNode;
  return -1;
}
