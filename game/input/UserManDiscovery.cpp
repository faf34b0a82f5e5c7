// The front end's controller discovery (user discovery set up by the start
// screens and the pad discovery screen, and who of its candidates pressed),
// user discovery (the join step over candidate records), the reconciliation
// of the peeps with the platform's pad map, and the peeps of a peer-to-peer
// match.
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/gui/GuiCore.h"
#include "game/gui/GuiText.h"
#include "game/gui/GuiTextItem.h"
#include "game/input/InputBinder.h"
#include "game/input/InputMapXor.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/input/UserManState.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformRival.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace {

// Some person's peep holds the keyboard (and the mouse with it).
bool IsKeyboardHeld() {
  const UserManState& s = UserManState::Get();
  for (const UserMan::Peep& rPeep : s.Peeps)
    if (s.ReadsKeyboard(rPeep)) return true;
  return false;
}

}  // namespace

// True on the update where a press ends, not where it begins. A button already down at the start
// must first be let go: with bHeldAtStart set, polls of down, up, down, up return false, false,
// false, true.
bool UserMan::StartPressWatch::Poll(bool bDownNow) {
  if (bHeldAtStart) {
    if (!bDownNow) bHeldAtStart = false;
    return false;
  }
  if (bDownNow) {
    bDown = true;
    return false;
  }
  const bool bLetGo = bDown;
  bDown = false;
  return bLetGo;
}

// Returns 0 when discovery runs, whether started now or earlier, and -1 for an unknown mode or a
// failed start. Repeated calls are harmless, since a running discovery is not set up again.
int32_t UserMan::UpdatePadDiscovery(int32_t iMode) {
  if (iMode != 0 && iMode != 1) return -1;
  if (IsPadDiscoveryActive()) return 0;
  bool bWasFree[kMaxPeeps];
  // Taken before StartDiscovery, which makes candidates of exactly the records whose flags are 0.
  // On failure this list tells those from the people already seated.
  for (PeepIndex p = 0; p < kMaxPeeps; ++p) bWasFree[p] = UserManState::Get().Peeps[p].m_Flags == 0;
  if (FAILED(StartDiscovery(iMode == 1))) {
    // Nothing stays set up, so that the next ask makes the candidates
    // again (the start screens ask on every update until it works).
    for (PeepIndex p = 0; p < kMaxPeeps; ++p)
      if (bWasFree[p]) FreeCandidate(p);
    return -1;
  }
  QebPrintf("UserMan: controller discovery: %u pads connected, free records are candidates\n", CountConnectedPads());
  return 0;
}

// Each call is one poll. A join needs at least two of them, one that sees the press and a later
// one that sees it released, so call this on every update while the screen is up.
PeepIndex UserMan::GetDiscoveredPeep(int32_t iMode) {
  if (!IsPadDiscoveryActive()) return kNoPeep;
  // A pad's start claims a seat, and so does a key pressed and let go: on
  // the start screens (mode 1) always, on the pad discovery screen while
  // the keyboard is nobody's. Once a seated person's peep holds it, its keys
  // are that person's, who presses the screen's own buttons with them.
  const bool bKeysJoin = iMode != 0 || !IsKeyboardHeld();
  // The joiner becomes the primary peep (mode 1) but does not take the
  // front end's input for itself: the menus and the match's pause keep
  // listening to every person seated.
  return DiscoverUser(iMode != 0, bKeysJoin ? kJoinBy_StartOrKey : kJoinBy_Start, false);
}

void UserMan::StopPadDiscovery() { CancelDiscovery(); }

// Discovery runs while a record is a candidate: in use, not yet active.
bool UserMan::IsPadDiscoveryActive() {
  for (const Peep& rPeep : UserManState::Get().Peeps)
    if ((rPeep.m_Flags & kFlag_InUse) != 0 && (rPeep.m_Flags & kFlag_Active) == 0) return true;
  return false;
}

// Removes the records in use first, then lets CancelDiscovery clear what is left inactive along
// with the shared binder. The last events are wiped so that RefreshControllerConnections cannot
// repeat an old one.
void UserMan::ResetControllerConnections() {
  UserManState& s = UserManState::Get();
  for (PeepIndex p = 0; p < kMaxPeeps; ++p) {
    if ((s.Peeps[p].m_Flags & kFlag_InUse) != 0) RemovePeep(p);
    s.LastControllerEvents[p] = UserManState::ControllerEvent();
  }
  CancelDiscovery();
}

