#include "game/uicallbacks/nds_scheme.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_scheme {

int NDSPRIMER_SchemeList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeActionDone(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeListEntry(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeTurnTime(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeRoundTimer(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeRetreatTime(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeRopeRetreatTime(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeHotseatTime(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeZarnHealth(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfRounds(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeEnableZarnSelect(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeTeleportIn(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeArtilleryMode(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeFallDamage(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeGirderRestriction(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeJetpackFuel(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeRopeSwings(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeIndestructibleLand(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeReplays(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfMines(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeDudMines(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeMineFuse(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfOilDrums(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfSentryGuns(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfVehicles(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfStaticGuns(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeStub0021(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfAntiTankMines(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeBlankText(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  return 1;
}

int NDSPRIMER_SchemeWeaponPercentage(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeUtilityPercentage(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeHealthPercentage(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeCraftPercentage(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeVehiclePercentage(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeHealthValue(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeCraftValue(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeWeaponAmmo(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeWeaponDelay(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeStub002D(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeWeaponCanDrop(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeStub002F(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeTurnTimeList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeRoundTimerList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfRoundsList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeRetreatTimeList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeHotseatTimeList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeRopeRetreatTimeList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeZarnHealthList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeEnableZarnSelectList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeTeleportInList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeArtilleryModeList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeFallDamageList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeGirderRestrictionList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeJetpackFuelList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeRopeSwingsList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeIndestructibleLandList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeReplaysList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfMinesList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeDudMinesList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeMineFuseList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfOilDrumsList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfElectromagnetsList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfSentryGunsList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfVehiclesList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfStaticGunsList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfAntiTankMinesList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeStub0116(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeWeaponPercentageList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeUtilityPercentageList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeHealthPercentageList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeCraftPercentageList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeVehiclePercentageList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeHealthValueList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeCraftValueList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeWeaponAmmoList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeWeaponDelayList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeWeaponCanDropList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_CurrentSchemeName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DeleteCurrentScheme(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfElectromagnets(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeCraftingEnabledList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeStartingSpecialSauceList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeStartingDonkeyPasteList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeStartingBananaBombSeedsList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeStartingTearsOfAZarnList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeCraftingEnabled(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeStartingSpecialSauce(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeStartingDonkeyPaste(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeStartingBananaBombSeeds(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeStartingTearsOfAZarn(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_CurrentSchemeNameRaw(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeContext(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeClearExtraText(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_CurrentSchemeNameEvent14(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RevertCurrentScheme(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeListEntryName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SaveSchemeAs(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RenameScheme(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SaveScheme(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SaveNewScheme(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[100] = {
    {&NDSPRIMER_SchemeList, kFieldSchemeList},
    {&NDSPRIMER_SchemeActionDone, kFieldSchemeActionDone},
    {&NDSPRIMER_SchemeListEntry, kFieldSchemeListEntry},
    {&NDSPRIMER_SchemeTurnTime, kFieldSchemeTurnTime},
    {&NDSPRIMER_SchemeRoundTimer, kFieldSchemeRoundTimer},
    {&NDSPRIMER_SchemeRetreatTime, kFieldSchemeRetreatTime},
    {&NDSPRIMER_SchemeRopeRetreatTime, kFieldSchemeRopeRetreatTime},
    {&NDSPRIMER_SchemeHotseatTime, kFieldSchemeHotseatTime},
    {&NDSPRIMER_SchemeZarnHealth, kFieldSchemeZarnHealth},
    {&NDSPRIMER_SchemeNumberOfRounds, kFieldSchemeNumberOfRounds},
    {&NDSPRIMER_SchemeEnableZarnSelect, kFieldSchemeEnableZarnSelect},
    {&NDSPRIMER_SchemeTeleportIn, kFieldSchemeTeleportIn},
    {&NDSPRIMER_SchemeArtilleryMode, kFieldSchemeArtilleryMode},
    {&NDSPRIMER_SchemeFallDamage, kFieldSchemeFallDamage},
    {&NDSPRIMER_SchemeGirderRestriction, kFieldSchemeGirderRestriction},
    {&NDSPRIMER_SchemeJetpackFuel, kFieldSchemeJetpackFuel},
    {&NDSPRIMER_SchemeRopeSwings, kFieldSchemeRopeSwings},
    {&NDSPRIMER_SchemeIndestructibleLand, kFieldSchemeIndestructibleLand},
    {&NDSPRIMER_SchemeReplays, kFieldSchemeReplays},
    {&NDSPRIMER_SchemeNumberOfMines, kFieldSchemeNumberOfMines},
    {&NDSPRIMER_SchemeDudMines, kFieldSchemeDudMines},
    {&NDSPRIMER_SchemeMineFuse, kFieldSchemeMineFuse},
    {&NDSPRIMER_SchemeNumberOfOilDrums, kFieldSchemeNumberOfOilDrums},
    {&NDSPRIMER_SchemeNumberOfSentryGuns, kFieldSchemeNumberOfSentryGuns},
    {&NDSPRIMER_SchemeNumberOfVehicles, kFieldSchemeNumberOfVehicles},
    {&NDSPRIMER_SchemeNumberOfStaticGuns, kFieldSchemeNumberOfStaticGuns},
    {&NDSPRIMER_SchemeStub0021, kFieldSchemeStub0021},
    {&NDSPRIMER_SchemeNumberOfAntiTankMines, kFieldSchemeNumberOfAntiTankMines},
    {&NDSPRIMER_SchemeBlankText, kFieldSchemeBlankText},
    {&NDSPRIMER_SchemeWeaponPercentage, kFieldSchemeWeaponPercentage},
    {&NDSPRIMER_SchemeUtilityPercentage, kFieldSchemeUtilityPercentage},
    {&NDSPRIMER_SchemeHealthPercentage, kFieldSchemeHealthPercentage},
    {&NDSPRIMER_SchemeCraftPercentage, kFieldSchemeCraftPercentage},
    {&NDSPRIMER_SchemeVehiclePercentage, kFieldSchemeVehiclePercentage},
    {&NDSPRIMER_SchemeHealthValue, kFieldSchemeHealthValue},
    {&NDSPRIMER_SchemeCraftValue, kFieldSchemeCraftValue},
    {&NDSPRIMER_SchemeWeaponAmmo, kFieldSchemeWeaponAmmo},
    {&NDSPRIMER_SchemeWeaponDelay, kFieldSchemeWeaponDelay},
    {&NDSPRIMER_SchemeStub002D, kFieldSchemeStub002D},
    {&NDSPRIMER_SchemeWeaponCanDrop, kFieldSchemeWeaponCanDrop},
    {&NDSPRIMER_SchemeStub002F, kFieldSchemeStub002F},
    {&NDSPRIMER_SchemeTurnTimeList, kFieldSchemeTurnTimeList},
    {&NDSPRIMER_SchemeRoundTimerList, kFieldSchemeRoundTimerList},
    {&NDSPRIMER_SchemeNumberOfRoundsList, kFieldSchemeNumberOfRoundsList},
    {&NDSPRIMER_SchemeRetreatTimeList, kFieldSchemeRetreatTimeList},
    {&NDSPRIMER_SchemeHotseatTimeList, kFieldSchemeHotseatTimeList},
    {&NDSPRIMER_SchemeRopeRetreatTimeList, kFieldSchemeRopeRetreatTimeList},
    {&NDSPRIMER_SchemeZarnHealthList, kFieldSchemeZarnHealthList},
    {&NDSPRIMER_SchemeEnableZarnSelectList, kFieldSchemeEnableZarnSelectList},
    {&NDSPRIMER_SchemeTeleportInList, kFieldSchemeTeleportInList},
    {&NDSPRIMER_SchemeArtilleryModeList, kFieldSchemeArtilleryModeList},
    {&NDSPRIMER_SchemeFallDamageList, kFieldSchemeFallDamageList},
    {&NDSPRIMER_SchemeGirderRestrictionList, kFieldSchemeGirderRestrictionList},
    {&NDSPRIMER_SchemeJetpackFuelList, kFieldSchemeJetpackFuelList},
    {&NDSPRIMER_SchemeRopeSwingsList, kFieldSchemeRopeSwingsList},
    {&NDSPRIMER_SchemeIndestructibleLandList, kFieldSchemeIndestructibleLandList},
    {&NDSPRIMER_SchemeReplaysList, kFieldSchemeReplaysList},
    {&NDSPRIMER_SchemeNumberOfMinesList, kFieldSchemeNumberOfMinesList},
    {&NDSPRIMER_SchemeDudMinesList, kFieldSchemeDudMinesList},
    {&NDSPRIMER_SchemeMineFuseList, kFieldSchemeMineFuseList},
    {&NDSPRIMER_SchemeNumberOfOilDrumsList, kFieldSchemeNumberOfOilDrumsList},
    {&NDSPRIMER_SchemeNumberOfElectromagnetsList, kFieldSchemeNumberOfElectromagnetsList},
    {&NDSPRIMER_SchemeNumberOfSentryGunsList, kFieldSchemeNumberOfSentryGunsList},
    {&NDSPRIMER_SchemeNumberOfVehiclesList, kFieldSchemeNumberOfVehiclesList},
    {&NDSPRIMER_SchemeNumberOfStaticGunsList, kFieldSchemeNumberOfStaticGunsList},
    {&NDSPRIMER_SchemeNumberOfAntiTankMinesList, kFieldSchemeNumberOfAntiTankMinesList},
    {&NDSPRIMER_SchemeStub0116, kFieldSchemeStub0116},
    {&NDSPRIMER_SchemeWeaponPercentageList, kFieldSchemeWeaponPercentageList},
    {&NDSPRIMER_SchemeUtilityPercentageList, kFieldSchemeUtilityPercentageList},
    {&NDSPRIMER_SchemeHealthPercentageList, kFieldSchemeHealthPercentageList},
    {&NDSPRIMER_SchemeCraftPercentageList, kFieldSchemeCraftPercentageList},
    {&NDSPRIMER_SchemeVehiclePercentageList, kFieldSchemeVehiclePercentageList},
    {&NDSPRIMER_SchemeHealthValueList, kFieldSchemeHealthValueList},
    {&NDSPRIMER_SchemeCraftValueList, kFieldSchemeCraftValueList},
    {&NDSPRIMER_SchemeWeaponAmmoList, kFieldSchemeWeaponAmmoList},
    {&NDSPRIMER_SchemeWeaponDelayList, kFieldSchemeWeaponDelayList},
    {&NDSPRIMER_SchemeWeaponCanDropList, kFieldSchemeWeaponCanDropList},
    {&NDSPRIMER_CurrentSchemeName, kFieldCurrentSchemeName},
    {&NDSPRIMER_DeleteCurrentScheme, kFieldDeleteCurrentScheme},
    {&NDSPRIMER_SchemeNumberOfElectromagnets, kFieldSchemeNumberOfElectromagnets},
    {&NDSPRIMER_SchemeCraftingEnabledList, kFieldSchemeCraftingEnabledList},
    {&NDSPRIMER_SchemeStartingSpecialSauceList, kFieldSchemeStartingSpecialSauceList},
    {&NDSPRIMER_SchemeStartingDonkeyPasteList, kFieldSchemeStartingDonkeyPasteList},
    {&NDSPRIMER_SchemeStartingBananaBombSeedsList, kFieldSchemeStartingBananaBombSeedsList},
    {&NDSPRIMER_SchemeStartingTearsOfAZarnList, kFieldSchemeStartingTearsOfAZarnList},
    {&NDSPRIMER_SchemeCraftingEnabled, kFieldSchemeCraftingEnabled},
    {&NDSPRIMER_SchemeStartingSpecialSauce, kFieldSchemeStartingSpecialSauce},
    {&NDSPRIMER_SchemeStartingDonkeyPaste, kFieldSchemeStartingDonkeyPaste},
    {&NDSPRIMER_SchemeStartingBananaBombSeeds, kFieldSchemeStartingBananaBombSeeds},
    {&NDSPRIMER_SchemeStartingTearsOfAZarn, kFieldSchemeStartingTearsOfAZarn},
    {&NDSPRIMER_CurrentSchemeNameRaw, kFieldCurrentSchemeNameRaw},
    {&NDSPRIMER_SchemeContext, kFieldSchemeContext},
    {&NDSPRIMER_SchemeClearExtraText, kFieldSchemeClearExtraText},
    {&NDSPRIMER_CurrentSchemeNameEvent14, kFieldCurrentSchemeNameEvent14},
    {&NDSPRIMER_RevertCurrentScheme, kFieldRevertCurrentScheme},
    {&NDSPRIMER_SchemeListEntryName, kFieldSchemeListEntryName},
    {&NDSPRIMER_SaveSchemeAs, kFieldSaveSchemeAs},
    {&NDSPRIMER_RenameScheme, kFieldRenameScheme},
    {&NDSPRIMER_SaveScheme, kFieldSaveScheme},
    {&NDSPRIMER_SaveNewScheme, kFieldSaveNewScheme},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_scheme
