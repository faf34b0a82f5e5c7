// The vehicle pool's classes for test programs that make a VehicleMan (the
// program registers them through its class registry).
#pragma once

#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleKinds.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/vehicles/MechVehiclePart.h"
#include "game/vehicles/WalkingVehiclePart.h"
#include "qeb/xbase/Qebmo.h"

namespace vehicletest {

// Registers the vehicle, part and kind classes once.
inline void RegisterVehicleClasses() {
  QebClass* const kClasses[] = {
      &VehicleMan::c_class,       &BaseVehicle::c_class,      &VehiclePart::c_class,       &MobileVehicle::c_class,
      &StaticGun::c_class,        &TankVehicle::c_class,      &HelicopterVehicle::c_class, &MechVehicle::c_class,
      &StaticMachineGun::c_class, &StaticMortar::c_class,     &StaticFlameThrower::c_class,
      &StaticSniper::c_class,     &StaticDubstepGun::c_class, &BrumballCarVehicle::c_class,
      &WalkingVehiclePart::c_class, &MechVehiclePart::c_class,
  };
  for (QebClass* p : kClasses)
    if (Qebmo::GetInstance()->FindClass(*p->GetClassId()) == nullptr) Qebmo::GetInstance()->RegisterClass(p);
}

}  // namespace vehicletest
