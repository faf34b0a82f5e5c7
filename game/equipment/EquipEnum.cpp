/*
 * Answers questions about an equipment id from one constant table whose row index is the id. Most
 * lookups first swap the bazooka and grenade ids for their reward variants. Rules and data follow
 * the two turn flags kept here, while icon, prompt and shown name follow the weapon panel's team
 * when there is one. Name lookup goes the other way, through a trie built on first use. The
 * caverns setting and the description come from the EquipData trees, whose GetDatum calls back
 * into GetSubstitutedID, so those trees must be loaded before these two can give more than their
 * fallback.
 */
#include "game/equipment/EquipEnum.h"

#include <cstring>

#include "game/app/GuiTextLib.h"
#include "game/equipment/EquipData.h"
#include "game/frontend/WeaponPanelTeam.h"
#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XTrie.h"

namespace EquipEnumTable {

using EquipEnum::kNoPanelSlot;

// A row is found by its position alone; nothing compares it with an id, so inserting or moving a
// row shifts the meaning of the ids after it. The table is sized by kEquip_Max, and a missing row
// at the end would compile as zeros with a null name.
struct Row {
  // More than a label: EquipData::Load builds the script path from it, the panel's text key
  // contains it and FindEquipID searches for it. Renaming a row therefore means renaming its
  // script file and its text key too.
  const char* m_pszName;
  uint32_t m_uGadget;
  // Zero means no payload. The number does not lead back to one equipment: Mine (16) and
  // MineStrike (84) both use 19.
  uint32_t m_uPayload;
  // A set of kFlag_ bits that may be combined, as in 0x49 for BarbecuedSheep, which is 0x40, 0x08
  // and 0x01 together.
  uint32_t m_uFlags;
  uint16_t m_uIcon;
  uint16_t m_uDelayedIcon;
  uint16_t m_uUnavailableIcon;
  // Not the id: the two agree up to 24, then NinjaRope (25) has slot 30 and SheepOnARope (30) has
  // slot 25. Rows that are not on the panel hold kNoPanelSlot.
  uint16_t m_uPanelSlot;
  // Bit n stands for vehicle type n: 0x001 allows type 0 alone, 0x3FE allows types 1 to 9.
  uint32_t m_uVehicleMask;
};

// Name, gadget, payload, flags, icon, delayed icon, unavailable icon, panel
// slot, vehicle mask; by id.
// clang-format off
constexpr Row kRows[EquipEnum::kEquip_Max] = {
    {"Bazooka", 1, 1, 0x01, 29, 2015, 2018, 0, 0x001},  // 0
    {"Grenade", 1, 2, 0x01, 41, 2058, 2062, 1, 0x001},  // 1
    {"ClusterBomb", 1, 4, 0x01, 33, 2031, 2034, 2, 0x001},  // 2
    {"BananaBomb", 1, 6, 0x01, 27, 2008, 2010, 3, 0x001},  // 3
    {"HolyHandGrenade", 1, 3, 0x01, 42, 2063, 2065, 4, 0x001},  // 4
    {"Shotgun", 11, 0, 0x01, 54, 2100, 2103, 5, 0x001},  // 5
    {"Uzi", 11, 0, 0x01, 58, 2115, 2118, 6, 0x001},  // 6
    {"JetPack", 5, 0, 0x02, 44, 2069, 2071, 7, 0x001},  // 7
    {"Parachute", 7, 0, 0x02, 49, 2085, 2087, 8, 0x001},  // 8
    {"SentryGun", 2, 25, 0x01, 51, 2093, 2095, 9, 0x001},  // 9
    {"FirePunch", 9, 0, 0x01, 39, 2051, 2053, 10, 0x001},  // 10
    {"BaseballBat", 8, 0, 0x01, 28, 2011, 2014, 11, 0x001},  // 11
    {"Prod", 8, 0, 0x01, 50, 2088, 2091, 12, 0x001},  // 12
    {"Electromagnet", 18, 29, 0x02, 38, 2049, 2048, 13, 0x001},  // 13
    {"Girder", 19, 0, 0x02, 40, 2055, 2057, 14, 0x001},  // 14
    {"Dynamite", 2, 10, 0x01, 37, 2042, 2044, 15, 0x001},  // 15
    {"Mine", 2, 19, 0x01, 45, 2073, 2074, 16, 0x001},  // 16
    {"Sheep", 2, 11, 0x41, 52, 2098, 2099, 17, 0x001},  // 17
    {"SuperSheep", 2, 12, 0x41, 55, 2107, 2108, 18, 0x001},  // 18
    {"OldLady", 2, 13, 0x41, 47, 2079, 2081, 19, 0x001},  // 19
    {"AirStrike", 3, 16, 0x01, 6, 2000, 2003, 20, 0x001},  // 20
    {"BunkerBuster", 3, 23, 0x01, 31, 2024, 2027, 21, 0x001},  // 21
    {"HomingMissile", 4, 17, 0x01, 43, 2066, 2068, 22, 0x001},  // 22
    {"Donkey", 3, 18, 0x01, 36, 2039, 2041, 23, 0x001},  // 23
    {"Ragnavor", 17, 24, 0x01, 26, 2004, 2006, 24, 0x001},  // 24
    {"NinjaRope", 6, 0, 0x02, 46, 2075, 2078, 30, 0x001},  // 25
    {"BlowTorch", 10, 0, 0x02, 30, 2020, 2023, 31, 0x001},  // 26
    {"Teleport", 16, 0, 0x02, 56, 2110, 2112, 32, 0x001},  // 27
    {"ZarnSelect", 14, 0, 0x02, 59, 2119, 2121, 33, 0x3FE},  // 28
    {"SkipGo", 13, 0, 0x02, 60, 2104, 2106, 34, 0x3FE},  // 29
    {"SheepOnARope", 2, 28, 0x41, 53, 2096, 2097, 25, 0x001},  // 30
    {"CarpetBomb", 3, 27, 0x01, 32, 2028, 2030, 26, 0x001},  // 31
    {"DodgyPhoneBattery", 1, 30, 0x01, 35, 2036, 2038, 27, 0x001},  // 32
    {"UnwantedPresent", 1, 26, 0x01, 57, 2113, 2114, 28, 0x001},  // 33
    {"VEVEvivud", 20, 0, 0x01, 48, 2082, 2084, 29, 0x001},  // 34
    {"Nothing", 0, 0, 0x00, 0, 0, 0, kNoPanelSlot, 0x3FE},  // 35
    {"GoldenBazooka", 1, 75, 0x81, 402, 0, 477, kNoPanelSlot, 0x001},  // 36
    {"SilverGrenade", 1, 76, 0x81, 415, 0, 498, kNoPanelSlot, 0x001},  // 37
    {"Skunk", 2, 14, 0x00, 6, 0, 0, kNoPanelSlot, 0x001},  // 38
    {"Poison", 0, 15, 0x00, 6, 0, 0, kNoPanelSlot, 0x001},  // 39
    {"FlameThrower", 1, 20, 0x00, 6, 0, 0, kNoPanelSlot, 0x001},  // 40
    {"Mortar", 1, 8, 0x00, 6, 0, 0, kNoPanelSlot, 0x001},  // 41
    {"ClusterFragment", 0, 5, 0x00, 36, 0, 0, kNoPanelSlot, 0x001},  // 42
    {"BananaFragment", 0, 7, 0x00, 30, 0, 0, kNoPanelSlot, 0x001},  // 43
    {"MortarFragment", 0, 9, 0x00, 6, 0, 0, kNoPanelSlot, 0x001},  // 44
    {"KX7Bazooka", 0, 63, 0x00, 6, 0, 0, kNoPanelSlot, 0x001},  // 45
    {"OilBarrel", 0, 21, 0x00, 6, 0, 0, kNoPanelSlot, 0x001},  // 46
    {"OilFire", 0, 22, 0x00, 6, 0, 0, kNoPanelSlot, 0x001},  // 47
    {"Target", 0, 31, 0x00, 6, 0, 0, kNoPanelSlot, 0x001},  // 48
    {"FuriousProd", 8, 0, 0x09, 422, 2089, 510, kNoPanelSlot, 0x001},  // 49
    {"CombatParachute", 7, 0, 0x0A, 164, 2086, 509, kNoPanelSlot, 0x001},  // 50
    {"Minigun", 11, 0, 0x09, 430, 2116, 524, kNoPanelSlot, 0x001},  // 51
    {"BazookaPie", 1, 32, 0x09, 153, 2016, 476, kNoPanelSlot, 0x001},  // 52
    {"GasGrenade", 1, 33, 0x09, 161, 2059, 496, kNoPanelSlot, 0x001},  // 53
    {"ClusterBombMk2", 1, 34, 0x09, 157, 2032, 484, kNoPanelSlot, 0x001},  // 54
    {"ClusterFragmentMk2", 0, 35, 0x08, 36, 0, 0, kNoPanelSlot, 0x001},  // 55
    {"ZarnSelectAdv", 14, 0, 0x0A, 166, 2120, 526, kNoPanelSlot, 0x001},  // 56
    {"JetPackDropTank", 22, 0, 0x0A, 163, 2070, 501, kNoPanelSlot, 0x001},  // 57
    {"MegaPunch", 9, 0, 0x09, 412, 2052, 493, kNoPanelSlot, 0x001},  // 58
    {"FullBlowTorch", 10, 0, 0x0A, 155, 2021, 479, kNoPanelSlot, 0x001},  // 59
    {"AlloyBaseballBat", 8, 0, 0x09, 152, 2012, 474, kNoPanelSlot, 0x001},  // 60
    {"TripleBarrelShotgun", 11, 0, 0x09, 165, 2101, 518, kNoPanelSlot, 0x001},  // 61
    {"DemonStrike", 3, 36, 0x09, 151, 2001, 71, kNoPanelSlot, 0x001},  // 62
    {"PoisonedDynamite", 2, 37, 0x09, 159, 2043, 488, kNoPanelSlot, 0x001},  // 63
    {"BarbecuedSheep", 2, 38, 0x49, 154, 2019, 478, kNoPanelSlot, 0x001},  // 64
    {"HomingClustile", 4, 39, 0x09, 162, 2067, 500, kNoPanelSlot, 0x001},  // 65
    {"AngryDonkey", 3, 40, 0x09, 158, 2040, 487, kNoPanelSlot, 0x001},  // 66
    {"SuperFlatulenceSheep", 2, 41, 0x49, 160, 2054, 494, kNoPanelSlot, 0x001},  // 67
    {"TripleBunkerBuster", 3, 59, 0x09, 404, 2025, 481, kNoPanelSlot, 0x001},  // 68
    {"StinkingCarpetBomb", 3, 42, 0x09, 156, 2029, 483, kNoPanelSlot, 0x001},  // 69
    {"ChargedDodgyPhoneBattery", 1, 43, 0x09, 407, 2037, 486, kNoPanelSlot, 0x001},  // 70
    {"NinjaRopePro", 6, 0, 0x0A, 418, 2076, 505, kNoPanelSlot, 0x001},  // 71
    {"SheepOnALongRope", 2, 44, 0x49, 584, 585, 586, kNoPanelSlot, 0x001},  // 72
    {"SuperBananaBomb", 1, 45, 0x09, 400, 2009, 473, kNoPanelSlot, 0x001},  // 73
    {"SuperBananaFragment", 0, 46, 0x08, 27, 0, 0, kNoPanelSlot, 0x001},  // 74
    {"HolyMineGrenade", 1, 47, 0x09, 416, 2064, 499, kNoPanelSlot, 0x001},  // 75
    {"TankMine", 2, 48, 0x09, 428, 2109, 521, kNoPanelSlot, 0x001},  // 76
    {"IndustrialElectromagnet", 18, 49, 0x0A, 410, 2047, 490, kNoPanelSlot, 0x001},  // 77
    {"SafeTeleport", 16, 0, 0x0A, 429, 2111, 522, kNoPanelSlot, 0x001},  // 78
    {"AgileOldLady", 2, 50, 0x49, 420, 2080, 92, kNoPanelSlot, 0x001},  // 79
    {"Rozeveradur", 17, 51, 0x09, 398, 2005, 471, kNoPanelSlot, 0x001},  // 80
    {"ReallyUnwantedPresent", 1, 52, 0x09, 512, 513, 514, kNoPanelSlot, 0x001},  // 81
    {"DADOVADidadu", 20, 0, 0x09, 421, 2083, 507, kNoPanelSlot, 0x001},  // 82
    {"StickyGrenade", 1, 53, 0x09, 414, 2060, 497, kNoPanelSlot, 0x001},  // 83
    {"MineStrike", 3, 19, 0x09, 397, 2002, 94, kNoPanelSlot, 0x001},  // 84
    {"DoubleProd", 8, 0, 0x09, 423, 2090, 511, kNoPanelSlot, 0x001},  // 85
    {"LaserUzi", 1, 54, 0x09, 431, 2117, 525, kNoPanelSlot, 0x001},  // 86
    {"Balloon", 21, 0, 0x09, 399, 2007, 472, kNoPanelSlot, 0x001},  // 87
    {"DelayedClusterBomb", 1, 55, 0x09, 406, 2033, 485, kNoPanelSlot, 0x001},  // 88
    {"DelayedClusterFragment", 0, 56, 0x08, 157, 0, 0, kNoPanelSlot, 0x001},  // 89
    {"EasyMode", 6, 0, 0x09, 419, 2077, 506, kNoPanelSlot, 0x001},  // 90
    {"SentryGunLite", 1, 57, 0x09, 425, 2092, 516, kNoPanelSlot, 0x001},  // 91
    {"FlamingBaseballBat", 8, 0, 0x09, 401, 2013, 475, kNoPanelSlot, 0x001},  // 92
    {"LaserSightedShotgun", 11, 0, 0x09, 426, 2102, 519, kNoPanelSlot, 0x001},  // 93
    {"MegaBunkerBuster", 3, 58, 0x09, 405, 2026, 482, kNoPanelSlot, 0x001},  // 94
    {"ElectricSheep", 2, 60, 0x49, 408, 2045, 489, kNoPanelSlot, 0x001},  // 95
    {"ElectricSheepBolt", 0, 61, 0x08, 154, 0, 0, kNoPanelSlot, 0x001},  // 96
    {"TunnelKit", 10, 0, 0x0A, 403, 2022, 480, kNoPanelSlot, 0x001},  // 97
    {"GirderGirth", 19, 0, 0x0A, 413, 2056, 495, kNoPanelSlot, 0x001},  // 98
    {"KX7SentryGun", 2, 62, 0x09, 580, 581, 582, kNoPanelSlot, 0x001},  // 99
    {"MingVase", 2, 64, 0x09, 529, 530, 504, kNoPanelSlot, 0x001},  // 100
    {"MingVaseFragment", 0, 65, 0x08, 37, 0, 0, kNoPanelSlot, 0x001},  // 101
    {"SheepLauncher", 1, 72, 0x09, 532, 596, 517, kNoPanelSlot, 0x001},  // 102
    {"Kamikaze", 23, 0, 0x09, 527, 528, 502, kNoPanelSlot, 0x001},  // 103
    {"Minions", 24, 0, 0x09, 531, 533, 508, kNoPanelSlot, 0x001},  // 104
    {"MinionSmall", 0, 66, 0x08, 0, 0, 0, kNoPanelSlot, 0x001},  // 105
    {"MinionSmall2", 0, 67, 0x08, 0, 0, 0, kNoPanelSlot, 0x001},  // 106
    {"MinionBig", 0, 68, 0x08, 0, 0, 0, kNoPanelSlot, 0x001},  // 107
    {"VozuzurUzadir", 3, 0, 0x09, 93, 95, 338, kNoPanelSlot, 0x001},  // 108
    {"VozuzurUzadirBombBlue", 0, 69, 0x08, 0, 0, 0, kNoPanelSlot, 0x001},  // 109
    {"VozuzurUzadirBombRed", 0, 70, 0x08, 0, 0, 0, kNoPanelSlot, 0x001},  // 110
    {"VozuzurUzadirBombWhite", 0, 71, 0x08, 0, 0, 0, kNoPanelSlot, 0x001},  // 111
    {"TurkeyBomb", 1, 73, 0x09, 534, 535, 523, kNoPanelSlot, 0x001},  // 112
    {"GoatOnARope", 2, 74, 0x49, 588, 589, 590, kNoPanelSlot, 0x001},  // 113
    {"TankGun", 1, 77, 0x04, 6, 0, 0, kNoPanelSlot, 0x3FE},  // 114
    {"HelicopterGun", 1, 78, 0x04, 6, 0, 0, kNoPanelSlot, 0x3FE},  // 115
    {"MechSlam", 15, 0, 0x04, 6, 0, 0, kNoPanelSlot, 0x3FE},  // 116
    {"BrumballCarFlip", 9, 0, 0x04, 6, 0, 0, kNoPanelSlot, 0x3FE},  // 117
    {"TankDrill", 10, 0, 0x04, 6, 0, 0, kNoPanelSlot, 0x3FE},  // 118
    {"MachineGun", 11, 0, 0x04, 6, 0, 0, kNoPanelSlot, 0x3FE},  // 119
    {"StaticMortarGun", 1, 79, 0x20, 6, 0, 0, kNoPanelSlot, 0x3FE},  // 120
    {"StaticMortarFragment", 0, 80, 0x00, 6, 0, 0, kNoPanelSlot, 0x3FE},  // 121
    {"StaticSniperGun", 11, 0, 0x20, 6, 0, 0, kNoPanelSlot, 0x3FE},  // 122
    {"StaticFlameThrower", 1, 81, 0x20, 6, 0, 0, kNoPanelSlot, 0x3FE},  // 123
    {"StaticMachineGun", 11, 0, 0x20, 6, 0, 0, kNoPanelSlot, 0x3FE},  // 124
    {"StaticDubstepGun", 12, 0, 0x20, 6, 0, 0, kNoPanelSlot, 0x3FE},  // 125
};
// clang-format on

// The name lookup's start-up value: 126 empty pairs and an empty trie,
// filled by the first FindEquipID.
struct EquipNameMapping {
  // The trie reads its key from here through EquipNameMappingName, so it must be set before the
  // mapping is inserted and stay unchanged afterwards.
  XString m_Name;
  int32_t m_Id = 0;
};
struct EquipNameMappingName {
  const char* operator()(const EquipNameMapping& m) const { return m.m_Name.c_str(); }
};
// The trie is handed the addresses of these elements and gives them back from Find, so the array
// has to stay in place as long as the trie is used.
EquipNameMapping g_aNameMappings[EquipEnum::kEquip_Max];
XTrie<EquipNameMapping, EquipNameMappingName> g_NameTrie;
bool g_bNamesBuilt = false;

// The turn's reward state. Both flags change only through the setters below and act on
// GetSubstitutedID and FindEquipID, and through the former on EquipData::GetDatum.
bool g_bRewardBazooka = false;
bool g_bRewardGrenade = false;

// True for a table row; reports any other id.
inline bool CheckRow(int32_t id) {
  // One unsigned comparison covers both ends of the range: -1 turns into 4294967295 and fails just
  // as 126 does.
  if (static_cast<uint32_t>(id) < static_cast<uint32_t>(EquipEnum::kEquip_Max)) [[likely]]
    return true;
  // Execution goes on after the report, so callers need a fallback value of their own for a false
  // result.
  QebAssertFailed("EquipEnum", __LINE__, "(0 <= EquipID) && (EquipID < kEquip_Max)");
  return false;
}

// The turn's substitution, then the row; null (reported) outside the table.
const Row* SubstitutedRow(int32_t id) {
  // Substituting before the check is fine because ids other than the bazooka's and grenade's pass
  // through unchanged, so a bad id still reaches CheckRow. With the bazooka reward on, id 0 yields
  // row 36.
  id = EquipEnum::GetSubstitutedID(id);
  return CheckRow(id) ? &kRows[id] : nullptr;
}
// For callers that have already substituted, or that must see the id's own row even while a reward
// is active.
const Row* PlainRow(int32_t id) { return CheckRow(id) ? &kRows[id] : nullptr; }

// The presentation's substitution: by the weapon panel's team while the
// panel shows another team than the turn's.
int32_t PanelSubstitutedID(int32_t id) {
  const int32_t iTeam = WeaponPanelTeam::Get();
  // Without a live match or a panel team the turn's flags decide. The match is asked about a team
  // only past this line.
  if (!MatchSpec::IsAlive() || iTeam == -1) return EquipEnum::GetSubstitutedID(id);
  // From here the turn's flags play no part: if the panel's team has no bazooka reward, id 0 stays
  // 0 even while the turn's team has one.
  if (id == EquipEnum::kEquip_Bazooka && MatchSpec::TeamUsesRewardBazooka(static_cast<uint32_t>(iTeam)))
    return EquipEnum::kEquip_GoldenBazooka;
  if (id == EquipEnum::kEquip_Grenade && MatchSpec::TeamUsesRewardGrenade(static_cast<uint32_t>(iTeam)))
    return EquipEnum::kEquip_SilverGrenade;
  return id;
}

// One common bit is enough. The flags are those of the substituted row, so with the bazooka reward
// on, id 0 is tested against 0x81 instead of 0x01. An id outside the table is reported and has no
// flags.
bool HasFlag(int32_t id, uint32_t uFlag) {
  const Row* pRow = SubstitutedRow(id);
  return pRow != nullptr && (pRow->m_uFlags & uFlag) != 0;
}

void BuildNames() {
  for (int32_t i = 0; i < EquipEnum::kEquip_Max; ++i) {
    // The name has to be in place before the insert below, since the trie takes its key from the
    // mapping.
    g_aNameMappings[i].m_Name = kRows[i].m_pszName;
    g_aNameMappings[i].m_Id = i;
    g_NameTrie.Insert(&g_aNameMappings[i]);
  }
  // Keeps later lookups from inserting the same 126 mappings again.
  g_bNamesBuilt = true;
}

}  // namespace EquipEnumTable

