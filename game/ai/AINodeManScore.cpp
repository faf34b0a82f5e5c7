// The node weights of the CPU characters, the scoring passes over the node
// table, the choice of the destination and of the creature to play, and
// the senses of a place: what lies near it and the hazards of the moves
// that start from it.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/ai/AICpuCharacterFile.h"
#include "game/ai/AIDebug.h"
#include "game/ai/AIEquipPriorityList.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIInfluenceMapCell.h"
#include "game/ai/AIMan.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIShot.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AISimulationManager.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/ElectromagnetPayload.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/MinePayload.h"
#include "game/equipment/PayloadMan.h"
#include "game/equipment/SentryGunPayload.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleEnum.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/BaseCrate.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

namespace AINodeManScoreLocal {

// Only reports: callers carry on afterwards and must still return a usable value.
void Report(int32_t iLine, const char* pszExpression) { QebAssertFailed("AINodeMan", iLine, pszExpression); }

// Differences and risks at or below this count as zero. ScoreShotNode uses it to tell whether a
// place has any sudden-death risk.
constexpr float kEps = 1e-9f;

// May be null, when there is no ZarnMan for instance. The passes then fall back to default body
// sizes, 20 wide and 24 high.
Zarn* Me() {
  const ZarnMan* p = ZarnMan::GetInstance();
  return p != nullptr ? p->GetCurrentZarnEntity(-1) : nullptr;
}

// Without an AIShotMan the state reads as the first shot, so ScanProximity does not widen its
// radius as it does in a retreat.
int32_t TurnState() {
  const AIShotMan* p = AIShotMan::GetInstance();
  return p != nullptr ? p->GetTurnState() : AIShotMan::kFirstShot;
}

// A size that is not positive is replaced by the default before halving: Half(30, 20) is 15,
// Half(0, 20) is 10. With a default of 0 the result can be 0.
float Half(float f, float fDefault) { return (f > 0.0f ? f : fDefault) * 0.5f; }

}  // namespace AINodeManScoreLocal

// --- the weights ---

const char* const AINodeScore::kKeyNames[AINodeScore::kNumSlots] = {"SuddenDeathRiskScore",
                                                                    "OverheadCoverScore",
                                                                    "BuildingCoverScore",
                                                                    "DangerOfDrowningScore",
                                                                    "DangerOfDrowningMoveMaxDist",
                                                                    "DangerOfDrowningWaterLevelMaxDist",
                                                                    "DangerOfFallingScore",
                                                                    "DangerOfFallingMaxDist",
                                                                    "CloseToBarrelScore",
                                                                    "CloseToMineScore",
                                                                    "CloseToPayloadExplosionPoint",
                                                                    "CloseToObjectScore",
                                                                    "CloseToFlameScore",
                                                                    "CloseToMagnetScore",
                                                                    "CloseToTeammateScore",
                                                                    "CloseToTeammateDist",
                                                                    "ExplosionRiskScore",
                                                                    "GrenadeTrapRiskScore",
                                                                    "HealthCrateScore",
                                                                    "WeaponCrateScore",
                                                                    "UtilityCrateScore",
                                                                    "CogCrateScore",
                                                                    nullptr,
                                                                    "UnderObjectScore",
                                                                    "WaterEscapeScore",
                                                                    "PObjEscapeScore",
                                                                    "ZarnSelectTargetVisibleScore",
                                                                    "ZarnSelectTargetVisibleDist",
                                                                    "ZarnSelectTargetCloseScore",
                                                                    "ZarnSelectTargetCloseDist",
                                                                    "ZarnSelectHazardCloseScore",
                                                                    "ParachutesUsedScore",
                                                                    "JetPacksUsedScore",
                                                                    "JetPackToCrateChance",
                                                                    "VehicleUnsafeHealth",
                                                                    "VehicleUnsafeRiskPenalty",
                                                                    "VehicleUnsafeOccupantPenalty",
                                                                    "VehicleSafeHealth",
                                                                    "VehicleSafeTheftRadius",
                                                                    "VehicleSafeOccupantBonus",
                                                                    "FlyingVehicleHeightGainMax",
                                                                    "FlyingVehicleHeightGainBonus",
                                                                    "MechGlideMinDist",
                                                                    "MechGlideMaxDist",
                                                                    "MechSlamMaxDist",
                                                                    "LowAmmoPenaltyNode",
                                                                    nullptr,
                                                                    "NewVisibleTargetScore",
                                                                    "NewVisibleTargetScore_SuddenDeath",
                                                                    "NewVisibleTargetDangerDist",
                                                                    "DarksidingScore",
                                                                    "RagnavorScore",
                                                                    "RagnavorBaseScore",
                                                                    "MoveThinkingSecs",
                                                                    "MoveThinkingSecsAfterCrate",
                                                                    "MoveThinkingSecsAfterFirstShot",
                                                                    "MaxFlyStartNodes",
                                                                    "MaxFlyLandNodes"};

// Table order, with the low-ammunition and shot-node keys after the cog
// crate and the time budgets and flight limits last.
const uint8_t AINodeScore::kReadOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                           14, 15, 16, 17, 18, 19, 20, 21, 45, 47, 48, 49, 50, 51,
                                           52, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                                           36, 37, 38, 39, 40, 41, 42, 43, 44, 53, 54, 55, 56, 57};
// The byte size serves as the count because the entries are uint8_t. A wider entry type would need
// a division by the entry size.
const uint32_t AINodeScore::kNumReadKeys = sizeof(AINodeScore::kReadOrder);
// There are 58 names and two of them are null (slots 22 and 46), which leaves 56. The check covers
// the length alone, so a new key must be added to the names and the order together, and a slot
// with a null name must stay out of the order because its name is passed to ReadKey.
static_assert(sizeof(AINodeScore::kReadOrder) == 56, "every slot with a key is read once");

// Fills one record of weights per CPU level. ReadKey gets the level's own block together with the
// shared fallback block, in the order of kReadOrder.
void AINodeMan::LoadNodeScoreTweaks(const QebScript::Datum* pRoot) {
  using namespace AINodeManScoreLocal;
  // Clearing comes before the file check, so a rejected file leaves all weights at 0 and the
  // scoring terms built from them vanish. The two slots without a key keep this 0 for good.
  std::memset(m_Tweaks, 0, sizeof(m_Tweaks));
  if (!AICpuCharacterFile::CheckFile(pRoot, "AINodeMan")) return;
  const QebScript::Datum* pFallback = AICpuCharacterFile::GetFallback(pRoot);
  for (uint32_t level = 0; level < kNumCPULevels; ++level) {
    const QebScript::Datum* pBlock = AICpuCharacterFile::GetBlock(pRoot, level);
    AINodeScore& rec = m_Tweaks[level];
    for (uint32_t k = 0; k < AINodeScore::kNumReadKeys; ++k) {
      const uint32_t uSlot = AINodeScore::kReadOrder[k];
      rec[uSlot] = AICpuCharacterFile::ReadKey(pBlock, pFallback, AINodeScore::kKeyNames[uSlot]);
    }
    // ScoreCrateWalk compares this chance with a random roll, so it is held within 0 to 1: 1.4
    // becomes 1 and -0.2 becomes 0. The reference makes the clamp write back into the record.
    float& c = rec[AINodeScore::kJetPackToCrateChance];
    c = c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
  }
}

// The level is looked up again on each call, so a pass takes the reference once and keeps it for
// all its nodes. The level must be below kNumCPULevels, the number of records the loader fills.
const AINodeScore& AINodeMan::CurrentTweaks() const {
  return m_Tweaks[AICpuCharacterFile::GetCurrentLevel()];
}

// --- terms ---

float AINodeMan::GetSuddenDeathRisk(float fY) {
  // The risk falls as the place gets higher above the water and as the round time grows. It is 0
  // whenever the time or the water cannot be read.
  const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pRound == nullptr || pTurn == nullptr) return 0.0f;
  const float s = pRound->GetRoundTime();
  // A round time of exactly -1 means there is no time to work with, so no risk is given.
  if (s == -1.0f) return 0.0f;
  const float fWater = pTurn->GetWaterLevel(false);
  // A place under water counts as height 0. It gets the highest risk the current round time
  // allows, not one beyond it.
  const float h = fY - fWater > 0.0f ? fY - fWater : 0.0f;
  const int32_t iRate = static_cast<int32_t>(MatchSpec::GetWaterRiseSetting());
  // The setting is range-checked before it is used as an index. An unknown setting gives a rise of
  // 0, which ends in no risk below.
  const float fRise =
      iRate >= 0 && iRate < BaseTurnStats::kWaterRiseRate_Count ? pTurn->GetWaterRiseAmount(iRate) : 0.0f;
  // Water that does not rise never reaches the place. This also keeps the division below away from
  // zero.
  if (fRise < 1e-9f) return 0.0f;
  // The height is counted in water rises, worth 15 apiece, and the round time is added. A height
  // of 100 with a rise of 5 and a time of 60 gives 100 / 5 * 15 + 60 = 360, so the risk is 1 - 360
  // / 480 = 0.25. From 480 on it is 0.
  const float t = h / fRise * 15.0f + s;
  return t < 480.0f ? 1.0f - t / 480.0f : 0.0f;
}

