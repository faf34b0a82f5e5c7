// Each peep's binder stack, its saved and default bindings, and the control
// schemes (pad layouts) with their texts.
#include <cstdio>
#include <utility>
#include <vector>

#include "game/input/InputBinder.h"
#include "game/input/InputDevice.h"
#include "game/input/InputMapGet.h"
#include "game/input/InputMapper.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/input/UserManState.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

namespace UserManBinders {

// Each source file has its own copy because __FILE__ expands where it is written; a shared
// function would name the wrong file in the report.
void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, pszExpression);
}

// EnsureSize takes the highest index and not a count, so 119 channels ask for 118. The test for
// zero keeps the unsigned subtraction from wrapping to 4294967295.
void SizeToChannels(InputBinder* pBinder) {
  const uint32_t uCount = InputSystem::GetChannelCount();
  if (uCount > 0) pBinder->EnsureSize(uCount - 1);
}

// Unbinds the channels but keeps the binder and its size, so pointers to the binder stay valid.
void Clear(InputBinder* pBinder) {
  for (uint32_t c = 0; c < pBinder->GetSize(); ++c) pBinder->SetChannelMapper(c, nullptr);
}

// Declared ahead because LoadSiblingBindings calls it before its definition.
void KeepOwnDevices(UserMan::Peep& rPeep);

// The sibling's saved "Binder" data when there is some; otherwise the
// defaults of the peep's control scheme.
void LoadSiblingBindings(UserMan::Peep& rPeep, const Sibling& rSibling) {
  // Slot 0 is the top of the stack and the one in use; binders saved below it are not reloaded.
  InputBinder* pBinder = rPeep.m_Binders[0].Get();
  if (!pBinder) return;
  const UserManState& s = UserManState::Get();
  QebPtr<QebScript::Datum> pData;
  if (s.SaveHooks.pfnGetBinderData) s.SaveHooks.pfnGetBinderData(pData, rSibling);
  // Saved data without children counts as none, so an empty save gives the defaults and not a peep
  // without controls.
  if (pData && pData->GetChildCount() > 0) {
    pBinder->LoadFromDatum(pData.Get());
  } else {
    SizeToChannels(pBinder);
    // Overwrites without clearing, unlike ResetPeepBinder, so a channel that the defaults do not
    // cover keeps its mapping.
    UserMan::SetDefaultBindings(rPeep, pBinder);
  }
  // Needed after either branch: both saved data and defaults can bind keyboard, mouse and pad
  // together, whoever is using them at the moment.
  KeepOwnDevices(rPeep);
}

// A computer team's user reads the computer player's source.
bool IsComputerTeam(int32_t iTeam) { return UserManState::Get().IsComputerTeam(iTeam); }

// A negative pad index turns into a huge unsigned number, a name that no real pad carries. The
// longest name has 17 characters, which fits the buffer.
InputSource* PadSource(int32_t iPad) {
  char szName[32];
  std::snprintf(szName, sizeof(szName), "GamePad%u", static_cast<uint32_t>(iPad));
  return InputSystem::FindSource(szName);
}

bool ReadsKeyboard(const UserMan::Peep& rPeep) { return UserManState::Get().ReadsKeyboard(rPeep); }

