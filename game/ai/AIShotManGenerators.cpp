// Candidate shot generators: the launchers aim at random targets from
// random angles and solve the power; the grenades first aim at targets,
// then lob at random.
#include <cmath>

#include "game/ai/AIEquipPriorityList.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIShotMan.h"
#include "game/creatures/Zarn.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace AIShotManGeneratorsLocal {

int32_t TestsPerWeapon(int32_t iEquip) {
  AIEquipPriorityList* pList = AIEquipPriorityList::GetInstance();
  return pList != nullptr ? pList->GetNumTestsPerWeapon(iEquip) : 0;
}

}  // namespace AIShotManGeneratorsLocal

bool AIShotMan::IsTestableEquip(int32_t iEquip) {
  switch (iEquip) {
    case EquipEnum::kEquip_Bazooka:
    case EquipEnum::kEquip_BazookaPie:
    case EquipEnum::kEquip_TankGun:
    case EquipEnum::kEquip_HelicopterGun:
    case EquipEnum::kEquip_StaticMortarGun:
    case EquipEnum::kEquip_StaticFlameThrower:
    case EquipEnum::kEquip_Grenade:
    case EquipEnum::kEquip_ClusterBomb:
    case EquipEnum::kEquip_BananaBomb:
    case EquipEnum::kEquip_HolyHandGrenade:
    case EquipEnum::kEquip_DodgyPhoneBattery:
    case EquipEnum::kEquip_UnwantedPresent:
    case EquipEnum::kEquip_GasGrenade:
    case EquipEnum::kEquip_ClusterBombMk2:
      return true;
    default:
      return false;
  }
}

bool AIShotMan::StartShotTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  switch (iEquip) {
    case EquipEnum::kEquip_Bazooka:
    case EquipEnum::kEquip_BazookaPie:
    case EquipEnum::kEquip_TankGun:
    case EquipEnum::kEquip_HelicopterGun:
    case EquipEnum::kEquip_StaticMortarGun:
    case EquipEnum::kEquip_StaticFlameThrower:
      return StartNextBazookaTest(iEquip, simData, shot);
    case EquipEnum::kEquip_Grenade:
    case EquipEnum::kEquip_ClusterBomb:
    case EquipEnum::kEquip_BananaBomb:
    case EquipEnum::kEquip_HolyHandGrenade:
    case EquipEnum::kEquip_DodgyPhoneBattery:
    case EquipEnum::kEquip_UnwantedPresent:
    case EquipEnum::kEquip_GasGrenade:
    case EquipEnum::kEquip_ClusterBombMk2:
      return StartNextGrenadeTest(iEquip, simData, shot);
    default:
      // The other generators join with the simulations of their gadgets.
      return true;
  }
}

