// Candidate generators that walk the movement nodes: guns aimed from each
// node at each target, melee blows at the creature beside a node, placed
// explosives dropped beside an enemy, air raids over each target, and the
// turn-control and node kinds that are scored by their node alone.
#include <cmath>
#include <cstdio>

#include "common/worldsystem/WS_System.h"
#include "game/ai/AIDebug.h"
#include "game/ai/AIEquipPriorityList.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIInfluenceMapCell.h"
#include "game/ai/AIMan.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AISimulationManager.h"
#include "game/ai/AISimulationState.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/PayloadMan.h"
#include "game/gadgets/DirectFireGadget.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/GadgetParams.h"
#include "game/gadgets/PunchGadget.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/teams/TeamLogic.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/LandscapeMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XMath.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xmath/XVector2.h"

namespace AIShotManNodeGeneratorsLocal {

void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed("AIShotManNodeGenerators", iLine, pszExpression);
}

int32_t TestsPerWeapon(int32_t iEquip) {
  AIEquipPriorityList* pList = AIEquipPriorityList::GetInstance();
  return pList != nullptr ? pList->GetNumTestsPerWeapon(iEquip) : 0;
}

const QebScript::Datum* GadgetBlock(int32_t iEquip) {
  const QebScript::Datum* pDatum = EquipData::GetDatum(iEquip);
  return pDatum != nullptr ? pDatum->FindChild("Gadget") : nullptr;
}

// A finite value of the gadget block within [fMin, fMax], else the fallback.
float GadgetValue(int32_t iEquip, const char* pszPath, float fDefault, float fMin, float fMax) {
  const QebScript::Datum* pGadget = GadgetBlock(iEquip);
  float f = fDefault;
  if (pGadget == nullptr || QebScript::ToNumber(pGadget, pszPath, f) < 0 || !std::isfinite(f))
    return fDefault;
  return f < fMin ? fMin : (f > fMax ? fMax : f);
}

Zarn* Me() {
  const ZarnMan* p = ZarnMan::GetInstance();
  return p != nullptr ? p->GetCurrentZarnEntity(-1) : nullptr;
}

Zarn* ZarnAt(int32_t iIndex) {
  const ZarnMan* p = ZarnMan::GetInstance();
  return p != nullptr && iIndex >= 0 ? p->GetZarnEntity(iIndex) : nullptr;
}

bool IsEnemy(Zarn* p) {
  return p != nullptr && p->IsInPlay(false, false) && AIMan::AreEntitiesEnemies(Me(), p);
}

// The enemy creature (or vehicle occupant) that the node's proximity scan
// found beside it; null when none.
Zarn* EnemyBesideNode(const AINode* pNode) {
  if (pNode == nullptr ||
      (pNode->m_ProximityFlags & (AINodeMan::kProx_Zarn | AINodeMan::kProx_OtherVehicle)) == 0)
    return nullptr;
  Zarn* p = ZarnAt(pNode->m_ProximityZarn);
  return IsEnemy(p) ? p : nullptr;
}

}  // namespace AIShotManNodeGeneratorsLocal

// --- what the generators ask of the gadgets ---

float AIShotMan::GetGunMaxRange(int32_t iEquip) {
  return AIShotManNodeGeneratorsLocal::GadgetValue(iEquip, "?DirectFireMaxRange", 0.0f, 0.0f, 1.0e6f);
}

float AIShotMan::GetGunHitDistance(int32_t iEquip, int32_t iSimID, float x, float y, float dx, float dy) {
  const float fRange = GetGunMaxRange(iEquip);
  if (!(fRange > 0.0f)) return -1.0f;
  // The gun's own ray test, sparing the shooter. Every other creature and
  // object of a shot simulation stands where it stands in the live world
  // (only the shooter is a phantom, and the ray passes it by), so the ray
  // is traced in the live world.
  const ExplosionDesc desc = GadgetExplosionAt(iEquip, iSimID, x, y);
  const float fHitRadius =
      desc.m_ShockRangeMin < desc.m_PushRangeMin ? desc.m_ShockRangeMin : desc.m_PushRangeMin;
  Zarn* pMe = AIShotManNodeGeneratorsLocal::Me();
  int32_t iKind = 0;
  XVector2f pos{0.0f, 0.0f}, vel{0.0f, 0.0f};
  return DirectFireGadget::TraceHit(-1, pMe != nullptr ? pMe->GetZarnIndex() : -1, -1, XVector2f{x, y},
                                    XVector2f{dx, dy}, fHitRadius, fRange, true, iKind, pos, vel);
}

void AIShotMan::GetStrikePoint(int32_t iEquip, float x, float y, int32_t iFacing, float& sx, float& sy) {
  using AIShotManNodeGeneratorsLocal::GadgetValue;
  const float ox = GadgetValue(iEquip, "?TargetOffset.x", 20.0f, -1000.0f, 1000.0f);
  const float oy = GadgetValue(iEquip, "?TargetOffset.y", 0.0f, -1000.0f, 1000.0f);
  sx = iFacing == 0 ? x - ox : (iFacing == 1 ? x + ox : x);
  sy = y + oy;
}

