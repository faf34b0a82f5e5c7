// What the in-match data fields share: the team a context names, a team's
// colour in the query's packing, the platform player who controls a team,
// the shortening of long names, the shown turn seconds and the drawn round.
#pragma once

#include <cstdint>
#include <string>

#include "common/eventsystem/XID.h"
#include "qeb/xbase/QebDefs.h"

class cNDS_Query;

namespace NDS_InGame {

// Names longer than this many bytes are cut to as many characters.
inline constexpr uint32_t kMaxNameBytes = 16;

// The team index a context of the team type names (its index - 1); -1 for
// another type or index 0. The index is not checked against the match.
int32_t TeamIndexOf(XID context);
// True when the team index is one of the running match's teams.
bool IsMatchTeam(int32_t iTeam);

// The query's colour of a match team: alpha in bits 0-7, red 8-15, green
// 16-23, blue 24-31; with bFullAlpha the alpha part is 255.
uint32_t PackedTeamColour(uint32_t uTeam, bool bFullAlpha);
// The same packing of a colour as MatchSpec keeps it (red in bits
// 0-7, green 8-15, blue 16-23, alpha 24-31).
uint32_t PackColour(uint32_t uSpecColour, bool bFullAlpha);

// A name longer than 16 bytes becomes its first 16 characters and "...".
std::string ShortenName(const std::string& strName);
// The name of the platform player who controls the team (the controlling
// peep's gamer), shortened. False (and the name
// untouched) when it has none.
bool PlatformPlayerName(uint32_t uTeam, std::string& strName);

// The turn clock as the display shows it: clock + 1, truncated toward zero.
int32_t TurnSeconds(float fClock);
// The round has ended without a winning alliance.
bool IsRoundDrawn();

// Fills the query's store with ids (type, 1) to (type, n): the number
// added, or -1 when the query has no store whose list takes ids.
int32_t FillIdList(cNDS_Query& query, uint16_t uType, int32_t n);

// printf into a string in the C locale's number forms.
std::string Printf(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);

}  // namespace NDS_InGame
