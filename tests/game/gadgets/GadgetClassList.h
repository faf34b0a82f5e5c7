// The gadget manager's classes (its kinds, the kinds not built yet and the
// creature selection), for tests, benchmarks and fuzz targets that make a
// manager by class id without the program's registration (no GoogleTest).
#pragma once

#include <span>

#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/FuseTimeHelper.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/NullGadget.h"
#include "game/gadgets/SkipGoGadget.h"
#include "game/gadgets/TargetHelper.h"
#include "game/gadgets/UnbuiltGadgets.h"
#include "game/gadgets/ZarnSelectGadget.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "game/input/InputSystem.h"
#include "game/world/NinjaRopePhysics.h"
#include "game/render/BaseMesh.h"
#include "qeb/xbase/Qebmo.h"

namespace gadgettest {

inline std::span<QebClass* const> GadgetClassRecords() {
  static QebClass* const kClasses[] = {
      &GadgetMan::c_class,        &BaseGadget::c_class,         &NullGadget::c_class,
      &SkipGoGadget::c_class,     &ZarnSelectHelper::c_class,   &ZarnSelectGadget::c_class,
      &AngledGadget::c_class,     &ProjectileGadget::c_class,   &TossGadget::c_class,
      &BombDropGadget::c_class,   &HomingGadget::c_class,       &JetPackGadget::c_class,
      &NinjaRopeGadget::c_class,  &ParachuteGadget::c_class,    &PunchGadget::c_class,
      &FirePunchGadget::c_class,  &BlowTorchGadget::c_class,    &DirectFireGadget::c_class,
      &TimedDirectFireGadget::c_class, &MechSlamGadget::c_class, &TeleportGadget::c_class,
      &RandomStrikeGadget::c_class, &MagnetTossGadget::c_class, &GirderGadget::c_class,
      &LaserStrikeGadget::c_class, &KamikazeGadget::c_class,    &MultiTossGadget::c_class,
      &BulletStrikeGadget::c_class, &DelayedBombDropGadget::c_class, &FuseTimeHelper::c_class,
      &AimAngleHelper::c_class, &TargetHelper::c_class,   &NinjaRopePhysics::c_class,
      &BaseMesh::c_class};
  return kClasses;
}

// Registers each class the engine does not know yet.
inline void RegisterGadgetClasses() {
  for (QebClass* p : GadgetClassRecords())
    if (Qebmo::GetInstance()->FindClass(*p->GetClassId()) == nullptr) Qebmo::GetInstance()->RegisterClass(p);
}

// The input channels the gadgets and the selection map, where the input
// system has no bindings loaded.
inline void AddGadgetChannels() {
  for (const char* psz : {"ZarnFireWeapon", "ZarnAltFireWeapon", "ZarnLeft", "ZarnRight", "ZarnUp", "ZarnDown",
                          "FuseNext", "ZarnJumpPrimary", "ZarnEnterExitVehicle", "FuseTime1", "FuseTime2",
                          "FuseTime3", "FuseTime4", "FuseTime5", "FuseTime6", "TargetSelect", "TargetDirection",
                          "TargetCancel", "TargetLeftRight", "TargetUpDown", "TargetUp", "TargetDown", "TargetLeft",
                          "TargetRight", "TargetWorldX", "TargetWorldY", "MouseMoved", "GirderRotateLeft",
                          "GirderRotateRight"})
    if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
}

}  // namespace gadgettest
