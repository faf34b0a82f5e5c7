// The shot test jobs as the planner drives them, and the simulation of a
// candidate: launching its payload, following it to rest, applying its
// lethal results and recording what it affected.
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "game/ai/AIDebug.h"
#include "game/ai/AIMan.h"
#include "game/ai/AIPayloadMan.h"
#include "game/ai/AIPhantomZarn.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AIShotTestJob.h"
#include "game/ai/AISimulationManager.h"
#include "game/ai/AISimulationState.h"
#include "game/ai/AIZarnMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/TargetHelper.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/BaseCrate.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XMath.h"

namespace AIShotManTestsLocal {

void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed("AIShotManTests", iLine, pszExpression);
}

float DatumFloat(const QebScript::Datum* p, const char* pszPath, float fDefault) {
  float f = fDefault;
  if (p == nullptr || QebScript::ToNumber(p, pszPath, f) < 0 || !std::isfinite(f)) return fDefault;
  return f;
}

// Where a creature stands in the candidate's simulation: the shooter on its
// launch node (its phantom), every other creature where it stands.
CollisionVec2 PositionInSim(const AIShotSimData& d, Zarn* p, const Zarn* pShooter) {
  CollisionVec2 at = p->GetPosition();
  if (p == pShooter) AIShotMan::GetShooterPosition(d.m_SimID, at.x, at.y);
  return at;
}

// A live vehicle as the candidate's simulation has it: the simulation's
// phantom of it when it keeps one (the vehicle in use), else the live one.
BaseVehicle* VehicleInSim(const AIShotSimData& d, BaseVehicle* pLive) {
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  const int32_t iVehicle = pLive->GetVehicleIndex();
  BaseVehicle* pSim =
      pVehicles != nullptr && d.m_SimID >= 0 && iVehicle >= 0 ? pVehicles->GetVehicle(iVehicle, d.m_SimID) : nullptr;
  return pSim != nullptr ? pSim : pLive;
}

// Where a creature stands for an explosion's clearance in the candidate's
// simulation: a creature in a vehicle is where its vehicle stands (the
// simulation's phantom of it, when there is one; the shooter's phantom sits
// in the simulation's own), any other as PositionInSim.
CollisionVec2 UnitPositionInSim(const AIShotSimData& d, Zarn* p, Zarn* pShooter) {
  Zarn* pUnit = p;
  if (p == pShooter && d.m_SimID >= 0)
    if (AISimulationManager* pSims = AISimulationManager::GetInstance(); pSims != nullptr)
      if (Zarn* pPhantom = pSims->GetCurrentZarn(d.m_SimID); pPhantom != nullptr) pUnit = pPhantom;
  BaseVehicle* pVehicle = nullptr;
  if (pUnit->IsSimulationCopy()) {
    if (pUnit->GetVehicleIndex() != -1) pVehicle = pUnit->GetVehicle();
  } else if (pUnit->IsInVehicle()) {
    if (BaseVehicle* pLive = pUnit->GetVehicle(); pLive != nullptr) pVehicle = VehicleInSim(d, pLive);
  }
  return pVehicle != nullptr ? pVehicle->GetPosition() : PositionInSim(d, p, pShooter);
}

bool IsInside(Zarn* p, const CollisionVec2& at, float x, float y) {
  CollisionVec2 size = p->GetCollisionSize();
  if (size.x <= 0.0f) size.x = 20.0f;
  if (size.y <= 0.0f) size.y = 24.0f;
  return std::fabs(x - at.x) <= size.x * 0.5f && y >= at.y - size.y * 0.5f && y <= at.y + size.y * 0.5f;
}

// The simulation data whose payloads are being stepped (or whose gadget is
// firing) on this thread: the explosions they set off are recorded there.
thread_local AIShotSimData* t_pPumping = nullptr;

struct PumpScope {
  explicit PumpScope(AIShotSimData& d) : m_pBefore(t_pPumping) { t_pPumping = &d; }
  ~PumpScope() { t_pPumping = m_pBefore; }
  PumpScope(const PumpScope&) = delete;
  PumpScope& operator=(const PumpScope&) = delete;
  AIShotSimData* m_pBefore;
};

// The shot's payloads in the simulation's pools, or null: without a shot
// simulation (or its payload manager), for a kind that has no payload class
// to pool, or in a world whose physics holds no land for a payload to meet.
AIPayloadMan* PoolsFor(int32_t iSimID, int32_t iKind) {
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  if (pSims == nullptr || iSimID < 0 || static_cast<uint32_t>(iSimID) >= pSims->GetMaxSimulations())
    return nullptr;
  AISimulationState* pState = pSims->GetSimState(iSimID);
  AIPayloadMan* pPayloads = pState != nullptr ? pState->FindSimPayloadMan() : nullptr;
  PhysicsMan* pPhysics = pPayloads != nullptr ? pState->GetSimPhysicsMan() : nullptr;
  if (pPhysics == nullptr || pPhysics->GetTypeListCount(TaskType_Land) == 0) return nullptr;
  return pPayloads->GetPoolSize(iKind) > 0 ? pPayloads : nullptr;
}

}  // namespace AIShotManTestsLocal

// --- test passes ---

void AIShotMan::ResetTestCursors() {
  m_TargetCursor = -1;
  m_StrikeToggle = 0;
  m_C2 = 0;
  m_SlamCursor = -1;
  m_TestsStarted = 0;
}

bool AIShotMan::StartNextCandidate(int32_t iEquip, uint32_t uJob) {
  AIShotTestJob* pJob = m_pJobs[uJob];
  bool bKept = false;
  for (;;) {
    if (!pJob->StartTest(iEquip, static_cast<int32_t>(uJob))) return false;
    ScoreShot(pJob->GetSimData(), pJob->GetShot(), false);
    if (!pJob->HadCandidate()) {
      // The job keeps its last candidate until the next pass.
      if (bKept) {
        pJob->GetShot() = m_KeptShot;
        pJob->GetSimData() = m_KeptSimData;
      }
      pJob->Reset();
      return true;
    }
    // Complete at once: scored, and the generator moves on (its cursors
    // always run out).
    m_KeptShot = pJob->GetShot();
    m_KeptSimData = pJob->GetSimData();
    bKept = true;
    ++m_TestsStarted;
  }
}

void AIShotMan::EndTestPass(int32_t iEquip) {
  const uint32_t uOnObjects = m_ObjectScoredTests - m_PassObjectScored;
  if (uOnObjects > 0)
    MatchFlowLog("AIShotMan: %u %s candidates scored with the objects they hit", uOnObjects,
                 EquipEnum::GetEquipName(iEquip));
  const uint32_t uDrums = m_DrumsSetOff - m_PassDrumsSetOff, uCrates = m_CratesBurst - m_PassCratesBurst;
  if (uDrums > 0 || uCrates > 0)
    MatchFlowLog("AIShotMan: %s candidates set off %u oil drums and burst %u crates open in their simulations",
                 EquipEnum::GetEquipName(iEquip), uDrums, uCrates);
  if (const uint32_t uUnits = m_UnitsBlasted - m_PassUnitsBlasted; uUnits > 0)
    MatchFlowLog("AIShotMan: %s candidates destroyed %u creatures, vehicles or guns that went off in their "
                 "simulations",
                 EquipEnum::GetEquipName(iEquip), uUnits);
  const uint32_t uFired = m_GadgetFireTests - m_PassGadgetFires;
  if (uFired == 0) return;
  MatchFlowLog("AIShotMan: %s fired from the phantom's hand in the shot simulations for %u candidates (%u hanged)",
               EquipEnum::GetEquipName(iEquip), uFired, m_GadgetFireHangs - m_PassGadgetHangs);
}