// Probes fifteen columns, 3 units apart from x - 21 to x + 21, for land above the body, and
// averages them with the middle columns weighing most. The weights add up to 7.8, so even low land
// across the whole span gives no more than about 0.52 for a body of normal height.
float AINodeMan::GetOverheadCover(float x, float y, int32_t iHeight) {
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  // Without turn stats the water is placed infinitely low, so no column is ruled out as submerged.
  const float fWater = pTurn != nullptr ? pTurn->GetWaterLevel(false) : -FLT_MAX;
  const float h = static_cast<float>(iHeight);
  float fSum = 0.0f;
  for (int32_t i = 0; i < 15; ++i) {
    const float px = x - 21.0f + 3.0f * static_cast<float>(i);
    const float py = y + h;
    // The clearance: the first land above within 100 units.
    float k = -1.0f;
    // A column that starts at or below the water keeps k at -1. So does one with no land within
    // 100 units, and both then fail the k > h test and add nothing.
    if (py > fWater)
      for (int32_t d = 0; d <= 100; ++d)
        if (LandscapeCollisionMask::IsSolidAtWorld(px, py + static_cast<float>(d))) {
          k = static_cast<float>(d);
          break;
        }
    // The clearance is measured from the top of the body and must itself exceed the body height to
    // count. The column weight runs from 1 in the middle to 0.1 at the edges. With a height of 24,
    // land 40 units up adds 0.6 in the middle column and 0.06 in an outer one.
    if (k > h) fSum += (0.1f + 0.9f * (1.0f - std::fabs(x - px) / 21.0f)) * (1.0f - k / 100.0f);
  }
  const float fCover = fSum / 15.0f;
  // Both tests are negated comparisons so that a NaN is reported as well. The value is returned
  // either way.
  if (!(fCover >= 0.0f)) AINodeManScoreLocal::Report(__LINE__, "fOverheadCover >= 0");
  if (!(fCover <= 1.0f)) AINodeManScoreLocal::Report(__LINE__, "fOverheadCover <= 1");
  return fCover;
}

// Needed before terms are added, because they accumulate. Flags, dangers, closeness and path
// counts are left alone: they are the input that the passes score from.
void AINodeMan::ClearScores(AINode& n) {
  n.m_TotalScore = 0.0f;
  std::memset(&n.m_Details, 0, sizeof(n.m_Details));
}

// Turns what is stored about a node into terms. The sudden-death risk and the closeness come in as
// arguments because the callers measure them differently: ScoreNodes passes the plain risk, the
// full retreat a signed difference, and ScoreShotNode a closeness of 0.
void AINodeMan::ProximityTerms(AINode& n, float fSuddenDeath, float fDrowning, float fFalling,
                               float fCloseness, const AINodeScore& T, Zarn* pMe) const {
  using S = AINodeScore;
  // Added without a threshold, unlike the two dangers below, because the relative form of the risk
  // can be negative.
  AddTerm(n, S::kSuddenDeathRiskScore, T[S::kSuddenDeathRiskScore] * fSuddenDeath);
  if (fDrowning > 1e-9f) AddTerm(n, S::kDangerOfDrowningScore, T[S::kDangerOfDrowningScore] * fDrowning);
  if (fFalling > 1e-9f) AddTerm(n, S::kDangerOfFallingScore, T[S::kDangerOfFallingScore] * fFalling);
  const uint32_t f = n.m_ProximityFlags;
  if ((f & kProx_Barrel) != 0) AddTerm(n, S::kCloseToBarrelScore, T[S::kCloseToBarrelScore]);
  if (fCloseness > 0.0f)
    AddTerm(n, S::kCloseToPayloadExplosionPoint, T[S::kCloseToPayloadExplosionPoint] * fCloseness);
  if ((f & kProx_Mine) != 0) AddTerm(n, S::kCloseToMineScore, T[S::kCloseToMineScore]);
  if ((f & kProx_Flames) != 0) AddTerm(n, S::kCloseToFlameScore, T[S::kCloseToFlameScore]);
  // Both magnet modes share one slot and one weight with opposite signs: an attracting magnet
  // subtracts the weight, the other mode adds it.
  if ((f & kProx_MagnetOn) != 0) AddTerm(n, S::kCloseToMagnetScore, -T[S::kCloseToMagnetScore]);
  if ((f & kProx_MagnetOff) != 0) AddTerm(n, S::kCloseToMagnetScore, T[S::kCloseToMagnetScore]);
  if ((f & kProx_Zarn) != 0) {
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    Zarn* pOther =
        pZarns != nullptr && n.m_ProximityZarn >= 0 ? pZarns->GetZarnEntity(n.m_ProximityZarn) : nullptr;
    // The index was stored by an earlier scan, so the creature is looked up again and has to be in
    // play still.
    if (pOther != nullptr && pOther->IsInPlay(false, false)) {
      if (!AIMan::AreEntitiesEnemies(pOther, pMe))
        AddTerm(n, S::kCloseToTeammateScore, T[S::kCloseToTeammateScore]);
      // A neighbour whose pending damage uses up its health counts as an explosion risk, friend or
      // enemy. With 30 health and 20 + 10 pending the term applies, since equality is enough. A
      // teammate can bring this term and the teammate term together.
      const int32_t iPending = pOther->GetPendingDamage(0) + pOther->GetPendingDamage(1);
      if (pOther->GetHealth() <= iPending) AddTerm(n, S::kExplosionRiskScore, T[S::kExplosionRiskScore]);
    }
  }
}

// With bAdd the terms go into both the total and the details. Without it the details are
// overwritten and the total stays as it was.
void AINodeMan::CrateTerms(AINode& n, uint32_t uFlags, const AINodeScore& T, Zarn* pMe, bool bAdd) {
  using S = AINodeScore;
  auto put = [&](uint32_t uSlot, float f) {
    if (bAdd)
      AddTerm(n, uSlot, f);
    else
      n.m_Details[uSlot] = f;
  };
  if ((uFlags & kProx_HealthCrate) != 0) {
    float f = T[S::kHealthCrateScore];
    // Missing health is added to the weight point for point: at 60 health the crate is worth 40
    // more. At 100 or above it is worth the plain weight.
    if (pMe != nullptr && pMe->GetHealth() < 100) f += static_cast<float>(100 - pMe->GetHealth());
    put(S::kHealthCrateScore, f);
  }
  if ((uFlags & kProx_WeaponCrate) != 0) put(S::kWeaponCrateScore, T[S::kWeaponCrateScore]);
  if ((uFlags & kProx_UtilityCrate) != 0) put(S::kUtilityCrateScore, T[S::kUtilityCrateScore]);
  if ((uFlags & kProx_CogCrate) != 0) put(S::kCogCrateScore, T[S::kCogCrateScore]);
}

// The weights are per item used, so a path with two parachutes takes the parachute weight twice.
// The counts belong to the path that leads to the node and must be set before the pass.
void AINodeMan::PathTerms(AINode& n, const AINodeScore& T) {
  using S = AINodeScore;
  if (n.m_ParachutesUsed != 0)
    AddTerm(n, S::kParachutesUsedScore, T[S::kParachutesUsedScore] * static_cast<float>(n.m_ParachutesUsed));
  if (n.m_JetPacksUsed != 0)
    AddTerm(n, S::kJetPacksUsedScore, T[S::kJetPacksUsedScore] * static_cast<float>(n.m_JetPacksUsed));
}

void AINodeMan::InfluenceDanger(AINode& n, const AINodeScore& T, Zarn* pMe) const {
  const AIInfluenceMap* pMap = AIInfluenceMap::GetInstance();
  if (pMap == nullptr) return;
  const float fHalfHeight =
      pMe != nullptr ? AINodeManScoreLocal::Half(pMe->GetCollisionSize().y, 24.0f) : 12.0f;
  // The map is read half a body height below the node, or 12 units below when there is no current
  // creature.
  const uint8_t v = pMap->GetScoreAt(n.m_X, n.m_Y - fHalfHeight, 4);
  // The map value acts as a percentage: 50 gives half the weight. Zero adds no term.
  if (v > 0)
    AddTerm(n, AINodeScore::kGrenadeTrapRiskScore,
            T[AINodeScore::kGrenadeTrapRiskScore] * static_cast<float>(v) * 0.01f);
}

