/*
 * Owns the array of simulation states and passes calls on to them by simulation id. The
 * constructor reads the count and threading options of the modes and installs the static hooks
 * through which payload, gadget and physics code reaches a simulation; Initialize then makes the
 * states. A session runs SetSimMode, pairs of BeginUpdate and EndUpdate, then EndSimMode. The
 * current mode decides how many states take part, and a flag kept in Property tells whether the
 * main update is open.
 */
#include "game/ai/AISimulationManager.h"

#include <cstdio>

#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIMan.h"
#include "game/ai/AIPayloadMan.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AISimulationState.h"
#include "game/app/GameOptions.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/PayloadMan.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/Property.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/LegacyRagnavor.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

namespace AISimulationManagerLocal {

void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed("AISimulationManager", iLine, pszExpression);
}

// The creature a gadget stamped with a simulation id names
// (GadgetEntityScan): only ever the simulation's copy, never the real
// match's.
DestructibleEntity* GadgetSimZarn(int32_t iSimID, int32_t iZarnIndex) {
  const AISimulationManager* pSims = AISimulationManager::GetInstance();
  // An id outside the range is turned away here because GetZarn would answer it with the live
  // creature.
  if (pSims == nullptr || iSimID < 0 || static_cast<uint32_t>(iSimID) >= pSims->GetMaxSimulations()) return nullptr;
  return pSims->GetZarn(iSimID, iZarnIndex);
}

}  // namespace AISimulationManagerLocal

AISimulationManager::AISimulationManager() {
  // FindSimulationPhysics and GadgetSimZarn are static and reach the simulations through this
  // pointer.
  c_pTheInstance = this;
  PayloadMan::SetSimulationDropHook(&AIPayloadMan::RouteSimulationDrop);
  PayloadMan::SetSimulationSpawnHook(&AIPayloadMan::FindSimulationSpawnPayload);
  PayloadMan::SetSimulationStatusHook(&AIPayloadMan::CollectSimulationStatus);
  // A simulation's gadgets see its own physics and creatures, and the AI
  // notes what their blows reach there.
  GadgetEntityScan::SimulationHooks hooks;
  hooks.pfnPhysicsMan = &AISimulationManager::FindSimulationPhysics;
  hooks.pfnZarn = &AISimulationManagerLocal::GadgetSimZarn;
  hooks.pfnRecordHit = &AIShotMan::RecordGadgetHit;
  GadgetEntityScan::SetSimulationHooks(hooks);
  PhysicsEntity::SetSimulationDamageHook(&AIShotMan::RecordDirectDamage);
  for (int32_t m = 0; m < 3; ++m) {
    const AISimMode mode = static_cast<AISimMode>(m);
    char szKey[64];
    // The legacy mode has a count but no threading option, so its entry in m_ThreadedSim stays
    // false.
    if (mode != AISimMode::kLegacy) {
      std::snprintf(szKey, sizeof(szKey), "AIThreadedSimEnabled.%s", GetSimModeName(mode));
      bool bThreaded = false;
      const HRESULT hr = GameOptions::GetBool(szKey, bThreaded);
      if (FAILED(hr))
        AISimulationManagerLocal::Report(__LINE__, "!\"Missing AIThreadedSimEnabled value in GameOptions!\"");
      // A mode is threaded only on S_OK with a true value; a missing option is reported above and
      // leaves it unthreaded.
      m_ThreadedSim[m] = hr == S_OK && bThreaded;
    }
    std::snprintf(szKey, sizeof(szKey), "AIMaxSimulations.%s", GetSimModeName(mode));
    uint32_t uMax = 0;
    // A mode whose count can't be read gets no simulations.
    if (GameOptions::GetUint(szKey, uMax) != S_OK) uMax = 0;
    // The count sizes arrays made once per round: a runaway value is cut.
    if (uMax > kMaxSimulationsCap) {
      MatchFlowLog("AISimulationManager: game option \"%s\" is %u; using %u", szKey, uMax,
                   kMaxSimulationsCap);
      uMax = kMaxSimulationsCap;
    }
    m_MaxSimsPerMode[m] = uMax;
    // The modes share one set of states, so the largest count decides how many are made: counts of
    // 4, 12 and 0 give 12 states with ids 0 to 11, of which the first mode uses 0 to 3.
    if (uMax > m_MaxSimulations) m_MaxSimulations = uMax;
  }
}

