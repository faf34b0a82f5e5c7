/*
 * Keeps a fixed table of voice chat members and sets the voice routes between local and remote
 * rivals to match it. The code of a rival is the key and 0 marks a free entry. AddRival fills an
 * entry, SetRivalMuted changes its flag and routes, and Refresh frees entries whose rival has
 * left. The table is shared static state without a lock.
 */
#include "game/netplay/VoiceChatState.h"

#include <vector>

#include "game/app/GameOptions.h"
#include "game/netplay/Platform.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/xbase/QebAssert.h"

namespace {

struct VoiceEntry {
  uint64_t uCode = 0;
  bool bMuted = false;
};

VoiceEntry g_VoiceEntries[VoiceChatState::kMaxEntries];

VoiceEntry* FindVoiceEntry(uint64_t uCode) {
  // Free entries hold code 0, so searching for 0 would return a free entry as if it were listed.
  if (uCode == 0) return nullptr;
  for (VoiceEntry& entry : g_VoiceEntries)
    if (entry.uCode == uCode) return &entry;
  return nullptr;
}

// The microphone mode saved for a local rival's gamer, or the one the
// command line gives ("/MICMODE:", a developer's run without profiles).
void SendMicMode(QebPlatform::Rival rival) {
  const uint64_t uGamer = rival.GetGamer().IsValid() ? rival.GetGamer().GetCode() : rival.GetCode();
  uint32_t uMode = SaveGameHelper::GetMicMode(uGamer);
  uint32_t uGiven = 0;
  // The command line wins over the saved mode when it gives one.
  if (GameOptions::GetUint("?MicMode", uGiven) == S_OK) uMode = uGiven;
  rival.SetMicMode(uMode);
}

}  // namespace

void VoiceChatState::Reset() {
  for (VoiceEntry& entry : g_VoiceEntries) entry = VoiceEntry();
}

uint64_t VoiceChatState::GetEntryCode(uint32_t uEntry) {
  return uEntry < kMaxEntries ? g_VoiceEntries[uEntry].uCode : 0;
}

bool VoiceChatState::IsRivalEnabled(const QebPlatform::Rival& Rival) {
  return FindVoiceEntry(Rival.GetCode()) != nullptr;
}

bool VoiceChatState::IsRivalMuted(const QebPlatform::Rival& rival) {
  if (rival.IsPlatformMuted()) return true;
  const VoiceEntry* pEntry = FindVoiceEntry(rival.GetCode());
  return pEntry != nullptr && pEntry->bMuted;
}

bool VoiceChatState::IsRivalTalking(const QebPlatform::Rival& rival) {
  // An unlisted rival counts as not talking, whatever its voice state says.
  return IsRivalEnabled(rival) && rival.GetVoiceState() != QebPlatform::Rival::kVoiceState_Silent;
}

void VoiceChatState::AddRival(const QebPlatform::Rival& Rival) {
  QEB_ASSERT(IsRivalEnabled(Rival) == false);
  uint32_t uEntry = 0;
  while (uEntry < kMaxEntries && g_VoiceEntries[uEntry].uCode != 0) ++uEntry;
  if (uEntry == kMaxEntries) {
    QEB_ASSERT(false && "attempting to add a fifth user to the voice chat state");
    return;
  }
  g_VoiceEntries[uEntry].uCode = Rival.GetCode();
  g_VoiceEntries[uEntry].bMuted = false;
  // The voice calls go through a copy, because the parameter is const.
  QebPlatform::Rival rival = Rival;
  rival.EnableVoice(uEntry, uEntry);
  const std::vector<QebPlatform::Rival> rivals = Platform::GetConfab().GetRivals();
  if (rival.IsLocal()) {
    SendMicMode(rival);
    rival.SetVoiceLevels(kVoiceLevelFirst, kVoiceLevelSecond);
    for (QebPlatform::Rival other : rivals)
      if (!other.IsLocal()) other.UseHeadset(rival, true);
  } else {
    rival.UseSpeakers(true);
    for (const QebPlatform::Rival& local : rivals)
      if (local.IsLocal()) rival.UseHeadset(local, true);
  }
}

void VoiceChatState::SetRivalMuted(const QebPlatform::Rival& Rival, bool bMuted) {
  if (IsRivalMuted(Rival) == bMuted) return;
  VoiceEntry* pEntry = FindVoiceEntry(Rival.GetCode());
  if (pEntry == nullptr) return;
  pEntry->bMuted = bMuted;
  QebPlatform::Rival rival = Rival;
  rival.UseSpeakers(!bMuted);
  for (const QebPlatform::Rival& local : Platform::GetConfab().GetRivals())
    if (local.IsLocal()) rival.UseHeadset(local, !bMuted);
}

void VoiceChatState::Refresh() {
  const QebPlatform::Confab confab = Platform::GetConfab();
  // Entries are freed in place and the others are not moved up, so each listed rival keeps the
  // index given to EnableVoice. AddRival fills the gap first: with entries 0 to 2 in use and 1
  // freed, the next rival gets 1.
  for (VoiceEntry& entry : g_VoiceEntries)
    if (entry.uCode != 0 && !confab.FindRival(entry.uCode).IsValid()) entry = VoiceEntry();
}

void VoiceChatState::RefreshMicMode(const QebPlatform::Rival& Rival) {
  QEB_ASSERT(IsRivalEnabled(Rival));
  if (Rival.IsLocal()) SendMicMode(Rival);
}
