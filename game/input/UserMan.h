// UserMan: the game's local users (peeps). Ten records, each tying a GUI
// user slot, the team it controls, a profile identity (Sibling), a stack of
// input binders, an any-input source and up to four input targets together.
// All state is module-level: every operation is static (GetInstance stays
// for callers that reach the manager through a pointer).
//
// Each logic tick Update evaluates every active peep's binder over the input
// sources (the raw input translator's and the computer player's) and hands
// one value per game channel to the peep's GUI user and its targets, and
// each change to the logical input tree. The action table (the game's 119 channels) and the default
// bindings live in UserManActions.cpp; the binder stack and the control
// schemes in UserManBinders.cpp; the tick in UserManUpdate.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/input/Sibling.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"

class InputBinder;
class InputDevice;
class InputSource;
class InputTarget;
struct TaskListener;
namespace QebPlatform {
class Bridge;
class Confab;
class Docket;
class Gamer;
class Login;
class Rival;
class Matron;
}
namespace QebScript {
class Datum;
}
namespace Gui {
class BaseItem;
}

// Index of a peep: 0..9, kInvalidPeep (100) for none.
using PeepIndex = uint32_t;

class UserMan {
 public:
  static constexpr uint32_t kMaxPeeps = 10;
  static constexpr PeepIndex kInvalidPeep = 100;
  static constexpr PeepIndex kNoPeep = kInvalidPeep;
  static constexpr uint32_t kMaxBinders = 4;
  static constexpr uint32_t kMaxTargets = 4;
  static constexpr uint32_t kMaxTeams = 6;
  static constexpr int32_t kMaxChannels = 124;

  enum PeepFlags : uint32_t {
    kFlag_InUse = 0x1,
    kFlag_Active = 0x2,
    // A guest made for a team that has no local user: it has no host, and
    // like every guest gives no input off its team's turn.
    kFlag_HostlessGuest = 0x20,
    kFlag_Connected = 0x800,
    kFlag_Exclusive = 0x1000,
    // Joined by a pad's start press: that pad is the person's controller,
    // and the keyboard and mouse belong to someone else (KeepOwnDevices).
    kFlag_PadSeated = 0x2000,
  };
  enum eControllerType : int32_t { RCT_Keyboard = 0, RCT_GamePad = 1, RCT_Max = 2 };

  // One record of the peep table.
  struct Peep {
    uint32_t m_Flags = 0;
    int32_t m_PadIndex = -1;
    uint64_t m_LoginCode = ~0ull;
    int32_t m_GuiUser = -1;
    int32_t m_Team = -1;
    int32_t m_HostPeep = -1;
    Sibling m_Sibling;
    uint64_t m_RivalCode = 0;  // the network match's participant; 0 outside one
    QebPtr<InputBinder> m_Binders[kMaxBinders];
    QebPtr<InputTarget> m_Targets[kMaxTargets];
    std::string m_PictureName;
    QebPtr<InputSource> m_Source;
    // While a playback drives the peep: the source its recorded channels
    // come from, and that source's action for each channel (-1: none).
    QebPtr<InputSource> m_PlaybackSource;
    std::vector<int32_t> m_PlaybackActions;
    // The playbacks pushed before the current one, the latest last.
    struct PlaybackLayer {
      QebPtr<InputSource> pSource;
      std::vector<int32_t> actions;
    };
    std::vector<PlaybackLayer> m_PlaybacksBelow;
  };

