/*
 * Keeps a player's mute in two places, the lobby slot and the voice chat, and each setter writes
 * both where it can. The mute-all flag overrides the getters only, so individual mutes outlast it.
 */
#include "game/uicallbacks/UICB_LobbyVoice.h"

#include "game/frontend/NUI_Cache.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/netplay/VoiceChatState.h"

namespace UICB_LobbyVoice {

bool IsVoiceMuted(const NetSetup& net, uint32_t uSlot) {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache && pCache->m_bMuteAllVoices) return true;
  return uSlot < net.GetNumOccupiedSlots() && net.GetSlotVoiceMuted(uSlot);
}

void SetVoiceMuted(NetSetup& net, uint32_t uSlot, bool bMuted) {
  if (uSlot >= net.GetNumOccupiedSlots()) return;
  // Stored before the confab is looked up, so the slot keeps its mute even when no remote rival
  // can be muted.
  net.SetSlotVoiceMuted(uSlot, bMuted);
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsValid()) return;
  const QebPlatform::Rival rival = confab.FindRival(net.GetLobbyPlayerCode(uSlot));
  if (rival.IsValid() && !rival.IsLocal()) VoiceChatState::SetRivalMuted(rival, bMuted);
}

bool IsRivalVoiceMuted(const QebPlatform::Rival& rival) {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache && pCache->m_bMuteAllVoices) return true;
  return VoiceChatState::IsRivalMuted(rival);
}

void SetRivalVoiceMuted(const QebPlatform::Rival& rival, bool bMuted) {
  VoiceChatState::SetRivalMuted(rival, bMuted);
  NetSetup* pNet = NetSetup::GetInstance();
  // Without a NetSetup the slot is -1, so a slot of 0 or more also proves pNet non-null.
  const int32_t iSlot = pNet ? pNet->FindLobbySlotByCode(rival.GetCode()) : -1;
  if (iSlot >= 0) pNet->SetSlotVoiceMuted(static_cast<uint32_t>(iSlot), bMuted);
}

}  // namespace UICB_LobbyVoice
