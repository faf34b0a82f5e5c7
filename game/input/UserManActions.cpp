// The game's action table, its per-channel flags, the control remap data
// and the default bindings of a peep.
#include <cstdio>
#include <cstring>

#include "game/gui/GuiCore.h"
#include "game/input/InputBinder.h"
#include "game/input/InputDevice.h"
#include "game/input/InputMapGet.h"
#include "game/input/InputMapMap.h"
#include "game/input/InputMapXor.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/input/UserManState.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace UserManActions {

// One row per channel: RegisterAction takes the name and the two flags of each row, in table
// order, and stores the flags under the channel number it finds or adds for that name.
struct Action {
  // The key for everything else: channels are looked up by this text, so a rename here must be
  // matched in the binding code and in the keybinding scripts.
  const char* pszName;
  // Ends up in UserManState's Recorded table. IsRecordedChannel reads it back, and a playback
  // binder redirects only the channels that have it set.
  bool bRecorded;
  // Ends up in the AnyInput table and is read back by IsAnyInputChannel. It is independent of
  // bRecorded: "CameraUp" has only this one, "MouseMoved" has only the other.
  bool bAnyInput;
};

// The order is the channel numbering that network packets and replays
// store: append only.
constexpr Action kActions[] = {
    {"UserMenu", false, false},
    {"Pause", true, true},
    {"CameraTrackLeft", false, true},
    {"CameraTrackRight", false, true},
    {"CameraTrackUp", false, true},
    {"CameraTrackDown", false, true},
    {"CameraZoomToggle", false, true},
    {"CameraAxisX", false, true},
    {"CameraAxisY", false, true},
    {"CameraUp", false, true},
    {"CameraDown", false, true},
    {"CameraLeft", false, true},
    {"CameraRight", false, true},
    {"Select", true, true},
    {"Cancel", false, false},
    {"ZarnLeft", true, true},
    {"ZarnRight", true, true},
    {"ZarnUp", true, true},
    {"ZarnDown", true, true},
    {"ZarnJumpSecondary", true, true},
    {"ZarnJumpPrimary", true, true},
    {"ZarnFireWeapon", true, true},
    {"ZarnEnterExitVehicle", true, true},
    {"ZarnAltFireWeapon", true, true},
    {"ZarnRequestReplay", false, true},
    {"Weapon1", true, true},
    {"Weapon2", true, true},
    {"Weapon3", true, true},
    {"Weapon4", true, true},
    {"Weapon5", true, true},
    {"Weapon6", true, true},
    {"Weapon7", true, true},
    {"Weapon8", true, true},
    {"FuseNext", true, true},
    {"FuseTime1", true, true},
    {"FuseTime2", true, true},
    {"FuseTime3", true, true},
    {"FuseTime4", true, true},
    {"FuseTime5", true, true},
    {"FuseTime6", true, true},
    {"InputRecord", true, true},
    {"InputPlayback", true, true},
    {"FastForward", true, true},
    {"SheepLock", true, true},
    {"NavigateUp", false, true},
    {"NavigateDown", false, true},
    {"NavigateLeft", false, true},
    {"NavigateRight", false, true},
    {"DropCrate", true, true},
    {"PointerPosGuiX", false, false},
    {"PointerPosGuiY", false, false},
    {"PointerPosNormalisedX", false, false},
    {"PointerPosNormalisedY", false, false},
    {"PointerDeltaX", false, false},
    {"PointerDeltaY", false, false},
    {"MarqueeSizeToggle", true, true},
    {"CameraZoomIn", false, true},
    {"CameraZoomOut", false, true},
    {"CameraZoomInPad", false, true},
    {"CameraZoomOutPad", false, true},
    {"AnyInput", true, false},
    {"AnyRecordableInput", true, false},
    {"SelectRight", true, true},
    {"MouseDrag", true, true},
    {"GirderRotateLeft", true, true},
    {"GirderRotateRight", true, true},
    {"TwitchStartStop", false, false},
    {"TwitchPauseUnpause", false, false},
    {"TwitchRunCommercial", false, false},
    {"NavigateTab", false, false},
    {"NavigateScrollUp", false, false},
    {"NavigateScrollDown", false, false},
    {"LevelComplete", false, false},
    {"LevelCompletePad", false, false},
    {"TouchpadNewGesture", true, false},
    {"TouchpadGestureOneIndex", true, false},
    {"TouchpadGestureTwoIndex", true, false},
    {"NavigatePageUp", false, true},
    {"NavigatePageDown", false, true},
    {"NavigateTabLeft", false, false},
    {"NavigateTabRight", false, false},
    {"TargetSelect", true, true},
    {"TargetDirection", true, true},
    {"TargetCancel", true, true},
    {"TargetUpDown", true, true},
    {"TargetLeftRight", true, true},
    {"TargetUp", true, true},
    {"TargetDown", true, true},
    {"TargetLeft", true, true},
    {"TargetRight", true, true},
    {"TargetWorldX", true, false},
    {"TargetWorldY", true, false},
    {"AltSelect", false, false},
    {"AccountPicker", false, false},
    {"VoicePlay", false, false},
    {"VoicePause", false, false},
    {"NewUI_MouseL", false, true},
    {"NewUI_ButtonAccept", false, true},
    {"NewUI_MouseR", false, true},
    {"NewUI_Back", false, false},
    {"NewUI_Pause", false, false},
    {"NewUI_Context1", false, true},
    {"NewUI_Context2", false, true},
    {"NewUI_WeaponPanel", false, true},
    {"NewUI_WeaponPanelTab", false, true},
    {"NewUI_Chat", false, false},
    {"NewUI_PageUp", false, true},
    {"NewUI_PageDown", false, true},
    {"NewUI_Home", false, true},
    {"NewUI_End", false, true},
    {"NewUI_MouseWheel", false, true},
    {"NewUI_MouseDoubleClick", false, true},
    {"NewUI_ToggleChat", false, false},
    {"ZarnPanelNext", false, true},
    {"NewUI_Use", false, true},
    {"NewUI_Restart", false, true},
    {"PushToTalk", false, true},
    {"MouseMoved", true, false},
    {"CameraCentre", false, true},
};
// Guards the length, not the order: adding a row stops the build until the number is raised, but
// swapping two rows still compiles.
static_assert(sizeof(kActions) / sizeof(kActions[0]) == 119);