// Sends the connection event again for the connected peeps, with the arguments of their last one.
// A peep without a reporting sibling is passed over, as there is no gamer code to send.
void UserMan::RefreshControllerConnections() {
  const UserManState& s = UserManState::Get();
  for (PeepIndex p = 0; p < kMaxPeeps; ++p) {
    const Peep& rPeep = s.Peeps[p];
    if ((rPeep.m_Flags & kFlag_InUse) == 0 || (rPeep.m_Flags & kFlag_Connected) == 0) continue;
    if (const Sibling* pReporting = s.ReportingSibling(rPeep))
      SendControllerConnection(pReporting->GetGamerCode(), true, s.LastControllerEvents[p].bReassigned,
                               s.LastControllerEvents[p].iArg, nullptr);
  }
}

// -- User discovery ------------------------------------------------------------------

namespace UserManJoin {

// Candidate flags of a record while discovery runs.
enum : uint32_t {
  // These bits live in m_Flags while the record waits to join. DiscoverUser overwrites the whole
  // field on a join, so none of them outlives the candidate.
  kCandidate = 0x1,
  kHasStart = 0x4,
  // The HeldAtStart bits make PollSource wait for a release before it counts a press. Otherwise
  // the button that opened the screen would join its holder at once.
  kStartHeldAtStart = 0x8,
  kStartPressed = 0x10,
  kConfirmPressed = 0x80,
  kReadsKeyboard = 0x100,
  kKeyHeldAtStart = 0x200,
  kKeyPressed = 0x400,
};

// A platform gamer's profile of the game's use: "active".
constexpr int32_t kInvolved_Active = 0;

void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, pszExpression);
}

// -1 stands for a null source as well as for an action the source lacks, and the callers test for
// a negative index.
int32_t ActionIndex(const InputSource* pSource, const char* pszAction) {
  uint32_t uIndex = 0;
  if (pSource == nullptr || FAILED(pSource->FindActionByName(pszAction, &uIndex))) return -1;
  return static_cast<int32_t>(uIndex);
}

// An index out of range reads as 0, the same as a released button. The source is not touched when
// iAction is negative; otherwise it must not be null.
float ValueAt(const InputSource* pSource, int32_t iAction) {
  return iAction >= 0 && static_cast<uint32_t>(iAction) < pSource->GetActionCount()
             ? pSource->GetActionValue(static_cast<uint32_t>(iAction))
             : 0.0f;
}

// Pad 0 is the source "GamePad0". The buffer holds the 7 letters, up to 10 digits and the
// terminator, 18 of its 24 bytes.
InputSource* PadSource(int32_t iPad) {
  char szName[24];
  std::snprintf(szName, sizeof(szName), "GamePad%u", static_cast<uint32_t>(iPad));
  return InputSystem::FindSource(szName);
}

void EnableGuiUser(int32_t iUser, bool bEnable) {
  if (iUser >= 0 && Gui::IsInited()) Gui::EnableUser(iUser, bEnable);
}

// The binder's presence is the record that StartDiscovery switched GUI user 0 on. Without it user
// 0 is left alone, since it may belong to somebody seated.
void DropDiscoveryBinder(UserManState& s) {
  if (!s.pDiscoveryBinder) return;
  s.pDiscoveryBinder = nullptr;
  EnableGuiUser(0, false);
}

// Without the platform hook the list is empty, so no gamer is found and the joiner stays without
// one.
std::vector<QebPlatform::Gamer> Gamers(const UserManState& s) {
  return s.PlatformHooks.pfnGetGamers != nullptr ? s.PlatformHooks.pfnGetGamers() : std::vector<QebPlatform::Gamer>{};
}

Sibling DefaultSibling(const UserManState& s, const QebPlatform::Gamer& gamer) {
  if (s.SaveHooks.pfnGetDefaultSibling != nullptr) return s.SaveHooks.pfnGetDefaultSibling(gamer);
  return Sibling(gamer, 0);
}