namespace EquipEnum {

using EquipEnumTable::kRows;

// Neither substitutes nor reports. EquipData::Load relies on the plain name: with a substitution
// here, an active bazooka reward would make it read GoldenBazooka.txt for id 0. The pointer refers
// to a constant string, so callers may keep it and must not free it.
const char* GetEquipName(int32_t id) {
  if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(kEquip_Max)) return "[unknown equip]";
  return kRows[id].m_pszName;
}

uint32_t GetGadgetType(int32_t id) {
  const EquipEnumTable::Row* pRow = EquipEnumTable::SubstitutedRow(id);
  return pRow != nullptr ? pRow->m_uGadget : kGadget_Null;
}

// Zero has two sources, a row without payload and a reported id outside the table. The bazooka's
// id gives 1, or 75 while its reward is active.
uint32_t GetPayloadID(int32_t id) {
  const EquipEnumTable::Row* pRow = EquipEnumTable::SubstitutedRow(id);
  return pRow != nullptr ? pRow->m_uPayload : 0;
}

bool HasPayload(int32_t id) { return GetPayloadID(id) != 0; }
bool IsWeapon(int32_t id) { return EquipEnumTable::HasFlag(id, kFlag_Weapon); }
bool IsUtility(int32_t id) { return EquipEnumTable::HasFlag(id, kFlag_Utility); }
bool IsCraftedVariant(int32_t id) { return EquipEnumTable::HasFlag(id, kFlag_Crafted); }
bool IsAnimal(int32_t id) { return EquipEnumTable::HasFlag(id, kFlag_Animal); }

