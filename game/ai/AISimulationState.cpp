/*
 * Holds the copies that one simulation plays with: its own physics and gadget managers, a payload
 * manager if the Shot mode uses it, phantom creatures and one phantom vehicle per type. Initialize
 * makes them once; Prepare copies the live match in when a mode begins, and AddPhantomZarn,
 * AddPhantomVehicle and AddEntity bring in more. Between StartSimulation and StopSimulation,
 * SimulatePhysics moves the objects in use and Update runs their logic. Reset marks the phantoms
 * unused but keeps the objects, so the counts and current pointers, not the slots, tell what takes
 * part.
 */
#include "game/ai/AISimulationState.h"

#include <utility>
#include <vector>

#include "game/ai/AIDebug.h"
#include "game/ai/AIPayloadMan.h"
#include "game/ai/AIPhantomZarn.h"
#include "game/ai/AISimulationManager.h"
#include "game/creatures/ZarnMan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_AISimulationStateInfo = {
    "AISimulationState", 0, sizeof(AISimulationState), &CLSID_AISimulationState, &g_GameUnit, 0, 0, 0, nullptr,
    nullptr};
XEntityClass AISimulationState::c_class(&s_AISimulationStateInfo, &TaskObject::c_class,
                                        &QebCreateTracked<AISimulationState>, kCategoryEntity, nullptr);

namespace AISimulationStateLocal {

constexpr GUID kGadgetManClass = {0x52BC6088, 0x28F0, 0x4549, {0xA5, 0x3B, 0xDE, 0x4F, 0x9F, 0x0A, 0xF1, 0x8B}};

void Report(int32_t iLine, const char* pszExpression) { QebAssertFailed("AISimulationState", iLine, pszExpression); }

// Held by the answer until a parent takes it.
template <class T>
QebPtr<T> CreateAs(const GUID& clsid, const XEntityClass& cls) {
  QebPtr<TaskObject> p = FlowCreateTaskObject(clsid, "AISimulationState:");
  // The class is checked because static_cast would accept an object of any other class without
  // complaint.
  if (!p || !p->GetClass()->IsKindOf(&cls)) return QebPtr<T>();
  return QebPtr<T>(static_cast<T*>(p.Get()));
}

bool UsingPhantoms() {
  const AISimulationManager* p = AISimulationManager::GetInstance();
  return p != nullptr && p->IsUsingPhantoms();
}

}  // namespace AISimulationStateLocal

AISimulationState::AISimulationState() {
  for (PhysicsEntity*& p : m_pDynamicPhyEnts) p = nullptr;
}

AISimulationState::~AISimulationState() {
  // The phantoms move in this simulation's physics manager, which may go
  // before them: they let go of it first.
  for (QebPtr<AIPhantomZarn>& p : m_PhantomZarns)
    if (p) p->ForgetPhysicsMan();
  // The parts of the phantom vehicles were pointed at the same physics manager by
  // AddPhantomVehicle and have to let go of it too.
  ForgetPhantomVehicleParts();
}

void AISimulationState::ForgetPhantomVehicleParts() {
  // All the vehicles are visited, not just the one in use, because a vehicle used earlier keeps
  // its parts pointed at the simulation's physics manager.
  for (QebPtr<BaseVehicle>& p : m_PhantomVehicles) {
    if (!p) continue;
    for (uint32_t i = 0; i < p->GetNumParts(); ++i)
      if (VehiclePart* pPart = p->GetPart(i); pPart != nullptr) pPart->ForgetPhysicsMan();
  }
}

void AISimulationState::SetSimulationID(int32_t iSimID) {
  // An id is meant to be given once and to be valid; both assertions only report, and the new id
  // is stored in any case.
  if (iSimID == -1) AISimulationStateLocal::Report(__LINE__, "uSimID != Simulation::kInvalidSimID");
  if (m_SimulationID != -1) AISimulationStateLocal::Report(__LINE__, "m_SimulationID == Simulation::kInvalidSimID");
  m_SimulationID = iSimID;
}