// The candidate's poll of one source; true when it joins by it (*pKeyboard
// when by the keyboard path), by the kinds of press joinBy lets join.
bool PollSource(UserManState& s, PeepIndex p, const UserManState::DiscoverySource& source, bool* pKeyboard,
                UserMan::JoinBy joinBy) {
  UserMan::Peep& rPeep = s.Peeps[p];
  const InputSource* pSource = source.pSource.Get();
  if ((rPeep.m_Flags & kHasStart) != 0 && source.iStart >= 0) {
    const float v = ValueAt(pSource, source.iStart);
    // Start joins on release: a full 1 marks it pressed, and a later 0 completes the join. Values
    // in between change nothing.
    if ((rPeep.m_Flags & kStartHeldAtStart) == 0) {
      if (v == 1.0f) rPeep.m_Flags |= kStartPressed;
      if (v == 0.0f && (rPeep.m_Flags & kStartPressed) != 0) return true;
    } else if (v == 0.0f) {
      rPeep.m_Flags &= ~static_cast<uint32_t>(kStartHeldAtStart);
    }
  }
  // With kJoinBy_Start the key and confirm paths below are both closed, whatever the record reads.
  const bool bKeyboard = joinBy != UserMan::kJoinBy_Start && (rPeep.m_Flags & kReadsKeyboard) != 0;
  int32_t& rSlot = s.DiscoveryKeySlots[p];
  if (bKeyboard && source.bKeyboard) {
    const uint32_t uKeys = pSource->GetActionCount();
    // A key was down when discovery began. Nothing else on the keyboard counts until that key
    // reads 0, and then the slot is emptied for a fresh press.
    if ((rPeep.m_Flags & kKeyHeldAtStart) != 0) {
      if (ValueAt(pSource, rSlot) == 0.0f) {
        rPeep.m_Flags &= ~static_cast<uint32_t>(kKeyHeldAtStart);
        rSlot = -1;
      }
    } else if (rSlot >= 0 && static_cast<uint32_t>(rSlot) < uKeys) {
      // One key is followed from press to release. If key 5 went down on an earlier poll, rSlot is
      // 5, other keys are ignored, and the poll that reads 0 for it joins.
      const float fKey = ValueAt(pSource, rSlot);
      if (fKey == 1.0f) rPeep.m_Flags |= kKeyPressed;
      if (fKey == 0.0f && (rPeep.m_Flags & kKeyPressed) != 0) {
        *pKeyboard = true;
        return true;
      }
    } else {
      // No key is being followed yet, so the lowest pressed index is taken. The join waits for a
      // later poll to see it released.
      for (uint32_t k = 0; k < uKeys; ++k)
        if (pSource->GetActionValue(k) != 0.0f) {
          rSlot = static_cast<int32_t>(k);
          rPeep.m_Flags |= kKeyPressed;
          break;
        }
    }
  }
  if (bKeyboard && joinBy == UserMan::kJoinBy_Any) {
    if (source.bMouseLeft) rPeep.m_Flags |= kConfirmPressed;
    if (source.iConfirm >= 0) {
      const float v = ValueAt(pSource, source.iConfirm);
      if (v == 1.0f) rPeep.m_Flags |= kConfirmPressed;
      if (v == 0.0f && (rPeep.m_Flags & kConfirmPressed) != 0) {
        *pKeyboard = true;
        return true;
      }
    }
  }
  return false;
}

}  // namespace UserManJoin

