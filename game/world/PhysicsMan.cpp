/*
 * Keeps a table of entity pointers indexed by collision id, together with one main list and a list
 * per task type that hold ids rather than pointers. RegisterObj hands out an id, and AddToLists
 * then makes the entity visible to the logic step, the explosions and the collision and range
 * queries. The lists sit in m_Ld, which is what gets saved, summed and restored, while the pointer
 * table stays outside it. A simulation can therefore work on its own manager, sharing the main
 * instance's entities by pointer and swapping phantoms into single slots without touching the
 * lists. Queries walk lists in rising type and slot order and return the first match, so that
 * order is part of the result.
 */
#include "game/world/PhysicsMan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "game/app/GameJobPool.h"
#include "game/app/GameOptions.h"
#include "game/equipment/ExplosionMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/CollisionMasks.h"
#include "game/world/EntityBoxTable.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/PhysicsEntity.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_PhysicsManInfo = {
    "PhysicsMan", 0, sizeof(PhysicsMan), &CLSID_PhysicsMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass PhysicsMan::c_class(&s_PhysicsManInfo, &BaseManager::c_class, &QebCreateTracked<PhysicsMan>,
                                 kCategoryEntity, nullptr);

namespace PhysicsManLocal {

// Budgets of the usage report, per list.
constexpr int32_t kBudgets[PhysicsMan::kNumTypeLists] = {128, 1,  48, 48, 48, 48, 48, 48, 48,  44, 120, 24, 16,
                                                          48,  128, 128, 1, 16, 1,  128, 54, 54, 64,  64, 128};

// The line comes from the caller, so that __LINE__ names the failed check and not this helper.
void Report(int iLine, const char* pszExpression) { QebAssertFailed("PhysicsMan", iLine, pszExpression); }

// The change counts behind the stamps: one per task type below 32, one for
// the rest and one for the id tables. 64 bits never wrap.
constexpr uint32_t kOtherTypesCount = 32;
constexpr uint32_t kTableCount = 33;
// Shared by the managers of the process, so a change noted through a simulation's manager also
// moves the stamps read through the main one.
std::atomic<uint64_t> g_ChangeCounts[34];

// A negative result counts as failure. It is only reported, and the caller carries on with
// whatever f then holds.
void ReadFloat(const char* pszKey, float& f) {
  if (GameOptions::GetFloat(pszKey, f) < 0) Report(__LINE__, "((HRESULT)(hRes) >= 0)");
}

void ReadBool(const char* pszKey, bool& b) {
  if (GameOptions::GetBool(pszKey, b) < 0) Report(__LINE__, "((HRESULT)(hRes) >= 0)");
}

}  // namespace PhysicsManLocal

// An empty slot holds kInvalidObjIndex, m_TailIndex is one past the last used slot and
// m_NextFreeIndex is the lowest empty one, or N when the list is full. The slots have to be filled
// here because AddObj finds the next hole by searching for that marker.
template <uint32_t N>
void PhysicsMan::EntityList<N>::Reset() {
  m_TailIndex = 0;
  m_NextFreeIndex = 0;
  for (uint32_t& id : m_ColEntIDs) id = kInvalidObjIndex;
}

// Fills the lowest hole, so slot order is not insertion order. With slots {5, empty, 9}, a tail of
// 3 and next free 1, adding 7 gives {5, 7, 9}, leaves the tail at 3 and moves next free to 3.
// Duplicates are not looked for; a full list or the invalid id gives false.
template <uint32_t N>
bool PhysicsMan::EntityList<N>::AddObj(uint32_t uID) {
  if (m_NextFreeIndex >= N || uID == kInvalidObjIndex) return false;
  m_ColEntIDs[m_NextFreeIndex] = uID;
  if (m_TailIndex < m_NextFreeIndex + 1) m_TailIndex = m_NextFreeIndex + 1;
  // On to the next empty slot (or N when the list is full).
  m_NextFreeIndex = static_cast<uint32_t>(
      std::find(m_ColEntIDs + m_NextFreeIndex + 1, m_ColEntIDs + N, kInvalidObjIndex) - m_ColEntIDs);
  return true;
}

// Empties the slot without moving the others, so the remaining ids keep their slots and their
// place in a walk. Returns false only for the invalid id.
template <uint32_t N>
bool PhysicsMan::EntityList<N>::RemoveObj(uint32_t uID) {
  if (uID == kInvalidObjIndex) {
    PhysicsManLocal::Report(__LINE__, "0 && \"PhysicsMan::EntityList::RemoveObj Invalid removal attempt (invalid index)\"");
    return false;
  }
  const uint32_t uAt = static_cast<uint32_t>(std::find(m_ColEntIDs, m_ColEntIDs + m_TailIndex, uID) - m_ColEntIDs);
  // The search ran to the tail without a match: an id that is not listed counts as already
  // removed.
  if (uAt == m_TailIndex) return true;
  m_ColEntIDs[uAt] = kInvalidObjIndex;
  // Removing the last used slot also drops the holes just below it. With {5, empty, 9}, removing 9
  // takes the tail from 3 to 1, not 2.
  if (uAt + 1 == m_TailIndex)
    while (m_TailIndex > 0 && m_ColEntIDs[m_TailIndex - 1] == kInvalidObjIndex) --m_TailIndex;
  // The tail may have dropped below the emptied slot, and the next free slot must not lie past the
  // tail, so the lower of the two is the candidate.
  const uint32_t uLow = uAt < m_TailIndex ? uAt : m_TailIndex;
  if (uLow < m_NextFreeIndex) m_NextFreeIndex = uLow;
  if (m_NextFreeIndex > m_TailIndex) PhysicsManLocal::Report(__LINE__, "m_NextFreeIndex <= m_TailIndex");
  if (m_NextFreeIndex < N && m_ColEntIDs[m_NextFreeIndex] != kInvalidObjIndex)
    PhysicsManLocal::Report(__LINE__, "m_ColEntIDs[m_NextFreeIndex] == kInvalidObjIndex");
  return true;
}

// Checks a list that may come from a restored block, before its ids are used as indices into the
// entity table.
template <uint32_t N>
bool PhysicsMan::EntityList<N>::IsValid(uint32_t uNumEntities) const {
  if (m_TailIndex > N || m_NextFreeIndex > N) return false;
  // A next free index of N stands for a full list. Below N it must point at an empty slot no
  // further than the tail, as AddObj writes there without looking.
  if (m_NextFreeIndex < N && (m_NextFreeIndex > m_TailIndex || m_ColEntIDs[m_NextFreeIndex] != kInvalidObjIndex))
    return false;
  for (uint32_t i = 0; i < N; ++i) {
    const uint32_t uID = m_ColEntIDs[i];
    if (uID == kInvalidObjIndex) continue;
    // Walks stop at the tail and would miss an id beyond it; an id at or above uNumEntities would
    // point outside the registered entities.
    if (i >= m_TailIndex || uID >= uNumEntities) return false;
  }
  return true;
}

