// The spawners: level-script functions that put a new object into the level
// when their event runs (a crate, a mine, an oil barrel, a target or a
// vehicle). The object's id is chosen when the spawner is placed, so other
// functions can name the object before it exists; once spawned it is
// registered under that id. A spawn that fails leaves the event current and
// is tried again on the next matching update.
#pragma once

#include <cstdint>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/XID.h"

class ES_AvatarRegistrySystem;

class ES_SpawnerFunction : public ES_BaseFunction {
 public:
  // Frees the spawned object's index when this spawner holds it.
  ~ES_SpawnerFunction() override;
  // The arguments, then "ES_SpawnerFunction"/"m_SpawnedEntityXID" (the whole
  // id as one signed integer, 0 when missing). Reading reserves the loaded
  // index in its pool, refusing one that is taken with a report, and frees
  // an index taken before the read; the id is known to the registry, with
  // no object, from then on.
  using ES_BaseFunction::SerialiserIn;
  bool SerialiserIn(const ES_JsonDocument::Node& v) override;
  bool SerialiserOut(Json::Value& v) const override;
  // True once Spawn gave an object.
  bool Execute() override;
  // Takes the spawned object's index from its type's pool (0 when full).
  void AcquireIDs() override;
  // Makes the object and registers it; null when none could be made.
  virtual void* Spawn() = 0;

  XID GetSpawnedEntityXID() const { return m_SpawnedEntityXID; }

 protected:
  explicit ES_SpawnerFunction(uint16_t uObjectType);
  // Registers the object under the spawned id (null included) when the
  // registry is enabled; reports an id without index.
  void* RegisterSpawned(void* pObject);
  // A placed payload of the kind at the position (y up; settled on the
  // ground when asked), under the spawned id.
  // A target's own place-on-ground and parachute-in flags go in the
  // request for the target to act on as it drops.
  struct TargetFlags {
    bool m_PlaceOnGround;
    bool m_ParachuteIn;
  };
  void* SpawnPayload(int32_t iKind, const float (&afPosition)[2], bool bDud, bool bPlaceOnGround,
                     const char* pszFailure, TargetFlags target = TargetFlags{false, false});

  XID m_SpawnedEntityXID;

 private:
  void ReleaseIndex();
  // Whether this spawner took its index from the pool (and must free it).
  bool m_bHoldsIndex = false;
};

// "Spawn Crate".
class ES_CrateSpawnerFunction : public ES_SpawnerFunction {
 public:
  ES_CrateSpawnerFunction();
  void* Spawn() override;

 private:
  int32_t m_CrateType = 0;
  float m_Position[2] = {0.0f, 0.0f};
  bool m_PlacementOnTheGround = false;
  bool m_IsVital = false;
  bool m_SilentSpawn = false;
  bool m_Parachute = true;
  bool m_IsIndestructible = false;
  bool m_IsOverrideParachuteSpawn = false;
  float m_ParachuteDist = 500.0f;
  int32_t m_Contents[4] = {-1, -1, -1, -1};
  uint32_t m_CustomAmmo[4] = {0, 0, 0, 0};
  bool m_IsAllianceCrate = false;
  uint32_t m_Alliance = 0;
};

// "Spawn Mine".
class ES_MineSpawner : public ES_SpawnerFunction {
 public:
  ES_MineSpawner();
  void* Spawn() override;

 private:
  float m_Position[2] = {0.0f, 0.0f};
  bool m_IsADud = false;
};

// "Spawn Barrel".
class ES_BarrelSpawner : public ES_SpawnerFunction {
 public:
  ES_BarrelSpawner();
  void* Spawn() override;

 private:
  float m_Position[2] = {0.0f, 0.0f};
};

// "Spawn Target".
class ES_TargetSpawner : public ES_SpawnerFunction {
 public:
  ES_TargetSpawner();
  void* Spawn() override;

 private:
  float m_Position[2] = {0.0f, 0.0f};
  bool m_PlaceOnGround = false;
  bool m_ParachuteIn = false;
};

// "Spawn Vehicle": the vehicle arrives in a vehicle crate.
class ES_VehicleSpawnerFunction : public ES_SpawnerFunction {
 public:
  ES_VehicleSpawnerFunction();
  void* Spawn() override;

 private:
  int32_t m_VehicleType = 1;
  float m_Position[2] = {0.0f, 0.0f};
  bool m_Parachute = true;
  int32_t m_FacingDirection = 1;
};

namespace ES_AvatarsSpawners {
// The 5 spawners under ES_TYPE_FUNC_SPAWNER, indices 1 to 5.
void Register(ES_AvatarRegistrySystem& rRegistry);
}  // namespace ES_AvatarsSpawners