// Turns the free records into candidates, each with a pad, a default binder and a list of sources
// to watch. If nobody has a GUI user yet, it also builds one binder from the records' binders so
// that the menus can be used before anyone joins.
HRESULT UserMan::StartDiscovery(bool bClearPrimary) {
  using namespace UserManJoin;
  UserManState& s = UserManState::Get();
  if (s.PlatformHooks.pfnClearSignedOut != nullptr) s.PlatformHooks.pfnClearSignedOut();
  bool bAnyStart = false;
  for (PeepIndex p = 0; p < kMaxPeeps; ++p) {
    Peep& rPeep = s.Peeps[p];
    // A record with flags set belongs to somebody or is a candidate already, and keeps its state.
    if (rPeep.m_Flags != 0) continue;
    const int32_t n = AllocatePadIndex();
    rPeep.m_PadIndex = n;
    rPeep.m_LoginCode = static_cast<uint64_t>(n);
    // Set together with the pad index. AllocatePadIndex looks at records with nonzero flags, so
    // the next round of this loop sees this pad as given out.
    rPeep.m_Flags = kCandidate;
    // A key remembered in an earlier discovery is not this one's.
    s.DiscoveryKeySlots[p] = -1;
    rPeep.m_Binders[0] = new InputBinder();
    rPeep.m_Source = new InputSource("AnyInput", GetAnyInputDevice());
    // The last channel's index is passed, not the count. The test for zero keeps 0 - 1 from
    // wrapping to 4294967295.
    rPeep.m_Binders[0]->EnsureSize(InputSystem::GetChannelCount() ? InputSystem::GetChannelCount() - 1 : 0);
    SetDefaultBindings(rPeep, rPeep.m_Binders[0].Get());
    std::vector<InputSource*> sources;
    // The sources are read out of the bindings, so this has to follow SetDefaultBindings; on an
    // empty binder there would be nothing to watch.
    rPeep.m_Binders[0]->CollectSources(sources);
    std::vector<UserManState::DiscoverySource>& watched = s.DiscoverySources[p];
    watched.clear();
    for (InputSource* pSource : sources) {
      UserManState::DiscoverySource source;
      source.pSource = pSource;
      source.iStart = ActionIndex(pSource, "start");
      source.iConfirm = ActionIndex(pSource, "A");
      source.bMouseLeft = ActionIndex(pSource, "MouseLeft") >= 0;
      source.bKeyboard = std::strcmp(pSource->GetName(), "Keyboard") == 0;
      watched.push_back(source);
      if (source.iStart >= 0) {
        rPeep.m_Flags |= kHasStart;
        if (ValueAt(pSource, source.iStart) != 0.0f) rPeep.m_Flags |= kStartHeldAtStart;
      }
      if (source.bKeyboard) {
        rPeep.m_Flags |= kReadsKeyboard;
        // The first key found down is remembered with its index, and PollSource waits for its
        // release before it takes a new press.
        for (uint32_t k = 0; k < pSource->GetActionCount(); ++k)
          if (pSource->GetActionValue(k) != 0.0f) {
            rPeep.m_Flags |= kKeyHeldAtStart;
            s.DiscoveryKeySlots[p] = static_cast<int32_t>(k);
            break;
          }
      }
    }
    bAnyStart = bAnyStart || (rPeep.m_Flags & kHasStart) != 0;
  }
  // Also reached when no record was free. The candidates made so far stay in place, and
  // UpdatePadDiscovery frees them. The shared binder does not exist yet at this point, so it needs
  // no undoing.
  if (!bAnyStart) return E_FAIL;
  bool bAnyGuiUser = false;
  for (const Peep& rPeep : s.Peeps) bAnyGuiUser = bAnyGuiUser || rPeep.m_GuiUser != -1;
  if (!bAnyGuiUser) {
    QebPtr<InputBinder> pBinder = new InputBinder();
    const uint32_t uChannels = InputSystem::GetChannelCount();
    if (uChannels) pBinder->EnsureSize(uChannels - 1);
    for (uint32_t c = 0; c < uChannels; ++c) {
      QebPtr<InputMapper> pCombined;
      // The records' mappers for a channel are chained in pairs: three of them become Xor(Xor(a,
      // b), c). A single one is used as it is, and a channel nobody binds gets null.
      for (const Peep& rPeep : s.Peeps) {
        InputMapper* pNode = rPeep.m_Binders[0] ? rPeep.m_Binders[0]->GetChannelMapper(c) : nullptr;
        if (pNode == nullptr) continue;
        pCombined = pCombined ? QebPtr<InputMapper>(new InputMapXor(pCombined.Get(), pNode)) : QebPtr<InputMapper>(pNode);
      }
      pBinder->SetChannelMapper(c, pCombined.Get());
    }
    // Stored only once filled, and followed by enabling GUI user 0. DropDiscoveryBinder undoes the
    // two together.
    s.pDiscoveryBinder = pBinder;
    EnableGuiUser(0, true);
  }
  // DiscoverUser fills the primary seat only while it is -1, so clearing it lets the next joiner
  // become primary.
  if (bClearPrimary) s.iPrimaryPeep = -1;
  return S_OK;
}

// The plain form accepts each kind of press and hands the front end's input to the joiner.
PeepIndex UserMan::DiscoverUser(bool bSetPrimary) { return DiscoverUser(bSetPrimary, kJoinBy_Any, true); }