void AISimulationState::Initialize() {
  TaskObject::Initialize();
  using namespace AISimulationStateLocal;
  if (m_pSimPhysicsMan) Report(__LINE__, "m_pSimPhysicsMan == nullptr");
  // A part that can't be made leaves its pointer empty and the rest is still built, so later code
  // has to test each pointer.
  if (QebPtr<PhysicsMan> p = CreateAs<PhysicsMan>(CLSID_PhysicsMan, PhysicsMan::c_class); p) {
    m_pSimPhysicsMan = p;
    // The id goes in before AddChild, so the manager already knows its simulation when it joins
    // the tree.
    p->SetSimulationID(static_cast<uint32_t>(m_SimulationID));
    AddChild(p.Get());
  }
  // Only the simulations of the Shot mode simulate payloads.
  const AISimulationManager* pSims = AISimulationManager::GetInstance();
  // The Shot count is asked for by name, as the current mode may be another one or none. With a
  // count of 8, simulations 0 to 7 get a payload manager.
  if (pSims != nullptr && static_cast<uint32_t>(m_SimulationID) < pSims->GetNumSimulations(AISimMode::kShot)) {
    if (QebPtr<AIPayloadMan> p = CreateAs<AIPayloadMan>(CLSID_AIPayloadMan, AIPayloadMan::c_class); p) {
      m_pSimPayloadMan = p;
      p->SetSimulationID(m_SimulationID);
      AddChild(p.Get());
    }
  }
  if (QebPtr<GadgetMan> p = CreateAs<GadgetMan>(kGadgetManClass, GadgetMan::c_class); p) {
    m_pSimGadgetMan = p;
    p->SetSimulationID(m_SimulationID);
    AddChild(p.Get());
  }
  // The slots are filled once and stay in place; m_NumPhantomZarns tells how many of them are in
  // use.
  for (QebPtr<AIPhantomZarn>& slot : m_PhantomZarns) {
    QebPtr<AIPhantomZarn> p = CreateAs<AIPhantomZarn>(CLSID_AIPhantomZarn, AIPhantomZarn::c_class);
    if (!p) continue;
    p->SetSimulationID(m_SimulationID);
    slot = p;
    AddChild(p.Get());
  }
  CreatePhantomVehicles();
  // The gadget data is kept as it stands at the end of the set-up, before any simulation has
  // changed it, for OnRoundRestart to put back.
  KeepGadgetsAsMade();
}

namespace AISimulationStateLocal {

// Calls fn on the object and on everything under it, parents first.
template <class Fn>
void ForSubtree(TaskObject* pObject, Fn& fn) {
  fn(pObject);
  ForEachTaskChild(pObject, [&](TaskObject* pChild) { ForSubtree(pChild, fn); });
}

}  // namespace AISimulationStateLocal

void AISimulationState::KeepGadgetsAsMade() {
  m_GadgetsAsMade.clear();
  if (!m_pSimGadgetMan) return;
  auto keep = [this](TaskObject* pObject) {
    KeptData& kept = m_GadgetsAsMade.emplace_back();
    kept.pObject = pObject;
    // OnRoundRestart compares this size with the object's size at that time before it restores
    // anything.
    kept.data.resize(pObject->GetDataSize());
    pObject->SaveData(kept.data.data());
  };
  // Each object under the gadget manager gets an entry of its own, parents before children, and
  // the restore follows the same order.
  AISimulationStateLocal::ForSubtree(m_pSimGadgetMan.Get(), keep);
}

