// The vehicle pool's classes for test programs that make a VehicleMan (the
// program registers them through its class registry).
#pragma once

#include <string>

#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/CogCrate.h"
#include "game/vehicles/CrateMan.h"
#include "game/vehicles/HealthCrate.h"
#include "game/vehicles/VehicleCrate.h"
#include "game/vehicles/VehicleKinds.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/vehicles/HoverVehiclePart.h"
#include "game/vehicles/StaticVehiclePart.h"
#include "game/vehicles/MechVehiclePart.h"
#include "game/vehicles/WalkingVehiclePart.h"
#include "game/world/LandscapeMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"

namespace vehicletest {

// Registers the vehicle, part and kind classes once.
inline void RegisterVehicleClasses() {
  QebClass* const kClasses[] = {
      &VehicleMan::c_class,       &BaseVehicle::c_class,      &VehiclePart::c_class,       &MobileVehicle::c_class,
      &StaticGun::c_class,        &TankVehicle::c_class,      &HelicopterVehicle::c_class, &MechVehicle::c_class,
      &StaticMachineGun::c_class, &StaticMortar::c_class,     &StaticFlameThrower::c_class,
      &StaticSniper::c_class,     &StaticDubstepGun::c_class, &BrumballCarVehicle::c_class,
      &WalkingVehiclePart::c_class, &MechVehiclePart::c_class,   &HoverVehiclePart::c_class, &StaticVehiclePart::c_class,
  };
  for (QebClass* p : kClasses)
    if (Qebmo::GetInstance()->FindClass(*p->GetClassId()) == nullptr) Qebmo::GetInstance()->RegisterClass(p);
}

// Registers the crate manager's pool classes and the landscape manager
// once, as the program's class registry does.
inline void RegisterCrateClasses() {
  QebClass* const kClasses[] = {&CrateMan::c_class,     &BaseCrate::c_class,    &HealthCrate::c_class,
                                &CogCrate::c_class,     &VehicleCrate::c_class, &LandscapeMan::c_class};
  for (QebClass* p : kClasses)
    if (Qebmo::GetInstance()->FindClass(*p->GetClassId()) == nullptr) Qebmo::GetInstance()->RegisterClass(p);
}

// Gives a crate manager a small tweak tree (for test programs that have no
// "scripts:" folder): ten crates at most, no contents.
inline void ApplyMinimalCrateTweak(CrateMan* pCrates) {
  static const char kText[] = "Crates = { MaxCratesOnLandscape = 10; PickupRadius = 20.0; }";
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("crates", kText, kText + sizeof(kText) - 1);
  pCrates->ApplyTweakData(pTree.Get());
}

// Gives a crate manager the game's own crate data with the pick-up reach
// cut to fRadius, so that a creature beside or on a crate takes it only by
// touching it. False when the data cannot be read.
inline bool ApplyGameCratesWithPickupReach(CrateMan* pCrates, float fRadius) {
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Load(CrateMan::kTweakPath);
  if (!pTree) return false;
  QebScript::Datum* pBlock = pTree->FindChild("Crates");
  QebScript::Datum* pReach = (pBlock != nullptr ? pBlock : pTree.Get())->FindChild("PickupRadius");
  if (pReach == nullptr) return false;
  const std::string strValue = std::to_string(fRadius);
  QebScript::Token value;
  value.Set(QebScript::kToken_Real, strValue.c_str());
  pReach->SetValue(value);
  return pCrates->ApplyTweakData(pTree.Get()) && pCrates->GetParams(CrateMan::kHealthCrate).m_PickupRadius == fRadius;
}

}  // namespace vehicletest