  // Where the save data of a profile lives (pad layout, saved bindings). The
  // program installs the save layer's functions; without them nothing is
  // saved and every profile plays with the defaults.
  struct SaveHooks {
    // Success (not negative) with the saved layout, or a failure.
    HRESULT (*pfnGetPadLayout)(uint64_t uGamerCode, uint32_t& uLayout) = nullptr;
    HRESULT (*pfnSetPadLayout)(uint64_t uGamerCode, uint32_t uLayout) = nullptr;
    // A copy of the sibling's "Binder" node into the output, or null.
    HRESULT (*pfnGetBinderData)(QebPtr<QebScript::Datum>& rOut, const Sibling& rSibling) = nullptr;
    // The profile the gamer plays with when a peep names none.
    Sibling (*pfnGetDefaultSibling)(const QebPlatform::Gamer& rGamer) = nullptr;
  };
  static void SetSaveHooks(const SaveHooks& hooks);
  static const SaveHooks& GetSaveHooks();
  // The front end's input users take each active peep's channel values too,
  // under the peep's GUI user; the program installs the sink (none: the
  // values reach the in-game GUI and the targets only).
  using UIChannelSink = void (*)(int32_t iGuiUser, uint32_t uChannel, float fValue);
  static void SetUIChannelSink(UIChannelSink pfnSink);
  // Whether a team is computer-controlled (the match set-up installs it;
  // without it no team is).
  static void SetComputerTeamQuery(bool (*pfnIsComputerTeam)(int32_t iTeam));
  // The game options ("?DemoMode", "?HideCursor"); absent options are false.
  static void SetOptionQuery(bool (*pfnGetOption)(const char* pszPath));
  // Switches the 2-D front end's pointer cursor off: default bindings made
  // under "?HideCursor" call it. The program installs it (none: no cursor).
  static void SetUICursorSwitch(void (*pfnHideCursor)());

  static UserMan* GetInstance();

  // --- actions and default bindings ---
  // Registers the game's 119 actions with their flags, marks the GUI's
  // analogue and held channels, resets the peep records, builds the
  // any-input device and loads "scripts:/Scripts/ControlRemap.txt".
  static void RegisterActions();
  // Marks the pointer channels analogue and "FastForward", "SheepLock" and
  // "MouseDrag" held in the in-game GUI (those the input system has).
  // RegisterActions does; the GUI's start clears both tables, so the game's
  // GUI boot marks them again.
  static void MarkGuiChannels();
  static int32_t RegisterAction(const char* pszChannel, bool bRecorded, bool bAnyInput);
  static bool IsRecordedChannel(uint32_t uChannel);
  static bool IsAnyInputChannel(uint32_t uChannel);
  static InputDevice* GetAnyInputDevice();
  // Fills the binder with the defaults of the peep's pad layout: the
  // sections of "scripts:/Scripts/DefaultKeybindings.txt", then the built-in
  // bindings. A peep without a pointer source gets none.
  static void SetDefaultBindings(const Peep& rPeep, InputBinder* pBinder);
  // The pad layout default bindings use for the peep (1 under "?DemoMode").
  static uint32_t GetDefaultPadLayout(const Peep& rPeep);
  // Replaces the control remap data (null: every action may be rebound).
  static void SetControlRemapData(QebScript::Datum* pRemap);
  // Replaces the retained default keybindings (tests, a data reload).
  static void SetDefaultKeybindingsData(QebScript::Datum* pDefaults);
  static bool IsRemappable(const char* pszAction, eControllerType eType);
  static const char* GetControllerTypeDeviceName(eControllerType eType);
  static bool IsAxisSource(const char* pszAction);
  // Every "ControlActionShareable" block of the control remap data that
  // names the action (the actions of one block may share a key).
  static void GetShareableActionGroups(const char* pszAction, std::vector<const QebScript::Datum*>& rGroups);
  // The names the remap screen reads these by.
  static bool IsActionRemappable(const char* pszAction, eControllerType eType) {
    return IsRemappable(pszAction, eType);
  }
  static const char* GetControllerTypeName(eControllerType eType) { return GetControllerTypeDeviceName(eType); }
  static void GetShareableGroups(const char* pszAction, std::vector<const QebScript::Datum*>& rGroups) {
    GetShareableActionGroups(pszAction, rGroups);
  }
  // IsAxisSource that reports a null name.
  static bool IsAxisInputName(const char* pszInput);
  // Appends to the text what a binding (a binder's data form) binds on the
  // device ("Keyboard" or "GamePad"): key names, pad key text ids such as
  // "Gui.GamePad.A" (their interface texts when translating), and
  // "Gui.Control.NoControl" for an unbound one (setting the unbound flag).
  // True when the node's text stands by itself; an axis waits for its
  // enclosing "Map" to say which way (the pending flag).
  static bool BuildBindingText(const QebScript::Datum* pNode, const char* pszDevice, std::string& rText,
                               std::string& rKey, bool& rUnbound, bool& rAxisPending, bool bTranslate);
  // Whether a remappable binding of the controller type has lost its key.
  static bool HasUnboundControl(const QebScript::Datum* pNode, eControllerType eType);
  // Puts the default tree's keys and ranges of the controller type back into
  // the current tree of the same shape; true only for a restored "Get".
  static bool RestoreDefaultMapping(QebScript::Datum* pCurrent, const QebScript::Datum* pDefault,
                                    eControllerType eType);
  // The display text of the keyboard key of a one-character action name
  // (the key texts of the platform; "" when it has none).
  using KeyTextQuery = std::string (*)(const char* pszAction);
  static void SetKeyTextQuery(KeyTextQuery pfnQuery);

