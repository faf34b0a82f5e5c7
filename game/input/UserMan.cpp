// The peep table: adding and removing local users, guests, GUI user slots
// and the lookups the rest of the game calls.
#include "game/input/UserMan.h"

#include <cstdio>
#include <string>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiHash.h"
#include "game/input/InputBinder.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/InputTarget.h"
#include "game/input/RawInputTranslator.h"
#include "game/input/UserManState.h"
#include "qeb/qebplatform/QebPlatformBridgeImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformLoginImpl.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XtsString.h"

namespace UserManPeeps {

// The caller passes its own __LINE__, so the report names the line of the failed check and not
// this helper.
void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, pszExpression);
}

// Pad 2 gives "RoroVova2"; the longest int still fits the 32 characters.
void SetPicture(UserMan::Peep& rPeep, int32_t iPad) {
  char szName[32];
  std::snprintf(szName, sizeof(szName), "RoroVova%d", iPad);
  rPeep.m_PictureName = szName;
}

// A gamer plays through a local peep while the peep holds its profile (the
// platform's involved kind 0, "active").
constexpr int32_t kInvolved_Active = 0;

// An empty sibling is a no-op, so callers may pass whatever identity the record held.
void SetGamerActive(const Sibling& rSibling, bool bActive) {
  QebPlatform::Gamer gamer = rSibling.GetGamer();
  if (!gamer.IsValid()) return;
  if (bActive)
    gamer.InsertInvolved(kInvolved_Active);
  else
    gamer.RemoveInvolved(kInvolved_Active);
}

// A slot below 0 or a GUI that is not up is passed over, so records can be started and freed
// without a running GUI.
void EnableGuiUser(int32_t iUser, bool bEnable) {
  if (iUser >= 0 && Gui::IsInited()) Gui::EnableUser(iUser, bEnable);
}

// Steps shared by every add: the slot, flags, a new empty binder and a new
// any-input source, then the defaults and the GUI user.
void StartRecord(UserMan::Peep& rPeep, int32_t iGuiUser, int32_t iHost, uint64_t uLoginCode) {
  rPeep.m_GuiUser = iGuiUser;
  // Assigned, not or-ed: a caller that wants further flags has to add them after this call.
  rPeep.m_Flags = UserMan::kFlag_InUse | UserMan::kFlag_Active;
  // Pad 0 is only a placeholder; the callers write the real pad once FinishRecord has run.
  rPeep.m_PadIndex = 0;
  rPeep.m_LoginCode = uLoginCode;
  SetPicture(rPeep, 0);
  rPeep.m_Binders[0] = new InputBinder();
  rPeep.m_Source = new InputSource("AnyInput", UserMan::GetAnyInputDevice());
  rPeep.m_HostPeep = iHost;
}

// Runs after StartRecord, which makes the binder used here. What the default bindings should see
// (sibling, extra flags) has to be in the record before this call.
void FinishRecord(UserMan::Peep& rPeep) {
  // The argument is the last channel's index: 12 channels pass 11. The test keeps a count of 0
  // from going below zero.
  rPeep.m_Binders[0]->EnsureSize(InputSystem::GetChannelCount() ? InputSystem::GetChannelCount() - 1 : 0);
  UserMan::SetDefaultBindings(rPeep, rPeep.m_Binders[0].Get());
  EnableGuiUser(rPeep.m_GuiUser, true);
}

// Frees a record (the targets, pad, login code and picture stay).
void FreeRecord(UserMan::Peep& rPeep) {
  // With no flags left the record counts as free for the add functions and its GUI user for
  // AllocateGuiUser.
  rPeep.m_Flags = 0;
  // The slot is switched off while its number is still known. On a record that is already free
  // this is skipped, so freeing twice does no harm.
  if (rPeep.m_GuiUser != -1) {
    EnableGuiUser(rPeep.m_GuiUser, false);
    rPeep.m_GuiUser = -1;
  }
  for (QebPtr<InputBinder>& p : rPeep.m_Binders) p = nullptr;
  // The identity is gone from here on; callers that still need it for the platform copy it before
  // they free the record.
  rPeep.m_Sibling.Reset();
  rPeep.m_RivalCode = 0;
  // The team lookup does not test the flags, so a freed record must drop its team or it would
  // still be found for it.
  rPeep.m_Team = -1;
  rPeep.m_Source = nullptr;
  rPeep.m_PlaybackSource = nullptr;
  rPeep.m_PlaybackActions.clear();
  rPeep.m_PlaybacksBelow.clear();
  rPeep.m_HostPeep = -1;
}

