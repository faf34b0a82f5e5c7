// Trace realms of the online-platform layer: named channels with a level, in
// one fixed table of kRealm_Limit slots.
//
// Units register their realm by name at start-up and keep the realm number
// (the slot index). Registering a name that is present, in any letter case,
// returns its slot; a new name takes the lowest empty slot; a full table
// reports "false" and gives -1. Names are not copied: they must live for the
// whole run (string literals).
//
// The program's registry (RealmRegister and the functions beside it) is
// valid before any start-up routine runs, and it holds the program's
// start-up realms (GetStartupRealmNames) in their order from its first use,
// so every unit gets the same realm number whatever the order in which the
// linker runs the units' start-up routines. Start-up and the game's platform
// start-up run on the main thread; the registry takes no lock.
#pragma once

#include <cstdint>
#include <span>

namespace QebPlatform {

inline constexpr int32_t kRealm_Limit = 72;

class RealmRegistry {
 public:
  constexpr RealmRegistry() = default;

  // The realm number of the name; see above. A null name is reported and
  // gives -1.
  int32_t Register(const char* pszName);
  // Sets the level of the realm of that name (any letter case); a name that
  // was never registered changes nothing and takes no slot.
  void SetLevel(const char* pszName, int32_t nLevel);
  // Sets the level of every slot, empty ones included.
  void SetAllLevels(int32_t nLevel);
  // The name and level of a slot (null / 0 for an empty one). A realm number
  // of kRealm_Limit or more, taken as unsigned (so -1 too), reports
  // "Realm < kRealm_Limit" and gives null / 0.
  const char* GetName(int32_t nRealm) const;
  int32_t GetLevel(int32_t nRealm) const;
  // The number of slots in use.
  uint32_t GetUsedCount() const;

 private:
  struct Slot {
    const char* pszName;
    int32_t nLevel;
  };
  Slot m_Slots[kRealm_Limit] = {};
};

// The realms registered at start-up, in start-up order: the game units'
// seven, then the platform layer's (47 in all).
std::span<const char* const> GetStartupRealmNames();

// The program's registry, holding the start-up realms.
RealmRegistry& GetRealmRegistry();

int32_t RealmRegister(const char* pszName);
void RealmSetLevel(const char* pszName, int32_t nLevel);
void RealmSetAllLevels(int32_t nLevel);
const char* RealmGetName(int32_t nRealm);
int32_t RealmGetLevel(int32_t nRealm);

}  // namespace QebPlatform