bool AIShotMan::StartEquipmentTest(int32_t iEquip) {
  ResetTestCursors();
  m_PassGadgetFires = m_GadgetFireTests;
  m_PassGadgetHangs = m_GadgetFireHangs;
  m_PassObjectScored = m_ObjectScoredTests;
  m_PassDrumsSetOff = m_DrumsSetOff;
  m_PassCratesBurst = m_CratesBurst;
  m_PassUnitsBlasted = m_UnitsBlasted;
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  m_ShotTestStartTime = pTaskMan != nullptr ? pTaskMan->GetLogicalTime() : 0.0f;
  for (uint32_t i = 0; i < m_NumJobs; ++i) m_pJobs[i]->Reset();
  bool bAllDone = true;
  for (uint32_t i = 0; i < m_NumJobs; ++i)
    if (!StartNextCandidate(iEquip, i)) bAllDone = false;
  if (bAllDone) EndTestPass(iEquip);
  return bAllDone;
}

bool AIShotMan::UpdateEquipmentTest(int32_t iEquip, bool bStartMore) {
  bool bMore = bStartMore || iEquip == EquipEnum::kEquip_SkipGo;
  bool bResult = true;
  for (uint32_t j = 0; j < m_NumJobs; ++j) {
    AIShotTestJob* pJob = m_pJobs[j];
    if (!pJob->IsDone()) {
      // Phases 1 and 2 take their step here, on the logic thread.
      AIShotSimData& d = pJob->GetSimData();
      bool bFinished = false;
      if (d.m_Phase == 1 || d.m_Phase == 2) {
        const int32_t iBefore = d.m_Phase;
        bFinished = UpdateShotTest(iEquip, d, pJob->GetShot()) || d.m_Phase == iBefore;
      }
      if (bFinished) {
        pJob->MarkDone();
      } else {
        pJob->Start();
        if (!pJob->IsDone()) {
          bResult = false;
          continue;
        }
      }
    }
    if (!pJob->GetShot().bScored) ScoreShot(pJob->GetSimData(), pJob->GetShot(), false);
    if (bMore) {
      ++m_TestsStarted;
      if (StartNextCandidate(iEquip, j)) {
        // The generator is done: nothing was started.
        --m_TestsStarted;
        bMore = false;
      } else {
        bResult = false;
      }
    }
  }
  if (bResult) EndTestPass(iEquip);
  return bResult;
}

bool AIShotMan::UpdateShotTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  // The shot's equipment is in the phantom's hand on the simulation's
  // gadget manager (a gadget already selected stays as it is: its shot may
  // still be in flight).
  if (shot.EquipID != EquipEnum::kEquip_Nothing && shot.EquipID >= 0 && simData.m_SimID >= 0) {
    AISimulationManager* pSims = AISimulationManager::GetInstance();
    AISimulationState* pState = pSims != nullptr && static_cast<uint32_t>(simData.m_SimID) < pSims->GetMaxSimulations()
                                    ? pSims->GetSimState(simData.m_SimID)
                                    : nullptr;
    GadgetMan* pGadgets = pState != nullptr ? pState->FindSimGadgetMan() : nullptr;
    Zarn* pPhantom = pSims != nullptr && pGadgets != nullptr ? pSims->GetCurrentZarn(simData.m_SimID) : nullptr;
    if (pPhantom != nullptr && dynamic_cast<AIPhantomZarn*>(pPhantom) != nullptr &&
        pGadgets->GetCurrentEquip() != shot.EquipID && pGadgets->GetRequestedEquip() != shot.EquipID)
      pPhantom->RequestAndServeEquip(shot.EquipID);
  }
  switch (iEquip) {
    case EquipEnum::kEquip_SentryGun:
    case EquipEnum::kEquip_BunkerBuster:
    case EquipEnum::kEquip_Donkey:
    case EquipEnum::kEquip_Ragnavor:
    case EquipEnum::kEquip_BlowTorch:
    case EquipEnum::kEquip_Teleport:
    case EquipEnum::kEquip_ZarnSelect:
    case EquipEnum::kEquip_SkipGo:
    case EquipEnum::kEquip_VEVEvivud:
    case EquipEnum::kEquip_ZarnSelectAdv:
    case EquipEnum::kEquip_FullBlowTorch:
    case EquipEnum::kEquip_AngryDonkey:
    case EquipEnum::kEquip_KX7SentryGun:
      return true;
    default:
      return UpdateShotSimulation(simData, shot);
  }
}

bool AIShotMan::UpdateShotSimulation(AIShotSimData& simData, AIShot& shot) {
  bool bDone = false;
  switch (simData.m_Phase) {
    case 0:
      if (EquipEnum::HasPayload(shot.EquipID)) {
        if (!SimulateWeaponPayloads(&simData, &shot)) return false;
        shot.fImpactPos[0] = simData.m_PayloadPos[0];
        shot.fImpactPos[1] = simData.m_PayloadPos[1];
        shot.fRunTime = simData.m_RunTime;
        shot.fTravelDistance = simData.m_TravelDistance;
        shot.fFuseTime = simData.m_FuseTime;
      } else {
        FireSequenceStep(simData);
      }
      simData.m_Phase = 1;
      return false;
    case 1:
      if (AISimulationManager::IsInMainUpdateNow()) ApplyLethalResults(simData);
      // A shot that flew in the simulation's physics follows what it
      // blasted away; a point flight has no land to settle on.
      simData.m_Phase = simData.m_FollowBlasted && !simData.m_PointFlight ? 2 : 4;
      return false;
    case 2: {
      // The first creature the shot pushed that can fly off.
      for (uint32_t i = 0; i < AIShotSimData::kMaxAffected; ++i) {
        const AIShotSimData::Affected& a = simData.m_Affected[i];
        if (a.m_pEntity == nullptr) break;
        Zarn* p = dynamic_cast<Zarn*>(a.m_pEntity);
        if (p == nullptr || a.m_Destroyed || !p->IsInPlay(false, false) || p->IsOutOfPlay() || p->IsInVehicle())
          continue;
        if (a.m_Push[0] == 0.0f && a.m_Push[1] == 0.0f) continue;
        simData.m_BlastedIndex = static_cast<int32_t>(i);
        CollisionVec2 at = p->GetPosition();
        if (p->IsCurrent()) GetShooterPosition(simData.m_SimID, at.x, at.y);
        simData.m_BlastedStart[0] = simData.m_BlastedEnd[0] = at.x;
        simData.m_BlastedStart[1] = simData.m_BlastedEnd[1] = at.y;
        simData.m_Phase = 3;
        ++m_BlastTestsStarted;
        AIZarnMan::StartBlastTest(simData);
        return false;
      }
      bDone = true;
      break;
    }
    case 3:
      if (AIZarnMan::UpdateBlastTest(simData)) {
        simData.m_Phase = 4;
        const float dx = simData.m_BlastedEnd[0] - simData.m_BlastedStart[0];
        const float dy = simData.m_BlastedEnd[1] - simData.m_BlastedStart[1];
        if (dx * dx + dy * dy > 1.0f) m_BlastedMoved.fetch_add(1, std::memory_order_relaxed);
      }
      return false;
    case 4:
      bDone = UpdateChainedSim(&simData);
      break;
    default:
      bDone = true;
      break;
  }
  if (bDone && simData.m_ExtraBullets > 0) ApplyExtraBullets(simData);
  return bDone;
}

// --- firing the real gadget ---

