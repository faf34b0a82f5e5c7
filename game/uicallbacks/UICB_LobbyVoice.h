// The voice mutes of an online lobby's players as the lobby's fields and
// activators see them: every voice is muted while the UI mutes them all,
// else a player's own mute. Setting a mute keeps it for the lobby slot and
// applies it to the player's member of the match object in voice chat.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformRival.h"

class NetSetup;

namespace UICB_LobbyVoice {

// Muted while the UI cache's mute-all flag is set, else the slot's mute
// (false past the occupied slots).
bool IsVoiceMuted(const NetSetup& net, uint32_t uSlot);
// The slot's mute, and the same for its rival in the voice chat when the
// match object has one with the slot's code. Nothing past the occupied
// slots.
void SetVoiceMuted(NetSetup& net, uint32_t uSlot, bool bMuted);

// A session player's mute: muted while the UI mutes every voice, else its
// voice chat's own.
bool IsRivalVoiceMuted(const QebPlatform::Rival& rival);
// Mutes or unmutes the player in the voice chat, and keeps the mute for its
// lobby slot when the lobby seats it.
void SetRivalVoiceMuted(const QebPlatform::Rival& rival, bool bMuted);

}  // namespace UICB_LobbyVoice