// Runs in parallel with kPointerActions: SetDefaultBindings binds entry i here to action i there,
// so index 2 makes PointerPosNormalisedX read NormalisedPosX. Reordering one array means
// reordering the other. MarkGuiChannels also walks this list.
constexpr const char* kAnalogueChannels[] = {"PointerPosGuiX",        "PointerPosGuiY", "PointerPosNormalisedX",
                                             "PointerPosNormalisedY", "PointerDeltaX",  "PointerDeltaY",
                                             "TargetWorldX",          "TargetWorldY"};
// MarkGuiChannels passes these to Gui::SetHoldChannel. The names must match kActions exactly,
// because a name that is not found is skipped silently.
constexpr const char* kHeldChannels[] = {"FastForward", "SheepLock", "MouseDrag"};
// Action names on a "PointerN" source. BindBuiltIn uses just the first six with its own channel
// list, so the two TargetWorld entries have to stay last.
constexpr const char* kPointerActions[] = {"GuiPosX",        "GuiPosY", "NormalisedPosX", "NormalisedPosY",
                                           "DeltaX",         "DeltaY",  "TargetWorldX",   "TargetWorldY"};

// The line is a parameter so that the report carries the place of the failed check; a __LINE__
// written in here would give the same number for every caller. Callers still return a fallback
// value afterwards.
void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, pszExpression);
}

// The nodes the defaults are built from. A source that does not exist gives
// no node, and a combination with a missing side is the other side alone, so
// a machine without (say) a pad still gets its keyboard bindings.
struct Builder {
  // All five sources are borrowed pointers and null means that the source was not found.
  // SetDefaultBindings fills them in stages, and a node built before its source is set comes out
  // null.
  InputSource* pKeyboard = nullptr;
  InputSource* pMouse = nullptr;
  InputSource* pPad = nullptr;
  InputSource* pPointer = nullptr;
  // The peep's own source, not a physical device; AnyInput and AnyRecordableInput are read from
  // it.
  InputSource* pUser = nullptr;