void AIShotMan::SimulationWatcher::Set(uint32_t uSlot) {
  if (uSlot < 3 && AISimulationManager::IsInMainUpdateNow()) m_Flags[uSlot] = 1;
}

namespace AIShotManTestsLocal {

// The simulation's gadget manager and its phantom shooter, or false.
bool GadgetAndPhantom(int32_t iSimID, GadgetMan*& rGadgets, Zarn*& rPhantom) {
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  rGadgets = nullptr;
  rPhantom = nullptr;
  if (pSims == nullptr || iSimID < 0 || static_cast<uint32_t>(iSimID) >= pSims->GetMaxSimulations()) return false;
  AISimulationState* pState = pSims->GetSimState(iSimID);
  rGadgets = pState != nullptr ? pState->FindSimGadgetMan() : nullptr;
  rPhantom = rGadgets != nullptr ? pSims->GetCurrentZarn(iSimID) : nullptr;
  // Only a phantom ever holds a simulation's gadget.
  return rPhantom != nullptr && dynamic_cast<AIPhantomZarn*>(rPhantom) != nullptr;
}

}  // namespace AIShotManTestsLocal

bool AIShotMan::SelectShotGadget(int32_t iSimID, AIShot& shot, bool bAim) {
  GadgetMan* pGadgets = nullptr;
  Zarn* pPhantom = nullptr;
  if (!AIShotManTestsLocal::GadgetAndPhantom(iSimID, pGadgets, pPhantom)) return false;
  // The previous candidate's gadget forgets the watcher and is put away,
  // so that every candidate fires from a gadget at rest.
  pGadgets->SetGadgetWatcher(nullptr);
  pGadgets->DeselectGadget();
  if (!pPhantom->RequestAndServeEquip(shot.EquipID) || pGadgets->GetCurrentEquip() != shot.EquipID) return false;
  pGadgets->ResetGadgetInputs();
  if (AimAngleHelper* pAim = pGadgets->GetAimAngleHelper(); pAim != nullptr && bAim) {
    const int32_t iFacing = shot.uFacing == 0 ? 0 : 1;
    pAim->SetAngleOffset(shot.VehicleAngleOffset());
    pGadgets->SetAimAngle(iFacing, shot.fAimAngle - shot.VehicleAngleOffset());
    shot.fAimAngle = pAim->GetAimVector(iFacing, nullptr);
  }
  return true;
}

bool AIShotMan::GiveUpFireSequence(const char* pszGenerator, const AIShot& shot, GadgetMan* pGadgets,
                                   const char* pszWhile) {
  char szLine[200];
  std::snprintf(szLine, sizeof(szLine), "[%s] WARNING: Shot[%d] (%s) simulation hanged while waiting to %s!\n",
                pszGenerator, shot.uShotID, EquipEnum::GetEquipName(shot.EquipID), pszWhile);
  AIDebug::Print(szLine);
  ++m_GadgetFireHangs;
  if (pGadgets != nullptr) {
    pGadgets->ClearGadgetInput(BaseGadget::kInput_Fire);
    pGadgets->ClearTargetInput(TargetHelper::kInput_Select);
    pGadgets->SetGadgetWatcher(nullptr);
  }
  return false;
}

bool AIShotMan::RunFireSequence(AIShotSimData& simData, const AIShot& shot, const char* pszGenerator) {
  GadgetMan* pGadgets = nullptr;
  Zarn* pPhantom = nullptr;
  AIShotManTestsLocal::GadgetAndPhantom(simData.m_SimID, pGadgets, pPhantom);
  ++m_GadgetFireTests;
  auto hanged = [&](const char* pszWhile) { return GiveUpFireSequence(pszGenerator, shot, pGadgets, pszWhile); };
  m_Watcher.Clear();
  if (pGadgets == nullptr || pGadgets->GetCurrentEquip() != shot.EquipID) {
    // Nothing to press: the gadget can never respond.
    m_Watcher.m_FireSteps = kRespondSteps + 1;
    return hanged("respond");
  }
  pGadgets->SetGadgetWatcher(&m_Watcher);
  AIShotManTestsLocal::PumpScope scope(simData);
  while (!m_Watcher.HasResponded()) {
    if (++m_Watcher.m_FireSteps > kRespondSteps) return hanged("respond");
    pGadgets->SetGadgetInput(BaseGadget::kInput_Fire, 1.0f);
    FireSequenceStep(simData);
  }
  pGadgets->ClearGadgetInput(BaseGadget::kInput_Fire);
  for (uint32_t uMore = 0; !m_Watcher.HasCompleted(); ++uMore) {
    if (uMore >= kCompleteSteps) return hanged("complete");
    ++m_Watcher.m_FireSteps;
    FireSequenceStep(simData);
  }
  // The flags are read no more: the gadget forgets the watcher, so that a
  // later step of this simulation on a job thread never touches it.
  pGadgets->SetGadgetWatcher(nullptr);
  return true;
}

bool AIShotMan::UpdateAirRaidSimulation(AIShotSimData& simData, AIShot& shot) {
  using namespace AIShotManTestsLocal;
  CopyShotIntoSimData(simData, shot);
  PlacePhantomForShot(simData.m_SimID, shot);
  ++m_GadgetFireTests;
  auto hanged = [&](GadgetMan* pGadgets, const char* pszWhile) {
    return GiveUpFireSequence("UpdateAirRaidSimulation", shot, pGadgets, pszWhile);
  };
  m_Watcher.Clear();
  // The raid starts with the simulation's pools emptied.
  const int32_t iKind = static_cast<int32_t>(EquipEnum::GetPayloadID(shot.EquipID));
  AIPayloadMan* pPayloads = PoolsFor(simData.m_SimID, iKind);
  if (pPayloads != nullptr) {
    pPayloads->ResetPayloads(false);
    AISimulationManager::GetInstance()->ClearDynamicEntities(simData.m_SimID);
  }
  if (!SelectShotGadget(simData.m_SimID, shot, false)) return hanged(nullptr, "respond");
  GadgetMan* pGadgets = nullptr;
  Zarn* pPhantom = nullptr;
  GadgetAndPhantom(simData.m_SimID, pGadgets, pPhantom);
  pGadgets->SetGadgetWatcher(&m_Watcher);
  PumpScope scope(simData);
  // The strike sets up and starts its targeting by itself.
  FireSequenceStep(simData);
  while (!m_Watcher.HasResponded()) {
    if (++m_Watcher.m_FireSteps > kRespondSteps) return hanged(pGadgets, "respond");
    FireSequenceStep(simData);
  }
  pGadgets->SetTargetPosition(shot.fTargetPos[0], shot.fTargetPos[1]);
  pGadgets->SetStrikeDirection(static_cast<int32_t>(shot.uStrikeDirection));
  // The target takes the press from its first targeting frame on (the
  // frame it starts in only shows the cursor).
  const TargetHelper* pTarget = pGadgets->GetTargetHelper();
  while (pTarget != nullptr && pTarget->GetState() == TargetHelper::kState_FirstFrame) {
    if (++m_Watcher.m_FireSteps > kRespondSteps) return hanged(pGadgets, "respond");
    FireSequenceStep(simData);
  }
  // The strike's fire is its target's select, as a player's.
  pGadgets->SetGadgetInput(BaseGadget::kInput_Fire, 1.0f);
  pGadgets->SetTargetInput(TargetHelper::kInput_Select, 1.0f);
  FireSequenceStep(simData);
  pGadgets->ClearGadgetInput(BaseGadget::kInput_Fire);
  pGadgets->ClearTargetInput(TargetHelper::kInput_Select);
  FireSequenceStep(simData);
  for (uint32_t uMore = 0; !m_Watcher.HasCompleted(); ++uMore) {
    if (uMore >= kCompleteSteps) return hanged(pGadgets, "complete");
    FireSequenceStep(simData);
  }
  pGadgets->SetGadgetWatcher(nullptr);
  // The bombs are in the simulation's pools: the payload pump follows them
  // from here, the first one as the shot's own.
  simData.m_PayloadsLaunched = true;
  simData.m_LaunchDone = true;
  simData.m_ElapsedTime = 0.0f;
  if (pPayloads != nullptr && pPayloads->GetPoolSize(iKind) > 0)
    if (BasePayload* pFirst = pPayloads->GetPooled(iKind, 0); pFirst != nullptr && pFirst->IsInPlay(true, false)) {
      const CollisionVec2 at = pFirst->GetPosition();
      simData.m_PayloadPos[0] = at.x;
      simData.m_PayloadPos[1] = at.y;
    }
  return false;
}

