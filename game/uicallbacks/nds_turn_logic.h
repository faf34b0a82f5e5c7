// The data fields of the in-match display that follow the turn and the
// round: the turn clock, the hot-seat countdown, the wind, the round clock,
// a team's finishing position, the current team's colour panel and the
// mission's medal times and messages. All of them only read.
#pragma once

#include <cstdint>

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_turn_logic {

inline constexpr uint16_t kFieldTurnTimeSeconds = 0x60;
inline constexpr uint16_t kFieldRoundTime = 0x61;
inline constexpr uint16_t kFieldWindStrength = 0x62;
inline constexpr uint16_t kFieldTurnLogicField63 = 0x63;
inline constexpr uint16_t kFieldHotSeatCountdown = 0x64;
inline constexpr uint16_t kFieldTurnLogicField65 = 0x65;
inline constexpr uint16_t kFieldTeamFinishPosition = 0x66;
inline constexpr uint16_t kFieldMissionMedalIcon = 0xBF;
inline constexpr uint16_t kFieldNextMedalTime = 0xC0;
inline constexpr uint16_t kFieldCurrentMissionTitle = 0xC1;
inline constexpr uint16_t kFieldRoundBronzeMedalPassText = 0xC2;
inline constexpr uint16_t kFieldSecondMedalTime = 0xC3;
inline constexpr uint16_t kFieldFirstMedalTime = 0xC4;
inline constexpr uint16_t kFieldMissionEndMessage = 0x1E9;
inline constexpr uint16_t kFieldCurrentTeamColourPanel = 0x202;

// The medal textures of the UI data: the first medal, the second, and the
// one shown when the round took longer than both.
inline constexpr uint16_t kTextureFirstMedal = 181;
inline constexpr uint16_t kTextureSecondMedal = 184;
inline constexpr uint16_t kTextureNoMedal = 178;
inline constexpr const char* kColourPanelTexture = "HU_TimerPanelTeamColour_01.png";

// Turn clock + 1 in whole seconds, "%02i" ("00" at 0 or less).
int NDSPRIMER_TurnTimeSeconds(cNDS_Query* pQuery);
// The round's elapsed time as "mm:ss.hh".
int NDSPRIMER_RoundTime(cNDS_Query* pQuery);
// Ten times the scaled wind: the value truncated, the text with "%f".
int NDSPRIMER_WindStrength(cNDS_Query* pQuery);
int NDSPRIMER_TurnLogicField63(cNDS_Query* pQuery);
// The hot-seat countdown in the context team's colour; 0 outside the
// hot-seat time.
int NDSPRIMER_HotSeatCountdown(cNDS_Query* pQuery);
int NDSPRIMER_TurnLogicField65(cNDS_Query* pQuery);
// "1." for the first alliance and so on, "-" in a drawn round; only in
// plain matches.
int NDSPRIMER_TeamFinishPosition(cNDS_Query* pQuery);
int NDSPRIMER_MissionMedalIcon(cNDS_Query* pQuery);
int NDSPRIMER_NextMedalTime(cNDS_Query* pQuery);
int NDSPRIMER_CurrentMissionTitle(cNDS_Query* pQuery);
int NDSPRIMER_RoundBronzeMedalPassText(cNDS_Query* pQuery);
int NDSPRIMER_SecondMedalTime(cNDS_Query* pQuery);
int NDSPRIMER_FirstMedalTime(cNDS_Query* pQuery);
int NDSPRIMER_MissionEndMessage(cNDS_Query* pQuery);
// The current team's colour over the timer panel's texture, which is found
// by name once and then kept.
int NDSPRIMER_CurrentTeamColourPanel(cNDS_Query* pQuery);
// Forgets the kept panel texture (a new UI resource set).
void ForgetColourPanelTexture();

// The loaded world's theme's front-end model playing its "Go" round and
// round (the query is left alone for a theme without one, or one the UI
// does not hold); the context is not copied.
inline constexpr uint16_t kFieldThemeStartObject = 0x20B;
int NDSPRIMER_ThemeStartObject(cNDS_Query* pQuery);

bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_turn_logic
