// What the lobby fields of both lobbies share: the four shapes of a field
// over one option of the lobby service's option tables (the current entry
// with a choice, the list of all entries, a read-only display, and a
// weapon's setting from the per-weapon option), the write-back of a chosen
// entry into the current scheme, the scheme's display name, and the team
// colour of an option entry. Table 0 is the online lobby's, table 1 the
// local lobby's.
#pragma once

#include <cstdint>

#include "common/eventsystem/XID.h"
#include "qeb/xbase/XString.h"

class cNDS_Query;
class NetSetup;

namespace NDS_LobbyOptions {

// The context type of an option entry (index = entry + 1) and of a scheme
// of the scheme list (index = position + 1).
inline constexpr uint16_t kContextLobbyOption = 13029;
inline constexpr uint16_t kContextScheme = 13006;
inline constexpr uint16_t kContextUserTeam = 13015;
inline constexpr uint16_t kContextEquip = 13010;
inline constexpr uint32_t kOptionSchemeModified = 47;

// Which of the query's texts an option's entry text goes to: T the shown
// text (marked translated), K the text key, TK both.
enum Outputs : uint32_t { kText = 1, kKey = 2, kTextAndKey = 3 };

// The scheme rule a chosen entry is written into (kNone: no write-back).
enum class Rule { kNone, kTurnTime, kRoundTimer, kNumberOfRounds, kTeleportIn, kZarnHealth };

struct ValueField {
  uint32_t uOption;
  Outputs eOutputs;
  Rule eRule;
  bool bTextUnresolved;  // m_bTextResolved = 0 after the texts
};

// The entry k of an option context (13029, k); -1 for any other context.
int32_t EntryOf(XID context);

// The player's choice reaching a lobby field: the toolkit's user action, or
// the step of a selector (whose query names the step taken, 1 back or 2 on,
// and carries no action flag: stepping a selector is the player choosing
// the element it steps to).
bool IsPlayerChoice(const cNDS_Query* pQuery);

// Shape V: with an entry context, the player's choice selects it (then the
// write-back), and the texts are that entry's; otherwise the texts are the
// selected entry's and m_ValueID names it. An action without an entry
// context, from an arrow button (a name with "up" or "down"), steps the
// selection one entry (clamped) and writes back. 1.
int OptionValue(cNDS_Query* pQuery, NetSetup& net, uint32_t uTable, const ValueField& field);

// Shape L. How an action with an entry context is taken: kSelect selects
// and fills, kSelectOnly selects and answers 1 without filling (any other
// context with the action: 0), kNoAction ignores the action.
enum class ListAction { kSelect, kSelectOnly, kNoAction };
int OptionList(cNDS_Query* pQuery, NetSetup& net, uint32_t uTable, uint32_t uOption, ListAction eAction);

// Shape D: the selected entry's text in m_Text and m_TextKey; 1.
int OptionDisplay(cNDS_Query* pQuery, NetSetup& net, uint32_t uTable, uint32_t uOption);

// Shape E: byte 0 (ammunition), 1 (delay) or 2 (can drop) of the context
// weapon's settings as its value map's text; 0 for a context that is not
// an equipment entry.
int WeaponDisplay(cNDS_Query* pQuery, NetSetup& net, uint32_t uTable, uint32_t uByte);

// The list filled with (13029, 1..n) for the n entries of an option, one
// spare place when bSpare; the store's current index is the selected
// entry. The count; 0 without a list.
int FillEntries(cNDS_Query* pQuery, NetSetup& net, uint32_t uOption, bool bSpare);

// The scheme list's entries (13006, i + 1): the built-in schemes, the
// schemes no player owns and the primary user's own. The count; -1 without
// a store or a list.
int FillSchemeEntries(cNDS_Query* pQuery);
// The scheme list (13006, i + 1): the built-in schemes, the schemes no
// player owns and the primary user's own; the current index is the scheme
// that option 3's first entry names (-1 when none). The count; 0 without a
// list.
int FillSchemeList(cNDS_Query* pQuery, NetSetup& net, uint32_t uTable);

// The saved teams (13015, i + 1); with a row player (its index not 0) the
// current index is its team's place among the primary user's teams. The
// count; 0 without a list.
int FillSavedTeams(cNDS_Query* pQuery, NetSetup* pNet, uint32_t uTable, XID row);

// Writes the selected entry's mapped value of an option into the current
// scheme's rule and marks the scheme modified (option 47 entry 1).
void WriteBack(NetSetup& net, uint32_t uOption, Rule eRule);

// The scheme display rule: a built-in scheme that the scheme list has is
// shown localised in "[%s]"; the lobby's current scheme while option 47 is
// "true" as "%s *" (localised, without brackets, when built in); any other
// name as it stands.
XString SchemeDisplayText(const NetSetup& net, const XString& strName, bool bCurrent);

// The query's colour from the team colour of an index (above 6: white),
// alpha first.
void SetTeamColour(cNDS_Query* pQuery, uint32_t uIndex);

}  // namespace NDS_LobbyOptions