AISimulationManager::~AISimulationManager() {
  delete[] m_SimStates;
  // If another manager has been constructed since, the pointer and the hooks belong to it and must
  // stay.
  if (c_pTheInstance == this) {
    c_pTheInstance = nullptr;
    PayloadMan::SetSimulationDropHook(nullptr);
    PayloadMan::SetSimulationSpawnHook(nullptr);
    PayloadMan::SetSimulationStatusHook(nullptr);
    GadgetEntityScan::SetSimulationHooks({});
    PhysicsEntity::SetSimulationDamageHook(nullptr);
  }
}

PhysicsMan* AISimulationManager::FindSimulationPhysics(int32_t iSimID) {
  const AISimulationManager* pSims = c_pTheInstance;
  if (pSims == nullptr || iSimID < 0 || static_cast<uint32_t>(iSimID) >= pSims->m_MaxSimulations) return nullptr;
  AISimulationState* pState = pSims->GetSimState(iSimID);
  // HasSimPhysicsMan is asked first because GetSimPhysicsMan reports an assertion when there is
  // none, and here a null answer is a normal result.
  return pState != nullptr && pState->HasSimPhysicsMan() ? pState->GetSimPhysicsMan() : nullptr;
}

bool AISimulationManager::IsInMainUpdateNow() {
  return c_pTheInstance != nullptr && c_pTheInstance->IsInMainUpdate();
}

void AISimulationManager::Initialize() {
  TaskObject::Initialize();
  if (m_SimStates != nullptr) {
    AISimulationManagerLocal::Report(__LINE__, "m_SimStates == 0");
    return;
  }
  // An entry stays empty when its state can't be made, which is why the code that goes over the
  // array tests each entry for null.
  m_SimStates = new QebPtr<AISimulationState>[m_MaxSimulations];
  for (uint32_t i = 0; i < m_MaxSimulations; ++i) {
    QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_AISimulationState, "AISimulationManager:");
    if (!pObject || !pObject->GetClass()->IsKindOf(&AISimulationState::c_class)) continue;
    AISimulationState* pState = static_cast<AISimulationState*>(pObject.Get());
    // The state's Initialize hands this id on to its managers and phantoms, so it has to be set
    // before that runs.
    pState->SetSimulationID(static_cast<int32_t>(i));
    m_SimStates[i] = pState;
    AddChild(pState);
  }
  uint32_t uPhantomVehicles = 0;
  // Simulation 0 stands for all of them in this log line; types are counted from 1.
  if (m_MaxSimulations > 0 && m_SimStates[0])
    for (int32_t t = 1; t <= static_cast<int32_t>(AISimulationState::kMaxPhantomVehicles); ++t)
      if (m_SimStates[0]->HasPhantomVehicleOfType(t)) ++uPhantomVehicles;
  MatchFlowLog("AISimulationManager: %u simulations, each with %u phantom vehicles", m_MaxSimulations,
               uPhantomVehicles);
}

void AISimulationManager::OnRemoved() {
  if (m_SimMode != AISimMode::kInvalid) {
    // The states are stopped before the reset below, because AISimulationState::Reset reports a
    // simulation that is still running. The loop covers the whole array, not just the states of
    // the current mode.
    for (uint32_t i = 0; i < m_MaxSimulations; ++i)
      if (m_SimStates != nullptr && m_SimStates[i] && m_SimStates[i]->IsSimulationRunning())
        m_SimStates[i]->StopSimulation();
    if (m_SimMode != AISimMode::kInvalid) {
      ForEachModeState([](AISimulationState* p) { p->Reset(true); });
      m_SimMode = AISimMode::kInvalid;
    }
  }
  // The flag lives in Property and would outlast this manager, so an update still open is closed
  // here.
  if (Property::IsSimulationUpdate()) Property::SetSimulationUpdate(false);
  ForEachTaskChild(this, [](TaskObject* p) { p->OnRemoved(); });
  Suspend();
}

template <class Fn>
void AISimulationManager::ForEachModeState(Fn&& fn) {
  // With no mode set GetNumSimulations answers the largest count, so the loop then covers every
  // state.
  const uint32_t n = GetNumSimulations();
  for (uint32_t i = 0; i < n && i < m_MaxSimulations; ++i)
    if (m_SimStates != nullptr && m_SimStates[i]) fn(m_SimStates[i].Get());
}