// Polls the candidates once and seats at most one of them. The lowest record wins when two press
// together, and the others keep their pressed bits for the next call.
PeepIndex UserMan::DiscoverUser(bool bSetPrimary, JoinBy joinBy, bool bTakeFrontEnd) {
  using namespace UserManJoin;
  UserManState& s = UserManState::Get();
  bool bAllActive = true;
  for (const Peep& rPeep : s.Peeps) bAllActive = bAllActive && (rPeep.m_Flags & kFlag_Active) != 0;
  // With all records seated there is no candidate left to poll.
  if (bAllActive) return kInvalidPeep;
  PeepIndex uJoiner = kInvalidPeep;
  bool bKeyboardPath = false;
  for (PeepIndex p = 0; p < kMaxPeeps && uJoiner == kInvalidPeep; ++p) {
    Peep& rPeep = s.Peeps[p];
    // A candidate whose sources have no start action is skipped here, even for keyboard joins and
    // invites.
    if ((rPeep.m_Flags & kFlag_Active) != 0 || (rPeep.m_Flags & kHasStart) == 0 || !rPeep.m_Binders[0]) continue;
    for (const UserManState::DiscoverySource& source : s.DiscoverySources[p])
      if (PollSource(s, p, source, &bKeyboardPath, joinBy)) {
        uJoiner = p;
        break;
      }
    if (uJoiner != kInvalidPeep) break;
    for (const PadBinding& entry : s.PadBindings)
      if (entry.nPadIndex == rPeep.m_PadIndex) {
        // A pending invite seats the candidate without a press. The first entry for the pad
        // decides, hence the break whether or not it carries an invite.
        if (entry.bInvitePending) uJoiner = p;
        break;
      }
  }
  if (uJoiner == kInvalidPeep) return kInvalidPeep;
  // Has to come before the joiner's GUI user is enabled. If the joiner were given user 0, dropping
  // the binder afterwards would switch that user off again.
  DropDiscoveryBinder(s);
  // A keyboard join takes the candidate of pad 2 (the keyboard's own pad).
  if (bKeyboardPath && s.Peeps[uJoiner].m_PadIndex != 2)
    for (PeepIndex p = 0; p < kMaxPeeps; ++p)
      if ((s.Peeps[p].m_Flags & kFlag_Active) == 0 && (s.Peeps[p].m_Flags & kCandidate) != 0 &&
          s.Peeps[p].m_PadIndex == 2) {
        uJoiner = p;
        break;
      }
  // Bound after the switch to pad 2's candidate above, so what follows seats the final choice.
  Peep& rJoiner = s.Peeps[uJoiner];
  // Assigned, not or-ed, which clears the candidate bits. A keyboard join leaves kFlag_PadSeated
  // off.
  rJoiner.m_Flags = kFlag_InUse | kFlag_Active | (bKeyboardPath ? 0u : static_cast<uint32_t>(kFlag_PadSeated));
  rJoiner.m_GuiUser = AllocateGuiUser();
  char szPicture[32];
  // Pad 1 gives "RoroVova1". The name is replaced below when a platform entry matches.
  std::snprintf(szPicture, sizeof(szPicture), "RoroVova%d", rJoiner.m_PadIndex);
  rJoiner.m_PictureName = szPicture;
  rJoiner.m_HostPeep = -1;
  const PadBinding* pEntry = nullptr;
  // An entry with pad -1 matches whatever pad the joiner has, and the first match in list order
  // wins, even over a later entry that names the pad exactly.
  for (const PadBinding& entry : s.PadBindings)
    if (entry.nPadIndex == -1 || entry.nPadIndex == rJoiner.m_PadIndex) {
      pEntry = &entry;
      break;
    }
  if (pEntry == nullptr) {
    QebPrintf(" **** DiscoverUser   no match in g_Map  \n");
  } else {
    const std::vector<QebPlatform::Gamer> gamers = Gamers(s);
    const QebPlatform::Gamer* pGamer = nullptr;
    for (const QebPlatform::Gamer& gamer : gamers)
      if (gamer.GetCode() == pEntry->uGamerCode) {
        pGamer = &gamer;
        break;
      }
    if (pGamer == nullptr) {
      QebPrintf(" **** DiscoverUser   no match in vGamers  \n");
    } else {
      rJoiner.m_Sibling = DefaultSibling(s, *pGamer);
      QebPrintf("  **********    DiscoverUser   did set Gamer  %d \n", static_cast<int>(pEntry->uGamerCode));
      // pGamer points into a const list, so the gamer is marked active through a copy.
      QebPlatform::Gamer gamer = *pGamer;
      gamer.InsertInvolved(kInvolved_Active);
    }
    rJoiner.m_PictureName = "RoroVovaPC";
  }
  // The GUI's user-name layer is cleared and hidden as a user joins.
  if (Gui::IsInited()) {
    Gui::TextItem userName = Gui::GetUserNameRoot();
    userName.SetText(Gui::Text(""));
    userName.SetFlags(0, 1);
  }
  EnableGuiUser(rJoiner.m_GuiUser, true);
  // Follows the seating, since the devices are shared out by who now holds which pad: a claimed
  // pad leaves the keyboard person's bindings here.
  KeepOwnDevices();
  if (bSetPrimary) {
    // The first to join keeps the primary seat; later joiners leave it as it is. Handing over the
    // front end is a separate choice, made even when the seat was already filled.
    if (s.iPrimaryPeep == -1) s.iPrimaryPeep = static_cast<int32_t>(uJoiner);
    if (bTakeFrontEnd && s.FrontEndHooks.pfnSetActiveUser != nullptr)
      s.FrontEndHooks.pfnSetActiveUser(rJoiner.m_GuiUser);
  }
  QebPrintf("UserMan: discovery: peep %u joined on pad %d\n", static_cast<unsigned>(uJoiner), rJoiner.m_PadIndex);
  return uJoiner;
}