bool IsRewardWeapon(int32_t id) {
  // The question is about what the id stands for this turn, so the plain bazooka id is judged by
  // the golden bazooka's row while that reward is on.
  id = GetSubstitutedID(id);
  // Reported like every other accessor: a hostile id never indexes the table.
  return EquipEnumTable::CheckRow(id) && (kRows[id].m_uFlags & kFlag_Reward) != 0;
}

// The one icon that follows the panel's team: id 0 shows icon 29, or 402 when that team has the
// bazooka reward. PlainRow is used because a second substitution by the turn's flags could undo
// the panel's choice.
uint16_t GetIconResourceID(int32_t id) {
  const EquipEnumTable::Row* pRow = EquipEnumTable::PlainRow(EquipEnumTable::PanelSubstitutedID(id));
  return pRow != nullptr ? pRow->m_uIcon : 0;
}

// Uses the id's own row on purpose of the data: the two reward rows hold 0 here, so substituting
// would turn the bazooka's 2015 into no icon.
uint16_t GetDelayedIconResourceID(int32_t id) {
  const EquipEnumTable::Row* pRow = EquipEnumTable::PlainRow(id);
  return pRow != nullptr ? pRow->m_uDelayedIcon : 0;
}

uint16_t GetUnavailableIconResourceID(int32_t id) {
  const EquipEnumTable::Row* pRow = EquipEnumTable::PlainRow(id);
  return pRow != nullptr ? pRow->m_uUnavailableIcon : 0;
}