// Stops two players from driving each other's peeps. A pad player loses keyboard and mouse once
// another peep reads them, and a keyboard player loses the pads of the others. Mappings are
// removed, not parked, so getting them back takes a reload or a reset.
void KeepOwnDevices(UserMan::Peep& rPeep) {
  InputBinder* pBinder = rPeep.m_Binders[0].Get();
  if (!pBinder || (rPeep.m_Flags & UserMan::kFlag_Active) == 0) return;
  const UserManState& s = UserManState::Get();
  std::vector<const InputSource*> others;
  if ((rPeep.m_Flags & UserMan::kFlag_PadSeated) != 0) {
    bool bKeyboardTaken = false;
    for (const UserMan::Peep& rOther : s.Peeps) bKeyboardTaken = bKeyboardTaken || (&rOther != &rPeep && ReadsKeyboard(rOther));
    // A pad player with no one else at the keyboard keeps it, and can go on using both.
    if (!bKeyboardTaken) return;
    for (const char* psz : {"Keyboard", "Mouse"})
      if (const InputSource* pSource = InputSystem::FindSource(psz)) others.push_back(pSource);
  } else if (ReadsKeyboard(rPeep)) {
    // If this peep is at the keyboard and another active one sits at pad 1, GamePad1 is collected
    // and mappings to GamePad0 stay. An inactive peep or one without a pad number takes nothing
    // away.
    for (const UserMan::Peep& rOther : s.Peeps)
      if (&rOther != &rPeep && (rOther.m_Flags & UserMan::kFlag_Active) != 0 &&
          (rOther.m_Flags & UserMan::kFlag_PadSeated) != 0 && rOther.m_PadIndex >= 0)
        if (const InputSource* pPad = PadSource(rOther.m_PadIndex)) others.push_back(pPad);
  }
  if (!others.empty()) pBinder->DropSources(others);
}

// Moves the binder to the pad the peep holds now, since defaults may have been built for pad 0.
// Without such a pad the sources stay as they are, but the clean-up of other players' devices
// still runs.
void RetargetToPad(UserMan::Peep& rPeep) {
  if (InputSource* pPad = PadSource(rPeep.m_PadIndex))
    if (rPeep.m_Binders[0]) rPeep.m_Binders[0]->ReplaceSource(pPad);
  KeepOwnDevices(rPeep);
}

// A binder that has been sized or cleared but holds no mapper counts as having no bindings.
bool HasBinding(const InputBinder* pBinder) {
  if (!pBinder) return false;
  for (uint32_t c = 0; c < pBinder->GetSize(); ++c)
    if (pBinder->GetChannelMapper(c)) return true;
  return false;
}

}  // namespace UserManBinders

// Puts a new binder on top and moves the rest one slot down, so temporary changes can be undone by
// PopBinder. Returns false without changing anything if the peep is missing or the stack is full.
bool UserMan::PushBinder(PeepIndex uPeep, bool bExclusive) {
  UserManState& s = UserManState::Get();
  Peep* pPeep = s.Peep(uPeep, __LINE__);
  if (!pPeep) return false;
  // A full stack refuses the push: moving down would drop the deepest saved
  // binder, which its pusher still expects to pop back to.
  if (pPeep->m_Binders[kMaxBinders - 1]) {
    UserManBinders::Report(__LINE__, "g_Peeps[uPeepIndex].m_Binders[kMaxBinders - 1] == 0");
    return false;
  }
  // Goes from the deepest slot upwards to slot 1; the other direction would copy slot 0 over all
  // the others.
  for (uint32_t i = kMaxBinders - 1; i > 0; --i) pPeep->m_Binders[i] = pPeep->m_Binders[i - 1];
  // The new top is a separate copy of the previous binder, so the peep keeps its controls while
  // edits leave the saved one alone. With nothing below, it starts empty.
  pPeep->m_Binders[0] = pPeep->m_Binders[1] ? new InputBinder(*pPeep->m_Binders[1]) : new InputBinder();
  if (bExclusive) {
    pPeep->m_Flags |= kFlag_Exclusive;
    // A shared switch on top of the peep's own flag; PopBinder works it out again from the flags
    // of all peeps.
    s.bExclusiveMode = true;
  }
  return true;
}