void AINodeMan::VehicleUnsafe(AINode& n, float x, float y, int32_t iVehicle, const AINodeScore& T,
                              Zarn* pMe) {
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  if (pVehicles == nullptr) return;
  BaseVehicle* pVehicle = iVehicle >= 0 ? pVehicles->GetVehicle(iVehicle) : nullptr;
  // A node with a vehicle index is judged for that vehicle, any other node for the creature on
  // foot. An index that yields no vehicle therefore ends in the report below, just like a missing
  // creature.
  DestructibleEntity* pSubject = iVehicle >= 0 ? static_cast<DestructibleEntity*>(pVehicle) : pMe;
  if (pSubject == nullptr) {
    AINodeManScoreLocal::Report(__LINE__, "pMe != nullptr");
    return;
  }
  const float fUnsafe = T[AINodeScore::kVehicleUnsafeHealth];
  const float fRisk = pVehicles->GetWeakVehicleDamage(pSubject, CollisionVec2{x, y}, fUnsafe);
  // Risk below 1 is ignored, and from there on the penalty grows in proportion to it: a risk of 3
  // costs three times the weight.
  if (fRisk >= 1.0f)
    AddTerm(n, AINodeScore::kVehicleUnsafeRiskPenalty, T[AINodeScore::kVehicleUnsafeRiskPenalty] * fRisk);
  // Independent of the risk above: sitting in a vehicle below the health threshold costs a flat
  // penalty wherever the node lies.
  if (pVehicle != nullptr && pVehicle->GetHealthFraction() < fUnsafe)
    AddTerm(n, AINodeScore::kVehicleUnsafeOccupantPenalty, T[AINodeScore::kVehicleUnsafeOccupantPenalty]);
}

// The result tells the caller whether VehicleSafe may still add its bonus. It is false when an
// enemy stands within the theft radius of a mobile vehicle, and the height bonus is then skipped
// as well. Without a vehicle it is true, which does no harm because VehicleSafe makes its own
// check.
bool AINodeMan::FlyingVehicleHeightGain(AINode& n, float y, int32_t iVehicle, const AINodeScore& T,
                                        Zarn* pMe) {
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  BaseVehicle* pVehicle = pVehicles != nullptr && iVehicle >= 0 ? pVehicles->GetVehicle(iVehicle) : nullptr;
  if (pVehicle == nullptr) return true;
  const int32_t iKind = static_cast<int32_t>(pVehicle->GetVehicleID());
  const CollisionVec2 at = pVehicle->GetPosition();
  if (VehicleEnum::IsMobileVehicle(iKind)) {
    // An enemy beside it could take it over.
    const float r = T[AINodeScore::kVehicleSafeTheftRadius];
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    for (int32_t i = 0; pZarns != nullptr && pMe != nullptr && i < pZarns->GetNumZarns(); ++i) {
      Zarn* p = pZarns->GetZarnEntity(i);
      if (p == nullptr || !p->IsInPlay(false, false) || !AIMan::AreEntitiesEnemies(pMe, p)) continue;
      const CollisionVec2 e = p->GetUnitPosition();
      // The distance is taken from where the vehicle is now, not from the node being scored.
      // Squares are compared to save the root, and an enemy exactly at the radius does not count.
      if ((e.x - at.x) * (e.x - at.x) + (e.y - at.y) * (e.y - at.y) < r * r) return false;
    }
  }
  const float fMax = T[AINodeScore::kFlyingVehicleHeightGainMax];
  const float fBonus = T[AINodeScore::kFlyingVehicleHeightGainBonus];
  if (iKind == kVehicle_Helicopter && fBonus > 1e-9f && fMax > 0.0f) {
    // Only climbing pays, up to fMax. With fMax 200 and a bonus of 40, a node 50 units above the
    // helicopter earns 50 / 200 * 40 = 10; a node below it earns nothing.
    const float g = std::clamp(y - at.y, 0.0f, fMax);
    if (g > 1e-9f) AddTerm(n, AINodeScore::kFlyingVehicleHeightGainBonus, g / fMax * fBonus);
  }
  return true;
}

// Works on a scratch node, so the node table is untouched. The result is 0 for anything but a
// helicopter, for no height gained, and when an enemy is close enough to take the vehicle.
float AINodeMan::GetHelicopterHeightGainTerm(float y, int32_t iVehicle) const {
  AINode n;
  n.Reset();
  ClearScores(n);
  FlyingVehicleHeightGain(n, y, iVehicle, CurrentTweaks(), AINodeManScoreLocal::Me());
  return n.m_Details[AINodeScore::kFlyingVehicleHeightGainBonus];
}

void AINodeMan::VehicleSafe(AINode& n, int32_t iVehicle, const AINodeScore& T) {
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  BaseVehicle* pVehicle = pVehicles != nullptr && iVehicle >= 0 ? pVehicles->GetVehicle(iVehicle) : nullptr;
  if (pVehicle == nullptr || pVehicle->GetHealthFraction() < T[AINodeScore::kVehicleSafeHealth]) return;
  // The bonus scales with absolute health, although the threshold above is a fraction, and shrinks
  // with the occupant's damage. Health 100, weight 0.5 and occupant damage 0.2 give 100 * 0.5 *
  // 0.8 = 40.
  AddTerm(n, AINodeScore::kVehicleSafeOccupantBonus,
          static_cast<float>(pVehicle->GetHealth()) * T[AINodeScore::kVehicleSafeOccupantBonus] *
              (1.0f - pVehicle->GetOccupantDamage()));
}

namespace AINodeManScoreLocal {

// The reach of an equipment's explosion for a creature: its half-width
// plus the payload's range, with a margin.
float ExplosionRange(int32_t iEquip, Zarn* pMe) {
  // Stays 0 when there is no payload manager or no template, so the reach is then the body's
  // half-width alone, with its margin.
  float fRange = 0.0f;
  if (PayloadMan* pPayloads = PayloadMan::GetInstance(); pPayloads != nullptr)
    if (BasePayload* pTemplate =
            pPayloads->GetPayloadTemplate(static_cast<int32_t>(EquipEnum::GetPayloadID(iEquip)));
        pTemplate != nullptr)
      fRange = pTemplate->GetExplosionRange();
  const float fHalf = pMe != nullptr ? Half(pMe->GetCollisionSize().x, 20.0f) : 10.0f;
  // A half-width of 10 and a range of 50 give (10 + 50) * 1.1 = 66. Callers divide by this value
  // or a multiple of it, so it has to be positive.
  const float r = (fHalf + fRange) * 1.1f;
  if (!(r > 0.0f)) Report(__LINE__, "ExpRange > 0.0f");
  return r;
}

// Null when there is no shot manager or no selected shot. Both users then treat it as no explosion
// at all.
const AIShot* ChosenShot() {
  const AIShotMan* p = AIShotMan::GetInstance();
  return p != nullptr ? p->GetSelectedShot() : nullptr;
}

}  // namespace AINodeManScoreLocal

// Risk from the selected shot's impact, falling in a straight line from 1 at the impact to 0 at
// twice the explosion range. Equipment that is neither a weapon, a vehicle weapon nor a static gun
// gives 0.
float AINodeMan::ExplosionRiskOf(float x, float y) const {
  using namespace AINodeManScoreLocal;
  const AIShot* pShot = ChosenShot();
  if (pShot == nullptr) return 0.0f;
  const int32_t e = pShot->EquipID;
  if (!EquipEnum::IsWeapon(e) && !EquipIsVehicleWeapon(e) && !EquipIsStaticGun(e)) return 0.0f;
  const float dx = x - pShot->fImpactPos[0], dy = y - pShot->fImpactPos[1];
  const float d = std::sqrt(dx * dx + dy * dy);
  // With a range of 66 the reach is 132, so a place 33 units from the impact has a risk of 1 - 33
  // / 132 = 0.75.
  const float r = 2.0f * ExplosionRange(e, Me());
  return d < r ? 1.0f - d / r : 0.0f;
}

// Stores on the nodes how close they lie to the blast of the selected shot. ProximityTerms turns
// the value into a score, so this has to run before a pass that is meant to count it.
void AINodeMan::MarkExplosionCloseness() {
  using namespace AINodeManScoreLocal;
  const AIShot* pShot = ChosenShot();
  if (pShot == nullptr) return;
  static const int32_t kBlastEquip[] = {EquipEnum::kEquip_Bazooka,
                                        EquipEnum::kEquip_Grenade,
                                        EquipEnum::kEquip_ClusterBomb,
                                        EquipEnum::kEquip_BananaBomb,
                                        EquipEnum::kEquip_HolyHandGrenade,
                                        EquipEnum::kEquip_Dynamite,
                                        EquipEnum::kEquip_Mine,
                                        EquipEnum::kEquip_AirStrike,
                                        EquipEnum::kEquip_HomingMissile,
                                        EquipEnum::kEquip_CarpetBomb,
                                        EquipEnum::kEquip_DodgyPhoneBattery,
                                        EquipEnum::kEquip_BazookaPie,
                                        EquipEnum::kEquip_GasGrenade,
                                        EquipEnum::kEquip_ClusterBombMk2,
                                        EquipEnum::kEquip_DemonStrike,
                                        EquipEnum::kEquip_PoisonedDynamite,
                                        EquipEnum::kEquip_HomingClustile};
  bool bBlast = false;
  for (int32_t e : kBlastEquip) bBlast = bBlast || e == pShot->EquipID;
  // A listed weapon whose shot has no creature or vehicle damage score marks nothing.
  if (!bBlast || !(pShot->Score.ZarnDamageScore > 0.0f || pShot->Score.VehicleDamageScore > 0.0f)) return;
  Zarn* pMe = Me();
  const float r = ExplosionRange(pMe != nullptr ? pMe->GetCurrentEquip() : pShot->EquipID, pMe);
  for (uint32_t i = 0; i < m_NumNodes; ++i) {
    AINode& n = m_Nodes[i];
    const float dx = n.m_X - pShot->fImpactPos[0], dy = n.m_Y - pShot->fImpactPos[1];
    const float d = std::sqrt(dx * dx + dy * dy);
    // The reach here is the plain range, half of what ExplosionRiskOf uses. Nodes at or beyond it
    // keep the closeness they already had.
    if (d < r) n.m_ExplosionCloseness = 1.0f - d / r;
  }
}