  // --- peeps ---
  static PeepIndex AddPeep();
  static PeepIndex AddPeepForSibling(const Sibling& rSibling);
  static PeepIndex AddPadPeepForSibling(const Sibling& rSibling);
  static PeepIndex AddGuestPeep(const Sibling& rHost);
  // A guest for a team without a local user (the match set-up's): no host,
  // no profile, the default bindings; kInvalidPeep when the table is full.
  static PeepIndex AddGuestPeep();
  // A temporary peep of no team, no profile and no host ("RoroVova<n>", n
  // its index), with a fresh binder and an any-input source: an anonymous
  // peep, so the turns' rebinding leaves its bindings alone (the viewer of
  // an instant replay). kInvalidPeep when the table is full.
  static PeepIndex CreateTempPeep();
  static void RemovePeep(PeepIndex uPeep);
  static void RemoveGuestPeeps(const Sibling& rHost);
  static void QueuePeepRemoval(PeepIndex uPeep);
  static void ProcessPeepRemovals();
  static void Shutdown();
  // A free GUI user slot 0..9, searched from slot 0 in order.
  static int32_t AllocateGuiUser();

  static PeepIndex GetPrimaryPeep();
  static void SetPrimaryPeep(PeepIndex uPeep);
  static bool IsPeepActive(PeepIndex uPeep);
  static bool IsGuestPeep(PeepIndex uPeep);
  static PeepIndex GetHostPeep(PeepIndex uPeep);
  static void GetActivePeeps(PeepIndex (&aPeeps)[kMaxPeeps], uint32_t* pCount);
  static int32_t MapUserToGui(PeepIndex uPeep);
  static int32_t GetPeepTeam(PeepIndex uPeep);
  static void SetPeepTeam(PeepIndex uPeep, int32_t iTeam);
  static Sibling GetPeepSibling(PeepIndex uPeep);
  // A peep whose gamer is known but whose profile is not takes the gamer's
  // default profile from the save data (reported when the peep has no
  // gamer; nothing without the save layer's hook).
  static void EnsurePeepSibling(PeepIndex uPeep);
  // A new GUI item made from the description named by the peep's device
  // picture ("RoroVovaPC", "RoroVova<pad>"); an empty handle when the GUI
  // data has no such description or for a bad index (reported).
  static Gui::BaseItem GetPeepPictureItem(PeepIndex uPeep);
  // The peep's 64-bit platform handle (its gamer's code): a guest answers
  // its host's; a guest without a host answers 0.
  static uint64_t GetPeepPlatformHandle(PeepIndex uPeep);
  static int32_t GetPeepPadIndex(PeepIndex uPeep);
  static uint64_t GetPeepLoginCode(PeepIndex uPeep);
  // The platform login of the peep: the first of the bridge's logins whose
  // code is the peep's gamer's, else its login code's; an empty login
  // without a bridge or a match.
  static QebPlatform::Login GetPeepLogin(PeepIndex uPeep);
  static uint64_t GetPeepRivalCode(PeepIndex uPeep);
  static void SetPeepRivalCode(PeepIndex uPeep, uint64_t uCode);
  static PeepIndex FindConnectedPeep();
  static bool HasConnectedPeep();
  static constexpr uint32_t GetAllUsersMask() { return 0x7FF; }
  // The record (read-only); null for a bad index.
  static const Peep* GetPeep(PeepIndex uPeep);

