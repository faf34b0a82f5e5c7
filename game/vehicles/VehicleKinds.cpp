/*
 * Ties a vehicle kind to its class id, its body mask and its class record, so that a kind number
 * is enough to create the right object. VehicleMan asks GetClassID for the id and creates the
 * vehicle by it; the class record that points at the same table row carries the creator function.
 * A mobile vehicle later reads the mask from its row when it builds its first part.
 */
#include "game/vehicles/VehicleKinds.h"

#include "game/tasktree/GameUnit.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/CollisionMasks.h"
#include "game/world/PhysicsEntity.h"

namespace VehicleKindsLocal {

// Row 0 only keeps the index equal to the kind; GetClassID refuses kind 0, so its zero id is not
// handed out.
struct KindRow {
  GUID clsid;
  int32_t iMaskID;  // the kind's body mask
};
// Index = kind. The class ids are the kinds' identities in the object model.
const KindRow kKinds[kVehicleTypeCount] = {
    {{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}, 0},
    {{0xEEC5ECFD, 0x2AF6, 0x4436, {0xB0, 0x7D, 0x31, 0xC8, 0x45, 0x02, 0x31, 0x8B}}, 7},   // TankBody
    {{0x9AA74D1D, 0xE6A4, 0x4BD6, {0xAC, 0xA0, 0xBA, 0xC3, 0x48, 0x91, 0x02, 0x5C}}, 9},   // Helicopter
    {{0xB56EBEC0, 0x6C34, 0x48FC, {0xBF, 0x4D, 0xFA, 0xD3, 0xDD, 0x46, 0x25, 0x6E}}, 10},  // Mech
    {{0xA0C1CB3B, 0x16E9, 0x4E64, {0xB4, 0xCF, 0xD4, 0xD8, 0x8E, 0xAD, 0x62, 0x1B}}, 14},  // StaticMachineGun
    {{0x97AF257C, 0x13D8, 0x461A, {0x94, 0x17, 0x1C, 0x21, 0x79, 0x71, 0xBE, 0x85}}, 15},  // StaticMortar
    {{0x26B33385, 0x1B60, 0x4B69, {0xB7, 0x30, 0xC6, 0x6A, 0x11, 0xCF, 0x3A, 0x41}}, 16},  // StaticFlameThrower
    {{0xD13AAA99, 0x7AC2, 0x4926, {0xBD, 0x9E, 0x66, 0x07, 0x2C, 0x47, 0x82, 0xF0}}, 17},  // StaticSniper
    {{0x3B7E700E, 0x8F2E, 0x47AE, {0xB8, 0x0A, 0x42, 0x08, 0x10, 0x99, 0x0B, 0x20}}, 18},  // StaticDubstepGun
    {{0xDFCE50D3, 0x32C0, 0x4F97, {0xBA, 0x4F, 0x15, 0x43, 0x6C, 0xE8, 0xFF, 0x19}}, 13},  // BBCarBody
};

}  // namespace VehicleKindsLocal

bool VehicleKinds::GetClassID(int32_t iKind, GUID& out) {
  // On failure the output is left untouched, so the caller must test the result before using the
  // id.
  if (!VehicleEnum::IsPlaceable(iKind)) return false;
  out = VehicleKindsLocal::kKinds[iKind].clsid;
  return true;
}



void MobileVehicle::CreateParts() {
  const int32_t iKind = GetVehicleID();
  // The body is added only while there are no parts, so a repeated call does not add a second one.
  // The kind must be set by now, since it selects the mask: a tank (1) gets mask 7.
  if (GetNumParts() == 0 && VehicleEnum::IsPlaceable(iKind))
    AddPart(CLSID_VehiclePart, TaskType_Vehicle, VehicleKindsLocal::kKinds[iKind].iMaskID, 0.0f, 0.0f);
  BaseVehicle::CreateParts();
}


// The class info points into kKinds instead of copying the id, so the table must outlive the class
// records. Base must name the parent's record, through which class tests such as IsKindOf reach
// BaseVehicle.
#define VEHICLE_DEFINE_KIND(Class, Base, Kind)                                                                  \
  static const QebClassInfo s_##Class##Info = {#Class, 0, sizeof(Class), &VehicleKindsLocal::kKinds[Kind].clsid, \
                                               &g_GameUnit, 0, 0, 0, nullptr, nullptr};                       \
  XEntityClass Class::c_class(&s_##Class##Info, &Base::c_class, &QebCreateTracked<Class>, kCategoryEntity, nullptr);

VEHICLE_DEFINE_KIND(TankVehicle, MobileVehicle, kVehicle_Tank)
VEHICLE_DEFINE_KIND(HelicopterVehicle, MobileVehicle, kVehicle_Helicopter)
VEHICLE_DEFINE_KIND(MechVehicle, MobileVehicle, kVehicle_Mech)
VEHICLE_DEFINE_KIND(StaticMachineGun, StaticGun, kVehicle_StaticMachineGun)
VEHICLE_DEFINE_KIND(StaticMortar, StaticGun, kVehicle_StaticMortar)
VEHICLE_DEFINE_KIND(StaticFlameThrower, StaticGun, kVehicle_StaticFlameThrower)
VEHICLE_DEFINE_KIND(StaticSniper, StaticGun, kVehicle_StaticSniper)
VEHICLE_DEFINE_KIND(StaticDubstepGun, StaticGun, kVehicle_StaticDubstepGun)
VEHICLE_DEFINE_KIND(BrumballCarVehicle, TankVehicle, kVehicle_BrumballCar)

#undef VEHICLE_DEFINE_KIND