void AISimulationManager::SetSimMode(AISimMode mode) {
  if (mode == AISimMode::kInvalid) return;
  // The mode has to be set before Prepare runs: the loop takes its count from it, and Prepare asks
  // this manager whether phantoms are in use.
  m_SimMode = mode;
  ForEachModeState([](AISimulationState* p) { p->Prepare(); });
}

void AISimulationManager::EndSimMode(bool bKeepPayloads) {
  if (m_SimMode == AISimMode::kInvalid) return;
  // The mode is cleared after the loop; with kInvalid already set the loop would go over all
  // states instead of those the mode used.
  ForEachModeState([bKeepPayloads](AISimulationState* p) { p->Reset(bKeepPayloads); });
  m_SimMode = AISimMode::kInvalid;
}

void AISimulationManager::BeginUpdate(int32_t iSimID) {
  if (m_SimMode == AISimMode::kInvalid) return;
  // The flag marks the main update. A single simulation of a threaded mode starts without it: with
  // the Shot mode threaded, BeginUpdate(2) leaves the flag as it is and BeginUpdate(-1) sets it.
  // In an unthreaded mode both set it.
  if (!IsThreadedSimEnabled(m_SimMode) || iSimID == kInvalidSimID) Property::SetSimulationUpdate(true);
  // These objects belong to no single simulation, so they are registered only while the main
  // update is open. A simulation's own objects are registered by its StartSimulation below.
  if (Property::IsSimulationUpdate()) {
    if (LegacyRagnavor* pRoot = LegacyRagnavor::GetInstance(); pRoot != nullptr)
      pRoot->RegisterLogicalRanges();
    if (AIInfluenceMap* pMap = AIInfluenceMap::GetInstance(); pMap != nullptr) pMap->RegisterLogicalRanges();
    // The range ends one byte past the AIMan object; data it merely points to is not covered.
    if (AIMan* pAI = AIMan::GetInstance(); pAI != nullptr)
      Property::RegisterLogicalRange(pAI, reinterpret_cast<const uint8_t*>(pAI) + sizeof(AIMan));
  }
  // The invalid id stands for all simulations of the mode, any other id for that one alone.
  if (iSimID == kInvalidSimID)
    ForEachModeState([](AISimulationState* p) { p->StartSimulation(); });
  else if (AISimulationState* pState = GetSimState(iSimID); pState != nullptr)
    pState->StartSimulation();
}

void AISimulationManager::EndUpdate(int32_t iSimID) {
  // The states are stopped while the flag is still set, the reverse of the order in BeginUpdate.
  // This also happens when no mode is set, in which case the loop covers every state before the
  // assertion is reported.
  if (iSimID == kInvalidSimID)
    ForEachModeState([](AISimulationState* p) { p->StopSimulation(); });
  else if (AISimulationState* pState = GetSimState(iSimID); pState != nullptr)
    pState->StopSimulation();
  if (m_SimMode == AISimMode::kInvalid) {
    AISimulationManagerLocal::Report(__LINE__, "m_SimMode != AISimMode::kInvalid");
    return;
  }
  // The same condition as in BeginUpdate, so a threaded job that ends its own simulation does not
  // close a main update it did not open.
  if (!IsThreadedSimEnabled(m_SimMode) || iSimID == kInvalidSimID) Property::SetSimulationUpdate(false);
}

void AISimulationManager::LockSimPhysics() {
  // All states are locked whatever the mode, since Prepare expects a locked entity table in any
  // simulation that uses phantoms.
  for (uint32_t i = 0; i < m_MaxSimulations; ++i) {
    PhysicsMan* p = m_SimStates != nullptr && m_SimStates[i] ? m_SimStates[i]->GetSimPhysicsMan() : nullptr;
    if (p == nullptr) {
      AISimulationManagerLocal::Report(__LINE__, "pSimPhysicsMan != nullptr");
      continue;
    }
    p->LockEntities();
  }
}

uint32_t AISimulationManager::GetNumSimulations(AISimMode mode) const {
  const int32_t m = static_cast<int32_t>(mode);
  // kInvalid has no entry in the table and gets the largest count, which ForEachModeState and
  // EndUpdate depend on.
  return m >= 0 && m < 3 ? m_MaxSimsPerMode[m] : m_MaxSimulations;
}

const char* AISimulationManager::GetSimModeName(AISimMode mode) {
  switch (mode) {
    case AISimMode::kTraversal:
      return "Traversal";
    case AISimMode::kShot:
      return "Shot";
    case AISimMode::kLegacy:
      return "Legacy";
    default:
      return "INVALID";
  }
}