  static int32_t GetTeamGuiUser(uint32_t uTeam);
  static Sibling GetTeamSibling(uint32_t uTeam);
  static PeepIndex GetTeamPeep(uint32_t uTeam);
  static QebPlatform::Gamer GetTeamPlatformUser(uint32_t uTeam);
  static Sibling GetSiblingForGuiUser(int32_t iGuiUser);
  static int32_t GetTeamForGuiUser(int32_t iGuiUser);
  static PeepIndex GetPeepForGuiUser(int32_t iGuiUser);
  // A peep plays a network match's participant by its rival code (0 outside
  // one, so code 0 finds the first peep without a rival); "none" is the code
  // 0, GUI user -1 or an empty sibling.
  static PeepIndex GetPeepForRival(uint64_t uRivalCode);
  static uint64_t GetRivalForGuiUser(int32_t iGuiUser);
  static int32_t GetGuiUserForRival(uint64_t uRivalCode);
  static Sibling GetSiblingForRival(uint64_t uRivalCode);
  static uint64_t GetRivalForSibling(const Sibling& rSibling);
  static int32_t GetGuiUserForSibling(const Sibling& rSibling);
  static PeepIndex GetPeepForSibling(const Sibling& rSibling);
  static Sibling FindSiblingByGamerCode(uint64_t uCode);
  static int32_t FindTeamByGamerCode(uint64_t uCode);
  // The platform player id (gamer code) of the primary peep; 0 when none.
  static uint64_t GetCurrentUserId();

  // Set-up helpers of the lobby and the match flow: the peep record becomes
  // active (in use) or free with that profile; the team's controlling peep.
  static void SetPeep(PeepIndex uPeep, bool bActive, const Sibling& rSibling);
  static void SetTeamPeep(uint32_t uTeam, PeepIndex uPeep);
  // Every record as at start-up, the primary peep none.
  static void Clear();

  // --- controller discovery (the start screen's "press start") ---
  // One peep's start press as discovery watches it: a press already held
  // when discovery was set up counts only after it has been let go.
  struct StartPressWatch {
    bool bHeldAtStart = false;
    bool bDown = false;
    void Arm(bool bHeldNow) {
      bHeldAtStart = bHeldNow;
      bDown = false;
    }
    // True on the poll that sees a counted press let go.
    bool Poll(bool bDownNow);
  };
  // The front end's controller discovery, over user discovery: sets it up
  // (every free record a candidate; iMode 1, the start screens, also clears
  // the primary peep, 0 is the pad discovery screen's). 0 once set up (or
  // when it already is); a failure code, with nothing set up, while no
  // candidate's sources have a "start" action.
  static int32_t UpdatePadDiscovery(int32_t iMode);
  // The candidate that joined at this poll (kNoPeep while none has, or
  // discovery is not set up): a pad's start pressed and let go, or a key
  // pressed and let go (on the pad discovery screen, iMode 0, only while no
  // person's peep holds the keyboard). iMode 1 makes the joiner the primary
  // peep when there is none.
  static PeepIndex GetDiscoveredPeep(int32_t iMode);
  // Ends it: the candidates are freed (CancelDiscovery), the joiners stay.
  static void StopPadDiscovery();
  static bool IsPadDiscoveryActive();
  // The users' controller connections afresh, as the start screens set up
  // their claim: every record in use is let go (a claim whose sign-in failed,
  // or the players of an earlier start) and the discovery buffers are freed,
  // so the next claim starts from free records and the same person takes the
  // same record again.
  static void ResetControllerConnections();
  // Tells the platform again of every peep whose controller is connected:
  // its last "ControllerConnection" (as a session's leave ends).
  static void RefreshControllerConnections();
  // The front end's input actions afresh: every action registered again by
  // name with its recorded and any-input flags (a flag changed since is set
  // back), and no peep primary until the next claim makes one.
  static void RebuildInputActions();