void UserMan::PopBinder(PeepIndex uPeep, bool bExclusive, bool bSuppressAsserts) {
  UserManState& s = UserManState::Get();
  Peep* pPeep = s.Peep(uPeep, __LINE__);
  if (!pPeep) return;
  // During a peer match, a peep whose rival code is 0 keeps its stack: the call returns with
  // neither the binder nor the exclusive flag changed.
  if (pPeep->m_RivalCode == 0 && s.PlatformHooks.pfnIsPeerMatchActive != nullptr &&
      s.PlatformHooks.pfnIsPeerMatchActive())
    return;
  for (uint32_t i = 0; i + 1 < kMaxBinders; ++i) pPeep->m_Binders[i] = pPeep->m_Binders[i + 1];
  // After the shift the last slot still refers to the binder that was copied up, so it is emptied.
  // Otherwise PushBinder would see a full stack.
  pPeep->m_Binders[kMaxBinders - 1] = nullptr;
  if (!bSuppressAsserts && !pPeep->m_Binders[0])
    UserManBinders::Report(__LINE__, "bSuppressAsserts || g_Peeps[uPeepIndex].m_Binders[0] != 0");
  if (bExclusive) {
    pPeep->m_Flags &= ~static_cast<uint32_t>(kFlag_Exclusive);
    // Another peep may still be exclusive, so the shared mode is switched off only when no flag is
    // left.
    bool bAny = false;
    for (const Peep& rPeep : s.Peeps) bAny = bAny || (rPeep.m_Flags & kFlag_Exclusive) != 0;
    s.bExclusiveMode = bAny;
  }
}

// Pushes a binder whose recorded channels read from the playback source; the other channels keep
// the mappings copied by PushBinder. The source is checked before the push, so a failure leaves
// the stack as it was.
bool UserMan::PushPlaybackBinder(PeepIndex uPeep, const char* pszSource) {
  Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  InputSource* pSource = pszSource != nullptr ? InputSystem::FindSource(pszSource) : nullptr;
  if (pPeep == nullptr || pSource == nullptr || !PushBinder(uPeep, false)) return false;
  const uint32_t uChannels = InputSystem::GetChannelCount();
  // A playback started on top of another saves the outer one's source and action list here, and
  // PopPlaybackBinder restores them.
  if (pPeep->m_PlaybackSource)
    pPeep->m_PlaybacksBelow.push_back({pPeep->m_PlaybackSource, std::move(pPeep->m_PlaybackActions)});
  pPeep->m_PlaybackSource = pSource;
  // One entry per channel, with -1 where the playback source supplies no action.
  pPeep->m_PlaybackActions.assign(uChannels, -1);
  for (uint32_t c = 0; c < uChannels; ++c) {
    if (!IsRecordedChannel(c)) continue;
    const char* pszName = InputSystem::GetChannelName(c);
    uint32_t uAction = 0;
    // An action missing on the source is not an error: the channel keeps its copied mapping and
    // its entry stays -1.
    if (FAILED(pSource->GetDevice()->FindActionByName(pszName, &uAction))) continue;
    pPeep->m_PlaybackActions[c] = static_cast<int32_t>(uAction);
    // The temporary QebPtr lives until the end of the statement, which holds the new node while
    // the binder takes it over.
    pPeep->m_Binders[0]->SetChannelMapper(c, QebPtr<InputMapper>(new InputMapGet(pSource, uAction)).Get());
  }
  return true;
}

void UserMan::PopPlaybackBinder(PeepIndex uPeep) {
  Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  // Without a running playback there is no pushed binder to remove, and popping anyway would take
  // one that belongs to someone else.
  if (pPeep == nullptr || !pPeep->m_PlaybackSource) return;
  if (pPeep->m_PlaybacksBelow.empty()) {
    pPeep->m_PlaybackSource = nullptr;
    pPeep->m_PlaybackActions.clear();
  } else {
    // Both parts are moved out before pop_back destroys the entry they come from.
    pPeep->m_PlaybackSource = std::move(pPeep->m_PlaybacksBelow.back().pSource);
    pPeep->m_PlaybackActions = std::move(pPeep->m_PlaybacksBelow.back().actions);
    pPeep->m_PlaybacksBelow.pop_back();
  }
  PopBinderPlain(uPeep);
}