PhysicsMan::PhysicsMan()
    : m_NumEntities(0),
      m_bThreadedCollision(false),
      m_bSimulationRunning(false),
      m_uSimulationID(kInvalidSimID),
      m_bUseNewRopePrawnReboundFix(false),
      m_bEnableEntityUsageDebugging(false) {
  for (PhysicsEntity*& p : m_Entities) p = nullptr;
  m_Ld.m_MainList.Reset();
  for (TypeList& list : m_Ld.m_TypeLists) list.Reset();
  m_Ld.m_Reserved[0] = m_Ld.m_Reserved[1] = 0;
  m_Ld.m_EntitiesLocked = m_Ld.m_ListsChanged = 0;
  m_Ld.m_TickCounter = 0;
  m_Ld.WorldGravity = m_Ld.WorldFriction = m_Ld.WorldMaxWind = m_Ld.ProjectileSpinSpeed = m_Ld.MaxRopeSpeed = 0.0f;
  for (float& f : m_ReportFractions) f = 0.0f;
}

// Only the main instance detaches the entities. A simulation's manager holds copies of the main
// one's pointers, and those entities must stay attached when it goes. After OnRemoved has cleared
// c_pMainInstance, this does nothing.
PhysicsMan::~PhysicsMan() {
  if (c_pMainInstance == this) {
    for (uint32_t i = 0; i < m_NumEntities; ++i)
      if (m_Entities[i] != nullptr) m_Entities[i]->ForgetPhysicsMan();
    c_pMainInstance = nullptr;
  }
}

void PhysicsMan::SetMainInstance(PhysicsMan* pManager) {
  if (c_pMainInstance != nullptr) PhysicsManLocal::Report(__LINE__, "c_pMainInstance == 0");
  if (pManager == nullptr) PhysicsManLocal::Report(__LINE__, "pManager != 0");
  c_pMainInstance = pManager;
}

// Looks up the main instance at each explosion, so the hook installed once at start-up keeps
// working when a later round sets another instance. Without one, no damage is reported.
int32_t PhysicsMan::ApplyExplosionToMain(const ExplosionDesc& desc) {
  return c_pMainInstance != nullptr ? c_pMainInstance->ApplyExplosion(desc) : 0;
}

void PhysicsMan::InstallStartUpHooks(void (*pfnLog)(const char* pszLine)) {
  ExplosionMan::SetApplyHook(&PhysicsMan::ApplyExplosionToMain);
  // The creatures and payloads collide with the loaded world's land.
  LandscapeCollisionMask::InstallWorldSystemLandState();
  CollisionMasks::SetPictureLoader(&CollisionMasks::LoadPictureFromResources);
  (void)pfnLog;  // nothing of the physics is a least form any more
}

// Without a job pool the job runs here on the calling thread and is finished on return; with a
// pool it may still be waiting or running.
void PhysicsMan::QueueJob(PhysicsEntity* pEntity) {
  if (GameJobPool::IsInstalled())
    GameJobPool::Queue(&PhysicsEntityJob::RunFromPool, pEntity, 0);
  else
    pEntity->GetJob().Run();
}

// Restarts the ids at 0 and reopens registration by clearing the lock, so it has to come before
// the first RegisterObj. The float options go into m_Ld and travel with the saved state, while the
// switches are members outside it.
void PhysicsMan::Initialize() {
  using PhysicsManLocal::ReadBool;
  using PhysicsManLocal::ReadFloat;
  m_NumEntities = 0;
  NoteTableChange();
  m_Ld.m_TickCounter = 0;
  ReadFloat("WorldGravity", m_Ld.WorldGravity);
  ReadFloat("WorldFriction", m_Ld.WorldFriction);
  ReadFloat("WorldMaxWind", m_Ld.WorldMaxWind);
  ReadFloat("MaxRopeSpeed", m_Ld.MaxRopeSpeed);
  ReadFloat("ProjectileSpinSpeed", m_Ld.ProjectileSpinSpeed);
  ReadBool("ThreadedCollision", m_bThreadedCollision);
  ReadBool("UseNewRopePrawnReboundFix", m_bUseNewRopePrawnReboundFix);
  ReadBool("EnableEntityUsageDebugging", m_bEnableEntityUsageDebugging);
  m_Ld.m_EntitiesLocked = 0;
  m_Ld.m_ListsChanged = 0;
}

// Meant to be set once, from the invalid id to a valid one. OnRemoved later uses it to tell a
// simulation's manager, which must not detach the shared entities, from a real one.
void PhysicsMan::SetSimulationID(uint32_t uSimID) {
  if (!(m_uSimulationID == kInvalidSimID && uSimID != kInvalidSimID))
    PhysicsManLocal::Report(__LINE__, "m_uSimulationID == Simulation::kInvalidSimID && uSimID != Simulation::kInvalidSimID");
  m_uSimulationID = uSimID;
}

// Registers m_Ld as a logical range before the simulation is marked as running. SimulateEntity
// expects to be called between this and EndSimulation.
void PhysicsMan::BeginSimulation() {
  RegisterLogicalRanges();
  if (m_bSimulationRunning) PhysicsManLocal::Report(__LINE__, "m_bSimulationRunning == false");
  m_bSimulationRunning = true;
}

void PhysicsMan::EndSimulation() {
  if (!m_bSimulationRunning) PhysicsManLocal::Report(__LINE__, "m_bSimulationRunning == true");
  m_bSimulationRunning = false;
}

// Steps one entity on the calling thread without going through a job, and processes its pending
// collisions before returning.
void PhysicsMan::SimulateEntity(PhysicsEntity* pEntity) {
  if (!IsSimulationRunning()) PhysicsManLocal::Report(__LINE__, "IsSimulationRunning()");
  LogicUpdateEntity(pEntity);
  pEntity->ProcessPendingCollisions();
}

// Copies pointers, not entities, so both managers refer to the same objects afterwards. The lists
// in m_Ld are not copied here. Call it before InsertPhantom, since the copy overwrites the whole
// table.
void PhysicsMan::CopyEntitiesFromMain() {
  if (c_pMainInstance == nullptr || c_pMainInstance == this) return;
  std::memcpy(m_Entities, c_pMainInstance->m_Entities, sizeof(m_Entities));
  m_NumEntities = c_pMainInstance->m_NumEntities;
  NoteTableChange();
}

// The phantom carries the id of the entity it stands for, so taking over that slot is enough: a
// list holding id 12 now leads to the phantom, and no list changes. The entity count is not
// raised, so the id must already lie below it for the lookups to find the phantom.
void PhysicsMan::InsertPhantom(PhysicsEntity* pPhantom) {
  if (c_pMainInstance == this)
    PhysicsManLocal::Report(__LINE__, "pMainPhysMan != this && \"Phantom entity being inserted in the main physics manager?!\"");
  if (pPhantom == nullptr) return;
  const int32_t iID = pPhantom->GetCollisionID(0);
  if (iID == PhysicsEntity::kInvalidObjIndex || static_cast<uint32_t>(iID) >= kMaxEntities) {
    PhysicsManLocal::Report(__LINE__, "0 && \"Tried to insert a phantom entity with no ID!\"");
    return;
  }
  PhysicsEntity* pNow = m_Entities[iID];
  // The slot's current entity must bear the same id; otherwise the phantom would displace an
  // unrelated entity.
  if (pNow != nullptr && pNow->GetCollisionID(0) != iID) {
    PhysicsManLocal::Report(__LINE__, "0 && \"Mismatched collision ID with index?!\"");
    return;
  }
  m_Entities[iID] = pPhantom;
  NoteTableChange();
}