namespace AIShotManTestsLocal {

// Where a destroyed creature, vehicle, sentry gun or electromagnet stands
// in the candidate's simulation, in legacy coordinates: a creature as
// PositionInSim, a vehicle where the simulation has it (its phantom of the
// vehicle in use, else the live one), a payload where it stands.
CollisionVec2 LegacyPositionInSim(const AIShotSimData& d, DestructibleEntity& entity) {
  if (Zarn* p = dynamic_cast<Zarn*>(&entity); p != nullptr) {
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    const CollisionVec2 at = PositionInSim(d, p, pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr);
    return LegacyLandscape::WorldToLegacy(at.x, at.y);
  }
  if (PhysicsEntity* p = dynamic_cast<PhysicsEntity*>(&entity); p != nullptr) return p->GetLegacyPosition();
  const CollisionVec2 at = VehicleInSim(d, static_cast<BaseVehicle*>(&entity))->GetPosition();
  return LegacyLandscape::WorldToLegacy(at.x, at.y);
}

}  // namespace AIShotManTestsLocal

void AIShotMan::ApplyLethalResults(AIShotSimData& simData) {
  // Each entity the shot destroyed is destroyed in this simulation only,
  // where it stands there, with its own blast set off in the simulation's
  // world at the simulation's time: an oil drum goes off, a crate bursts
  // open (and what it held flies out), a creature's death blast, a
  // vehicle's wreck and a sentry gun's or electromagnet's blast go off. The
  // live ones are never touched. Entries their blasts add are reached by
  // the same walk: a chain goes off one by one.
  ExplosionMan* pExplosions = ExplosionMan::GetInstance();
  for (uint32_t i = 0; i < AIShotSimData::kMaxAffected; ++i) {
    const int32_t iType = simData.MarkIfDestroyed(i);
    if (iType == TaskType_Invalid || !simData.m_Affected[i].m_Destroyed) continue;
    DestructibleEntity* pEntity = simData.m_Affected[i].m_pEntity;
    if (pEntity == nullptr) continue;
    ExplosionDesc desc;
    CollisionVec2 at{0.0f, 0.0f};
    BaseCrate* pCrate = nullptr;
    uint32_t* pCount = nullptr;
    if (dynamic_cast<Zarn*>(pEntity) != nullptr || iType == TaskType_Vehicle || iType == TaskType_StaticGun ||
        iType == TaskType_SentryGun || iType == TaskType_Electromagnet) {
      // Nothing goes off for a creature without a death blast (or anything
      // else without a blast of its own).
      at = AIShotManTestsLocal::LegacyPositionInSim(simData, *pEntity);
      if (!pEntity->GetExplosionDesc(desc, at)) continue;
      desc.m_PushYOffset = -desc.m_PushYOffset;
      pCount = &m_UnitsBlasted;
    } else if (iType == TaskType_OilDrum) {
      BasePayload* pDrum = dynamic_cast<BasePayload*>(pEntity);
      if (pDrum == nullptr) continue;
      desc = pDrum->GetExplosion();
      at = pDrum->GetLegacyPosition();
      desc.SetPosition(at.x, at.y);
      pCount = &m_DrumsSetOff;
    } else if (iType == TaskType_Crate) {
      pCrate = dynamic_cast<BaseCrate*>(pEntity);
      if (pCrate == nullptr) continue;
      at = pCrate->GetLegacyPosition();
      pCrate->GetExplosionDesc(desc, at);
      pCount = &m_CratesBurst;
    } else {
      continue;
    }
    desc.SetSimulationID(simData.m_SimID);
    desc.CalculateRange();
    AIShotManTestsLocal::PumpScope scope(simData);
    // Through the explosion manager into the simulation's physics (which
    // records it here); without one it is recorded all the same.
    if (pExplosions != nullptr)
      pExplosions->AddExplosion(desc);
    else
      ExplodeInto(simData, desc);
    // What the crate held flies out into this simulation at its time.
    if (pCrate != nullptr) pCrate->ReleaseChainedPayloads(simData.m_ElapsedTime, at, simData.m_SimID);
    ++*pCount;
  }
}

void AIShotMan::FireSequenceStep(AIShotSimData& simData) {
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  if (pSims != nullptr && simData.m_SimID >= 0)
    pSims->UpdateSimulation(simData.m_SimID, simData.m_ElapsedTime);
  simData.m_ElapsedTime += kStep;
}

void AIShotMan::StartPayloadSimulation(AIShotSimData& simData, AIShot& shot) {
  CopyShotIntoSimData(simData, shot);
  SimulateWeaponPayloads(&simData, &shot);
}

void AIShotMan::CopyShotIntoSimData(AIShotSimData& simData, const AIShot& shot) {
  const int32_t iSimID = simData.m_SimID;
  simData.Reset();
  simData.m_SimID = iSimID;
  simData.m_EquipID = shot.EquipID;
  simData.m_LaunchPos[0] = shot.fLaunchPos[0];
  simData.m_LaunchPos[1] = shot.fLaunchPos[1];
  simData.m_Facing = shot.uFacing;
  simData.m_AimAngle = shot.fAimAngle;
  simData.m_Power = shot.fPower;
  simData.m_FuseTime = shot.fFuseTime;
  simData.m_TargetPos[0] = shot.fTargetPos[0];
  simData.m_TargetPos[1] = shot.fTargetPos[1];
  simData.m_FollowBlasted = shot.bFollowBlasted != 0;
  simData.m_RandomSeed = shot.uRandomSeed;
  simData.m_StrikeDirection = shot.uStrikeDirection;
  simData.m_RunTime = shot.fRunTime;
}

namespace AIShotManTestsLocal {

// The explosion of the payload at a world point.
void Explode(AIShotSimData& simData, float x, float y) {
  ExplosionDesc desc;
  desc.ConstructFromDatum(EquipData::GetDatum(simData.m_EquipID), x, -y);
  desc.SetSimulationID(simData.m_SimID < 0 ? 0 : simData.m_SimID);
  desc.m_Cause = static_cast<int32_t>(EquipEnum::GetPayloadID(simData.m_EquipID));
  desc.CalculateRange();
  AIShotMan::ExplodeInto(simData, desc);
}

}  // namespace AIShotManTestsLocal

namespace AIShotManTestsLocal {

// One step of the shot's pooled payloads: they move in the simulation's
// physics, then the pump steps their logic and follows the shot's own; true
// when nothing is left in play (or there are no pools to step).
bool PumpPooled(AIShotSimData& d) {
  AIPayloadMan* pPayloads = PoolsFor(d.m_SimID, static_cast<int32_t>(EquipEnum::GetPayloadID(d.m_EquipID)));
  if (pPayloads == nullptr) return true;
  PumpScope scope(d);
  AISimulationManager::GetInstance()->SimulatePhysics(d.m_SimID);
  return pPayloads->PumpSimulation(d);
}

}  // namespace AIShotManTestsLocal

