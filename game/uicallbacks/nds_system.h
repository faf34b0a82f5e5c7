// The data fields of the front end's system scenes: the texts and buttons
// of the system dialogs the flow shows from its exceptions. The dialog
// scene's items address the flow system's dialog record k - 1 through a
// context of the dialog type whose index k is 1 or 2 (the dialog the scene
// was raised for when the item names none).
#pragma once

#include <cstdint>
#include <string>

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_system {

// Field indices (type 12002) of the dialog fields.
inline constexpr uint16_t kFieldSystemDialogTitle = 0xDA;
inline constexpr uint16_t kFieldSystemDialogBody = 0xDB;
inline constexpr uint16_t kFieldSystemDialogButton1 = 0xDC;
inline constexpr uint16_t kFieldSystemDialogButton2 = 0xDD;
inline constexpr uint16_t kFieldSystemDialogButton3 = 0xDE;

// Each shows its text of the dialog record and answers 1; the button
// fields, asked as the user's action, choose their button
// (cVI2_RFlowSystem::ChooseDialogButton). A context outside the two
// addressable records reports "!\"Get Dialog ERROR.\"" and answers 1 with
// an empty text.
int NDSPRIMER_SystemDialogTitle(cNDS_Query* pQuery);
int NDSPRIMER_SystemDialogBody(cNDS_Query* pQuery);
int NDSPRIMER_SystemDialogButton1(cNDS_Query* pQuery);
int NDSPRIMER_SystemDialogButton2(cNDS_Query* pQuery);
int NDSPRIMER_SystemDialogButton3(cNDS_Query* pQuery);

// The pad camera sensitivity slider (1 to 10, in the UI cache): a press of
// its "down" button lowers it by one down to 1, of its "up" button raises
// it by one up to 10; both numbers show 10 times the value. A press
// without an item shows 0. Answers 1.
inline constexpr uint16_t kFieldSystemPadCameraSensitivity = 0x1E0;
int NDSPRIMER_SystemPadCameraSensitivity(cNDS_Query* pQuery);

// The on/off options of the options screen, each an entry of a list whose
// entries carry a context of the settings type (13005) with index 1 or 2.
// Rumble and the pre-order flags: entry 1 is "Gui.Common.On", entry 2
// "Gui.Common.Off", and the user's action on an entry sets the option so.
// Subtitles: entry 2 is "Gui.Common.On" (any other "Gui.Common.Off"), and
// the user's action switches them on for entry 2 only. A context of another
// type or of index 0 shows nothing. All answer 1.
inline constexpr uint16_t kSettingsContextType = 13005;
inline constexpr uint16_t kFieldSystemPreOrderVehicles = 0x1E4;
inline constexpr uint16_t kFieldSystemPreOrderWeapons = 0x1E5;
inline constexpr uint16_t kFieldSystemRumble = 0x1E7;
inline constexpr uint16_t kFieldSystemSubtitles = 0x220;
int NDSPRIMER_SystemPreOrderVehicles(cNDS_Query* pQuery);
int NDSPRIMER_SystemPreOrderWeapons(cNDS_Query* pQuery);
int NDSPRIMER_SystemRumble(cNDS_Query* pQuery);
int NDSPRIMER_SystemSubtitles(cNDS_Query* pQuery);

// The options screen's apply and revert buttons, on the user's action
// only (both answer 1): apply stores the UI cache's options in the primary
// user's save data, puts them into effect and saves; revert reads them back
// from the save and puts them into effect. Both clear the scene's modified
// lock group; apply also puts the graphics options into effect.
inline constexpr uint16_t kFieldSystemApplySettings = 0x212;
inline constexpr uint16_t kFieldSystemRevertSettings = 0x213;
int NDSPRIMER_SystemApplySettings(cNDS_Query* pQuery);
int NDSPRIMER_SystemRevertSettings(cNDS_Query* pQuery);

// Saving: the save-settings field stores and saves the options once at its
// first read (also without the user's action; 0 while the save game manager
// is busy, to be asked again) and again at each press (a busy manager: 0,
// and the next read saves). Apply also puts the graphics options into
// effect. Restore defaults, on the user's action, gives the primary user's
// saved options and reward weapons their defaults, saves, reads them back
// with the graphics defaults and puts all into effect. All three clear the
// scene's modified lock group.
inline constexpr uint16_t kFieldSystemSaveSettings = 0x1DA;
inline constexpr uint16_t kFieldSystemRestoreDefaults = 0x1DB;
int NDSPRIMER_SystemSaveSettings(cNDS_Query* pQuery);
int NDSPRIMER_SystemRestoreDefaults(cNDS_Query* pQuery);
// The save-settings field back to its start: no press waits to be saved.
void ResetSettingsSaved();
// The UI cache's graphics options into effect: full screen (a change from
// the running display raises the cache's display-changed flag; without a
// render manager "NULL != pRenderManager" is reported and the rest still
// runs), the cache's own graphics options (NUI_Cache::ApplyGraphicsOptions)
// and the background blur.
void ApplyGraphicsSettings();

// The on/off lists: entries (13005, 1) and (13005, 2), the current one 0
// when the option is on, else 1; subtitles list entry 2 first. Answer 2, or
// 0 without a store.
inline constexpr uint16_t kFieldSystemPreOrderVehiclesList = 0x1E2;
inline constexpr uint16_t kFieldSystemPreOrderWeaponsList = 0x1E3;
inline constexpr uint16_t kFieldSystemRumbleList = 0x1E6;
inline constexpr uint16_t kFieldSystemSubtitlesList = 0x21F;
int NDSPRIMER_SystemPreOrderVehiclesList(cNDS_Query* pQuery);
int NDSPRIMER_SystemPreOrderWeaponsList(cNDS_Query* pQuery);
int NDSPRIMER_SystemRumbleList(cNDS_Query* pQuery);
int NDSPRIMER_SystemSubtitlesList(cNDS_Query* pQuery);
// A field without data: answers 0.
inline constexpr uint16_t kFieldSystemStub01E1 = 0x1E1;
int NDSPRIMER_SystemStub01E1(cNDS_Query* pQuery);

// Quit: the user's action asks the game to exit.
inline constexpr uint16_t kFieldSystemQuitGame = 0x16A;
int NDSPRIMER_SystemQuitGame(cNDS_Query* pQuery);
// The network error dialog's title and body keys, by the lobby service's
// last result: -4 restricted access, -3 connection lost, else generic.
inline constexpr uint16_t kFieldSystemNetErrorTitle = 0x1D6;
inline constexpr uint16_t kFieldSystemNetErrorBody = 0x1D7;
int NDSPRIMER_SystemNetErrorTitle(cNDS_Query* pQuery);
int NDSPRIMER_SystemNetErrorBody(cNDS_Query* pQuery);

// The profile and leaderboard statuses (codes of ProfileMan) as text keys;
// a code without a key shows " ** Missing error code ** ". The context
// status shows a profile of the profile context type (13034) that is
// available or whose status is -13 or -14, and answers 0 for any other.
inline constexpr uint16_t kProfileContextType = 13034;
inline constexpr uint16_t kFieldSystemProfileStatA = 0x1ED;
inline constexpr uint16_t kFieldSystemProfileStatB = 0x1EE;
inline constexpr uint16_t kFieldSystemLeaderboardStatus = 0x204;
inline constexpr uint16_t kFieldSystemProfileStatus = 0x215;
inline constexpr uint16_t kFieldSystemProfileContextStatus = 0x223;
inline constexpr uint16_t kFieldSystemOnlineStatus = 0x22F;
inline constexpr uint16_t kFieldSystemProfileId = 0x237;
int NDSPRIMER_SystemProfileStatA(cNDS_Query* pQuery);
int NDSPRIMER_SystemProfileStatB(cNDS_Query* pQuery);
int NDSPRIMER_SystemLeaderboardStatus(cNDS_Query* pQuery);
int NDSPRIMER_SystemProfileStatus(cNDS_Query* pQuery);
int NDSPRIMER_SystemProfileContextStatus(cNDS_Query* pQuery);
int NDSPRIMER_SystemOnlineStatus(cNDS_Query* pQuery);
int NDSPRIMER_SystemProfileId(cNDS_Query* pQuery);

// The welcome dialog's buttons: the primary user has seen it (saved on the
// home scene's next idle moment); the first also opens the customisation
// tab.
inline constexpr uint16_t kFieldSystemWelcomeSeenAndTab = 0x229;
inline constexpr uint16_t kFieldSystemWelcomeSeen = 0x22A;
int NDSPRIMER_SystemWelcomeSeenAndTab(cNDS_Query* pQuery);
int NDSPRIMER_SystemWelcomeSeen(cNDS_Query* pQuery);
// The scene's help text key (its help menu's legend).
inline constexpr uint16_t kFieldSystemHelpText = 0x231;
int NDSPRIMER_SystemHelpText(cNDS_Query* pQuery);
// The invitation dialog's buttons: the dialog goes, a system pause taken
// for the invitation ends, and the invitation is followed or declined.
inline constexpr uint16_t kFieldSystemInviteAccept = 0x233;
inline constexpr uint16_t kFieldSystemInviteDecline = 0x234;
int NDSPRIMER_SystemInviteAccept(cNDS_Query* pQuery);
int NDSPRIMER_SystemInviteDecline(cNDS_Query* pQuery);
// The server and build line: the web service's host (lower case, without
// its scheme, cut at its first "/") then "    Build " and the build
// number; " " without the web service client.
inline constexpr uint16_t kFieldSystemServerAndBuild = 0x236;
int NDSPRIMER_SystemServerAndBuild(cNDS_Query* pQuery);
std::string ServerAndBuildText(const std::string& strAddress, uint32_t uBuild);

// Registers this file's primers; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_system