  // --- user discovery (the start screen's join step) ---
  // Every free record becomes a candidate on its own pad (pads are handed
  // out from 0), bound with the defaults; a candidate already holding
  // "start" or a key must let go first. S_OK when some candidate's sources
  // have a "start" action, else E_FAIL (and nothing more is set up). While
  // no record has a GUI user, a discovery binder merges the candidates'
  // bindings so that any of them drives GUI user 0.
  static HRESULT StartDiscovery(bool bClearPrimary);
  // Polled every frame: the candidate that joined now (pressed and let go
  // of "start", a key or the confirm button, or was invited), active with
  // a GUI user; kInvalidPeep while none has.
  static PeepIndex DiscoverUser(bool bSetPrimary);
  // Frees every record that is not active and drops the discovery binder.
  static void CancelDiscovery();
  // The presses a poll lets join: every kind user discovery knows (a pad's
  // start, a key, the confirm button, a pointer's left button), a pad's
  // start or a key, or a pad's start alone.
  enum JoinBy : int32_t { kJoinBy_Any, kJoinBy_StartOrKey, kJoinBy_Start };
  static bool HasDiscoveryBinder();
  // The keyboard action a candidate watches (-1 none).
  static int32_t GetDiscoveryKeySlot(PeepIndex uPeep);
  // A pad 0..9 for a candidate: the first connected pad from 0 that no
  // record in use holds, else the first number no record in use holds.
  static int32_t AllocatePadIndex();
  // The "GamePad0".."GamePad9" sources that exist and are connected.
  static uint32_t CountConnectedPads();
  static bool IsAnyPadConnected() { return CountConnectedPads() != 0; }
  // Moves the active peeps (and their guests) to the pads the platform's
  // pad map names, and gives a peep without a gamer the gamer of its pad.
  static void SyncPadsFromMap();

  // --- peer-to-peer match peeps ---
  // Local rivals go to the peep of their gamer; remote rivals get peeps
  // ("RoroVovaPC"). SyncLocalRivals does the first only.
  static void SyncConfabRivals(const QebPlatform::Confab& confab);
  static void SyncLocalRivals(const QebPlatform::Confab& confab);
  // The same over the confab's rivals, in order.
  static void SyncConfabRivals(const std::vector<QebPlatform::Rival>& rivals);
  static void SyncLocalRivals(const std::vector<QebPlatform::Rival>& rivals);
  // Local peeps lose their rivals and the remote players' peeps go.
  static void EndConfabPeeps(const QebPlatform::Confab& confab);
  // The remote players' peeps go; local peeps keep their rivals.
  static void RemoveRemotePeeps(const QebPlatform::Confab& confab);

  // --- the tick and any input ---
  static void Update(float fTimeStep = 1.0f / 60.0f);
  static void UpdatePeep(PeepIndex uPeep);
  static bool IsPeepAnyInput(PeepIndex uPeep, bool bRecordable);
  // Whether some active peep's binder gives the channel a value; a channel
  // out of range reports "g_AnyInputHead + uInputChannel < g_AnyInputTail".
  static bool IsAnyInputOnChannel(int32_t iChannel);
  // false (reported "false") when the peep has four targets already.
  static bool AddPeepTarget(PeepIndex uPeep, InputTarget* pTarget);
  static void RemovePeepTarget(PeepIndex uPeep, InputTarget* pTarget);
  static void SetAnyInputRivalFilter(uint64_t uCode);
  static void SetInputFrozen(bool bFrozen);
  static void SetAuditActiveQuery(bool (*pfnIsAuditActive)());
  static bool IsPulse();
  static bool IsExclusiveMode();
  static void SetSpareCode(uint64_t uCode);
  static uint64_t GetSpareCode();