bool AIShotMan::SimulateWeaponPayloads(AIShotSimData* pSimData, AIShot* pShot) {
  using namespace AIShotManTestsLocal;
  if (pSimData == nullptr) {
    Report(__LINE__, "Bad AIShotSimData pointer passed to SimulateWeaponPayloads()");
    return true;
  }
  if (pShot == nullptr) {
    Report(__LINE__, "Bad Shot pointer passed to SimulateWeaponPayloads()");
    return true;
  }
  AIShotSimData& d = *pSimData;
  ReturnPhantomToLaunch(d);
  if (!d.m_PayloadsLaunched) {
    if (EquipEnum::GetPayloadID(pShot->EquipID) == 0) Report(__LINE__, "ePayload != kPayload_None");
    d.m_PayloadsLaunched = true;
    d.m_ElapsedTime = 0.0f;
    d.m_ExtraBullets = 0;
    d.m_PointFlight = !LaunchPooledPayloads(d, *pShot);
    if (d.m_PointFlight) LaunchPointPayload(d, *pShot);
  }
  if (d.m_PointFlight) return StepPointPayload(d);
  const bool bDone = PumpPooled(d);
  d.m_PayloadsLaunched = !bDone;
  d.m_ElapsedTime += kStep;
  d.m_LaunchDone = true;
  return bDone;
}

bool AIShotMan::LaunchPooledPayloads(AIShotSimData& d, AIShot& shot) {
  using namespace AIShotManTestsLocal;
  const int32_t iEquip = shot.EquipID;
  const int32_t iKind = static_cast<int32_t>(EquipEnum::GetPayloadID(iEquip));
  AIPayloadMan* pPayloads = PoolsFor(d.m_SimID, iKind);
  if (pPayloads == nullptr) return false;
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  // Every test starts with its pools emptied.
  pPayloads->ResetPayloads(false);
  pSims->ClearDynamicEntities(d.m_SimID);
  const QebScript::Datum* pDatum = EquipData::GetDatum(iEquip);
  const QebScript::Datum* pGadget = pDatum != nullptr ? pDatum->FindChild("Gadget") : nullptr;
  float fBullets = DatumFloat(pGadget, "?NumBulletsPerShot", 1.0f);
  // A hostile count never launches more than a pool could hold.
  fBullets = fBullets < 1.0f ? 1.0f : (fBullets > 16.0f ? 16.0f : fBullets);
  const uint32_t uBullets = static_cast<uint32_t>(fBullets);
  const float fMin = DatumFloat(pGadget, "?MinShotPower", 0.0f);
  const float fMax = DatumFloat(pGadget, "?MaxShotPower", 0.0f);
  const bool bToss = static_cast<int32_t>(EquipEnum::GetGadgetType(iEquip)) == GadgetMan::kGadget_Toss;
  const float fForwards = bToss ? DatumFloat(pGadget, "?InitialForwardsSpeed", 0.0f) : 0.0f;
  float afTossVel[2] = {0.0f, 0.0f};
  if (bToss && pGadget != nullptr) {
    XVector2f v{0.0f, 0.0f};
    if (QebScript::ToVector(pGadget, "?DropVelocity", v) >= 0 && std::isfinite(v.x) && std::isfinite(v.y)) {
      afTossVel[0] = v.x;
      afTossVel[1] = v.y;
    }
  }
  Zarn* pShooter = pSims->GetCurrentZarn(d.m_SimID);
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pReal = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  uint32_t uLaunched = 0;
  for (uint32_t b = 0; b < uBullets; ++b) {
    float x = shot.EffectiveLaunchX(), y = shot.EffectiveLaunchY();
    // The shot's aim angle is the world angle the payload leaves along (the
    // launcher's aim helper takes it relative to the vehicle's tilt and
    // turns it back by the same tilt); only the helicopter's gun spreads.
    float fSpread = 0.0f;
    if (iEquip == EquipEnum::kEquip_HelicopterGun) {
      x += (RandomFloat() * 2.0f - 1.0f) * kHeliSpreadX;
      y += (RandomFloat() * 2.0f - 1.0f) * kHeliSpreadY;
      fSpread = (RandomFloat() * 2.0f - 1.0f) * kHeliSpreadAngle;
    }
    float vx, vy;
    if (bToss) {
      vx = shot.uFacing == 0 ? -afTossVel[0] : (shot.uFacing == 1 ? afTossVel[0] : 0.0f);
      vy = afTossVel[1];
    } else {
      const float fSpeed = fMin + shot.fPower * (fMax - fMin);
      float s = 0.0f, c = 1.0f;
      XMath::FastSinCos(std::fabs(shot.fAimAngle - fSpread) * 0.017453292f, &s, &c);
      if (shot.uFacing == 0) s = -s;
      if (shot.uFacing == 2) s = 0.0f;
      vx = s * fSpeed;
      vy = c * fSpeed;
    }
    if (fForwards > 0.0f && shot.uFacing != 2) vx += shot.uFacing == 0 ? -fForwards : fForwards;
    const CollisionVec2 at = LegacyLandscape::WorldToLegacy(x, y);
    const float afPosVel[4] = {at.x, at.y, vx, -vy};
    PayloadDrop drop(iKind, afPosVel, d.m_SimID);
    drop.m_Launcher = pShooter != nullptr ? pShooter->GetCollisionID(0) : -1;
    drop.m_OwnerZarn = pReal != nullptr ? pReal->GetZarnIndex() : -1;
    drop.m_OwnerTeam = pReal != nullptr ? pReal->GetTeamIndex() : -1;
    drop.m_SpawnTime = d.m_ElapsedTime;
    drop.m_Facing = shot.uFacing;
    // A fuse of 0 would set the payload off in its first step: none.
    drop.m_FuseTime = shot.fFuseTime > 0.0f ? shot.fFuseTime : -1.0f;
    const CollisionVec2 target = LegacyLandscape::WorldToLegacy(shot.fTargetPos[0], shot.fTargetPos[1]);
    drop.m_Target[0] = target.x;
    drop.m_Target[1] = target.y;
    if (!pPayloads->DropSimPayload(drop)) break;  // refused: no further bullets
    if (uLaunched++ == 0) {
      d.m_PayloadPos[0] = x;
      d.m_PayloadPos[1] = y;
    }
  }
  d.m_ExtraBullets = uBullets - uLaunched;
  return true;
}

