// A vehicle crate: it carries a pooled vehicle in. The crate follows the
// vehicle while it parachutes or teleports in and lands; once the vehicle
// has settled the crate leaves play and the vehicle stays. A vehicle crate
// is never collected.
//
// Its 4-byte block (the carried vehicle's pool index, -1 for none) is
// logical data in front of the crate's own. Its animations ("Drop" while
// the parachute carries it, "Close" as it closes) play on the vehicle's
// main channel when the vehicle has a mesh with those clips; a vehicle
// without one closes its parachute in the crate's set time.
#pragma once

#include "game/world/BaseCrate.h"

class BaseVehicle;

inline constexpr GUID CLSID_VehicleCrate = {
    0x957FCB3D, 0xD1B3, 0x447C, {0x9B, 0xB9, 0xD6, 0xCC, 0x6B, 0xD0, 0x4A, 0x65}};

class VehicleCrate : public BaseCrate {
  QEB_DECLARE_CLASS_RECORD(VehicleCrate, XEntityClass)

 public:
  struct VehicleCrateData {
    int32_t m_VehicleIndex;
  };
  static constexpr uint32_t kOwnDataSize = sizeof(VehicleCrateData);
  static constexpr int32_t kInvalidVehicleIndex = -1;
  // The gravity scale of a helicopter's parts once its parachute closes.
  static constexpr float kHelicopterCloseGravity = 2.0f;
  // The layer of the arrival effect.
  static constexpr int32_t kSpawnEffectLayer = 16;

  VehicleCrate();
  // Puts the vehicle (pool index) into play at the position, above it under
  // a parachute or teleporting in; a and b go to the vehicle's set-up.
  void SpawnWithVehicle(int32_t iVehicleIndex, bool bParachute, const CollisionVec2& position, int32_t iFacing,
                        int32_t a, int32_t b);
  int32_t GetVehicleIndex() const { return m_VcLd.m_VehicleIndex; }
  BaseVehicle* GetVehicle() const;

  float LogicUpdate(float fLogicalTime) override;
  void PlaceCrate(const CollisionVec2& position, const CrateContentList* pContents, int32_t iQuantity,
                  bool bParachute, bool bQuiet, bool bVital, bool bIndestructible, bool bUseHeightOffset,
                  float fHeightOffset, int32_t iAlliance, uint32_t uEventId) override;
  void OnCollected(DestructibleEntity* pCreature) override;
  void SetCrateState(int32_t iState) override;
  void UpdateCrateState(float fLogicalTime) override;
  // Under the parachute or teleporting in, the vehicle's parts float: the
  // gravity scale goes to every part.
  void SetFallGravity(float fValue) override;
  // A requested animation waits until the vehicle's mesh has its clips,
  // then plays on the vehicle's main channel (outside simulations).
  void UpdateCrateAnimation(float fLogicalTime) override;
  void PlayCrateAnimation(int32_t iIndex) override;
  // The clip a crate animation plays on the vehicle ("Drop", "Close",
  // "Impact"); -1 when the vehicle's mesh has none.
  int32_t GetVehicleAnim(int32_t iIndex) const;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

 private:
  VehicleCrateData m_VcLd;
};
