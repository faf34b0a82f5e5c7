// The event system's object registry: the live game and world objects that
// level scripts talk about, by object id, and the id pools from which new
// objects of each type take their index.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "common/eventsystem/XID.h"

class XUID;

// The registered numbers of the id types the registry keeps pools for, and
// of the event system's own types.
namespace ES_Types {
inline constexpr uint16_t WS_TYPE_NODE_TRIGGER = 2016;
inline constexpr uint16_t WS_TYPE_NODE_PARTICLE = 2017;
inline constexpr uint16_t WS_TYPE_NODE_QEB_OBJECT = 2018;
inline constexpr uint16_t WS_TYPE_NODE_SOUND = 2020;
inline constexpr uint16_t WS_TYPE_NODE_TEXT = 2021;
inline constexpr uint16_t GAME_ZARN = 13003;
inline constexpr uint16_t GAME_MISSION = 13004;
inline constexpr uint16_t GAME_TEAM = 13007;
inline constexpr uint16_t GAME_EQUIP = 13010;
inline constexpr uint16_t GAME_VEHICLE = 13018;
inline constexpr uint16_t GAME_CRATE = 13019;
inline constexpr uint16_t GAME_MINE = 13020;
inline constexpr uint16_t GAME_BARREL = 13022;
inline constexpr uint16_t GAME_TARGET = 13023;
inline constexpr uint16_t ES_TYPE_EVENT = 14001;
inline constexpr uint16_t ES_TYPE_EVENT_SEQUENCE = 14002;
inline constexpr uint16_t ES_TYPE_FUNC_QUERIST = 14003;
inline constexpr uint16_t ES_TYPE_FUNC_ACTOR = 14004;
inline constexpr uint16_t ES_TYPE_FUNC_SPAWNER = 14005;
inline constexpr uint16_t ES_TYPE_FUNC_FLOW = 14006;
}  // namespace ES_Types

class ES_EntityManager {
 public:
  // Ids per pooled type.
  static constexpr uint32_t kPoolCapacity = 200;

  ES_EntityManager();
  virtual ~ES_EntityManager();
  ES_EntityManager(const ES_EntityManager&) = delete;
  ES_EntityManager& operator=(const ES_EntityManager&) = delete;

  // Creates (or finds) and sizes the pools of the twelve object types.
  void Initialise();
  // Frees every id of every pool (id 0 stays reserved).
  void ResetPools();
  // The pool of the type, or null.
  XUID* FindTypeUIDs(uint16_t uType) const;
  // Stores the object under the id (replacing an earlier one), when enabled.
  void RegisterEntity(XID id, void* pObject);
  // The object of the id, or null. An id not seen before is entered with no
  // object.
  void* GetEntity(XID id);
  // Frees the id's index in its type's pool and forgets the object, when
  // enabled and the id is known.
  void UnregisterEntity(XID id);

  void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
  bool IsEnabled() const { return m_bEnabled; }
  uint32_t GetEntityCount() const { return static_cast<uint32_t>(m_Entities.size()); }

 private:
  XUID& PoolOf(uint16_t uType);

  bool m_bEnabled = true;
  std::map<uint16_t, std::unique_ptr<XUID>> m_TypeUIDs;
  std::map<uint32_t, void*> m_Entities;
};
