// nds_scheme: the primers of the scheme screens: every option of the edited
// scheme, its value lists, the scheme list and the scheme's naming and saving.
// The option pairs (a list of an option's allowed values that selects the
// current scheme's value, and an entry field that names each value and
// writes the user's choice into the current scheme and the lobby's option
// tables), the three per-weapon pairs, the scheme list and the actions that
// choose, save, save as new, rename, revert and delete a scheme. The
// actions answer by starting an event of the asking item: 9 done, 10 an
// empty or invalid name (or a game scheme's own name), 12 a name in use,
// 13 the player's scheme limit reached.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

// Only pointers to the query and a reference to the registry appear below, so these forward
// declarations are enough here; a source file that reads a query's members must include the full
// class itself.
class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_scheme {

// Each constant is the 16-bit field index under which the primer declared right after it is
// registered. The two travel together as one NDS_PrimerRow, function first and index second, so
// every primer here has to keep the signature int(cNDS_Query*) to fit the table. The constants are
// inline, so all source files that include this header share one definition of each.
inline constexpr uint16_t kFieldSchemeList = 0x6;
int NDSPRIMER_SchemeList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeActionDone = 0x7;
int NDSPRIMER_SchemeActionDone(cNDS_Query* pQuery);
// Index 0x8 is a different field from kFieldSchemeListEntryName at 0x227, although both concern an
// entry of the scheme list. Data that names one of them does not reach the other.
inline constexpr uint16_t kFieldSchemeListEntry = 0x8;
int NDSPRIMER_SchemeListEntry(cNDS_Query* pQuery);
// The entry fields of the options start here and their lists start at 0xFD. The distance between
// the two halves of a pair is not constant, so never work out one index from the other. Turn time
// is 0x9 with its list at 0xFD, a distance of 0xF4, while retreat time is 0xB with its list at
// 0x100, a distance of 0xF5.
inline constexpr uint16_t kFieldSchemeTurnTime = 0x9;
int NDSPRIMER_SchemeTurnTime(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeRoundTimer = 0xA;
int NDSPRIMER_SchemeRoundTimer(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeRetreatTime = 0xB;
int NDSPRIMER_SchemeRetreatTime(cNDS_Query* pQuery);
// Rope retreat time comes before hotseat time here (0xC, 0xD), but their lists stand the other way
// round: hotseat is 0x101 and rope retreat 0x102. Pairing them by position would give each option
// the other's values.
inline constexpr uint16_t kFieldSchemeRopeRetreatTime = 0xC;
int NDSPRIMER_SchemeRopeRetreatTime(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeHotseatTime = 0xD;
int NDSPRIMER_SchemeHotseatTime(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeZarnHealth = 0xE;
int NDSPRIMER_SchemeZarnHealth(cNDS_Query* pQuery);
// The number of rounds follows the health option here, yet its list at 0xFF sits between the round
// timer's and the retreat time's lists. The distance is 0xF0, the smallest among the entry fields
// of this low block.
inline constexpr uint16_t kFieldSchemeNumberOfRounds = 0xF;
int NDSPRIMER_SchemeNumberOfRounds(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeEnableZarnSelect = 0x10;
int NDSPRIMER_SchemeEnableZarnSelect(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeTeleportIn = 0x11;
int NDSPRIMER_SchemeTeleportIn(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeArtilleryMode = 0x12;
int NDSPRIMER_SchemeArtilleryMode(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeFallDamage = 0x13;
int NDSPRIMER_SchemeFallDamage(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeGirderRestriction = 0x14;
int NDSPRIMER_SchemeGirderRestriction(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeJetpackFuel = 0x15;
int NDSPRIMER_SchemeJetpackFuel(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeRopeSwings = 0x16;
int NDSPRIMER_SchemeRopeSwings(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeIndestructibleLand = 0x17;
int NDSPRIMER_SchemeIndestructibleLand(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeReplays = 0x18;
int NDSPRIMER_SchemeReplays(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeNumberOfMines = 0x19;
int NDSPRIMER_SchemeNumberOfMines(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeDudMines = 0x1A;
int NDSPRIMER_SchemeDudMines(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeMineFuse = 0x1B;
int NDSPRIMER_SchemeMineFuse(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeNumberOfOilDrums = 0x1C;
int NDSPRIMER_SchemeNumberOfOilDrums(cNDS_Query* pQuery);
// The numbering steps from 0x1C to 0x1E. The entry field for electromagnets, whose list at 0x111
// lies between those of the oil drums and the sentry guns, is declared further down at 0x137.
inline constexpr uint16_t kFieldSchemeNumberOfSentryGuns = 0x1E;
int NDSPRIMER_SchemeNumberOfSentryGuns(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeNumberOfVehicles = 0x1F;
int NDSPRIMER_SchemeNumberOfVehicles(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeNumberOfStaticGuns = 0x20;
int NDSPRIMER_SchemeNumberOfStaticGuns(cNDS_Query* pQuery);
// This index lies between the static guns at 0x20 and the anti-tank mines at 0x22 and has no list
// of its own name. Because it takes up a number while the lists run on from 0x114 to 0x115, the
// distance within a pair drops from 0xF4 to 0xF3 after it.
inline constexpr uint16_t kFieldSchemeStub0021 = 0x21;
int NDSPRIMER_SchemeStub0021(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeNumberOfAntiTankMines = 0x22;
int NDSPRIMER_SchemeNumberOfAntiTankMines(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeBlankText = 0x23;
int NDSPRIMER_SchemeBlankText(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeWeaponPercentage = 0x24;
int NDSPRIMER_SchemeWeaponPercentage(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeUtilityPercentage = 0x25;
int NDSPRIMER_SchemeUtilityPercentage(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeHealthPercentage = 0x26;
int NDSPRIMER_SchemeHealthPercentage(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeCraftPercentage = 0x27;
int NDSPRIMER_SchemeCraftPercentage(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeVehiclePercentage = 0x28;
int NDSPRIMER_SchemeVehiclePercentage(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeHealthValue = 0x29;
int NDSPRIMER_SchemeHealthValue(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeCraftValue = 0x2A;
int NDSPRIMER_SchemeCraftValue(cNDS_Query* pQuery);
// Ammo, delay and can-drop are the three per-weapon pairs. Their lists follow one another at
// 0x11E, 0x11F and 0x120, but the entry fields do not: 0x2B and 0x2C are neighbours, and can-drop
// comes only at 0x2E.
inline constexpr uint16_t kFieldSchemeWeaponAmmo = 0x2B;
int NDSPRIMER_SchemeWeaponAmmo(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeWeaponDelay = 0x2C;
int NDSPRIMER_SchemeWeaponDelay(cNDS_Query* pQuery);
// 0x2D separates the delay from the can-drop field, so can-drop at 0x2E and its list at 0x120 are
// 0xF2 apart, where ammo and delay are 0xF3 from theirs.
inline constexpr uint16_t kFieldSchemeStub002D = 0x2D;
int NDSPRIMER_SchemeStub002D(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeWeaponCanDrop = 0x2E;
int NDSPRIMER_SchemeWeaponCanDrop(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeStub002F = 0x2F;
int NDSPRIMER_SchemeStub002F(cNDS_Query* pQuery);
// From here to 0x120 come the value lists. A list and its entry field have to agree on how an
// entry's context encodes a value, since the list hands out the entries and the entry field names
// them and writes the choice. A change to one half of a pair therefore needs the matching change
// in the other.
inline constexpr uint16_t kFieldSchemeTurnTimeList = 0xFD;
int NDSPRIMER_SchemeTurnTimeList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeRoundTimerList = 0xFE;
int NDSPRIMER_SchemeRoundTimerList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeNumberOfRoundsList = 0xFF;
int NDSPRIMER_SchemeNumberOfRoundsList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeRetreatTimeList = 0x100;
int NDSPRIMER_SchemeRetreatTimeList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeHotseatTimeList = 0x101;
int NDSPRIMER_SchemeHotseatTimeList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeRopeRetreatTimeList = 0x102;
int NDSPRIMER_SchemeRopeRetreatTimeList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeZarnHealthList = 0x103;
int NDSPRIMER_SchemeZarnHealthList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeEnableZarnSelectList = 0x104;
int NDSPRIMER_SchemeEnableZarnSelectList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeTeleportInList = 0x105;
int NDSPRIMER_SchemeTeleportInList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeArtilleryModeList = 0x106;
int NDSPRIMER_SchemeArtilleryModeList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeFallDamageList = 0x107;
int NDSPRIMER_SchemeFallDamageList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeGirderRestrictionList = 0x108;
int NDSPRIMER_SchemeGirderRestrictionList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeJetpackFuelList = 0x109;
int NDSPRIMER_SchemeJetpackFuelList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeRopeSwingsList = 0x10A;
int NDSPRIMER_SchemeRopeSwingsList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeIndestructibleLandList = 0x10B;
int NDSPRIMER_SchemeIndestructibleLandList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeReplaysList = 0x10C;
int NDSPRIMER_SchemeReplaysList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeNumberOfMinesList = 0x10D;
int NDSPRIMER_SchemeNumberOfMinesList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeDudMinesList = 0x10E;
int NDSPRIMER_SchemeDudMinesList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeMineFuseList = 0x10F;
int NDSPRIMER_SchemeMineFuseList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeNumberOfOilDrumsList = 0x110;
int NDSPRIMER_SchemeNumberOfOilDrumsList(cNDS_Query* pQuery);
// The entry field of this list is kFieldSchemeNumberOfElectromagnets at 0x137, outside the low
// block that holds the entry fields of the neighbouring lists.
inline constexpr uint16_t kFieldSchemeNumberOfElectromagnetsList = 0x111;
int NDSPRIMER_SchemeNumberOfElectromagnetsList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeNumberOfSentryGunsList = 0x112;
int NDSPRIMER_SchemeNumberOfSentryGunsList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeNumberOfVehiclesList = 0x113;
int NDSPRIMER_SchemeNumberOfVehiclesList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeNumberOfStaticGunsList = 0x114;
int NDSPRIMER_SchemeNumberOfStaticGunsList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeNumberOfAntiTankMinesList = 0x115;
int NDSPRIMER_SchemeNumberOfAntiTankMinesList(cNDS_Query* pQuery);
// 0x116 interrupts the run of lists between the anti-tank mines and the weapon percentage. The
// distance stays 0xF3 on both sides of it, because the blank text at 0x23 takes up a number in the
// entry fields at the same place.
inline constexpr uint16_t kFieldSchemeStub0116 = 0x116;
int NDSPRIMER_SchemeStub0116(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeWeaponPercentageList = 0x117;
int NDSPRIMER_SchemeWeaponPercentageList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeUtilityPercentageList = 0x118;
int NDSPRIMER_SchemeUtilityPercentageList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeHealthPercentageList = 0x119;
int NDSPRIMER_SchemeHealthPercentageList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeCraftPercentageList = 0x11A;
int NDSPRIMER_SchemeCraftPercentageList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeVehiclePercentageList = 0x11B;
int NDSPRIMER_SchemeVehiclePercentageList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeHealthValueList = 0x11C;
int NDSPRIMER_SchemeHealthValueList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeCraftValueList = 0x11D;
int NDSPRIMER_SchemeCraftValueList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeWeaponAmmoList = 0x11E;
int NDSPRIMER_SchemeWeaponAmmoList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeWeaponDelayList = 0x11F;
int NDSPRIMER_SchemeWeaponDelayList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeWeaponCanDropList = 0x120;
int NDSPRIMER_SchemeWeaponCanDropList(cNDS_Query* pQuery);
// The current scheme's name is served by three separate fields: this one, the raw one at 0x1B8 and
// the one at 0x210. Each has its own primer, so a change to how the name is shown has to be
// checked in all three.
inline constexpr uint16_t kFieldCurrentSchemeName = 0x121;
int NDSPRIMER_CurrentSchemeName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDeleteCurrentScheme = 0x122;
int NDSPRIMER_DeleteCurrentScheme(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeNumberOfElectromagnets = 0x137;
int NDSPRIMER_SchemeNumberOfElectromagnets(cNDS_Query* pQuery);
// In the crafting group the order is turned round: the lists take 0x19C to 0x1A0 and their entry
// fields follow at 0x1A1 to 0x1A5. Each entry field is thus its list's index plus 5; for example,
// the list at 0x19E belongs to the field at 0x1A3.
inline constexpr uint16_t kFieldSchemeCraftingEnabledList = 0x19C;
int NDSPRIMER_SchemeCraftingEnabledList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeStartingSpecialSauceList = 0x19D;
int NDSPRIMER_SchemeStartingSpecialSauceList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeStartingDonkeyPasteList = 0x19E;
int NDSPRIMER_SchemeStartingDonkeyPasteList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeStartingBananaBombSeedsList = 0x19F;
int NDSPRIMER_SchemeStartingBananaBombSeedsList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeStartingTearsOfAZarnList = 0x1A0;
int NDSPRIMER_SchemeStartingTearsOfAZarnList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeCraftingEnabled = 0x1A1;
int NDSPRIMER_SchemeCraftingEnabled(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeStartingSpecialSauce = 0x1A2;
int NDSPRIMER_SchemeStartingSpecialSauce(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeStartingDonkeyPaste = 0x1A3;
int NDSPRIMER_SchemeStartingDonkeyPaste(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeStartingBananaBombSeeds = 0x1A4;
int NDSPRIMER_SchemeStartingBananaBombSeeds(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeStartingTearsOfAZarn = 0x1A5;
int NDSPRIMER_SchemeStartingTearsOfAZarn(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldCurrentSchemeNameRaw = 0x1B8;
int NDSPRIMER_CurrentSchemeNameRaw(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeContext = 0x1BF;
int NDSPRIMER_SchemeContext(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeClearExtraText = 0x1C1;
int NDSPRIMER_SchemeClearExtraText(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldCurrentSchemeNameEvent14 = 0x210;
int NDSPRIMER_CurrentSchemeNameEvent14(cNDS_Query* pQuery);
// Reverting stands apart from deleting at 0x122 and from the saving actions at 0x284 to 0x287, so
// the scheme actions cannot be recognised by one range of indices.
inline constexpr uint16_t kFieldRevertCurrentScheme = 0x211;
int NDSPRIMER_RevertCurrentScheme(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSchemeListEntryName = 0x227;
int NDSPRIMER_SchemeListEntryName(cNDS_Query* pQuery);
// Saving under a name, renaming, saving and saving a new scheme are four fields with four primers.
// They close the set: the pairs declared in this header come to 100, the length of kPrimers, so
// adding or removing one means changing that bound and the table's rows as well.
inline constexpr uint16_t kFieldSaveSchemeAs = 0x284;
int NDSPRIMER_SaveSchemeAs(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRenameScheme = 0x285;
int NDSPRIMER_RenameScheme(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSaveScheme = 0x286;
int NDSPRIMER_SaveScheme(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSaveNewScheme = 0x287;
int NDSPRIMER_SaveNewScheme(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[100];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_scheme