// Puts a record back to free: with flags 0 the next StartDiscovery can take it. The remembered key
// is not reset here, as StartDiscovery does that when it makes the candidate. uPeep must be below
// kMaxPeeps.
void UserMan::FreeCandidate(PeepIndex uPeep) {
  UserManState& s = UserManState::Get();
  Peep& rPeep = s.Peeps[uPeep];
  rPeep.m_Flags = 0;
  rPeep.m_GuiUser = -1;
  rPeep.m_PadIndex = -1;
  rPeep.m_LoginCode = 0xFFFFFFFFull;
  rPeep.m_Binders[0] = nullptr;
  rPeep.m_HostPeep = -1;
  s.DiscoverySources[uPeep].clear();
}

// Seated people keep their records; the rest are freed, and those already empty are simply written
// again.
void UserMan::CancelDiscovery() {
  UserManState& s = UserManState::Get();
  for (PeepIndex p = 0; p < kMaxPeeps; ++p)
    if ((s.Peeps[p].m_Flags & kFlag_Active) == 0) FreeCandidate(p);
  // FreeCandidate cleared the lists of inactive records. This also empties those of the people who
  // joined during discovery.
  for (std::vector<UserManState::DiscoverySource>& watched : s.DiscoverySources) watched.clear();
  UserManJoin::DropDiscoveryBinder(s);
}

bool UserMan::HasDiscoveryBinder() { return UserManState::Get().pDiscoveryBinder.Get() != nullptr; }

int32_t UserMan::GetDiscoveryKeySlot(PeepIndex uPeep) {
  // An index out of range gives -1, the same answer as a record with no key remembered.
  return uPeep < kMaxPeeps ? UserManState::Get().DiscoveryKeySlots[uPeep] : -1;
}

// Prefers a connected pad that nobody plays, then a number no record uses. With pads 0 and 1
// connected and a pad person on 0, the answer is 1.
int32_t UserMan::AllocatePadIndex() {
  const UserManState& s = UserManState::Get();
  auto taken = [&s](int32_t n) {
    for (const Peep& rPeep : s.Peeps)
      if (rPeep.m_Flags != 0 && rPeep.m_PadIndex == n) return true;
    return false;
  };
  // The keyboard's person sits on pad 2's record but plays that pad only
  // until somebody claims it with its start (KeepOwnDevices then takes it
  // from the keyboard's bindings): a connected pad such a person holds is
  // still free for a candidate.
  auto playedByPerson = [&s](int32_t n) {
    for (const Peep& rPeep : s.Peeps)
      if (rPeep.m_Flags != 0 && rPeep.m_PadIndex == n && !s.ReadsKeyboard(rPeep)) return true;
    return false;
  };
  // From pad 0: the same records join the same pads on every run.
  for (int32_t n = 0; n < static_cast<int32_t>(kMaxPeeps); ++n) {
    const InputSource* pSource = UserManJoin::PadSource(n);
    if (pSource == nullptr || pSource->GetState() != InputSource::kState_Connected || playedByPerson(n)) continue;
    return n;
  }
  // Without a connected pad to give, numbering starts at 1, so pad 0 comes last. On an empty table
  // successive candidates get 1, 2 and so on, and 0 once the higher ones are used.
  for (int32_t n = 1; n < static_cast<int32_t>(kMaxPeeps); ++n)
    if (!taken(n)) return n;
  return 0;
}

