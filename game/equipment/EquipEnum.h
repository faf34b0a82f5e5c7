// The equipment table: every piece of equipment a creature can hold, fire
// or trigger, by equipment id (its row, 0 to 125), with the gadget kind that
// serves it, the payload kind it launches, its flags, weapon-panel icons and
// slot, and the vehicles it may be used in.
//
// The reward substitution: while the turn's reward flags are set, ids 0 and
// 1 (Bazooka, Grenade) are read as 36 and 37 (GoldenBazooka, SilverGrenade)
// by the accessors that substitute. Ids reach these accessors from replays
// and peers: an id outside 0..125 is reported and answered with the
// fallback (false, 0, no slot), never read from the table.
#pragma once

#include <cstdint>

#include "qeb/xbase/XString.h"

namespace EquipEnum {

enum EquipID : int32_t {
  kEquip_Bazooka = 0,
  kEquip_Grenade = 1,
  kEquip_ClusterBomb = 2,
  kEquip_BananaBomb = 3,
  kEquip_HolyHandGrenade = 4,
  kEquip_Shotgun = 5,
  kEquip_Uzi = 6,
  kEquip_JetPack = 7,
  kEquip_Parachute = 8,
  kEquip_SentryGun = 9,
  kEquip_FirePunch = 10,
  kEquip_BaseballBat = 11,
  kEquip_Prod = 12,
  kEquip_Electromagnet = 13,
  kEquip_Girder = 14,
  kEquip_Dynamite = 15,
  kEquip_Mine = 16,
  kEquip_Sheep = 17,
  kEquip_SuperSheep = 18,
  kEquip_OldLady = 19,
  kEquip_AirStrike = 20,
  kEquip_BunkerBuster = 21,
  kEquip_HomingMissile = 22,
  kEquip_Donkey = 23,
  kEquip_Ragnavor = 24,
  kEquip_NinjaRope = 25,
  kEquip_BlowTorch = 26,
  kEquip_Teleport = 27,
  kEquip_ZarnSelect = 28,
  kEquip_SkipGo = 29,
  kEquip_SheepOnARope = 30,
  kEquip_CarpetBomb = 31,
  kEquip_DodgyPhoneBattery = 32,
  kEquip_UnwantedPresent = 33,
  kEquip_VEVEvivud = 34,
  kEquip_Nothing = 35,
  kEquip_GoldenBazooka = 36,
  kEquip_SilverGrenade = 37,
  kEquip_Skunk = 38,
  kEquip_Poison = 39,
  kEquip_FlameThrower = 40,
  kEquip_Mortar = 41,
  kEquip_ClusterFragment = 42,
  kEquip_BananaFragment = 43,
  kEquip_MortarFragment = 44,
  kEquip_KX7Bazooka = 45,
  kEquip_OilBarrel = 46,
  kEquip_OilFire = 47,
  kEquip_Target = 48,
  kEquip_FuriousProd = 49,
  kEquip_CombatParachute = 50,
  kEquip_Minigun = 51,
  kEquip_BazookaPie = 52,
  kEquip_GasGrenade = 53,
  kEquip_ClusterBombMk2 = 54,
  kEquip_ClusterFragmentMk2 = 55,
  kEquip_ZarnSelectAdv = 56,
  kEquip_JetPackDropTank = 57,
  kEquip_MegaPunch = 58,
  kEquip_FullBlowTorch = 59,
  kEquip_AlloyBaseballBat = 60,
  kEquip_TripleBarrelShotgun = 61,
  kEquip_DemonStrike = 62,
  kEquip_PoisonedDynamite = 63,
  kEquip_BarbecuedSheep = 64,
  kEquip_HomingClustile = 65,
  kEquip_AngryDonkey = 66,
  kEquip_SuperFlatulenceSheep = 67,
  kEquip_TripleBunkerBuster = 68,
  kEquip_StinkingCarpetBomb = 69,
  kEquip_ChargedDodgyPhoneBattery = 70,
  kEquip_NinjaRopePro = 71,
  kEquip_SheepOnALongRope = 72,
  kEquip_SuperBananaBomb = 73,
  kEquip_SuperBananaFragment = 74,
  kEquip_HolyMineGrenade = 75,
  kEquip_TankMine = 76,
  kEquip_IndustrialElectromagnet = 77,
  kEquip_SafeTeleport = 78,
  kEquip_AgileOldLady = 79,
  kEquip_Rozeveradur = 80,
  kEquip_ReallyUnwantedPresent = 81,
  kEquip_DADOVADidadu = 82,
  kEquip_StickyGrenade = 83,
  kEquip_MineStrike = 84,
  kEquip_DoubleProd = 85,
  kEquip_LaserUzi = 86,
  kEquip_Balloon = 87,
  kEquip_DelayedClusterBomb = 88,
  kEquip_DelayedClusterFragment = 89,
  kEquip_EasyMode = 90,
  kEquip_SentryGunLite = 91,
  kEquip_FlamingBaseballBat = 92,
  kEquip_LaserSightedShotgun = 93,
  kEquip_MegaBunkerBuster = 94,
  kEquip_ElectricSheep = 95,
  kEquip_ElectricSheepBolt = 96,
  kEquip_TunnelKit = 97,
  kEquip_GirderGirth = 98,
  kEquip_KX7SentryGun = 99,
  kEquip_MingVase = 100,
  kEquip_MingVaseFragment = 101,
  kEquip_SheepLauncher = 102,
  kEquip_Kamikaze = 103,
  kEquip_Minions = 104,
  kEquip_MinionSmall = 105,
  kEquip_MinionSmall2 = 106,
  kEquip_MinionBig = 107,
  kEquip_VozuzurUzadir = 108,
  kEquip_VozuzurUzadirBombBlue = 109,
  kEquip_VozuzurUzadirBombRed = 110,
  kEquip_VozuzurUzadirBombWhite = 111,
  kEquip_TurkeyBomb = 112,
  kEquip_GoatOnARope = 113,
  kEquip_TankGun = 114,
  kEquip_HelicopterGun = 115,
  kEquip_MechSlam = 116,
  kEquip_BrumballCarFlip = 117,
  kEquip_TankDrill = 118,
  kEquip_MachineGun = 119,
  kEquip_StaticMortarGun = 120,
  kEquip_StaticMortarFragment = 121,
  kEquip_StaticSniperGun = 122,
  kEquip_StaticFlameThrower = 123,
  kEquip_StaticMachineGun = 124,
  kEquip_StaticDubstepGun = 125,
  kEquip_Max = 126,
};
// Ids 0 to 34 name the per-equipment blocks of a scheme and the entries of
// a match's equipment lists.
inline constexpr int32_t kEquip_NumSchemeEquip = 35;

// The gadget kinds that serve equipment (the gadget manager makes one of each).
enum GadgetID : uint32_t {
  kGadget_Null = 0,
  kGadget_DirectFire = 11,
  kGadget_TimedDirectFire = 12,
  kGadget_Max = 26,
};

inline constexpr uint16_t kNoPanelSlot = 10000;
inline constexpr uint32_t kFlag_Weapon = 0x01;
inline constexpr uint32_t kFlag_Utility = 0x02;
inline constexpr uint32_t kFlag_VehicleWeapon = 0x04;
inline constexpr uint32_t kFlag_Crafted = 0x08;
inline constexpr uint32_t kFlag_StaticGun = 0x20;
inline constexpr uint32_t kFlag_Animal = 0x40;
inline constexpr uint32_t kFlag_Reward = 0x80;

// The row's name; "[unknown equip]" outside 0..125.
const char* GetEquipName(int32_t id);

// These substitute the reward ids first.
uint32_t GetGadgetType(int32_t id);
uint32_t GetPayloadID(int32_t id);
bool HasPayload(int32_t id);
bool IsWeapon(int32_t id);
bool IsUtility(int32_t id);
bool IsCraftedVariant(int32_t id);
bool IsAnimal(int32_t id);
bool IsRewardWeapon(int32_t id);
// Substitutes by the weapon panel's team while it shows another team.
uint16_t GetIconResourceID(int32_t id);

// These read the row as it stands.
uint16_t GetDelayedIconResourceID(int32_t id);
uint16_t GetUnavailableIconResourceID(int32_t id);
uint16_t GetPanelSlot(int32_t id);
// The vehicle mask's bit of the vehicle type (modulo 32).
bool IsUsableInVehicleType(int32_t id, int32_t vehicleType);
// 0..125 except kEquip_Nothing.
bool IsValidEquip(int32_t id);
// ZarnSelect, SkipGo and ZarnSelectAdv.
bool IsTurnControl(int32_t id);
// The id after the turn's reward substitution.
int32_t GetSubstitutedID(int32_t id);
// 36 for 0, 37 for 1, else the id, whatever the flags.
int32_t GetRewardVariant(int32_t id);
// "EnableInCaverns" of the equipment's data; true without it.
bool IsEnabledInCaverns(int32_t id);

// The id of the name: letter case ignored, space and the punctuation of the
// name alphabet count as one symbol; kEquip_Max when none matches. The
// exact names "Bazooka" and "Grenade" find the reward rows while the turn's
// flags are set.
int32_t FindEquipID(const char* pszName);

// "Gui.WeaponPanel.<name>.Prompt"; "ERROR:Unknown equip ID <id>" outside
// the table. These three substitute by the weapon panel's team.
XString GetPromptTextKey(int32_t id);
// The localised prompt text, or the row's name when there is none.
XString GetDisplayName(int32_t id);
// The row's name of the equipment GetDisplayName shows for the id (after
// the same substitution): what logs name, never translated.
const char* GetShownEquipName(int32_t id);
// The localised "?DescriptionLong" of the data's "Ingredients" block.
XString GetDescription(int32_t id);

// The turn's reward flags (the turn logic sets them at each turn start).
void SetRewardBazookaActive(bool bActive);
void SetRewardGrenadeActive(bool bActive);
bool IsRewardBazookaActive();
bool IsRewardGrenadeActive();

}  // namespace EquipEnum

// Flag readers the table names outside the module's namespace.
bool EquipIsVehicleWeapon(int32_t id);
bool EquipIsStaticGun(int32_t id);
