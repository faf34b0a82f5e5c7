// The data fields of the options screens' game settings: the language
// buttons, the two-way switches of the graphics and team options, the
// display mode list and the full-screen switch.
//
// Every switch is a pair: a list field offering its two entries (contexts
// of the settings type 13005, index 2 meaning on, Normal, Filtered or Full
// screen and index 1 off, Simple, Reduced, Not filtered or Windowed) with
// the current one preselected, and a choice field showing an entry's key
// and, on the user's action, storing (index is 2) in the UI cache. The
// options take effect when the options screen applies them; the display
// mode and full-screen choices ask the application for the new display at
// once and keep the previous settings in the cache.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xsogl/XDisplaySettings.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_game_settings {

// The language buttons (English 0, German 4), on the user's action only:
// the choice goes into the game options ("GameLanguage") and the
// application, and the language's file ("bootData:/Language/%s%s.bin")
// replaces the texts; a file that cannot be read or is refused is reported
// and the current language stays. All answer 1.
inline constexpr uint16_t kFieldSelectLanguageEnglish = 0xA2;
inline constexpr uint16_t kFieldSelectLanguageGerman = 0xA3;
int NDSPRIMER_SelectLanguageEnglish(cNDS_Query* pQuery);
int NDSPRIMER_SelectLanguageGerman(cNDS_Query* pQuery);

// The switches: list field, choice field.
inline constexpr uint16_t kFieldRewardGrenadeChoice = 0x1B1;
inline constexpr uint16_t kFieldRewardBazookaChoice = 0x1B2;
inline constexpr uint16_t kFieldRewardGrenadeChoices = 0x1B3;
inline constexpr uint16_t kFieldRewardBazookaChoices = 0x1B4;
inline constexpr uint16_t kFieldWaterQualityChoices = 0x264;
inline constexpr uint16_t kFieldWaterQualityChoice = 0x265;
inline constexpr uint16_t kFieldParticlesChoices = 0x266;
inline constexpr uint16_t kFieldParticlesChoice = 0x267;
inline constexpr uint16_t kFieldTextureFilterChoices = 0x268;
inline constexpr uint16_t kFieldTextureFilterChoice = 0x269;
inline constexpr uint16_t kFieldSkyDetailChoices = 0x26A;
inline constexpr uint16_t kFieldSkyDetailChoice = 0x26B;
inline constexpr uint16_t kFieldAntiAliasingChoices = 0x26C;
inline constexpr uint16_t kFieldAntiAliasingChoice = 0x26D;
inline constexpr uint16_t kFieldDisplayModeList = 0x26E;
inline constexpr uint16_t kFieldDisplayModeChoice = 0x26F;
inline constexpr uint16_t kFieldBloomChoices = 0x270;
inline constexpr uint16_t kFieldBloomChoice = 0x271;
inline constexpr uint16_t kFieldFullScreenChoices = 0x274;
inline constexpr uint16_t kFieldFullScreenChoice = 0x275;
inline constexpr uint16_t kFieldVSyncChoices = 0x277;
inline constexpr uint16_t kFieldVSyncChoice = 0x278;

int NDSPRIMER_RewardGrenadeChoices(cNDS_Query* pQuery);
int NDSPRIMER_RewardGrenadeChoice(cNDS_Query* pQuery);
int NDSPRIMER_RewardBazookaChoices(cNDS_Query* pQuery);
int NDSPRIMER_RewardBazookaChoice(cNDS_Query* pQuery);
int NDSPRIMER_WaterQualityChoices(cNDS_Query* pQuery);
int NDSPRIMER_WaterQualityChoice(cNDS_Query* pQuery);
int NDSPRIMER_ParticlesChoices(cNDS_Query* pQuery);
int NDSPRIMER_ParticlesChoice(cNDS_Query* pQuery);
// The texture filter shows its entries but stores nothing: no texture
// filtering option exists; its list preselects no entry.
int NDSPRIMER_TextureFilterChoices(cNDS_Query* pQuery);
int NDSPRIMER_TextureFilterChoice(cNDS_Query* pQuery);
int NDSPRIMER_SkyDetailChoices(cNDS_Query* pQuery);
int NDSPRIMER_SkyDetailChoice(cNDS_Query* pQuery);
int NDSPRIMER_AntiAliasingChoices(cNDS_Query* pQuery);
int NDSPRIMER_AntiAliasingChoice(cNDS_Query* pQuery);
int NDSPRIMER_BloomChoices(cNDS_Query* pQuery);
int NDSPRIMER_BloomChoice(cNDS_Query* pQuery);
int NDSPRIMER_VSyncChoices(cNDS_Query* pQuery);
int NDSPRIMER_VSyncChoice(cNDS_Query* pQuery);
// Full screen: the current display's flag; a choice that differs keeps the
// current settings in the cache, asks the application for them with the
// new flag and starts the item's "ON USER 1" event. The same choice
// changes nothing.
int NDSPRIMER_FullScreenChoices(cNDS_Query* pQuery);
int NDSPRIMER_FullScreenChoice(cNDS_Query* pQuery);

// One display mode as the render manager lists it.
struct DisplayMode {
  int32_t iWidth = 0;
  int32_t iHeight = 0;
  uint32_t uBits = 0;
  uint32_t uRefresh = 0;
};
// The modes the list offers: at least 17 bits of colour, and at least 1024
// wide or 768 high.
bool IsListedDisplayMode(const DisplayMode& mode);
// The mode has the settings' size, colour depth and refresh rate.
bool IsCurrentDisplayMode(const DisplayMode& mode, const XDisplaySettings& current);
// The render manager's modes in its order; false without a render manager
// (reported as "renderManager").
bool GetDisplayModes(std::vector<DisplayMode>& modes);
// The display mode list: (13005, i + 1) for each listed mode i, the current
// mode preselected; the mode choice shows "%dx%d %dHz" and, on the user's
// action, asks the application for that mode (keeping the current
// settings in the cache and starting the item's "ON USER 1" event) unless
// it is the current one.
int NDSPRIMER_DisplayModeList(cNDS_Query* pQuery);
int NDSPRIMER_DisplayModeChoice(cNDS_Query* pQuery);
// For a switch that another field makes itself (the graphics apply): when
// the running display is not in that full-screen state, the current
// settings are kept in the cache and the query's item (if any) starts its
// "ON USER 1" event, for the confirmation. Whether the state differs.
bool NoteFullScreenSwitch(cNDS_Query* pQuery, bool bFullScreen);
// A stand-in for the render manager's modes and current settings, for a
// program without a display (null: the render manager's again). Neither
// is copied: both must outlive their use.
void SetDisplayModeSource(const std::vector<DisplayMode>* pModes, const XDisplaySettings* pCurrent);

bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_game_settings