// Takes the lowest free GUI user and the first free record, fills the record between StartRecord
// and FinishRecord, then settles pad and picture. Returns kInvalidPeep when either the GUI users
// or the records have run out.
PeepIndex AddWithSibling(const Sibling* pSibling, bool bPad) {
  UserManState& s = UserManState::Get();
  // This only picks a number. The slot becomes taken when StartRecord writes it, so nothing has to
  // be given back if no record is free.
  const int32_t iGuiUser = UserMan::AllocateGuiUser();
  if (iGuiUser < 0) return UserMan::kInvalidPeep;
  for (PeepIndex p = 0; p < UserMan::kMaxPeeps; ++p) {
    UserMan::Peep& rPeep = s.Peeps[p];
    if (rPeep.m_Flags != 0) continue;
    StartRecord(rPeep, iGuiUser, -1, 0);
    if (pSibling) {
      // Set before FinishRecord, so the default bindings are made for a peep that already has its
      // profile.
      rPeep.m_Sibling = *pSibling;
      SetGamerActive(*pSibling, true);
    }
    FinishRecord(rPeep);
    // Provisional values that replace the placeholder: pad and login code 2 for a pad peep,
    // otherwise no pad and a code with all bits set.
    rPeep.m_PadIndex = bPad ? 2 : -1;
    rPeep.m_LoginCode = bPad ? 2 : ~0ull;
    // The platform's pad map may give the new peep its pad (and a peep of
    // no profile the map's gamer) at once, not only at the next tick.
    UserMan::SyncPadsFromMap();
    // Chosen after the sync because the pad may have changed there. A profile added without a pad
    // gets the PC picture even if the map gave it one; a peep with neither profile nor pad is left
    // with the picture it has.
    if (pSibling && !bPad)
      rPeep.m_PictureName = "RoroVovaPC";
    else if (rPeep.m_PadIndex != -1)
      SetPicture(rPeep, rPeep.m_PadIndex);
    return p;
  }
  return UserMan::kInvalidPeep;
}

// A peep of no host and no profile in the first free record, with the pad
// of none and the extra flags set before its defaults are bound;
// UserMan::kInvalidPeep when the table or the GUI users are full.
PeepIndex AddHostlessPeep(uint32_t uExtraFlags) {
  UserManState& s = UserManState::Get();
  const int32_t iGuiUser = UserMan::AllocateGuiUser();
  if (iGuiUser < 0) return UserMan::kInvalidPeep;
  for (PeepIndex p = 0; p < UserMan::kMaxPeeps; ++p) {
    UserMan::Peep& rPeep = s.Peeps[p];
    if ((rPeep.m_Flags & UserMan::kFlag_InUse) != 0) continue;
    StartRecord(rPeep, iGuiUser, -1, ~0ull);
    // Has to follow StartRecord, which overwrites the flags.
    rPeep.m_Flags |= uExtraFlags;
    FinishRecord(rPeep);
    rPeep.m_PadIndex = -1;
    return p;
  }
  return UserMan::kInvalidPeep;
}

}  // namespace UserManPeeps

// The one state object behind the static functions, built on the first call.
UserManState& UserManState::Get() {
  static UserManState s_State;
  return s_State;
}

// The checked way to a record: a bad index is reported with the caller's line and gives null,
// which callers must test because execution goes on.
UserMan::Peep* UserManState::Peep(PeepIndex uPeep, int32_t iLine) {
  if (uPeep < UserMan::kMaxPeeps) return &Peeps[uPeep];
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, "uPeepIndex < kMaxPeeps");
  return nullptr;
}

UserMan* UserMan::GetInstance() {
  static UserMan s_Instance;
  return &s_Instance;
}

void UserMan::SetSaveHooks(const SaveHooks& hooks) { UserManState::Get().SaveHooks = hooks; }
const UserMan::SaveHooks& UserMan::GetSaveHooks() { return UserManState::Get().SaveHooks; }
void UserMan::SetUIChannelSink(UIChannelSink pfnSink) { UserManState::Get().pfnUIChannelSink = pfnSink; }
void UserMan::SetOptionQuery(bool (*pfnGetOption)(const char*)) { UserManState::Get().pfnGetOption = pfnGetOption; }
void UserMan::SetUICursorSwitch(void (*pfnHideCursor)()) { UserManState::Get().pfnHideUICursor = pfnHideCursor; }
void UserMan::SetComputerTeamQuery(bool (*pfnIsComputerTeam)(int32_t)) {
  UserManState::Get().pfnIsComputerTeam = pfnIsComputerTeam;
}

// Returns the lowest slot that no record with flags holds: with 0 and 2 taken it gives 1. When all
// are taken it reports and returns -1. Two calls without a StartRecord between them return the
// same slot.
int32_t UserMan::AllocateGuiUser() {
  // A fixed start and order: which slot a user gets must not depend on the
  // clock, since GUI users are part of the logical snapshots.
  const UserManState& s = UserManState::Get();
  for (int32_t iCandidate = 0; iCandidate < Gui::kMaxUsers; ++iCandidate) {
    bool bTaken = false;
    for (const Peep& rPeep : s.Peeps) bTaken = bTaken || (rPeep.m_Flags != 0 && rPeep.m_GuiUser == iCandidate);
    if (!bTaken) return iCandidate;
  }
  UserManPeeps::Report(__LINE__, "uTries++ < Gui::kMaxUsers && \"ran out of users\"");
  return -1;
}