// A plain switch: setting it neither pushes nor pops a binder, and IsPeepInPlayback goes by the
// peep's source instead.
void UserMan::SetPlaybackRunning(bool bRunning) { UserManState::Get().bPlaybackRunning = bRunning; }
bool UserMan::IsPlaybackRunning() { return UserManState::Get().bPlaybackRunning; }

bool UserMan::IsPeepInPlayback(PeepIndex uPeep) {
  // Indexes the array directly after its own range check, so a bad index is simply answered with
  // false.
  const Peep* pPeep = uPeep < kMaxPeeps ? &UserManState::Get().Peeps[uPeep] : nullptr;
  return pPeep != nullptr && pPeep->m_PlaybackSource;
}

// The guest's own binder is kept one slot below the copy, so a PopBinder brings it back.
void UserMan::CopyBindingsToGuest(PeepIndex uSource, PeepIndex uGuest) {
  UserManState& s = UserManState::Get();
  // The two indices are reported separately before the joint exit, so a call with both wrong shows
  // both.
  if (uSource >= kMaxPeeps) UserManBinders::Report(__LINE__, "uSourcePeepIndex < kMaxPeeps");
  if (uGuest >= kMaxPeeps) UserManBinders::Report(__LINE__, "uGuestPeepIndex < kMaxPeeps");
  if (uSource >= kMaxPeeps || uGuest >= kMaxPeeps) return;
  if (!PushBinder(uGuest, false)) return;
  const InputBinder* pFrom = s.Peeps[uSource].m_Binders[0].Get();
  // Replaces the copy of the guest's own binder that PushBinder has just made. The guest gets its
  // own object, so later changes on either side do not reach the other.
  s.Peeps[uGuest].m_Binders[0] = pFrom ? new InputBinder(*pFrom) : new InputBinder();
}

// Returns a borrowed pointer to the top binder; the peep's stack owns it, so it should not be kept
// across a pop.
InputBinder* UserMan::GetPeepBinder(PeepIndex uPeep) {
  const Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  return pPeep ? pPeep->m_Binders[0].Get() : nullptr;
}

bool UserMan::HasPeepBindings(PeepIndex uPeep) {
  return uPeep < kMaxPeeps && UserManBinders::HasBinding(UserManState::Get().Peeps[uPeep].m_Binders[0].Get());
}

// Prefers the primary peep and otherwise takes the lowest-numbered peep in use that has at least
// one mapping. A primary peep whose binder is cleared is therefore passed over.
InputBinder* UserMan::GetPrincipalBinder() {
  UserManState& s = UserManState::Get();
  const PeepIndex uPrimary = GetPrimaryPeep();
  if (uPrimary < kMaxPeeps && UserManBinders::HasBinding(s.Peeps[uPrimary].m_Binders[0].Get()))
    return s.Peeps[uPrimary].m_Binders[0].Get();
  // The primary was tested above and is left out here. Unlike it, the others must also have the
  // in-use flag.
  for (PeepIndex p = 0; p < kMaxPeeps; ++p)
    if (p != uPrimary && (s.Peeps[p].m_Flags & kFlag_InUse) != 0 &&
        UserManBinders::HasBinding(s.Peeps[p].m_Binders[0].Get()))
      return s.Peeps[p].m_Binders[0].Get();
  UserManBinders::Report(__LINE__, "0&&\"principal or other user has with bindings!\"");
  return nullptr;
}

// Replaces one channel of the top binder by a direct read of the given action. A missing binder or
// source just returns E_FAIL, while an action unknown to the device is reported as well.
HRESULT UserMan::AddGetBinding(PeepIndex uPeep, const char* pszChannel, const char* pszSource, const char* pszAction) {
  InputBinder* pBinder = GetPeepBinder(uPeep);
  InputSource* pSource = InputSystem::FindSource(pszSource);
  uint32_t uIndex = 0;
  if (!pBinder || !pSource) return E_FAIL;
  if (FAILED(pSource->GetDevice()->FindActionByName(pszAction, &uIndex))) {
    UserManBinders::Report(__LINE__, "XSUCCEEDED(hResult)");
    return E_FAIL;
  }
  const QebPtr<InputMapper> pNode = new InputMapGet(pSource, uIndex);
  return pBinder->SetChannelMapperByName(pszChannel, pNode.Get());
}