void AIShotMan::LaunchPointPayload(AIShotSimData& d, const AIShot& shot) {
  using namespace AIShotManTestsLocal;
  const AIShot* pShot = &shot;
  const int32_t iEquip = pShot->EquipID;
  const QebScript::Datum* pDatum = EquipData::GetDatum(iEquip);
  const QebScript::Datum* pGadget = pDatum != nullptr ? pDatum->FindChild("Gadget") : nullptr;
  if (EquipEnum::GetPayloadID(iEquip) == 0) Report(__LINE__, "ePayload != kPayload_None");
  const float fMin = DatumFloat(pGadget, "?MinShotPower", 0.0f);
  const float fMax = DatumFloat(pGadget, "?MaxShotPower", 0.0f);
  const float fForce = DatumFloat(pDatum, "?LaunchForce", 1.0f);
  const float fSpeed = (fMin + pShot->fPower * (fMax - fMin)) * fForce;
  // The aim angle is the world angle of the launch, whatever the tilt.
  float s = 0.0f, c = 1.0f;
  XMath::FastSinCos(std::fabs(pShot->fAimAngle) * 0.017453292f, &s, &c);
  if (pShot->uFacing == 0) s = -s;
  if (pShot->uFacing == 2) s = 0.0f;
  d.m_PayloadVel[0] = s * fSpeed;
  d.m_PayloadVel[1] = c * fSpeed;
  const PhysicsMan* pPhysics = PhysicsMan::GetMainInstance();
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  d.m_Gravity = (pPhysics != nullptr ? pPhysics->GetData().WorldGravity : 0.0f) *
                DatumFloat(pDatum, "?GravityResponse", 1.0f);
  d.m_Wind = (pTurn != nullptr ? pTurn->GetWind(true) : 0.0f) * DatumFloat(pDatum, "?WindResponse", 0.0f);
  d.m_AirFriction = DatumFloat(pDatum, "?AirFriction", 1.0f);
  const float fFuse = DatumFloat(pDatum, "?FuseTimeSecs", 0.0f);
  d.m_FuseLeft = fFuse > 0.0f ? fFuse : (pShot->fFuseTime > 0.0f ? pShot->fFuseTime : -1.0f);
  d.m_ExplodesOnContact = d.m_FuseLeft < 0.0f;
  d.m_PayloadPos[0] = pShot->EffectiveLaunchX();
  d.m_PayloadPos[1] = pShot->EffectiveLaunchY();
  // A placed or thrown kind leaves with its gadget's drop velocity.
  if (static_cast<int32_t>(EquipEnum::GetGadgetType(iEquip)) == GadgetMan::kGadget_Toss) {
    XVector2f v{0.0f, 0.0f};
    if (pGadget == nullptr || QebScript::ToVector(pGadget, "?DropVelocity", v) < 0 || !std::isfinite(v.x) ||
        !std::isfinite(v.y))
      v = XVector2f{0.0f, 0.0f};
    d.m_PayloadVel[0] = pShot->uFacing == 0 ? -v.x : (pShot->uFacing == 1 ? v.x : 0.0f);
    d.m_PayloadVel[1] = v.y;
  }
  const int32_t iKind = static_cast<int32_t>(EquipEnum::GetPayloadID(iEquip));
  d.m_PointRests = iKind == PayloadEnum::kPayload_Electromagnet ||
                   iKind == PayloadEnum::kPayload_IndustrialElectromagnet ||
                   iKind == PayloadEnum::kPayload_OilFire || iKind == PayloadEnum::kPayload_FlameThrower;
  d.m_PointWalks = EquipEnum::IsAnimal(iEquip);
  if (d.m_PointWalks) {
    // It goes off at its run time, else its fuse, else after a short walk.
    d.m_FuseLeft = pShot->fRunTime > 0.0f ? pShot->fRunTime
                                          : (pShot->fFuseTime > 0.0f ? pShot->fFuseTime : kAnimalWalkSecs);
  }
  d.m_ExplodesOnContact = d.m_FuseLeft < 0.0f && !d.m_PointRests;
}

bool AIShotMan::StepPointPayload(AIShotSimData& d) {
  using namespace AIShotManTestsLocal;
  // One step of the payload.
  if (!d.m_PayloadOver) {
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    Zarn* pShooter = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
    if (d.m_Resting && d.m_PointRests) d.m_PayloadOver = true;
    if (d.m_Resting && d.m_PointWalks && !d.m_PayloadOver) {
      // A step along the land in its facing, up a slope of a few units,
      // falling again where the land ends.
      const float x = d.m_PayloadPos[0] + (d.m_Facing == 0 ? -kAnimalWalkStep : kAnimalWalkStep);
      float y = d.m_PayloadPos[1];
      for (int32_t k = 0; k < 8 && LandscapeCollisionMask::IsSolidAtWorld(x, y); ++k) y += 1.0f;
      if (!LandscapeCollisionMask::IsSolidAtWorld(x, y)) {
        d.m_TravelDistance += std::fabs(x - d.m_PayloadPos[0]) + std::fabs(y - d.m_PayloadPos[1]);
        d.m_PayloadPos[0] = x;
        d.m_PayloadPos[1] = y;
        if (!LandscapeCollisionMask::IsSolidAtWorld(x, y - 1.0f)) {
          d.m_Resting = false;
          d.m_PayloadVel[0] = d.m_PayloadVel[1] = 0.0f;
        }
      }
    }
    if (!d.m_Resting) {
      d.m_PayloadVel[1] -= d.m_Gravity;
      d.m_PayloadVel[0] += d.m_Wind;
      d.m_PayloadVel[0] *= d.m_AirFriction;
      d.m_PayloadVel[1] *= d.m_AirFriction;
      const float fLen =
          std::sqrt(d.m_PayloadVel[0] * d.m_PayloadVel[0] + d.m_PayloadVel[1] * d.m_PayloadVel[1]);
      // Walk the step a unit at a time so thin land and creatures are met.
      const int32_t n = fLen > 1.0f ? static_cast<int32_t>(std::ceil(fLen)) : 1;
      for (int32_t k = 1; k <= n && !d.m_Resting && !d.m_PayloadOver; ++k) {
        const float x = d.m_PayloadPos[0] + d.m_PayloadVel[0] / static_cast<float>(n);
        const float y = d.m_PayloadPos[1] + d.m_PayloadVel[1] / static_cast<float>(n);
        bool bHit = LandscapeCollisionMask::IsSolidAtWorld(x, y);
        if (!bHit && pZarns != nullptr) {
          for (int32_t i = 0; i < pZarns->GetNumZarns() && !bHit; ++i) {
            Zarn* p = pZarns->GetZarnEntity(i);
            if (p == nullptr || !p->IsInPlay(false, false) ||
                !IsInside(p, PositionInSim(d, p, pShooter), x, y))
              continue;
            // The payload leaves from inside its shooter's box.
            if (p == pShooter && !d.m_LeftShooter) continue;
            bHit = true;
          }
        }
        if (pShooter != nullptr && !IsInside(pShooter, PositionInSim(d, pShooter, pShooter), x, y))
          d.m_LeftShooter = true;
        if (bHit) {
          if (d.m_ExplodesOnContact) {
            Explode(d, d.m_PayloadPos[0], d.m_PayloadPos[1]);
            d.m_PayloadOver = true;
          } else {
            d.m_Resting = true;
          }
          break;
        }
        d.m_TravelDistance += fLen / static_cast<float>(n);
        d.m_PayloadPos[0] = x;
        d.m_PayloadPos[1] = y;
      }
      // Below the water, or far below any land: out of play.
      const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
      const float fWater = pTurn != nullptr ? pTurn->GetWaterLevel(false) : -1.0e9f;
      if (!d.m_PayloadOver && (d.m_PayloadPos[1] < fWater || d.m_PayloadPos[1] < -20000.0f))
        d.m_PayloadOver = true;
    }
    if (!d.m_PayloadOver && d.m_FuseLeft >= 0.0f) {
      d.m_FuseLeft -= kStep;
      if (d.m_FuseLeft <= 0.0f) {
        Explode(d, d.m_PayloadPos[0], d.m_PayloadPos[1]);
        d.m_PayloadOver = true;
      }
    }
    // A payload that neither explodes nor leaves play in 30 s never will.
    if (d.m_ElapsedTime > 30.0f) d.m_PayloadOver = true;
  }
  d.m_ElapsedTime += kStep;
  d.m_LaunchDone = true;
  return d.m_PayloadOver;
}