PeepIndex UserMan::AddPeep() { return UserManPeeps::AddWithSibling(nullptr, false); }
PeepIndex UserMan::AddPeepForSibling(const Sibling& rSibling) { return UserManPeeps::AddWithSibling(&rSibling, false); }
PeepIndex UserMan::AddPadPeepForSibling(const Sibling& rSibling) { return UserManPeeps::AddWithSibling(&rSibling, true); }

PeepIndex UserMan::AddGuestPeep(const Sibling& rHost) {
  UserManState& s = UserManState::Get();
  const int32_t iGuiUser = AllocateGuiUser();
  if (iGuiUser < 0) return kInvalidPeep;
  // A guest without a host would have no pad to share: refused.
  const PeepIndex uHost = GetPeepForSibling(rHost);
  // An empty rHost ends here too, since an empty sibling equals nothing, not even the empty one of
  // a free record.
  if (uHost == kInvalidPeep) return kInvalidPeep;
  for (PeepIndex p = 0; p < kMaxPeeps; ++p) {
    Peep& rPeep = s.Peeps[p];
    if ((rPeep.m_Flags & kFlag_InUse) != 0) continue;
    UserManPeeps::StartRecord(rPeep, iGuiUser, static_cast<int32_t>(uHost), ~0ull);
    UserManPeeps::FinishRecord(rPeep);
    rPeep.m_PadIndex = s.Peeps[uHost].m_PadIndex;
    // The host's pad number serves as login code and is sign-extended: pad 2 gives 2, pad -1 gives
    // all bits set, the same value as "none" elsewhere.
    rPeep.m_LoginCode = static_cast<uint64_t>(static_cast<int64_t>(s.Peeps[uHost].m_PadIndex));
    SyncPadsFromMap();
    rPeep.m_PictureName = "RoroVovaPC";
    return p;
  }
  return kInvalidPeep;
}

// The guest is marked by its flag alone; its host stays -1, so the functions that follow a host
// treat it as a peep of its own.
PeepIndex UserMan::AddGuestPeep() {
  const PeepIndex p = UserManPeeps::AddHostlessPeep(kFlag_HostlessGuest);
  if (p != kInvalidPeep) UserManState::Get().Peeps[p].m_PictureName = "RoroVovaPC";
  return p;
}

PeepIndex UserMan::CreateTempPeep() {
  const PeepIndex p = UserManPeeps::AddHostlessPeep(0);
  // The number is the table index, not a pad: the peep in record 3 gets "RoroVova3".
  if (p != kInvalidPeep) UserManState::Get().Peeps[p].m_PictureName = "RoroVova" + std::to_string(p);
  return p;
}

// Tells the platform, frees the record, then cuts the guests loose. Guests stay in the table; to
// remove them as well, call RemoveGuestPeeps first, as ProcessPeepRemovals does. On a free record
// nothing is sent.
void UserMan::RemovePeep(PeepIndex uPeep) {
  UserManState& s = UserManState::Get();
  Peep* pPeep = s.Peep(uPeep, __LINE__);
  if (!pPeep) return;
  // The platform hears that the profile's controller is free again.
  const Sibling sibling = pPeep->m_Sibling;
  // Sent only for a peep that is no guest, is active, lacks the connected flag and has a full
  // profile. It must come before FreeRecord, which clears the flags tested here.
  if (pPeep->m_HostPeep == -1 && (pPeep->m_Flags & kFlag_Active) != 0 && (pPeep->m_Flags & kFlag_Connected) == 0 &&
      sibling.IsValid())
    SendControllerConnection(sibling.GetGamerCode(), true, false, -1, nullptr);
  UserManPeeps::FreeRecord(*pPeep);
  // Uses the copy, as the record's own sibling is empty by now.
  if (s.PlatformHooks.pfnIsPortalUp != nullptr && s.PlatformHooks.pfnIsPortalUp())
    UserManPeeps::SetGamerActive(sibling, false);
  // Guests refer to their host by table index. Left alone, they would become guests of whichever
  // peep takes this record next.
  for (Peep& rOther : s.Peeps)
    if (rOther.m_HostPeep == static_cast<int32_t>(uPeep)) rOther.m_HostPeep = -1;
}

// Finds the host through its sibling, so it has to run while the host is still in the table.
void UserMan::RemoveGuestPeeps(const Sibling& rHost) {
  if (!rHost.IsValid()) return;
  UserManState& s = UserManState::Get();
  const PeepIndex uHost = GetPeepForSibling(rHost);
  // Without a host there are no guests of it (and a host index of -1 would
  // match every non-guest).
  if (uHost == kInvalidPeep) return;
  for (Peep& rPeep : s.Peeps) {
    if ((rPeep.m_Flags & kFlag_InUse) == 0 || rPeep.m_HostPeep != static_cast<int32_t>(uHost)) continue;
    // Copied because FreeRecord empties the record's sibling before the platform is told.
    const Sibling guest = rPeep.m_Sibling;
    UserManPeeps::FreeRecord(rPeep);
    if (guest.IsValid()) UserManPeeps::SetGamerActive(guest, false);
  }
}

