// The fields of the online lobby: the match options of the lobby service's
// option table 0 (each option's current entry with a choice, its list of
// entries, read-only displays, the per-weapon settings), and the lobby's
// players with their team, team size and colour, the scheme, the theme and
// random landscape, the ready button, privacy, invitations and leaving.
// Five of the option fields write the chosen entry into the current scheme
// too, which then counts as modified (option 47).
#pragma once

#include <cstdint>

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_lobby {

// The context type of a lobby player (index = slot + 1).
inline constexpr uint16_t kContextGamerId = 13017;
inline constexpr uint32_t kOptionMaxPlayers = 2;
inline constexpr uint32_t kOptionTheme = 4;
inline constexpr uint32_t kOptionPrivate = 49;

// The guarded player count: a choice below the seated players selects the
// entry equal to their number.
int NDSPRIMER_LobbyMaxPlayersClamped(cNDS_Query* pQuery);
// The players (13017, 1..n) in a list with a spare place.
int NDSPRIMER_LobbyPlayerList(cNDS_Query* pQuery);
int NDSPRIMER_LobbyReadyButton(cNDS_Query* pQuery);
int NDSPRIMER_LobbySchemeName(cNDS_Query* pQuery);
int NDSPRIMER_LobbySchemeList(cNDS_Query* pQuery);
int NDSPRIMER_LobbyPlayerColour(cNDS_Query* pQuery);
int NDSPRIMER_LobbyPlayerTeamSize(cNDS_Query* pQuery);
int NDSPRIMER_LobbyPlayerTeamName(cNDS_Query* pQuery);
int NDSPRIMER_LobbyTheme(cNDS_Query* pQuery);

bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_lobby
