/*
 * Answers the fixed questions about a vehicle kind from one name table and a few comparisons of
 * kind numbers. The table's strings double as keys: GetName hands them out, FromName searches
 * them, GetDisplayName builds a text key from them and IsVehicleEnabled looks up the resource
 * group entry by them. The only state kept is a per-thread copy of the display texts.
 */
#include "game/vehicles/VehicleEnum.h"

#include <string>

#include "game/app/GuiTextLib.h"
#include "game/saves/ResourceGroupControllers.h"
#include "qeb/xbase/QebAssert.h"

namespace VehicleEnumLocal {

// Indexed by VehicleID, so the order must follow the enum. VehicleData also builds its file paths
// from these strings: "Mech" leads to scripts:/scripts/vehicles/Mech.txt, so a renamed entry needs
// a renamed file.
constexpr const char* kShortNames[kVehicleTypeCount] = {
    "None",         "Tank",         "Helicopter",       "Mech",         "StaticMachineGun",
    "StaticMortar", "StaticFlameThrower", "StaticSniper", "StaticDubstepGun", "BrumballCar",
};
constexpr const char* kUnknown = "[unknown vehicle]";

bool IsKind(int32_t iKind) { return iKind >= kVehicle_Tank && iKind <= kVehicle_BrumballCar; }

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsFolded(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (FoldAscii(*a) != FoldAscii(*b)) return false;
  // The loop stops at the first terminator, so this holds only when both strings end together:
  // "Tank" against "Tanks" compares '\0' with 's' and fails.
  return *a == *b;
}

}  // namespace VehicleEnumLocal

const char* VehicleEnum::GetName(int32_t iKind) {
  if (iKind >= 0 && iKind < kVehicleTypeCount) return VehicleEnumLocal::kShortNames[iKind];
  if (iKind == kVehicleTypeCount) return "kVehicleTypeCount";
  QebAssertFailed("VehicleEnum", __LINE__, "0 && \"Unknown vehicle type\"");
  return VehicleEnumLocal::kUnknown;
}

VehicleID VehicleEnum::FromName(const char* pszName) {
  if (pszName == nullptr) return kVehicleTypeCount;
  // The search includes kind 0, so "none" gives kVehicle_None while an unknown name gives 10.
  // Callers must tell the two apart.
  for (int32_t k = 0; k < kVehicleTypeCount; ++k)
    if (VehicleEnumLocal::EqualsFolded(pszName, VehicleEnumLocal::kShortNames[k])) return static_cast<VehicleID>(k);
  return kVehicleTypeCount;
}

const char* VehicleEnum::GetDisplayName(int32_t iKind) {
  if (iKind < 0 || iKind >= kVehicleTypeCount) return VehicleEnumLocal::kUnknown;
  // One text per kind, kept for the life of the process like the texts
  // the library hands out.
  static thread_local std::string s_Texts[kVehicleTypeCount];
  const std::string strKey = std::string("Gui.Vehicle.") + VehicleEnumLocal::kShortNames[iKind];
  // The copy keeps the returned pointer independent of the string GetText gave. A later call for
  // the same kind on the same thread assigns this slot again.
  s_Texts[iKind] = GuiTextLib::GetText(strKey.c_str()).c_str();
  return s_Texts[iKind].c_str();
}

bool VehicleEnum::IsVehicleEnabled(int32_t iKind) {
  if (iKind < 0 || iKind >= kVehicleTypeCount) return false;
  return RGIsVehicleEnabled(VehicleEnumLocal::kShortNames[iKind]);
}

bool VehicleEnum::IsMobileVehicle(int32_t iKind) {
  return iKind == kVehicle_Tank || iKind == kVehicle_Helicopter || iKind == kVehicle_Mech ||
         iKind == kVehicle_BrumballCar;
}
bool VehicleEnum::IsDrivingVehicle(int32_t iKind) { return iKind == kVehicle_Tank || iKind == kVehicle_BrumballCar; }
bool VehicleEnum::IsFlyingVehicle(int32_t iKind) { return iKind == kVehicle_Helicopter; }
bool VehicleEnum::IsWalkingVehicle(int32_t iKind) { return iKind == kVehicle_Mech; }
bool VehicleEnum::IsJumpingVehicle(int32_t iKind) {
  return iKind == kVehicle_Tank || iKind == kVehicle_Mech || iKind == kVehicle_BrumballCar;
}
bool VehicleEnum::IsGroundVehicle(int32_t iKind) {
  return iKind == kVehicle_Tank || iKind == kVehicle_Mech || iKind == kVehicle_BrumballCar;
}
bool VehicleEnum::NeedsClearAreaAbove(int32_t iKind) {
  return VehicleEnumLocal::IsKind(iKind) && (iKind == kVehicle_Helicopter || iKind == kVehicle_Mech);
}