void UserMan::RemoveBinding(PeepIndex uPeep, const char* pszChannel) {
  if (InputBinder* pBinder = GetPeepBinder(uPeep)) pBinder->SetChannelMapperByName(pszChannel, nullptr);
}

void UserMan::ClearPeepBinder(PeepIndex uPeep) {
  InputBinder* pBinder = GetPeepBinder(uPeep);
  if (!pBinder) {
    // Reports only a valid peep that has no binder.
    if (uPeep < kMaxPeeps) UserManBinders::Report(__LINE__, "g_Peeps[uPeepIndex].m_Binders[0] != 0");
    return;
  }
  UserManBinders::Clear(pBinder);
}

void UserMan::ClearAllBinders() {
  // Peeps without a binder are skipped, which avoids the report that ClearPeepBinder would make
  // for them.
  for (PeepIndex p = 0; p < kMaxPeeps; ++p)
    if (UserManState::Get().Peeps[p].m_Binders[0]) ClearPeepBinder(p);
}

// Builds the defaults without installing them, so the peep's stack is unchanged. If there is no
// such peep, the result is a sized binder without mappings. The removal of other players' devices
// is not applied to it.
QebPtr<InputBinder> UserMan::CreateDefaultBinder(PeepIndex uPeep) {
  const Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  QebPtr<InputBinder> pBinder = new InputBinder();
  UserManBinders::SizeToChannels(pBinder.Get());
  if (pPeep) SetDefaultBindings(*pPeep, pBinder.Get());
  return pBinder;
}

void UserMan::ResetPeepBinder(PeepIndex uPeep) {
  Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  if (!pPeep || !pPeep->m_Binders[0]) return;
  // SetDefaultBindings only overwrites, so custom mappings on other channels would survive without
  // this step.
  UserManBinders::Clear(pPeep->m_Binders[0].Get());
  UserManBinders::SizeToChannels(pPeep->m_Binders[0].Get());
  SetDefaultBindings(*pPeep, pPeep->m_Binders[0].Get());
  UserManBinders::KeepOwnDevices(*pPeep);
}

// Checks all peeps, because one player changing seat alters what the others may keep.
void UserMan::KeepOwnDevices() {
  for (Peep& rPeep : UserManState::Get().Peeps) UserManBinders::KeepOwnDevices(rPeep);
}

void UserMan::ResetAllBinders() {
  for (PeepIndex p = 0; p < kMaxPeeps; ++p)
    if (UserManState::Get().Peeps[p].m_Binders[0]) ResetPeepBinder(p);
}

void UserMan::ReplacePeepSibling(const Sibling& rOld, const Sibling& rNew) {
  const PeepIndex uPeep = GetPeepForSibling(rOld);
  if (uPeep == kInvalidPeep) return;
  Peep& rPeep = UserManState::Get().Peeps[uPeep];
  // Has to be stored before loading, because the default path reads the peep's sibling to choose
  // the pad layout.
  rPeep.m_Sibling = rNew;
  UserManBinders::LoadSiblingBindings(rPeep, rNew);
}

void UserMan::ReloadPeepBindings(PeepIndex uPeep) {
  Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  if (!pPeep) return;
  UserManBinders::LoadSiblingBindings(*pPeep, pPeep->m_Sibling);
  // Follows the load, which may have brought back mappings to a different pad from the one the
  // peep holds.
  UserManBinders::RetargetToPad(*pPeep);
}

