// The user manager's tick: each active peep's any-input values and the
// value of every game channel, handed to its GUI user and its targets.
#include <cstring>

#include "game/gui/GuiCore.h"
#include "game/input/InputBinder.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/InputTarget.h"
#include "game/input/UserMan.h"
#include "game/input/UserManState.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/xbase/QebAssert.h"

namespace UserManUpdate {

// The line number comes from the caller, because __LINE__ used in here would name this helper and
// not the failed check.
void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, pszExpression);
}

// Every channel's value from the peep's binder, once per tick (mappers are
// pure reads of their sources).
uint32_t ReadChannels(UserManState& s, const InputBinder* pBinder) {
  const uint32_t uChannels = InputSystem::GetChannelCount();
  // The two arrays are scratch space shared by the peeps and the discovery pass. They only grow,
  // so entries past the returned count may be left over from an earlier call; loops must stop at
  // that count.
  if (s.ChannelValues.size() < uChannels) {
    s.ChannelValues.resize(uChannels);
    s.ChannelRead.resize(uChannels);
  }
  for (uint32_t c = 0; c < uChannels; ++c) {
    float v = 0.0f;
    // With a null binder each channel is marked unread with value 0, so the playback and any-input
    // steps can still run on the arrays.
    s.ChannelRead[c] = pBinder && SUCCEEDED(pBinder->GetChannelValue(c, &v)) ? 1 : 0;
    s.ChannelValues[c] = v;
  }
  return uChannels;
}

// A peep a playback drives takes its recorded channels from the playback's
// source, whatever its binder says.
void ReadPlaybackChannels(UserManState& s, const UserMan::Peep& rPeep, uint32_t uChannels) {
  const InputSource* pSource = rPeep.m_PlaybackSource.Get();
  if (pSource == nullptr) return;
  const uint32_t uActions = pSource->GetActionCount();
  // The peep's action list may be shorter than the channel table, so both lengths bound the loop.
  for (uint32_t c = 0; c < uChannels && c < rPeep.m_PlaybackActions.size(); ++c) {
    if (c >= s.Recorded.size() || s.Recorded[c] == 0) continue;
    const int32_t iAction = rPeep.m_PlaybackActions[c];
    // A recorded channel counts as read even when the playback has no action for it. With action
    // -1 it becomes a read 0, which replaces the live value the binder gave; left alone, that
    // value would mix into the playback.
    s.ChannelRead[c] = 1;
    s.ChannelValues[c] =
        iAction >= 0 && static_cast<uint32_t>(iAction) < uActions ? pSource->GetActionValue(static_cast<uint32_t>(iAction))
                                                                  : 0.0f;
  }
}

bool IsPlaybackChannel(const UserManState& s, const UserMan::Peep& rPeep, uint32_t uChannel) {
  return rPeep.m_PlaybackSource && uChannel < s.Recorded.size() && s.Recorded[uChannel] != 0;
}

// Keeps a channel index across ticks through the caller's reference. The name at the cached index
// is compared on each call, so the table is searched again only when the index is out of range or
// now belongs to another channel.
int32_t CachedChannel(int32_t& rCached, const char* pszName) {
  const char* pszAt = rCached >= 0 && static_cast<uint32_t>(rCached) < InputSystem::GetChannelCount()
                          ? InputSystem::GetChannelName(static_cast<uint32_t>(rCached))
                          : nullptr;
  if (pszAt == nullptr || std::strcmp(pszAt, pszName) != 0) rCached = InputSystem::FindChannel(pszName);
  return rCached;
}

