#include "game/equipment/EquipEnum.h"

#include <cstring>

namespace {

// The equipment table, in id order.
const char* const kEquipNames[EquipEnum::kEquip_Max] = {
    "Bazooka", "Grenade", "ClusterBomb", "BananaBomb", "HolyHandGrenade", "Shotgun",
    "Uzi", "JetPack", "Parachute", "SentryGun", "FirePunch", "BaseballBat",
    "Prod", "Electromagnet", "Girder", "Dynamite", "Mine", "Sheep",
    "SuperSheep", "OldLady", "AirStrike", "BunkerBuster", "HomingMissile", "Donkey",
    "Ragnavor", "NinjaRope", "BlowTorch", "Teleport", "ZarnSelect", "SkipGo",
    "SheepOnARope", "CarpetBomb", "DodgyPhoneBattery", "UnwantedPresent", "VEVEvivud", "Nothing",
    "GoldenBazooka", "SilverGrenade", "Skunk", "Poison", "FlameThrower", "Mortar",
    "ClusterFragment", "BananaFragment", "MortarFragment", "KX7Bazooka", "OilBarrel", "OilFire",
    "Target", "FuriousProd", "CombatParachute", "Minigun", "BazookaPie", "GasGrenade",
    "ClusterBombMk2", "ClusterFragmentMk2", "ZarnSelectAdv", "JetPackDropTank", "MegaPunch", "FullBlowTorch",
    "AlloyBaseballBat", "TripleBarrelShotgun", "DemonStrike", "PoisonedDynamite", "BarbecuedSheep", "HomingClustile",
    "AngryDonkey", "SuperFlatulenceSheep", "TripleBunkerBuster", "StinkingCarpetBomb", "ChargedDodgyPhoneBattery", "NinjaRopePro",
    "SheepOnALongRope", "SuperBananaBomb", "SuperBananaFragment", "HolyMineGrenade", "TankMine", "IndustrialElectromagnet",
    "SafeTeleport", "AgileOldLady", "Rozeveradur", "ReallyUnwantedPresent", "DADOVADidadu", "StickyGrenade",
    "MineStrike", "DoubleProd", "LaserUzi", "Balloon", "DelayedClusterBomb", "DelayedClusterFragment",
    "EasyMode", "SentryGunLite", "FlamingBaseballBat", "LaserSightedShotgun", "MegaBunkerBuster", "ElectricSheep",
    "ElectricSheepBolt", "TunnelKit", "GirderGirth", "KX7SentryGun", "MingVase", "MingVaseFragment",
    "SheepLauncher", "Kamikaze", "Minions", "MinionSmall", "MinionSmall2", "MinionBig",
    "VozuzurUzadir", "VozuzurUzadirBombBlue", "VozuzurUzadirBombRed", "VozuzurUzadirBombWhite", "TurkeyBomb", "GoatOnARope",
    "TankGun", "HelicopterGun", "MechSlam", "BrumballCarFlip", "TankDrill", "MachineGun",
    "StaticMortarGun", "StaticMortarFragment", "StaticSniperGun", "StaticFlameThrower", "StaticMachineGun", "StaticDubstepGun",
};

}  // namespace

namespace EquipEnum {

const char* GetEquipName(int32_t nEquipId) {
  if (static_cast<uint32_t>(nEquipId) >= static_cast<uint32_t>(kEquip_Max)) return "[unknown equip]";
  return kEquipNames[nEquipId];
}

int32_t FindEquipID(const char* pszName) {
  if (!pszName) return kEquip_Max;
  for (int32_t i = 0; i < kEquip_Max; ++i)
    if (std::strcmp(kEquipNames[i], pszName) == 0) return i;
  return kEquip_Max;
}

}  // namespace EquipEnum
