// The user manager's module state, shared by its units (UserMan*.cpp).
// Not for use outside the user manager.
#pragma once

#include <vector>

#include "game/input/InputBinder.h"
#include "game/input/InputSource.h"
#include "game/input/UserMan.h"
#include "qeb/qebscript/Datum.h"

struct UserManState {
  UserMan::Peep Peeps[UserMan::kMaxPeeps];
  int32_t iPrimaryPeep = -1;
  std::vector<PeepIndex> PendingRemovals;

  // Per-channel flags, grown 64 entries at a time.
  std::vector<uint8_t> Recorded;
  std::vector<uint8_t> AnyInput;
  QebPtr<InputDevice> pAnyInputDevice;
  QebPtr<QebScript::Datum> pControlRemap;
  QebPtr<QebScript::Datum> pDefaultKeybindings;
  bool bDefaultKeybindingsTried = false;

  bool bExclusiveMode = false;
  bool bInputFrozen = false;
  bool bPulse = false;
  float fPulseTimer = 0.0f;
  uint64_t uRivalFilter = 0;
  uint64_t uSpareCode = 0;
  bool bControlSchemeChanged = false;

  bool (*pfnGetOption)(const char* pszPath) = nullptr;
  bool (*pfnIsAuditActive)() = nullptr;
  bool (*pfnIsComputerTeam)(int32_t iTeam) = nullptr;
  UserMan::SaveHooks SaveHooks;
  UserMan::PlatformHooks PlatformHooks;
  UserMan::UIChannelSink pfnUIChannelSink = nullptr;
  void (*pfnHideUICursor)() = nullptr;
  bool bPlaybackRunning = false;

  // One peep's channel values of this tick, read once from its binder.
  std::vector<float> ChannelValues;
  std::vector<uint8_t> ChannelRead;
  // The channels bound to a peep's own "AnyInput" and "AnyRecordableInput"
  // actions (looked up again whenever the channel table no longer has them
  // there).
  int32_t iAnyInputChannel = -1;
  int32_t iAnyRecordableChannel = -1;
  uint32_t uActivatedUsers = UserMan::GetAllUsersMask();
  std::vector<UserMan::PadBinding> PadBindings;
  // Discovery: each record's watched keyboard action (-1 none) and the
  // binder that merges the candidates' bindings for GUI user 0.
  int32_t DiscoveryKeySlots[UserMan::kMaxPeeps] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  QebPtr<InputBinder> pDiscoveryBinder;
  // A candidate's sources as its binder reads them (in that order), with
  // the indices of the actions discovery watches (-1 none): looked up once
  // when discovery starts, since a candidate's bindings do not change.
  struct DiscoverySource {
    QebPtr<InputSource> pSource;
    int32_t iStart = -1;
    int32_t iConfirm = -1;  // "A"
    bool bMouseLeft = false;
    bool bKeyboard = false;
  };
  std::vector<DiscoverySource> DiscoverySources[UserMan::kMaxPeeps];
  // Each record's last controller event sent to the platform (reassigned,
  // argument), which a refresh sends again.
  struct ControllerEvent {
    bool bReassigned = false;
    int32_t iArg = -1;
  };
  ControllerEvent LastControllerEvents[UserMan::kMaxPeeps];
  // The sibling a peep's controller events go out under: its own, else its
  // host's for a guest; null for none.
  const Sibling* ReportingSibling(const UserMan::Peep& rPeep) const {
    if (rPeep.m_Sibling.IsValid()) return &rPeep.m_Sibling;
    if (rPeep.m_HostPeep >= 0 && rPeep.m_HostPeep < static_cast<int32_t>(UserMan::kMaxPeeps) &&
        Peeps[rPeep.m_HostPeep].m_Sibling.IsValid())
      return &Peeps[rPeep.m_HostPeep].m_Sibling;
    return nullptr;
  }
  UserMan::FrontEndHooks FrontEndHooks;

  static UserManState& Get();
  bool GetOption(const char* pszPath) const { return pfnGetOption != nullptr && pfnGetOption(pszPath); }
  bool IsComputerTeam(int32_t iTeam) const {
    return iTeam >= 0 && pfnIsComputerTeam != nullptr && pfnIsComputerTeam(iTeam);
  }
  // A person's peep that reads the keyboard: active, not seated by a pad,
  // and not a computer team's (whose bindings are the computer player's).
  bool ReadsKeyboard(const UserMan::Peep& rPeep) const {
    return (rPeep.m_Flags & UserMan::kFlag_Active) != 0 && (rPeep.m_Flags & UserMan::kFlag_PadSeated) == 0 &&
           (rPeep.m_Flags & UserMan::kFlag_Exclusive) == 0 && !IsComputerTeam(rPeep.m_Team);
  }
  // The record, or null (reported "uPeepIndex < kMaxPeeps") for a bad index.
  UserMan::Peep* Peep(PeepIndex uPeep, int32_t iLine);
};