  // --- binders ---
  // false (refused, nothing dropped) when the deepest slot is in use.
  static bool PushBinder(PeepIndex uPeep, bool bExclusive);
  // Drops the active binder and restores the one below; during a
  // peer-to-peer match a peep without a rival is left as it is.
  static void PopBinder(PeepIndex uPeep, bool bExclusive, bool bSuppressAsserts);
  static void PopBinderPlain(PeepIndex uPeep) { PopBinder(uPeep, false, false); }
  // A playback takes the peep over: pushes a binder (as PushBinder, not
  // exclusive) that reads every recorded channel from the source's action of
  // the same name, and until PopPlaybackBinder the peep's recorded channels
  // come from that source alone, whatever its binders become meanwhile (a
  // turn's rebinding, a reload, a reset): live input reaches only the peep's
  // other channels (menus, the camera, the GUI). False, changing nothing,
  // for an unknown peep or source or a full binder stack.
  // Playbacks nest: an instant replay shown while a match replay plays the
  // peep pushes its own over the match replay's, and popping it gives the
  // peep's recorded channels back to the match replay's source.
  static bool PushPlaybackBinder(PeepIndex uPeep, const char* pszSource);
  static void PopPlaybackBinder(PeepIndex uPeep);
  static bool IsPeepInPlayback(PeepIndex uPeep);
  // While a playback runs, the match is driven by the playback and the
  // computer players alone: the live input of every other peep (its keys,
  // pointer and pads) reaches the 2-D front end's menus, never the in-game
  // GUI (whose users are logical state) nor the peep's targets. Only a
  // peep's playback channels and a computer team's peep reach the match.
  static void SetPlaybackRunning(bool bRunning);
  static bool IsPlaybackRunning();
  static void CopyBindingsToGuest(PeepIndex uSource, PeepIndex uGuest);
  static InputBinder* GetPeepBinder(PeepIndex uPeep);
  // The peep's binder binds a channel: false for a profile peep or guest
  // sitting out another team's turn (its bindings are taken away until its
  // own), and for a peep without a binder.
  static bool HasPeepBindings(PeepIndex uPeep);
  static InputBinder* GetPrincipalBinder();
  static HRESULT AddGetBinding(PeepIndex uPeep, const char* pszChannel, const char* pszSource, const char* pszAction);
  static void RemoveBinding(PeepIndex uPeep, const char* pszChannel);
  static void ClearPeepBinder(PeepIndex uPeep);
  static void ClearAllBinders();
  static QebPtr<InputBinder> CreateDefaultBinder(PeepIndex uPeep);
  static void ResetPeepBinder(PeepIndex uPeep);
  static void ResetAllBinders();
  static void ReplacePeepSibling(const Sibling& rOld, const Sibling& rNew);
  static void ReloadPeepBindings(PeepIndex uPeep);
  // Applies the peep's bindings again (its saved ones, else the defaults,
  // on its pad) unless its team is computer-controlled; the no-peep value
  // (no primary user) and an inactive peep change nothing.
  static void RestorePeepBindings(PeepIndex uPeep);
  static void ReloadPrimaryBindings();
  // At a turn's start the peeps of the team get their saved bindings (a
  // guest without a profile to load, the defaults); the other profile peeps
  // and guests lose theirs until their own turn, except a computer team's,
  // whose bindings are the computer player's.
  static void RebindTeamPeeps(int32_t iTeam);
  // Two people at one computer each play their own controller: while
  // another active peep reads the keyboard, a peep seated by a pad reads
  // its pad only (no keyboard, no mouse), and the keyboard's peep no longer
  // reads a pad that a pad-seated peep plays. One person alone keeps every
  // device its bindings name. Applied whenever bindings are (re)loaded;
  // this applies it to every active peep now.
  static void KeepOwnDevices();
  static void ActivateTeamUsers(int32_t iTeam) { RebindTeamPeeps(iTeam); }
  // The names of the keys or buttons bound to the channel on that source.
  static HRESULT GetBindingKeyTexts(PeepIndex uPeep, const char* pszChannel, const char* pszSource,
                                    std::vector<std::string>& rNames);
  static InputBinder* GetInputBinder(PeepIndex uPeep) { return GetPeepBinder(uPeep); }

  // Control schemes (pad layouts).
  static uint32_t GetPeepControlScheme(PeepIndex uPeep);
  static void SetPeepControlScheme(PeepIndex uPeep, uint32_t uScheme);
  static uint32_t GetPrimaryControlScheme();
  static uint32_t GetPadLayoutCount() { return 2; }
  static const char* GetPadLayoutText(uint32_t uScheme);
  static uint32_t GetControlLegendCount() { return 11; }
  static const char* GetControlLegendText(uint32_t uScheme, uint32_t uEntry);
  static void SetControlSchemeChanged(bool bChanged);
  static bool IsControlSchemeChanged();

