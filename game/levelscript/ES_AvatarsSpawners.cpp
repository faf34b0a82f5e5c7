/*
 * Carries out the five spawn functions of a level script and manages the object id each one holds.
 * A spawner gets its id either from AcquireIDs, which takes a free index from the type's pool, or
 * from SerialiserIn, which reserves the saved index. Execute then calls the subclass's Spawn,
 * which asks CrateMan or PayloadMan for the object and passes the result to RegisterSpawned. The
 * flag m_bHoldsIndex ties the id to the pool: an index goes back only through the spawner that
 * took it.
 */
#include "game/levelscript/ES_AvatarsSpawners.h"

#include <json/json.h>

#include <memory>

#include "common/eventsystem/ES_AvatarRegistrySystem.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_JsonDocument.h"
#include "common/eventsystem/ES_System.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/levelscript/ES_GameEntities.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/CrateMan.h"
#include "game/world/BaseCrate.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XUID.h"

namespace ES_AvatarsSpawnersLocal {

constexpr const char* kSourceFile = "ES_AvatarsSpawners";

// Null when there is no event system, when the id has no type, or when no pool is found for the
// type. Callers must test for it, because a spawner can outlive the system.
XUID* PoolOf(XID id) {
  ES_System* pSystem = ES_System::PeekInstance();
  return pSystem != nullptr && id.GetType() != 0 ? pSystem->GetEntityManager().FindTypeUIDs(id.GetType()) : nullptr;
}

// One plain function per spawner type, so its address can be given to the registry as the factory.
template <class T>
std::unique_ptr<ES_BaseFunction> Create() {
  return std::make_unique<T>();
}

}  // namespace ES_AvatarsSpawnersLocal

namespace ES_SL = ES_AvatarsSpawnersLocal;

// --- the spawner base --------------------------------------------------------------

ES_SpawnerFunction::ES_SpawnerFunction(uint16_t uObjectType) : m_SpawnedEntityXID(uObjectType, 0) {}

ES_SpawnerFunction::~ES_SpawnerFunction() { ReleaseIndex(); }

// Gives the index back only if this spawner took it. An id whose index was refused while loading
// still names that index, but freeing it here would release another holder's object. The id itself
// is left unchanged, so callers that want a new one must assign it afterwards.
void ES_SpawnerFunction::ReleaseIndex() {
  if (m_bHoldsIndex && m_SpawnedEntityXID.GetIndex() != 0)
    if (XUID* pPool = ES_SL::PoolOf(m_SpawnedEntityXID); pPool != nullptr && pPool->IsUsed(m_SpawnedEntityXID.GetIndex()))
      pPool->FreeUniqueID(m_SpawnedEntityXID.GetIndex());
  // Cleared even when there was no pool to return the index to, so a second call does nothing.
  m_bHoldsIndex = false;
}

// Swaps any index already held for a fresh one. Without the release first, calling this twice
// would leave the earlier index used in the pool with no holder.
void ES_SpawnerFunction::AcquireIDs() {
  if (m_SpawnedEntityXID.GetType() == 0) {
    QebAssertFailed(ES_SL::kSourceFile, __LINE__, "m_SpawnedEntityXID.GetType() != 0");
    return;
  }
  ReleaseIndex();
  XUID* pPool = ES_SL::PoolOf(m_SpawnedEntityXID);
  const int32_t iIndex = pPool != nullptr ? pPool->AllocateUniqueID() : 0;
  // Index 0 means no index. A full or absent pool leaves the type in place with index 0, which the
  // spawn functions report later but do not treat as a failure.
  m_SpawnedEntityXID = XID(m_SpawnedEntityXID.GetType(), static_cast<uint16_t>(iIndex > 0 ? iIndex : 0));
  m_bHoldsIndex = iIndex > 0;
}

// The id is stored as a signed number with the same bits, which SerialiserIn casts back. For
// example 0x80010002 is written as -2147418110 and is read as 0x80010002 again.
bool ES_SpawnerFunction::SerialiserOut(Json::Value& v) const {
  ES_BaseFunction::SerialiserOut(v);
  v["ES_SpawnerFunction"]["m_SpawnedEntityXID"] = static_cast<Json::Int>(m_SpawnedEntityXID.ToU32());
  return true;
}

