#include "game/uicallbacks/nds_game_lobby_chat.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_game_lobby_chat {

int NDSPRIMER_LobbyChatEntry(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LobbyChatPlayerList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LobbyChatPlayer(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LobbyChatContext(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LobbyChatSeen(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[5] = {
    {&NDSPRIMER_LobbyChatEntry, kFieldLobbyChatEntry},
    {&NDSPRIMER_LobbyChatPlayerList, kFieldLobbyChatPlayerList},
    {&NDSPRIMER_LobbyChatPlayer, kFieldLobbyChatPlayer},
    {&NDSPRIMER_LobbyChatContext, kFieldLobbyChatContext},
    {&NDSPRIMER_LobbyChatSeen, kFieldLobbyChatSeen},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_game_lobby_chat
