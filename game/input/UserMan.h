// The local users (peeps): which are active, their platform identities
// (siblings), the primary user, and which peep controls which team of the
// match.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qeb/qebplatform/QebPlatformGamer.h"

class InputService;
struct TaskListener;
namespace QebPlatform {
class Matron;
}

// A peep's platform identity: a gamer handle and a sibling index.
class Sibling {
 public:
  Sibling() = default;
  Sibling(const QebPlatform::Gamer& gamer, int32_t nIndex) : m_Gamer(gamer), m_nIndex(nIndex) {}
  const QebPlatform::Gamer& GetGamer() const { return m_Gamer; }
  // 0 without a gamer.
  uint64_t GetGamerCode() const { return m_Gamer.GetCode(); }
  // The handle is valid and the sibling index is not -1.
  bool IsValid() const { return m_Gamer.IsValid() && m_nIndex != -1; }

 private:
  QebPlatform::Gamer m_Gamer;
  int32_t m_nIndex = -1;
};

class UserMan {
 public:
  static constexpr uint32_t kMaxPeeps = 8;
  static constexpr uint32_t kNoPeep = 100;
  static constexpr uint32_t kMaxTeams = 6;

  static UserMan* GetInstance();

  // The peep index is valid and the peep is active.
  bool IsPeepActive(uint32_t uPeep) const;
  // A copy of the peep's sibling (empty for an invalid peep).
  Sibling GetPeepSibling(uint32_t uPeep) const;
  // The peep of the primary local user, kNoPeep when none.
  uint32_t GetPrimaryPeep() const { return m_uPrimaryPeep; }
  // The platform player id (gamer code) of the current user, the primary
  // local user; 0 when there is none.
  uint64_t GetCurrentUserId() const { return GetPeepSibling(m_uPrimaryPeep).GetGamerCode(); }
  // The local peep that controls the team, kNoPeep when none.
  uint32_t GetTeamPeep(uint32_t uTeam) const;
  // The platform user kept for the peep controlling the team (empty when none).
  QebPlatform::Gamer GetTeamPlatformUser(uint32_t uTeam) const;
  Sibling GetTeamSibling(uint32_t uTeam) const;
  // The sibling of the first peep whose gamer has this code; an empty
  // sibling when no peep has it (and always for the code 0, no gamer).
  Sibling FindSiblingByGamerCode(uint64_t uCode) const;
  // The team the peep controls (the first, when it controls several), or
  // -1 for none.
  int32_t GetPeepTeam(uint32_t uPeep) const;
  // The GUI user of the team's controlling peep (peeps are GUI users 0 to
  // 10), kNoPeep when no peep controls it.
  uint32_t GetTeamGuiUser(uint32_t uTeam) const { return GetTeamPeep(uTeam); }
  // Every GUI user.
  static constexpr uint32_t GetAllUsersMask() { return 0x7FF; }

  // The users of a team take the input from here on: the mask of activated
  // GUI users becomes that of the peep controlling the team (none for a team
  // without one, or a team index out of range).
  void ActivateTeamUsers(int32_t iTeam);
  uint32_t GetActivatedUsersMask() const { return m_uActivatedUsers; }

  // Input from the devices. The program connects the user manager to the
  // engine's input service at start-up; each key change then goes to the
  // user that takes the keyboard (the first activated user whose peep is
  // active; input is ignored, without a report, while there is none), is
  // mapped to that key's input channel and handed to the logical input tree
  // for the next tick's routing: kind 16 and value 1 for a press, kind 15
  // and value 0 for a release. A channel holds input while a key on it is
  // down. No binding data is read yet: a key reaches the game only through
  // a binding made with BindKey.
  static constexpr int32_t kMaxChannels = 124;
  static constexpr int32_t kKind_Released = 15;
  static constexpr int32_t kKind_Pressed = 16;
  void ConnectInput(InputService* pService);
  void DisconnectInput();
  bool IsInputConnected() const;
  // Binds a key code to a channel (-1 unbinds); a channel out of range is
  // refused.
  bool BindKey(uint32_t uKeyCode, int32_t iChannel);
  void ClearKeyBindings();
  void OnKey(uint32_t uKeyCode, bool bPressed);
  // The user the keyboard's input goes to, kNoPeep when none.
  uint32_t GetKeyboardUser() const;
  // Whether any user has input on the channel; a channel out of range is
  // reported ("g_AnyInputHead + uInputChannel < g_AnyInputTail") and has none.
  bool IsAnyInputOnChannel(int32_t iChannel) const;

  // The platform's view of which gamer plays on which pad, kept by the
  // platform's "PadBinding" pages in arrival order. Peeps are not yet moved
  // to the pads it names.
  struct PadBinding {
    uint64_t uGamerCode = 0;
    int32_t nSibling = -1;   // the gamer's profile on that pad; -1 = any
    int32_t nPadIndex = -1;  // "GamePad%u" source; -1 = no pad
    bool bInvitePending = false;
    uint64_t uLoginCode = 0;
    uint64_t uServerCode = 0;
  };
  // Applies every "PadBinding" page the matron holds for the game: "Insert"
  // appends an entry (a gamer already present gets a second one), "Remove"
  // drops the gamer's entry and "Update" sets its pad, invite flag, sibling
  // ("ArgUint") and server code. A "Remove" or "Update" of an unknown gamer
  // and any other operation are reported and ignored.
  void ProcessPadBindings(QebPlatform::Matron& matron);
  const std::vector<PadBinding>& GetPadBindings() const { return m_PadBindings; }
  void ClearPadBindings() { m_PadBindings.clear(); }

  // Set-up (sign-in and the lobby do this).
  void SetPeep(uint32_t uPeep, bool bActive, const Sibling& sibling);
  void SetPrimaryPeep(uint32_t uPeep) { m_uPrimaryPeep = uPeep; }
  void SetTeamPeep(uint32_t uTeam, uint32_t uPeep);
  void Clear();

 private:
  struct Peep {
    bool bActive = false;
    Sibling sibling;
  };
  Peep m_Peeps[kMaxPeeps];
  uint32_t m_TeamPeeps[kMaxTeams] = {kNoPeep, kNoPeep, kNoPeep, kNoPeep, kNoPeep, kNoPeep};
  uint32_t m_uPrimaryPeep = kNoPeep;
  uint32_t m_uActivatedUsers = GetAllUsersMask();
  struct KeyBinding {
    uint32_t uKeyCode;
    int32_t iChannel;
  };
  static constexpr uint32_t kMaxKeyBindings = 256;
  KeyBinding m_KeyBindings[kMaxKeyBindings] = {};
  uint32_t m_uKeyBindings = 0;
  // Keys down per channel.
  uint8_t m_aKeysDown[kMaxChannels] = {};
  std::unique_ptr<TaskListener> m_pInputListener;
  std::vector<PadBinding> m_PadBindings;
};