// The index is not checked here. A bad one is reported when the queue is processed, and a
// duplicate finds a record that is already free.
void UserMan::QueuePeepRemoval(PeepIndex uPeep) { UserManState::Get().PendingRemovals.push_back(uPeep); }

void UserMan::ProcessPeepRemovals() {
  UserManState& s = UserManState::Get();
  // The list is taken over whole, so a removal queued while this loop runs waits for the next call
  // instead of changing the vector being walked.
  const std::vector<PeepIndex> pending = std::move(s.PendingRemovals);
  s.PendingRemovals.clear();
  for (const PeepIndex uPeep : pending) {
    // Guests first: once RemovePeep has run, neither the sibling nor the host index leads to them
    // any more.
    RemoveGuestPeeps(GetPeepSibling(uPeep));
    RemovePeep(uPeep);
  }
}

// Peeps go before the device, so their any-input sources are released before this reference to the
// device those sources were made over.
void UserMan::Shutdown() {
  for (PeepIndex p = 0; p < kMaxPeeps; ++p) RemovePeep(p);
  UserManState& s = UserManState::Get();
  s.Recorded.clear();
  s.AnyInput.clear();
  s.pAnyInputDevice = nullptr;
}

// The state stores "none" as -1, while callers see kInvalidPeep; this and SetPrimaryPeep convert
// between the two.
PeepIndex UserMan::GetPrimaryPeep() {
  const int32_t i = UserManState::Get().iPrimaryPeep;
  return i < 0 ? kInvalidPeep : static_cast<PeepIndex>(i);
}

void UserMan::SetPrimaryPeep(PeepIndex uPeep) {
  UserManState::Get().iPrimaryPeep = uPeep == kInvalidPeep ? -1 : static_cast<int32_t>(uPeep);
}

// An index outside the table is simply false, without the report that the checked access makes.
bool UserMan::IsPeepActive(PeepIndex uPeep) {
  return uPeep < kMaxPeeps && (UserManState::Get().Peeps[uPeep].m_Flags & kFlag_Active) != 0;
}

// Only a peep with a host counts. One made by the AddGuestPeep without a host answers false.
bool UserMan::IsGuestPeep(PeepIndex uPeep) {
  const Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  return pPeep && pPeep->m_HostPeep != -1;
}

PeepIndex UserMan::GetHostPeep(PeepIndex uPeep) {
  const Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  if (!pPeep) return kInvalidPeep;
  // Asking for the host of a peep that has none is a caller's error and is reported; test
  // IsGuestPeep first.
  if (pPeep->m_HostPeep == -1) {
    UserManPeeps::Report(__LINE__, "uHostPeepIndex != ~0u");
    return kInvalidPeep;
  }
  return static_cast<PeepIndex>(pPeep->m_HostPeep);
}

// Packs the active indices at the front in ascending order: with 0 and 2 active the array starts
// 0, 2 and the count is 2. Entries past the count are not written, so read no further; pCount may
// be null.
void UserMan::GetActivePeeps(PeepIndex (&aPeeps)[kMaxPeeps], uint32_t* pCount) {
  uint32_t n = 0;
  for (PeepIndex p = 0; p < kMaxPeeps; ++p)
    if (IsPeepActive(p)) aPeeps[n++] = p;
  if (pCount) *pCount = n;
}

int32_t UserMan::MapUserToGui(PeepIndex uPeep) {
  if (uPeep >= kMaxPeeps) {
    UserManPeeps::Report(__LINE__, "uPeepIndex < kMaxPeeps && \"Are you definitely running Steam?\"");
    return -1;
  }
  // The result is -1 for a free record as well, so callers need to check it even when the index is
  // good.
  const int32_t iGuiUser = UserManState::Get().Peeps[uPeep].m_GuiUser;
  QebLogPrintf(nullptr, 0, "   *********   MapUserToGui   %d  %d  \n", static_cast<int32_t>(uPeep), iGuiUser);
  return iGuiUser;
}

int32_t UserMan::GetPeepTeam(PeepIndex uPeep) {
  // kInvalidPeep is an accepted "nobody" and gives -1 quietly; other indices outside the table are
  // reported.
  if (uPeep == kInvalidPeep) return -1;
  const Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  return pPeep ? pPeep->m_Team : -1;
}

void UserMan::SetPeepTeam(PeepIndex uPeep, int32_t iTeam) {
  if (uPeep == kInvalidPeep) return;
  if (Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__)) pPeep->m_Team = iTeam;
}

Sibling UserMan::GetPeepSibling(PeepIndex uPeep) {
  return uPeep < kMaxPeeps ? UserManState::Get().Peeps[uPeep].m_Sibling : Sibling();
}

// Looks through the bridge's logins for the peep's code. Without the hook, a valid bridge or a
// match the caller gets a default login.
QebPlatform::Login UserMan::GetPeepLogin(PeepIndex uPeep) {
  const UserManState& s = UserManState::Get();
  const Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  if (pPeep == nullptr || s.PlatformHooks.pfnGetBridge == nullptr) return QebPlatform::Login();
  const QebPlatform::Bridge bridge = s.PlatformHooks.pfnGetBridge();
  if (!bridge.IsValid()) return QebPlatform::Login();
  // A gamer's own code takes precedence; the stored login code is used only while the peep has no
  // gamer.
  const bool bByGamer = pPeep->m_Sibling.GetGamer().IsValid();
  const uint64_t uCode = bByGamer ? pPeep->m_Sibling.GetGamerCode() : pPeep->m_LoginCode;
  for (const QebPlatform::Login& login : bridge.GetLogins())
    if (login.GetCode() == uCode) return login;
  return QebPlatform::Login();
}