// ReloadPeepBindings with conditions: it passes over inactive peeps and those of a computer team,
// whose binders read the computer player's source.
void UserMan::RestorePeepBindings(PeepIndex uPeep) {
  if (uPeep == kNoPeep || !IsPeepActive(uPeep)) return;
  Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  if (!pPeep || UserManBinders::IsComputerTeam(pPeep->m_Team)) return;
  ReloadPeepBindings(uPeep);
}

void UserMan::ReloadPrimaryBindings() {
  const Sibling primary = GetPeepSibling(GetPrimaryPeep());
  for (PeepIndex p = 0; p < kMaxPeeps; ++p) {
    Peep& rPeep = UserManState::Get().Peeps[p];
    // Only the first active peep with the primary's sibling is reloaded, and the loop ends there.
    if (!IsPeepActive(p) || rPeep.m_Sibling != primary) continue;
    UserManBinders::LoadSiblingBindings(rPeep, primary);
    return;
  }
}

// Gives the active peeps of the team their bindings back and clears those of other profile peeps
// and guests. Exclusive peeps and computer teams keep what they have. It also records which GUI
// users belong to the team.
void UserMan::RebindTeamPeeps(int32_t iTeam) {
  UserManState& s = UserManState::Get();
  uint32_t uUsers = 0;
  for (PeepIndex p = 0; p < kMaxPeeps; ++p) {
    Peep& rPeep = s.Peeps[p];
    if (!IsPeepActive(p)) continue;
    // The test for iTeam keeps a call with -1 from matching the peeps that have no team.
    if (rPeep.m_Team == iTeam && iTeam >= 0) {
      // One bit per GUI user, so users 0 and 2 give 5. It comes before the skip below, so
      // exclusive and computer peeps are counted too.
      if (rPeep.m_GuiUser >= 0) uUsers |= 1u << rPeep.m_GuiUser;
      // A computer team's user keeps the computer player's bindings.
      if ((rPeep.m_Flags & kFlag_Exclusive) != 0 || UserManBinders::IsComputerTeam(iTeam)) continue;
      // The peep's own profile comes first, then its host's; null means that there is no one to
      // load from.
      const Sibling* pLoad = nullptr;
      if (rPeep.m_Sibling.GetIndex() != -1) pLoad = &rPeep.m_Sibling;
      else if (rPeep.m_HostPeep >= 0 && rPeep.m_HostPeep < static_cast<int32_t>(kMaxPeeps))
        pLoad = &s.Peeps[rPeep.m_HostPeep].m_Sibling;
      if (pLoad) {
        UserManBinders::LoadSiblingBindings(rPeep, *pLoad);
      } else if ((rPeep.m_Flags & kFlag_HostlessGuest) != 0 && rPeep.m_Binders[0]) {
        // No profile anywhere: the guest plays with the defaults it was made
        // with, given back after the turns it sat out.
        UserManBinders::SizeToChannels(rPeep.m_Binders[0].Get());
        UserMan::SetDefaultBindings(rPeep, rPeep.m_Binders[0].Get());
      }
      // Runs for each of the three cases above, so a peep for which nothing was loaded is also
      // moved to its current pad.
      UserManBinders::RetargetToPad(rPeep);
    } else if ((rPeep.m_Flags & kFlag_Exclusive) == 0 &&
               (rPeep.m_Sibling.GetIndex() != -1 || rPeep.m_HostPeep != -1 ||
                (rPeep.m_Flags & kFlag_HostlessGuest) != 0) &&
               !UserManBinders::IsComputerTeam(rPeep.m_Team)) {
      // A profile peep or a guest gives no input until its own team's turn
      // (at one keyboard, the other team's keys are not its own).
      if (rPeep.m_Binders[0]) UserManBinders::Clear(rPeep.m_Binders[0].Get());
    }
  }
  // Replaces the previous set instead of adding to it, so users of the last team drop out.
  s.uActivatedUsers = uUsers;
}