// Works on the values left by ReadChannels and ReadPlaybackChannels, so both must have run for
// this peep. Without a rival filter each result is the first non-zero value among the flagged
// channels, with the keyboard's own value taking precedence for pAny. With a filter, pRecordable
// stays 0.
void ComputeAnyInput(const UserManState& s, const UserMan::Peep& rPeep, uint32_t uChannels, float* pAny,
                     float* pRecordable) {
  float fAny = 0.0f, fRecordable = 0.0f;
  if (s.uRivalFilter == 0) {
    if (const InputSource* pKeyboard = InputSystem::FindSource("Keyboard")) fAny = pKeyboard->GetFirstNonZeroValue();
  }
  // With no filter and no keyboard value, flagged channels reading 0, 0.4 (not recorded) and 1.0
  // (recorded) give 0.4 for any input and 1.0 for recordable input. Under a filter fRecordable
  // stays 0, which keeps this condition true, so the scan reaches the last channel.
  for (uint32_t c = 0; c < uChannels && (fAny == 0.0f || fRecordable == 0.0f); ++c) {
    if (c >= s.AnyInput.size() || s.AnyInput[c] == 0) continue;
    const bool bRecorded = c < s.Recorded.size() && s.Recorded[c] != 0;
    const float v = s.ChannelValues[c];
    if (s.uRivalFilter != 0) {
      // Only the filtered player's recordable channels count, the last read
      // winning.
      if (!bRecorded || rPeep.m_RivalCode != s.uRivalFilter) continue;
      fAny = v;
      continue;
    }
    if (fAny == 0.0f) fAny = v;
    if (fRecordable == 0.0f && bRecorded) fRecordable = v;
    if (s.ChannelRead[c] && fAny != 0.0f && fRecordable != 0.0f) break;
  }
  *pAny = fAny;
  *pRecordable = fRecordable;
}

}  // namespace UserManUpdate

void UserMan::Update(float fTimeStep) {
  ProcessPeepRemovals();
  // The platform's pad assignments, and the peeps moved to the pads they name.
  if (const PlatformHooks& hooks = UserManState::Get().PlatformHooks; hooks.pfnGetMatron != nullptr)
    if (QebPlatform::Matron* pMatron = hooks.pfnGetMatron(); pMatron != nullptr) ProcessPadBindings(*pMatron);
  SyncPadsFromMap();
  // Each peep is finished with the shared channel arrays before the next one overwrites them.
  for (PeepIndex p = 0; p < kMaxPeeps; ++p) UpdatePeep(p);
  UserManState& s = UserManState::Get();
  // While discovery runs, the merged bindings of the candidates drive GUI
  // user 0 (the start screen's menus).
  if (const InputBinder* pDiscovery = s.pDiscoveryBinder.Get()) {
    // This refills the shared arrays, so it has to come after the peep loop. Where a peep also
    // feeds GUI user 0, the discovery value is the later write.
    const uint32_t uChannels = UserManUpdate::ReadChannels(s, pDiscovery);
    for (uint32_t c = 0; c < uChannels; ++c) {
      if (!s.ChannelRead[c]) continue;
      if (s.pfnUIChannelSink) s.pfnUIChannelSink(0, c, s.ChannelValues[c]);
      Gui::SetInputValue(0, static_cast<int32_t>(c), s.ChannelValues[c]);
    }
  }
  // The pulse lasts one tick, and the reset drops any overshoot. With a timer of 0 and steps of
  // 0.03, tick 1 leaves -0.03, tick 2 pulses and sets 0.1, ticks 3 to 6 count down to -0.02 and
  // tick 7 pulses again.
  if (s.fPulseTimer < 0.0f) {
    s.bPulse = true;
    s.fPulseTimer = 0.1f;
  } else {
    s.bPulse = false;
    s.fPulseTimer -= fTimeStep;
  }
}

