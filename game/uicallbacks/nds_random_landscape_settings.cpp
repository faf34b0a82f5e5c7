#include "game/uicallbacks/nds_random_landscape_settings.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_random_landscape_settings {

int NDSPRIMER_RLGThemeList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGTheme(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGLandTypeList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGLandType(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGSizeList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGSize(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGBuildingsList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGBuildings(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGSeedText(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGGenerate(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGThemePicture(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGSeedEntry(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGAlwaysOn(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGUserLevelList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGUserLevel(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGUserLevelPicture(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RLGUserLevelChoice(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[17] = {
    {&NDSPRIMER_RLGThemeList, kFieldRLGThemeList},
    {&NDSPRIMER_RLGTheme, kFieldRLGTheme},
    {&NDSPRIMER_RLGLandTypeList, kFieldRLGLandTypeList},
    {&NDSPRIMER_RLGLandType, kFieldRLGLandType},
    {&NDSPRIMER_RLGSizeList, kFieldRLGSizeList},
    {&NDSPRIMER_RLGSize, kFieldRLGSize},
    {&NDSPRIMER_RLGBuildingsList, kFieldRLGBuildingsList},
    {&NDSPRIMER_RLGBuildings, kFieldRLGBuildings},
    {&NDSPRIMER_RLGSeedText, kFieldRLGSeedText},
    {&NDSPRIMER_RLGGenerate, kFieldRLGGenerate},
    {&NDSPRIMER_RLGThemePicture, kFieldRLGThemePicture},
    {&NDSPRIMER_RLGSeedEntry, kFieldRLGSeedEntry},
    {&NDSPRIMER_RLGAlwaysOn, kFieldRLGAlwaysOn},
    {&NDSPRIMER_RLGUserLevelList, kFieldRLGUserLevelList},
    {&NDSPRIMER_RLGUserLevel, kFieldRLGUserLevel},
    {&NDSPRIMER_RLGUserLevelPicture, kFieldRLGUserLevelPicture},
    {&NDSPRIMER_RLGUserLevelChoice, kFieldRLGUserLevelChoice},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_random_landscape_settings