// Completes a sibling that has a gamer but no profile index by asking the save hook for the
// default. A full sibling is left as it is, a missing gamer is reported, and without the hook
// nothing changes.
void UserMan::EnsurePeepSibling(PeepIndex uPeep) {
  UserManState& s = UserManState::Get();
  Peep* pPeep = s.Peep(uPeep, __LINE__);
  if (pPeep == nullptr || pPeep->m_Sibling.IsValid()) return;
  if (!pPeep->m_Sibling.GetGamer().IsValid()) {
    UserManPeeps::Report(__LINE__, "g_Peeps[uPeepIndex].m_Sibling.GetGamer().IsValid()");
    return;
  }
  if (s.SaveHooks.pfnGetDefaultSibling != nullptr)
    pPeep->m_Sibling = s.SaveHooks.pfnGetDefaultSibling(pPeep->m_Sibling.GetGamer());
}

Gui::BaseItem UserMan::GetPeepPictureItem(PeepIndex uPeep) {
  Gui::BaseItem item;
  if (uPeep == kInvalidPeep) UserManPeeps::Report(__LINE__, "uPeepIndex != kInvalidPeep");
  const Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  // The item is created from the hash of the picture's name. A bad peep or an empty name returns
  // the item without that step.
  if (pPeep != nullptr && !pPeep->m_PictureName.empty()) item.Create(Gui::Hash(pPeep->m_PictureName.c_str()));
  return item;
}

uint64_t UserMan::GetPeepPlatformHandle(PeepIndex uPeep) {
  const Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  if (!pPeep) return 0;
  // A guest answers with its host's gamer code, a guest without a host with 0, and any other peep
  // with its own code.
  if (pPeep->m_HostPeep >= 0 && static_cast<uint32_t>(pPeep->m_HostPeep) < kMaxPeeps)
    return UserManState::Get().Peeps[pPeep->m_HostPeep].m_Sibling.GetGamerCode();
  return (pPeep->m_Flags & kFlag_HostlessGuest) != 0 ? 0 : pPeep->m_Sibling.GetGamerCode();
}

int32_t UserMan::GetPeepPadIndex(PeepIndex uPeep) {
  const Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  return pPeep ? pPeep->m_PadIndex : -1;
}

uint64_t UserMan::GetPeepLoginCode(PeepIndex uPeep) {
  UserManState& s = UserManState::Get();
  const Peep* pPeep = s.Peep(uPeep, __LINE__);
  if (!pPeep) return ~0ull;
  // A guest shares its host's login, read from the host's record at call time, so the copy made
  // when the guest was added is not what is returned.
  if (pPeep->m_HostPeep >= 0 && pPeep->m_HostPeep < static_cast<int32_t>(kMaxPeeps))
    return s.Peeps[pPeep->m_HostPeep].m_LoginCode;
  return pPeep->m_LoginCode;
}

uint64_t UserMan::GetPeepRivalCode(PeepIndex uPeep) {
  const Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  return pPeep ? pPeep->m_RivalCode : 0;
}

void UserMan::SetPeepRivalCode(PeepIndex uPeep, uint64_t uCode) {
  if (Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__)) pPeep->m_RivalCode = uCode;
}

// For callers that know a connected peep exists: finding none is reported. HasConnectedPeep asks
// the same question quietly.
PeepIndex UserMan::FindConnectedPeep() {
  for (PeepIndex p = 0; p < kMaxPeeps; ++p)
    if ((UserManState::Get().Peeps[p].m_Flags & kFlag_Connected) != 0) return p;
  UserManPeeps::Report(__LINE__, "0&&\"invalid user\"");
  return kInvalidPeep;
}

bool UserMan::HasConnectedPeep() {
  for (const Peep& rPeep : UserManState::Get().Peeps)
    if ((rPeep.m_Flags & kFlag_Connected) != 0) return true;
  return false;
}

// Points into the table itself, so the contents change when the record is freed or reused. Null
// for a bad index, without a report.
const UserMan::Peep* UserMan::GetPeep(PeepIndex uPeep) {
  return uPeep < kMaxPeeps ? &UserManState::Get().Peeps[uPeep] : nullptr;
}

int32_t UserMan::GetTeamGuiUser(uint32_t uTeam) {
  const PeepIndex uPeep = GetTeamPeep(uTeam);
  return uPeep == kInvalidPeep ? -1 : UserManState::Get().Peeps[uPeep].m_GuiUser;
}

Sibling UserMan::GetTeamSibling(uint32_t uTeam) { return GetPeepSibling(GetTeamPeep(uTeam)); }

