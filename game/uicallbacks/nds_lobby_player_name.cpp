/*
 * Registers two primers that leave their query untouched and answer 0; the table pairs each with
 * its field index, and registering hands the whole table to the shared helper in one call.
 */
#include "game/uicallbacks/nds_lobby_player_name.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_lobby_player_name {

int NDSPRIMER_LobbyPlayerName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LobbyPlayerStub00F0(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[2] = {
    {&NDSPRIMER_LobbyPlayerName, kFieldLobbyPlayerName},
    {&NDSPRIMER_LobbyPlayerStub00F0, kFieldLobbyPlayerStub00F0},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_lobby_player_name