void AIShotMan::GetStrikeSize(int32_t iEquip, float& w, float& h) {
  using AIShotManNodeGeneratorsLocal::GadgetValue;
  w = GadgetValue(iEquip, "?TargetSize.x", 15.0f, 0.0f, 1000.0f);
  h = GadgetValue(iEquip, "?TargetSize.y", 15.0f, 0.0f, 1000.0f);
}

namespace AIShotManNodeGeneratorsLocal {
// The simulation's gadget manager, and its current gadget when that holds
// the equipment (else null).
BaseGadget* FindSimGadget(int32_t iSimID, int32_t iEquip, GadgetMan*& rpGadgets) {
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  AISimulationState* pState =
      pSims != nullptr && iSimID >= 0 && static_cast<uint32_t>(iSimID) < pSims->GetMaxSimulations()
          ? pSims->GetSimState(iSimID)
          : nullptr;
  rpGadgets = pState != nullptr ? pState->FindSimGadgetMan() : nullptr;
  return rpGadgets != nullptr && rpGadgets->GetCurrentEquip() == iEquip ? rpGadgets->GetCurrentGadget() : nullptr;
}
}  // namespace AIShotManNodeGeneratorsLocal

void AIShotMan::GetShotStrikeArea(int32_t iSimID, const AIShot& shot, float& sx, float& sy, float& w,
                                  float& h) {
  // The weapon in the phantom's hand answers for itself: its strike area
  // turns with its aim unless its offset is fixed.
  GadgetMan* pGadgets = nullptr;
  BaseGadget* pGadget = AIShotManNodeGeneratorsLocal::FindSimGadget(iSimID, shot.EquipID, pGadgets);
  if (pGadget != nullptr && pGadget->GetClass()->IsKindOf(&PunchGadget::c_class)) {
    const XVector2f c = pGadgets->GetTargetCentre(
        shot.EquipID, XVector2f{shot.fLaunchPos[0], shot.fLaunchPos[1]}, shot.uFacing);
    const XVector2f size = pGadgets->GetTargetSize(shot.EquipID);
    sx = c.x;
    sy = c.y;
    w = size.x;
    h = size.y;
    return;
  }
  GetStrikePoint(shot.EquipID, shot.fLaunchPos[0], shot.fLaunchPos[1], shot.uFacing, sx, sy);
  GetStrikeSize(shot.EquipID, w, h);
}

bool AIShotMan::CanPhantomDeployShotGadget(int32_t iSimID, const AIShot& shot) {
  GadgetMan* pGadgets = nullptr;
  BaseGadget* pGadget = AIShotManNodeGeneratorsLocal::FindSimGadget(iSimID, shot.EquipID, pGadgets);
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  Zarn* pPhantom = pSims != nullptr ? pSims->GetCurrentZarn(iSimID) : nullptr;
  if (pGadget == nullptr || pPhantom == nullptr || !pPhantom->IsSimulationCopy()) return true;
  // The flags the weapon will read from its owner on the first step: the
  // phantom's own, where it now stands.
  ::GadgetParams params;
  pPhantom->FillGadgetParams(params);
  return pGadget->AllowsOwnerMotion(params);
}

// --- guns ---

bool AIShotMan::StartNextGunTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  using namespace AIShotManNodeGeneratorsLocal;
  shot.Reset();
  shot.EquipID = iEquip;
  if (TestsPerWeapon(iEquip) < static_cast<int32_t>(m_TestsStarted)) return true;
  if (m_NumTargets == 0 || m_pNodes == nullptr) return true;
  const int32_t nNodes = static_cast<int32_t>(m_pNodes->GetNumNodes());
  const int32_t iSimID = simData.m_SimID;
  for (;;) {
    // Every target from one node, then the next node.
    if (++m_TargetCursor >= static_cast<int32_t>(m_NumTargets)) {
      m_TargetCursor = 0;
      ++m_C2;
    }
    if (m_C2 >= nNodes) return true;
    const Target& target = m_Targets[m_TargetCursor];
    shot.Reset();
    shot.EquipID = iEquip;
    shot.bFaceTarget = 1;
    shot.bFollowBlasted = 1;
    shot.fTargetPos[0] = target.m_X;
    shot.fTargetPos[1] = target.m_Y;
    shot.pTarget = target.m_pZarn;
    if (!ChooseLaunchNode(iSimID, shot, m_C2, 2)) continue;
    if (shot.uLaunchStartNode != m_C2) Report(__LINE__, "pShot->uLaunchStartNode == m_C2");
    PlacePhantomForShot(iSimID, shot);
    if (!AimGunAtTarget(shot, iSimID)) continue;
    const float fSigned = shot.uFacing == 0 ? -shot.fAimAngle : (shot.uFacing == 2 ? 0.0f : shot.fAimAngle);
    if (fSigned < 0.0f) continue;
    CopyShotIntoSimData(simData, shot);
    const float lx = shot.EffectiveLaunchX(), ly = shot.EffectiveLaunchY();
    const float dx = target.m_X - lx, dy = target.m_Y - ly;
    const float fRange = GetGunMaxRange(iEquip);
    if (dx * dx + dy * dy > fRange * fRange) continue;
    // Where the bullet stops on its way to the target.
    const float fLen = std::sqrt(dx * dx + dy * dy);
    const float ux = fLen > 0.0f ? dx / fLen : 0.0f, uy = fLen > 0.0f ? dy / fLen : 0.0f;
    const float fHit = GetGunHitDistance(iEquip, iSimID, lx, ly, ux, uy);
    if (fHit < 0.0f) {
      shot.uLaunchStartNode = -1;  // rejected: never scored
      return false;
    }
    const float ix = lx + fHit * ux, iy = ly + fHit * uy;
    if (iEquip != EquipEnum::kEquip_StaticMachineGun &&
        (ix - target.m_X) * (ix - target.m_X) + (iy - target.m_Y) * (iy - target.m_Y) > kGunHitTolerance) {
      shot.uLaunchStartNode = -1;
      return false;
    }
    AssignShotID(shot);
    // The gun in the phantom's hand, aimed as the helper allows.
    const bool bSelected = SelectShotGadget(iSimID, shot);
    if (bSelected && shot.fAimAngle == 0.0f) {
      char szLine[120];
      std::snprintf(szLine, sizeof(szLine),
                    "[AIShotMan::StartNextGunTest] [Shot#%d] BAD shotgun angle was generated! skip..",
                    shot.uShotID);
      AIDebug::Print(szLine);
      shot.uLaunchStartNode = -1;
      return false;
    }
    simData.m_AimAngle = shot.fAimAngle;
    shot.fImpactPos[0] = simData.m_PayloadPos[0] = ix;
    shot.fImpactPos[1] = simData.m_PayloadPos[1] = iy;
    simData.m_TravelDistance = fHit;
    // The gun fires in the simulation; its first bullet's hit is recorded
    // there, with the way it flew.
    RunFireSequence(simData, shot, "StartNextGunTest");
    const float fBullets = GadgetValue(iEquip, "?NumBullets", 1.0f, 1.0f, 64.0f);
    if (fBullets >= 2.0f) simData.m_ExtraBullets = static_cast<uint32_t>(fBullets) - 1u;
    return false;
  }
}

