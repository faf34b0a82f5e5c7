// Control texts: turning control placeholders in interface texts, such as
// "%Ctrl_Fire%", into what the player has to press on the device in use:
// the key names bound to the input channels behind the placeholder, or for
// game-pad buttons single glyph characters of the interface font.
//
// The placeholders are described by the control-text file
// "scripts:/Scripts/PCControlTextHelper.txt" (a script data file whose
// top-level entries are named by the placeholder without its "%" signs;
// each entry lists "Channel" children naming input channels and literal
// texts per device name, "Keyboard" or "GamePad"). It is loaded on first
// use and kept; the first call must not run concurrently with another.
//
// The key bindings come from the users and input layer, which sits above
// this one: it installs its services with SetInputHooks. Without them every
// placeholder stays as it is and no key has a text.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

namespace QebScript {
class Datum;
}

namespace PCControlTextHelper {

inline constexpr const char* kControlTextFile = "scripts:/Scripts/PCControlTextHelper.txt";
// The raw input translator's input kind of game pads.
inline constexpr uint32_t kInputKindGamePad = 3;

// Services of the users and input layer.
struct InputHooks {
  // The primary user's current binding table (children named by input
  // channel), or null.
  const QebScript::Datum* (*pfnGetBindingTable)() = nullptr;
  // Writes the key texts of a binding for "Keyboard" or "GamePad" (game-pad
  // keys as text identifiers such as "Gui.GamePad.A").
  void (*pfnGetBindingKeyTexts)(const QebScript::Datum* pBinding, const char* pszDevice,
                                XString& rOut) = nullptr;
  // The most recent input kind (3 after game-pad input).
  uint32_t (*pfnGetLastInputKind)() = nullptr;
  // The key code bound to an action of the device "Keyboard"; failure when
  // there is no such device or binding.
  HRESULT (*pfnGetKeyboardScanCode)(const char* pszAction, uint32_t* pScanCode) = nullptr;
};
void SetInputHooks(const InputHooks& hooks);

// Uses this tree as the control-text file's content (null: load the file
// again on next use).
void SetControlTextData(const QebPtr<QebScript::Datum>& pData);

// "GamePad" after game-pad input, otherwise "Keyboard".
const char* GetDeviceName();

// Replaces every placeholder found in the text.
void ReplaceControlTokens(XString& rText);
// The raw control text of one placeholder for a device.
XString BuildControlText(const char* pszPlaceholder, const char* pszDevice);
// Turns key texts into glyphs (each glyph once) or bracketed names.
void GlyphiseControlText(bool bBig, XString& rText, const char* pszOpen, const char* pszClose);
// The glyph code of a game-pad key text.
bool GetGlyphCode(bool bBig, const char* pszKeyText, uint16_t* pCode);
// The character that the keyboard key bound to an action produces, or "".
XString GetKeyTextForAction(const XString& sAction);
// The character a key code produces in the current layout with no
// modifier, or "" (also for -1).
XString GetKeyText(int32_t iScanCode);

// Parses a glyph code text: decimal, or hexadecimal after "0x" / "0X".
// 0xFFFFFFFF for a text that is not such a number or does not fit 32 bits.
uint32_t ParseUnsigned(const char* pszText);

}  // namespace PCControlTextHelper