bool AIShotMan::UpdateChainedSim(AIShotSimData* pSimData) {
  if (pSimData == nullptr) {
    AIShotManTestsLocal::Report(__LINE__, "Bad AIShotSimData pointer passed to UpdateChainedSim()");
    return true;
  }
  AIShotSimData& d = *pSimData;
  ReturnPhantomToLaunch(d);
  // Whatever the shot left in play (fires, fragments) runs on to rest.
  const bool bDone = d.m_PointFlight || AIShotManTestsLocal::PumpPooled(d);
  d.m_ElapsedTime += kStep;
  return bDone;
}

void AIShotMan::RecordSimulationExplosion(const ExplosionDesc& explosion) {
  if (explosion.m_SimulationID == ExplosionDesc::kInvalidSimID) {
    AIShotManTestsLocal::Report(__LINE__, "uSimID != Simulation::kInvalidSimID");
    return;
  }
  AIShotSimData* pData = AIShotManTestsLocal::t_pPumping;
  if (pData == nullptr || pData->m_SimID != explosion.m_SimulationID)
    pData = FindSimData(explosion.m_SimulationID);
  if (pData == nullptr) return;
  // A gun's first bullet hit, with the direction it flew: the extra
  // bullets follow it when the test ends.
  const int32_t iKind = static_cast<int32_t>(EquipEnum::GetGadgetType(pData->m_EquipID));
  if (!pData->m_HasGunHit && (iKind == GadgetMan::kGadget_DirectFire || iKind == GadgetMan::kGadget_TimedDirectFire) &&
      (explosion.m_DirX != 0.0f || explosion.m_DirY != 0.0f)) {
    const XVector2f at = explosion.GetWorldPosition();
    pData->m_HasGunHit = true;
    pData->m_GunHitPos[0] = pData->m_PayloadPos[0] = at.x;
    pData->m_GunHitPos[1] = pData->m_PayloadPos[1] = at.y;
    const float fSpacing = explosion.m_ShockRangeMin < explosion.m_PushRangeMin ? explosion.m_ShockRangeMin
                                                                                : explosion.m_PushRangeMin;
    pData->m_GunHitSpacing = fSpacing > 1.0f ? fSpacing : 1.0f;
    const float fLen = std::sqrt(explosion.m_DirX * explosion.m_DirX + explosion.m_DirY * explosion.m_DirY);
    pData->m_GunHitDir[0] = explosion.m_DirX / fLen;
    pData->m_GunHitDir[1] = explosion.m_DirY / fLen;
  }
  ExplodeInto(*pData, explosion);
}

void AIShotMan::LimitShotJobUpdates(int32_t iSimID, int32_t iEquip) {
  if (iSimID < 0 || static_cast<uint32_t>(iSimID) >= m_NumJobs) return;
  m_pJobs[iSimID]->LimitUpdates(iEquip);
}

void AIShotMan::RecordExplosionClearance(const ExplosionDesc& explosion) {
  if (explosion.m_SimulationID == ExplosionDesc::kInvalidSimID) {
    AIShotManTestsLocal::Report(__LINE__, "uSimID != Simulation::kInvalidSimID");
    return;
  }
  if (AIShotSimData* pData = FindSimData(explosion.m_SimulationID); pData != nullptr)
    RecordClearanceInto(*pData, explosion);
}

void AIShotMan::RecordClearanceInto(AIShotSimData& simData, const ExplosionDesc& explosion) {
  AIShotSimData* pData = &simData;
  // Every explosion estimates its crater (the first one of a test counts).
  pData->RecordCrater(explosion);
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr) return;
  if (!(pData->m_ClosestToCurrent > 0.0f || pData->m_ClosestToFriend > 0.0f)) return;
  Zarn* pCurrent = pZarns->GetCurrentZarnEntity(-1);
  if (pCurrent == nullptr) return;
  const float fRange = explosion.m_RangeSet ? explosion.m_Range : 0.0f;
  const float r2 = fRange * fRange;
  const XVector2f at = explosion.GetWorldPosition();
  for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i) {
    Zarn* p = pZarns->GetZarnEntity(i);
    if (p == nullptr || (p != pCurrent && AIMan::AreEntitiesEnemies(pCurrent, p))) continue;
    const CollisionVec2 c = AIShotManTestsLocal::UnitPositionInSim(simData, p, pCurrent);
    float v = (c.x - at.x) * (c.x - at.x) + (c.y - at.y) * (c.y - at.y) - r2;
    if (v < 0.0f) v = 0.0f;
    float& rClosest = p == pCurrent ? pData->m_ClosestToCurrent : pData->m_ClosestToFriend;
    if (v < rClosest) rClosest = v;
  }
}

void AIShotMan::RecordAffectedEntity(const ExplosionDesc& explosion, DestructibleEntity* pEntity,
                                     float fDamage) {
  if (explosion.m_SimulationID == ExplosionDesc::kInvalidSimID) {
    AIShotManTestsLocal::Report(__LINE__, "uSimID != Simulation::kInvalidSimID");
    return;
  }
  AIShotSimData* pData = AIShotManTestsLocal::t_pPumping;
  if (pData == nullptr || pData->m_SimID != explosion.m_SimulationID)
    pData = FindSimData(explosion.m_SimulationID);
  if (pData != nullptr) pData->RecordHit(pEntity, explosion, fDamage);
}

namespace AIShotManTestsLocal {

// The entity a simulated blow reached, as the scorer knows it (a creature's
// phantom stands for the live creature), and the data of the simulation
// the blow belongs to; false when either is missing.
bool HitTarget(AIShotMan* pShots, PhysicsEntity* pEntity, const ExplosionDesc& hit, DestructibleEntity*& rHit,
               AIShotSimData*& rData) {
  if (pShots == nullptr || pEntity == nullptr) return false;
  if (hit.m_SimulationID == ExplosionDesc::kInvalidSimID) {
    Report(__LINE__, "uSimID != Simulation::kInvalidSimID");
    return false;
  }
  rHit = dynamic_cast<DestructibleEntity*>(pEntity);
  if (Zarn* pZarn = dynamic_cast<Zarn*>(pEntity); pZarn != nullptr && pZarn->IsSimulationCopy()) {
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    rHit = pZarns != nullptr ? pZarns->GetZarnEntity(pZarn->GetZarnIndex()) : nullptr;
  }
  // A part's damage is its vehicle's, noted against the live vehicle as an
  // explosion's would be.
  if (const VehiclePart* pPart = dynamic_cast<const VehiclePart*>(pEntity); pPart != nullptr) {
    const VehicleMan* pVehicles = VehicleMan::GetInstance();
    const int32_t iVehicle = pPart->GetVehicleIndex();
    rHit = pVehicles != nullptr && iVehicle >= 0 ? pVehicles->GetVehicle(iVehicle) : nullptr;
  }
  rData = t_pPumping;
  if (rData == nullptr || rData->m_SimID != hit.m_SimulationID) rData = pShots->FindSimData(hit.m_SimulationID);
  return rHit != nullptr && rData != nullptr;
}

}  // namespace AIShotManTestsLocal

void AIShotMan::RecordGadgetHit(PhysicsEntity* pEntity, const ExplosionDesc& hit) {
  DestructibleEntity* pHit = nullptr;
  AIShotSimData* pData = nullptr;
  if (!AIShotManTestsLocal::HitTarget(c_pTheInstance, pEntity, hit, pHit, pData)) return;
  // The blow's damage and push at the entity's distance, as the entity
  // itself would take them (legacy coordinates; the push goes up in y).
  const CollisionVec2 epicentre{hit.m_X, hit.m_Y};
  const float d2 = pEntity->GetDistanceSqTo(epicentre);
  const CollisionVec2 at = pEntity->GetLegacyPosition();
  const XVector2f push = hit.GetPushVector(XVector2f{at.x, at.y}, d2);
  pData->RecordHit(pHit, hit, hit.GetShockDamageAt(d2), push.x, -push.y);
}