// Looks at pad numbers below kMaxPeeps, the same range AllocatePadIndex hands out.
uint32_t UserMan::CountConnectedPads() {
  uint32_t uCount = 0;
  for (int32_t n = 0; n < static_cast<int32_t>(kMaxPeeps); ++n)
    if (const InputSource* pSource = UserManJoin::PadSource(n);
        pSource != nullptr && pSource->GetState() == InputSource::kState_Connected)
      ++uCount;
  return uCount;
}

// Brings the seated peeps in line with the platform's pad map: a peep without a gamer may take the
// one on its pad, and a peep whose gamer moved follows to the new pad. Candidates are left alone.
void UserMan::SyncPadsFromMap() {
  UserManState& s = UserManState::Get();
  // An empty map says nothing about who sits where, so the peeps stay as they are.
  if (s.PadBindings.empty()) return;
  for (PeepIndex i = 0; i < kMaxPeeps; ++i) {
    Peep& rPeep = s.Peeps[i];
    if ((rPeep.m_Flags & kFlag_Active) == 0) continue;
    const bool bHasGamer = rPeep.m_Sibling.GetGamer().IsValid();
    const PadBinding* pEntry = nullptr;
    for (const PadBinding& entry : s.PadBindings) {
      // A peep with a gamer is found by gamer, since its pad may be what changed; one without is
      // found by pad. An entry's sibling of -1 fits whichever sibling the peep has.
      const bool bMatch = bHasGamer ? entry.uGamerCode == rPeep.m_Sibling.GetGamerCode() &&
                                          (entry.nSibling == -1 || entry.nSibling == rPeep.m_Sibling.GetIndex())
                                    : entry.nPadIndex == rPeep.m_PadIndex;
      if (bMatch) {
        pEntry = &entry;
        break;
      }
    }
    // A guest (of a host, or of a team without a local user) never takes a
    // gamer of its own.
    if (!bHasGamer && pEntry != nullptr && rPeep.m_HostPeep == -1 && (rPeep.m_Flags & kFlag_HostlessGuest) == 0) {
      bool bHeld = false;
      for (const Peep& rOther : s.Peeps)
        if ((rOther.m_Flags & kFlag_Active) != 0 && rOther.m_Sibling.GetGamerCode() == pEntry->uGamerCode &&
            rOther.m_Sibling.GetGamer().IsValid())
          bHeld = true;
      // The gamer already belongs to another active peep. Taking it again would seat one gamer
      // twice, so the entry is dropped for this peep.
      if (bHeld) {
        pEntry = nullptr;
      } else {
        for (const QebPlatform::Gamer& gamer : UserManJoin::Gamers(s))
          if (gamer.GetCode() == pEntry->uGamerCode) {
            // Reached when the platform's list still contains the gamer. If it does not, the peep
            // stays without one and is tried again on the next sync.
            rPeep.m_Sibling = UserManJoin::DefaultSibling(s, gamer);
            QebPlatform::Gamer involved = gamer;
            involved.InsertInvolved(UserManJoin::kInvolved_Active);
            break;
          }
      }
    }
    // Nothing to move when the entry names no pad or the pad is already right. A peep matched by
    // its pad ends here.
    if (pEntry == nullptr || pEntry->nPadIndex == -1 || pEntry->nPadIndex == rPeep.m_PadIndex) continue;
    InputSource* pSource = UserManJoin::PadSource(pEntry->nPadIndex);
    if (pSource == nullptr) continue;
    const int32_t n = pEntry->nPadIndex;
    // The pad index, the login code and the binders' source must change together, or the record
    // would name one pad and read another. For gamer 7 moved from pad 0 to pad 1, both numbers
    // become 1 and the binders read "GamePad1".
    auto retarget = [n, pSource](Peep& rTarget) {
      rTarget.m_PadIndex = n;
      rTarget.m_LoginCode = static_cast<uint64_t>(n);
      for (QebPtr<InputBinder>& pBinder : rTarget.m_Binders)
        if (pBinder) pBinder->ReplaceSource(pSource);
    };
    retarget(rPeep);
    // Guests share their host's pad, so they move with it. m_HostPeep holds the host's record
    // index.
    for (Peep& rGuest : s.Peeps)
      if ((rGuest.m_Flags & kFlag_Active) != 0 && rGuest.m_HostPeep == static_cast<int32_t>(i)) retarget(rGuest);
  }
}