// Undoes InsertPhantom for the ids in the main list: a slot holding a simulation copy gets the
// main instance's entity back. With bKeep set, the phantoms stay.
void PhysicsMan::RelinkPhantoms(bool bKeep) {
  if (bKeep || c_pMainInstance == nullptr) return;
  const uint32_t uTail = m_Ld.m_MainList.m_TailIndex;
  for (uint32_t i = 0; i < uTail && i < kMaxEntities; ++i) {
    const uint32_t uID = m_Ld.m_MainList.m_ColEntIDs[i];
    if (uID == kInvalidObjIndex || uID >= m_NumEntities || uID >= c_pMainInstance->m_NumEntities) continue;
    PhysicsEntity* pHere = m_Entities[uID];
    PhysicsEntity* pReal = c_pMainInstance->m_Entities[uID];
    if (pHere == nullptr || !pHere->IsSimulationCopy()) continue;
    // Swaps only when the main instance still has a different entity under this very id; otherwise
    // the copy stays rather than leaving an empty slot.
    if (pReal != nullptr && pReal != pHere && pReal->GetCollisionID(0) == static_cast<int32_t>(uID))
      m_Entities[uID] = pReal;
  }
  NoteTableChange();
}

// The counts only rise, so two equal stamps for the same type set mean that no change was noted in
// between. A set with bits 0 and 2 adds counts 0 and 2 to the two shared ones. Stamps of different
// sets must not be compared. The relaxed loads order no other data between threads.
uint64_t PhysicsMan::GetChangeStamp(uint32_t uTypeSet) {
  using PhysicsManLocal::g_ChangeCounts;
  uint64_t uStamp = g_ChangeCounts[PhysicsManLocal::kTableCount].load(std::memory_order_relaxed) +
                    g_ChangeCounts[PhysicsManLocal::kOtherTypesCount].load(std::memory_order_relaxed);
  for (uint32_t i = 0; i < 32; ++i)
    if ((uTypeSet & (1u << i)) != 0) uStamp += g_ChangeCounts[i].load(std::memory_order_relaxed);
  return uStamp;
}

// Types outside 0 to 31 have no bit in a type set, so they share one count that goes into each
// stamp. Such a change may cause a needless refresh but is not missed.
void PhysicsMan::NoteEntityChange(int32_t iType) {
  const uint32_t uIndex =
      iType >= 0 && iType < 32 ? static_cast<uint32_t>(iType) : PhysicsManLocal::kOtherTypesCount;
  PhysicsManLocal::g_ChangeCounts[uIndex].fetch_add(1, std::memory_order_relaxed);
}

void PhysicsMan::NoteTableChange() {
  PhysicsManLocal::g_ChangeCounts[PhysicsManLocal::kTableCount].fetch_add(1, std::memory_order_relaxed);
}

// Tables are made on first use and fill the array from the front, so the search can stop at the
// first empty entry. Because the last table changes sets, a reference to it should not be kept
// across a call for another set.
EntityBoxTable& PhysicsMan::GetBoxTable(uint32_t uTypeSet) {
  // Past the last table, the last one serves the other sets in turn.
  uint32_t i = 0;
  while (i + 1 < kMaxBoxTables && m_apBoxTables[i] && m_auBoxTableSets[i] != uTypeSet) ++i;
  if (!m_apBoxTables[i]) m_apBoxTables[i] = std::make_unique<EntityBoxTable>();
  m_auBoxTableSets[i] = uTypeSet;
  return *m_apBoxTables[i];
}

// Returns the id but does not store it in the entity; that is left to the caller, and GetEntity
// later checks that the two agree. An entity that already has an id gets the same one back without
// a second entry. Once the lock is set, even that case is refused, because the lock is tested
// first.
uint32_t PhysicsMan::RegisterObj(PhysicsEntity* pEntity) {
  if (m_Ld.m_EntitiesLocked) {
    PhysicsManLocal::Report(__LINE__, "0 && \"Called PhysicsMan::RegisterObj after the lock!\"");
    return kInvalidObjIndex;
  }
  if (pEntity == nullptr) return kInvalidObjIndex;
  const int32_t iOwn = pEntity->GetCollisionID(0);
  if (iOwn != PhysicsEntity::kInvalidObjIndex) return static_cast<uint32_t>(iOwn);
  if (m_NumEntities >= kMaxEntities) {
    PhysicsManLocal::Report(__LINE__, "0 && \"Reached MAXIMUM entities on PhysicsMan::RegisterObj\"");
    return kInvalidObjIndex;
  }
  m_Entities[m_NumEntities] = pEntity;
  NoteTableChange();
  // The id is the slot just filled, so the first entity gets 0 and the count becomes 1.
  return m_NumEntities++;
}

// A bad id or an empty slot gives null. An entity whose own id differs from its slot is reported
// but still returned.
PhysicsEntity* PhysicsMan::GetEntity(uint32_t uID) {
  if (uID >= m_NumEntities) {
    PhysicsManLocal::Report(__LINE__, "uCollisionEntityID < m_NumEntities");
    return nullptr;
  }
  PhysicsEntity* pObj = m_Entities[uID];
  if (pObj == nullptr) {
    PhysicsManLocal::Report(__LINE__, "obj != 0");
    return nullptr;
  }
  if (pObj->GetCollisionID(0) != static_cast<int32_t>(uID))
    PhysicsManLocal::Report(__LINE__, "obj->GetCollisionID() == uCollisionEntityID");
  return pObj;
}

// Empties the slots but leaves the count alone, so other entities keep their ids and this one is
// not handed out again. The lists are not touched: call RemoveFromLists first, or the walks will
// still meet the id and find no entity behind it.
void PhysicsMan::ForgetEntity(PhysicsEntity* pEntity) {
  for (uint32_t i = 0; i < m_NumEntities; ++i)
    if (m_Entities[i] == pEntity) m_Entities[i] = nullptr;
  NoteTableChange();
}

// From here on RegisterObj refuses new entities. The flag lies in m_Ld, so restoring a state
// restores it too.
void PhysicsMan::LockEntities() {
  if (m_Ld.m_EntitiesLocked) PhysicsManLocal::Report(__LINE__, "m_Ld.m_EntitiesLocked.Get() == false");
  m_Ld.m_EntitiesLocked = 1;
}

bool PhysicsMan::ListIndexOk(int32_t iList) const {
  const int32_t size = kNumTypeLists;
  const bool bOk = (0 <= iList) && (iList < size);
  if (!bOk) PhysicsManLocal::Report(__LINE__, "(0 <= nIndex) && (nIndex < size)");
  return bOk;
}

void PhysicsMan::ReportMissingEntity() { PhysicsManLocal::Report(__LINE__, "pColEnt != 0"); }

