// nds_rivals: the primers of the remote session players: names and mute
// toggles. None is served yet: each answers 0, so that its item keeps its
// loaded values.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_rivals {

inline constexpr uint16_t kFieldRemoteRivalList = 0x224;
int NDSPRIMER_RemoteRivalList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRivalName = 0x225;
int NDSPRIMER_RivalName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRivalMuteToggle = 0x226;
int NDSPRIMER_RivalMuteToggle(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[3];
// Registers them in that order; the master registrar registers the same
// rows itself and does not call this.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_rivals
