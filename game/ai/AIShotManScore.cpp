// Shot scoring: the recorded outcome of a simulated candidate becomes one
// number, weighed by the acting team's CPU character, with the breakdown
// kept in the shot's score record.
#include <cmath>

#include "common/worldsystem/WS_System.h"
#include "game/ai/AIEquipPriorityList.h"
#include "game/ai/AIMan.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AISimulationManager.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/SentryGunPayload.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XMath.h"

namespace AIShotManScoreLocal {

// Passes a failed check on under this module's tag and returns, so the callers below carry on with
// the shot after it.
void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed("AIShotManScore", iLine, pszExpression);
}

bool IsOneOf(int32_t iEquip, std::initializer_list<int32_t> ids) {
  for (int32_t i : ids)
    if (i == iEquip) return true;
  return false;
}

// Reads one number from the equipment's Gadget block. A missing datum, a missing block, a negative
// result from the read or a non-finite value all give fDefault, so the arithmetic further down
// never meets a NaN or infinity from the data.
float GadgetValue(int32_t iEquip, const char* pszPath, float fDefault) {
  const QebScript::Datum* pDatum = EquipData::GetDatum(iEquip);
  const QebScript::Datum* pGadget = pDatum != nullptr ? pDatum->FindChild("Gadget") : nullptr;
  float f = fDefault;
  // On failure fDefault is returned rather than f, because f was handed to ToNumber to be written.
  if (pGadget == nullptr || QebScript::ToNumber(pGadget, pszPath, f) < 0 || !std::isfinite(f))
    return fDefault;
  return f;
}

// The explosion range of the equipment's payload.
float ExplosionRange(int32_t iEquip) {
  // The description is built from the datum, then its range is calculated, and only then is
  // GetRange read; the order matters.
  ExplosionDesc desc;
  desc.ConstructFromDatum(EquipData::GetDatum(iEquip), 0.0f, 0.0f);
  desc.SetSimulationID(0);
  desc.CalculateRange();
  return desc.GetRange();
}

// The share of a hit on a vehicle that its occupant takes: whole points,
// rounded down, as the vehicle passes damage on.
float OccupantShareOf(const BaseVehicle& vehicle, float fDamage) {
  // A hit of 45 on a vehicle with an occupant share of 0.5 gives 22, not 22.5. A hit of 1 gives 0,
  // which ScoreShot then treats as a near miss on the occupant.
  return std::trunc(fDamage * vehicle.GetOccupantDamage());
}

// A ratio whose divisor comes from data: 0 when the divisor is not above 0.
float SafeRatio(float fValue, float fDivisor) { return fDivisor > 0.0f ? fValue / fDivisor : 0.0f; }

float Dist(float ax, float ay, float bx, float by) {
  return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

// These kinds take the travel-distance penalty of step 7, and all but the two homing ones also
// have their aim direction compared with the target in step 9.
constexpr int32_t kLongshotEquip[] = {
    EquipEnum::kEquip_Bazooka,           EquipEnum::kEquip_Grenade,         EquipEnum::kEquip_ClusterBomb,
    EquipEnum::kEquip_BananaBomb,        EquipEnum::kEquip_HolyHandGrenade, EquipEnum::kEquip_HomingMissile,
    EquipEnum::kEquip_DodgyPhoneBattery, EquipEnum::kEquip_BazookaPie,      EquipEnum::kEquip_GasGrenade,
    EquipEnum::kEquip_ClusterBombMk2,    EquipEnum::kEquip_HomingClustile};
bool IsLongshotEquip(int32_t iEquip) {
  for (int32_t i : kLongshotEquip)
    if (i == iEquip) return true;
  return false;
}
bool IsHoming(int32_t iEquip) {
  return iEquip == EquipEnum::kEquip_HomingMissile || iEquip == EquipEnum::kEquip_HomingClustile;
}

}  // namespace AIShotManScoreLocal

// Fills the entry for an equipment id on first use and returns the cached one from then on, so
// later changes to the data are not picked up. The reference points into m_EquipScoring, except
// for ids outside 0 to kNumEquip - 1, which share one constant entry and never index the array.
const AIShotMan::EquipScoring& AIShotMan::GetEquipScoring(int32_t iEquip) {
  using namespace AIShotManScoreLocal;
  static const EquipScoring kNone = {true, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f};
  if (iEquip < 0 || iEquip >= kNumEquip) return kNone;
  EquipScoring& e = m_EquipScoring[iEquip];
  if (!e.m_Read) {
    e.m_Read = true;
    e.m_ExplosionRange = ExplosionRange(iEquip);
    e.m_CloseRangeDanger = GadgetValue(iEquip, "?AICloseRangeDanger", 1.0f);
    e.m_Unpredictability = GadgetValue(iEquip, "?AIUnpredictabilityMultiplier", 1.0f);
    e.m_DirectFireMaxRange = GadgetValue(iEquip, "?DirectFireMaxRange", 0.0f);
    e.m_BoreDist = GadgetValue(iEquip, "?BoreDist", 0.0f);
  }
  return e;
}