void UserMan::UpdatePeep(PeepIndex uPeep) {
  UserManState& s = UserManState::Get();
  Peep* pPeep = s.Peep(uPeep, __LINE__);
  if (!pPeep) return;
  // Both the frozen flag and the audit query must hold. Returning here leaves the peep's any-input
  // actions at their last values and its source events unpolled.
  if (s.bInputFrozen && s.pfnIsAuditActive && s.pfnIsAuditActive()) return;
  if ((pPeep->m_Flags & kFlag_Active) == 0) return;
  // Suppression only stops the hand-over at the end. A suppressed peep still polls its events and
  // refreshes its any-input actions.
  const bool bSuppressed = s.bExclusiveMode && (pPeep->m_Flags & kFlag_Exclusive) == 0;
  InputBinder* pBinder = pPeep->m_Binders[0].Get();

  // Controller events go out under the peep's profile (a guest's host's);
  // without one they wait in their sources.
  const Sibling* pReporting = s.ReportingSibling(*pPeep);
  bool bConnected = false, bChanged = false;
  int32_t iArgument = -1;
  if (pReporting && pBinder && pBinder->PollSourceEvents(&bConnected, &bChanged, &iArgument)) {
    SendControllerConnection(pReporting->GetGamerCode(), bConnected, bChanged, iArgument, nullptr);
    s.LastControllerEvents[uPeep] = {bChanged, iArgument};
    if (bConnected)
      pPeep->m_Flags |= kFlag_Connected;
    else
      pPeep->m_Flags &= ~static_cast<uint32_t>(kFlag_Connected);
  }

  const uint32_t uChannels = UserManUpdate::ReadChannels(s, pBinder);
  // The playback values must be laid over the binder's before any input is computed, so that any
  // input reflects the playback too.
  UserManUpdate::ReadPlaybackChannels(s, *pPeep, uChannels);
  float fAny = 0.0f, fRecordable = 0.0f;
  UserManUpdate::ComputeAnyInput(s, *pPeep, uChannels, &fAny, &fRecordable);
  // The results are stored as actions of the peep's own source, where IsPeepAnyInput finds them
  // and where bindings can read them. A source without such an action is skipped.
  if (InputSource* pSource = pPeep->m_Source.Get()) {
    uint32_t uIndex = 0;
    if (SUCCEEDED(pSource->FindActionByName("AnyInput", &uIndex))) pSource->SetActionValue(uIndex, fAny);
    if (SUCCEEDED(pSource->FindActionByName("AnyRecordableInput", &uIndex)))
      pSource->SetActionValue(uIndex, fRecordable);
  }

  if (bSuppressed || !pBinder) return;
  // The channels bound to the peep's own any-input actions read what was
  // just set.
  for (const int32_t iChannel : {UserManUpdate::CachedChannel(s.iAnyInputChannel, "AnyInput"),
                                 UserManUpdate::CachedChannel(s.iAnyRecordableChannel, "AnyRecordableInput")})
    if (iChannel >= 0 && static_cast<uint32_t>(iChannel) < uChannels &&
        !UserManUpdate::IsPlaybackChannel(s, *pPeep, static_cast<uint32_t>(iChannel)))
      s.ChannelRead[iChannel] =
          SUCCEEDED(pBinder->GetChannelValue(static_cast<uint32_t>(iChannel), &s.ChannelValues[iChannel]))
              ? 1
              : 0;
  const UserMan::UIChannelSink pfnUISink = s.pfnUIChannelSink;
  // During a playback a person's live input reaches the front end's menus
  // only; the match takes the playback's channels and the computer's.
  const bool bLiveToMatch = !s.bPlaybackRunning || s.IsComputerTeam(pPeep->m_Team);
  for (uint32_t c = 0; c < uChannels; ++c) {
    if (!s.ChannelRead[c]) continue;
    const float v = s.ChannelValues[c];
    if (pfnUISink && pPeep->m_GuiUser >= 0) pfnUISink(pPeep->m_GuiUser, c, v);
    // While a playback runs, a person's unrecorded channel stops here, after the UI sink has had
    // it. A recorded channel of a peep with a playback source goes on to the GUI and the targets,
    // as do all read channels of a computer team.
    if (!bLiveToMatch && !UserManUpdate::IsPlaybackChannel(s, *pPeep, c)) continue;
    Gui::SetInputValue(pPeep->m_GuiUser, static_cast<int32_t>(c), v);
    // Slots can be empty between used ones, since removal clears a slot without moving the others.
    for (QebPtr<InputTarget>& pTarget : pPeep->m_Targets)
      if (pTarget) pTarget->SetChannelValue(c, v);
  }
}

