// The front end's game-type management: the resolvers that turn the object
// ids (XID) of the game's own id types into the objects behind them, for
// the front end's data-binding fields.
//
// One instance, made on first use by GetInstance, which also registers the
// resolvers. Each id type has a first and a second resolver; a type with
// no object behind its ids answers null from both, and its fields work from
// the id's index alone.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "common/eventsystem/XID.h"

class CNUI_GameTypeManagement {
 public:
  using Resolver = void* (*)(XID id);
  // The id types "GAME_USER_TEAM" and "GAME_USER_ZARN".
  static constexpr uint16_t kGameUserTeamType = 13015;
  static constexpr uint16_t kGameUserZarnType = 13016;

  // The instance, made and initialised on first use; null (reported) when
  // it cannot be initialised.
  static CNUI_GameTypeManagement* GetInstance();
  static void Destroy();

  // Registers the resolvers of the game's id types; true at once when done
  // before.
  bool Initialise();
  bool IsInitialised() const { return m_bInitialised; }

  // The object behind an id through its type's first or second resolver;
  // null for a type without resolvers or an id without an object.
  void* Resolve(XID id) const;
  void* ResolveSecondary(XID id) const;
  bool HasResolvers(uint16_t uType) const { return m_Resolvers.count(uType) != 0; }

 private:
  CNUI_GameTypeManagement() = default;
  void SetResolvers(uint16_t uType, Resolver pfnFirst, Resolver pfnSecond);

  static inline CNUI_GameTypeManagement* c_pTheInstance = nullptr;
  bool m_bInitialised = false;
  std::map<uint16_t, std::pair<Resolver, Resolver>> m_Resolvers;
};