  // Two kinds of null come back: a missing source is an expected case and stays silent, while a
  // name the source does not know is reported. A node that is returned is new and not yet held, so
  // the caller has to hand it to Bind, to a QebPtr or to another node.
  static InputMapper* Get(InputSource* pSource, const char* pszAction) {
    uint32_t uIndex = 0;
    if (!pSource) return nullptr;
    if (FAILED(pSource->FindActionByName(pszAction, &uIndex))) {
      Report(__LINE__, "XSUCCEEDED(hResult)");
      return nullptr;
    }
    // The name is resolved to an index once, here; the node keeps the index and not the text.
    return new InputMapGet(pSource, uIndex);
  }
  // Passes null through, so a chain such as Map(Get(...)) needs no check in between when the
  // device is absent.
  static InputMapper* Map(InputMapper* pNode, float a, float b, float c, float d) {
    return pNode ? new InputMapMap(pNode, a, b, c, d) : nullptr;
  }
  // With no pad, Xor(Xor(key, dpad), stick) first gives the key and then the key again, so no
  // InputMapXor is created at all. Two nulls give null, which Bind ignores.
  static InputMapper* Xor(InputMapper* pA, InputMapper* pB) {
    if (!pA || !pB) return pA ? pA : pB;
    return new InputMapXor(pA, pB);
  }
  InputMapper* Kb(const char* psz) const { return Get(pKeyboard, psz); }
  InputMapper* Mouse(const char* psz) const { return Get(pMouse, psz); }
  // The bare action without a range map; Pad01 is the variant that wraps it in an InputMapMap.
  InputMapper* Pad(const char* psz) const { return Get(pPad, psz); }
  // The usual form for pad buttons, triggers and the positive half of a stick: the 0 to 1 range is
  // kept as it is.
  InputMapper* Pad01(const char* psz) const { return Map(Get(pPad, psz), 0.0f, 1.0f, 0.0f, 1.0f); }
  // For inputs that need other numbers than Pad01, such as the negative half of a stick with -1,
  // 0, 1, 0.
  InputMapper* PadMap(const char* psz, float a, float b, float c, float d) const { return Map(Get(pPad, psz), a, b, c, d); }
  InputMapper* MouseMap(const char* psz, float a, float b, float c, float d) const {
    return Map(Get(pMouse, psz), a, b, c, d);
  }
};

// A null node leaves the channel as it was. Passing it on would unbind the channel, which is what
// RemoveBinding does on purpose, and would wipe a binding that the keybindings script has just
// set.
void Bind(InputBinder* pBinder, const char* pszChannel, InputMapper* pNode) {
  // Holds a reference for the length of the call, so a node that the binder does not take is freed
  // here instead of leaking.
  const QebPtr<InputMapper> pHeld = pNode;  // released when unbound
  if (pNode) pBinder->SetChannelMapperByName(pszChannel, pNode);
}

