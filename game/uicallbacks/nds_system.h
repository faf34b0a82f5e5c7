// The data fields of the front end's system scenes: the texts and buttons
// of the system dialogs the flow shows from its exceptions. The dialog
// scene's items address the flow system's dialog record k - 1 through a
// context of the dialog type whose index k is 1 or 2 (the dialog the scene
// was raised for when the item names none).
#pragma once

#include <cstdint>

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
// lock group. Least form: the graphics options are not applied.
inline constexpr uint16_t kFieldSystemApplySettings = 0x212;
inline constexpr uint16_t kFieldSystemRevertSettings = 0x213;
int NDSPRIMER_SystemApplySettings(cNDS_Query* pQuery);
int NDSPRIMER_SystemRevertSettings(cNDS_Query* pQuery);

// Registers this file's primers; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_system
