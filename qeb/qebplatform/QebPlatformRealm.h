// Trace realms of the online-platform layer: named channels with a level, in
// one fixed table of kRealm_Limit slots.
//
// Units register their realm by name at start-up and keep the realm number
// (the slot index). Registering a name that is present, in any letter case,
// returns its slot; a new name takes the lowest empty slot; a full table
// reports "false" and gives -1. Names are not copied: they must live for the
// whole run (string literals).
//
// Each unit registers its own realm at start-up and keeps the number in a
// static of its own (QEB_PLATFORM_UNIT_REALM). A unit names its rank, its
// place in the program's start-up order of registrations: the registrations
// run in rank order, before the program's other start-up values, whatever
// order the linker lays the units out in, so the realms of the units a
// program links take the lowest slots in that order. The registry itself is
// zero-initialised static storage, valid before any start-up routine runs.
// Start-up and the game's platform start-up run on the main thread; the
// registry takes no lock.
#pragma once

#include <cstdint>

namespace QebPlatform {

inline constexpr int32_t kRealm_Limit = 72;

class RealmRegistry {
 public:
  constexpr RealmRegistry() = default;

  // The realm number of the name; see above. A null name is reported and
  // gives -1.
  int32_t Register(const char* pszName);
  // The realm number of a registered name (any letter case), or -1; takes
  // no slot.
  int32_t Find(const char* pszName) const;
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

// The program's registry.
RealmRegistry& GetRealmRegistry();

int32_t RealmRegister(const char* pszName);
void RealmSetLevel(const char* pszName, int32_t nLevel);
void RealmSetAllLevels(int32_t nLevel);
const char* RealmGetName(int32_t nRealm);
int32_t RealmGetLevel(int32_t nRealm);

// A unit's realm, registered when the unit's start-up runs.
class UnitRealm {
 public:
  explicit UnitRealm(const char* pszName) : m_nRealm(RealmRegister(pszName)) {}
  int32_t Get() const { return m_nRealm; }

 private:
  int32_t m_nRealm;
};

// The start-up priority of the registration of rank 0; later ranks follow.
inline constexpr int kUnitRealmFirstPriority = 1000;

}  // namespace QebPlatform

// Defines the unit's static `var` holding the realm number of `name`,
// registered at start-up in the order of `rank`.
#define QEB_PLATFORM_UNIT_REALM(var, name, rank) \
  static const QebPlatform::UnitRealm var        \
      __attribute__((init_priority(QebPlatform::kUnitRealmFirstPriority + (rank)))) (name)