// --- passes ---

void AINodeMan::ScoreNodes() {
  // The general pass: hazards, neighbours and path costs. Flags, dangers, closeness and path
  // counts must already be on the nodes, since nothing is scanned here.
  const AINodeScore& T = CurrentTweaks();
  Zarn* pMe = AINodeManScoreLocal::Me();
  for (uint32_t i = 0; i < m_NumNodes; ++i) {
    AINode& n = m_Nodes[i];
    ClearScores(n);
    // Takes the absolute sudden-death risk at the node's height, whereas the full retreat scores
    // it relative to where the creature stands.
    ProximityTerms(n, GetSuddenDeathRisk(n.m_Y), n.m_DrowningDanger, n.m_FallingDanger,
                   n.m_ExplosionCloseness, T, pMe);
    PathTerms(n, T);
  }
}

// Weighs the explosion, the influence map and the vehicles, and leaves out the proximity, path,
// cover and crate terms that the full retreat adds. The vehicle bonus is given here without the
// theft check.
void AINodeMan::ScoreQuickRetreat() {
  MarkExplosionCloseness();
  const AINodeScore& T = CurrentTweaks();
  Zarn* pMe = AINodeManScoreLocal::Me();
  for (uint32_t i = 0; i < m_NumNodes; ++i) {
    AINode& n = m_Nodes[i];
    ClearScores(n);
    const float r = ExplosionRiskOf(n.m_X, n.m_Y);
    if (r > 0.0f) AddTerm(n, AINodeScore::kExplosionRiskScore, r * T[AINodeScore::kExplosionRiskScore]);
    InfluenceDanger(n, T, pMe);
    VehicleUnsafe(n, n.m_X, n.m_Y, n.m_VehicleIndex, T, pMe);
    VehicleSafe(n, n.m_VehicleIndex, T);
  }
}

// The widest pass. The closeness is marked first because ProximityTerms reads it from the nodes
// inside the loop.
void AINodeMan::ScoreFullRetreat() {
  MarkExplosionCloseness();
  const AINodeScore& T = CurrentTweaks();
  Zarn* pMe = AINodeManScoreLocal::Me();
  // The risk where the creature stands now is the reference that the nodes are measured against.
  // It does not change during the pass, so it is worked out once.
  const float r0 = pMe != nullptr ? GetSuddenDeathRisk(pMe->GetUnitPosition().y) : 0.0f;
  const int32_t iHeight = pMe != nullptr ? static_cast<int32_t>(pMe->GetCollisionSize().y) : 24;
  for (uint32_t i = 0; i < m_NumNodes; ++i) {
    AINode& n = m_Nodes[i];
    ClearScores(n);
    const float r1 = GetSuddenDeathRisk(n.m_Y);
    const float m = r0 > r1 ? r0 : r1;
    // The change in risk is scaled by the square of the larger risk, so it hardly matters while
    // both are small. Going from 0.5 to 0.25 gives -0.25 * 0.25 = -0.0625; going from 0.1 to 0.05
    // gives only -0.0005. A node with lower risk than the present place thus gets the opposite
    // sign to the weight.
    ProximityTerms(n, (r1 - r0) * m * m, n.m_DrowningDanger, n.m_FallingDanger, n.m_ExplosionCloseness, T,
                   pMe);
    PathTerms(n, T);
    AddTerm(n, AINodeScore::kOverheadCoverScore,
            T[AINodeScore::kOverheadCoverScore] * GetOverheadCover(n.m_X, n.m_Y, iHeight));
    if (n.m_Building != 0) AddTerm(n, AINodeScore::kBuildingCoverScore, T[AINodeScore::kBuildingCoverScore]);
    const float e = ExplosionRiskOf(n.m_X, n.m_Y);
    if (e > 0.0f) AddTerm(n, AINodeScore::kExplosionRiskScore, e * T[AINodeScore::kExplosionRiskScore]);
    InfluenceDanger(n, T, pMe);
    VehicleUnsafe(n, n.m_X, n.m_Y, n.m_VehicleIndex, T, pMe);
    // The height test runs first because its result decides whether the vehicle's safety bonus is
    // allowed.
    if (FlyingVehicleHeightGain(n, n.m_Y, n.m_VehicleIndex, T, pMe)) VehicleSafe(n, n.m_VehicleIndex, T);
    CrateTerms(n, n.m_ProximityFlags, T, pMe, true);
  }
}

// Scores nodes by the crates at them and along the path to them, less or more the path costs. It
// then decides once for the whole table whether nodes reached with a jet pack may keep their
// totals.
void AINodeMan::ScoreCrateWalk() {
  const AINodeScore& T = CurrentTweaks();
  Zarn* pMe = AINodeManScoreLocal::Me();
  bool bWithJetPack = false, bWithout = false;
  // Sized for a full table, so m_NumNodes must not exceed kMaxNodes.
  bool bCratePath[kMaxNodes];
  for (uint32_t i = 0; i < m_NumNodes; ++i) {
    AINode& n = m_Nodes[i];
    ClearScores(n);
    CrateTerms(n, n.m_ProximityFlags, T, pMe, true);
    PathTerms(n, T);
    // The crates on the way there.
    AINode sum;
    std::memset(&sum.m_Details, 0, sizeof(sum.m_Details));
    sum.m_TotalScore = 0.0f;
    uint32_t uGuard = 0;
    // Starts at the parent because the node's own crates were counted above. The walk ends where a
    // parent index names no node, and the guard stops it if the parent links should form a loop.
    for (int32_t a = n.m_Parent; GetNode(a) != nullptr && uGuard <= kMaxNodes;
         a = m_Nodes[a].m_Parent, ++uGuard) {
      AINode one;
      std::memset(&one.m_Details, 0, sizeof(one.m_Details));
      one.m_TotalScore = 0.0f;
      CrateTerms(one, m_Nodes[a].m_ProximityFlags, T, pMe, true);
      // Details are overwritten while totals add up. Two weapon crates of 30 on the way raise the
      // total by 60, but the detail shows 30, taken from the crate nearest the start of the path.
      for (uint32_t s : {AINodeScore::kHealthCrateScore, AINodeScore::kWeaponCrateScore,
                         AINodeScore::kUtilityCrateScore, AINodeScore::kCogCrateScore})
        if (one.m_Details[s] != 0.0f) n.m_Details[s] = one.m_Details[s];
      sum.m_TotalScore += one.m_TotalScore;
    }
    bCratePath[i] = false;
    if (sum.m_TotalScore > 0.0f) {
      n.m_TotalScore += sum.m_TotalScore;
      bCratePath[i] = true;
    }
    // A positive total from the node alone also makes it a crate path. The two flags then note
    // whether such paths exist with and without a jet pack.
    if (n.m_TotalScore > 0.0f) bCratePath[i] = true;
    if (bCratePath[i]) (n.m_JetPacksUsed != 0 ? bWithJetPack : bWithout) = true;
  }
  // With no crate path that needs a jet pack, there is nothing to allow or forbid.
  if (!bWithJetPack) return;
  bool bZero = true;
  // One crate path that works without a jet pack is enough to rule the jet pack out, and no random
  // number is drawn then.
  if (bWithout) {
    AIDebug::Trace("[ScoreCrateWalk] NOT allowing jet pack this time. (found a crate without one)\n");
  } else {
    AIInfluenceMap* pMap = AIInfluenceMap::GetInstance();
    // Without the map the roll is 1. The chance is clamped to at most 1 and the test is a strict
    // less-than, so the jet pack is then refused. With a chance of 0.3, a roll of 0.25 allows it
    // and 0.3 does not.
    const float fRoll = pMap != nullptr ? pMap->GetRandomFloat() : 1.0f;
    const float fChance = T[AINodeScore::kJetPackToCrateChance];
    bZero = !(fRoll < fChance);
    AIDebug::Trace(bZero ? "[ScoreCrateWalk] NOT allowing jet pack this time. (chance: %.3f; roll: %.3f)\n"
                         : "[ScoreCrateWalk] Allowing jet pack this time. (chance: %.3f; roll: %.3f)\n",
                   static_cast<double>(fChance), static_cast<double>(fRoll));
  }
  // The refusal covers all nodes whose path uses a jet pack, not just those that lead to crates.
  // Their details stay as they were.
  if (bZero)
    for (uint32_t i = 0; i < m_NumNodes; ++i)
      if (m_Nodes[i].m_JetPacksUsed != 0) m_Nodes[i].m_TotalScore = 0.0f;
}