// Takes a position in the main list, not an entity id. A hole gives null, which is normal and not
// reported.
PhysicsEntity* PhysicsMan::GetMainListEntity(uint32_t uSlot) {
  if (uSlot >= kMaxEntities) return nullptr;
  const uint32_t uID = m_Ld.m_MainList.m_ColEntIDs[uSlot];
  if (uID == kInvalidObjIndex) return nullptr;
  return ListedEntity(uID);
}

// This is the tail index, holes included: an upper bound for walking with GetTypeListEntity, not
// the number of entities.
uint32_t PhysicsMan::GetTypeListCount(int32_t iList) {
  return ListIndexOk(iList) ? m_Ld.m_TypeLists[iList].m_TailIndex : 0;
}

const PhysicsMan::TypeList* PhysicsMan::GetTypeList(int32_t iList) {
  return ListIndexOk(iList) ? &m_Ld.m_TypeLists[iList] : nullptr;
}

PhysicsEntity* PhysicsMan::GetTypeListEntity(int32_t iList, uint32_t uSlot) {
  if (!ListIndexOk(iList) || uSlot >= kTypeListCapacity) return nullptr;
  const uint32_t uID = m_Ld.m_TypeLists[iList].m_ColEntIDs[uSlot];
  if (uID == kInvalidObjIndex) return nullptr;
  return ListedEntity(uID);
}

// Relies on the land being in slot 0 of its list, where AddObj puts the first entry of an empty
// list.
PhysicsEntity* PhysicsMan::GetLandEntity() {
  PhysicsEntity* p = GetTypeListEntity(TaskType_Land, 0);
  if (p == nullptr) PhysicsManLocal::Report(__LINE__, "pPhysEnt != nullptr");
  return p;
}

// The entity needs its id from RegisterObj and its task type beforehand, since the type picks the
// second list. CanInsert tells in advance whether both lists have room.
void PhysicsMan::AddToLists(PhysicsEntity* pEntity) {
  if (pEntity == nullptr) {
    PhysicsManLocal::Report(__LINE__, "object");
    return;
  }
  if (pEntity->getTaskType() == TaskType_Invalid)
    PhysicsManLocal::Report(__LINE__, "object->m_Ld.m_TaskType != TaskType_Invalid");
  const uint32_t uID = static_cast<uint32_t>(pEntity->GetCollisionID(0));
  if (uID == kInvalidObjIndex) PhysicsManLocal::Report(__LINE__, "colEntID != kInvalidObjIndex");
  pEntity->InvalidateCollisionCache();
  m_Ld.m_ListsChanged = 1;
  if (!m_Ld.m_MainList.AddObj(uID)) PhysicsManLocal::Report(__LINE__, "0 && \"Failure to insert object into MainList (full?)\"");
  const int32_t iList = pEntity->getTaskType();
  if (ListIndexOk(iList) && !m_Ld.m_TypeLists[iList].AddObj(uID))
    PhysicsManLocal::Report(__LINE__, "0 && \"Failure to insert object into TypeList (full?)\"");
  if (!pEntity->HasCollisionMask()) PhysicsManLocal::Report(__LINE__, "object->HasCollisionMask() && \"invalid maskid\"");
}

// Picks the type list by the entity's current type, so a listed entity must change type through
// ChangeTaskType; otherwise its id would stay behind in the old list. Removing an entity that is
// not listed passes quietly, as RemoveObj accepts a missing id.
void PhysicsMan::RemoveFromLists(PhysicsEntity* pEntity) {
  if (pEntity == nullptr) {
    PhysicsManLocal::Report(__LINE__, "object");
    return;
  }
  const uint32_t uID = static_cast<uint32_t>(pEntity->GetCollisionID(0));
  pEntity->InvalidateCollisionCache();
  m_Ld.m_ListsChanged = 1;
  if (!m_Ld.m_MainList.RemoveObj(uID))
    PhysicsManLocal::Report(__LINE__, "0 && \"Failure to remove object from MainList (already removed?)\"");
  const int32_t iList = pEntity->getTaskType();
  if (ListIndexOk(iList) && !m_Ld.m_TypeLists[iList].RemoveObj(uID))
    PhysicsManLocal::Report(__LINE__, "0 && \"Failure to remove object from TypeList (already removed?)\"");
}

// Moves a listed entity from one type list to another. Its main list slot stays, and with it its
// turn in the logic step, but in the new type list it takes the lowest free slot.
void PhysicsMan::ChangeTaskType(PhysicsEntity* pEntity, int32_t iNewType) {
  if (pEntity == nullptr) {
    PhysicsManLocal::Report(__LINE__, "object");
    return;
  }
  const int32_t iOld = pEntity->getTaskType();
  if (iOld <= TaskType_Invalid) PhysicsManLocal::Report(__LINE__, "oldType > TaskType_Invalid");
  if (iOld == iNewType) return;
  if (!ListIndexOk(iNewType) || iNewType == TaskType_Invalid) return;
  const uint32_t uID = static_cast<uint32_t>(pEntity->GetCollisionID(0));
  pEntity->InvalidateCollisionCache();
  m_Ld.m_ListsChanged = 1;
  // An entity that is not in the lists only changes its type; adding it here would make it visible
  // to queries early. AddToLists will use the new type later.
  const bool bListed = pEntity->IsCollisionActive();
  if (bListed && ListIndexOk(iOld) && !m_Ld.m_TypeLists[iOld].RemoveObj(uID))
    PhysicsManLocal::Report(__LINE__, "0 && \"Failure to remove object from old TypeList (already removed?)\"");
  pEntity->SetTaskTypeAndMask(iNewType, pEntity->GetMaskId());
  if (bListed && !m_Ld.m_TypeLists[iNewType].AddObj(uID))
    PhysicsManLocal::Report(__LINE__, "0 && \"Failure to insert object into new TypeList (already in there?)\"");
  if (!pEntity->HasCollisionMask()) PhysicsManLocal::Report(__LINE__, "object->HasCollisionMask() && \"invalid maskid\"");
}

bool PhysicsMan::CanInsert(int32_t iType) {
  m_Ld.m_ListsChanged = 1;
  if (!ListIndexOk(iType)) return false;
  // The next free index equals the capacity exactly when a list is full, so no scan is needed.
  return m_Ld.m_MainList.m_NextFreeIndex < kMaxEntities && m_Ld.m_TypeLists[iType].m_NextFreeIndex < kTypeListCapacity;
}

// The elapsed time is ignored; each call is one fixed step and returns its length. Slots are read
// again on each pass, so an entity removed during the loop is skipped, while one added past the
// starting tail waits for the next tick.
float PhysicsMan::LogicUpdate(float) {
  ++m_Ld.m_TickCounter;
  m_Ld.m_ListsChanged = 1;
  const uint32_t uTail = m_Ld.m_MainList.m_TailIndex;
  for (uint32_t i = 0; i < uTail && i < kMaxEntities; ++i) {
    if (m_Ld.m_MainList.m_ColEntIDs[i] == kInvalidObjIndex) continue;
    PhysicsEntity* pEntity = GetMainListEntity(i);
    if (pEntity == nullptr) continue;
    if (pEntity->GetFlags() & TaskObject::kActive) pEntity->RunPhysicsJob(!m_bThreadedCollision);
  }
  if (m_bEnableEntityUsageDebugging) RebuildUsageReport();
  return TaskMan::kLogicStep;
}