void AISimulationState::CreatePhantomVehicles() {
  // Without a vehicle pool the round has no vehicles to copy.
  if (VehicleMan::GetInstance() == nullptr) return;
  // Vehicle types count from 1 and slots from 0, so type 3 is kept in slot 2. AddPhantomVehicle
  // finds it again by the same rule.
  for (int32_t t = 1; t <= static_cast<int32_t>(kMaxPhantomVehicles); ++t) {
    GUID clsid;
    if (!VehicleMan::GetVehicleClassID(t, clsid)) {
      AISimulationStateLocal::Report(__LINE__, "!\"Failed to identify vehicle type from Match Spec\"");
      continue;
    }
    QebPtr<BaseVehicle> p = AISimulationStateLocal::CreateAs<BaseVehicle>(clsid, BaseVehicle::c_class);
    if (!p) continue;
    p->SetSimulationID(m_SimulationID);
    p->SetVehicleID(t);
    // A placeholder index until a live vehicle's data is copied in.
    p->SetVehicleIndex(t);
    AddChild(p.Get());
    // The phantom is set up in full once and then taken out of play, so that it exists with its
    // parts but has no role until CopyState fills it from a live vehicle.
    p->SetUpVehicle({0.0f, 0.0f}, BaseVehicle::kFacing_Right, 0, 0);
    p->TakeOutOfPlay();
    // An update of zero time runs the logic of the vehicle and then of its direct children without
    // letting time pass, before the check that it is out of play.
    p->LogicUpdate(0.0f);
    ForEachTaskChild(p.Get(), [](TaskObject* pChild) { pChild->LogicUpdate(0.0f); });
    if (p->IsInPlay(false, false)) AISimulationStateLocal::Report(__LINE__, "!pPhantomVeh->IsInPlay(false, false)");
    m_PhantomVehicles[t - 1] = p;
  }
}

void AISimulationState::OnRemoved() {
  ForgetPhantomVehicleParts();
  // A simulation still running at removal is ended by hand: physics first, then the flag, because
  // Reset reports a simulation whose flag is still set.
  if (m_bSimulationRunning) {
    if (AISimulationStateLocal::UsingPhantoms() && m_pSimPhysicsMan) m_pSimPhysicsMan->EndSimulation();
    m_bSimulationRunning = false;
    Reset(true);
  }
  // The pooled payloads leave the live physics table with the simulation.
  if (m_pSimPayloadMan) m_pSimPayloadMan->OnRemoved();
}

PhysicsMan* AISimulationState::GetSimPhysicsMan() const {
  if (!m_pSimPhysicsMan) AISimulationStateLocal::Report(__LINE__, "m_pSimPhysicsMan != nullptr");
  return m_pSimPhysicsMan.Get();
}

GadgetMan* AISimulationState::GetSimGadgetMan() const {
  if (!m_pSimGadgetMan) AISimulationStateLocal::Report(__LINE__, "m_pSimGadgetMan != nullptr");
  return m_pSimGadgetMan.Get();
}

Zarn* AISimulationState::GetCurrentPhantomZarn() const { return m_pCurPhantomZarn; }

Zarn* AISimulationState::GetPhantomZarn(int32_t iIndex) const {
  if (iIndex < 0 || static_cast<uint32_t>(iIndex) >= kMaxPhantomZarns) {
    AISimulationStateLocal::Report(__LINE__, "uPhantomIndex < kMaxPhantomZarns");
    return nullptr;
  }
  // An index beyond the slots is reported above, but an unused slot quietly gives null: with two
  // phantoms in use, index 1 is answered and index 2 is not.
  return static_cast<uint32_t>(iIndex) < m_NumPhantomZarns ? m_PhantomZarns[iIndex].Get() : nullptr;
}

Zarn* AISimulationState::GetZarn(int32_t iZarnIndex) const {
  if (iZarnIndex == -1) AISimulationStateLocal::Report(__LINE__, "uZarnIndex != kInvalidZarnIndex");
  // Only slots in use are searched, since the ones behind them may still hold the data of a
  // creature copied earlier.
  for (uint32_t i = 0; i < m_NumPhantomZarns; ++i)
    if (m_PhantomZarns[i] && m_PhantomZarns[i]->GetZarnIndex() == iZarnIndex) return m_PhantomZarns[i].Get();
  // A creature that has no phantom here is answered with the live object, so the result is not
  // certain to be a copy.
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  return pZarns != nullptr ? pZarns->GetZarnEntity(iZarnIndex) : nullptr;
}