// Must not substitute: the reward rows have kNoPanelSlot, so an active reward would take the
// bazooka out of slot 0.
uint16_t GetPanelSlot(int32_t id) {
  const EquipEnumTable::Row* pRow = EquipEnumTable::PlainRow(id);
  return pRow != nullptr ? pRow->m_uPanelSlot : kNoPanelSlot;
}

bool IsUsableInVehicleType(int32_t id, int32_t vehicleType) {
  if (!EquipEnumTable::CheckRow(id)) return false;
  // The mask keeps the shift below 32, as a larger one is undefined for a 32-bit value. SkipGo in
  // type 3 gives 0x3FE >> 3 = 0x7F, whose lowest bit is set, so it is usable; in type 0 the lowest
  // bit of 0x3FE is clear. Type -1 tests bit 31, which no row sets.
  return ((kRows[id].m_uVehicleMask >> (static_cast<uint32_t>(vehicleType) & 31u)) & 1u) != 0;
}

// Does not report, so it suits testing an id that may be out of range. The "Nothing" entry is
// refused although it has a row, which makes this stricter than CheckRow.
bool IsValidEquip(int32_t id) { return id >= 0 && id < kEquip_Max && id != kEquip_Nothing; }

// Works on the id as given; substitution could not change the answer, since it only touches the
// bazooka and the grenade.
bool IsTurnControl(int32_t id) {
  if (!EquipEnumTable::CheckRow(id)) return false;
  return id == kEquip_ZarnSelect || id == kEquip_SkipGo || id == kEquip_ZarnSelectAdv;
}