float PhysicsMan::GraphicalUpdate(float) {
  // (The usage panel is drawn by the in-game UI; the report lines are kept
  // up to date for it.)
  return 0.0f;
}

// Counts the listed entities that are in play, per type and in total; the entry after the last
// type holds the total. With 12 in play against a budget of 48 the line shows 25.00% and the
// fraction is 0.25. Budgets serve only this report and limit nothing, so a share can pass 100%.
void PhysicsMan::RebuildUsageReport() {
  int32_t iTotal = 0, iBudget = 0;
  char sz[160];
  for (int32_t iList = 0; iList < kNumTypeLists; ++iList) {
    int32_t iCount = 0;
    const TypeList& list = m_Ld.m_TypeLists[iList];
    for (uint32_t i = 0; i < list.m_TailIndex; ++i) {
      if (list.m_ColEntIDs[i] == kInvalidObjIndex) continue;
      PhysicsEntity* p = GetTypeListEntity(iList, i);
      if (p != nullptr && p->IsInPlay(false, false)) ++iCount;
    }
    const int32_t iB = PhysicsManLocal::kBudgets[iList];
    std::snprintf(sz, sizeof(sz), "Active %s: %d / %d = %.2f%%", iList == 24 ? "UNKNOWN" : TaskTypeName(iList), iCount,
                  iB, 100.0 * iCount / iB);
    m_ReportLines[iList] = sz;
    m_ReportFractions[iList] = static_cast<float>(iCount) / static_cast<float>(iB);
    iTotal += iCount;
    iBudget += iB;
  }
  std::snprintf(sz, sizeof(sz), "Total active entities: %d / %d = %.2f%%", iTotal, iBudget, 100.0 * iTotal / iBudget);
  m_ReportLines[kNumTypeLists] = sz;
  m_ReportFractions[kNumTypeLists] = static_cast<float>(iTotal) / static_cast<float>(iBudget);
}

// The key is the id the job was made for; a mismatch means that a job is updating an entity other
// than its own.
void PhysicsMan::UpdateEntityFromJob(PhysicsEntity* pEntity, int32_t iUpdateKey) {
  if (pEntity->GetCollisionID(0) != iUpdateKey)
    PhysicsManLocal::Report(__LINE__,
                            "me->GetCollisionID() == updateKey && \"only entity is allowed to update this way from its "
                            "threaded job\"");
  LogicUpdateEntity(pEntity);
}

// The two index pointers are a cursor, read as the place to start and written as the place to go
// on. Passing them back unchanged yields the next match, until null comes back with the list index
// at kNumTypeLists. Adding or removing entities between calls can shift what the cursor meets.
PhysicsEntity* PhysicsMan::GetNextEntityInRange(const CollisionVec2& worldPoint, float fRadius, uint32_t uTypeMask,
                                                int32_t* pListIndex, uint32_t* pSlotIndex) {
  if (pListIndex == nullptr || pSlotIndex == nullptr) {
    PhysicsManLocal::Report(__LINE__, "0 && \"Invalid call to GetNextEntityInRange (null pointer)\"");
    return nullptr;
  }
  if (*pListIndex >= kNumTypeLists || *pListIndex < 0) {
    *pListIndex = kNumTypeLists;
    return nullptr;
  }
  // Entity distances are measured in legacy coordinates, where y runs the other way: world (10, 5)
  // becomes (10, -5).
  const CollisionVec2 legacy{worldPoint.x, -worldPoint.y};
  const float fRadiusSq = fRadius * fRadius;
  for (int32_t iList = *pListIndex; iList < kNumTypeLists; ++iList) {
    if ((uTypeMask & (1u << iList)) == 0) continue;
    const TypeList& list = m_Ld.m_TypeLists[iList];
    const uint32_t uTail = list.m_TailIndex < kTypeListCapacity ? list.m_TailIndex : kTypeListCapacity;
    // The slot cursor belongs to the starting list only; later lists begin at slot 0.
    for (uint32_t s = (iList == *pListIndex ? *pSlotIndex : 0); s < uTail; ++s) {
      const uint32_t uID = list.m_ColEntIDs[s];
      if (uID == kInvalidObjIndex) continue;
      PhysicsEntity* p = ListedEntity(uID);
      if (p == nullptr || !p->IsInPlay(false, true)) continue;
      if ((uTypeMask & (1u << (static_cast<uint32_t>(p->getTaskType()) & 31))) == 0) continue;
      // A negative radius means no distance limit. The sign has to be tested on fRadius, because
      // its square is positive. An entity exactly at the radius counts as in range.
      if (fRadius >= 0.0f && fRadiusSq < p->GetDistanceSqTo(legacy)) continue;
      // The continuation is the next slot of the walk.
      int32_t iNextList = iList;
      uint32_t uNextSlot = s + 1;
      // Past the end of this list, the cursor moves on to the next requested list that is not
      // empty. After the last entry of list 3, with list 7 the next such one, it becomes (7, 0);
      // with none left it becomes the end mark.
      if (uNextSlot >= list.m_TailIndex) {
        uNextSlot = 0;
        for (iNextList = iList + 1; iNextList < kNumTypeLists; ++iNextList)
          if ((uTypeMask & (1u << iNextList)) != 0 && m_Ld.m_TypeLists[iNextList].m_TailIndex > 0) break;
      }
      *pListIndex = iNextList;
      *pSlotIndex = uNextSlot;
      return p;
    }
  }
  *pListIndex = kNumTypeLists;
  *pSlotIndex = 0;
  return nullptr;
}

// Starts the walk at list 1, so list 0 is not searched even when its bit is set. The cursor
// pointers may be null here if only the first match is wanted; GetNextEntityInRange needs both.
PhysicsEntity* PhysicsMan::GetFirstEntityInRange(const CollisionVec2& worldPoint, float fRadius, uint32_t uTypeMask,
                                                 int32_t* pListIndex, uint32_t* pSlotIndex) {
  int32_t iList = 1;
  uint32_t uSlot = 0;
  PhysicsEntity* p = GetNextEntityInRange(worldPoint, fRadius, uTypeMask, &iList, &uSlot);
  if (pListIndex != nullptr) *pListIndex = iList;
  if (pSlotIndex != nullptr) *pSlotIndex = uSlot;
  return p;
}

// An entity is hit when its squared distance to the point is not above zero. If several are, the
// lowest list and then the lowest slot wins.
PhysicsEntity* PhysicsMan::GetEntityAtPoint(const CollisionVec2& worldPoint, uint32_t uTypeMask) {
  if (uTypeMask == 0) return nullptr;
  const CollisionVec2 legacy{worldPoint.x, -worldPoint.y};
  for (int32_t iList = 0; iList < kNumTypeLists; ++iList) {
    if ((uTypeMask & (1u << iList)) == 0) continue;
    const TypeList& list = m_Ld.m_TypeLists[iList];
    for (uint32_t s = 0; s < list.m_TailIndex; ++s) {
      if (list.m_ColEntIDs[s] == kInvalidObjIndex) continue;
      PhysicsEntity* p = GetTypeListEntity(iList, s);
      if (p != nullptr && p->IsPhysicsEnabled() && p->GetDistanceSqTo(legacy) <= 0.0f) return p;
    }
  }
  return nullptr;
}