BaseVehicle* AISimulationState::GetPhantomVehicle(int32_t iIndex) const {
  if (iIndex < 0 || static_cast<uint32_t>(iIndex) >= kMaxPhantomVehicles) {
    AISimulationStateLocal::Report(__LINE__, "uPhantomIndex < kMaxPhantomVehicles");
    return nullptr;
  }
  // One phantom vehicle is in use at a time, so index 0 is the only one that can be answered,
  // whatever the number of types.
  return iIndex == 0 ? m_pCurPhantomVehicle : nullptr;
}

BaseVehicle* AISimulationState::FindPhantomVehicle(int32_t iVehicleIndex) const {
  if (m_pCurPhantomVehicle == nullptr || iVehicleIndex < 0) return nullptr;
  return m_pCurPhantomVehicle->GetVehicleIndex() == iVehicleIndex ? m_pCurPhantomVehicle : nullptr;
}

void AISimulationState::Prepare() {
  // The lists are emptied even in a mode without phantoms, which returns just below.
  m_NumDynamicPhyEnts = 0;
  m_NumPhantomZarns = 0;
  m_pCurPhantomZarn = nullptr;
  m_pCurPhantomVehicle = nullptr;
  if (!AISimulationStateLocal::UsingPhantoms()) return;
  PhysicsMan* pSim = m_pSimPhysicsMan.Get();
  PhysicsMan* pLive = PhysicsMan::GetMainInstance();
  if (pSim == nullptr) return;
  if (!pSim->IsEntitiesLocked()) AISimulationStateLocal::Report(__LINE__, "m_pSimPhysicsMan->IsLocked()");
  pSim->RegisterLogicalRanges();
  // The entity table first: the lists copied next are checked against it.
  if (pLive != nullptr) {
    pSim->CopyEntitiesFromMain();
    CopyState(pSim, pLive);
  }
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pReal = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  if (pReal == nullptr) return;
  // The count is 0 at this point, so the creature whose turn it is takes slot 0. AddPhantomZarn
  // sets m_pCurPhantomZarn only if the copied data says the creature is current, which the next
  // line checks.
  AddPhantomZarn(pReal);
  if (m_pCurPhantomZarn == nullptr) AISimulationStateLocal::Report(__LINE__, "m_pCurPhantomZarn != nullptr");
}

bool AISimulationState::CopyState(TaskObject* pPhantom, TaskObject* pReal) {
  if (!AISimulationStateLocal::UsingPhantoms())
    AISimulationStateLocal::Report(__LINE__, "AISimulationManager::GetInstance()->IsUsingPhantoms()");
  if (pPhantom == nullptr || pReal == nullptr) return false;
  const uint32_t uSize = pReal->GetDataSize();
  // The buffer has the live object's size and the phantom reads it by its own layout, so different
  // sizes would misread the data or run past its end.
  if (uSize != pPhantom->GetDataSize()) {
    AISimulationStateLocal::Report(__LINE__, "uSize == pPhantom->GetDataSize()");
    return false;
  }
  std::vector<uint8_t> buffer(uSize);
  pReal->SaveData(buffer.data());
  // The phantom goes through the same calls around RestoreData as the kept gadgets do in
  // OnRoundRestart, so both follow the snapshot sequence.
  pPhantom->PreRestoreSnapshot();
  pPhantom->RestoreData(buffer.data());
  pPhantom->PostRestoreSnapshot();
  return true;
}