HRESULT UserMan::GetBindingKeyTexts(PeepIndex uPeep, const char* pszChannel, const char* pszSource,
                                    std::vector<std::string>& rNames) {
  const InputBinder* pBinder = GetPeepBinder(uPeep);
  const InputSource* pSource = InputSystem::FindSource(pszSource);
  // Fails before rNames is touched, so the caller's list is unchanged in this case.
  if (!pBinder || !pSource) return E_FAIL;
  return pBinder->CollectActionNames(pszChannel, pSource, rNames);
}

// Asks for the peep's own sibling alone, without the host and demo mode rules of
// GetDefaultPadLayout. A missing hook or a negative result gives scheme 0.
uint32_t UserMan::GetPeepControlScheme(PeepIndex uPeep) {
  const Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  const UserManState& s = UserManState::Get();
  uint32_t uScheme = 0;
  if (pPeep && s.SaveHooks.pfnGetPadLayout && s.SaveHooks.pfnGetPadLayout(pPeep->m_Sibling.GetGamerCode(), uScheme) >= 0)
    return uScheme;
  return 0;
}

// Hands the choice to the save hook and changes no binder itself; the mappings follow when the
// bindings are next built.
void UserMan::SetPeepControlScheme(PeepIndex uPeep, uint32_t uScheme) {
  const Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  const UserManState& s = UserManState::Get();
  if (pPeep && s.SaveHooks.pfnSetPadLayout) s.SaveHooks.pfnSetPadLayout(pPeep->m_Sibling.GetGamerCode(), uScheme);
}

uint32_t UserMan::GetPrimaryControlScheme() {
  const PeepIndex uPrimary = GetPrimaryPeep();
  if (!IsPeepActive(uPrimary)) return 0;
  const uint32_t uScheme = GetPeepControlScheme(uPrimary);
  // The stored number comes from outside, so it is checked before callers use it as an index; a
  // value out of range is reported and becomes 0.
  if (uScheme < GetPadLayoutCount()) return uScheme;
  UserManBinders::Report(__LINE__, "!\"Incorrect control scheme index\"");
  return 0;
}

// The index is the layout number that BindBuiltIn takes, so entry 1 has to remain the modern one.
const char* UserMan::GetPadLayoutText(uint32_t uScheme) {
  static const char* const s_apszLayouts[] = {"FE.PadLayout.Ragnavor", "FE.PadLayout.Modern"};
  return uScheme < 2 ? s_apszLayouts[uScheme] : "INVALID LAYOUT";
}

// The table is written for scheme 0. For scheme 1 the index is mirrored as 17 - uEntry, so 8
// becomes 9 and 9 becomes 8, and the other nine entries are shared.
const char* UserMan::GetControlLegendText(uint32_t uScheme, uint32_t uEntry) {
  static const char* const s_apszLegend[11] = {
      "FE.Controls.ZoomOut",  "FE.Controls.ToggleNames",  "FE.Controls.Movement",   "FE.Controls.Movement",
      "FE.Controls.ZoomIn",   "FE.Controls.Toggle",       "FE.Controls.Vehicle",    "FE.Controls.WeaponsPanel",
      "FE.Controls.FireSelect", "FE.Controls.Jump",       "FE.Controls.Camera"};
  // Checked before the swap, which stays within 8 and 9 and so cannot leave the table.
  if (uScheme > 1 || uEntry >= 11) return "INVALID LAYOUT";
  // The modern layout swaps fire and jump.
  if (uScheme == 1 && (uEntry == 8 || uEntry == 9)) uEntry = 17 - uEntry;
  return s_apszLegend[uEntry];
}

// A shared mark for callers to set and clear; changing the scheme through SetPeepControlScheme
// does not set it here.
void UserMan::SetControlSchemeChanged(bool bChanged) { UserManState::Get().bControlSchemeChanged = bChanged; }
bool UserMan::IsControlSchemeChanged() { return UserManState::Get().bControlSchemeChanged; }