// Samples the line in steps of one unit, starting at worldFrom. A length of 2.5 tests the points
// at 0, 1 and 2, and the end point itself is not tested. On a hit worldTo becomes the sample that
// hit; otherwise it is left alone.
PhysicsEntity* PhysicsMan::GetFirstEntityOnLine(const CollisionVec2& worldFrom, CollisionVec2& worldTo,
                                                uint32_t uTypeMask) {
  if (uTypeMask == 0) return nullptr;
  const float dx = worldTo.x - worldFrom.x;
  const float dy = worldTo.y - worldFrom.y;
  const float fLenSq = dx * dx + dy * dy;
  // Without a length there is no direction, and the division below would give NaN steps.
  if (fLenSq == 0.0f) {
    PhysicsManLocal::Report(__LINE__, "x * x + y * y != 0.0f");
    return nullptr;
  }
  const float fLength = std::sqrt(fLenSq);
  const CollisionVec2 dir{dx / fLength, dy / fLength};
  CollisionVec2 p = worldFrom;
  for (uint32_t uSteps = 0;; ++uSteps) {
    if (PhysicsEntity* pHit = GetEntityAtPoint(p, uTypeMask)) {
      worldTo = p;
      return pHit;
    }
    p.x += dir.x;
    p.y += dir.y;
    if (static_cast<float>(uSteps + 1) >= fLength) return nullptr;
  }
}

// Asks what the entity would hit at (x, y), in legacy coordinates, without moving it.
// bIncludeIgnored lifts the ignore list only; pairs refused by IgnoresCollisionWith are still
// skipped.
PhysicsEntity* PhysicsMan::CheckEntityCollision(PhysicsEntity* pEntity, float x, float y, bool bIncludeIgnored) {
  return CheckEntityCollisionTypes(pEntity, x, y, static_cast<uint32_t>(pEntity->GetCollisionTypeMask()),
                                   bIncludeIgnored);
}

PhysicsEntity* PhysicsMan::CheckEntityCollisionTypes(PhysicsEntity* pEntity, float x, float y, uint32_t uTypeMask,
                                                     bool bIncludeIgnored) {
  return FindFirstOverlap(pEntity, x, y, uTypeMask, bIncludeIgnored, nullptr);
}

// Gives the same answer as the full scan only if the candidates were gathered for this entity,
// with a rectangle containing (x, y) and a type set covering uTypeMask, and nothing has moved or
// changed lists since.
PhysicsEntity* PhysicsMan::CheckSweepCandidates(PhysicsEntity* pEntity, float x, float y, uint32_t uTypeMask,
                                                const SweepCandidates& candidates) {
  return FindFirstOverlap(pEntity, x, y, uTypeMask, false, &candidates);
}

// The common scan behind the full and the candidate checks. Cheap rejections come first and the
// mask overlap last. It returns the first overlap in list and slot order, not the nearest, so both
// ways must walk in the same order to agree.
PhysicsEntity* PhysicsMan::FindFirstOverlap(PhysicsEntity* pEntity, float x, float y, uint32_t uTypeMask,
                                            bool bIncludeIgnored, const SweepCandidates* pCandidates) {
  if (uTypeMask == 0) return nullptr;
  const CollisionMask* pMask1 = pEntity->GetCollisionMask();
  if (pMask1 == nullptr) {
    PhysicsManLocal::Report(__LINE__, "pMask1 != 0 && \"CollisionMask NULL\"");
    return nullptr;
  }
  pEntity->RefreshCollisionCache();
  const CollisionVec2 vel = pEntity->GetVelocity();
  const int32_t iOwnID = pEntity->GetCollisionID(0);
  const bool bCheckIgnored = !bIncludeIgnored && pEntity->GetIgnoreCount() != 0;
  const float fRadiusSq1 = pMask1->GetRadiusSq();
  // (The mask table is looked up once for the whole scan.)
  const CollisionMasks* pMasks = CollisionMasks::PeekInstance();
  // Over candidates, only the lists holding some are walked (and the land's
  // for an amphibious entity's water test), in the same order.
  uint32_t uLists = uTypeMask;
  if (pCandidates != nullptr) {
    const uint32_t uLand = pEntity->IsAmphibious() ? 1u << TaskType_Land : 0u;
    // uLists began as uTypeMask, so the land's bit survives only if the caller asked for land. Its
    // candidate range may be empty; the list is still visited for the water test.
    uLists &= pCandidates->m_ListsHeld | uLand;
  }
  // Clears the lowest set bit each round: 10100 in binary visits list 2, then list 4.
  for (; uLists != 0; uLists &= uLists - 1) {
    const int32_t iList = std::countr_zero(uLists);
    // Lists come in rising order, so the first bit without a list means that none of the later
    // ones has one.
    if (iList >= kNumTypeLists) break;
    const uint32_t* pIDs = m_Ld.m_TypeLists[iList].m_ColEntIDs;
    uint32_t uCount = m_Ld.m_TypeLists[iList].m_TailIndex;
    if (pCandidates != nullptr) {
      pIDs = pCandidates->m_IDs + pCandidates->m_ListBegin[iList];
      // Candidates of all lists are packed in one array; a list's ids run from its own begin entry
      // up to the next list's.
      uCount = pCandidates->m_ListBegin[iList + 1] - pCandidates->m_ListBegin[iList];
    }
    for (uint32_t s = 0; s < uCount; ++s) {
      const uint32_t uID = pIDs[s];
      if (uID == kInvalidObjIndex || static_cast<int32_t>(uID) == iOwnID) continue;
      PhysicsEntity* pOther = uID < m_NumEntities ? m_Entities[uID] : nullptr;
      if (pOther == nullptr) {
        PhysicsManLocal::Report(__LINE__, "pColEnt != 0");
        continue;
      }
      if (!pOther->IsPhysicsEnabled()) continue;
      const int32_t iMask2 = pOther->GetMaskId();
      const CollisionMask* pMask2 =
          iMask2 != CollisionMask_None && pMasks != nullptr ? pMasks->GetMaskInline(iMask2) : nullptr;
      if (pMask2 == nullptr) {
        PhysicsManLocal::Report(__LINE__, "pMask2");
        continue;
      }
      // The masks' broad phase first: most entities are far away, and the
      // answer is the same whichever test rejects them.
      const PhysicsEntity::Vec2& p = pOther->GetPrevPositionRef();
      const float dx = p.x - x, dy = p.y - y;
      // GatherSweepCandidates filters by this same position and this same limit. They have to
      // change together, or it could drop an entity that this test would accept.
      if (dx * dx + dy * dy > fRadiusSq1 + pMask2->GetRadiusSq()) continue;
      if (pEntity->IgnoresCollisionWith(pOther)) continue;
      if (bCheckIgnored && pEntity->IsInIgnoreList(static_cast<int32_t>(uID))) continue;
      const PhysicsEntity::Vec2& v = pOther->GetPrevVelocityRef();
      if (pMask1->Overlaps(x, y, *pMask2, p.x, p.y, vel, {v.x, v.y})) return pOther;
    }
    if (iList == TaskType_Land && pEntity->IsAmphibious()) {
      // The water surface is solid ground for amphibious entities.
      const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
      // Without turn stats the level is the lowest finite float, which no ordinary mask bottom
      // gets down to, so there is no water contact.
      const float fWater = pTurn != nullptr ? pTurn->GetWaterLevel(false) : -3.4028235e38f;
      // Contact with the water is returned as a hit on the land entity, so callers cannot tell the
      // two apart. It is reached only when no land mask overlapped first.
      if (CollisionMask::GetMaskWorldBounds(*pMask1, x, y).bottom <= fWater + pEntity->GetFloatHeight())
        return GetLandEntity();
    }
  }
  return nullptr;
}