// --- melee ---

bool AIShotMan::StartNextMeleeEquipTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  using namespace AIShotManNodeGeneratorsLocal;
  if (m_pNodes == nullptr) return true;
  const int32_t nNodes = static_cast<int32_t>(m_pNodes->GetNumNodes());
  const int32_t iSimID = simData.m_SimID;
  for (;;) {
    if (m_C2 >= nNodes) {
      LogMeleePass(iEquip);
      return true;
    }
    const AINode* pNode = m_pNodes->GetNode(m_C2);
    // The node's slam targets first, then each facing.
    const AINodeSlamTarget* pSlam = nullptr;
    int32_t iFacing = 2;
    if (pNode != nullptr && m_SlamCursor + 1 < static_cast<int32_t>(pNode->m_NumSlamTargets) &&
        m_SlamCursor + 1 < 4) {
      pSlam = &pNode->m_SlamTargets[++m_SlamCursor];
    } else if (m_TargetCursor < 1) {
      iFacing = ++m_TargetCursor;
    } else {
      ++m_C2;
      m_TargetCursor = -1;
      m_SlamCursor = -1;
      continue;
    }
    shot.Reset();
    shot.EquipID = iEquip;
    if (pNode == nullptr || !ChooseLaunchNode(iSimID, shot, m_C2, iFacing)) continue;
    if (pSlam != nullptr) {
      // A slam target names its entry in the target table.
      const int32_t iTarget = pSlam->m_Valid ? pSlam->m_TargetId : -1;
      const Target* pEntry =
          iTarget >= 0 && static_cast<uint32_t>(iTarget) < m_NumTargets ? &m_Targets[iTarget] : nullptr;
      if (pEntry == nullptr || !IsEnemy(pEntry->m_pZarn)) continue;
      shot.pTarget = pEntry->m_pZarn;
      shot.fTargetPos[0] = pEntry->m_X;
      shot.fTargetPos[1] = pEntry->m_Y;
      shot.fLaunchPos[0] = pSlam->m_EndX;
      shot.fLaunchPos[1] = pSlam->m_EndY;
      shot.uFacing = pSlam->m_Side;
      shot.fSlamHitTime = pSlam->m_HitTime;
    } else {
      Zarn* pTarget = EnemyBesideNode(pNode);
      if (pTarget == nullptr) continue;
      const CollisionVec2 at = pTarget->GetPosition();
      shot.pTarget = pTarget;
      shot.fTargetPos[0] = at.x;
      shot.fTargetPos[1] = at.y;
      PickAimAngleInWedge(shot);
    }
    // The phantom turned to the facing on the launch position, the weapon
    // in its hand and aimed: the blow must reach the creature where the
    // weapon itself would strike at that aim.
    PlacePhantomForShot(iSimID, shot);
    SelectShotGadget(iSimID, shot);
    // A creature that cannot use the weapon where it stands (a bat is not
    // swung in the air; the phantom passes through a crate the creature
    // stands on) makes no candidate: its blow would never be struck.
    if (!CanPhantomDeployShotGadget(iSimID, shot)) {
      ++m_MeleeUnswung;
      continue;
    }
    float sx = 0.0f, sy = 0.0f, w = 0.0f, h = 0.0f;
    GetShotStrikeArea(iSimID, shot, sx, sy, w, h);
    if (pSlam == nullptr) {
      if (std::fabs(shot.fTargetPos[0] - sx) > w || std::fabs(shot.fTargetPos[1] - sy) > h) {
        ++m_MeleeOutOfReach;
        continue;
      }
      ++m_MeleeInReach;
    }
    AssignShotID(shot);
    shot.bFollowBlasted = 1;
    CopyShotIntoSimData(simData, shot);
    // The blow is struck in the simulation, which records whom it reached.
    simData.m_AimAngle = shot.fAimAngle;
    shot.fImpactPos[0] = simData.m_PayloadPos[0] = sx;
    shot.fImpactPos[1] = simData.m_PayloadPos[1] = sy;
    RunFireSequence(simData, shot, "StartNextMeleeEquipTest");
    return false;
  }
}