int32_t AISimulationState::AddPhantomZarn(Zarn* pReal) {
  if (pReal == nullptr) return -1;
  // A creature that already has a phantom keeps it, and its data is not copied again: what the
  // simulation has changed in it stays.
  for (uint32_t i = 0; i < m_NumPhantomZarns; ++i)
    if (m_PhantomZarns[i] && *m_PhantomZarns[i] == *pReal) return static_cast<int32_t>(i);
  // With three slots, creatures A, B and C take slots 0, 1 and 2. A fourth, D, takes slot 2 again,
  // the count stays at 3 and C is represented by the live creature from then on.
  uint32_t uIndex = m_NumPhantomZarns;
  const bool bTakenAgain = uIndex >= kMaxPhantomZarns;
  if (!bTakenAgain)
    ++m_NumPhantomZarns;
  else
    uIndex = kMaxPhantomZarns - 1;  // the third phantom stands for the newest creature
  AIPhantomZarn* pPhantom = m_PhantomZarns[uIndex].Get();
  if (pPhantom == nullptr) return -1;
  // This has to come before CopyState, which overwrites the index that says which creature the
  // phantom stood for.
  if (bTakenAgain) ReleasePhantomSlot(pPhantom);
  pPhantom->RegisterLogicalRanges();
  pPhantom->ReadTunablesOnce();
  CopyState(pPhantom, pReal);
  if (m_pSimPhysicsMan) {
    // The phantom carries the live creature's data by now. It is entered in the simulation's table
    // and pointed at that manager, so its movement is tested against the simulation's entities.
    m_pSimPhysicsMan->InsertPhantom(pPhantom);
    pPhantom->UseSimulationPhysicsMan(m_pSimPhysicsMan.Get());
  }
  if (pPhantom->IsCurrent()) m_pCurPhantomZarn = pPhantom;
  return static_cast<int32_t>(uIndex);
}

void AISimulationState::ReleaseOtherPhantomZarns() {
  // Kept phantoms are swapped forward, not copied over, so that no phantom object is lost from the
  // slots. If the slots hold the turn's creature, X and the occupant, X is released, the occupant
  // moves to slot 1, X stays behind in slot 2 as a spare and the count becomes 2.
  uint32_t uKept = 0;
  for (uint32_t i = 0; i < m_NumPhantomZarns; ++i) {
    AIPhantomZarn* pPhantom = m_PhantomZarns[i].Get();
    // A creature counts as seated only in the phantom vehicle in use; sitting in any other vehicle
    // does not keep its phantom.
    const bool bSeated = pPhantom != nullptr && m_pCurPhantomVehicle != nullptr && pPhantom->IsInVehicle() &&
                         pPhantom->GetVehicleIndex() == m_pCurPhantomVehicle->GetVehicleIndex();
    if (pPhantom != nullptr && pPhantom != m_pCurPhantomZarn && !bSeated) {
      ReleasePhantomSlot(pPhantom);
      continue;
    }
    // The phantoms kept close up in their order (the turn's stays first).
    if (uKept != i) std::swap(m_PhantomZarns[uKept], m_PhantomZarns[i]);
    ++uKept;
  }
  m_NumPhantomZarns = uKept;
}

void AISimulationState::ReleasePhantomVehicle() {
  BaseVehicle* pPhantom = m_pCurPhantomVehicle;
  if (pPhantom == nullptr) return;
  // The pointer is cleared before the early return below, so the phantom is out of use even when
  // there is no live vehicle to put back.
  m_pCurPhantomVehicle = nullptr;
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  BaseVehicle* pLive = pVehicles != nullptr ? pVehicles->GetVehicle(pPhantom->GetVehicleIndex(), -1) : nullptr;
  if (pLive == nullptr || !m_pSimPhysicsMan) return;
  // The bound covers both vehicles, because live and phantom parts are paired by index.
  for (uint32_t i = 0; i < pLive->GetNumParts() && i < pPhantom->GetNumParts(); ++i) {
    VehiclePart* pLivePart = pLive->GetPart(i);
    VehiclePart* pPhantomPart = pPhantom->GetPart(i);
    if (pLivePart == nullptr || pPhantomPart == nullptr) continue;
    const int32_t iID = pLivePart->GetCollisionID(0);
    // An entry is given back only if the phantom part still stands in it; a negative collision id
    // has no entry, and another entity found there is left alone.
    if (iID >= 0 && m_pSimPhysicsMan->PeekEntity(static_cast<uint32_t>(iID)) == pPhantomPart)
      m_pSimPhysicsMan->InsertPhantom(pLivePart);
  }
}

