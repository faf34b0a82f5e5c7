// The data fields of the front end's weapon pages: the weapons and
// utilities a team can have, each one's name, icon, ingredient description
// and the number of each ingredient kind crafting it takes, how many the
// user has crafted, and the base icon and pre-order picture of crafted
// variants.
#pragma once

#include <cstdint>

class cNDS_Query;
class cVI2_CBRegistry;
namespace QebScript {
class Datum;
}

namespace NDSInterface_weapon_ingredients {

inline constexpr uint16_t kFieldWeaponList = 0x17B;
inline constexpr uint16_t kFieldWeaponName = 0x17C;
inline constexpr uint16_t kFieldWeaponIcon = 0x17D;
inline constexpr uint16_t kFieldWeaponIngredientsDescription = 0x17E;
inline constexpr uint16_t kFieldIngredientTearsOfAZarn = 0x17F;
inline constexpr uint16_t kFieldIngredientTumpysSpecialSauce = 0x180;
inline constexpr uint16_t kFieldIngredientBananaBombSeeds = 0x181;
inline constexpr uint16_t kFieldIngredientStickyDonkeyPaste = 0x182;
inline constexpr uint16_t kFieldWeaponContextA = 0x183;
inline constexpr uint16_t kFieldWeaponContextB = 0x184;
inline constexpr uint16_t kFieldCraftedWeaponCount = 0x185;
inline constexpr uint16_t kFieldWeaponBaseIcon = 0x221;
inline constexpr uint16_t kFieldWeaponPreOrderPicture = 0x222;

// The list considers the ids below this.
inline constexpr int32_t kListedIds = 114;

int NDSPRIMER_WeaponList(cNDS_Query* pQuery);
int NDSPRIMER_WeaponName(cNDS_Query* pQuery);
int NDSPRIMER_WeaponIcon(cNDS_Query* pQuery);
int NDSPRIMER_WeaponIngredientsDescription(cNDS_Query* pQuery);
int NDSPRIMER_IngredientTearsOfAZarn(cNDS_Query* pQuery);
int NDSPRIMER_IngredientTumpysSpecialSauce(cNDS_Query* pQuery);
int NDSPRIMER_IngredientBananaBombSeeds(cNDS_Query* pQuery);
int NDSPRIMER_IngredientStickyDonkeyPaste(cNDS_Query* pQuery);
int NDSPRIMER_WeaponContextA(cNDS_Query* pQuery);
int NDSPRIMER_WeaponContextB(cNDS_Query* pQuery);
int NDSPRIMER_CraftedWeaponCount(cNDS_Query* pQuery);
int NDSPRIMER_WeaponBaseIcon(cNDS_Query* pQuery);
int NDSPRIMER_WeaponPreOrderPicture(cNDS_Query* pQuery);

// The primary user's "CraftedWeaponCount" section of the save data; null
// while the save data keeps none (the user's count then shows blank).
using CraftedSectionSource = const QebScript::Datum* (*)();
void SetCraftedSectionSource(CraftedSectionSource pfnSource);
// The count under "e<id>" of the section, with the count of the id's
// reward substitute added (0 for a missing key).
uint32_t CraftedCount(const QebScript::Datum& section, int32_t iEquip);

bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_weapon_ingredients