void AIShotMan::LogMeleePass(int32_t iEquip) {
  const uint32_t uIn = m_MeleeInReach - m_LoggedMeleeInReach;
  const uint32_t uOut = m_MeleeOutOfReach - m_LoggedMeleeOutOfReach;
  const uint32_t uUnswung = m_MeleeUnswung - m_LoggedMeleeUnswung;
  m_LoggedMeleeInReach = m_MeleeInReach;
  m_LoggedMeleeOutOfReach = m_MeleeOutOfReach;
  m_LoggedMeleeUnswung = m_MeleeUnswung;
  if (uIn + uOut + uUnswung == 0) return;
  MatchFlowLog(
      "AIShotMan: %s blows beside an enemy: %u within the weapon's reach at their aim, %u out of it; %u refused "
      "where the creature cannot use it",
      EquipEnum::GetEquipName(iEquip), uIn, uOut, uUnswung);
}

// --- placed explosives ---

bool AIShotMan::StartNextPlacedExplosiveTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  using namespace AIShotManNodeGeneratorsLocal;
  if (m_pNodes == nullptr) return true;
  const int32_t nNodes = static_cast<int32_t>(m_pNodes->GetNumNodes());
  const int32_t iSimID = simData.m_SimID;
  for (;;) {
    if (++m_TargetCursor >= nNodes) return true;
    shot.Reset();
    shot.EquipID = iEquip;
    if (!ChooseLaunchNode(iSimID, shot, m_TargetCursor, 2)) continue;
    const AINode* pNode = m_pNodes->GetNode(m_TargetCursor);
    Zarn* pTarget = EnemyBesideNode(pNode);
    if (pTarget == nullptr) continue;
    ComputeLaunchOffset(shot);
    const CollisionVec2 at = pTarget->GetPosition();
    const float dx = at.x - shot.EffectiveLaunchX(), dy = at.y - shot.EffectiveLaunchY();
    if (std::sqrt(dx * dx + dy * dy) > 1.2f * pNode->m_Radius) continue;
    shot.pTarget = pTarget;
    shot.fTargetPos[0] = at.x;
    shot.fTargetPos[1] = at.y;
    shot.bFollowBlasted = 1;
    shot.fFuseTime = iEquip == EquipEnum::kEquip_Mine ? 0.0f : GetFuseTime(iEquip);
    AssignShotID(shot);
    PlacePhantomForShot(iSimID, shot);
    StartPayloadSimulation(simData, shot);
    return false;
  }
}

// --- air raids ---

bool AIShotMan::StartNextAirRaidTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  if (m_pNodes == nullptr || m_pNodes->GetNumNodes() == 0) return true;
  // Two candidates a target: from the left, then from the right.
  if (m_StrikeToggle == 0 && ++m_TargetCursor >= static_cast<int32_t>(m_NumTargets)) return true;
  if (m_TargetCursor < 0 || m_TargetCursor >= static_cast<int32_t>(m_NumTargets)) return true;
  const uint32_t uDirection = static_cast<uint32_t>(m_StrikeToggle);
  m_StrikeToggle ^= 1;
  const Target& target = m_Targets[m_TargetCursor];
  shot.Reset();
  shot.EquipID = iEquip;
  shot.uStrikeDirection = uDirection;
  shot.pTarget = target.m_pZarn;
  if (!ChooseLaunchNode(simData.m_SimID, shot, -1, 2)) return true;
  shot.fTargetPos[0] = target.m_X;
  shot.fTargetPos[1] = target.m_Y;
  const AINode* pStart = m_pNodes->GetNode(0);
  shot.fLaunchPos[0] = pStart->m_X;
  shot.fLaunchPos[1] = pStart->m_Y;
  AssignShotID(shot);
  UpdateAirRaidSimulation(simData, shot);
  return false;
}

// --- scored by their node alone ---

bool AIShotMan::StartNextRagnavorTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  return StartNextNodeScoredTest(iEquip, simData, shot, true);
}

bool AIShotMan::StartNextSkipGoTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  return StartNextNodeScoredTest(iEquip, simData, shot, false);
}