// Turns the worth of one hit into what it adds to the score, filing each part in the shot's score
// record. Friendly hits become a penalty and leave early; enemy hits keep their worth and gain the
// bonuses that apply. ScoreShot calls it for damaged creatures and again for the one that was
// blasted away.
float AIShotMan::DamageBonus(AIShot& shot, float fValue, bool bFriendly, Zarn* pZarn, Zarn* pFirstEnemy) {
  using namespace AIShotManScoreLocal;
  const AIShotScore& T = CurrentTweaks();
  AIShotScore& S = shot.Score;
  const int32_t iTeam = pZarn != nullptr ? pZarn->GetTeamIndex() : -1;
  if (bFriendly) {
    ++S.FriendlyHitCount;
    const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
    // Without round stats or a valid team this stays 0, and SafeRatio then makes the penalty 0
    // instead of dividing by zero.
    const float fOwn =
        pRound != nullptr && iTeam >= 0 ? static_cast<float>(pRound->GetTeamHealth(iTeam)) : 0.0f;
    // Hurting a friend weighs more the further its team is behind. With a tweak of -2, a worth of
    // 30, enemy health 300 and own health 150, the penalty is -2 * 30 * 2 = -120.
    const float p = T.FriendlyZarnPenalty * fValue * SafeRatio(AIMan::GetEnemyTeamsHealth(iTeam), fOwn);
    // The tweak is expected to be zero or negative; a positive one would reward friendly fire.
    if (p > 0.0f) Report(__LINE__, "Penalty <= 0");
    S.FriendlyZarnPenalty += p;
    return S.FriendlyZarnPenalty;
  }
  float fResult = fValue;
  // Every bonus is a share of the original worth, so bonuses add up and do not compound: a worth
  // of 40 with tweaks 0.5 and 0.25 gives 40 + 20 + 10 = 70, in whatever order they are applied.
  auto bonus = [&](float fTweak, float& rSlot) {
    const float b = fTweak * fValue;
    rSlot += b;
    fResult += b;
  };
  if (iTeam >= 0 && !MatchSpec::IsAITeam(static_cast<uint32_t>(iTeam)))
    bonus(T.HumanZarnBonus, S.HumanZarnBonus);
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pMe = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  // The test for a non-negative revenge target keeps an unset target from matching a creature
  // whose index is negative too.
  if (pMe != nullptr && pZarn != nullptr && pMe->GetRevengeTarget() >= 0 &&
      pMe->GetRevengeTarget() == pZarn->GetZarnIndex())
    bonus(T.RevengeBonus, S.RevengeBonus);
  if (pZarn != nullptr && pZarn == pFirstEnemy) bonus(T.BullyBonus, S.BullyBonus);
  if (pMe != nullptr) {
    const CollisionVec2 at = pMe->GetPosition();
    // Placed explosives are left out of the closeness bonus below. That bonus measures from the
    // shooter to the shot's target position, not to the creature being scored.
    const bool bPlaced = IsOneOf(
        shot.EquipID, {EquipEnum::kEquip_Dynamite, EquipEnum::kEquip_Mine, EquipEnum::kEquip_PoisonedDynamite,
                       EquipEnum::kEquip_TankMine, EquipEnum::kEquip_MingVase});
    if (!bPlaced && Dist(at.x, at.y, shot.fTargetPos[0], shot.fTargetPos[1]) < T.CloseZarnDist)
      bonus(T.CloseZarnBonus, S.CloseZarnBonus);
  }
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams != nullptr && pZarn != nullptr) {
    int32_t iAlliance = -1, iNextTeam = -1, iNextZarn = -1, iUnit = -1;
    // The creature due to move next is worth more, as is the last living one of its team; one
    // creature can earn both.
    if (pTeams->FindNextTurn(iAlliance, iNextTeam, iNextZarn, iUnit) && iNextZarn == pZarn->GetZarnIndex())
      bonus(T.NextZarnBonus, S.NextZarnBonus);
    if (iTeam >= 0 && pTeams->CountLivingUnits(static_cast<uint32_t>(iTeam)) == 1)
      bonus(T.LastZarnBonus, S.LastZarnBonus);
  }
  return fResult;
}

// Values a sentry gun set down at the launch position by the living enemies it could hit from
// there. It also writes the gun's facing into the shot, although the method itself is const.
float AIShotMan::SentryGunTerm(AIShot& shot, const AIShotScore& T) const {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pMe = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  // Half the tweak is granted even with no enemy in sight. With a tweak of 20 the term is 10 for
  // none, 30 for one enemy and 50 for two.
  float s = T.SentryGunScore * 0.5f;
  const float lx = shot.fLaunchPos[0], ly = shot.fLaunchPos[1];
  for (int32_t i = 0; pZarns != nullptr && pMe != nullptr && i < pZarns->GetNumZarns(); ++i) {
    Zarn* p = pZarns->GetZarnEntity(i);
    if (p == nullptr || p->GetHealth() <= 0 || !p->IsInPlay(false, false) || p->IsOutOfPlay() ||
        !AIMan::AreEntitiesEnemies(pMe, p))
      continue;
    // The creature setting the gun down stands where it goes: it never
    // blocks the gun's sight.
    const CollisionVec2 at = p->GetPosition();
    if (!SentryGunPayload::CanHitFrom(p->GetZarnIndex(), at, CollisionVec2{lx, ly}, pMe->GetZarnIndex())) continue;
    s += T.SentryGunScore;
    // Facing is 1 when the enemy stands at a greater x than the gun. With enemies on both sides,
    // the last reachable one in creature order decides.
    shot.uFacing = lx < at.x ? 1 : 0;
  }
  return s;
}