// Writes the non-zero details as a comma-separated list and leaves the text terminated for any
// buffer of at least one byte. Null details give an empty string.
void AINodeMan::FormatScoreDetails(const float* pDetails, char* pszOut, uint32_t uSize) {
  if (pszOut == nullptr || uSize == 0) return;
  pszOut[0] = '\0';
  uint32_t uUsed = 0;
  for (uint32_t s = 0; pDetails != nullptr && s < AINodeScore::kNumSlots && uUsed + 1 < uSize; ++s) {
    if (pDetails[s] == 0.0f) continue;
    const char* pszKey = AINodeScore::kKeyNames[s] != nullptr ? AINodeScore::kKeyNames[s] : "(none)";
    const int iWritten = std::snprintf(pszOut + uUsed, uSize - uUsed, "%s%s %.2f", uUsed == 0 ? "" : ", ",
                                       pszKey, static_cast<double>(pDetails[s]));
    if (iWritten < 0) break;
    // snprintf returns the length the text would have needed, so uUsed can pass uSize when the
    // text is cut. In a buffer of 20, "HealthCrateScore 25.00" needs 22 characters: 19 are stored
    // and the loop condition then ends the walk before pszOut + uUsed is used again.
    uUsed += static_cast<uint32_t>(iWritten);
  }
  if (uUsed >= uSize) pszOut[uSize - 1] = '\0';
}

// Picks the highest total. Node 0 is the starting candidate whatever its kind; the others must be
// of a ground kind and strictly better, so a tie goes to the lower index.
int32_t AINodeMan::ChooseDestinationNode() const {
  if (m_NumNodes == 0) {
    // The 0 returned here does not name a node, so a caller with an empty table must not use it as
    // an index.
    AINodeManScoreLocal::Report(__LINE__, "m_NumNodes > 0");
    return 0;
  }
  int32_t iBest = 0;
  float fBest = m_Nodes[0].m_TotalScore;
  for (uint32_t i = 1; i < m_NumNodes; ++i)
    if (IsGroundKind(m_Nodes[i].m_Kind) && m_Nodes[i].m_TotalScore > fBest) {
      fBest = m_Nodes[i].m_TotalScore;
      iBest = static_cast<int32_t>(i);
    }
  if (AIDebug* pDebug = AIDebug::GetInstance(); pDebug != nullptr) {
    pDebug->ClearMarkers();
    pDebug->AddMarker(m_Nodes[iBest].m_X, m_Nodes[iBest].m_Y, 255, 255, 255, 255, 10.0f);
    if (AIMan::IsDebugVerbose()) {
      AIDebug::Trace("\n---\nDESTINATION NODE %d -- SCORE DETAILS:\n", iBest);
      for (uint32_t s = 0; s < AINodeScore::kNumSlots; ++s)
        if (m_Nodes[iBest].m_Details[s] != 0.0f)
          AIDebug::Trace("%s: %.3f\n",
                         AINodeScore::kKeyNames[s] != nullptr ? AINodeScore::kKeyNames[s] : "(none)",
                         static_cast<double>(m_Nodes[iBest].m_Details[s]));
      AIDebug::Trace("\n---\n");
    }
  }
  return iBest;
}

// Adds flat weights, not graded by distance. The distance written to d is not used. The creature
// must not be null.
float AINodeMan::ZarnSelectTerms(Zarn* k) const {
  // The creature-select terms of a creature: a target near it, and
  // anything of note around it.
  const AINodeScore& T = CurrentTweaks();
  const AIShotMan* pShots = AIShotMan::GetInstance();
  float f = 0.0f;
  const CollisionVec2 at = k->GetUnitPosition();
  float d = 0.0f;
  if (pShots != nullptr &&
      pShots->FindVisibleTarget(at.x, at.y, d, T[AINodeScore::kZarnSelectTargetVisibleDist]))
    f += T[AINodeScore::kZarnSelectTargetVisibleScore];
  if (pShots != nullptr &&
      pShots->FindNearestTarget(at.x, at.y, d, T[AINodeScore::kZarnSelectTargetCloseDist]))
    f += T[AINodeScore::kZarnSelectTargetCloseScore];
  uint32_t uFlags = 0;
  int32_t iZarn = -1;
  // A radius of 0 skips the search for creatures and vehicles, and the crate-range flag looks for
  // crates at drum distance instead of underfoot. Whatever number of things is found, the weight
  // below is added once.
  ScanProximity(at.x, at.y, 0.0f, true, uFlags, iZarn, -1);
  if (uFlags != 0) f += T[AINodeScore::kZarnSelectHazardCloseScore];
  return f;
}

// Returns an index within the team, not a ZarnMan index. The creature itself is the first
// candidate, so it is the answer when the others cannot be examined or none scores as well. A null
// creature gives 0.
int32_t AINodeMan::ChooseSwitchMember(Zarn* pZarn) const {
  if (pZarn == nullptr) return 0;
  auto score = [&](Zarn* k) { return ZarnSelectTerms(k); };
  int32_t aBest[8];
  uint32_t nBest = 1;
  aBest[0] = pZarn->GetIndexInTeam();
  float fBest = score(pZarn);
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  const int32_t iTeam = pZarn->GetTeamIndex();
  AIShotMan* pMutableShots = AIShotMan::GetInstance();
  if (pTeams != nullptr && pZarns != nullptr && iTeam >= 0 && MatchSpec::IsAlive() &&
      pMutableShots != nullptr && pMutableShots->BuildTargets(pZarn)) {
    const int32_t n = static_cast<int32_t>(MatchSpec::GetNumZarns(static_cast<uint32_t>(iTeam)));
    const int32_t c = aBest[0];
    for (int32_t k = 1; k < n && n > 0; ++k) {
      // Walks the rest of the team in turn order, starting after the creature itself and wrapping
      // round: with four members and c = 2 the order is 3, 0, 1. A negative index is treated as 0.
      const int32_t u = ((c < 0 ? 0 : c) + k) % n;
      if (!pTeams->CanSelectUnit(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(u))) continue;
      Zarn* pOther =
          pZarns->GetZarnEntity(pTeams->GetZarnIndex(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(u)));
      if (pOther == nullptr || pOther == pZarn || pOther->GetTeamIndex() != iTeam) continue;
      const float f = score(pOther);
      // Equal scores are collected for a random pick. The list holds eight, and further ties are
      // dropped. A clearly better score below starts the list again.
      if (std::fabs(f - fBest) <= 1e-9f) {
        if (nBest < 8) aBest[nBest++] = u;
      } else if (f > fBest) {
        fBest = f;
        aBest[0] = u;
        nBest = 1;
      }
    }
  }
  if (nBest == 1) return aBest[0];
  AIInfluenceMap* pMap = AIInfluenceMap::GetInstance();
  // A random number is drawn only for a real tie. Without the map the first of the tied members is
  // taken.
  return aBest[(pMap != nullptr ? pMap->GetRandomInt() : 0u) % nBest];
}

