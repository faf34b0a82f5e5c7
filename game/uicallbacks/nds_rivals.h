// nds_rivals: the fields of the online session's players (the match
// object's rivals, addressed by a rival id: position + 1): the list of the
// remote ones, a rival's name and the toggle of its voice mute.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_rivals {

// The context type of a session player.
inline constexpr uint16_t kContextRival = 13041;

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