// The built-in bindings; layout 1 ("Modern") puts movement on W A S D and
// swaps the pad's fire and jump buttons.
void BindBuiltIn(const Builder& b, uint32_t uLayout, InputBinder* p) {
  // Layout 1 is the sole special case; any other number gets the arrow keys and the first button
  // set.
  const bool bModern = uLayout == 1;
  // Fire and jump are chosen once and reused below, so ZarnFireWeapon, DropCrate and TargetSelect
  // move together, as do ZarnJumpPrimary and ZarnAltFireWeapon. Layout 0 fires with A and jumps
  // with X, layout 1 the other way round.
  const char* pszFire = bModern ? "X" : "A";
  const char* pszJump = bModern ? "A" : "X";
  Bind(p, "CameraAxisX", b.PadMap("RightX", -1, 1, -1, 1));
  // The last two numbers are reversed compared with CameraAxisX, so the vertical axis comes out
  // with its sign turned. TargetUpDown does the same with LeftY.
  Bind(p, "CameraAxisY", b.PadMap("RightY", -1, 1, 1, -1));
  Bind(p, "CameraUp", b.Kb("NumPad8"));
  Bind(p, "CameraDown", b.Kb("NumPad2"));
  Bind(p, "CameraLeft", b.Kb("NumPad4"));
  Bind(p, "CameraRight", b.Kb("NumPad6"));
  // The stick axis is shared by two channels: this one takes the part from -1 to 0 and turns it
  // into 1 to 0, and ZarnRight takes the part from 0 to 1. Up and down split LeftY in the same
  // way.
  Bind(p, "ZarnLeft", Builder::Xor(Builder::Xor(b.Kb(bModern ? "A" : "Left"), b.Pad01("DpadLeft")),
                                   b.PadMap("LeftX", -1, 0, 1, 0)));
  Bind(p, "ZarnRight", Builder::Xor(Builder::Xor(b.Kb(bModern ? "D" : "Right"), b.Pad01("DpadRight")),
                                    b.Pad01("LeftX")));
  Bind(p, "ZarnUp", Builder::Xor(Builder::Xor(b.Kb(bModern ? "W" : "Up"), b.Pad01("DpadUp")),
                                 b.PadMap("LeftY", -1, 0, 1, 0)));
  Bind(p, "ZarnDown", Builder::Xor(Builder::Xor(b.Kb(bModern ? "S" : "Down"), b.Pad01("DpadDown")),
                                   b.Pad01("LeftY")));
  Bind(p, "ZarnJumpSecondary", b.Kb("Backspace"));
  // The same key and button also drive ZarnAltFireWeapon below. Nothing here keeps channels from
  // sharing an input, so one press raises both and the code that reads the channels has to tell
  // them apart.
  Bind(p, "ZarnJumpPrimary", Builder::Xor(b.Kb("Return"), b.Pad01(pszJump)));
  Bind(p, "ZarnFireWeapon", Builder::Xor(b.Kb("Space"), b.Pad01(pszFire)));
  Bind(p, "ZarnEnterExitVehicle", Builder::Xor(b.Kb("E"), b.Pad01("Y")));
  Bind(p, "ZarnAltFireWeapon", Builder::Xor(b.Kb("Return"), b.Pad01(pszJump)));
  Bind(p, "ZarnRequestReplay", b.Kb("R"));
  char szName[32];
  // Weapon1 to Weapon8 go to F1 to F8. The limit has to agree with the Weapon rows in kActions,
  // since the channel names are made up here and not taken from the table.
  for (int32_t i = 1; i <= 8; ++i) {
    char szKey[16];
    std::snprintf(szName, sizeof(szName), "Weapon%d", i);
    std::snprintf(szKey, sizeof(szKey), "F%d", i);
    Bind(p, szName, b.Kb(szKey));
  }
  Bind(p, "FuseNext", Builder::Xor(b.Kb("Tab"), b.Pad01("RButton")));
  // FuseTime1 to FuseTime6 go to the digit keys 1 to 6, so i = 3 binds the key "3" to FuseTime3.
  for (int32_t i = 1; i <= 6; ++i) {
    char szKey[16];
    std::snprintf(szName, sizeof(szName), "FuseTime%d", i);
    std::snprintf(szKey, sizeof(szKey), "%d", i);
    Bind(p, szName, b.Kb(szKey));
  }
  Bind(p, "InputRecord", b.Kb("R"));
  Bind(p, "InputPlayback", b.Kb("P"));
  // Menu navigation takes both the arrows and W A S D in either layout, unlike the Zarn movement
  // channels, which take one set or the other.
  Bind(p, "NavigateUp", Builder::Xor(Builder::Xor(b.Kb("Up"), b.PadMap("LeftY", -1, 0, 1, 0)),
                                     Builder::Xor(b.Pad01("DpadUp"), b.Kb("W"))));
  Bind(p, "NavigateDown",
       Builder::Xor(Builder::Xor(b.Kb("Down"), b.Pad01("LeftY")), Builder::Xor(b.Pad01("DpadDown"), b.Kb("S"))));
  Bind(p, "NavigateLeft", Builder::Xor(b.Kb("Left"), Builder::Xor(b.PadMap("LeftX", -1, 0, 1, 0),
                                                                  Builder::Xor(b.Pad01("DpadLeft"), b.Kb("A")))));
  Bind(p, "NavigateRight",
       Builder::Xor(b.Kb("Right"), Builder::Xor(b.Pad01("LeftX"), Builder::Xor(b.Pad01("DpadRight"), b.Kb("D")))));
  Bind(p, "DropCrate", Builder::Xor(b.Kb("Space"), b.Pad01(pszFire)));
  // Must keep the order of the first six entries of kPointerActions, because the loop below pairs
  // them by index.
  const char* const apszPointerChannels[] = {"PointerPosGuiX", "PointerPosGuiY", "PointerPosNormalisedX",
                                             "PointerPosNormalisedY", "PointerDeltaX", "PointerDeltaY"};
  // SetDefaultBindings has bound these six already, ahead of the script. Binding them again here
  // means that a script section for one of them does not last.
  for (int32_t i = 0; i < 6; ++i) Bind(p, apszPointerChannels[i], Builder::Get(b.pPointer, kPointerActions[i]));
  // The wheel is one signed input cut in two: values from 0 to 90 zoom in, and the line below
  // turns -90 to 0 into 90 to 0 for zooming out. NavigateScrollUp and NavigateScrollDown use the
  // same halves.
  Bind(p, "CameraZoomIn", Builder::Xor(b.Pad01("RTrigger"), b.MouseMap("MouseWheel", 0, 90, 0, 90)));
  Bind(p, "CameraZoomOut", Builder::Xor(b.Pad01("LTrigger"), b.MouseMap("MouseWheel", -90, 0, 90, 0)));
  // The pad-only twins of the two zoom channels carry the triggers without the mouse wheel.
  Bind(p, "CameraZoomInPad", b.Pad01("RTrigger"));
  Bind(p, "CameraZoomOutPad", b.Pad01("LTrigger"));
  // Stays unbound when the peep has no source of its own, since Get then returns null.
  Bind(p, "AnyInput", Builder::Get(b.pUser, "AnyInput"));
  Bind(p, "AnyRecordableInput", Builder::Get(b.pUser, "AnyRecordableInput"));
  Bind(p, "MouseDrag", b.Mouse("MouseLeft"));
  Bind(p, "GirderRotateLeft", b.Kb(","));
  Bind(p, "GirderRotateRight", Builder::Xor(b.Kb("."), b.Pad01("RButton")));
  Bind(p, "NavigateTab", b.Kb("Tab"));
  Bind(p, "NavigateScrollUp", b.MouseMap("MouseWheel", 0, 90, 0, 90));
  Bind(p, "NavigateScrollDown", b.MouseMap("MouseWheel", -90, 0, 90, 0));
  Bind(p, "NavigateTabLeft", Builder::Xor(b.Pad("Lbutton"), b.Kb("Z")));
  Bind(p, "NavigateTabRight", Builder::Xor(b.Pad("Rbutton"), b.Kb("X")));
  // Three inputs need two nested Xor nodes. The pad button follows the layout here, while
  // TargetCancel below has a fixed one.
  Bind(p, "TargetSelect", Builder::Xor(Builder::Xor(b.Mouse("MouseLeft"), b.Kb("Space")), b.Pad01(pszFire)));
  Bind(p, "TargetDirection", Builder::Xor(b.Kb("Tab"), b.Pad01("RButton")));
  Bind(p, "TargetCancel", Builder::Xor(b.Pad01("B"), Builder::Xor(b.Kb("Return"), b.Mouse("MouseRight"))));
  // One signed channel for the whole stick travel, while TargetUp and TargetDown below are
  // separate channels fed by keys and the d-pad.
  Bind(p, "TargetUpDown", b.PadMap("LeftY", -1, 1, 1, -1));
  Bind(p, "TargetLeftRight", b.PadMap("LeftX", -1, 1, -1, 1));
  Bind(p, "TargetUp", Builder::Xor(b.Kb("Up"), b.Pad01("DpadUp")));
  Bind(p, "TargetDown", Builder::Xor(b.Kb("Down"), b.Pad01("DpadDown")));
  Bind(p, "TargetLeft", Builder::Xor(b.Kb("Left"), b.Pad01("DpadLeft")));
  Bind(p, "TargetRight", Builder::Xor(b.Kb("Right"), b.Pad01("DpadRight")));
  Bind(p, "TargetWorldX", Builder::Get(b.pPointer, "TargetWorldX"));
  Bind(p, "TargetWorldY", Builder::Get(b.pPointer, "TargetWorldY"));
  Bind(p, "NewUI_MouseL", b.Mouse("MouseLeft"));
  Bind(p, "NewUI_ButtonAccept", Builder::Xor(b.Kb("Return"), Builder::Xor(b.Pad("A"), b.Kb("Space"))));
  Bind(p, "NewUI_MouseR", b.Mouse("MouseRight"));
  Bind(p, "NewUI_Back", Builder::Xor(b.Kb("Escape"), b.Pad("B")));
  Bind(p, "NewUI_Pause", Builder::Xor(b.Kb("Escape"), b.Pad01("start")));
  Bind(p, "NewUI_Context1", Builder::Xor(b.Pad("X"), b.Kb("F5")));
  Bind(p, "NewUI_Context2", b.Kb("F6"));
  Bind(p, "NewUI_WeaponPanel", Builder::Xor(b.Mouse("MouseRight"), Builder::Xor(b.Kb("RShift"), b.Pad01("B"))));
  Bind(p, "NewUI_WeaponPanelTab", b.Kb("Tab"));
  Bind(p, "NewUI_Chat", b.Kb("~"));
  Bind(p, "NewUI_PageUp", Builder::Xor(b.Kb("PageUp"), b.Pad01("LTrigger")));
  Bind(p, "NewUI_PageDown", Builder::Xor(b.Kb("PageDown"), b.Pad01("RTrigger")));
  Bind(p, "NewUI_Home", b.Kb("Home"));
  Bind(p, "NewUI_End", b.Kb("End"));
  Bind(p, "NewUI_MouseWheel", Builder::Xor(b.Mouse("MouseWheel"), b.Pad01("RTrigger")));
  Bind(p, "NewUI_ToggleChat", b.Kb("PageDown"));
  Bind(p, "ZarnPanelNext", Builder::Xor(b.Kb("N"), b.Pad01("LButton")));
  Bind(p, "NewUI_Use", Builder::Xor(b.Kb("E"), b.Pad("Y")));
  Bind(p, "NewUI_Restart", Builder::Xor(b.Kb("R"), b.Pad("Y")));
  Bind(p, "PushToTalk", b.Kb("NumPadMultiply"));
  Bind(p, "MouseMoved", Builder::Get(b.pPointer, "MouseMoved"));
  Bind(p, "CameraCentre", Builder::Xor(b.Pad01("Rstick"), b.Mouse("MouseMiddle")));
}