// Values a magnet at the impact point by who stands within its reach, and picks the polarity to
// match. It pays only when one side alone is in reach; a mixed group scores 0 and leaves the
// polarity as it was.
float AIShotMan::ElectromagnetTerm(AIShot& shot, const AIShotScore& T) const {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pMe = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  const float ix = shot.fImpactPos[0], iy = shot.fImpactPos[1];
  const float E = T.ElectromagnetScore;
  float fEnemies = 0.0f, fFriends = 0.0f;
  for (int32_t i = 0; pZarns != nullptr && pMe != nullptr && i < pZarns->GetNumZarns(); ++i) {
    Zarn* p = pZarns->GetZarnEntity(i);
    if (p == nullptr || p->GetHealth() <= 0) continue;
    const CollisionVec2 at = p->GetPosition();
    const float d2 = (at.x - ix) * (at.x - ix) + (at.y - iy) * (at.y - iy);
    if (d2 > kMagnetReach * kMagnetReach) continue;
    // The weight falls with the squared distance, from 1 at the magnet to 0 at the edge of its
    // reach; at half the reach it is 1 - 0.25 = 0.75. The cut-off above keeps it from going
    // negative.
    const float w = 1.0f - d2 / (kMagnetReach * kMagnetReach);
    (AIMan::AreEntitiesEnemies(pMe, p) ? fEnemies : fFriends) += w * E;
  }
  float v = 0.0f;
  if (fEnemies == 0.0f && fFriends > 0.0f) {
    v = fFriends;
    shot.uMagnetPolarity = 1;
  } else if (fFriends == 0.0f && fEnemies != 0.0f) {
    v = fEnemies;
    shot.uMagnetPolarity = 0;
  }
  // Nothing under water, nor beside another magnet.
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  // Heights grow upwards, so a water level above iy means the point is submerged. This check and
  // the next clear only the value; a polarity chosen above stays in the shot.
  if (pTurn != nullptr && pTurn->GetWaterLevel(false) > iy) v = 0.0f;
  if (m_pNodes != nullptr) {
    uint32_t uFlags = 0;
    int32_t iZarn = -1;
    m_pNodes->ScanProximity(ix, iy, kMagnetNeighbourRadius, false, uFlags, iZarn, -1);
    if ((uFlags & (AINodeMan::kProx_MagnetOn | AINodeMan::kProx_MagnetOff)) != 0) v = 0.0f;
  }
  return v;
}

