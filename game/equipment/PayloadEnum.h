// The payload kinds: what equipment fires, drops or places into the world.
// The equipment table gives each equipment its kind, the payload manager
// keeps a pool per kind, and equipment data names chained payloads by the
// kinds' names ("kPayload_" and the kind).
#pragma once

#include <cstdint>

namespace PayloadEnum {

enum PayloadID : int32_t {
  kPayload_None = 0,
  kPayload_Bazooka = 1,
  kPayload_Grenade = 2,
  kPayload_HolyHandGrenade = 3,
  kPayload_ClusterBomb = 4,
  kPayload_ClusterFragment = 5,
  kPayload_BananaBomb = 6,
  kPayload_BananaFragment = 7,
  kPayload_Mortar = 8,
  kPayload_MortarFragment = 9,
  kPayload_Dynamite = 10,
  kPayload_Sheep = 11,
  kPayload_SuperSheep = 12,
  kPayload_OldLady = 13,
  kPayload_Skunk = 14,
  kPayload_Poison = 15,
  kPayload_AirStrike = 16,
  kPayload_HomingMissile = 17,
  kPayload_Donkey = 18,
  kPayload_Mine = 19,
  kPayload_FlameThrower = 20,
  kPayload_OilBarrel = 21,
  kPayload_OilFire = 22,
  kPayload_BunkerBuster = 23,
  kPayload_Ragnavor = 24,
  kPayload_SentryGun = 25,
  kPayload_UnwantedPresent = 26,
  kPayload_CarpetBomb = 27,
  kPayload_SheepOnARope = 28,
  kPayload_Electromagnet = 29,
  kPayload_DodgyPhoneBattery = 30,
  kPayload_Target = 31,
  kPayload_BazookaPie = 32,
  kPayload_GasGrenade = 33,
  kPayload_ClusterBombMk2 = 34,
  kPayload_ClusterFragmentMk2 = 35,
  kPayload_DemonStrike = 36,
  kPayload_PoisonedDynamite = 37,
  kPayload_BarbecuedSheep = 38,
  kPayload_HomingClustile = 39,
  kPayload_AngryDonkey = 40,
  kPayload_SuperFlatulenceSheep = 41,
  kPayload_StinkingCarpetBomb = 42,
  kPayload_ChargedDodgyPhoneBattery = 43,
  kPayload_SheepOnALongRope = 44,
  kPayload_SuperBananaBomb = 45,
  kPayload_SuperBananaFragment = 46,
  kPayload_HolyMineGrenade = 47,
  kPayload_TankMine = 48,
  kPayload_IndustrialElectromagnet = 49,
  kPayload_AgileOldLady = 50,
  kPayload_Rozeveradur = 51,
  kPayload_ReallyUnwantedPresent = 52,
  kPayload_StickyGrenade = 53,
  kPayload_Bullet = 54,
  kPayload_DelayedClusterBomb = 55,
  kPayload_DelayedClusterFragment = 56,
  kPayload_SentryGunLite = 57,
  kPayload_MegaBunkerBuster = 58,
  kPayload_TripleBunkerBuster = 59,
  kPayload_ElectricSheep = 60,
  kPayload_ElectricSheepBolt = 61,
  kPayload_KX7SentryGun = 62,
  kPayload_KX7Bazooka = 63,
  kPayload_MingVase = 64,
  kPayload_MingVaseFragment = 65,
  kPayload_SmallMinion = 66,
  kPayload_SmallMinion2 = 67,
  kPayload_BigMinion = 68,
  kPayload_VozuzurUzadirBombBlue = 69,
  kPayload_VozuzurUzadirBombRed = 70,
  kPayload_VozuzurUzadirBombWhite = 71,
  kPayload_SheepLauncher = 72,
  kPayload_TurkeyBomb = 73,
  kPayload_GoatOnARope = 74,
  kPayload_GoldenBazooka = 75,
  kPayload_SilverGrenade = 76,
  kPayload_TankGun = 77,
  kPayload_HelicopterGun = 78,
  kPayload_StaticMortar = 79,
  kPayload_StaticMortarFragment = 80,
  kPayload_StaticFlameThrower = 81,
  kPayload_Max = 82,
};

// The kind's name for 0..81, "kPayload_Max" for 82; anything else is
// reported and answered with "[unknown payload]".
const char* GetPayloadName(int32_t id);
// The first kind 0..81 whose name matches, letter case ignored (ASCII);
// kPayload_Max when none does.
int32_t FindPayloadID(const char* pszName);

}  // namespace PayloadEnum
