// The members of the current match object (the confab) who take part in
// voice chat: six entries, each a rival's code and whether the local player
// muted it. Adding a rival wires its voice in: a local rival's microphone
// mode and levels and the headsets of every remote rival; a remote rival's
// voice on the speakers and the local rivals' voices in its headset. Muting
// a rival takes its voice off the speakers and closes the routes from the
// local rivals to it (unmuting opens them again).
//
// The lobby adds rivals as they join and refreshes the table when its
// roster changes; the loading screen mutes the remote players and gives
// them back their lobby state. Main game thread only.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformRival.h"

class VoiceChatState {
 public:
  static constexpr uint32_t kMaxEntries = 6;
  static constexpr float kVoiceLevelFirst = 0.8f;
  static constexpr float kVoiceLevelSecond = 500.0f;

  // Empties every entry.
  static void Reset();
  // Lists the rival in the first free entry and wires its voice. A rival
  // already listed is reported ("IsRivalEnabled(Rival) == false") and listed
  // again; a seventh is reported and refused.
  static void AddRival(const QebPlatform::Rival& rival);
  static bool IsRivalEnabled(const QebPlatform::Rival& rival);
  // Muted by the platform, else by the local player (false when unlisted).
  static bool IsRivalMuted(const QebPlatform::Rival& rival);
  static bool IsRivalTalking(const QebPlatform::Rival& rival);
  static void SetRivalMuted(const QebPlatform::Rival& rival, bool bMuted);
  // Empties the entries of rivals no longer in the confab.
  static void Refresh();
  // Sends a local rival's saved microphone mode again.
  static void RefreshMicMode(const QebPlatform::Rival& rival);
  // The rival code of an entry (0 when free or out of range).
  static uint64_t GetEntryCode(uint32_t uEntry);
};
