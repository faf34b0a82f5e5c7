/*
 * Maps object ids to live objects and keeps one index pool per id type. Pools are created on first
 * use by PoolOf and sized by Initialise; unregistering an object also returns its index to its
 * type's pool. Object pointers are stored but not owned, so owners must unregister before
 * deleting.
 */
#include "common/eventsystem/ES_EntityManager.h"

#include "qeb/xbase/XUID.h"

ES_EntityManager::ES_EntityManager() = default;
ES_EntityManager::~ES_EntityManager() = default;

XUID& ES_EntityManager::PoolOf(uint16_t uType) {
  std::unique_ptr<XUID>& pPool = m_TypeUIDs[uType];
  if (!pPool) pPool = std::make_unique<XUID>();
  return *pPool;
}

void ES_EntityManager::Initialise() {
  static constexpr uint16_t kPooledTypes[] = {
      ES_Types::GAME_ZARN,
      ES_Types::GAME_VEHICLE,
      ES_Types::GAME_CRATE,
      ES_Types::GAME_MINE,
      ES_Types::GAME_BARREL,
      ES_Types::GAME_TEAM,
      ES_Types::GAME_TARGET,
      ES_Types::WS_TYPE_NODE_TRIGGER,
      ES_Types::WS_TYPE_NODE_QEB_OBJECT,
      ES_Types::WS_TYPE_NODE_PARTICLE,
      ES_Types::WS_TYPE_NODE_SOUND,
      ES_Types::WS_TYPE_NODE_TEXT,
  };
  for (uint16_t uType : kPooledTypes) PoolOf(uType).Initialise(kPoolCapacity, false);
}

void ES_EntityManager::ResetPools() {
  for (auto& entry : m_TypeUIDs)
    if (entry.second) entry.second->Reset();
}

XUID* ES_EntityManager::FindTypeUIDs(uint16_t uType) const {
  const auto it = m_TypeUIDs.find(uType);
  return it == m_TypeUIDs.end() ? nullptr : it->second.get();
}

void ES_EntityManager::RegisterEntity(XID id, void* pObject) {
  if (!m_bEnabled) return;
  m_Entities[id.ToU32()] = pObject;
}

// Works while disabled too; the lookup inserts a null entry for an unknown id, which
// GetEntityCount then counts.
void* ES_EntityManager::GetEntity(XID id) { return m_Entities[id.ToU32()]; }

void ES_EntityManager::UnregisterEntity(XID id) {
  if (!m_bEnabled) return;
  // Uses find, not operator[], so an unknown id is neither entered nor freed.
  const auto it = m_Entities.find(id.ToU32());
  if (it == m_Entities.end()) return;
  PoolOf(id.GetType()).FreeUniqueID(id.GetIndex());
  m_Entities.erase(it);
}