// Applying it twice gives the same result as once, because the reward ids themselves come back
// unchanged. There is no range check: a bad id is returned as it came and is left to the caller.
int32_t GetSubstitutedID(int32_t id) {
  if (id == kEquip_Bazooka && EquipEnumTable::g_bRewardBazooka) return kEquip_GoldenBazooka;
  if (id == kEquip_Grenade && EquipEnumTable::g_bRewardGrenade) return kEquip_SilverGrenade;
  return id;
}

// Ignores whether the reward is active. A result equal to the argument means that the id has no
// variant to switch to.
int32_t GetRewardVariant(int32_t id) {
  if (id == kEquip_Bazooka) return kEquip_GoldenBazooka;
  if (id == kEquip_Grenade) return kEquip_SilverGrenade;
  return id;
}

bool IsEnabledInCaverns(int32_t id) {
  // Unlike the other yes-or-no queries, this one answers true for an id outside the table.
  // Checking here also keeps GetDatum from reporting the same id a second time.
  if (!EquipEnumTable::CheckRow(GetSubstitutedID(id))) return true;
  bool bEnabled = true;
  // GetDatum substitutes by itself, so the id is passed on as received. A null tree, as before
  // loading, leaves the equipment enabled.
  const QebScript::Datum* pData = EquipData::GetDatum(id);
  if (pData == nullptr) return bEnabled;
  const HRESULT Result = QebScript::ToBool(pData, "EnableInCaverns", bEnabled);
  if (FAILED(Result)) QebAssertFailed("EquipEnum", __LINE__, "XSUCCEEDED(Result)");
  return bEnabled;
}