// Order matters here: the old index must be released while m_SpawnedEntityXID still names it,
// before the saved id overwrites it.
bool ES_SpawnerFunction::SerialiserIn(const ES_JsonDocument::Node& v) {
  ES_BaseFunction::SerialiserIn(v);
  // The index taken when the event was made gives way to the saved one.
  ReleaseIndex();
  // A missing member gives id 0, which has no type. PoolOf then returns null and nothing is
  // reserved.
  const int32_t iSaved = v.GetMember("ES_SpawnerFunction").GetMember("m_SpawnedEntityXID").AsI32(0);
  m_SpawnedEntityXID = XID::FromU32(static_cast<uint32_t>(iSaved));
  if (XUID* pPool = ES_SL::PoolOf(m_SpawnedEntityXID); pPool != nullptr && m_SpawnedEntityXID.GetIndex() != 0) {
    if (pPool->IsUsed(m_SpawnedEntityXID.GetIndex())) {
      // Two spawners of one id would free each other's object's id.
      QebAssertFailed(ES_SL::kSourceFile, __LINE__, "!uid.IsUsed(m_SpawnedEntityXID.GetIndex())");
    } else {
      // Reserving marks this exact index as used, so a later AllocateUniqueID cannot hand it to
      // another object.
      pPool->ReserveUniqueID(m_SpawnedEntityXID.GetIndex());
      m_bHoldsIndex = true;
    }
  }
  ES_GameEntities::Register(m_SpawnedEntityXID, nullptr);
  return true;
}

// The event system sees only whether an object was made. As false keeps the event current, a spawn
// that goes on failing is reported again at each attempt.
bool ES_SpawnerFunction::Execute() {
  if (Spawn() == nullptr) {
    QebAssertFailed(ES_SL::kSourceFile, __LINE__, "spawnedEntity");
    return false;
  }
  return true;
}

// A null object is registered too, which leaves the id known but empty. Only a real object is
// logged. The pointer is stored without its type, so callers must pass it as the class that the
// matching ES_GameEntities finder casts back to.
void* ES_SpawnerFunction::RegisterSpawned(void* pObject) {
  ES_GameEntities::Register(m_SpawnedEntityXID, pObject);
  if (pObject != nullptr)
    MatchFlowLog("%s: spawned under id %s %u", m_Name.c_str(), m_SpawnedEntityXID.GetTypeName(),
                 static_cast<uint32_t>(m_SpawnedEntityXID.GetIndex()));
  return pObject;
}

// Shared by mines, barrels and targets. The bPlaceOnGround parameter goes to the placing call,
// while the flags in target travel inside the request; the two are independent. The defaults leave
// both target flags off for the other kinds.
void* ES_SpawnerFunction::SpawnPayload(int32_t iKind, const float (&afPosition)[2], bool bDud, bool bPlaceOnGround,
                                       const char* pszFailure, TargetFlags target) {
  // Reported, but the spawn goes on: the object still appears, though scripts cannot name it by a
  // usable id.
  if (m_SpawnedEntityXID.GetIndex() == 0) QebAssertFailed(ES_SL::kSourceFile, __LINE__, "m_SpawnedEntityXID");
  // The level's own objects: placed where the script says (y up), owned by
  // no one, under the spawned id.
  PayloadMan::SpawnParams params(iKind, afPosition[0], afPosition[1], -1);
  params.m_SimID = -1;
  params.m_OwnerTeam = -1;
  // Only the index is passed on, not the whole id; the type is known from the payload kind.
  params.m_ObjectID = static_cast<int32_t>(m_SpawnedEntityXID.GetIndex());
  const TaskMan* pTasks = TaskMan::GetInstance();
  params.m_fCreationTime = pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
  params.m_Dud = bDud ? 1 : 0;
  params.m_PlaceOnGround = target.m_PlaceOnGround ? 1 : 0;
  params.m_ParachuteIn = target.m_ParachuteIn ? 1 : 0;
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  BasePayload* pPayload =
      pPayloads != nullptr ? pPayloads->PlaceLandscapePayloadAndGet(params, bPlaceOnGround, false, 0) : nullptr;
  // The caller's text names the kind that failed. The null result still goes through
  // RegisterSpawned and makes Execute return false.
  if (pPayload == nullptr) QebAssertFailed(ES_SL::kSourceFile, __LINE__, pszFailure);
  return RegisterSpawned(pPayload);
}