void AIShotMan::RecordDirectDamage(PhysicsEntity* pEntity, const ExplosionDesc& damage) {
  DestructibleEntity* pHit = nullptr;
  AIShotSimData* pData = nullptr;
  if (!AIShotManTestsLocal::HitTarget(c_pTheInstance, pEntity, damage, pHit, pData)) return;
  // Direct damage has no reach to fall off over and pushes nothing.
  pData->RecordHit(pHit, damage, damage.m_ShockDamageMax);
}

void AIShotMan::ExplodeInto(AIShotSimData& simData, const ExplosionDesc& desc, bool bSpareShooter) {
  // The entities it reaches first, then its clearance.
  const XVector2f at = desc.GetWorldPosition();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pCurrent = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  for (int32_t i = 0; pZarns != nullptr && i < pZarns->GetNumZarns(); ++i) {
    Zarn* p = pZarns->GetZarnEntity(i);
    // A creature in a vehicle is hurt through its vehicle only.
    if (p == nullptr || !p->IsInPlay(false, false) || p->IsInVehicle() || (bSpareShooter && p == pCurrent)) continue;
    const CollisionVec2 c = AIShotManTestsLocal::PositionInSim(simData, p, pCurrent);
    const float d2 = (c.x - at.x) * (c.x - at.x) + (c.y - at.y) * (c.y - at.y);
    if (!desc.IsInRange(d2)) continue;
    // The push in world terms (the explosion's own is in landscape terms).
    const XVector2f push = desc.GetPushVector(XVector2f{c.x, -c.y}, d2);
    simData.RecordHit(p, desc, desc.GetShockDamageAt(d2), push.x, -push.y);
  }
  // Vehicles in play, where the simulation has them (its phantom of the
  // vehicle in use, the live one otherwise), are hurt as well.
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  for (int32_t i = 0; pVehicles != nullptr && i < VehicleMan::kMaxVehiclesCreated; ++i) {
    BaseVehicle* pLive = pVehicles->GetVehicle(i);
    if (pLive == nullptr || !pLive->IsInPlay(false, false)) continue;
    const CollisionVec2 c = AIShotManTestsLocal::VehicleInSim(simData, pLive)->GetPosition();
    const float d2 = (c.x - at.x) * (c.x - at.x) + (c.y - at.y) * (c.y - at.y);
    if (!desc.IsInRange(d2)) continue;
    const XVector2f push = desc.GetPushVector(XVector2f{c.x, -c.y}, d2);
    simData.RecordHit(pLive, desc, desc.GetShockDamageAt(d2), push.x, -push.y);
  }
  // Crates, oil drums and sentry guns: the live ones (a simulation's table
  // holds them too), which never take a simulation's explosion themselves.
  if (PhysicsMan* pPhysics = PhysicsMan::GetMainInstance(); pPhysics != nullptr) {
    constexpr uint32_t kObjects = (1u << TaskType_Crate) | (1u << TaskType_OilDrum) | (1u << TaskType_SentryGun);
    const CollisionVec2 epicentre{desc.m_X, desc.m_Y};  // legacy coordinates
    int32_t iList = 0;
    uint32_t uSlot = 0;
    for (PhysicsEntity* p = pPhysics->GetFirstEntityInRange({at.x, at.y}, -1.0f, kObjects, &iList, &uSlot);
         p != nullptr; p = pPhysics->GetNextEntityInRange({at.x, at.y}, -1.0f, kObjects, &iList, &uSlot)) {
      if (!p->IsInPlay(false, false) || p->IsSimulationCopy()) continue;
      const float d2 = p->GetDistanceSqTo(epicentre);
      if (!desc.IsInRange(d2)) continue;
      const CollisionVec2 c = p->GetPosition();
      const XVector2f push = desc.GetPushVector(XVector2f{c.x, -c.y}, d2);
      simData.RecordHit(p, desc, desc.GetShockDamageAt(d2), push.x, -push.y);
    }
  }
  RecordClearanceInto(simData, desc);
}

ExplosionDesc AIShotMan::GadgetExplosionAt(int32_t iEquip, int32_t iSimID, float x, float y) {
  const QebScript::Datum* pDatum = EquipData::GetDatum(iEquip);
  ExplosionDesc desc;
  desc.ConstructFromDatum(pDatum, x, -y);
  const QebScript::Datum* pGadget = pDatum != nullptr ? pDatum->FindChild("Gadget") : nullptr;
  struct Key {
    const char* pszKey;
    float* pField;
  };
  const Key kKeys[] = {
      {"?ShockRangeMin", &desc.m_ShockRangeMin},   {"?ShockRangeMax", &desc.m_ShockRangeMax},
      {"?ShockDamageMin", &desc.m_ShockDamageMin}, {"?ShockDamageMax", &desc.m_ShockDamageMax},
      {"?PushRangeMin", &desc.m_PushRangeMin},     {"?PushRangeMax", &desc.m_PushRangeMax},
      {"?PushForceMin", &desc.m_PushForceMin},     {"?PushForceMax", &desc.m_PushForceMax}};
  for (const Key& k : kKeys) {
    float f = 0.0f;
    if (pGadget != nullptr && QebScript::ToNumber(pGadget, k.pszKey, f) >= 0 && std::isfinite(f) && f >= 0.0f)
      *k.pField = f;
  }
  desc.SetSimulationID(iSimID < 0 ? 0 : iSimID);
  desc.m_Cause = static_cast<int32_t>(EquipEnum::GetPayloadID(iEquip));
  desc.CalculateRange();
  return desc;
}

void AIShotMan::ApplyExtraBullets(AIShotSimData& d) {
  const uint32_t n = d.m_ExtraBullets;
  d.m_ExtraBullets = 0;
  if (n == 0 || !d.m_HasGunHit) return;
  const float s = d.m_GunHitSpacing > 0.0f ? d.m_GunHitSpacing : 1.0f;
  const float dx = d.m_GunHitDir[0], dy = d.m_GunHitDir[1];
  float fAllowed = static_cast<float>(n) * s;
  float px = d.m_GunHitPos[0] + s * dx, py = d.m_GunHitPos[1] + s * dy;
  if (dx != 0.0f || dy != 0.0f) {
    // How far the land goes on along the bullets' way.
    float fThrough = 0.0f;
    while (fThrough <= fAllowed &&
           LandscapeCollisionMask::IsSolidAtWorld(px + fThrough * dx, py + fThrough * dy))
      fThrough += 1.0f;
    if (fThrough > 0.0f && fThrough < fAllowed) fAllowed = fThrough;
  }
  // Each hit is the gun's own bullet hit in the simulation; its explosion
  // comes back through the simulation's hook into this record.
  GadgetMan* pGadgets = nullptr;
  Zarn* pPhantom = nullptr;
  if (!AIShotManTestsLocal::GadgetAndPhantom(d.m_SimID, pGadgets, pPhantom)) return;
  if (pGadgets->GetCurrentEquip() != d.m_EquipID && !pPhantom->RequestAndServeEquip(d.m_EquipID)) return;
  AIShotManTestsLocal::PumpScope scope(d);
  for (uint32_t k = 1; k <= n; ++k) {
    if (static_cast<float>(k - 1) * s > fAllowed) break;
    px += s * dx;
    py += s * dy;
    pGadgets->ExplodeEquipAt(d.m_EquipID, px, py);
  }
}
