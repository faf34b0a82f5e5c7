// Puts the round's landscape objects into the world when the round is set
// up: random vehicles and static guns chosen by weight, the sentry guns,
// electromagnets, oil barrels, mines, tank mines and crates the match lists,
// and the random ones it asks for. Listed objects go where the match says;
// random ones are placed by the landscape's placement search. Every random
// choice uses the logical random numbers, so the placing runs in a logical
// update, once per round.
//
// The placement search is the landscape manager's; a test may put its own
// in its place (SetPlacementSearch).
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "game/world/CollisionMask.h"
#include "game/world/LandscapeMan.h"

inline constexpr GUID CLSID_LandscapeObjectMan = {
    0x5B6FFA63, 0x5F68, 0x41B1, {0x96, 0xBE, 0xE9, 0x0B, 0x7F, 0x5D, 0x31, 0xBC}};

class LandscapeObjectMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(LandscapeObjectMan, XEntityClass)

 public:
  // The vehicle types in the order of the spawn weights (index = type).
  enum VehicleType : int32_t {
    kVehicle_None = 0,
    kVehicle_Tank,
    kVehicle_Helicopter,
    kVehicle_Mech,
    kVehicle_StaticMachineGun,
    kVehicle_StaticMortar,
    kVehicle_StaticFlameThrower,
    kVehicle_StaticSniper,
    kVehicle_StaticDubstepGun,
    kVehicle_BrumballCar,
    kNumVehicleTypes
  };
  static constexpr uint32_t kMaxListedMines = 16;
  static constexpr uint32_t kMaxListedBarrels = 16;
  static constexpr uint32_t kMaxListedSentryGuns = 8;
  static constexpr uint32_t kOwnDataSize = 1;

  // A request of the placement search (world coordinates), with the label
  // that names the object's kind.
  struct PlacementRequest : LandscapeMan::PlacementParams {
    const char* label = "";
  };
  // Answers whether a place was found, and the place.
  using PlacementSearch = bool (*)(const PlacementRequest& request, CollisionVec2& positionOut);
  static void SetPlacementSearch(PlacementSearch pfnSearch);
  static bool HasPlacementSearch();
  static void InstallStartUpHooks(void (*pfnLog)(const char* pszLine));

  LandscapeObjectMan();
  ~LandscapeObjectMan() override;
  static LandscapeObjectMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float) override;
  void OnRemoved() override;
  TASK_DECLARE_LOGICAL_DATA()
  // Its block is written by nothing but a restore (which marks).
  bool MarksLogicalWrites() const override { return true; }

  void PlaceLandscapeObjects();

  // The type drawn from a weight table: each type holds as many of the
  // numbers below the sum as its weight, in type order; no draw and no type
  // (-1) when every weight is 0.
  static int32_t DrawType(const uint32_t (&aWeights)[kNumVehicleTypes]);
  static const char* GetVehicleTypeName(int32_t iType);
  static bool IsMobileType(int32_t iType);
  const uint32_t (&GetVehicleWeights() const)[kNumVehicleTypes] { return m_VehicleWeights; }
  const uint32_t (&GetStaticGunWeights() const)[kNumVehicleTypes] { return m_StaticGunWeights; }
  // The vehicle manager's pool index of each vehicle and gun placed last.
  uint32_t GetPlacedVehicleCount() const { return m_uPlacedVehicles; }

 private:
  void PlaceRandomVehicles(bool bStaticGuns);
  void PlaceListedPayloads(int32_t iKind);
  void PlaceRandomPayloads(int32_t iKind, uint32_t uCount);
  void PlaceCrates();

  uint8_t m_Ld;  // nothing here changes it
  uint32_t m_VehicleWeights[kNumVehicleTypes] = {};
  uint32_t m_StaticGunWeights[kNumVehicleTypes] = {};
  uint32_t m_uChanceOfDudMine = 0;
  float m_StaticGunAvoidRadius = -1.0f;
  float m_StaticGunMinRadius = -1.0f;
  uint32_t m_StaticGunAttempts = 100;
  uint32_t m_uPlacedVehicles = 0;
  static inline LandscapeObjectMan* c_pTheInstance = nullptr;
};