bool AIShotMan::StartNextNodeScoredTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot,
                                        bool bFailureEnds) {
  // One candidate a node, fired where the phantom stands on it.
  if (m_pNodes == nullptr) return true;
  if (++m_TargetCursor >= static_cast<int32_t>(m_pNodes->GetNumNodes())) return true;
  shot.Reset();
  shot.EquipID = iEquip;
  shot.bScored = 1;  // a node that fails yields nothing this time
  if (!ChooseLaunchNode(simData.m_SimID, shot, m_TargetCursor, 2)) return bFailureEnds;
  const AINode* pNode = m_pNodes->GetNode(m_TargetCursor);
  shot.uNodeCrateFlags = pNode->m_ProximityFlags & 0x807u;
  PlacePhantomForShot(simData.m_SimID, shot);
  GetShooterPosition(simData.m_SimID, shot.fLaunchPos[0], shot.fLaunchPos[1]);
  shot.fTargetPos[0] = pNode->m_X;
  shot.fTargetPos[1] = pNode->m_Y;
  AssignShotID(shot);
  m_pNodes->ScoreShotNode(shot);
  AddShotResult(shot);
  return false;
}

bool AIShotMan::StartNextZarnSelectTest(int32_t iEquip, AIShotSimData&, AIShot& shot) {
  using namespace AIShotManNodeGeneratorsLocal;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  Zarn* pMe = Me();
  if (m_pNodes == nullptr || m_pNodes->GetNumNodes() == 0 || pZarns == nullptr || pMe == nullptr) return true;
  const int32_t iTeam = pMe->GetTeamIndex();
  // The next creature of our team that could be selected instead.
  Zarn* pNext = nullptr;
  while (pNext == nullptr) {
    if (++m_TargetCursor >= pZarns->GetNumZarns()) return true;
    Zarn* p = pZarns->GetZarnEntity(m_TargetCursor);
    if (p == nullptr || p == pMe || p->GetTeamIndex() != iTeam || iTeam < 0 || p->GetIndexInTeam() < 0)
      continue;
    if (pTeams != nullptr &&
        !pTeams->CanSelectUnit(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(p->GetIndexInTeam())))
      continue;
    pNext = p;
  }
  shot.Reset();
  shot.EquipID = iEquip;
  shot.pTarget = pNext;
  const int32_t iNode = m_pNodes->ChooseDestinationNode();
  const AINode* pNode = m_pNodes->GetNode(iNode);
  shot.uLaunchStartNode = iNode;
  const CollisionVec2 at = pMe->GetUnitPosition();
  shot.fLaunchPos[0] = at.x;
  shot.fLaunchPos[1] = at.y;
  shot.fTargetPos[0] = pNode != nullptr ? pNode->m_X : at.x;
  shot.fTargetPos[1] = pNode != nullptr ? pNode->m_Y : at.y;
  shot.uNodeCrateFlags = pNode != nullptr ? pNode->m_ProximityFlags & 0x807u : 0u;
  AssignShotID(shot);
  shot.bScored = 1;
  m_pNodes->ScoreShotNode(shot);
  AddShotResult(shot);
  return false;
}

// --- placed on a node: sentry guns and electromagnets ---

bool AIShotMan::CanPlacePayload(int32_t iEquip, float x, float y) {
  const int32_t iKind = static_cast<int32_t>(EquipEnum::GetPayloadID(iEquip));
  // The live payload manager's placement test where the kind has payloads.
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  if (pPayloads != nullptr && iKind > 0 && PayloadMan::IsKindBuilt(iKind)) {
    const CollisionVec2 at = LegacyLandscape::WorldToLegacy(x, y);
    const float afPosVel[4] = {at.x, at.y, 0.0f, 0.0f};
    PayloadDrop drop(iKind, afPosVel, -1);
    return pPayloads->HasSpawnRoom(drop);
  }
  // Otherwise a point free of land with land close below it.
  if (LandscapeCollisionMask::IsSolidAtWorld(x, y)) return false;
  for (float dy = 1.0f; dy <= kPlaceDropReach; dy += 1.0f)
    if (LandscapeCollisionMask::IsSolidAtWorld(x, y - dy)) return true;
  return false;
}

namespace AIShotManNodeGeneratorsLocal {

// The gadget's drop offset for the facing (x mirrored to the left).
void PlacementOffset(AIShot& shot) {
  const float ox = GadgetValue(shot.EquipID, "?DropRadialOffset.x", 0.0f, -1000.0f, 1000.0f);
  const float oy = GadgetValue(shot.EquipID, "?DropRadialOffset.y", 0.0f, -1000.0f, 1000.0f);
  shot.fLaunchOffset[0] = shot.uFacing == 0 ? -ox : ox;
  shot.fLaunchOffset[1] = oy;
}

}  // namespace AIShotManNodeGeneratorsLocal

bool AIShotMan::StartNextSentryGunTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  if (m_pNodes == nullptr) return true;
  const int32_t nNodes = static_cast<int32_t>(m_pNodes->GetNumNodes());
  for (;;) {
    if (++m_TargetCursor >= nNodes) {
      shot.uLaunchStartNode = -1;
      return true;
    }
    shot.Reset();
    shot.EquipID = iEquip;
    if (!ChooseLaunchNode(simData.m_SimID, shot, m_TargetCursor, 2)) continue;
    AIShotManNodeGeneratorsLocal::PlacementOffset(shot);
    if (!CanPlacePayload(iEquip, shot.EffectiveLaunchX(), shot.EffectiveLaunchY())) continue;
    AssignShotID(shot);
    // No simulation: the scorer values the placement itself.
    CopyShotIntoSimData(simData, shot);
    shot.fImpactPos[0] = simData.m_PayloadPos[0] = shot.EffectiveLaunchX();
    shot.fImpactPos[1] = simData.m_PayloadPos[1] = shot.EffectiveLaunchY();
    return false;
  }
}

