// nds_random_landscape_settings: the primers of the random landscape's
// settings in the lobby: theme, land type, size, features and seed, over
// the UI cache's pending rules. Served: the theme and land type lists and
// choices (a new theme keeps the land type of the same title), the size and
// buildings lists and choices (a cavern template has the largest size
// only), the seed text and the seed entry (a typed seed the decoder refuses
// is answered with the entry's event 10 and changes nothing), the generate
// action and the always-on field; and the user-made levels the player is
// subscribed to (the workshop's items of the level kind, at their places):
// their list, each one's title, a choice (the lobby's option 55 takes its
// item id and its preview picture is loaded) and that picture; and the
// current theme's picture.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_random_landscape_settings {

inline constexpr uint16_t kFieldRLGThemeList = 0x15E;
int NDSPRIMER_RLGThemeList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGTheme = 0x15F;
int NDSPRIMER_RLGTheme(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGLandTypeList = 0x160;
int NDSPRIMER_RLGLandTypeList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGLandType = 0x161;
int NDSPRIMER_RLGLandType(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGSizeList = 0x162;
int NDSPRIMER_RLGSizeList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGSize = 0x163;
int NDSPRIMER_RLGSize(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGBuildingsList = 0x164;
int NDSPRIMER_RLGBuildingsList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGBuildings = 0x165;
int NDSPRIMER_RLGBuildings(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGSeedText = 0x166;
int NDSPRIMER_RLGSeedText(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGGenerate = 0x167;
int NDSPRIMER_RLGGenerate(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGThemePicture = 0x1AE;
int NDSPRIMER_RLGThemePicture(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGSeedEntry = 0x1D9;
int NDSPRIMER_RLGSeedEntry(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGAlwaysOn = 0x228;
int NDSPRIMER_RLGAlwaysOn(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGUserLevelList = 0x272;
int NDSPRIMER_RLGUserLevelList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGUserLevel = 0x273;
int NDSPRIMER_RLGUserLevel(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGUserLevelPicture = 0x27B;
int NDSPRIMER_RLGUserLevelPicture(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRLGUserLevelChoice = 0x27C;
int NDSPRIMER_RLGUserLevelChoice(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[17];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_random_landscape_settings