// One section of the default keybindings: its entries combined left to
// right with "Xor". Entries of another name contribute nothing.
InputMapper* BuildSection(const Builder& b, const QebScript::Datum* pSection) {
  // Stays null if the section is empty or if none of its entries gives a node; the caller then
  // leaves the channel alone.
  InputMapper* pResult = nullptr;
  for (uint32_t i = 0; i < pSection->GetChildCount(); ++i) {
    const QebScript::Datum* pEntry = pSection->GetChild(i);
    const char* pszName = pEntry->GetNameText();
    const char* pszValue = pEntry->GetValueText();
    InputMapper* pNode = nullptr;
    // The entry's name selects the device, in any letter case, and its value is the action name on
    // that device. Pad entries also go through the 0 to 1 map.
    if (QebStricmp(pszName, "Key") == 0) pNode = b.Kb(pszValue);
    else if (QebStricmp(pszName, "Pad") == 0) pNode = b.Pad01(pszValue);
    else if (QebStricmp(pszName, "Mouse") == 0) pNode = b.Mouse(pszValue);
    // An entry for an absent device drops out here, so the rest of the section still combines.
    if (!pNode) continue;
    // The first node stands alone and each later one wraps the result so far: Key Up, Pad DpadUp,
    // Key W becomes Xor(Xor(Up, DpadUp), W).
    pResult = pResult ? new InputMapXor(pResult, pNode) : pNode;
  }
  return pResult;
}