// The lowest index wins if several peeps carry the team, which SetPeepTeam allows; SetTeamPeep
// clears the earlier holders.
PeepIndex UserMan::GetTeamPeep(uint32_t uTeam) {
  for (PeepIndex p = 0; p < kMaxPeeps; ++p)
    if (UserManState::Get().Peeps[p].m_Team == static_cast<int32_t>(uTeam)) return p;
  return kInvalidPeep;
}

QebPlatform::Gamer UserMan::GetTeamPlatformUser(uint32_t uTeam) { return GetTeamSibling(uTeam).GetGamer(); }

// Flags are not tested. Free records hold -1, so a slot of 0 or above matches only a record that
// has been given one.
PeepIndex UserMan::GetPeepForGuiUser(int32_t iGuiUser) {
  for (PeepIndex p = 0; p < kMaxPeeps; ++p)
    if (UserManState::Get().Peeps[p].m_GuiUser == iGuiUser) return p;
  return kInvalidPeep;
}

Sibling UserMan::GetSiblingForGuiUser(int32_t iGuiUser) { return GetPeepSibling(GetPeepForGuiUser(iGuiUser)); }

int32_t UserMan::GetTeamForGuiUser(int32_t iGuiUser) {
  const PeepIndex uPeep = GetPeepForGuiUser(iGuiUser);
  return uPeep == kInvalidPeep ? -1 : UserManState::Get().Peeps[uPeep].m_Team;
}

PeepIndex UserMan::GetPeepForRival(uint64_t uRivalCode) {
  for (PeepIndex p = 0; p < kMaxPeeps; ++p)
    if (UserManState::Get().Peeps[p].m_RivalCode == uRivalCode) return p;
  return kInvalidPeep;
}

uint64_t UserMan::GetRivalForGuiUser(int32_t iGuiUser) {
  const PeepIndex uPeep = GetPeepForGuiUser(iGuiUser);
  return uPeep == kInvalidPeep ? 0 : UserManState::Get().Peeps[uPeep].m_RivalCode;
}

int32_t UserMan::GetGuiUserForRival(uint64_t uRivalCode) {
  const PeepIndex uPeep = GetPeepForRival(uRivalCode);
  return uPeep == kInvalidPeep ? -1 : UserManState::Get().Peeps[uPeep].m_GuiUser;
}

Sibling UserMan::GetSiblingForRival(uint64_t uRivalCode) { return GetPeepSibling(GetPeepForRival(uRivalCode)); }

uint64_t UserMan::GetRivalForSibling(const Sibling& rSibling) {
  const PeepIndex uPeep = GetPeepForSibling(rSibling);
  return uPeep == kInvalidPeep ? 0 : UserManState::Get().Peeps[uPeep].m_RivalCode;
}

// Siblings without a gamer are never equal, so an empty argument finds nothing, although free
// records hold empty siblings.
PeepIndex UserMan::GetPeepForSibling(const Sibling& rSibling) {
  for (PeepIndex p = 0; p < kMaxPeeps; ++p)
    if (UserManState::Get().Peeps[p].m_Sibling == rSibling) return p;
  return kInvalidPeep;
}

int32_t UserMan::GetGuiUserForSibling(const Sibling& rSibling) {
  const PeepIndex uPeep = GetPeepForSibling(rSibling);
  return uPeep == kInvalidPeep ? -1 : UserManState::Get().Peeps[uPeep].m_GuiUser;
}

Sibling UserMan::FindSiblingByGamerCode(uint64_t uCode) {
  // Peeps without a gamer have code 0, so 0 would match the first of them.
  if (uCode == 0) return Sibling();
  const UserManState& s = UserManState::Get();
  for (const Peep& rPeep : s.Peeps)
    if (rPeep.m_Sibling.GetGamerCode() == uCode) return rPeep.m_Sibling;
  // A second full pass, so that a gamer code in a late record wins over an equal unique id in an
  // early one. With code 7 as record 0's unique id and record 3's gamer code, record 3 is
  // returned.
  for (const Peep& rPeep : s.Peeps)
    if (rPeep.m_Sibling.GetGamer().IsValid() && rPeep.m_Sibling.GetGamer().GetUniqueId() == uCode)
      return rPeep.m_Sibling;
  return Sibling();
}

int32_t UserMan::FindTeamByGamerCode(uint64_t uCode) {
  const Sibling sibling = FindSiblingByGamerCode(uCode);
  // The profile index has to be set too: a gamer without a chosen profile has no team here.
  if (!sibling.IsValid()) return -1;
  // Only teams 0 to 9 are tried; a peep on a higher team gives -1.
  for (uint32_t t = 0; t < 10; ++t)
    if (GetTeamSibling(t) == sibling) return static_cast<int32_t>(t);
  return -1;
}

uint64_t UserMan::GetCurrentUserId() { return GetPeepSibling(GetPrimaryPeep()).GetGamerCode(); }