// Narrows the scan for a sweep tested at many positions: the rectangle must enclose each position
// the entity will be tried at. Where in doubt it keeps an id, since an extra candidate costs only
// a test while a missing one changes the result. Ids keep the order of the full scan.
void PhysicsMan::GatherSweepCandidates(PhysicsEntity* pEntity, float xMin, float yMin, float xMax, float yMax,
                                       uint32_t uTypeMask, SweepCandidates& out) {
  const CollisionMask* pMask1 = pEntity->GetCollisionMask();
  const int32_t iOwnID = pEntity->GetCollisionID(0);
  // Far from the origin (or without a mask) the distances lose the unit to
  // spare: every id is kept and the full test decides.
  constexpr float kFarAway = 1.0e6f;
  // NaN bounds fail these comparisons too, and so does a reversed rectangle; in both cases the
  // filter is off.
  const bool bFilter = pMask1 != nullptr && xMin >= -kFarAway && yMin >= -kFarAway && xMax <= kFarAway &&
                       yMax <= kFarAway && xMin <= xMax && yMin <= yMax;
  const float fRadiusSq1 = pMask1 != nullptr ? pMask1->GetRadiusSq() : 0.0f;
  uint32_t uCount = 0;
  out.m_ListsHeld = 0;
  for (int32_t iList = 0; iList < kNumTypeLists; ++iList) {
    // Set before the type test, so that a skipped list gets an empty range instead of a stale
    // start.
    out.m_ListBegin[iList] = uCount;
    if ((uTypeMask & (1u << iList)) == 0) continue;
    const TypeList& list = m_Ld.m_TypeLists[iList];
    for (uint32_t s = 0; s < list.m_TailIndex && s < kTypeListCapacity; ++s) {
      const uint32_t uID = list.m_ColEntIDs[s];
      if (uID == kInvalidObjIndex || static_cast<int32_t>(uID) == iOwnID) continue;
      const PhysicsEntity* pOther = uID < m_NumEntities ? m_Entities[uID] : nullptr;
      // Entities without physics are dropped here, so one that is enabled after the gathering is
      // not seen by the sweep.
      if (pOther != nullptr && !pOther->IsPhysicsEnabled()) continue;
      const CollisionMask* pMask2 = pOther != nullptr ? pOther->GetCollisionMask() : nullptr;
      if (bFilter && pMask2 != nullptr) {
        // The distance to the rectangle is at most the distance to any point
        // inside it, and rounding keeps that order: an entity out of reach
        // of the rectangle is out of reach of every point tested.
        const PhysicsEntity::Vec2& p = pOther->GetPrevPositionRef();
        // A NaN distance does not compare as greater, so the full test does not reject such an
        // entity by distance; keeping it here matches that.
        if (std::isnan(p.x) || std::isnan(p.y)) {
          out.m_IDs[uCount++] = uID;
          continue;
        }
        // The gap to the rectangle on each axis, zero inside it. For a span of 100 to 140, an
        // entity at 90 gives 10 and one at 120 gives 0.
        const float dx = std::max({xMin - p.x, p.x - xMax, 0.0f});
        const float dy = std::max({yMin - p.y, p.y - yMax, 0.0f});
        if (dx * dx + dy * dy > fRadiusSq1 + pMask2->GetRadiusSq()) continue;
      }
      // (Missing entities and masks are kept, so that the test reports them.)
      out.m_IDs[uCount++] = uID;
    }
    if (uCount != out.m_ListBegin[iList]) out.m_ListsHeld |= 1u << iList;
  }
  // The closing entry gives the last list its end.
  out.m_ListBegin[kNumTypeLists] = uCount;
}

// Tests a bare mask with no entity behind it, so there is no own id, ignore list or velocity to
// consider. Other entities are taken at GetLegacyPosition, not at the previous position used by
// FindFirstOverlap.
PhysicsEntity* PhysicsMan::FindEntityOverlappingMask(int32_t iMaskId, float x, float y, uint32_t uTypeMask) {
  if (iMaskId == CollisionMask_None) PhysicsManLocal::Report(__LINE__, "m1idx != CollisionMask_None");
  const CollisionMasks* pMasks = CollisionMasks::PeekInstance();
  const CollisionMask* pMask1 = pMasks != nullptr && iMaskId > 0 ? pMasks->GetMask(iMaskId) : nullptr;
  if (pMask1 == nullptr) {
    PhysicsManLocal::Report(__LINE__, "m1");
    return nullptr;
  }
  if (uTypeMask == 0) return nullptr;
  for (int32_t iList = 0; iList < kNumTypeLists; ++iList) {
    if ((uTypeMask & (1u << iList)) == 0) continue;
    const TypeList& list = m_Ld.m_TypeLists[iList];
    for (uint32_t s = 0; s < list.m_TailIndex; ++s) {
      if (list.m_ColEntIDs[s] == kInvalidObjIndex) continue;
      PhysicsEntity* pOther = GetTypeListEntity(iList, s);
      if (pOther == nullptr || !pOther->IsPhysicsEnabled()) continue;
      if (!pOther->HasCollisionMask()) PhysicsManLocal::Report(__LINE__, "obj->HasCollisionMask()");
      const CollisionMask* pMask2 = pOther->GetCollisionMask();
      if (pMask2 == nullptr) continue;
      const CollisionVec2 pos = pOther->GetLegacyPosition();
      if (pMask1->Overlaps(x, y, *pMask2, pos.x, pos.y, {}, {})) return pOther;
    }
  }
  return nullptr;
}

