// nds_game_lobby_chat: the online lobby's chat: the entry box (a typed line
// goes to the chat service, the box is emptied), the session's players
// (a user id: rival position + 1) with their names and colours (the match
// team's in a match, the colour choice in the lobby, else white), and the
// chat box's seen flag.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_game_lobby_chat {

// The context type of a chat panel's player.
inline constexpr uint16_t kContextUser = 13002;

inline constexpr uint16_t kFieldLobbyChatEntry = 0x27D;
int NDSPRIMER_LobbyChatEntry(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLobbyChatPlayerList = 0x27E;
int NDSPRIMER_LobbyChatPlayerList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLobbyChatPlayer = 0x27F;
int NDSPRIMER_LobbyChatPlayer(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLobbyChatContext = 0x280;
int NDSPRIMER_LobbyChatContext(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLobbyChatSeen = 0x289;
int NDSPRIMER_LobbyChatSeen(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[5];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_game_lobby_chat
