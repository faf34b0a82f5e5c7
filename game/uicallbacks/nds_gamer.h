// nds_gamer: the fields of an online lobby's player, addressed by a gamer
// id (the player's place among the occupied slots + 1): its name (cut to
// 16 bytes and "..."), presence mark, picture, colour and team size, ready
// state, the list of players who can be heard, and the host's kick and the
// local mute. Fields 0xD3, 0xD5 and 0xD9 are not served (they answer 0).
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_gamer {

inline constexpr uint16_t kFieldGamerName = 0xD2;
int NDSPRIMER_GamerName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldGamerStub00D3 = 0xD3;
int NDSPRIMER_GamerStub00D3(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldGamerPresentMark = 0xD4;
int NDSPRIMER_GamerPresentMark(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldGamerStub00D5 = 0xD5;
int NDSPRIMER_GamerStub00D5(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldGamerAvatar = 0xD6;
int NDSPRIMER_GamerAvatar(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldGamerColour = 0xD7;
int NDSPRIMER_GamerColour(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldGamerTeamSize = 0xD8;
int NDSPRIMER_GamerTeamSize(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldGamerStub00D9 = 0xD9;
int NDSPRIMER_GamerStub00D9(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldGamerReadyState = 0xDF;
int NDSPRIMER_GamerReadyState(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldGamerVoiceList = 0x133;
int NDSPRIMER_GamerVoiceList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldGamerKick = 0x20E;
int NDSPRIMER_GamerKick(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldGamerMuteToggle = 0x20F;
int NDSPRIMER_GamerMuteToggle(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[12];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_gamer