// Returns kEquip_Max for a null or unknown name. That value is one past the last row, so callers
// must compare against it before using the result as an id.
int32_t FindEquipID(const char* pszName) {
  if (pszName == nullptr) return kEquip_Max;
  if (!EquipEnumTable::g_bNamesBuilt) EquipEnumTable::BuildNames();
  // The name is swapped before the search, so while the bazooka reward is active "Bazooka" finds
  // 36 and GetEquipName of the result is "GoldenBazooka", not the name asked for.
  if (EquipEnumTable::g_bRewardBazooka && std::strcmp(pszName, "Bazooka") == 0) pszName = "GoldenBazooka";
  if (EquipEnumTable::g_bRewardGrenade && std::strcmp(pszName, "Grenade") == 0) pszName = "SilverGrenade";
  EquipEnumTable::EquipNameMapping* pFound = nullptr;
  // Find signals success with zero.
  if (EquipEnumTable::g_NameTrie.Find(pszName, pFound) != 0 || pFound == nullptr) return kEquip_Max;
  return pFound->m_Id;
}

XString GetPromptTextKey(int32_t id) {
  id = EquipEnumTable::PanelSubstitutedID(id);
  XString key;
  // An id outside the table is not reported but written into the key, so it becomes visible
  // wherever the key is shown. Id 0 normally gives "Gui.WeaponPanel.Bazooka.Prompt".
  if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(kEquip_Max))
    key.Format("ERROR:Unknown equip ID <%d>", id);
  else
    key.Format("Gui.WeaponPanel.%s.Prompt", kRows[id].m_pszName);
  return key;
}

