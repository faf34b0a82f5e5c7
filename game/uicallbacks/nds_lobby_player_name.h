// nds_lobby_player_name: the primers of the names of the local lobby's seated
// players. None is served yet: each answers 0, so that its item keeps its
// loaded values.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_lobby_player_name {

inline constexpr uint16_t kFieldLobbyPlayerName = 0xEF;
int NDSPRIMER_LobbyPlayerName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLobbyPlayerStub00F0 = 0x128;
int NDSPRIMER_LobbyPlayerStub00F0(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[2];
// Registers them in that order; the master registrar registers the same
// rows itself and does not call this.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_lobby_player_name
