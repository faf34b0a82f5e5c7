#include "game/uicallbacks/nds_gamer.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_gamer {

int NDSPRIMER_GamerName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GamerStub00D3(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GamerPresentMark(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GamerStub00D5(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GamerAvatar(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GamerColour(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GamerTeamSize(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GamerStub00D9(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GamerReadyState(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GamerVoiceList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GamerKick(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GamerMuteToggle(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[12] = {
    {&NDSPRIMER_GamerName, kFieldGamerName},
    {&NDSPRIMER_GamerStub00D3, kFieldGamerStub00D3},
    {&NDSPRIMER_GamerPresentMark, kFieldGamerPresentMark},
    {&NDSPRIMER_GamerStub00D5, kFieldGamerStub00D5},
    {&NDSPRIMER_GamerAvatar, kFieldGamerAvatar},
    {&NDSPRIMER_GamerColour, kFieldGamerColour},
    {&NDSPRIMER_GamerTeamSize, kFieldGamerTeamSize},
    {&NDSPRIMER_GamerStub00D9, kFieldGamerStub00D9},
    {&NDSPRIMER_GamerReadyState, kFieldGamerReadyState},
    {&NDSPRIMER_GamerVoiceList, kFieldGamerVoiceList},
    {&NDSPRIMER_GamerKick, kFieldGamerKick},
    {&NDSPRIMER_GamerMuteToggle, kFieldGamerMuteToggle},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_gamer