// Scores the place a shot is launched from, with extra terms for certain equipment, and writes the
// result into the shot. It works on a copy of the launch node, so the table keeps its scores.
void AINodeMan::ScoreShotNode(AIShot& shot) const {
  using S = AINodeScore;
  const AINodeScore& T = CurrentTweaks();
  Zarn* pMe = AINodeManScoreLocal::Me();
  shot.uCPULevel = static_cast<int32_t>(AICpuCharacterFile::GetCurrentLevel());
  const AINode* pNode = GetNode(shot.uLaunchStartNode);
  AINode n;
  n.Reset();
  // The copy brings along the path counts, dangers, building and vehicle of the node. A shot
  // without a launch node goes on with the reset values. The scores are cleared after the copy so
  // that the node's old terms do not leak in.
  if (pNode != nullptr) n = *pNode;
  ClearScores(n);
  const float lx = shot.fLaunchPos[0], ly = shot.fLaunchPos[1];
  n.m_X = lx;
  n.m_Y = ly;
  // What lies around the launch position, in the real world.
  const float fHalfWidth =
      pMe != nullptr ? AINodeManScoreLocal::Half(pMe->GetCollisionSize().x, 20.0f) : 10.0f;
  // The search radius is at least 4.5 half-widths: with a half-width of 10 and a teammate distance
  // of 30 it is 45.
  const float fRadius =
      4.5f * fHalfWidth > T[S::kCloseToTeammateDist] ? 4.5f * fHalfWidth : T[S::kCloseToTeammateDist];
  uint32_t uFlags = 0;
  int32_t iZarn = -1;
  ScanProximity(lx, ly, fRadius, false, uFlags, iZarn, -1);
  n.m_ProximityFlags = uFlags;
  n.m_ProximityZarn = iZarn;
  const int32_t iTeam = pMe != nullptr ? pMe->GetTeamIndex() : -1;
  const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  const float H = pRound != nullptr && iTeam >= 0 ? static_cast<float>(pRound->GetTeamHealth(iTeam)) : 0.0f;
  const float E = iTeam >= 0 ? AIMan::GetEnemyTeamsHealth(iTeam) : 0.0f;
  // Same relative form as in ScoreFullRetreat: the launch position is compared with where the
  // creature stands now, and equal heights cancel out.
  const float r0 = GetSuddenDeathRisk(pMe != nullptr ? pMe->GetUnitPosition().y : ly),
              r1 = GetSuddenDeathRisk(ly);
  const float rMax = r0 > r1 ? r0 : r1;
  ProximityTerms(n, (r1 - r0) * rMax * rMax, n.m_DrowningDanger, n.m_FallingDanger, 0.0f, T, pMe);
  PathTerms(n, T);
  // The crate flags found around the launch position are merged with those the shot carries, so a
  // kind of crate present in both is counted once.
  CrateTerms(n, uFlags | shot.uNodeCrateFlags, T, pMe, true);
  // Low ammunition.
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams != nullptr && iTeam >= 0) {
    const float f = AIEquipPriorityList::GetLowAmmoFactor(
        pTeams->GetAmmo(static_cast<uint32_t>(iTeam), shot.EquipID), r1, H, E);
    // The term is expected to be zero or negative. A positive one is reported and still added.
    const float fTerm = f * T[S::kLowAmmoPenaltyNode];
    if (fTerm > 0.0f) AINodeManScoreLocal::Report(__LINE__, "pScore->LowAmmoPenalty <= 0");
    AddTerm(n, S::kLowAmmoPenaltyNode, fTerm);
  }
  // A target that the node cannot see but the launch position can.
  if (pNode != nullptr) {
    const AIShotMan* pShots = AIShotMan::GetInstance();
    float d = 0.0f;
    // Both searches write d, and the second has to come last: the distance used below is the one
    // from the launch position.
    if (pShots != nullptr && !pShots->FindVisibleTarget(pNode->m_X, pNode->m_Y, d, FLT_MAX) &&
        pShots->FindVisibleTarget(lx, ly, d, FLT_MAX)) {
      const float fDangerDist = T[S::kNewVisibleTargetDangerDist];
      float f = 1.0f;
      // A new target pays less the closer it is: at 50 units with a danger distance of 200 the
      // weight is multiplied by 0.25. From the danger distance on it counts in full, as it does
      // when that distance is 0.
      if (fDangerDist > 0.0f) f = std::clamp(d / fDangerDist, 0.0f, 1.0f);
      // Any sudden-death risk at the launch position switches to the sudden-death weight and its
      // own detail slot.
      const uint32_t uSlot =
          r1 > AINodeManScoreLocal::kEps ? S::kNewVisibleTargetScore_SuddenDeath : S::kNewVisibleTargetScore;
      AddTerm(n, uSlot, T[uSlot] * f);
    }
  }
  switch (shot.EquipID) {
    case EquipEnum::kEquip_BlowTorch:
    case EquipEnum::kEquip_FullBlowTorch: {
      // Digging pays where the land is dense.
      const AIInfluenceMap* pMap = AIInfluenceMap::GetInstance();
      const float v =
          pMap != nullptr
              ? static_cast<float>(pMap->GetScoreAt(lx, ly, AIInfluenceMapCell::kScore_LandDensity))
              : 0.0f;
      const float fDark = T[S::kDarksidingScore] * v * 0.01f;
      // The detail is written directly and kept whatever the shot, while the total takes it
      // multiplied by bDigShot, so a shot with 0 there shows the term without being paid for it. A
      // density of 80 and a weight of 50 give 40.
      n.m_Details[S::kDarksidingScore] = fDark;
      n.m_TotalScore += static_cast<float>(shot.bDigShot) * fDark;
      break;
    }
    case EquipEnum::kEquip_Teleport: {
      // Teammates crowding the destination.
      const ZarnMan* pZarns = ZarnMan::GetInstance();
      const float tx = shot.fTargetPos[0], ty = shot.fTargetPos[1];
      const float fDist = T[S::kCloseToTeammateDist];
      for (int32_t i = 0; pZarns != nullptr && pMe != nullptr && i < pZarns->GetNumZarns(); ++i) {
        Zarn* p = pZarns->GetZarnEntity(i);
        if (p == nullptr || p == pMe || !p->IsInPlay(false, false) || AIMan::AreEntitiesEnemies(pMe, p))
          continue;
        const CollisionVec2 at = p->GetUnitPosition();
        // Measured from the destination, not the launch position, and added once per teammate, so
        // two teammates within the distance double the term. It comes on top of the term for a
        // teammate near the launch position.
        if ((at.x - tx) * (at.x - tx) + (at.y - ty) * (at.y - ty) <= fDist * fDist)
          AddTerm(n, S::kCloseToTeammateScore, T[S::kCloseToTeammateScore]);
      }
      break;
    }
    case EquipEnum::kEquip_Ragnavor: {
      // Our side's creatures with land above them are safe from it.
      uint32_t nOurs = 0, nCovered = 0;
      const ZarnMan* pZarns = ZarnMan::GetInstance();
      for (int32_t i = 0; pZarns != nullptr && i < pZarns->GetNumZarns(); ++i) {
        Zarn* p = pZarns->GetZarnEntity(i);
        if (p == nullptr || !p->IsInPlay(false, false) || AIMan::AreEntitiesEnemies(pMe, p)) continue;
        ++nOurs;
        const CollisionVec2 at = p->GetUnitPosition();
        // Looks for land from 1 to 100 units above the creature. The first hit settles it, so a
        // creature is counted as covered once.
        for (float y = at.y + 1.0f; y <= at.y + 100.0f; y += 1.0f)
          if (LandscapeCollisionMask::IsSolidAtWorld(at.x, y)) {
            ++nCovered;
            break;
          }
      }
      float f = nOurs > 0 ? static_cast<float>(nCovered) / static_cast<float>(nOurs) : 0.0f;
      // With nobody covered the base weight stands in for the share, so the term does not drop to
      // 0 just for lack of cover.
      if (f == 0.0f) f = T[S::kRagnavorBaseScore];
      // Scaled by how far the enemies' health outweighs ours. With 300 against 150 and half our
      // creatures covered the factor is 2 * 0.5 = 1. A team health of 0 gives 0 instead of a
      // division by zero.
      AddTerm(n, S::kRagnavorScore, (H > 0.0f ? E / H : 0.0f) * f * T[S::kRagnavorScore]);
      break;
    }
    case EquipEnum::kEquip_ZarnSelect:
    case EquipEnum::kEquip_ZarnSelectAdv:
      // Goes into the total only, so the copied details do not add up to the total for these
      // shots.
      if (shot.pTarget != nullptr) n.m_TotalScore += ZarnSelectTerms(shot.pTarget);
      break;
    case EquipEnum::kEquip_SkipGo: {
      // Ending the turn here is judged with the cover, influence and vehicle terms of the full
      // retreat, at the launch position.
      const int32_t iHeight = pMe != nullptr ? static_cast<int32_t>(pMe->GetCollisionSize().y) : 24;
      AddTerm(n, S::kOverheadCoverScore, T[S::kOverheadCoverScore] * GetOverheadCover(lx, ly, iHeight));
      if (n.m_Building != 0) AddTerm(n, S::kBuildingCoverScore, T[S::kBuildingCoverScore]);
      InfluenceDanger(n, T, pMe);
      VehicleUnsafe(n, lx, ly, n.m_VehicleIndex, T, pMe);
      if (FlyingVehicleHeightGain(n, ly, n.m_VehicleIndex, T, pMe)) VehicleSafe(n, n.m_VehicleIndex, T);
      break;
    }
    default:
      break;
  }
  // Details are copied slot by slot, so the shot's array must follow the slot order of
  // AINodeScore.
  for (uint32_t i = 0; i < AIShot::kNumNodeScoreDetails; ++i) shot.NodeScoreDetails[i] = n.m_Details[i];
  shot.Score.TotalNodeScore = n.m_TotalScore;
  // Replaces whatever score the shot had, so other contributions must be added after this call.
  shot.fScore = n.m_TotalScore;
}

// Reads what the last scoring pass left behind and computes nothing, so it is 0 for a cleared node
// as well as for an invalid index. The slot can also hold the term for a neighbour about to die.
float AINodeMan::GetExplosionRiskScore(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_Details[AINodeScore::kExplosionRiskScore] : 0.0f;
}

// The value comes from InfluenceDanger, which the two retreat passes call. After ScoreNodes or
// ScoreCrateWalk it is 0.
float AINodeMan::GetGrenadeTrapRiskScore(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_Details[AINodeScore::kGrenadeTrapRiskScore] : 0.0f;
}