// May come back null. Both users have a branch for that: IsRemappable then allows remapping, and
// SetDefaultBindings reports and goes on with the built-in bindings.
QebPtr<QebScript::Datum> LoadScript(const char* pszPath) { return QebScript::Datum::Load(pszPath); }

}  // namespace UserManActions

// May be called again for the same name: the channel keeps its number and just the two flags are
// overwritten. Returns that number, or -1 if the channel neither exists nor can be added, in which
// case the flag tables are untouched.
int32_t UserMan::RegisterAction(const char* pszChannel, bool bRecorded, bool bAnyInput) {
  int32_t iChannel = InputSystem::FindChannel(pszChannel);
  // Looking first and adding second is what keeps a repeated registration from creating a second
  // channel with the same name.
  if (iChannel < 0) iChannel = InputSystem::AddChannel(pszChannel);
  if (iChannel < 0) return -1;
  UserManState& s = UserManState::Get();
  // Grows in blocks of 64 until the index fits: channel 118 on empty tables takes two rounds and
  // ends at 128. The test looks at Recorded alone, so both tables must always be resized together.
  while (s.Recorded.size() <= static_cast<size_t>(iChannel)) {
    s.Recorded.resize(s.Recorded.size() + 64, 0);
    s.AnyInput.resize(s.AnyInput.size() + 64, 0);
  }
  s.Recorded[iChannel] = bRecorded ? 1 : 0;
  s.AnyInput[iChannel] = bAnyInput ? 1 : 0;
  return iChannel;
}

// The limit is the table size, not the number of channels. With 128 entries, an unregistered
// channel 120 gives false quietly, while 128 is reported and also gives false.
bool UserMan::IsRecordedChannel(uint32_t uChannel) {
  const UserManState& s = UserManState::Get();
  if (uChannel < s.Recorded.size()) return s.Recorded[uChannel] != 0;
  UserManActions::Report(__LINE__, "g_RecordHead + InputChannel < g_RecordTail");
  return false;
}

// Works like IsRecordedChannel but checks its own table, although RegisterAction keeps both at the
// same length.
bool UserMan::IsAnyInputChannel(uint32_t uChannel) {
  const UserManState& s = UserManState::Get();
  if (uChannel < s.AnyInput.size()) return s.AnyInput[uChannel] != 0;
  UserManActions::Report(__LINE__, "g_AnyInputHead + uInputChannel < g_AnyInputTail");
  return false;
}

// A borrowed pointer to the device that RegisterActions creates; the state object owns it, and a
// further RegisterActions replaces it.
InputDevice* UserMan::GetAnyInputDevice() { return UserManState::Get().pAnyInputDevice.Get(); }

// Has to follow the registration loop, as it does in RegisterActions: run earlier, the lookups
// would fail and the marks would be left out without a report.
void UserMan::MarkGuiChannels() {
  // A channel the input system does not have yet has nothing to mark.
  for (const char* psz : UserManActions::kAnalogueChannels) {
    const int32_t iChannel = InputSystem::FindChannel(psz);
    if (iChannel >= 0) Gui::SetAnalogChannel(iChannel);
  }
  for (const char* psz : UserManActions::kHeldChannels) {
    const int32_t iChannel = InputSystem::FindChannel(psz);
    if (iChannel >= 0) Gui::SetHoldChannel(iChannel);
  }
}

// Renews the channels and their flags and drops the primary peep. Unlike RegisterActions it leaves
// the peep slots, the AnyInput device and the remap data as they are, and it does not mark the GUI
// channels again.
void UserMan::RebuildInputActions() {
  for (const UserManActions::Action& a : UserManActions::kActions) RegisterAction(a.pszName, a.bRecorded, a.bAnyInput);
  SetPrimaryPeep(kInvalidPeep);
}