// Activating an unused record builds a full peep in it; on one already in use only the sibling
// changes, so its pad, binders and GUI user stay. Deactivating just frees the record and sends the
// platform nothing.
void UserMan::SetPeep(PeepIndex uPeep, bool bActive, const Sibling& rSibling) {
  Peep* pPeep = UserManState::Get().Peep(uPeep, __LINE__);
  if (!pPeep) return;
  if (!bActive) {
    UserManPeeps::FreeRecord(*pPeep);
    return;
  }
  // The lobby's own numbering: the peep plays as the GUI user of its index.
  if ((pPeep->m_Flags & kFlag_InUse) == 0) {
    UserManPeeps::StartRecord(*pPeep, static_cast<int32_t>(uPeep), -1, ~0ull);
    pPeep->m_Sibling = rSibling;
    UserManPeeps::FinishRecord(*pPeep);
    pPeep->m_PadIndex = -1;
  }
  pPeep->m_Sibling = rSibling;
}

// Gives the team to one peep at most. If peep 0 has team 1, SetTeamPeep(1, 3) leaves peep 0 with
// -1 and peep 3 with 1, replacing any team peep 3 had. An index outside the table only empties the
// team.
void UserMan::SetTeamPeep(uint32_t uTeam, PeepIndex uPeep) {
  for (Peep& rPeep : UserManState::Get().Peeps)
    if (rPeep.m_Team == static_cast<int32_t>(uTeam)) rPeep.m_Team = -1;
  if (uPeep < kMaxPeeps) UserManState::Get().Peeps[uPeep].m_Team = static_cast<int32_t>(uTeam);
}

void UserMan::Clear() {
  UserManState& s = UserManState::Get();
  for (Peep& rPeep : s.Peeps) {
    // Freed before it is overwritten, since the plain assignment would lose the GUI user without
    // switching it off.
    UserManPeeps::FreeRecord(rPeep);
    rPeep = Peep();  // targets, pad and picture too: a fresh table
  }
  // Hooks and pad bindings survive this reset; the bindings have their own ClearPadBindings.
  s.iPrimaryPeep = -1;
  s.uActivatedUsers = GetAllUsersMask();
  s.bExclusiveMode = false;
  s.PendingRemovals.clear();
  for (UserManState::ControllerEvent& rEvent : s.LastControllerEvents) rEvent = UserManState::ControllerEvent();
}

bool UserMan::IsLastInputGamePad() { return RawInputTranslator::GetLastDeviceKind() == RawInputTranslator::kDevice_Pad; }

uint32_t UserMan::GetActivatedUsersMask() { return UserManState::Get().uActivatedUsers; }

void UserMan::ProcessPadBindings(QebPlatform::Matron& matron) {
  QebPlatform::Docket docket;
  // Takes pages until none is left, applying them in the order they arrive.
  while (matron.TakePage("PadBinding", docket)) {
    // Made anew for each page, so that a field missing from one page does not keep the value of
    // the page before.
    PadBinding entry;
    XtsString operation;
    uint32_t uPadIndex = 0xFFFFFFFFu;
    uint32_t uSibling = 0xFFFFFFFFu;
    // A field the sender left out reads as 0 or false (the pad and the
    // sibling as none).
    docket.GetUint64("GamerCode", entry.uGamerCode);
    docket.GetString("Operation", operation);
    docket.GetUint32("PadIndex", uPadIndex);
    docket.GetBool("InvitePending", entry.bInvitePending);
    docket.GetUint32("ArgUint", uSibling);
    docket.GetUint64("LoginCode", entry.uLoginCode);
    docket.GetUint64("ServerCode", entry.uServerCode);
    // All bits set is "no pad" in the page's unsigned field.
    entry.nPadIndex = static_cast<int32_t>(uPadIndex);
    // The same conversion as for the pad: 0xFFFFFFFF becomes -1, no profile.
    entry.nSibling = static_cast<int32_t>(uSibling);
    // A page without an operation passes the empty string, which ApplyPadBinding handles as an
    // unknown operation.
    ApplyPadBinding(operation.GetText() ? operation.GetText() : "", entry);
  }
}