// --- the spawners ------------------------------------------------------------------

ES_CrateSpawnerFunction::ES_CrateSpawnerFunction() : ES_SpawnerFunction(ES_Types::GAME_CRATE) {
  m_Name = "Spawn Crate";
  // Each argument is bound to its member by address, and the last number is its size in bytes,
  // such as 8 for the two floats of a position. The names are the keys a script uses, so the first
  // contents slot has no number and the others run from _2 to _4.
  AddArg("CrateType", "CrateType::Value", &m_CrateType, true, 4);
  AddArg("Position", "XVector2f", m_Position, false, 8);
  AddArg("PlacementOnTheGround", "bool", &m_PlacementOnTheGround, false, 1);
  AddArg("IsVital", "bool", &m_IsVital, false, 1);
  AddArg("SilentSpawn", "bool", &m_SilentSpawn, false, 1);
  AddArg("Parachute", "bool", &m_Parachute, false, 1);
  AddArg("IsIndestructible", "bool", &m_IsIndestructible, false, 1);
  AddArg("IsOverrideParachuteSpawn", "bool", &m_IsOverrideParachuteSpawn, false, 1);
  AddArg("ParachuteDist", "float32", &m_ParachuteDist, false, 4);
  AddArg("Contents", "CrateContentList::ID", &m_Contents[0], true, 4);
  AddArg("CustomAmmo", "uint32", &m_CustomAmmo[0], false, 4);
  AddArg("Contents_2", "CrateContentList::ID", &m_Contents[1], true, 4);
  AddArg("CustomAmmo_2", "uint32", &m_CustomAmmo[1], false, 4);
  AddArg("Contents_3", "CrateContentList::ID", &m_Contents[2], true, 4);
  AddArg("CustomAmmo_3", "uint32", &m_CustomAmmo[2], false, 4);
  AddArg("Contents_4", "CrateContentList::ID", &m_Contents[3], true, 4);
  AddArg("CustomAmmo_4", "uint32", &m_CustomAmmo[3], false, 4);
  AddArg("IsAllianceCrate", "bool", &m_IsAllianceCrate, false, 1);
  AddArg("Alliance", "uint32", &m_Alliance, false, 4);
}

void* ES_CrateSpawnerFunction::Spawn() {
  // The alliance counts only for a vital or an alliance crate. Otherwise -1 is passed, whatever
  // the script entered: Alliance 2 with both flags off gives -1.
  const int32_t iAlliance = m_IsVital || m_IsAllianceCrate ? static_cast<int32_t>(m_Alliance) : -1;
  CrateMan* pCrates = CrateMan::GetInstance();
  // The crate receives the whole id, type included, unlike a payload, which gets the index alone.
  BaseCrate* pCrate =
      pCrates != nullptr
          ? pCrates->PlaceCrate(m_CrateType, {m_Position[0], m_Position[1]}, m_PlacementOnTheGround, m_Contents[0],
                                m_CustomAmmo[0], m_IsVital, m_SilentSpawn, m_Parachute, m_IsIndestructible,
                                m_IsOverrideParachuteSpawn, m_ParachuteDist, iAlliance, m_SpawnedEntityXID.ToU32())
          : nullptr;
  if (pCrate != nullptr) {
    // Slot 0 went in with PlaceCrate, so the loop starts at 1. An extra slot needs both contents
    // and a nonzero amount: contents 5 with amount 0 adds nothing.
    for (int32_t i = 1; i < 4; ++i)
      if (m_Contents[i] != -1 && m_CustomAmmo[i] != 0)
        pCrate->AddContents(m_Contents[i], static_cast<int32_t>(m_CustomAmmo[i]));
  } else {
    QebAssertFailed(ES_SL::kSourceFile, __LINE__, "crate");
  }
  if (m_SpawnedEntityXID.GetIndex() == 0) QebAssertFailed(ES_SL::kSourceFile, __LINE__, "m_SpawnedEntityXID");
  return RegisterSpawned(pCrate);
}