void AISimulationState::ReleasePhantomSlot(AIPhantomZarn* pPhantom) {
  // A phantom taken again for another creature leaves the simulation's
  // entity table to the live creature it stood for: left there, it would
  // stand at both creatures' ids and meet itself in every contact test.
  if (!m_pSimPhysicsMan) return;
  // The phantom's copied data still names the creature it stood for, which is how the live one is
  // found.
  const int32_t iOld = pPhantom->GetZarnIndex();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pLive = iOld >= 0 && pZarns != nullptr ? pZarns->GetZarnEntity(iOld) : nullptr;
  if (pLive == nullptr) return;
  const uint32_t uID = static_cast<uint32_t>(pLive->GetCollisionID(0));
  // The entry changes hands only while it holds this very phantom.
  if (m_pSimPhysicsMan->PeekEntity(uID) == pPhantom) m_pSimPhysicsMan->InsertPhantom(pLive);
}

int32_t AISimulationState::AddPhantomVehicle(BaseVehicle* pReal) {
  using AISimulationStateLocal::Report;
  if (pReal == nullptr) {
    Report(__LINE__, "pRealVehicle != nullptr");
    return -1;
  }
  // The vehicle is already in use, so it is not copied again and the state it has reached in the
  // simulation is kept.
  if (m_pCurPhantomVehicle != nullptr && m_pCurPhantomVehicle->GetVehicleIndex() == pReal->GetVehicleIndex()) return 0;
  const int32_t iType = pReal->GetVehicleID();
  // The type is checked before it picks a slot: type 1 gives slot 0, while type 0 would give an
  // index before the array.
  if (iType < 1 || iType > static_cast<int32_t>(kMaxPhantomVehicles)) {
    Report(__LINE__, "phantomIndex < kMaxPhantomVehicles");
    return -1;
  }
  BaseVehicle* pPhantom = m_PhantomVehicles[iType - 1].Get();
  if (pPhantom == nullptr) return -1;
  pPhantom->RegisterLogicalRanges();
  // An occupant other than the turn's creature sits in the phantom as a
  // phantom of its own (its copied data already names the vehicle).
  AIPhantomZarn* pOccupant = nullptr;
  const int32_t iOccupant = pReal->GetOccupantIndex();
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const int32_t iCurrent = pStats != nullptr ? static_cast<int32_t>(pStats->GetCurrentZarnIndex()) : -1;
  // -1 means an empty seat. The turn's creature is left out because Prepare has already given it a
  // phantom.
  if (iOccupant != -1 && iOccupant != iCurrent) {
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    Zarn* pLive = pZarns != nullptr ? pZarns->GetZarnEntity(iOccupant) : nullptr;
    // AddPhantomZarn answers -1 for a null creature, so a missing occupant just leaves pOccupant
    // empty.
    const int32_t iSlot = AddPhantomZarn(pLive);
    if (iSlot >= 0) pOccupant = m_PhantomZarns[iSlot].Get();
  }
  // A failed copy returns before m_pCurPhantomVehicle is touched, so the vehicle in use until now
  // remains so.
  if (!CopyState(pPhantom, pReal)) return -1;
  for (uint32_t i = 0; i < pReal->GetNumParts(); ++i) {
    VehiclePart* pRealPart = pReal->GetPart(i);
    VehiclePart* pPhantomPart = pPhantom->GetPart(i);
    if (pRealPart == nullptr) Report(__LINE__, "pRealPart != nullptr");
    if (pPhantomPart == nullptr) Report(__LINE__, "pPhantomPart != nullptr");
    // A missing part on either side is reported and skipped, and the remaining pairs are still
    // copied.
    if (pRealPart == nullptr || pPhantomPart == nullptr) continue;
    pPhantomPart->RegisterLogicalRanges();
    // Every part has its data copied and is entered in the physics table by itself, as
    // SimulatePhysics moves the parts and not the vehicle as a whole.
    CopyState(pPhantomPart, pRealPart);
    if (m_pSimPhysicsMan) {
      m_pSimPhysicsMan->InsertPhantom(pPhantomPart);
      pPhantomPart->UseSimulationPhysicsMan(m_pSimPhysicsMan.Get());
    }
  }
  if (!m_pSimGadgetMan) Report(__LINE__, "m_pSimGadgetMan != nullptr");
  else m_pSimGadgetMan->RegisterGadgetRanges(pPhantom->GetVehicleWeapon());
  // This is set before the occupant settles, because SimulatePhysics moves the parts of the
  // vehicle this pointer names.
  m_pCurPhantomVehicle = pPhantom;
  if (pOccupant != nullptr) {
    // The occupant takes its seat; while the simulation runs it settles
    // first, as a placed creature would.
    pOccupant->UpdateInVehicle();
    if (m_pSimPhysicsMan && m_pSimPhysicsMan->IsSimulationRunning()) {
      // Each pass is a step of the whole simulation, not just of the occupant. The bound of 100
      // ends the wait for a creature that doesn't come to rest.
      for (int32_t i = 0; i < 100 && !pOccupant->IsUnitAtRest(); ++i) SimulatePhysics();
      pOccupant->LogicUpdate(0.0f);
    }
  }
  return 0;
}

