/*
 * Turns a script's object id into a typed pointer. Each typed finder checks the id's type before
 * it casts the untyped pointer from Find, since the registry keeps no class of its own to check
 * against. Register is the other half and must be given a pointer of the class the finder expects.
 */
#include "game/levelscript/ES_GameEntities.h"

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/BasePayload.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/world/BaseCrate.h"

namespace ES_GameEntities {

namespace {
ES_EntityManager* Entities() {
  ES_System* pSystem = ES_System::PeekInstance();
  return pSystem != nullptr ? &pSystem->GetEntityManager() : nullptr;
}

bool IsWorldNodeType(uint16_t uType) {
  return uType == ES_Types::WS_TYPE_NODE_TRIGGER || uType == ES_Types::WS_TYPE_NODE_PARTICLE ||
         uType == ES_Types::WS_TYPE_NODE_QEB_OBJECT || uType == ES_Types::WS_TYPE_NODE_SOUND ||
         uType == ES_Types::WS_TYPE_NODE_TEXT;
}
}  // namespace

// A creature is looked up in ZarnMan first, so the match's own creature wins over a registry
// entry. If ZarnMan is absent or has no such creature, the registry is asked.
void* Find(XID id) {
  if (id.GetType() == ES_Types::GAME_ZARN)
    if (const ZarnMan* pZarns = ZarnMan::GetInstance())
      if (Zarn* pZarn = pZarns->GetZarnEntityOfIdIndex(id.GetIndex())) return pZarn;
  ES_EntityManager* pEntities = Entities();
  return pEntities != nullptr ? pEntities->GetEntity(id) : nullptr;
}

Zarn* FindZarn(XID id) {
  return id.GetType() == ES_Types::GAME_ZARN ? static_cast<Zarn*>(Find(id)) : nullptr;
}

BaseCrate* FindCrate(XID id) {
  return id.GetType() == ES_Types::GAME_CRATE ? static_cast<BaseCrate*>(Find(id)) : nullptr;
}

BasePayload* FindPayload(XID id) {
  const uint16_t uType = id.GetType();
  const bool bPayload =
      uType == ES_Types::GAME_MINE || uType == ES_Types::GAME_BARREL || uType == ES_Types::GAME_TARGET;
  return bPayload ? static_cast<BasePayload*>(Find(id)) : nullptr;
}

BaseVehicle* FindVehicle(XID id) {
  return id.GetType() == ES_Types::GAME_VEHICLE ? static_cast<BaseVehicle*>(Find(id)) : nullptr;
}

// The registered object is a plain int32_t owned elsewhere, read anew at each call.
int32_t FindTeamIndex(XID id) {
  if (id.GetType() != ES_Types::GAME_TEAM) return -1;
  const auto* pIndex = static_cast<const int32_t*>(Find(id));
  return pIndex != nullptr ? *pIndex : -1;
}

WS_RSGNodeTrigger* FindNode(XID id) {
  return IsWorldNodeType(id.GetType()) ? static_cast<WS_RSGNodeTrigger*>(Find(id)) : nullptr;
}

// Goes through the typed finders so that the compiler converts each class to its base. Casting the
// untyped pointer straight to DestructibleEntity would skip that conversion.
DestructibleEntity* FindDestructible(XID id) {
  if (Zarn* pZarn = FindZarn(id)) return pZarn;
  if (BaseCrate* pCrate = FindCrate(id)) return pCrate;
  if (BasePayload* pPayload = FindPayload(id)) return pPayload;
  if (BaseVehicle* pVehicle = FindVehicle(id)) return pVehicle;
  return nullptr;
}

void Register(XID id, void* pObject) {
  if (ES_EntityManager* pEntities = Entities()) pEntities->RegisterEntity(id, pObject);
}

}  // namespace ES_GameEntities
