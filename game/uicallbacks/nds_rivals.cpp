#include "game/uicallbacks/nds_rivals.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_rivals {

int NDSPRIMER_RemoteRivalList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RivalName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RivalMuteToggle(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[3] = {
    {&NDSPRIMER_RemoteRivalList, kFieldRemoteRivalList},
    {&NDSPRIMER_RivalName, kFieldRivalName},
    {&NDSPRIMER_RivalMuteToggle, kFieldRivalMuteToggle},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_rivals