bool AISimulationManager::IsThreadedSimEnabled(AISimMode mode) const {
  const int32_t m = static_cast<int32_t>(mode);
  // kInvalid answers false, so an update without a mode counts as unthreaded.
  return m >= 0 && m < 3 && m_ThreadedSim[m];
}

bool AISimulationManager::IsInMainUpdate() const { return Property::IsSimulationUpdate(); }

AISimulationState* AISimulationManager::GetSimState(int32_t iSimID) const {
  // The cast lets one comparison refuse negative ids as well: -1 becomes 4294967295, which is
  // beyond any count.
  if (m_SimStates == nullptr || static_cast<uint32_t>(iSimID) >= m_MaxSimulations) return nullptr;
  return m_SimStates[iSimID].Get();
}

PhysicsMan* AISimulationManager::GetSimPhysicsMan(int32_t iSimID) const {
  // An id outside the simulations, -1 included, means the live world. A valid id whose state has
  // no physics manager gets null instead, so that simulated work does not end up in the live
  // match.
  if (static_cast<uint32_t>(iSimID) >= m_MaxSimulations) return PhysicsMan::GetMainInstance();
  AISimulationState* pState = GetSimState(iSimID);
  PhysicsMan* p = pState != nullptr ? pState->GetSimPhysicsMan() : nullptr;
  if (p == nullptr)
    AISimulationManagerLocal::Report(__LINE__,
                                     "pSimPhysicsMan != nullptr && \"Missing physics manager for AI sim!\"");
  return p;
}

bool AISimulationManager::ApplyExplosionToSimulation(int32_t iSimID, const ExplosionDesc& desc) {
  const AISimulationManager* pSims = c_pTheInstance;
  // Never the main world: an id outside the simulations answers false.
  if (pSims == nullptr || iSimID < 0 || static_cast<uint32_t>(iSimID) >= pSims->m_MaxSimulations)
    return false;
  // From here a missing state or physics manager answers false and nothing has been changed.
  AISimulationState* pState = pSims->GetSimState(iSimID);
  PhysicsMan* pPhysics = pState != nullptr ? pState->GetSimPhysicsMan() : nullptr;
  if (pPhysics == nullptr) return false;
  pPhysics->ApplyExplosion(desc);
  // The shot planner measures what the explosion would do.
  if (AIShotMan* pShots = AIShotMan::GetInstance(); pShots != nullptr)
    pShots->RecordSimulationExplosion(desc);
  return true;
}

AIPayloadMan* AISimulationManager::GetSimPayloadMan(int32_t iSimID) const {
  // Payload managers have no live counterpart to fall back on here, so id -1 gives null without a
  // report.
  if (static_cast<uint32_t>(iSimID) >= m_MaxSimulations) return nullptr;
  AISimulationState* pState = GetSimState(iSimID);
  AIPayloadMan* p = pState != nullptr ? pState->FindSimPayloadMan() : nullptr;
  // A state makes a payload manager only when its id lies below the Shot mode's count. With 8 Shot
  // simulations and 12 in all, ids 8 to 11 end up here.
  if (p == nullptr)
    AISimulationManagerLocal::Report(
        __LINE__,
        "pSimPayloadMan != nullptr && \"No payload manager for AI sim! Unsupported mode or "
        "too many simulations for this mode?\"");
  return p;
}

GadgetMan* AISimulationManager::GetSimGadgetMan(int32_t iSimID) const {
  // As with the physics manager, an id outside the simulations is answered with the live gadget
  // manager.
  if (static_cast<uint32_t>(iSimID) >= m_MaxSimulations) return GadgetMan::GetInstance();
  AISimulationState* pState = GetSimState(iSimID);
  GadgetMan* p = pState != nullptr ? pState->GetSimGadgetMan() : nullptr;
  if (p == nullptr)
    AISimulationManagerLocal::Report(__LINE__,
                                     "pSimGadgetMan != nullptr && \"Missing gadget manager for AI sim!\"");
  return p;
}

Zarn* AISimulationManager::GetCurrentZarn(int32_t iSimID) const {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  // Without phantoms there is no copy to answer with, so the live creature whose turn it is stands
  // in, whatever the id.
  if (!IsUsingPhantoms()) return pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  AISimulationState* pState = GetSimState(iSimID);
  if (pState == nullptr) return pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  // This is null when no current creature has been copied in since the last Prepare or Reset; the
  // live one is not used as a substitute.
  return pState->GetCurrentPhantomZarn();
}

