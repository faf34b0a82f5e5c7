// The kinds of vehicle and static gun.
//
// The MatchSpec stores a kind as a 32-bit value; only the kinds 1
// to 9 name a vehicle that can be placed.
#pragma once

#include <cstdint>

enum VehicleEnum : uint32_t {
  kVehicle_None = 0,
  kVehicle_Tank = 1,
  kVehicle_Helicopter = 2,
  kVehicle_Mech = 3,
  kVehicle_BrumballCar = 4,
  kVehicle_StaticMachineGun = 5,
  kVehicle_StaticMortar = 6,
  kVehicle_StaticFlameThrower = 7,
  kVehicle_StaticSniper = 8,
  kVehicle_StaticDubstepGun = 9,
  kVehicle_Max = 10,
};

namespace VehicleKinds {
// True for the kinds that can be placed (1 to 9).
constexpr bool IsPlaceable(uint32_t uKind) { return uKind >= kVehicle_Tank && uKind <= kVehicle_StaticDubstepGun; }
}  // namespace VehicleKinds