// --- senses ---

namespace AINodeManScoreLocal {

// A magnet's mode byte: it attracts.
bool IsMagnetModeSet(PhysicsEntity* pEntity) {
  // The class is checked before the cast, so null or another kind of entity reads as not
  // attracting.
  return pEntity != nullptr && pEntity->GetClass()->IsKindOf(&ElectromagnetPayload::c_class) &&
         static_cast<ElectromagnetPayload*>(pEntity)->IsAttract();
}

// The radius of the magnet's field now: none once it has gone quiet.
float CurrentFieldRadius(PhysicsEntity* pEntity) {
  // The cast is unchecked. The entity must have passed IsMagnetModeSet first, as it has in
  // ScanProximity.
  const auto* p = static_cast<ElectromagnetPayload*>(pEntity);
  return p->IsActive() ? p->GetTuning().m_MaxRange : 0.0f;
}

}  // namespace AINodeManScoreLocal

// Maps an entity to a single proximity flag, or 0 for one to be ignored. iZarn is set for
// creatures and occupied vehicles and is -1 otherwise. iMyAlliance is a cache owned by the caller:
// it must start as kAllianceUnread and be passed on unchanged.
uint32_t AINodeMan::ClassifyProximityEntity(PhysicsEntity* pEntity, int32_t& iZarn, int32_t& iMyAlliance) {
  iZarn = -1;
  if (pEntity == nullptr) return 0;
  switch (pEntity->getTaskType()) {
    case TaskType_Zarn: {
      if (!pEntity->GetClass()->IsKindOf(&Zarn::c_class)) return 0;
      Zarn* p = static_cast<Zarn*>(pEntity);
      // The creature whose turn it is must not count as its own neighbour.
      if (p->IsCurrent()) return 0;
      iZarn = p->GetZarnIndex();
      return kProx_Zarn;
    }
    case TaskType_Mine:
      return kProx_Mine;
    case TaskType_Crate: {
      const int32_t iAlliance = pEntity->GetAlliance();
      // Looked up at the first crate and kept for the rest of the scan. If it cannot be read it
      // becomes -1, which also ends the lookups.
      if (iMyAlliance == kAllianceUnread) {
        const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
        iMyAlliance = pTurn != nullptr && MatchSpec::IsAlive()
                          ? MatchSpec::GetTeamAlliance(pTurn->GetCurrentTeamIndex())
                          : -1;
      }
      // A crate that belongs to another alliance is reported as a drum, so it is scored as a
      // hazard and not as something to collect. An alliance of -1 is taken as nobody's, and the
      // crate's kind decides.
      if (iAlliance != -1 && iAlliance != iMyAlliance) return kProx_Barrel;
      if (!pEntity->GetClass()->IsKindOf(&BaseCrate::c_class)) return 0;
      switch (static_cast<BaseCrate*>(pEntity)->GetKind()) {
        case 1:
          return kProx_WeaponCrate;
        case 2:
          return kProx_UtilityCrate;
        case 3:
          return kProx_HealthCrate;
        case 4:
          return kProx_CogCrate;
        case 5:
          return kProx_VehicleCrate;
        default:
          return 0;
      }
    }
    case TaskType_OilDrum:
      return kProx_Barrel;
    case TaskType_SentryGun:
      return kProx_SentryGun;
    case TaskType_Electromagnet:
      return AINodeManScoreLocal::IsMagnetModeSet(pEntity) ? kProx_MagnetOn : kProx_MagnetOff;
    case TaskType_Dynamite:
      return kProx_Dynamite;
    case TaskType_Flames:
    case TaskType_BarrelFlames:
      return kProx_Flames;
    case TaskType_Vehicle:
    case TaskType_StaticGun: {
      BaseVehicle* pVehicle = nullptr;
      if (pEntity->GetClass()->IsKindOf(&VehiclePart::c_class))
        pVehicle = static_cast<VehiclePart*>(pEntity)->GetVehicle();
      // An entity that is not a vehicle part, or has no vehicle behind it, is also reported as an
      // empty vehicle.
      if (pVehicle == nullptr || !pVehicle->HasOccupantZarn()) return kProx_EmptyVehicle;
      Zarn* pOccupant = pVehicle->GetOccupant();
      // The current creature's own vehicle is ignored, just as the creature itself is.
      if (pOccupant != nullptr && pOccupant->IsCurrent()) return 0;
      iZarn = pVehicle->GetOccupantIndex();
      return kProx_OtherVehicle;
    }
    default:
      return 0;
  }
}

namespace AINodeManScoreLocal {

// The template is shared data of the payload kind, not a thrown payload. Null without a payload
// manager.
BasePayload* PayloadTemplate(int32_t iEquip) {
  PayloadMan* p = PayloadMan::GetInstance();
  return p != nullptr ? p->GetPayloadTemplate(static_cast<int32_t>(EquipEnum::GetPayloadID(iEquip))) : nullptr;
}

float PayloadRange(int32_t iEquip) {
  PayloadMan* p = PayloadMan::GetInstance();
  return p != nullptr ? p->GetExplosionRange(iEquip) : 0.0f;
}

// The field radius of the thrown electromagnet's kind.
float MagnetFieldRadius() {
  BasePayload* t = PayloadTemplate(EquipEnum::kEquip_Electromagnet);
  // Without a template of the right class the field adds no range, and the magnet search shrinks
  // to the body margin.
  if (t == nullptr || !t->GetClass()->IsKindOf(&ElectromagnetPayload::c_class)) return 0.0f;
  return static_cast<ElectromagnetPayload*>(t)->GetTuning().m_MaxRange;
}

}  // namespace AINodeManScoreLocal

