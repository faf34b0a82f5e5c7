// The fields of the lobby of a match on this machine: seating and unseating
// its players (a human player under the primary user's account or a
// computer player, with the next saved team), each player's team, team
// size, colour and AI level, the scheme, the five quick options (turn time,
// round time, rounds, creature health, teleport-in), the landscape theme,
// the reset and the round number. The lobby's data live in the lobby
// service's option table 1; while an online session runs these fields
// (but the reset, the remove and the round number) answer 1 and leave the
// service alone.
#pragma once

#include <cstdint>

class cNDS_Query;
class cVI2_CBRegistry;
class WSRM_ThemeManager;

namespace NDSInterface_offline_lobby {

inline constexpr uint16_t kFieldOfflineLobbyUserList = 0xEE;
inline constexpr uint16_t kFieldOfflineAddPlayer = 0xF1;
inline constexpr uint16_t kFieldOfflineAddComputerPlayer = 0xF2;
inline constexpr uint16_t kFieldOfflineRemovePlayer = 0x18D;
// The context type of a player of this lobby (index = slot + 1).
inline constexpr uint16_t kContextOfflineLobbyUser = 13026;
// The quick options of table 1.
inline constexpr uint32_t kOptionTurnTime = 10;
inline constexpr uint32_t kOptionRoundTime = 11;
inline constexpr uint32_t kOptionNumRounds = 12;
inline constexpr uint32_t kOptionZarnHealth = 16;
inline constexpr uint32_t kOptionTeleportIn = 18;
// The AI level pictures: texture 308 + the level's entry (307: none).
inline constexpr uint32_t kFirstAILevelTexture = 308;

// The seated players as (13026, slot + 1), in a list with one spare place;
// the count (0 without a store or a list; 1 untouched while an online
// session runs).
int NDSPRIMER_OfflineLobbyUserList(cNDS_Query* pQuery);
// On the user's action: seats a player, chooses its team and gives it a
// peep; 1. A full lobby or one without saved teams is refused with a
// report and nothing changes.
int NDSPRIMER_OfflineAddPlayer(cNDS_Query* pQuery);
int NDSPRIMER_OfflineAddComputerPlayer(cNDS_Query* pQuery);
// On the user's action with a player context: the player leaves, its peep
// is released and the later players' peeps move up a slot; 1.
int NDSPRIMER_OfflineRemovePlayer(cNDS_Query* pQuery);

// The option lists (13029, 1..n) of the quick options, with the selected
// entry current; an entry chosen with the user's action is selected (the
// teleport-in, health and rounds lists then answer 1 without filling).
int NDSPRIMER_OfflineRoundTimeList(cNDS_Query* pQuery);
int NDSPRIMER_OfflineTurnTimeList(cNDS_Query* pQuery);
int NDSPRIMER_OfflineTeleportInList(cNDS_Query* pQuery);
int NDSPRIMER_OfflineZarnHealthList(cNDS_Query* pQuery);
int NDSPRIMER_OfflineNumRoundsList(cNDS_Query* pQuery);
// A quick option's entry text; the user's choice (an entry context, or a
// step from an arrow button) is selected and written into the current
// scheme, which then counts as modified.
int NDSPRIMER_OfflineRoundTime(cNDS_Query* pQuery);
int NDSPRIMER_OfflineTurnTime(cNDS_Query* pQuery);
int NDSPRIMER_OfflineNumRounds(cNDS_Query* pQuery);
int NDSPRIMER_OfflineTeleportIn(cNDS_Query* pQuery);
int NDSPRIMER_OfflineZarnHealth(cNDS_Query* pQuery);
// A new landscape of the generator's theme (any theme without one).
int NDSPRIMER_OfflineNewRandomLandscape(cNDS_Query* pQuery);
// A theme's title; chosen, a landscape of that theme is requested. On the
// theme's row (any other context) it is the generator's theme's title, and
// an arrow button steps to the next or previous theme the list offers.
int NDSPRIMER_OfflineTheme(cNDS_Query* pQuery);
// The theme an arrow's step (-1 or 1) from theme id iNow reaches among
// those the theme list offers (the demo's alone under bDemo); 0 when the
// step reaches none (the row's end, or nothing else offered).
int32_t StepToOfferedTheme(const WSRM_ThemeManager& themes, int32_t iNow, int32_t iStep, bool bDemo);
// The themes (13029, id); "?DemoMode" offers only "england".
int NDSPRIMER_OfflineThemeList(cNDS_Query* pQuery);
// A player's team name, or a saved team's (chosen: the row player's team).
int NDSPRIMER_OfflinePlayerTeamName(cNDS_Query* pQuery);
// The lobby's scheme, or a listed scheme's name, by the scheme display
// rule; chosen (or stepped to by an arrow button), the lobby takes it.
int NDSPRIMER_OfflineSchemeName(cNDS_Query* pQuery);
// The built-in schemes and the primary user's own.
int NDSPRIMER_OfflineSchemeList(cNDS_Query* pQuery);
int NDSPRIMER_OfflineSavedTeamList(cNDS_Query* pQuery);
// Per-player lists of the row player and their fields.
int NDSPRIMER_OfflinePlayerTeamSizeList(cNDS_Query* pQuery);
int NDSPRIMER_OfflinePlayerTeamSize(cNDS_Query* pQuery);
int NDSPRIMER_OfflinePlayerColourList(cNDS_Query* pQuery);
int NDSPRIMER_OfflinePlayerColour(cNDS_Query* pQuery);
int NDSPRIMER_OfflineAILevelList(cNDS_Query* pQuery);
int NDSPRIMER_OfflinePlayerAILevel(cNDS_Query* pQuery);
// On the user's action: the lobby starts again from the first scheme with
// only the primary user.
int NDSPRIMER_OfflineResetLobby(cNDS_Query* pQuery);
// "Gui.Versus.Round" and the round counter + 1.
int NDSPRIMER_OfflineRoundNumberText(cNDS_Query* pQuery);

// The saved team the player of a new slot gets: one pass over the earlier
// slots, stepping on whenever a slot uses the team reached so far. -1 when
// there are no saved teams.
int32_t ChooseTeamForSlot(uint32_t uSlot);

bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_offline_lobby