// Returns what the last UpdatePeep stored, not a fresh read of the devices. The index is checked
// before the peep is looked up, and an inactive peep gives false even if its source still holds a
// value.
bool UserMan::IsPeepAnyInput(PeepIndex uPeep, bool bRecordable) {
  if (uPeep >= kMaxPeeps || !IsPeepActive(uPeep)) return false;
  const InputSource* pSource = UserManState::Get().Peeps[uPeep].m_Source.Get();
  uint32_t uIndex = 0;
  if (!pSource || FAILED(pSource->FindActionByName(bRecordable ? "AnyRecordableInput" : "AnyInput", &uIndex)))
    return false;
  return pSource->GetActionValue(uIndex) != 0.0f;
}

// Asks each active peep's binder directly instead of using the shared arrays, which hold only the
// last peep or discovery pass. Playback values are therefore not seen, and neither exclusive mode
// nor the frozen flag is considered.
bool UserMan::IsAnyInputOnChannel(int32_t iChannel) {
  UserManState& s = UserManState::Get();
  if (iChannel < 0 || iChannel >= kMaxChannels) {
    UserManUpdate::Report(__LINE__, "g_AnyInputHead + uInputChannel < g_AnyInputTail");
    return false;
  }
  for (PeepIndex p = 0; p < kMaxPeeps; ++p) {
    if (!IsPeepActive(p) || !s.Peeps[p].m_Binders[0]) continue;
    float v = 0.0f;
    if (SUCCEEDED(s.Peeps[p].m_Binders[0]->GetChannelValue(static_cast<uint32_t>(iChannel), &v)) && v != 0.0f)
      return true;
  }
  return false;
}

// Takes the first empty slot and does not look for duplicates: a target added twice is given each
// value twice and needs two removals. A full list is reported and returns false.
bool UserMan::AddPeepTarget(PeepIndex uPeep, InputTarget* pTarget) {
  Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  if (!pPeep || !pTarget) return false;
  for (QebPtr<InputTarget>& rSlot : pPeep->m_Targets) {
    if (rSlot) continue;
    rSlot = pTarget;
    return true;
  }
  UserManUpdate::Report(__LINE__, "false");
  return false;
}

// Clears the first matching slot only; a target that is not in the list changes nothing.
void UserMan::RemovePeepTarget(PeepIndex uPeep, InputTarget* pTarget) {
  Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  if (!pPeep) return;
  for (QebPtr<InputTarget>& rSlot : pPeep->m_Targets) {
    if (rSlot.Get() != pTarget) continue;
    rSlot = nullptr;
    return;
  }
}

// Code 0 turns the filter off, which brings back the keyboard check and the recordable result.
void UserMan::SetAnyInputRivalFilter(uint64_t uCode) { UserManState::Get().uRivalFilter = uCode; }
void UserMan::SetInputFrozen(bool bFrozen) { UserManState::Get().bInputFrozen = bFrozen; }
// With no query set, the frozen flag alone does not stop UpdatePeep.
void UserMan::SetAuditActiveQuery(bool (*pfnIsAuditActive)()) {
  UserManState::Get().pfnIsAuditActive = pfnIsAuditActive;
}
bool UserMan::IsPulse() { return UserManState::Get().bPulse; }
bool UserMan::IsExclusiveMode() { return UserManState::Get().bExclusiveMode; }
void UserMan::SetSpareCode(uint64_t uCode) { UserManState::Get().uSpareCode = uCode; }
uint64_t UserMan::GetSpareCode() { return UserManState::Get().uSpareCode; }