bool AIShotMan::StartNextElectromagnetTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  using namespace AIShotManNodeGeneratorsLocal;
  if (TestsPerWeapon(iEquip) < static_cast<int32_t>(m_TestsStarted)) return true;
  if (m_pNodes == nullptr) return true;
  const int32_t nNodes = static_cast<int32_t>(m_pNodes->GetNumNodes());
  for (;;) {
    if (++m_TargetCursor >= nNodes) return true;
    shot.Reset();
    shot.EquipID = EquipEnum::kEquip_Electromagnet;
    shot.uNodeCrateFlags = m_pNodes->GetNode(m_TargetCursor)->m_ProximityFlags & 0x807u;
    if (!ChooseLaunchNode(simData.m_SimID, shot, m_TargetCursor, 2)) continue;
    PlacementOffset(shot);
    if (!CanPlacePayload(iEquip, shot.EffectiveLaunchX(), shot.EffectiveLaunchY())) continue;
    AssignShotID(shot);
    PlacePhantomForShot(simData.m_SimID, shot);
    StartPayloadSimulation(simData, shot);
    return false;
  }
}

// --- animals ---

bool AIShotMan::StartNextAnimalTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  using namespace AIShotManNodeGeneratorsLocal;
  if (TestsPerWeapon(iEquip) < static_cast<int32_t>(m_TestsStarted)) return true;
  if (m_pNodes == nullptr) return true;
  const int32_t nNodes = static_cast<int32_t>(m_pNodes->GetNumNodes());
  // Both facings from a node, then every third node.
  if (m_TargetCursor >= 1) {
    m_TargetCursor = -1;
    m_C2 += 3;
  }
  const int32_t iFacing = ++m_TargetCursor;
  if (m_C2 >= nNodes) return true;
  shot.Reset();
  shot.EquipID = iEquip;
  shot.uRandomSeed = RandomInt();
  int32_t iNode = m_C2;
  while (iNode < nNodes && !ChooseLaunchNode(simData.m_SimID, shot, iNode, iFacing)) ++iNode;
  if (iNode >= nNodes) return true;
  shot.fAimAngle = 0.0f;
  shot.fPower = 0.0f;
  shot.fFuseTime = GetFuseTime(iEquip);
  shot.bFollowBlasted = 1;
  if (iEquip == EquipEnum::kEquip_Sheep || iEquip == EquipEnum::kEquip_BarbecuedSheep)
    shot.fRunTime = RandomFloat() * 3.0f + 3.0f;
  PlacePhantomForShot(simData.m_SimID, shot);
  ComputeLaunchOffset(shot);
  AssignShotID(shot);
  StartPayloadSimulation(simData, shot);
  return false;
}

// --- teleport ---

bool AIShotMan::FindTeleportDestination(AIShotSimData& simData, float (&afPoint)[2]) {
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  // The simulation's phantom stands in for the placement search (which
  // moves it while it tries spots); without one the search places a box of
  // the creature's size and moves nothing.
  Zarn* pShooter = AIShotManNodeGeneratorsLocal::Me();
  Zarn* pPhantom = pSims != nullptr ? pSims->GetCurrentZarn(simData.m_SimID) : nullptr;
  if (pPhantom == pShooter) pPhantom = nullptr;  // the live creature never moves here
  if (pPhantom != nullptr) pShooter = pPhantom;
  LandscapeMan* pLand = LandscapeMan::GetInstance();
  if (pShooter == nullptr || pLand == nullptr) return true;
  float b[4];
  pLand->GetWorldBounds(b);
  if (!(b[2] > b[0])) return true;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  const int32_t iZarns = pZarns != nullptr ? pZarns->GetNumZarns() : 0;
  // Destinations keep apart from the other creatures by half an even share
  // of the landscape's width.
  const float fSpacing = (b[2] - b[0]) / static_cast<float>(iZarns + 1) * 0.5f;
  const CollisionVec2 at = pShooter->GetPosition();
  const CollisionVec2 legacyAt = pShooter->GetLegacyPosition();
  const CollisionVec2 size = pShooter->GetCollisionSize();
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const float fWater = pTurn != nullptr ? pTurn->GetWaterLevel(false) : -1.0e9f;
  const AIInfluenceMap* pMap = AIInfluenceMap::GetInstance();
  const float fRiskHere = AINodeMan::GetSuddenDeathRisk(at.y);
  for (uint32_t uTry = 0; uTry < kTeleportTries; ++uTry) {
    LandscapeMan::PlacementParams params;
    if (pPhantom != nullptr) {
      params.pEntity = pPhantom;
    } else {
      params.width = size.x > 0.0f ? size.x : 20.0f;
      params.height = size.y > 0.0f ? size.y : 24.0f;
      params.taskType = LandscapeMan::kTaskType_Zarn;
      params.collisionMask = 1u << LandscapeMan::kTaskType_Zarn;
    }
    params.spacingRadius = fSpacing;
    CollisionVec2 spot{0.0f, 0.0f};
    bool bAreaAboveClear = false;
    const bool bFound = pLand->FindPlacementPosition(params, spot, bAreaAboveClear, "AI");
    if (pPhantom != nullptr) pPhantom->SetLegacyPositionXY(legacyAt.x, legacyAt.y);
    if (!bFound) break;
    const uint8_t uHeat =
        pMap != nullptr ? pMap->GetScoreAt(spot.x, spot.y, AIInfluenceMapCell::kScore_Heat) : 0;
    if (uHeat > 0 || spot.y < fWater + 25.0f) continue;
    const float dx = spot.x - at.x, dy = spot.y - at.y;
    if (AINodeMan::GetSuddenDeathRisk(spot.y) < fRiskHere && dx * dx + dy * dy > 80.0f * 80.0f) {
      afPoint[0] = spot.x;
      afPoint[1] = spot.y;
      return false;
    }
  }
  return true;
}