// -- Peer-to-peer match peeps --------------------------------------------------------

void UserMan::SyncLocalRivals(const QebPlatform::Confab& confab) { SyncLocalRivals(confab.GetRivals()); }

void UserMan::SyncConfabRivals(const QebPlatform::Confab& confab) { SyncConfabRivals(confab.GetRivals()); }

// Gives the seated peeps the codes of their rivals in the match, paired by gamer code. Rivals
// without a valid gamer are passed over here and get their peeps in SyncConfabRivals.
void UserMan::SyncLocalRivals(const std::vector<QebPlatform::Rival>& rivals) {
  UserManState& s = UserManState::Get();
  for (const QebPlatform::Rival& rival : rivals) {
    const QebPlatform::Gamer gamer = rival.GetGamer();
    if (!gamer.IsValid()) continue;
    // kMaxPeeps is no valid index and marks that nothing was found.
    PeepIndex uPeep = kMaxPeeps;
    for (PeepIndex p = 0; p < kMaxPeeps; ++p)
      if ((s.Peeps[p].m_Flags & kFlag_Active) != 0 && s.Peeps[p].m_Sibling.GetGamer().IsValid() &&
          s.Peeps[p].m_Sibling.GetGamerCode() == gamer.GetCode()) {
        uPeep = p;
        break;
      }
    if (uPeep == kMaxPeeps) {
      UserManJoin::Report(__LINE__, "uPeepIndex != kMaxPeeps");
      continue;
    }
    // Written only over 0, so repeated syncs leave a code in place. EndConfabPeeps sets it back to
    // 0, which lets the next match assign a new one.
    if (s.Peeps[uPeep].m_RivalCode == 0) s.Peeps[uPeep].m_RivalCode = rival.GetCode();
  }
}

// Handles the rivals that have a gamer first, then adds a peep for each valid rival that has none.
// It can be called again during a match as rivals arrive.
void UserMan::SyncConfabRivals(const std::vector<QebPlatform::Rival>& rivals) {
  SyncLocalRivals(rivals);
  UserManState& s = UserManState::Get();
  for (const QebPlatform::Rival& rival : rivals) {
    if (rival.GetGamer().IsValid() || !rival.IsValid()) continue;
    bool bHasPeep = false;
    for (const Peep& rPeep : s.Peeps)
      bHasPeep = bHasPeep || ((rPeep.m_Flags & kFlag_Active) != 0 && rPeep.m_RivalCode == rival.GetCode());
    if (bHasPeep) continue;
    const PeepIndex uPeep = AddPeep();
    // The table is full: this is reported, and the rival goes without a peep. The loop goes on,
    // since a later rival may already have one.
    if (uPeep >= kMaxPeeps) {
      UserManJoin::Report(__LINE__, "uPeepIndex < kMaxPeeps");
      continue;
    }
    // This code is what the check above finds on the next sync; without it each call would add the
    // same rival again.
    s.Peeps[uPeep].m_RivalCode = rival.GetCode();
    s.Peeps[uPeep].m_PictureName = "RoroVovaPC";
  }
}

// Ends the match for the active peeps. Those with a gamer stay seated and lose their rival code,
// and the ones added for the match are removed.
void UserMan::EndConfabPeeps(const QebPlatform::Confab& /*confab*/) {
  UserManState& s = UserManState::Get();
  for (PeepIndex p = 0; p < kMaxPeeps; ++p) {
    Peep& rPeep = s.Peeps[p];
    if ((rPeep.m_Flags & kFlag_Active) == 0) continue;
    if (rPeep.m_Sibling.GetGamer().IsValid())
      rPeep.m_RivalCode = 0;
    else
      RemovePeep(p);
  }
}

// Removes the active peeps without a gamer, as EndConfabPeeps does, but leaves the rival codes of
// the remaining ones in place.
void UserMan::RemoveRemotePeeps(const QebPlatform::Confab& /*confab*/) {
  UserManState& s = UserManState::Get();
  for (PeepIndex p = 0; p < kMaxPeeps; ++p)
    if ((s.Peeps[p].m_Flags & kFlag_Active) != 0 && !s.Peeps[p].m_Sibling.GetGamer().IsValid()) RemovePeep(p);
}