bool AIShotMan::StartNextBazookaTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  if (AIShotManGeneratorsLocal::TestsPerWeapon(iEquip) < static_cast<int32_t>(m_TestsStarted)) return true;
  if (m_NumTargets == 0 || m_pNodes == nullptr) return true;
  AIShot probe;
  probe.Reset();
  probe.EquipID = iEquip;
  ReadWedge(probe);
  const bool bFixedAngle = probe.fMinAimAngle == probe.fMaxAimAngle;
  for (uint32_t uAttempt = 0;; ++uAttempt) {
    int32_t iNode = -1;
    if (bFixedAngle) {
      ++m_TargetCursor;
      if (m_TargetCursor >= static_cast<int32_t>(m_pNodes->GetNumNodes())) return true;
      iNode = m_TargetCursor;
    } else if (uAttempt >= kBazookaAttempts) {
      return true;
    }
    shot.Reset();
    shot.EquipID = iEquip;
    const uint32_t uTarget = RandomInt() % m_NumTargets;
    shot.fTargetPos[0] = m_Targets[uTarget].m_X;
    shot.fTargetPos[1] = m_Targets[uTarget].m_Y;
    shot.pTarget = m_Targets[uTarget].m_pZarn;
    if (!ChooseLaunchNode(simData.m_SimID, shot, iNode, 2)) {
      if (bFixedAngle) continue;
      return true;
    }
    shot.bFollowBlasted = (iEquip == EquipEnum::kEquip_Bazooka || iEquip == EquipEnum::kEquip_BazookaPie ||
                           iEquip == EquipEnum::kEquip_TankGun || iEquip == EquipEnum::kEquip_HelicopterGun)
                              ? 1
                              : 0;
    ReadWedge(shot);
    bool bAccept;
    if (bFixedAngle) {
      if (!shot.bIsFixedDirection)
        QebAssertFailed("AIShotManGenerators", __LINE__, "Unsupported fixed-angle weapon without fixed direction!");
      shot.fAimAngle = 0.0f;
      PlacePhantomForShot(simData.m_SimID, shot);
      ComputeLaunchOffset(shot);
      bAccept = std::fabs(shot.fTargetPos[0] - shot.EffectiveLaunchX()) <= kFixedAngleReach;
    } else {
      float a = RandomFloat() * 50.0f + RandomFloat() * 50.0f;
      if (a > 90.0f) a = 90.0f;
      // The aim toward the target's side.
      shot.uFacing = shot.fTargetPos[0] - shot.fLaunchPos[0] >= 0.0f ? 1 : 0;
      shot.fAimAngle = shot.uFacing == 0 ? -a : a;
      PlacePhantomForShot(simData.m_SimID, shot);
      bAccept = SolvePowerForTarget(shot, simData.m_SimID);
    }
    if (!bAccept) continue;
    AssignShotID(shot);
    StartPayloadSimulation(simData, shot);
    return false;
  }
}

bool AIShotMan::StartNextGrenadeTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  const int32_t nTests = AIShotManGeneratorsLocal::TestsPerWeapon(iEquip);
  if (nTests < static_cast<int32_t>(m_TestsStarted)) return true;
  if (EquipIsStaticGun(iEquip) || EquipIsVehicleWeapon(iEquip)) return true;
  shot.Reset();
  shot.EquipID = iEquip;
  shot.uRandomSeed = RandomInt();
  ReadWedge(shot);
  if (!ChooseLaunchNode(simData.m_SimID, shot, -1, 2)) return true;
  const uint32_t uHalf = static_cast<uint32_t>(nTests > 0 ? nTests / 2 : 0);
  bool bAimed = false;
  if (m_TestsStarted < uHalf && m_NumTargets > 0) {
    const AIShot base = shot;
    for (uint32_t uTry = 0; uTry <= kGrenadeAttempts && !bAimed; ++uTry) {
      shot = base;
      const uint32_t uTarget = RandomInt() % m_NumTargets;
      shot.fTargetPos[0] = m_Targets[uTarget].m_X;
      shot.fTargetPos[1] = m_Targets[uTarget].m_Y;
      shot.pTarget = m_Targets[uTarget].m_pZarn;
      float a = RandomFloat() * 50.0f + RandomFloat() * 50.0f;
      if (a > 90.0f) a = 90.0f;
      shot.uFacing = shot.fTargetPos[0] - shot.fLaunchPos[0] >= 0.0f ? 1 : 0;
      shot.fAimAngle = shot.uFacing == 0 ? -a : a;
      PlacePhantomForShot(simData.m_SimID, shot);
      bAimed = SolvePowerForTarget(shot, simData.m_SimID);
    }
    if (!bAimed) {
      shot = base;
      m_TestsStarted = uHalf;
    }
  }
  if (!bAimed) {
    // An untargeted lob in the creature's own facing.
    PlacePhantomForShot(simData.m_SimID, shot);
    const float a = shot.fMinAimAngle + RandomFloat() * (90.0f - shot.fMinAimAngle);
    shot.fAimAngle = shot.uFacing == 0 ? -a : a;
    shot.fPower = RandomFloat() * 0.7f;
    shot.bVariablePower = 1;
    ComputeLaunchOffset(shot);
  }
  shot.fFuseTime = GetFuseTime(iEquip);
  AssignShotID(shot);
  StartPayloadSimulation(simData, shot);
  return false;
}