// Applies the explosion to the main list's entities in slot order and returns the damage added to
// creatures. Slots past the starting tail are left out, so an entity appended while it runs is not
// hit.
int32_t PhysicsMan::ApplyExplosion(const ExplosionDesc& desc) {
  // (An explosion of an AI simulation goes to the AI's shot manager once the
  // AI simulates; nothing of the real world takes it.)
  const bool bSimulation = desc.m_SimulationID != ExplosionDesc::kInvalidSimID;
  const CollisionVec2 epicentre{desc.m_X, desc.m_Y};  // legacy coordinates
  const uint32_t uTail = m_Ld.m_MainList.m_TailIndex;
  int32_t iCreatureDamage = 0;
  for (uint32_t i = 0; i < uTail && i < kMaxEntities; ++i) {
    if (m_Ld.m_MainList.m_ColEntIDs[i] == kInvalidObjIndex) continue;
    PhysicsEntity* p = GetMainListEntity(i);
    if (p == nullptr) continue;
    // An explosion carrying a simulation id skips the in-play test; otherwise an entity must be in
    // play or be the land.
    if (!(bSimulation || p->getTaskType() == TaskType_Land || p->IsInPlay(false, true))) continue;
    // The explosion reaches an entity within its range of the epicentre.
    if (!desc.IsInRange(p->GetDistanceSqTo(epicentre))) continue;
    // The damage it adds to a creature is read off the creature's pending
    // damage, for the log; nothing else reads it.
    const bool bCreature = p->getTaskType() >= TaskType_Zarn && p->getTaskType() <= TaskType_ZarnBatting;
    const int32_t iPendingBefore = bCreature ? p->GetTotalPendingDamage() : 0;
    p->ApplyExplosion(desc);
    // Only the increase counts: a creature going from 30 pending to 75 adds 45.
    if (bCreature) iCreatureDamage += p->GetTotalPendingDamage() - iPendingBefore;
  }
  return iCreatureDamage;
}

void PhysicsMan::OnRemoved() {
  // The next round makes its own main instance.
  if (c_pMainInstance == this) c_pMainInstance = nullptr;
  // Only a manager without a simulation id detaches its entities. A simulation's table shares the
  // main one's pointers, and those entities are still in use there.
  if (m_uSimulationID == kInvalidSimID) {
    for (uint32_t i = 0; i < m_NumEntities; ++i) {
      if (m_Entities[i] == nullptr) continue;
      m_Entities[i]->ForgetPhysicsMan();
      m_Entities[i] = nullptr;
    }
  }
  NoteTableChange();
  BaseManager::OnRemoved();
}

void PhysicsMan::RegisterLogicalRanges() { Property::RegisterLogicalRange(&m_Ld, &m_Ld + 1); }

// Judges a block against the current entity table, so the entities must be registered before a
// state is restored.
bool PhysicsMan::IsValidData(const Data& d) const {
  if (d.m_EntitiesLocked > 1 || d.m_ListsChanged > 1) return false;
  if (!d.m_MainList.IsValid(m_NumEntities)) return false;
  for (const TypeList& list : d.m_TypeLists)
    if (!list.IsValid(m_NumEntities)) return false;
  for (uint32_t i = 0; i < kMaxEntities; ++i) {
    const uint32_t uID = d.m_MainList.m_ColEntIDs[i];
    // Indexing by uID relies on the main list check above, which has already bounded the ids by
    // the entity count.
    if (uID != kInvalidObjIndex && m_Entities[uID] == nullptr) return false;
  }
  return true;
}

FLOW_DATA_DEFINE_CHAIN(PhysicsMan, BaseManager, m_Ld)

namespace PhysicsManLocal {

// Writes the two indices and the ids below the tail: a tail of 3 takes 8 + 12 = 20 bytes. Slots
// past the tail are empty by the list's rule, so leaving them out loses nothing.
template <uint32_t N>
uint32_t SaveUsedSlots(uint8_t* pOut, const PhysicsMan::EntityList<N>& list) {
  const uint32_t uUsed = list.m_TailIndex < N ? list.m_TailIndex : N;
  std::memcpy(pOut, &list.m_TailIndex, 4);
  std::memcpy(pOut + 4, &list.m_NextFreeIndex, 4);
  std::memcpy(pOut + 8, list.m_ColEntIDs, 4 * uUsed);
  return 8 + 4 * uUsed;
}

// Feeds the same fields in the same order as SaveUsedSlots, so a change to either belongs in both.
template <uint32_t N>
void StreamUsedSlots(TickSums::Stream& rStream, const PhysicsMan::EntityList<N>& list) {
  const uint32_t uUsed = list.m_TailIndex < N ? list.m_TailIndex : N;
  rStream.Add(&list.m_TailIndex, 4);
  rStream.Add(&list.m_NextFreeIndex, 4);
  rStream.Add(list.m_ColEntIDs, 4 * uUsed);
}

}  // namespace PhysicsManLocal

// Writes the fields before the lists, the trimmed lists, the fields from m_TickCounter on and then
// the base class's data. The length varies with the list tails, so RestoreData, which expects the
// full fixed-size block, cannot read it.
uint32_t PhysicsMan::SaveSummedData(uint8_t* pOut) {
  uint8_t* p = pOut;
  std::memcpy(p, &m_Ld, offsetof(Data, m_MainList));
  p += offsetof(Data, m_MainList);
  p += PhysicsManLocal::SaveUsedSlots(p, m_Ld.m_MainList);
  for (const TypeList& list : m_Ld.m_TypeLists) p += PhysicsManLocal::SaveUsedSlots(p, list);
  // The second plain part starts here. A field placed between the type lists and m_TickCounter
  // would be in neither part.
  constexpr size_t kAfterLists = offsetof(Data, m_TickCounter);
  std::memcpy(p, reinterpret_cast<const uint8_t*>(&m_Ld) + kAfterLists, kOwnDataSize - kAfterLists);
  p += kOwnDataSize - kAfterLists;
  return static_cast<uint32_t>(p - pOut) + BaseManager::SaveData(p);
}

// Follows SaveSummedData piece by piece without a buffer, so the two must keep the same order and
// extents.
void PhysicsMan::StreamSummedData(TickSums::Stream& rStream) {
  rStream.Add(&m_Ld, offsetof(Data, m_MainList));
  PhysicsManLocal::StreamUsedSlots(rStream, m_Ld.m_MainList);
  for (const TypeList& list : m_Ld.m_TypeLists) PhysicsManLocal::StreamUsedSlots(rStream, list);
  constexpr size_t kAfterLists = offsetof(Data, m_TickCounter);
  rStream.Add(reinterpret_cast<const uint8_t*>(&m_Ld) + kAfterLists, kOwnDataSize - kAfterLists);
  BaseManager::StreamData(rStream);
}

uint32_t PhysicsMan::RestoreData(const uint8_t* pIn) {
  // The lists index the entity table: a block from outside is checked and
  // refused whole when bad, and the current state stays.
  auto pIncoming = std::make_unique<Data>();
  std::memcpy(pIncoming.get(), pIn, kOwnDataSize);
  if (IsValidData(*pIncoming))
    FlowData::Restore(this, "PhysicsMan", &m_Ld, pIn, kOwnDataSize);
  else
    PhysicsManLocal::Report(__LINE__, "0 && \"restored PhysicsMan block refused\"");
  // The size is the same whether the block was taken or refused, and the base part is read either
  // way, so the caller's place in the input stays right.
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

// Offsets follow the saved layout, own block first and then the base class's, so kOwnDataSize + 8
// is passed on as 8.
std::string PhysicsMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "PhysicsMan";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void PhysicsMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