// Brings the shared state to its starting values. The channels come first because the GUI marks
// and the AnyInput device below are built from their numbers.
void UserMan::RegisterActions() {
  for (const UserManActions::Action& a : UserManActions::kActions) RegisterAction(a.pszName, a.bRecorded, a.bAnyInput);
  MarkGuiChannels();
  UserManState& s = UserManState::Get();
  // The indices are set to -1 for none, because 0 is a valid user, team or peep. Binders, siblings
  // and sources in the slots are not touched here.
  for (Peep& rPeep : s.Peeps) {
    rPeep.m_Flags = 0;
    rPeep.m_GuiUser = -1;
    rPeep.m_Team = -1;
    rPeep.m_HostPeep = -1;
  }
  for (int32_t& iSlot : s.DiscoveryKeySlots) iSlot = -1;
  // A small script node built in memory, with one child per channel name whose value is the
  // channel number as text. It serves as the description from which the InputDevice is made.
  QebPtr<QebScript::Datum> pAnyNode = new QebScript::Datum();
  pAnyNode->SetName("AnyInput");
  for (const char* psz : {"AnyInput", "AnyRecordableInput"}) {
    char szCode[16];
    // The number is only known at run time, which is why the node cannot be a constant. A 32-bit
    // value needs at most 11 characters and the terminator, so 16 is enough.
    std::snprintf(szCode, sizeof(szCode), "%d", InputSystem::FindChannel(psz));
    pAnyNode->Insert(psz, szCode);
  }
  s.pAnyInputDevice = new InputDevice(*pAnyNode);
  s.iPrimaryPeep = -1;
  s.bPulse = false;
  s.fPulseTimer = 0.0f;
  s.uRivalFilter = 0;
  s.pControlRemap = UserManActions::LoadScript("scripts:/Scripts/ControlRemap.txt");
}

// Replaces the loaded remap lists. With null there are no lists, and IsRemappable then answers
// true for any named action on a real controller type.
void UserMan::SetControlRemapData(QebScript::Datum* pRemap) { UserManState::Get().pControlRemap = pRemap; }

// Lets a caller supply the defaults instead of the script file; they apply from the next
// SetDefaultBindings, as existing binders are not rebuilt here.
void UserMan::SetDefaultKeybindingsData(QebScript::Datum* pDefaults) {
  UserManState& s = UserManState::Get();
  s.pDefaultKeybindings = pDefaults;
  // Data that is supplied counts as tried, so the file will not replace it. Null clears the mark,
  // and the next SetDefaultBindings loads the file again.
  s.bDefaultKeybindingsTried = pDefaults != nullptr;
}

// Demo mode wins over any saved choice. Otherwise the peep's own sibling decides, then the sibling
// of its host, so a guest without a profile plays with its host's layout.
uint32_t UserMan::GetDefaultPadLayout(const Peep& rPeep) {
  const UserManState& s = UserManState::Get();
  if (s.GetOption("?DemoMode")) return 1;
  const Sibling* pSibling = nullptr;
  if (rPeep.m_Sibling.IsValid()) pSibling = &rPeep.m_Sibling;
  else if (rPeep.m_HostPeep >= 0 && rPeep.m_HostPeep < static_cast<int32_t>(kMaxPeeps) &&
           s.Peeps[rPeep.m_HostPeep].m_Sibling.IsValid())
    pSibling = &s.Peeps[rPeep.m_HostPeep].m_Sibling;
  // The hook writes through this variable, but the value counts only when the result is not
  // negative; after a failure the answer is 0, whatever was written.
  uint32_t uLayout = 0;
  if (pSibling && s.SaveHooks.pfnGetPadLayout && s.SaveHooks.pfnGetPadLayout(pSibling->GetGamerCode(), uLayout) >= 0)
    return uLayout;
  return 0;
}