XString GetDisplayName(int32_t id) {
  id = EquipEnumTable::PanelSubstitutedID(id);
  if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(kEquip_Max)) return XString("[unknown equip]");
  XString key;
  key.Format("Gui.WeaponPanel.%s.Prompt", kRows[id].m_pszName);
  XString text = GuiTextLib::GetText(key.c_str());
  // A text equal to its own key counts as not found; the table's name is then shown in place of
  // the raw key.
  if (std::strcmp(text.c_str(), key.c_str()) == 0) return XString(kRows[id].m_pszName);
  return text;
}

const char* GetShownEquipName(int32_t id) { return GetEquipName(EquipEnumTable::PanelSubstitutedID(id)); }

XString GetDescription(int32_t id) {
  // The result of each path below that finds no description key.
  XString text("** EQUIP DESCRIPTION NOT FOUND ADD ME IN TWEAK FILES **");
  // Checked before the substitution, which maps table ids only to table ids, so the id stays in
  // range for GetDatum.
  if (!EquipEnumTable::CheckRow(id)) return text;
  id = EquipEnumTable::PanelSubstitutedID(id);
  const QebScript::Datum* pData = EquipData::GetDatum(id);
  if (pData == nullptr) {
    QebAssertFailed("EquipEnum", __LINE__, "pData != NULL");
    return text;
  }
  const QebScript::Datum* pIngredients = pData->FindChild("Ingredients");
  const char* pszKey = nullptr;
  // The order of the tests matters: the key is looked at only after the read succeeded, and its
  // first character only once it is known not to be null. An equipment without ingredients or key
  // keeps the placeholder silently, whereas a missing tree is reported.
  if (pIngredients != nullptr && SUCCEEDED(QebScript::AsText(pIngredients, "?DescriptionLong", pszKey)) &&
      pszKey != nullptr && pszKey[0] != 0)
    text = GuiTextLib::GetText(pszKey);
  return text;
}

// Takes effect from the next lookup on. A tree already fetched with EquipData::GetDatum is still
// the one chosen under the old setting, so it has to be fetched again after a change.
void SetRewardBazookaActive(bool bActive) { EquipEnumTable::g_bRewardBazooka = bActive; }
void SetRewardGrenadeActive(bool bActive) { EquipEnumTable::g_bRewardGrenade = bActive; }
bool IsRewardBazookaActive() { return EquipEnumTable::g_bRewardBazooka; }
bool IsRewardGrenadeActive() { return EquipEnumTable::g_bRewardGrenade; }

}  // namespace EquipEnum

// Decided by the flags, not by the vehicle mask: rows 114 to 125 all have mask 0x3FE, yet 114 to
// 119 carry flag 0x04, the static guns among the rest 0x20, and StaticMortarFragment (121) none.
bool EquipIsVehicleWeapon(int32_t id) { return EquipEnumTable::HasFlag(id, EquipEnum::kFlag_VehicleWeapon); }
bool EquipIsStaticGun(int32_t id) { return EquipEnumTable::HasFlag(id, EquipEnum::kFlag_StaticGun); }