bool AISimulationState::AddEntity(PhysicsEntity* pEntity) {
  if (pEntity == nullptr) return false;
  // A wrong simulation id is only reported; the entity still joins the list.
  if (pEntity->GetSimulationID() != GetSimulationID())
    AISimulationStateLocal::Report(__LINE__, "pEntity->GetSimulationID() == GetSimulationID()");
  // When the list is full the entity is left out and the caller learns it from the false answer.
  if (m_NumDynamicPhyEnts >= kMaxDynamicPhyEnts) {
    AIDebug::Print("AISimulationState::AddEntity() - Too many entities! entity will not be simulated.\n");
    return false;
  }
  m_pDynamicPhyEnts[m_NumDynamicPhyEnts++] = pEntity;
  // StartSimulation registers the entities listed at that moment, so one that joins a running
  // simulation has to be registered here.
  pEntity->RegisterLogicalRanges();
  return true;
}

void AISimulationState::ClearDynamicEntities() {
  // The list holds plain pointers and owns nothing: the entities themselves are not deleted or
  // changed.
  for (PhysicsEntity*& p : m_pDynamicPhyEnts) p = nullptr;
  m_NumDynamicPhyEnts = 0;
}

void AISimulationState::StartSimulation() {
  if (AISimulationStateLocal::UsingPhantoms() && m_pSimPhysicsMan) {
    m_pSimPhysicsMan->RegisterLogicalRanges();
    m_pSimPhysicsMan->BeginSimulation();
    if (m_pCurPhantomZarn != nullptr && !m_pCurPhantomZarn->IsCurrent())
      AISimulationStateLocal::Report(__LINE__, "m_pCurPhantomZarn->IsCurrent()");
    // The ranges are registered again at each start, for all that the simulation will write:
    // phantoms in use, the vehicle with its parts, gadgets and listed entities.
    for (uint32_t i = 0; i < m_NumPhantomZarns; ++i)
      if (m_PhantomZarns[i]) m_PhantomZarns[i]->RegisterLogicalRanges();
    if (m_pCurPhantomVehicle != nullptr) {
      m_pCurPhantomVehicle->RegisterLogicalRanges();
      for (uint32_t i = 0; i < m_pCurPhantomVehicle->GetNumParts(); ++i)
        if (VehiclePart* pPart = m_pCurPhantomVehicle->GetPart(i); pPart != nullptr) pPart->RegisterLogicalRanges();
    }
  }
  if (m_pSimGadgetMan) {
    m_pSimGadgetMan->RegisterLogicalRanges();
    if (m_pCurPhantomVehicle != nullptr) m_pSimGadgetMan->RegisterGadgetRanges(m_pCurPhantomVehicle->GetVehicleWeapon());
  }
  for (uint32_t i = 0; i < m_NumDynamicPhyEnts; ++i)
    if (m_pDynamicPhyEnts[i] != nullptr) m_pDynamicPhyEnts[i]->RegisterLogicalRanges();
  // The flag is set in modes without phantoms as well, where no physics simulation was begun.
  m_bSimulationRunning = true;
}

