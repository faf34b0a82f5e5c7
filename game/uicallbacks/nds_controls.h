// The data fields of the controls screens: the two pad layouts, the
// description of each control in the chosen layout, and the device whose
// controls are remapped.
//
// Contexts: a layout is (13030, layout + 1), a control description
// (13031, entry + 1) and a remap device (13032, device + 1; 1 keyboard, 2
// gamepad). The layout fields act for the layout's player: the primary
// user, or during a local match the player of the team whose turn it is
// when that team is not the computer's (a guest's host for a guest).
#pragma once

#include <cstdint>

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_controls {

inline constexpr uint16_t kControlSchemeType = 13030;
inline constexpr uint16_t kControlBindingType = 13031;
inline constexpr uint16_t kControlRemapType = 13032;

inline constexpr uint16_t kFieldPadLayoutList = 0x16E;
inline constexpr uint16_t kFieldPadLayout = 0x16F;
inline constexpr uint16_t kFieldControlDescriptionList = 0x170;
inline constexpr uint16_t kFieldControlDescription = 0x171;
inline constexpr uint16_t kFieldPrimaryPadLayout = 0x22D;
inline constexpr uint16_t kFieldRemapDeviceList = 0x25C;
inline constexpr uint16_t kFieldRemapDevice = 0x25D;

// The layouts (1, 2) with the player's layout current; the count, or 0
// without a store.
int NDSPRIMER_PadLayoutList(cNDS_Query* pQuery);
// A layout's name; the user's action gives it to the layout's player, marks
// the layout changed and the layout dialog seen, rebinds that player when
// its team has the turn and saves (a busy save manager: 0, and the save
// follows at a later call).
int NDSPRIMER_PadLayout(cNDS_Query* pQuery);
// The eleven control descriptions, and each one's key in the primary
// user's layout ("INVALID LAYOUT" past the two layouts).
int NDSPRIMER_ControlDescriptionList(cNDS_Query* pQuery);
int NDSPRIMER_ControlDescription(cNDS_Query* pQuery);
// A layout's name; the user's action gives it to the primary user.
int NDSPRIMER_PrimaryPadLayout(cNDS_Query* pQuery);
// The keyboard, and the gamepad while a pad ("GamePad0" to "GamePad9") is
// available; without one a gamepad choice falls back to the keyboard. A
// device of 2 (none) lists nothing.
int NDSPRIMER_RemapDeviceList(cNDS_Query* pQuery);
// A device's name ("Gui.Controls.Keyboard", "Gui.Controls.GamePad"); the
// user's action makes it the device remapped.
int NDSPRIMER_RemapDevice(cNDS_Query* pQuery);

// The remap fields over the UI cache's control map and device (0 or 1; no
// map or another device: 0 and " "). The action list holds (13032, i + 1)
// for each action i of the map remappable on the device; an action's
// binding shows its keys or buttons on the device, its name the text of
// "Gui.Controls.<action>"; the prompt names the action of the focused
// item's entry after "FE.ControlBinding.Body".
inline constexpr uint16_t kFieldRemapActionList = 0x25E;
inline constexpr uint16_t kFieldRemapActionBinding = 0x25F;
inline constexpr uint16_t kFieldRemapActionName = 0x260;
inline constexpr uint16_t kFieldRemapPrompt = 0x261;
int NDSPRIMER_RemapActionList(cNDS_Query* pQuery);
int NDSPRIMER_RemapActionBinding(cNDS_Query* pQuery);
int NDSPRIMER_RemapActionName(cNDS_Query* pQuery);
int NDSPRIMER_RemapPrompt(cNDS_Query* pQuery);
// On the user's action: the defaults of layout 0 or 1 for the device
// (the primary user's own layout kept), noted as a change; answer 0.
inline constexpr uint16_t kFieldRemapDefaultsLayout0 = 0x262;
inline constexpr uint16_t kFieldRemapDefaultsLayout1 = 0x276;
int NDSPRIMER_RemapDefaultsLayout0(cNDS_Query* pQuery);
int NDSPRIMER_RemapDefaultsLayout1(cNDS_Query* pQuery);
// On the user's action: a complete remap is committed (bindings, save data,
// a save) and the scene's modified lock group cleared; an incomplete one
// commits nothing. Answer 0.
inline constexpr uint16_t kFieldRemapAccept = 0x263;
inline constexpr uint16_t kFieldRemapAcceptAndRelease = 0x279;
int NDSPRIMER_RemapAccept(cNDS_Query* pQuery);
int NDSPRIMER_RemapAcceptAndRelease(cNDS_Query* pQuery);
// On the user's action: the cached settings read back from the save data
// and the scene's modified lock group cleared. Answers 1.
inline constexpr uint16_t kFieldRemapCancel = 0x27A;
int NDSPRIMER_RemapCancel(cNDS_Query* pQuery);

// The pending-save flag of the layout choice back to its start.
void ResetPendingSave();

// Fields the data declares that the game does not serve yet.
inline constexpr uint16_t kFieldRemapLockRelease = 0x28A;
int NDSPRIMER_RemapLockRelease(cNDS_Query* pQuery);

bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_controls