ES_MineSpawner::ES_MineSpawner() : ES_SpawnerFunction(ES_Types::GAME_MINE) {
  m_Name = "Spawn Mine";
  AddArg("Position", "XVector2f", m_Position, false, 8);
  AddArg("IsADud", "bool", &m_IsADud, false, 1);
}

void* ES_MineSpawner::Spawn() { return SpawnPayload(PayloadEnum::kPayload_Mine, m_Position, m_IsADud, false, "mine"); }

ES_BarrelSpawner::ES_BarrelSpawner() : ES_SpawnerFunction(ES_Types::GAME_BARREL) {
  m_Name = "Spawn Barrel";
  AddArg("Position", "XVector2f", m_Position, false, 8);
}

// A barrel has no dud option, so false is fixed here.
void* ES_BarrelSpawner::Spawn() { return SpawnPayload(PayloadEnum::kPayload_OilBarrel, m_Position, false, false, "Barrel"); }

ES_TargetSpawner::ES_TargetSpawner() : ES_SpawnerFunction(ES_Types::GAME_TARGET) {
  m_Name = "Spawn Target";
  AddArg("Position", "XVector2f", m_Position, false, 8);
  AddArg("PlaceOnGround", "bool", &m_PlaceOnGround, false, 1);
  AddArg("ParachuteIn", "bool", &m_ParachuteIn, false, 1);
}

void* ES_TargetSpawner::Spawn() {
  // The target itself settles onto the ground or falls in from high above.
  return SpawnPayload(PayloadEnum::kPayload_Target, m_Position, false, false, "Target",
                      TargetFlags{m_PlaceOnGround, m_ParachuteIn});
}

ES_VehicleSpawnerFunction::ES_VehicleSpawnerFunction() : ES_SpawnerFunction(ES_Types::GAME_VEHICLE) {
  m_Name = "Spawn Vehicle";
  AddArg("VehicleType", "VehicleEnum", &m_VehicleType, true, 4);
  AddArg("Position", "XVector2f", m_Position, false, 8);
  AddArg("Parachute", "bool", &m_Parachute, false, 1);
  AddArg("FacingDirection", "eFacing", &m_FacingDirection, true, 4);
}

void* ES_VehicleSpawnerFunction::Spawn() {
  // No kind: nothing to call for.
  if (m_VehicleType == 0) return nullptr;
  CrateMan* pCrates = CrateMan::GetInstance();
  // The spawned id is not part of this request. The link between id and vehicle is made only by
  // RegisterSpawned below.
  void* pVehicle = pCrates != nullptr ? pCrates->SpawnVehicleCrate(m_VehicleType, {m_Position[0], m_Position[1]},
                                                                   m_Parachute, m_FacingDirection)
                                      : nullptr;
  if (pVehicle == nullptr) QebAssertFailed(ES_SL::kSourceFile, __LINE__, "vehicle");
  if (m_SpawnedEntityXID.GetIndex() == 0) QebAssertFailed(ES_SL::kSourceFile, __LINE__, "m_SpawnedEntityXID");
  return RegisterSpawned(pVehicle);
}

namespace ES_AvatarsSpawners {
// The numbers are the functions' indices within the spawner family and must stay distinct. Each
// name repeats the m_Name set in that class's constructor, so change the two together.
void Register(ES_AvatarRegistrySystem& r) {
  constexpr uint16_t kFamily = ES_Types::ES_TYPE_FUNC_SPAWNER;
  r.RegisterFunction(kFamily, 1, "Spawn Crate", &ES_SL::Create<ES_CrateSpawnerFunction>);
  r.RegisterFunction(kFamily, 2, "Spawn Mine", &ES_SL::Create<ES_MineSpawner>);
  r.RegisterFunction(kFamily, 3, "Spawn Barrel", &ES_SL::Create<ES_BarrelSpawner>);
  r.RegisterFunction(kFamily, 4, "Spawn Target", &ES_SL::Create<ES_TargetSpawner>);
  r.RegisterFunction(kFamily, 5, "Spawn Vehicle", &ES_SL::Create<ES_VehicleSpawnerFunction>);
}
}  // namespace ES_AvatarsSpawners
