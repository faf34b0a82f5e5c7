/*
 * Translates payload kind numbers to names and names back to numbers through one table indexed by
 * kind. Both directions rely on the table standing in the same order as the enum.
 */
#include "game/equipment/PayloadEnum.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace PayloadEnumNames {

// A name's position is its kind's number, so entry 19 has to be the mine's. A new kind needs its
// name at the place of its enum value; one name too few would leave a null pointer in the last
// entry.
const char* const kNames[PayloadEnum::kPayload_Max] = {
    "kPayload_None",
    "kPayload_Bazooka",
    "kPayload_Grenade",
    "kPayload_HolyHandGrenade",
    "kPayload_ClusterBomb",
    "kPayload_ClusterFragment",
    "kPayload_BananaBomb",
    "kPayload_BananaFragment",
    "kPayload_Mortar",
    "kPayload_MortarFragment",
    "kPayload_Dynamite",
    "kPayload_Sheep",
    "kPayload_SuperSheep",
    "kPayload_OldLady",
    "kPayload_Skunk",
    "kPayload_Poison",
    "kPayload_AirStrike",
    "kPayload_HomingMissile",
    "kPayload_Donkey",
    "kPayload_Mine",
    "kPayload_FlameThrower",
    "kPayload_OilBarrel",
    "kPayload_OilFire",
    "kPayload_BunkerBuster",
    "kPayload_Ragnavor",
    "kPayload_SentryGun",
    "kPayload_UnwantedPresent",
    "kPayload_CarpetBomb",
    "kPayload_SheepOnARope",
    "kPayload_Electromagnet",
    "kPayload_DodgyPhoneBattery",
    "kPayload_Target",
    "kPayload_BazookaPie",
    "kPayload_GasGrenade",
    "kPayload_ClusterBombMk2",
    "kPayload_ClusterFragmentMk2",
    "kPayload_DemonStrike",
    "kPayload_PoisonedDynamite",
    "kPayload_BarbecuedSheep",
    "kPayload_HomingClustile",
    "kPayload_AngryDonkey",
    "kPayload_SuperFlatulenceSheep",
    "kPayload_StinkingCarpetBomb",
    "kPayload_ChargedDodgyPhoneBattery",
    "kPayload_SheepOnALongRope",
    "kPayload_SuperBananaBomb",
    "kPayload_SuperBananaFragment",
    "kPayload_HolyMineGrenade",
    "kPayload_TankMine",
    "kPayload_IndustrialElectromagnet",
    "kPayload_AgileOldLady",
    "kPayload_Rozeveradur",
    "kPayload_ReallyUnwantedPresent",
    "kPayload_StickyGrenade",
    "kPayload_Bullet",
    "kPayload_DelayedClusterBomb",
    "kPayload_DelayedClusterFragment",
    "kPayload_SentryGunLite",
    "kPayload_MegaBunkerBuster",
    "kPayload_TripleBunkerBuster",
    "kPayload_ElectricSheep",
    "kPayload_ElectricSheepBolt",
    "kPayload_KX7SentryGun",
    "kPayload_KX7Bazooka",
    "kPayload_MingVase",
    "kPayload_MingVaseFragment",
    "kPayload_SmallMinion",
    "kPayload_SmallMinion2",
    "kPayload_BigMinion",
    "kPayload_VozuzurUzadirBombBlue",
    "kPayload_VozuzurUzadirBombRed",
    "kPayload_VozuzurUzadirBombWhite",
    "kPayload_SheepLauncher",
    "kPayload_TurkeyBomb",
    "kPayload_GoatOnARope",
    "kPayload_GoldenBazooka",
    "kPayload_SilverGrenade",
    "kPayload_TankGun",
    "kPayload_HelicopterGun",
    "kPayload_StaticMortar",
    "kPayload_StaticMortarFragment",
    "kPayload_StaticFlameThrower",
};

}  // namespace PayloadEnumNames

namespace PayloadEnum {

// Tests both ends of the range before indexing, since the id is signed and may be negative.
const char* GetPayloadName(int32_t id) {
  if (id >= 0 && id < kPayload_Max) return PayloadEnumNames::kNames[id];
  // 82 has no table entry, yet it is the "no match" answer of FindPayloadID, so it can be printed
  // without a report.
  if (id == kPayload_Max) return "kPayload_Max";
  // Reached by negative ids and by 83 upwards; after the report the caller still gets a printable
  // string.
  QebAssertFailed("PayloadEnum", __LINE__, "0");
  return "[unknown payload]";
}

int32_t FindPayloadID(const char* pszName) {
  // A null name counts as no match and never reaches the string compare.
  if (pszName == nullptr) return kPayload_Max;
  // "KPAYLOAD_MINE" fails on entries 0 to 18 and returns 19; plain "Mine" matches nothing, as the
  // whole name is compared.
  for (int32_t i = 0; i < kPayload_Max; ++i)
    if (QebStricmp(PayloadEnumNames::kNames[i], pszName) == 0) return i;
  // One past the last kind, so callers must test for it before using the result as an index.
  return kPayload_Max;
}

}  // namespace PayloadEnum
