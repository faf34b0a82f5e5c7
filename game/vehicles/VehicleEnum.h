// The kinds of vehicle and static gun, and the fixed questions about a kind.
//
// The numbers are what the MatchSpec, snapshots and saved data carry; the
// Brumball car sits last although it is mobile. kVehicleTypeCount doubles as
// the "unset" kind of a vehicle.
#pragma once

#include <cstdint>

enum VehicleID : int32_t {
  kVehicle_None = 0,
  kVehicle_Tank = 1,
  kVehicle_Helicopter = 2,
  kVehicle_Mech = 3,
  kVehicle_StaticMachineGun = 4,
  kVehicle_StaticMortar = 5,
  kVehicle_StaticFlameThrower = 6,
  kVehicle_StaticSniper = 7,
  kVehicle_StaticDubstepGun = 8,
  kVehicle_BrumballCar = 9,
  kVehicleTypeCount = 10,
};

struct VehicleEnum {
  // "Tank", "BrumballCar", "None"; "kVehicleTypeCount" for 10; anything else
  // is reported and gives "[unknown vehicle]".
  static const char* GetName(int32_t iKind);
  // The first kind 0..9 whose short name matches (ASCII case folded), else
  // kVehicleTypeCount.
  static VehicleID FromName(const char* pszName);
  // The localised "Gui.Vehicle.<name>" (the key itself when missing);
  // "[unknown vehicle]" above 9.
  static const char* GetDisplayName(int32_t iKind);
  // The resource groups' VehicleEnabled table; false without a record.
  static bool IsVehicleEnabled(int32_t iKind);

  // False for 0, 10 and anything outside 1..9.
  static bool IsMobileVehicle(int32_t iKind);
  static bool IsDrivingVehicle(int32_t iKind);
  static bool IsFlyingVehicle(int32_t iKind);
  static bool IsWalkingVehicle(int32_t iKind);
  static bool IsJumpingVehicle(int32_t iKind);
  static bool IsGroundVehicle(int32_t iKind);
  static bool NeedsClearAreaAbove(int32_t iKind);
  // Kinds 1..9: the ones a vehicle of the pool can have.
  static constexpr bool IsPlaceable(int32_t iKind) { return iKind >= kVehicle_Tank && iKind <= kVehicle_BrumballCar; }
};