bool AIShotMan::IsPhantomFreeAt(Zarn* pPhantom, float x, float y, const CollisionVec2& size) {
  // The phantom's own free-position test where its physics can answer:
  // its collision mask against the land and every entity it meets there.
  PhysicsMan* pPhysics = pPhantom != nullptr ? pPhantom->GetPhysicsMan() : nullptr;
  if (pPhysics != nullptr && pPhantom->GetCollisionMask() != nullptr) {
    const CollisionVec2 at = LegacyLandscape::WorldToLegacy(x, y);
    return pPhysics->CheckEntityCollision(pPhantom, at.x, at.y, false) == nullptr;
  }
  // Without it: a box of the creature's size free of land.
  const float hw = size.x * 0.5f, hh = size.y * 0.5f;
  for (const float fx : {-hw, 0.0f, hw})
    for (const float fy : {-hh, 0.0f, hh})
      if (LandscapeCollisionMask::IsSolidAtWorld(x + fx, y + fy)) return false;
  return true;
}

bool AIShotMan::StartNextTeleportTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  using namespace AIShotManNodeGeneratorsLocal;
  if (TestsPerWeapon(iEquip) < static_cast<int32_t>(m_TestsStarted)) return true;
  float afPoint[2] = {0.0f, 0.0f};
  if (FindTeleportDestination(simData, afPoint)) return true;
  shot.Reset();
  shot.EquipID = iEquip;
  shot.fTargetPos[0] = afPoint[0];
  shot.fTargetPos[1] = afPoint[1];
  if (!ChooseLaunchNode(simData.m_SimID, shot, -1, 2)) return true;
  PlacePhantomForShot(simData.m_SimID, shot);
  GetShooterPosition(simData.m_SimID, shot.fLaunchPos[0], shot.fLaunchPos[1]);
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  Zarn* pPhantom = pSims != nullptr ? pSims->GetCurrentZarn(simData.m_SimID) : Me();
  const CollisionVec2 size = pPhantom != nullptr ? pPhantom->GetCollisionSize() : CollisionVec2{20.0f, 24.0f};
  shot.fTargetPos[1] += 2.0f * size.y;
  if (!IsPhantomFreeAt(pPhantom, shot.fTargetPos[0], shot.fTargetPos[1], size)) {
    shot.bScored = 1;  // a blocked destination yields nothing this time
    return false;
  }
  if (!shot.bScored) {
    shot.bScored = 1;
    AssignShotID(shot);
    m_pNodes->ScoreShotNode(shot);
    AddShotResult(shot);
  }
  return false;
}

// --- blow torches ---

bool AIShotMan::StartNextBlowTorchTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  if (m_pNodes == nullptr) return true;
  const int32_t nNodes = static_cast<int32_t>(m_pNodes->GetNumNodes());
  for (;;) {
    if (m_C2 >= nNodes) return true;
    const int32_t iNode = m_C2++;
    shot.Reset();
    shot.EquipID = iEquip;
    if (!ChooseLaunchNode(simData.m_SimID, shot, iNode, 2)) continue;
    for (int32_t iFacing = 0; iFacing < 2; ++iFacing) TestDigDirection(iEquip, simData, shot, iFacing, iNode);
    // Every candidate was scored by its node: nothing to simulate.
    shot.bScored = 1;
    return false;
  }
}