// Scores a candidate once. Each term goes into its own slot of the score record and into one of
// four subtotals (weapon, damage, blasted, node), which step 22 combines. The slots are mostly
// added to, so the record must start cleared. An early return means that the shot gets no total
// and is never offered to AddShotResult, though bScored stays set.
void AIShotMan::ScoreShot(AIShotSimData& simData, AIShot& shot, bool bNoStore) {
  using namespace AIShotManScoreLocal;
  if (!AISimulationManager::IsInMainUpdateNow() && AISimulationManager::GetInstance() != nullptr)
    Report(__LINE__, "AISimulationManager::GetInstance()->IsInMainUpdate()");
  if (shot.bScored) return;
  shot.bScored = 1;
  const int32_t iEquip = shot.EquipID;
  if (shot.uLaunchStartNode == -1 || !EquipEnum::IsValidEquip(iEquip)) return;
  // 2. The weapon must suit its launch node.
  const AINode* pNode = m_pNodes != nullptr ? m_pNodes->GetNode(shot.uLaunchStartNode) : nullptr;
  // A missing node counts as one without a vehicle, so mounted weapons are then refused and the
  // others pass.
  const bool bNodeVehicle = pNode != nullptr && pNode->m_VehicleIndex != -1;
  const bool bMounted = EquipIsVehicleWeapon(iEquip) || EquipIsStaticGun(iEquip);
  // Mounted weapons need a node in a vehicle or static gun, turn controls fit any node, and
  // everything else needs a node without one. A mismatch also clears the launch node, which marks
  // the shot as unusable.
  if (bMounted ? !bNodeVehicle : !(EquipEnum::IsTurnControl(iEquip) || !bNodeVehicle)) {
    shot.uLaunchStartNode = -1;
    return;
  }
  // 3. Lobbed kinds that ended inside land, prods that touched nothing.
  if (IsOneOf(iEquip, {EquipEnum::kEquip_Grenade, EquipEnum::kEquip_ClusterBomb, EquipEnum::kEquip_BananaBomb,
                       EquipEnum::kEquip_HolyHandGrenade, EquipEnum::kEquip_DodgyPhoneBattery,
                       EquipEnum::kEquip_UnwantedPresent, EquipEnum::kEquip_GasGrenade,
                       EquipEnum::kEquip_ClusterBombMk2}) &&
      LandscapeCollisionMask::IsSolidAtWorld(shot.fImpactPos[0], shot.fImpactPos[1]))
    return;
  if (IsOneOf(iEquip, {EquipEnum::kEquip_Prod, EquipEnum::kEquip_FuriousProd}) &&
      simData.CountAffected() == 0)
    return;
  // 4. Context.
  const AIShotScore& T = CurrentTweaks();
  AIShotScore& S = shot.Score;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pMe = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  // Without a current creature the launch height stands in, which makes the sudden death
  // difference in step 18 zero.
  const float fShooterY = pMe != nullptr ? pMe->GetPosition().y : shot.fLaunchPos[1];
  shot.uCPULevel = static_cast<int32_t>(GetCurrentCPULevel());
  // The first living-in-play enemy in creature order is the one that DamageBonus grants the bully
  // bonus for. It is found once here and passed to every call.
  Zarn* pFirstEnemy = nullptr;
  if (pZarns != nullptr && pMe != nullptr)
    for (int32_t i = 0; i < pZarns->GetNumZarns() && pFirstEnemy == nullptr; ++i) {
      Zarn* p = pZarns->GetZarnEntity(i);
      if (p != nullptr && p->IsInPlay(false, false) && !p->IsOutOfPlay() && AIMan::AreEntitiesEnemies(pMe, p))
        pFirstEnemy = p;
    }
  uint32_t uFlags = 0;
  const float lx = shot.fLaunchPos[0], ly = shot.fLaunchPos[1];
  const float ix = shot.fImpactPos[0], iy = shot.fImpactPos[1];
  const float tx = shot.fTargetPos[0], ty = shot.fTargetPos[1];
  // 5. Land removed.
  if (IsOneOf(iEquip, {EquipEnum::kEquip_Bazooka, EquipEnum::kEquip_Shotgun, EquipEnum::kEquip_AirStrike,
                       EquipEnum::kEquip_BunkerBuster, EquipEnum::kEquip_BazookaPie,
                       EquipEnum::kEquip_TripleBarrelShotgun, EquipEnum::kEquip_DemonStrike,
                       EquipEnum::kEquip_LaserSightedShotgun, EquipEnum::kEquip_TankGun,
                       EquipEnum::kEquip_StaticMortarGun, EquipEnum::kEquip_StaticFlameThrower,
                       EquipEnum::kEquip_StaticMachineGun, EquipEnum::kEquip_StaticDubstepGun})) {
    // Half the collision width is added to the explosion range, so a blast that reaches the edge
    // of the shooter's body counts, not just one that reaches its centre.
    const float fRadius = pMe != nullptr ? pMe->GetCollisionSize().x * 0.5f : 0.0f;
    const float v = simData.m_LandVolume;
    if (v > 0.0f && Dist(lx, ly, ix, iy) < fRadius + GetEquipScoring(iEquip).m_ExplosionRange) {
      // A crater at the shooter: whatever else it does, it is a bad shot.
      S.LandVolumeBonus = -1.0f;
      // The subtotal is set to -1 here rather than added to; scoring goes on, and later steps
      // still add their terms to it.
      S.TotalWeaponScore = -1.0f;
    } else if (v > 0.0f) {
      // The removed volume counts up to a cap: with a cap of 1000, a volume of 600 gives 0.6 and
      // 2500 gives 1. Mounted weapons get the full factor for any volume.
      const float f = bMounted ? 1.0f
                               : SafeRatio(v < T.LandVolumeMaxConsidered ? v : T.LandVolumeMaxConsidered,
                                           T.LandVolumeMaxConsidered);
      const float b = T.LandVolumeBonus * f;
      float e = b;
      if (!bMounted) {
        const float d1 = Dist(lx, ly, tx, ty), d2 = Dist(lx, ly, ix, iy);
        // The dot product over both lengths is the cosine between the way to the target and the
        // way to the impact. Digging towards the target earns up to the full bonus, digging
        // sideways nothing, and digging away from it turns the bonus negative. A zero length gives
        // 0 instead of a division by zero.
        e = d1 > 0.0f && d2 > 0.0f ? b * ((tx - lx) * (ix - lx) + (ty - ly) * (iy - ly)) / (d1 * d2) : 0.0f;
      }
      const float d = Dist(ix, iy, tx, ty);
      // Craters near the target count for more: doubled at the target itself, 1.5 times at 80
      // units and unchanged from 160 units on.
      S.LandVolumeBonus = e * (1.0f + ((160.0f - d) / 160.0f > 0.0f ? (160.0f - d) / 160.0f : 0.0f));
      S.TotalWeaponScore += S.LandVolumeBonus;
      if (f > 0.75f) uFlags |= 0x100;
    }
  }
  // 6. Homing payloads that never left the shooter's side.
  if (IsHoming(iEquip) && (simData.m_PayloadPos[0] - lx) * (simData.m_PayloadPos[0] - lx) +
                                  (simData.m_PayloadPos[1] - ly) * (simData.m_PayloadPos[1] - ly) <
                              122500.0f)
    return;
  // 7. Longshot factor.
  float L = 0.0f;
  // Travel up to half the world's width is free, then the penalty grows linearly to its full size
  // at one width. In a world 2000 wide, a shot that travels 1500 gets half the penalty. L is only
  // a factor here; it is charged in step 15 against each enemy hit.
  if (IsLongshotEquip(iEquip)) {
    const WS_System* pWorld = WS_System::PeekInstance();
    const float* b =
        pWorld != nullptr ? const_cast<WS_System*>(pWorld)->GetWorldInfo().m_WorldBounds : nullptr;
    const float W = b != nullptr ? b[2] - b[0] : 0.0f;
    const float h = W * 0.5f, t = shot.fTravelDistance;
    if (W > 0.0f && t > h) L = t <= W ? T.LongshotPenalty * (t - h) / (W - h) : T.LongshotPenalty;
  }
  // 8. Overhead passes.
  const float O = static_cast<float>(simData.m_OverheadPasses) * T.OverheadPassPenalty;
  if (std::fabs(O) > 1e-9f) {
    // This reaction goes out at once, even with bNoStore, whereas the bits in uFlags wait until
    // the shot has been stored.
    if (AISimulationManager* pSims = AISimulationManager::GetInstance()) pSims->RaiseReaction(2);
    uFlags |= 0x4;
  }
  // 9. Direction cosine; 10. bendy factor.
  float c = 1.0f;
  if (IsLongshotEquip(iEquip) && !IsHoming(iEquip)) {
    float s = 0.0f, co = 1.0f;
    // The aim angle is in degrees and is converted to radians. Sine goes with x and cosine with y,
    // so 0 points straight up and 90 along positive x.
    XMath::FastSinCos(shot.fAimAngle * 0.017453292f, &s, &co);
    const float d = Dist(lx, ly, tx, ty);
    // c is 1 when the launch direction points straight at the target, 0 at a right angle and -1
    // when it points away. A target at the launch point counts as straight.
    c = d > 0.0f ? (s * (tx - lx) + co * (ty - ly)) / d : 1.0f;
  }
  float B = 0.0f;
  if (iEquip == EquipEnum::kEquip_Bazooka || iEquip == EquipEnum::kEquip_BazookaPie) {
    // Maps the cosine to a bend from 0 to 1: c = 1 gives 0, c = 0 gives 0.5 and c = -1 gives 1.
    // The 0.5 test below therefore picks launches that start out away from the target.
    const float m = 1.0f - (c + 1.0f) * 0.5f;
    B = T.BendyPenalty * m;
    if (B > 0.0f && m > 0.5f) uFlags |= 0x4;
  }
  // 11. Close range; 12. magnet.
  float fCloseCurrent = 0.0f, fCloseFriend = 0.0f, fMagnet = 0.0f;
  const EquipScoring& data = GetEquipScoring(iEquip);
  const float k = data.m_CloseRangeDanger;
  if (k > 1e-9f) {
    const float D2 = T.CloseExplosionDist * T.CloseExplosionDist;
    // The recorded closest distances are squared, so they are compared with the squared tweak; a
    // plain distance here would break the test. The penalty is all or nothing, scaled by the
    // equipment's own danger value.
    if (simData.m_ClosestToCurrent < D2) fCloseCurrent = T.CloseToCurrentPenalty * k;
    if (simData.m_ClosestToFriend < D2) fCloseFriend = T.CloseToFriendPenalty * k;
  }
  if (simData.m_AffectedByMagnet) {
    fMagnet = T.AffectedByMagnetPenalty;
    if (std::fabs(fMagnet) > 1e-9f) uFlags |= 0x4;
  }
  // 13. Equipment terms (the ones this build can simulate).
  float R = 0.0f;
  if (iEquip == EquipEnum::kEquip_Uzi || iEquip == EquipEnum::kEquip_Minigun)
    R = SafeRatio(Dist(lx, ly, tx, ty), data.m_DirectFireMaxRange) * T.RangePenalty;
  if (iEquip == EquipEnum::kEquip_BunkerBuster) {
    const float fBore = SafeRatio(simData.m_Bore, data.m_BoreDist) * T.BunkerBusterLandCarveBonus;
    S.BunkerBusterLandCarveBonus += fBore;
    S.TotalWeaponScore += fBore;
  }
  if (iEquip == EquipEnum::kEquip_SentryGun || iEquip == EquipEnum::kEquip_KX7SentryGun) {
    const float fSentry = SentryGunTerm(shot, T);
    S.SentryGunScore += fSentry;
    S.TotalDamageScore += fSentry;
  }
  if (iEquip == EquipEnum::kEquip_Electromagnet) {
    const float fMagnetTerm = ElectromagnetTerm(shot, T);
    S.ElectromagnetScore += fMagnetTerm;
    S.TotalWeaponScore += fMagnetTerm;
  }
  // 14, 15. The affected entities: creatures, crates, oil drums, sentry
  // guns and vehicles with their occupants.
  uint32_t nKills = 0, nEnemyHits = 0, nFriendlyHits = 0;
  uint32_t nDrums = 0, nCrates = 0, nEnemySentries = 0, nAlliedSentries = 0, nEnemyVehicles = 0,
           nFriendlyVehicles = 0;
  const bool bPlacedExplosive =
      IsOneOf(iEquip, {EquipEnum::kEquip_Dynamite, EquipEnum::kEquip_Mine, EquipEnum::kEquip_PoisonedDynamite,
                       EquipEnum::kEquip_TankMine, EquipEnum::kEquip_MingVase});
  const int32_t iMyTeam = pMe != nullptr ? pMe->GetTeamIndex() : -1;
  const int32_t iMyAlliance = iMyTeam >= 0 ? MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iMyTeam)) : -1;
  // An unknown team or alliance is never one of ours, so such objects are counted as enemy ones.
  auto ofMyAlliance = [&](int32_t iTeam) {
    return iMyAlliance >= 0 && iTeam >= 0 && MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iTeam)) ==
                                                 iMyAlliance;
  };
  // Scores one creature hit, whether it was struck directly or inside a vehicle. It updates the
  // hit and kill counts that steps 16 and 17 rely on.
  auto scoreCreatureHit = [&](Zarn* pZarn, float v) {
    // A shooter that can walk is not charged for its own placed explosive, not even with a near
    // miss.
    if (bPlacedExplosive && pZarn == pMe && CanZarnWalk(pMe)) return;
    const bool bFriendly = pZarn == pMe || !AIMan::AreEntitiesEnemies(pMe, pZarn);
    // A creature in the affected list with no damage is a near miss: a plus for an enemy, a minus
    // for a friend, and nothing for the hand-to-hand kinds. It does not count as a hit.
    if (v == 0.0f) {
      const float n = IsOneOf(iEquip, {EquipEnum::kEquip_FirePunch, EquipEnum::kEquip_BaseballBat,
                                       EquipEnum::kEquip_Prod, EquipEnum::kEquip_FuriousProd,
                                       EquipEnum::kEquip_MegaPunch, EquipEnum::kEquip_AlloyBaseballBat})
                          ? 0.0f
                          : T.NearMissScore;
      S.NearMissScore += bFriendly ? -n : n;
      S.TotalDamageScore += bFriendly ? -n : n;
      return;
    }
    const CollisionVec2 at = pZarn->GetPosition();
    if (!bFriendly && Dist(at.x, at.y, ix, iy) >= 150.0f) {
      // Applied before the health check, so it can turn a kill into mere damage: 50 points at 0.5
      // become 25, which no longer kills a creature with 40 health.
      const float u = data.m_Unpredictability;
      if (u > 0.0f) v *= u;
    }
    float fWorth;
    if (v >= static_cast<float>(pZarn->GetHealth())) {
      // A lethal hit is worth the flat kill score however large the damage was, so overkill earns
      // nothing extra.
      fWorth = T.ZarnDiedScore;
      if (!bFriendly) {
        S.ZarnDiedScore += fWorth;
        if (m_NumTargets == 1) S.ZarnDiedScore *= 3.0f;
        ++nKills;
      }
    } else {
      fWorth = v;
      if (!bFriendly) S.ZarnDamageScore += v;
    }
    if (!bFriendly) {
      ++nEnemyHits;
      const float A = 0.0f;  // no shot carries the illegal-arc flag
      // The path factors from steps 7 to 13 are charged in proportion to the worth of each enemy
      // hit: L = -0.2 on a worth of 40 costs 8. A shot that damages no enemy carries none of them.
      S.LongshotPenalty += fWorth * L;
      S.OverheadPassPenalty += fWorth * O;
      S.BendyPenalty += fWorth * B;
      S.RangePenalty += fWorth * R;
      S.IllegalArcPenalty += fWorth * A;
      S.TotalWeaponScore += fWorth * L + fWorth * O + fWorth * B + fWorth * R + fWorth * A;
    } else {
      ++nFriendlyHits;
    }
    S.TotalDamageScore += DamageBonus(shot, fWorth, bFriendly, pZarn, pFirstEnemy);
    if (S.RevengeBonus > 0.0f) uFlags |= 0x2;
  };
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  for (const AIShotSimData::Affected& a : simData.m_Affected) {
    // Empty entries are skipped instead of ending the loop.
    if (a.m_pEntity == nullptr) continue;
    if (!a.m_pEntity->IsInPlay(false, false) || a.m_pEntity->IsOutOfPlay()) continue;
    const float v = a.m_Damage;
    const int32_t iType = AIShotSimData::TaskTypeOf(*a.m_pEntity);
    switch (iType) {
      case TaskType_Zarn:
      case TaskType_ZarnMoving:
      case TaskType_ZarnJumping:
      case TaskType_ZarnRoping:
      case TaskType_ZarnInVehicle:
      case TaskType_ZarnKamikazing:
      case TaskType_ZarnBatting: {
        Zarn* pZarn = dynamic_cast<Zarn*>(a.m_pEntity);
        if (pZarn == nullptr) {
          Report(__LINE__, "pAffectedZarn != 0");
          break;
        }
        scoreCreatureHit(pZarn, v);
        break;
      }
      case TaskType_Crate:
        // Crates and oil drums count only when damaged, while a sentry gun below counts as soon as
        // it is listed.
        if (v > 0.0f) ++nCrates;
        break;
      case TaskType_OilDrum:
        if (v > 0.0f) ++nDrums;
        break;
      case TaskType_SentryGun: {
        const SentryGunPayload* pGun = dynamic_cast<SentryGunPayload*>(a.m_pEntity);
        ++(pGun != nullptr && ofMyAlliance(pGun->GetSentryBlock().m_Team) ? nAlliedSentries : nEnemySentries);
        break;
      }
      case TaskType_Vehicle: {
        BaseVehicle* pVehicle = dynamic_cast<BaseVehicle*>(a.m_pEntity);
        // Parts are resolved to their vehicle first, since the part's vehicle may itself be the
        // simulation's copy that the next check swaps for the live one by index.
        if (VehiclePart* pPart = dynamic_cast<VehiclePart*>(a.m_pEntity); pPart != nullptr)
          pVehicle = pPart->GetVehicle();
        // A part of a simulation's phantom vehicle stands for the live one.
        if (pVehicle != nullptr && pVehicle->IsSimulationCopy())
          pVehicle = pVehicles != nullptr ? pVehicles->GetVehicle(pVehicle->GetVehicleIndex()) : nullptr;
        // Empty vehicles and hits without damage score nothing.
        if (pVehicle == nullptr || !pVehicle->HasOccupantZarn() || !(v > 0.0f)) break;
        Zarn* pOccupant = pVehicle->GetOccupant();
        // The vehicle the shot is launched from is friendly whoever sits in it.
        const bool bFriendly = (pNode != nullptr && pNode->m_VehicleIndex == pVehicle->GetVehicleIndex()) ||
                               (pOccupant != nullptr && ofMyAlliance(pOccupant->GetTeamIndex()));
        float fWorth;
        if (v >= static_cast<float>(pVehicle->GetHealth())) {
          fWorth = T.VehicleDestroyedScore;
          S.VehicleDestroyedScore += fWorth;
        } else {
          fWorth = v;
          S.VehicleDamageScore += v;
        }
        if (bFriendly) {
          // The friendly tweak is a multiplier on the worth, so with -1.5 a hit worth 50 becomes
          // -75. The damage and destroyed slots above keep the unsigned worth for either side.
          fWorth *= T.FriendlyVehiclePenalty;
          S.FriendlyVehiclePenalty += fWorth;
          ++nFriendlyVehicles;
        } else {
          ++nEnemyVehicles;
        }
        S.TotalDamageScore += fWorth;
        // Its occupant takes the vehicle's share of the hit.
        if (pOccupant == nullptr) {
          Report(__LINE__, "Vehicle with occupant team index but occupant zarn is null?!");
          break;
        }
        // One hit can thus score twice: once for the vehicle and once for the creature inside,
        // which goes through the same rules as a direct hit.
        scoreCreatureHit(pOccupant, OccupantShareOf(*pVehicle, v));
        break;
      }
      default:
        break;
    }
  }
  // 16. Kill flags; the objects hit.
  if (nKills == 1) uFlags |= 0x8;
  if (nKills > 1) uFlags |= 0x1;
  // The counts are made signed before subtracting, as an unsigned difference would wrap when
  // friends outnumber enemies. Drums and crates are multiplied by this: three drums with two
  // enemies and one friend hit give 3 * tweak * 1, an even split gives 0, and more friends than
  // enemies turns the bonus against the shot.
  const float fNetHits = static_cast<float>(static_cast<int32_t>(nEnemyHits) - static_cast<int32_t>(nFriendlyHits));
  S.BarrelHitBonus = static_cast<float>(nDrums) * T.BarrelHitBonus * fNetHits;
  if (nDrums > 0) uFlags |= 0x40;
  S.CrateHitBonus = static_cast<float>(nCrates) * T.CrateHitBonus * fNetHits;
  S.SentryGunHitBonus =
      static_cast<float>(static_cast<int32_t>(nEnemySentries) - static_cast<int32_t>(nAlliedSentries)) *
      T.SentryGunHitBonus;
  S.VehicleHitBonus =
      static_cast<float>(static_cast<int32_t>(nEnemyVehicles) - static_cast<int32_t>(nFriendlyVehicles)) *
      T.VehicleHitBonus;
  S.TotalDamageScore += S.BarrelHitBonus + S.CrateHitBonus + S.SentryGunHitBonus + S.VehicleHitBonus;
  // 17. Where the blasted creature ends up.
  if (simData.m_BlastedIndex >= 0 &&
      static_cast<uint32_t>(simData.m_BlastedIndex) < AIShotSimData::kMaxAffected) {
    Zarn* pBlasted = simData.GetBlastedZarn();
    const TeamLogic* pTeamLogic = TeamLogic::GetInstance();
    const int32_t iBlastedTeam = pBlasted != nullptr ? pBlasted->GetTeamIndex() : -1;
    // A creature whose team is already out of the match is worth nothing here.
    if (pBlasted != nullptr && !(pTeamLogic != nullptr && iBlastedTeam >= 0 &&
                                 pTeamLogic->IsTeamOut(static_cast<uint32_t>(iBlastedTeam)))) {
      float x = 0.0f;
      const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
      const float fEndY = simData.m_BlastedEnd[1], fStartY = simData.m_BlastedStart[1];
      // Drowning takes the place of the drop terms; the two are never both paid.
      if (pTurn != nullptr && pTurn->GetWaterLevel(false) > fEndY) {
        S.ZarnDrownedScore += T.ZarnDrownedScore;
        x = T.ZarnDrownedScore;
        uFlags |= 0x10;
      } else if (S.FriendlyHitCount == 0 && fEndY < fStartY) {
        // Only a fall counts, and only when DamageBonus has recorded no friendly hit, so this must
        // run after the affected entities are scored. A fall of 250 units gives 2.5 times the
        // tweak.
        const float fDrop = (fStartY - fEndY) * 0.01f * T.DropEnemyDownBonus;
        const float fRisk = AINodeMan::GetSuddenDeathRisk(fEndY) * T.EnemySuddenDeathRiskBonus;
        S.DropEnemyDownBonus += fDrop;
        S.EnemySuddenDeathRiskBonus += fRisk;
        x = fDrop + fRisk;
      }
      if (m_pNodes != nullptr) {
        uint32_t uProx = 0;
        int32_t iZarn = -1;
        m_pNodes->ScanProximity(simData.m_BlastedEnd[0], fEndY, kMinefieldRadius, false, uProx, iZarn, -1);
        if ((uProx & AINodeMan::kProx_HealthCrate) != 0) {
          S.MinefieldScore += T.MinefieldScore;
          x += T.MinefieldScore;
          uFlags |= 0x20;
        }
      }
      const bool bFriendly = pBlasted == pMe || !AIMan::AreEntitiesEnemies(pMe, pBlasted);
      // The outcome passes through DamageBonus, so the same bonuses apply to it, and for a friend
      // it becomes a penalty.
      S.TotalBlastedScore += DamageBonus(shot, x, bFriendly, pBlasted, pFirstEnemy);
    }
  }
  // 18. Node terms.
  if (CanMoveBeforeShot(iEquip) && !EquipIsStaticGun(iEquip) && pNode != nullptr &&
      (pNode->m_ProximityFlags & 0x10u) != 0) {
    S.DangerPenalty += T.DangerPenalty;
    S.TotalNodeScore += T.DangerPenalty;
  }
  {
    // Compares the risk where the shooter stands now (p) with the risk at the launch position (q).
    // Going from 0.8 to 0.2 gives -0.6 * 0.64 = -0.384. Squaring the larger risk makes changes
    // matter little while both are low, and equal risks give 0.
    const float p = AINodeMan::GetSuddenDeathRisk(fShooterY), q = AINodeMan::GetSuddenDeathRisk(ly);
    const float mx = p > q ? p : q;
    const float r = (q - p) * mx * mx;
    if (std::fabs(r) > 1e-9f) {
      S.SuddenDeathRiskScore += T.SuddenDeathRiskScore * r;
      S.TotalNodeScore += T.SuddenDeathRiskScore * r;
    }
  }
  // The helicopter's height gain over its landing node; the launch node's
  // parachutes and jet packs.
  if (m_pNodes != nullptr && pNode != nullptr) {
    if (iEquip == EquipEnum::kEquip_HelicopterGun) {
      const AINode* pLanding = m_pNodes->GetNode(shot.iLandingNode);
      const float h =
          pLanding != nullptr ? m_pNodes->GetHelicopterHeightGainTerm(pLanding->m_Y, pNode->m_VehicleIndex) : 0.0f;
      S.HelicopterNodeScore += h;
      S.TotalNodeScore += h;
    }
    // Path costs use the node manager's own tweaks, not those of the shot manager.
    const AINodeScore& N = m_pNodes->CurrentTweaks();
    const float fParachutes =
        static_cast<float>(pNode->m_ParachutesUsed) * N[AINodeScore::kParachutesUsedScore];
    const float fJetPacks = static_cast<float>(pNode->m_JetPacksUsed) * N[AINodeScore::kJetPacksUsedScore];
    S.ParachutePathScore += fParachutes;
    S.JetPackPathScore += fJetPacks;
    S.TotalNodeScore += fParachutes + fJetPacks;
  }
  // 19. Ammunition thrift.
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  if (pTeams != nullptr && pMe != nullptr && pMe->GetTeamIndex() >= 0) {
    const int32_t iTeam = pMe->GetTeamIndex();
    const float fOwn = pRound != nullptr ? static_cast<float>(pRound->GetTeamHealth(iTeam)) : 0.0f;
    const float f = AIEquipPriorityList::GetLowAmmoFactor(
        pTeams->GetAmmo(static_cast<uint32_t>(iTeam), iEquip), AINodeMan::GetSuddenDeathRisk(ly), fOwn,
        AIMan::GetEnemyTeamsHealth(iTeam));
    S.LowAmmoPenaltyShot = f * T.LowAmmoPenaltyShot;
    S.TotalWeaponScore += S.LowAmmoPenaltyShot;
  }
  // 20. Risks to the shooter and its friends.
  S.CloseToCurrentPenalty += fCloseCurrent;
  S.CloseToFriendPenalty += fCloseFriend;
  S.AffectedByMagnetPenalty += fMagnet;
  S.TotalWeaponScore += fCloseCurrent + fCloseFriend + fMagnet;
  // 21. Strikes that hit things but not their target are dropped.
  if (IsOneOf(iEquip,
              {EquipEnum::kEquip_AirStrike, EquipEnum::kEquip_BunkerBuster, EquipEnum::kEquip_HomingMissile,
               EquipEnum::kEquip_CarpetBomb, EquipEnum::kEquip_VEVEvivud, EquipEnum::kEquip_DemonStrike,
               EquipEnum::kEquip_HomingClustile})) {
    // Walks the list up to its first empty entry. Finding the target keeps the shot, and so does
    // an empty list. Reaching the end with a positive damage score but no target drops the shot
    // before it gets a total; a shot without a target can never match.
    for (uint32_t i = 0; i < AIShotSimData::kMaxAffected; ++i) {
      if (simData.m_Affected[i].m_pEntity == shot.pTarget && shot.pTarget != nullptr) break;
      if (simData.m_Affected[i].m_pEntity == nullptr) {
        if (i > 0 && S.TotalDamageScore > 0.0f) return;
        break;
      }
    }
  }
  // 22. The total.
  shot.fScore = S.TotalBlastedScore + S.TotalDamageScore + S.TotalWeaponScore;
  // Node penalties always count, but node bonuses only help a shot that already scores above 5, so
  // a good position cannot carry a poor shot. A score of 3 stays 3 with a node total of 4, but
  // becomes -1 with -4. Skipping the turn takes both.
  if (shot.fScore > 5.0f || iEquip == EquipEnum::kEquip_SkipGo || S.TotalNodeScore < 0.0f)
    shot.fScore += S.TotalNodeScore;
  // 23. Offer it.
  if (bNoStore) return;
  if (nDrums + nCrates + nEnemySentries + nAlliedSentries + nEnemyVehicles + nFriendlyVehicles > 0)
    ++m_ObjectScoredTests;
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  // Raised for any damaged enemy, whether or not AddShotResult accepts the shot.
  if (nEnemyHits > 0 && pSims != nullptr) pSims->RaiseReactions(0x80);
  // AddShotResult must stay first in this condition: behind the uFlags test, a shot without flags
  // would never be offered.
  if (AddShotResult(shot) && uFlags != 0 && pSims != nullptr) pSims->RaiseReactions(uFlags);
}