// Gathers the flags around a point in one world: the main one for iSimID -1, otherwise that of the
// simulation. It takes crates first, then hazards by type, then the nearest-at-hand creature or
// vehicle. iZarn is set by the last step alone.
void AINodeMan::ScanProximity(float x, float y, float fRadius, bool bCrateRange, uint32_t& uFlags,
                              int32_t& iZarn, int32_t iSimID) const {
  using namespace AINodeManScoreLocal;
  uFlags = 0;
  iZarn = -1;
  PhysicsMan* pPhys = nullptr;
  Zarn* pSubject = nullptr;
  if (iSimID == -1) {
    pPhys = PhysicsMan::GetMainInstance();
    pSubject = Me();
  } else if (AISimulationManager* pSims = AISimulationManager::GetInstance(); pSims != nullptr) {
    pPhys = pSims->GetSimPhysicsMan(iSimID);
    pSubject = pSims->GetCurrentZarn(iSimID);
  }
  // The outputs were reset above, so an unknown simulation gives no flags and a creature index of
  // -1.
  if (pPhys == nullptr) return;
  const CollisionVec2 at{x, y};
  int32_t iMyAlliance = kAllianceUnread;
  // 2. Crates underfoot.
  int32_t iIgnored = -1;
  if (!bCrateRange) {
    int32_t iList = 0;
    uint32_t uSlot = 0;
    for (PhysicsEntity* p = pPhys->GetFirstEntityInRange(at, 20.0f, 1u << TaskType_Crate, &iList, &uSlot);
         p != nullptr; p = pPhys->GetNextEntityInRange(at, 20.0f, 1u << TaskType_Crate, &iList, &uSlot)) {
      const CollisionVec2 c = p->GetPosition();
      // The 20-unit search is only a first sieve. A crate counts as underfoot when x lies within
      // half its width: one 16 wide reaches 8 units to either side.
      if (std::fabs(c.x - x) <= Half(p->GetCollisionSize().x, 0.0f)) {
        int32_t iUnused = -1;
        uFlags |= ClassifyProximityEntity(p, iUnused, iMyAlliance);
        // The first crate underfoot is remembered by its collision ID and handed to the sentry-gun
        // test below.
        if (iIgnored == -1) iIgnored = p->GetCollisionID(0);
      }
    }
  }
  // 3. Hazards by type, each within its own range.
  const float fSize = pSubject != nullptr ? 1.1f * Half(pSubject->GetCollisionSize().x, 20.0f) : 0.0f;
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  // Without a mine or gun kind of any reach nothing is armed: those types
  // are skipped.
  const float fArmed = pPayloads != nullptr && pPayloads->PeekMaxArmedRadius() > 0.0f
                           ? pPayloads->PeekMaxArmedRadius()
                           : FLT_MAX;
  // uBit: the one flag every counted entity of the type adds (0 when it
  // differs between entities, as crates' do).
  struct TypeRange {
    int32_t iType;
    float fRange;
    uint32_t uBit;
  };
  const float fFlames =
      PayloadRange(EquipEnum::kEquip_StaticFlameThrower) > PayloadRange(EquipEnum::kEquip_FlameThrower)
          ? PayloadRange(EquipEnum::kEquip_StaticFlameThrower)
          : PayloadRange(EquipEnum::kEquip_FlameThrower);
  // Marks a type that is not to be searched, not an unlimited range. The loop skips such entries,
  // which happens to all types when there is no subject.
  const float fInf = FLT_MAX;
  // The subject's half-width with its margin widens the ranges. For a creature 20 wide it is 11,
  // so an armed radius of 60 is searched to 71, and a drum range of 50 to (50 + 11) * 1.5 = 91.5.
  const TypeRange kTypes[] = {
      {TaskType_Mine, pSubject != nullptr && fArmed != fInf ? fArmed + fSize : fInf, kProx_Mine},
      {TaskType_OilDrum,
       pSubject != nullptr ? (PayloadRange(EquipEnum::kEquip_OilBarrel) + fSize) * 1.5f : fInf, kProx_Barrel},
      {TaskType_Flames, pSubject != nullptr ? fFlames + fSize : fInf, kProx_Flames},
      {TaskType_BarrelFlames, pSubject != nullptr ? fFlames + fSize : fInf, kProx_Flames},
      {TaskType_Dynamite, pSubject != nullptr ? PayloadRange(EquipEnum::kEquip_Dynamite) + fSize : fInf,
       kProx_Dynamite},
      {TaskType_SentryGun, pSubject != nullptr && fArmed != fInf ? fArmed + fSize : fInf, kProx_SentryGun},
      {TaskType_Electromagnet, pSubject != nullptr ? MagnetFieldRadius() + fSize : fInf, kProx_MagnetOn},
      {TaskType_Crate,
       bCrateRange && pSubject != nullptr ? (PayloadRange(EquipEnum::kEquip_OilBarrel) + fSize) * 1.5f : fInf,
       0u},
  };
  for (const TypeRange& t : kTypes) {
    if (t.fRange == FLT_MAX) continue;
    // The flags are a union: a type whose entities all add the same bit
    // needs one witness, so its walk ends at the first entity that counts,
    // and a bit already set (a crate of another alliance underfoot is a
    // drum; flames and barrel flames share theirs) needs no walk at all.
    if (t.uBit != 0 && (uFlags & t.uBit) != 0) continue;
    // These two hold the position of the walk. They start at 0 and go unchanged from call to call,
    // along with the same range and mask.
    int32_t iList = 0;
    uint32_t uSlot = 0;
    const uint32_t uMask = 1u << t.iType;
    for (PhysicsEntity* p = pPhys->GetFirstEntityInRange(at, t.fRange, uMask, &iList, &uSlot); p != nullptr;
         p = pPhys->GetNextEntityInRange(at, t.fRange, uMask, &iList, &uSlot)) {
      if (t.iType == TaskType_Mine) {
        // The range comes from the largest armed radius of all kinds, so a mine found here may
        // well be too small to matter. Its own test decides for this subject at this point.
        if (!p->GetClass()->IsKindOf(&MinePayload::c_class) ||
            !static_cast<MinePayload*>(p)->WouldTrigger(pSubject, CollisionVec2{x, y}))
          continue;
      }
      if (t.iType == TaskType_SentryGun) {
        // Only a gun that would fire at the subject standing there.
        if (!p->GetClass()->IsKindOf(&SentryGunPayload::c_class) ||
            !static_cast<SentryGunPayload*>(p)->CanShootPoint(at, pSubject->GetAlliance(), iIgnored))
          continue;
      }
      if (t.iType == TaskType_Electromagnet) {
        // Only an attracting magnet counts, and only from outside its field.
        if (!IsMagnetModeSet(p)) continue;
        const CollisionVec2 m = p->GetPosition();
        const float r = CurrentFieldRadius(p);
        if ((m.x - x) * (m.x - x) + (m.y - y) * (m.y - y) <= r * r) continue;
      }
      int32_t iUnused = -1;
      uFlags |= ClassifyProximityEntity(p, iUnused, iMyAlliance);
      // Crates have no common bit, so their walk goes on to gather the different kinds.
      if (t.uBit != 0) break;
    }
  }
  // 4. The first creature or vehicle of note within the radius.
  if (fRadius > 1e-9f) {
    // In a retreat the neighbours matter from further away: a radius of 40 becomes 60.
    if (TurnState() == AIShotMan::kRetreat) fRadius *= 1.5f;
    int32_t iList = 0;
    uint32_t uSlot = 0;
    const uint32_t uMask = (1u << TaskType_Zarn) | (1u << TaskType_Vehicle) | (1u << TaskType_StaticGun);
    for (PhysicsEntity* p = pPhys->GetFirstEntityInRange(at, fRadius, uMask, &iList, &uSlot); p != nullptr;
         p = pPhys->GetNextEntityInRange(at, fRadius, uMask, &iList, &uSlot)) {
      int32_t iFound = -1;
      const uint32_t f = ClassifyProximityEntity(p, iFound, iMyAlliance);
      // Ignored entities, such as the current creature, do not end the walk. The first one with a
      // flag does, and its index may be -1 when it is an empty vehicle.
      if (f != 0) {
        uFlags |= f;
        iZarn = iFound;
        break;
      }
    }
  }
}

// Stores the dangers found when a move to the node was tested, and spreads them back along the
// path that leads there. Bit 1 of iFlags stands for drowning and bit 4 for falling. ProximityTerms
// later reads the stored values.
void AINodeMan::RecordTestHazards(uint32_t uNode, int32_t iFlags) {
  if (uNode >= m_NumNodes) return;
  AINode& n = m_Nodes[uNode];
  const AINodeScore& T = CurrentTweaks();
  // 1. Near the water line. A distance of 0 or less puts the danger at 1
  // for a node at or below the water and leaves the others as they are.
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTurn != nullptr) {
    const float e = n.m_Y - pTurn->GetWaterLevel(false);
    const float m = T[AINodeScore::kDangerOfDrowningWaterLevelMaxDist];
    if (m > 0.0f) {
      // Grows from 0 at the largest distance to 1 at the water line: 10 units above with a limit
      // of 40 gives 0.75. A node below the water stays at 1. The value replaces the old one,
      // unlike the path marks below, which only raise it.
      if (e <= m) n.m_DrowningDanger = 1.0f - (e > 0.0f ? e : 0.0f) / m;
    } else if (e <= 0.0f) {
      n.m_DrowningDanger = 1.0f;
    }
  }
  // 2.
  if (iFlags == 0 || iFlags == n.m_HazardFlags) return;
  // Flags add up over several tests. A later test with exactly the stored flags returns above,
  // which spares a second walk over the same path.
  n.m_HazardFlags |= iFlags;
  // 3.
  const float fDrownReach = T[AINodeScore::kDangerOfDrowningMoveMaxDist];
  const float fFallReach = T[AINodeScore::kDangerOfFallingMaxDist];
  // The walk has to go as far as the longer of the reaches in question. The shorter danger has
  // faded to 0 by then, so it adds nothing on the rest.
  float fReach = (iFlags & 1) != 0 ? fDrownReach : 0.0f;
  if ((iFlags & 4) != 0 && fFallReach > fReach) fReach = fFallReach;
  if (fReach <= 1e-9f) return;
  if (AISimulationManager* pSims = AISimulationManager::GetInstance(); pSims != nullptr) {
    if ((iFlags & 1) != 0) pSims->RaiseReaction(9);
    if ((iFlags & 4) != 0) pSims->RaiseReaction(12);
  }
  // 4. Back along the path.
  auto fade = [](float d, float fMax) {
    // A limit of 0 marks the node itself and nothing behind it. Otherwise the danger fades evenly:
    // 30 units back with a limit of 120 gives 0.75.
    if (!(fMax > 0.0f)) return d <= 0.0f ? 1.0f : 0.0f;
    const float t = d / fMax;
    return 1.0f - (t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
  };
  float d = 0.0f;
  uint32_t uGuard = 0;
  // Begins at the node itself, at distance 0, so that node gets the full danger. The guard ends
  // the walk if the parent links should form a loop.
  for (int32_t a = static_cast<int32_t>(uNode); GetNode(a) != nullptr && d <= fReach && uGuard <= kMaxNodes;
       ++uGuard) {
    AINode& p = m_Nodes[a];
    if ((iFlags & 1) != 0) {
      const float v = fade(d, fDrownReach);
      // Kept as a maximum, because paths share nodes and a weaker danger from another branch must
      // not lower a stronger one.
      if (v > p.m_DrowningDanger) p.m_DrowningDanger = v;
    }
    if ((iFlags & 4) != 0) {
      const float v = fade(d, fFallReach);
      if (v > p.m_FallingDanger) p.m_FallingDanger = v;
    }
    const AINode* pParent = GetNode(p.m_Parent);
    if (pParent == nullptr) break;
    const float dx = pParent->m_X - p.m_X, dy = pParent->m_Y - p.m_Y;
    // The distance is summed from node to node, so a winding path fades the danger sooner than the
    // straight line would.
    d += std::sqrt(dx * dx + dy * dy);
    a = p.m_Parent;
  }
}