Zarn* AISimulationManager::GetZarn(int32_t iSimID, int32_t iZarnIndex) const {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  // The state does its own fallback to the live creature when none of its phantoms stands for the
  // index.
  AISimulationState* pState = iSimID == kInvalidSimID ? nullptr : GetSimState(iSimID);
  if (pState != nullptr) return pState->GetZarn(iZarnIndex);
  return pZarns != nullptr ? pZarns->GetZarnEntity(iZarnIndex) : nullptr;
}

Zarn* AISimulationManager::GetPhantomZarn(int32_t iSimID, int32_t iPhantomIndex) const {
  // The report does not stop the call; outside the phantom modes the states normally have no
  // phantom in use and the answer is null.
  if (!IsUsingPhantoms()) AISimulationManagerLocal::Report(__LINE__, "IsUsingPhantoms()");
  AISimulationState* pState = GetSimState(iSimID);
  return pState != nullptr ? pState->GetPhantomZarn(iPhantomIndex) : nullptr;
}

bool AISimulationManager::AddEntity(PhysicsEntity* pEntity, int32_t iSimID) {
  AISimulationState* pState = GetSimState(iSimID);
  return pState != nullptr && pState->AddEntity(pEntity);
}

int32_t AISimulationManager::AddPhantomVehicle(BaseVehicle* pRealVehicle, int32_t iSimID) {
  if (!IsUsingPhantoms()) AISimulationManagerLocal::Report(__LINE__, "IsUsingPhantoms()");
  AISimulationState* pState = GetSimState(iSimID);
  return pState != nullptr ? pState->AddPhantomVehicle(pRealVehicle) : -1;
}

BaseVehicle* AISimulationManager::GetSimulationVehicle(int32_t iSimID, int32_t iVehicleIndex) const {
  // When any of these tests fails, the live vehicle below is the answer, so a caller that means to
  // change the vehicle must not take the result for a copy.
  if (IsUsingPhantoms() && iSimID != kInvalidSimID && static_cast<uint32_t>(iSimID) < m_MaxSimulations)
    if (AISimulationState* pState = GetSimState(iSimID); pState != nullptr)
      if (BaseVehicle* pPhantom = pState->FindPhantomVehicle(iVehicleIndex); pPhantom != nullptr) return pPhantom;
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  return pVehicles != nullptr ? pVehicles->GetVehicle(iVehicleIndex, kInvalidSimID) : nullptr;
}

int32_t AISimulationManager::AddPhantomZarn(Zarn* pRealZarn, int32_t iSimID) {
  if (!IsUsingPhantoms()) AISimulationManagerLocal::Report(__LINE__, "IsUsingPhantoms()");
  AISimulationState* pState = GetSimState(iSimID);
  return pState != nullptr ? pState->AddPhantomZarn(pRealZarn) : -1;
}

void AISimulationManager::ClearDynamicEntities(int32_t iSimID) {
  if (AISimulationState* pState = GetSimState(iSimID); pState != nullptr) pState->ClearDynamicEntities();
}

void AISimulationManager::SimulatePhysics(int32_t iSimID) {
  if (AISimulationState* pState = GetSimState(iSimID); pState != nullptr) pState->SimulatePhysics();
}

void AISimulationManager::UpdateSimulation(int32_t iSimID, float fTime) {
  if (AISimulationState* pState = GetSimState(iSimID); pState != nullptr) pState->Update(fTime);
}

void AISimulationManager::EnableSimGadgets(bool bEnabled) {
  // This covers all states, so the setting also holds for simulations that the current mode leaves
  // out.
  for (uint32_t i = 0; i < m_MaxSimulations; ++i)
    if (AISimulationState* pState = GetSimState(static_cast<int32_t>(i)); pState != nullptr)
      if (GadgetMan* p = pState->GetSimGadgetMan(); p != nullptr) p->SetEnabled(bEnabled);
}

void AISimulationManager::OnRoundRestart() {
  // The current mode doesn't matter here: a simulation used earlier in another mode has to go back
  // as well, or its next use would start from different data.
  for (uint32_t i = 0; i < m_MaxSimulations; ++i)
    if (AISimulationState* pState = GetSimState(static_cast<int32_t>(i)); pState != nullptr) pState->OnRoundRestart();
}