bool AIShotMan::TestDigDirection(int32_t iEquip, AIShotSimData& simData, AIShot& shot, int32_t iFacing,
                                 int32_t iNode) {
  using namespace AIShotManNodeGeneratorsLocal;
  constexpr float kDeg = 57.29578f;
  shot.Reset();
  shot.EquipID = iEquip;
  const AINode* pNode = m_pNodes->GetNode(iNode);
  const AIInfluenceMap* pMap = AIInfluenceMap::GetInstance();
  if (pNode == nullptr || pMap == nullptr) return false;
  if ((pNode->m_ProximityFlags & (AINodeMan::kProx_Barrel | AINodeMan::kProx_Zarn)) != 0) return false;
  Zarn* pMe = Me();
  const CollisionVec2 size = pMe != nullptr ? pMe->GetCollisionSize() : CollisionVec2{20.0f, 24.0f};
  const float w = size.x > 0.0f ? size.x : 20.0f, h = size.y > 0.0f ? size.y : 24.0f;
  const float s = iFacing == 0 ? -1.0f : 1.0f;
  // Land one width to that side and one height down: something to dig.
  if (!LandscapeCollisionMask::IsSolidAtWorld(pNode->m_X + s * w, pNode->m_Y - h)) return false;
  ReadWedge(shot);
  const float fSpeed = GadgetValue(iEquip, "?AimAngleHelper.Speed", 0.0f, 0.0f, 180.0f);
  float dx = 0.0f, dy = 0.0f;
  if (!pMap->FindDarksidePoint(pNode->m_X, pNode->m_Y, &dx, &dy, iFacing, iEquip)) return false;
  float fAngle = 90.0f - XMath::Atan2(dy - pNode->m_Y, dx - pNode->m_X) * kDeg;
  while (fAngle > 180.0f) fAngle -= 360.0f;
  while (fAngle < -180.0f) fAngle += 360.0f;
  fAngle = std::fabs(fAngle);
  if (fAngle * fAngle < shot.fMinAimAngle * shot.fMinAimAngle) return false;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const float fWater = pTurn != nullptr ? pTurn->GetWaterLevel(false) : -1.0e9f;
  if (fAngle > shot.fMaxAimAngle) {
    // Out of the wedge: a random angle in it, dug until water or denser land.
    fAngle = shot.fMinAimAngle + RandomFloat() * (shot.fMaxAimAngle - shot.fMinAimAngle);
    float sx = 0.0f, sy = 1.0f;
    XMath::FastSinCos(fAngle / kDeg, &sx, &sy);
    const float fStep = 0.06f * h;
    dx = pNode->m_X;
    dy = pNode->m_Y;
    const uint8_t uDensity = pMap->GetScoreAt(dx, dy, AIInfluenceMapCell::kScore_LandDensity);
    for (uint32_t k = 0; k < 4096; ++k) {
      const float nx = dx + s * sx * fStep, ny = dy + sy * fStep;
      if (ny < fWater || pMap->GetScoreAt(nx, ny, AIInfluenceMapCell::kScore_LandDensity) > uDensity) break;
      dx = nx;
      dy = ny;
    }
  }
  // The tunnel: land at its start, then land on both sides all along.
  const float fLen = std::sqrt((dx - pNode->m_X) * (dx - pNode->m_X) + (dy - pNode->m_Y) * (dy - pNode->m_Y));
  if (!(fLen > 0.0f)) return false;
  const float ux = (dx - pNode->m_X) / fLen, uy = (dy - pNode->m_Y) / fLen;
  const float fStride = 2.0f * w;
  uint32_t uEntry = 0, uValid = 0;
  bool bEntered = false;
  float t = 0.0f;
  for (uint32_t k = 0; k < 4 && !bEntered; ++k) {
    t += fStride;
    ++uEntry;
    bEntered = LandscapeCollisionMask::IsSolidAtWorld(pNode->m_X + ux * t, pNode->m_Y + uy * t);
  }
  if (!bEntered) return false;
  const float* b = nullptr;
  if (const WS_System* pWorld = WS_System::PeekInstance(); pWorld != nullptr)
    b = const_cast<WS_System*>(pWorld)->GetWorldInfo().m_WorldBounds;
  for (; t < fLen; t += 2.0f * fStride) {
    const float px = pNode->m_X + ux * t, py = pNode->m_Y + uy * t;
    const float rx = (ux - uy) * 0.70710678f * w, ry = (uy + ux) * 0.70710678f * w;
    const float lx = (ux + uy) * 0.70710678f * w, ly = (uy - ux) * 0.70710678f * w;
    const bool bInside = b == nullptr || (px >= b[0] && px <= b[2]);
    if (py < fWater || !bInside || !LandscapeCollisionMask::IsSolidAtWorld(px, py) ||
        !LandscapeCollisionMask::IsSolidAtWorld(px + rx, py + ry) ||
        !LandscapeCollisionMask::IsSolidAtWorld(px + lx, py + ly))
      break;
    ++uValid;
  }
  if (uValid <= 2 * uEntry) return false;
  if (fSpeed > 0.0f) {
    const float fSnapped = std::round(fAngle / fSpeed) * fSpeed;
    if (std::fabs(fSnapped - fAngle) > kDigSnapTolerance) return false;
    fAngle = fSnapped;
  }
  shot.uFacing = dx - pNode->m_X < 0.0f ? 0 : 1;
  shot.uLaunchStartNode = iNode;
  shot.fLaunchPos[0] = pNode->m_X;
  shot.fLaunchPos[1] = pNode->m_Y;
  shot.fTargetPos[0] = dx;
  shot.fTargetPos[1] = dy;
  shot.fAimAngle = shot.uFacing == 0 ? -fAngle : fAngle;
  shot.bDigShot = 1;
  AssignShotID(shot);
  // The torch's own aim helper in the simulation takes the angle; the shot
  // keeps the angle it reports (the helper's wedges and steps).
  SelectShotGadget(simData.m_SimID, shot);
  shot.bScored = 1;
  m_pNodes->ScoreShotNode(shot);
  AddShotResult(shot);
  return true;
}