// Applies one change to the pad map, keyed by gamer code, and brings the peeps in line with it
// through SyncPadsFromMap, which runs on every path out.
void UserMan::ApplyPadBinding(const char* pszOperation, const PadBinding& entry) {
  std::vector<PadBinding>& bindings = UserManState::Get().PadBindings;
  auto it = bindings.begin();
  while (it != bindings.end() && it->uGamerCode != entry.uGamerCode) ++it;
  const std::string op = pszOperation != nullptr ? pszOperation : "";
  if (op == "Insert") {
    PadBinding inserted = entry;
    // A new entry starts with no profile, whatever the page carried; a later "Update" brings the
    // index.
    inserted.nSibling = -1;
    bindings.push_back(inserted);
  } else if (op == "Remove" || op == "Update") {
    QEB_ASSERT(it != bindings.end() && "pIter != g_Map.GetTail()");
    // Tested again after the assertion so that nothing below goes through the end iterator if
    // execution continues.
    if (it == bindings.end()) {
      SyncPadsFromMap();
      return;
    }
    if (op == "Remove") {
      // The gamer's other local players leave with their guests; the
      // front end returns to the primary player when one of them held it.
      UserManState& s = UserManState::Get();
      // Copied because the entry is searched for again by this code after the peeps are gone.
      const uint64_t uGamer = it->uGamerCode;
      for (PeepIndex p = 0; p < kMaxPeeps; ++p) {
        const Peep& rPeep = s.Peeps[p];
        // The primary peep is skipped and keeps its record, even when it belongs to the gamer
        // whose entry goes.
        if ((rPeep.m_Flags & kFlag_Active) == 0 || static_cast<int32_t>(p) == s.iPrimaryPeep ||
            !rPeep.m_Sibling.GetGamer().IsValid() || rPeep.m_Sibling.GetGamerCode() != uGamer)
          continue;
        const int32_t iFrontEndUser =
            s.FrontEndHooks.pfnGetActiveUser != nullptr ? s.FrontEndHooks.pfnGetActiveUser() : -1;
        // Has to happen before the removal, which sets the peep's GUI user to -1 and would make
        // this comparison fail. Without the hook the front end's user is -1 and matches nobody.
        if (rPeep.m_GuiUser >= 0 && rPeep.m_GuiUser == iFrontEndUser && s.iPrimaryPeep >= 0)
          ReloadPeepBindings(static_cast<PeepIndex>(s.iPrimaryPeep));
        // A copy, since rPeep refers to the very record that RemovePeep empties.
        const Sibling sibling = rPeep.m_Sibling;
        RemoveGuestPeeps(sibling);
        RemovePeep(p);
      }
      // The entry is found again: removing peeps leaves the map alone,
      // but the search is cheap and keeps the iterator honest.
      it = bindings.begin();
      while (it != bindings.end() && it->uGamerCode != uGamer) ++it;
      // The order of the map is not kept: removing A from A, B, C leaves C, B.
      if (it != bindings.end()) {
        // The last entry moves into the gap.
        if (it + 1 != bindings.end()) *it = bindings.back();
        bindings.pop_back();
      }
    } else {
      // Only these four fields change; the login code stays as it was inserted.
      it->nPadIndex = entry.nPadIndex;
      it->bInvitePending = entry.bInvitePending;
      it->nSibling = entry.nSibling;
      it->uServerCode = entry.uServerCode;
    }
  } else {
    QEB_ASSERT(false);
  }
  SyncPadsFromMap();
}

void UserMan::SetFrontEndHooks(const FrontEndHooks& hooks) { UserManState::Get().FrontEndHooks = hooks; }

// Replaces the whole set, so a hook left null in the argument is switched off. The code here tests
// each of these pointers before it calls it.
void UserMan::SetPlatformHooks(const PlatformHooks& hooks) { UserManState::Get().PlatformHooks = hooks; }

// Builds and sends one "ControllerConnection" page, and returns false when it could not be made.
// The attempt is logged either way.
bool UserMan::SendControllerConnection(uint64_t uGamerCode, bool bConnected, bool bReassigned, int32_t iArg,
                                       const uint32_t* pSiblingIndex) {
  const PlatformHooks& hooks = UserManState::Get().PlatformHooks;
  QebPlatform::Matron* pMatron = hooks.pfnGetMatron != nullptr ? hooks.pfnGetMatron() : nullptr;
  QebPlatform::Docket docket;
  // The page is made only if there is also a way to send it, so the single validity test below
  // covers the send hook too.
  if (pMatron != nullptr && hooks.pfnSendToPortal != nullptr) docket = pMatron->CreateDocket("ControllerConnection");
  QebPrintf("UserMan: \"ControllerConnection\" of gamer %llu: connected %s, reassigned %s, arg %d%s\n",
            static_cast<unsigned long long>(uGamerCode), bConnected ? "true" : "false", bReassigned ? "true" : "false",
            iArg, docket.IsValid() ? "" : " (not sent: no platform)");
  if (!docket.IsValid()) return false;
  docket.SetUint64("GamerCode", uGamerCode);
  docket.SetBool("Connected", bConnected);
  docket.SetBool("Reassigned", bReassigned);
  docket.SetSint32("Arg", iArg);
  // Null leaves the field out of the page altogether, which differs from sending index 0.
  if (pSiblingIndex != nullptr) docket.SetUint32("ArgUint", *pSiblingIndex);
  hooks.pfnSendToPortal(docket);
  return true;
}

bool UserMan::SendControllerReassignment(const Sibling& sibling, int32_t iArg) {
  // An index of -1 travels as 0xFFFFFFFF, the form that ProcessPadBindings turns back into -1 when
  // it reads the field.
  const uint32_t uSibling = static_cast<uint32_t>(sibling.GetIndex());
  return SendControllerConnection(sibling.GetGamerCode(), true, true, iArg, &uSibling);
}

// A reference to the live map: inserting or removing a binding can move its entries, so do not
// keep iterators or pointers across ApplyPadBinding.
const std::vector<UserMan::PadBinding>& UserMan::GetPadBindings() { return UserManState::Get().PadBindings; }
void UserMan::ClearPadBindings() { UserManState::Get().PadBindings.clear(); }