void AISimulationState::StopSimulation() {
  // A stop may reach a state that was not started, so the physics manager is asked first;
  // EndSimulation then runs only after a BeginSimulation.
  if (AISimulationStateLocal::UsingPhantoms() && m_pSimPhysicsMan && m_pSimPhysicsMan->IsSimulationRunning())
    m_pSimPhysicsMan->EndSimulation();
  m_bSimulationRunning = false;
}

void AISimulationState::SimulatePhysics() {
  PhysicsMan* pSim = m_pSimPhysicsMan.Get();
  if (pSim == nullptr) {
    AISimulationStateLocal::Report(__LINE__, "m_pSimPhysicsMan != nullptr");
    return;
  }
  // The order is entities, vehicle parts, creatures, so a creature moves after the vehicle it may
  // sit in has moved.
  for (uint32_t i = 0; i < m_NumDynamicPhyEnts; ++i)
    if (m_pDynamicPhyEnts[i] != nullptr) pSim->SimulateEntity(m_pDynamicPhyEnts[i]);
  if (m_pCurPhantomVehicle != nullptr)
    for (uint32_t i = 0; i < m_pCurPhantomVehicle->GetNumParts(); ++i)
      if (VehiclePart* pPart = m_pCurPhantomVehicle->GetPart(i); pPart != nullptr) pSim->SimulateEntity(pPart);
  for (uint32_t i = 0; i < m_NumPhantomZarns; ++i)
    if (m_PhantomZarns[i]) pSim->SimulateEntity(m_PhantomZarns[i].Get());
}

void AISimulationState::Update(float fTime) {
  if (m_pSimGadgetMan) m_pSimGadgetMan->LogicUpdate(fTime);
  // The count is read anew on every pass, so an entity added by another's LogicUpdate still gets
  // its update in this loop.
  for (uint32_t i = 0; i < m_NumDynamicPhyEnts; ++i)
    if (m_pDynamicPhyEnts[i] != nullptr) m_pDynamicPhyEnts[i]->LogicUpdate(fTime);
  // The vehicle's logic runs before that of the creatures, the same order as in SimulatePhysics.
  if (m_pCurPhantomVehicle != nullptr) m_pCurPhantomVehicle->LogicUpdate(fTime);
  for (uint32_t i = 0; i < m_NumPhantomZarns; ++i)
    if (m_PhantomZarns[i]) m_PhantomZarns[i]->LogicUpdate(fTime);
}

void AISimulationState::OnRoundRestart() {
  if (m_pSimPayloadMan) m_pSimPayloadMan->EmptyRandomLatches();
  for (KeptData& kept : m_GadgetsAsMade) {
    TaskObject* pObject = kept.pObject.Get();
    // An object whose data size has changed since the set-up can't take the kept bytes; it is
    // reported and keeps its present state while the others are restored.
    if (pObject->GetDataSize() != kept.data.size()) {
      AISimulationStateLocal::Report(__LINE__, "pObject->GetDataSize() == kept.data.size()");
      continue;
    }
    pObject->PreRestoreSnapshot();
    pObject->RestoreData(kept.data.data());
    pObject->PostRestoreSnapshot();
  }
}

void AISimulationState::Reset(bool bKeepPayloads) {
  // The report does not stop the reset, so callers have to stop the simulation first, as OnRemoved
  // does.
  if (IsSimulationRunning()) AISimulationStateLocal::Report(__LINE__, "!IsSimulationRunning()");
  if (m_pSimPayloadMan) m_pSimPayloadMan->ResetPayloads(bKeepPayloads);
  if (!bKeepPayloads && m_pSimPhysicsMan) m_pSimPhysicsMan->RelinkPhantoms(false);
  // Only the count and the pointers are cleared. The phantoms remain in their slots with their old
  // data, which AddPhantomZarn and AddPhantomVehicle overwrite at the next use.
  m_NumPhantomZarns = 0;
  m_pCurPhantomZarn = nullptr;
  m_pCurPhantomVehicle = nullptr;
  ClearDynamicEntities();
}