  // --- input into the match ---
  // Each tick a peep's channel values go to its GUI user and its targets;
  // the GUI's pump turns them into the user's presses, releases and value
  // events and delivers them to the item holding the user's focus (during a
  // match, a node of the logical input tree).
  // The 2-D front end's active input user: a joining primary player takes
  // it, and a removed peep that held it gives it back to the primary peep.
  // The program installs the front end's (none: -1, nothing set).
  struct FrontEndHooks {
    int32_t (*pfnGetActiveUser)() = nullptr;
    void (*pfnSetActiveUser)(int32_t iGuiUser) = nullptr;
  };
  static void SetFrontEndHooks(const FrontEndHooks& hooks);
  // The GUI users that take the input (RebindTeamPeeps sets it to the users
  // of the team whose turn starts).
  static uint32_t GetActivatedUsersMask();
  // Whether a game pad was the last device the player used.
  static bool IsLastInputGamePad();

  // --- the platform's "PadBinding" pages ---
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
  static void ProcessPadBindings(QebPlatform::Matron& matron);
  // One message's operation with its fields (nSibling from "ArgUint"), then
  // the reconciliation.
  static void ApplyPadBinding(const char* pszOperation, const PadBinding& entry);

  // --- the platform's page stream ---
  // The program installs the platform layer's matron and portal. Without
  // them no "PadBinding" page is read and controller events are taken from
  // their sources without being reported.
  struct PlatformHooks {
    // The matron whose "PadBinding" pages the tick applies, or null.
    QebPlatform::Matron* (*pfnGetMatron)() = nullptr;
    // Sends a page through the game's portal; no answer is awaited.
    void (*pfnSendToPortal)(QebPlatform::Docket& docket) = nullptr;
    // Whether the game's portal is up (a removed peep's gamer is then no
    // longer marked as playing), and the bridge whose logins the peeps'
    // logins are.
    bool (*pfnIsPortalUp)() = nullptr;
    QebPlatform::Bridge (*pfnGetBridge)() = nullptr;
    // Whether a peer-to-peer match is running: during one a peep without a
    // rival keeps its binders when popped.
    bool (*pfnIsPeerMatchActive)() = nullptr;
    // The game portal's gamers (none without it).
    std::vector<QebPlatform::Gamer> (*pfnGetGamers)() = nullptr;
    // Discovery starts with the platform's signed-out flag cleared.
    void (*pfnClearSignedOut)() = nullptr;
  };
  static void SetPlatformHooks(const PlatformHooks& hooks);
  // A "ControllerConnection" message: the gamer's controller event
  // (connected, reassigned, argument; -1 for none) and, for a
  // reassignment, the sibling index. Each one is logged ("UserMan:
  // "ControllerConnection" of gamer ..."), sent or not. False when nothing
  // could be sent.
  static bool SendControllerConnection(uint64_t uGamerCode, bool bConnected, bool bReassigned, int32_t iArg,
                                       const uint32_t* pSiblingIndex);
  // Tells the platform the sibling's profile moves to the pad the argument
  // names (connected and reassigned).
  static bool SendControllerReassignment(const Sibling& sibling, int32_t iArg);
  static bool ReassignToPadTwo(const Sibling& sibling) { return SendControllerReassignment(sibling, 2); }
  static const std::vector<PadBinding>& GetPadBindings();
  static void ClearPadBindings();

 private:
  friend struct UserManState;
  // DiscoverUser's poll, joining by the presses joinBy names; with
  // bTakeFrontEnd a primary joiner's GUI user becomes the front end's only
  // input (its active user).
  static PeepIndex DiscoverUser(bool bSetPrimary, JoinBy joinBy, bool bTakeFrontEnd);
  // A candidate's record freed as CancelDiscovery frees it.
  static void FreeCandidate(PeepIndex uPeep);
};
