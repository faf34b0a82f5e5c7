// The front end's game-type management: the resolvers that turn the object
// ids (XID) of the game's own id types into the objects behind them, for
// the front end's data-binding fields.
//
// One instance, made on first use by GetInstance, which also registers the
// resolvers with the object id registry (XID_TypeIDSystem), so that XID's
// own Resolve and ResolveSecondary reach them. Each id type has a first
// and a second resolver; a type with no object behind its ids answers null
// from both, and its fields work from the id's index alone. An id's index
// counts from 1 (0 names nothing).
#pragma once

#include <cstdint>
#include <vector>

#include "common/eventsystem/XID.h"

class CNUI_GameTypeManagement {
 public:
  // The id types "GAME_USER_TEAM" and "GAME_USER_ZARN".
  static constexpr uint16_t kGameUserTeamType = 13015;
  static constexpr uint16_t kGameUserZarnType = 13016;

  // The instance, made and initialised on first use; null (reported) when
  // it cannot be initialised.
  static CNUI_GameTypeManagement* GetInstance();
  static void Destroy();

  // Registers the resolvers of the game's id types with the object id
  // registry, in the table's order; true at once when done before, false
  // (reported "pIDSystem") without the registry.
  bool Initialise();
  bool IsInitialised() const { return m_bInitialised; }

  // The object behind an id through its type's first or second resolver
  // in the registry; null for an id without an object.
  void* Resolve(XID id) const;
  void* ResolveSecondary(XID id) const;
  // The types this manager registered resolvers for, in their order.
  const std::vector<uint16_t>& GetRegisteredTypes() const { return m_RegisteredTypes; }
  bool HasResolvers(uint16_t uType) const;

 private:
  CNUI_GameTypeManagement() = default;

  static inline CNUI_GameTypeManagement* c_pTheInstance = nullptr;
  bool m_bInitialised = false;
  std::vector<uint16_t> m_RegisteredTypes;
};