// Binds in three passes: pointer and any-input channels, the script's sections, then the built-in
// set. Nothing is cleared first, so channels that no pass touches keep their old mapping and a
// caller wanting a clean start must clear the binder itself.
void UserMan::SetDefaultBindings(const Peep& rPeep, InputBinder* pBinder) {
  if (!pBinder) return;
  // A peep without a pad (the keyboard player) gets the defaults it was made
  // with, which are built for pad 0: reloading or resetting its bindings must
  // not leave it with an empty binder.
  const int32_t iPad = rPeep.m_PadIndex < 0 ? 0 : rPeep.m_PadIndex;
  char szName[32];
  std::snprintf(szName, sizeof(szName), "Pointer%d", iPad);
  UserManActions::Builder b;
  b.pPointer = InputSystem::FindSource(szName);
  // The pointer source is the one that must exist. Without it nothing is bound, not even the
  // keyboard, whereas a missing keyboard, mouse or pad just drops its own share.
  if (!b.pPointer) return;
  b.pUser = rPeep.m_Source.Get();
  // The 8 is the length of both arrays and has to change with them.
  for (int32_t i = 0; i < 8; ++i)
    UserManActions::Bind(pBinder, UserManActions::kAnalogueChannels[i],
                         UserManActions::Builder::Get(b.pPointer, UserManActions::kPointerActions[i]));
  UserManActions::Bind(pBinder, "AnyInput", UserManActions::Builder::Get(b.pUser, "AnyInput"));
  UserManActions::Bind(pBinder, "AnyRecordableInput", UserManActions::Builder::Get(b.pUser, "AnyRecordableInput"));
  // Found by name each time, so the bindings reflect the devices present at this call.
  b.pKeyboard = InputSystem::FindSource("Keyboard");
  b.pMouse = InputSystem::FindSource("Mouse");
  std::snprintf(szName, sizeof(szName), "GamePad%u", static_cast<uint32_t>(iPad));
  b.pPad = InputSystem::FindSource(szName);

  UserManState& s = UserManState::Get();
  // The file is tried once for all peeps. The mark is set before loading, so a missing file is not
  // searched for again on each reset, although its absence is reported each time.
  if (!s.bDefaultKeybindingsTried) {
    s.bDefaultKeybindingsTried = true;
    s.pDefaultKeybindings = UserManActions::LoadScript("scripts:/Scripts/DefaultKeybindings.txt");
  }
  if (!s.pDefaultKeybindings) {
    UserManActions::Report(__LINE__, "g_pDefaultKeybindingsDatum != NULL");
  } else {
    const QebScript::Datum* pFile = s.pDefaultKeybindings.Get();
    for (uint32_t i = 0; i < pFile->GetChildCount(); ++i) {
      const QebScript::Datum* pSection = pFile->GetChild(i);
      // This section is left out of the binder; the comparison is exact, including letter case.
      if (std::strcmp(pSection->GetNameText(), "DebugMenu") == 0) continue;
      // Holds the finished tree until the binder has it, as Bind does for the built-in nodes.
      const QebPtr<InputMapper> pNode = UserManActions::BuildSection(b, pSection);
      if (pNode) pBinder->SetChannelMapperByName(pSection->GetNameText(), pNode.Get());
    }
  }
  // Comes after the script, so where both have a node for a channel the built-in one stays. The
  // script's binding survives on channels that BindBuiltIn does not cover, such as Pause or
  // Select, or where its node came out null.
  UserManActions::BindBuiltIn(b, GetDefaultPadLayout(rPeep), pBinder);
  if (s.GetOption("?HideCursor") && s.pfnHideUICursor != nullptr) s.pfnHideUICursor();
}

// The remap data lists what may not be changed, so whatever is not listed is allowed, and so is
// everything when the data or the list for this controller is missing. A null action or RCT_Max
// gives false before the lists are looked at.
bool UserMan::IsRemappable(const char* pszAction, eControllerType eType) {
  if (!pszAction || eType == RCT_Max) return false;
  const QebScript::Datum* pRemap = UserManState::Get().pControlRemap.Get();
  if (!pRemap) return true;
  const QebScript::Datum* pList =
      pRemap->FindChild(eType == RCT_Keyboard ? "KeyboardNotRemappableList" : "GamePadNotRemappableList");
  if (!pList) return true;
  // The action is held in the entry's value, not in its name, and has to match in letter case.
  for (uint32_t i = 0; i < pList->GetChildCount(); ++i)
    if (std::strcmp(pList->GetChild(i)->GetValueText(), pszAction) == 0) return false;
  return true;
}

// "GamePad" comes without a number, so it names the kind of device; the sources looked up in
// SetDefaultBindings are called GamePad0 and so on.
const char* UserMan::GetControllerTypeDeviceName(eControllerType eType) {
  if (eType == RCT_Keyboard) return "Keyboard";
  if (eType == RCT_GamePad) return "GamePad";
  UserManActions::Report(__LINE__, "eControllerType != RCT_Max");
  return nullptr;
}

bool UserMan::IsAxisInputName(const char* pszInput) {
  // Reports a null name but goes on, because IsAxisSource handles null itself and returns false.
  if (!pszInput) UserManActions::Report(__LINE__, "pszStr1 && pszStr2 && \"QebStrcmp does not handle NULL strings\"");
  return IsAxisSource(pszInput);
}

bool UserMan::IsAxisSource(const char* pszAction) {
  if (!pszAction) return false;
  // Just these six names count as axes, compared exactly. "DpadLeft" or "LTrigger" therefore gives
  // false.
  for (const char* psz : {"LeftX", "LeftY", "RightX", "RightY", "ZAxis", "RZAxis"})
    if (std::strcmp(psz, pszAction) == 0) return true;
  return false;
}
