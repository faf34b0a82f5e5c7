/*
 * Expands control placeholders in a text. ReplaceControlTokens looks for each known placeholder,
 * has BuildControlText gather the key texts from the helper data and the binding table, and passes
 * them to GlyphiseControlText, which turns game-pad keys into glyph characters and brackets the
 * rest. The helper data is loaded once and shared by later calls, and the input services are
 * reached through g_Hooks. GetKeyTextForAction and GetKeyText form a separate path that asks the
 * keyboard layout for a key's character.
 */
#include "game/app/PCControlTextHelper.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/app/GuiTextLib.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "sys/input/SysKeyboardLayout.h"

namespace PCControlTextHelper {
namespace {

// The flag chooses the glyph column in GlyphRow. The closing percent sign in each token keeps
// "%Ctrl_Fire%" from matching inside "%Ctrl_FireBIG%".
struct Placeholder {
  const char* pszText;
  bool bBig;
};

// The scan order: the 24 normal placeholders, then the 23 big ones.
constexpr Placeholder kPlaceholders[] = {
    {"%Ctrl_Start%", false},
    {"%Ctrl_Accept%", false},
    {"%Ctrl_Cancel%", false},
    {"%Ctrl_Fire%", false},
    {"%Ctrl_Jump%", false},
    {"%Ctrl_Fuse%", false},
    {"%Ctrl_Toggle%", false},
    {"%Ctrl_WeaponPanel%", false},
    {"%Ctrl_ZarnMove%", false},
    {"%Ctrl_ZarnJetpack%", false},
    {"%Ctrl_Aim%", false},
    {"%Ctrl_CameraMove%", false},
    {"%Ctrl_CameraZoomIn%", false},
    {"%Ctrl_CameraZoomOut%", false},
    {"%Ctrl_Undo%", false},
    {"%Ctrl_CameraCentre%", false},
    {"%Ctrl_TabNext%", false},
    {"%Ctrl_TabPrevious%", false},
    {"%Ctrl_Pause%", false},
    {"%Ctrl_ToggleNames%", false},
    {"%Ctrl_AltFire%", false},
    {"%Ctrl_Enter%", false},
    {"%Ctrl_Context1%", false},
    {"%Ctrl_Target%", false},
    {"%Ctrl_StartBIG%", true},
    {"%Ctrl_AcceptBIG%", true},
    {"%Ctrl_CancelBIG%", true},
    {"%Ctrl_FireBIG%", true},
    {"%Ctrl_JumpBIG%", true},
    {"%Ctrl_FuseBIG%", true},
    {"%Ctrl_ToggleBIG%", true},
    {"%Ctrl_WeaponPanelBIG%", true},
    {"%Ctrl_ZarnMoveBIG%", true},
    {"%Ctrl_ZarnJetpackBIG%", true},
    {"%Ctrl_AimBIG%", true},
    {"%Ctrl_CameraMoveBIG%", true},
    {"%Ctrl_CameraZoomInBIG%", true},
    {"%Ctrl_CameraZoomOutBIG%", true},
    {"%Ctrl_UndoBIG%", true},
    {"%Ctrl_CameraCentreBIG%", true},
    {"%Ctrl_TabNextBIG%", true},
    {"%Ctrl_TabPreviousBIG%", true},
    {"%Ctrl_PauseBIG%", true},
    {"%Ctrl_ToggleNamesBIG%", true},
    {"%Ctrl_AltFireBIG%", true},
    {"%Ctrl_EnterBIG%", true},
    {"%Ctrl_TargetBIG%", true},
};
// The sets differ by one because "%Ctrl_Context1%" has no big form. A new placeholder means
// changing this count too.
static_assert(sizeof(kPlaceholders) / sizeof(kPlaceholders[0]) == 47);

// Maps a key text to two text identifiers, not to glyphs: the interface text behind the identifier
// holds the character code as a number. Several keys may share an identifier, as all stick
// directions do, which lets GlyphiseControlText merge them.
struct GlyphRow {
  const char* pszKeyText;
  const char* pszNormal;
  const char* pszBig;
};

constexpr GlyphRow kGlyphRows[] = {
    {"Gui.GamePad.LeftX.Negative", "Control.Glyph.LeftStick", "Control.Glyph.LeftStick.BIG"},
    {"Gui.GamePad.LeftX.Positive", "Control.Glyph.LeftStick", "Control.Glyph.LeftStick.BIG"},
    {"Gui.GamePad.LeftX", "Control.Glyph.LeftStick", "Control.Glyph.LeftStick.BIG"},
    {"Gui.GamePad.LeftY.Negative", "Control.Glyph.LeftStick", "Control.Glyph.LeftStick.BIG"},
    {"Gui.GamePad.LeftY.Positive", "Control.Glyph.LeftStick", "Control.Glyph.LeftStick.BIG"},
    {"Gui.GamePad.LeftY", "Control.Glyph.LeftStick", "Control.Glyph.LeftStick.BIG"},
    {"Gui.GamePad.RightX.Negative", "Control.Glyph.RightStick", "Control.Glyph.RightStick.BIG"},
    {"Gui.GamePad.RightX.Positive", "Control.Glyph.RightStick", "Control.Glyph.RightStick.BIG"},
    {"Gui.GamePad.RightX", "Control.Glyph.RightStick", "Control.Glyph.RightStick.BIG"},
    {"Gui.GamePad.RightY.Negative", "Control.Glyph.RightStick", "Control.Glyph.RightStick.BIG"},
    {"Gui.GamePad.RightY.Positive", "Control.Glyph.RightStick", "Control.Glyph.RightStick.BIG"},
    {"Gui.GamePad.RightY", "Control.Glyph.RightStick", "Control.Glyph.RightStick.BIG"},
    {"Gui.GamePad.DpadLeft", "Control.Glyph.DPad", "Control.Glyph.DPad.BIG"},
    {"Gui.GamePad.DpadRight", "Control.Glyph.DPad", "Control.Glyph.DPad.BIG"},
    {"Gui.GamePad.DpadUp", "Control.Glyph.DPad", "Control.Glyph.DPad.BIG"},
    {"Gui.GamePad.DpadDown", "Control.Glyph.DPad", "Control.Glyph.DPad.BIG"},
    {"Gui.GamePad.A", "Control.Glyph.A", "Control.Glyph.A.BIG"},
    {"Gui.GamePad.B", "Control.Glyph.B", "Control.Glyph.B.BIG"},
    {"Gui.GamePad.X", "Control.Glyph.X", "Control.Glyph.X.BIG"},
    {"Gui.GamePad.Y", "Control.Glyph.Y", "Control.Glyph.Y.BIG"},
    {"Gui.GamePad.Lstick", "Control.Glyph.LeftStickButton", "Control.Glyph.LeftStickButton.BIG"},
    {"Gui.GamePad.Rstick", "Control.Glyph.RightStickButton", "Control.Glyph.RightStickButton.BIG"},
    {"Gui.GamePad.Lbutton", "Control.Glyph.LeftBumper", "Control.Glyph.LeftBumper.BIG"},
    {"Gui.GamePad.Rbutton", "Control.Glyph.RightBumper", "Control.Glyph.RightBumper.BIG"},
    {"Gui.GamePad.Ltrigger", "Control.Glyph.LeftTrigger", "Control.Glyph.LeftTrigger.BIG"},
    {"Gui.GamePad.Rtrigger", "Control.Glyph.RightTrigger", "Control.Glyph.RightTrigger.BIG"},
    {"Gui.GamePad.Start", "Control.Glyph.Menu", "Control.Glyph.Menu.BIG"},
    {"Gui.GamePad.Back", "Control.Glyph.View", "Control.Glyph.View.BIG"},
    {"Gui.GamePad.Button0", "Control.Glyph.Button0", "Control.Glyph.Button0.BIG"},
    {"Gui.GamePad.Button1", "Control.Glyph.Button1", "Control.Glyph.Button1.BIG"},
    {"Gui.GamePad.Button2", "Control.Glyph.Button2", "Control.Glyph.Button2.BIG"},
    {"Gui.GamePad.Button3", "Control.Glyph.Button3", "Control.Glyph.Button3.BIG"},
    {"Gui.GamePad.Button4", "Control.Glyph.Button4", "Control.Glyph.Button4.BIG"},
    {"Gui.GamePad.Button5", "Control.Glyph.Button5", "Control.Glyph.Button5.BIG"},
    {"Gui.GamePad.Button6", "Control.Glyph.Button6", "Control.Glyph.Button6.BIG"},
    {"Gui.GamePad.Button7", "Control.Glyph.Button7", "Control.Glyph.Button7.BIG"},
    {"Gui.GamePad.Button8", "Control.Glyph.Button8", "Control.Glyph.Button8.BIG"},
    {"Gui.GamePad.Button9", "Control.Glyph.Button9", "Control.Glyph.Button9.BIG"},
};
static_assert(sizeof(kGlyphRows) / sizeof(kGlyphRows[0]) == 38);

InputHooks g_Hooks;
QebPtr<QebScript::Datum> g_pHelperDatum;
// Set before the load, so a file that fails to load is not tried again on each lookup.
// SetControlTextData with null clears it and allows another attempt.
bool g_bLoadTried = false;

const QebScript::Datum* GetHelperDatum() {
  if (!g_pHelperDatum && !g_bLoadTried) {
    g_bLoadTried = true;
    g_pHelperDatum = QebScript::Datum::Load(kControlTextFile);
  }
  QEB_ASSERT(g_pHelperDatum != NULL);
  return g_pHelperDatum.Get();
}

// The interface text of an identifier, when there is one. The text library
// answers the identifier itself for a missing text; that answer counts as
// no text.
bool FindGuiText(const char* pszId, XString& rOut) {
  // rOut is overwritten in both cases; after false it holds the identifier, not a usable text.
  rOut = GuiTextLib::GetText(pszId);
  return !(rOut == pszId);
}

// UTF-8 of a code point below 0x10000; false for 0 and the surrogates.
bool EncodeUtf8(uint32_t uCode, XString& rOut) {
  // At most three bytes are written, so the zero fill always leaves a terminator for the
  // assignment below.
  char buf[4] = {};
  if (uCode == 0 || (uCode >= 0xD800 && uCode <= 0xDFFF) || uCode > 0xFFFF) return false;
  if (uCode < 0x80) {
    buf[0] = static_cast<char>(uCode);
  } else if (uCode < 0x800) {
    buf[0] = static_cast<char>(0xC0 | (uCode >> 6));
    buf[1] = static_cast<char>(0x80 | (uCode & 0x3F));
  } else {
    // Three-byte form, for example 0xE001: the top four bits give 0xEE, the middle six are 0 and
    // give 0x80, the low six are 1 and give 0x81.
    buf[0] = static_cast<char>(0xE0 | (uCode >> 12));
    buf[1] = static_cast<char>(0x80 | ((uCode >> 6) & 0x3F));
    buf[2] = static_cast<char>(0x80 | (uCode & 0x3F));
  }
  rOut = buf;
  return true;
}

}  // namespace

void SetInputHooks(const InputHooks& hooks) { g_Hooks = hooks; }

void SetControlTextData(const QebPtr<QebScript::Datum>& pData) {
  g_pHelperDatum = pData;
  // Supplied data counts as a finished load, so the file is not read over it.
  g_bLoadTried = pData != nullptr;
}

const char* GetDeviceName() {
  // Without the hook the kind is 0, which falls through to the keyboard.
  const uint32_t uKind = g_Hooks.pfnGetLastInputKind ? g_Hooks.pfnGetLastInputKind() : 0;
  return uKind == kInputKindGamePad ? "GamePad" : "Keyboard";
}

// Since 0xFFFFFFFF marks failure, that value itself cannot be parsed. Signs, spaces and trailing
// characters are rejected as well, so "12a" fails while "0x12a" gives 298.
uint32_t ParseUnsigned(const char* pszText) {
  if (!pszText) return 0xFFFFFFFFu;
  uint32_t uBase = 10;
  const char* p = pszText;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    uBase = 16;
    p += 2;
  }
  // Catches both an empty text and a bare "0x".
  if (*p == '\0') return 0xFFFFFFFFu;
  uint64_t uValue = 0;
  for (; *p; ++p) {
    uint32_t uDigit;
    if (*p >= '0' && *p <= '9') {
      uDigit = static_cast<uint32_t>(*p - '0');
    } else if (uBase == 16 && *p >= 'a' && *p <= 'f') {
      uDigit = static_cast<uint32_t>(*p - 'a' + 10);
    } else if (uBase == 16 && *p >= 'A' && *p <= 'F') {
      uDigit = static_cast<uint32_t>(*p - 'A' + 10);
    } else {
      return 0xFFFFFFFFu;
    }
    uValue = uValue * uBase + uDigit;
    // Checking after each digit keeps the value below 2^32 before the next multiplication, so the
    // 64-bit sum cannot overflow however long the text is.
    if (uValue >= 0xFFFFFFFFull) return 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(uValue);
}

// Answers false for an unknown key, for a glyph with no interface text and for a text that is no
// 16-bit number. *pCode is written only on success, and pCode may be null when just the answer
// matters.
bool GetGlyphCode(bool bBig, const char* pszKeyText, uint16_t* pCode) {
  if (!pszKeyText) return false;
  for (const GlyphRow& row : kGlyphRows) {
    // Key texts are unique in the table, so the first match decides and a failure after it ends
    // the search.
    if (std::strcmp(row.pszKeyText, pszKeyText) != 0) continue;
    XString text;
    if (!FindGuiText(bBig ? row.pszBig : row.pszNormal, text)) return false;
    const uint32_t uValue = ParseUnsigned(text.c_str());
    if (uValue == 0xFFFFFFFFu) {
      std::printf("Invalid unsigned value...\n");
      QEB_ASSERT(uValue != 0xFFFFFFFFu);
      return false;
    }
    if (uValue > 0xFFFF) {
      QEB_ASSERT(uValue <= 0xFFFF);
      return false;
    }
    if (pCode) *pCode = static_cast<uint16_t>(uValue);
    return true;
  }
  return false;
}

void GlyphiseControlText(bool bBig, XString& rText, const char* pszOpen, const char* pszClose) {
  const std::string source = rText.c_str();
  const std::string sOpen = pszOpen ? pszOpen : "";
  const std::string sClose = pszClose ? pszClose : "";
  std::vector<uint16_t> usedCodes;
  std::string result;
  size_t uStart = 0;
  // The bound includes size() so that an empty text or a trailing space just yields an empty word,
  // which is skipped. The last word sets uStart to size() + 1 and ends the loop.
  while (uStart <= source.size()) {
    size_t uEnd = source.find(' ', uStart);
    if (uEnd == std::string::npos) uEnd = source.size();
    const std::string word = source.substr(uStart, uEnd - uStart);
    uStart = uEnd + 1;
    if (word.empty()) continue;

    std::string piece;
    uint16_t uCode = 0;
    if (GetGlyphCode(bBig, word.c_str(), &uCode)) {
      bool bUsed = false;
      // Compares codes, not key texts, as different keys can share a glyph.
      for (uint16_t u : usedCodes) bUsed = bUsed || u == uCode;
      if (!bUsed) {
        usedCodes.push_back(uCode);
        XString glyph;
        if (EncodeUtf8(uCode, glyph)) {
          piece = glyph.c_str();
        } else {
          QEB_ASSERT(false && "glyph character cannot be encoded");
        }
      }
    } else if (word.size() == 1) {
      // A single byte is taken as the key's own character and is not looked up. A character that
      // needs several UTF-8 bytes goes through the text library instead, which answers it
      // unchanged when it has no such text.
      piece = sOpen + word + sClose;
    } else {
      piece = sOpen + std::string(GuiTextLib::GetText(word.c_str()).c_str()) + sClose;
    }
    // Repeated glyphs leave the piece empty; skipping it here avoids a stray separator.
    if (piece.empty()) continue;
    if (!result.empty()) result += ' ';
    result += piece;
  }
  rText = result.c_str();
}

// Returns the placeholder itself when the entry or the bindings are missing, and
// ReplaceControlTokens relies on that exact value to leave the text alone. An empty result is
// different: the entry exists but offers nothing for this device, and the placeholder then
// disappears from the text.
XString BuildControlText(const char* pszPlaceholder, const char* pszDevice) {
  XString result;
  const XString placeholder = pszPlaceholder ? pszPlaceholder : "";
  std::string entryName;
  // "%Ctrl_FireBIG%" becomes "Ctrl_FireBIG", so big placeholders need entries of their own in the
  // data file.
  for (const char* p = placeholder.c_str(); *p; ++p)
    if (*p != '%') entryName += *p;

  const QebScript::Datum* pData = GetHelperDatum();
  const QebScript::Datum* pControlHelper = pData ? pData->FindChild(entryName.c_str()) : nullptr;
  // Checked only when there is data, since GetHelperDatum has already reported a missing file.
  if (pData) QEB_ASSERT(pControlHelper != 0);
  const QebScript::Datum* pBindings = g_Hooks.pfnGetBindingTable ? g_Hooks.pfnGetBindingTable() : nullptr;
  if (!pControlHelper || !pBindings) return placeholder;

  const std::string sDevice = pszDevice ? pszDevice : "";
  // Children add their pieces in file order. A "Channel" child contributes the keys bound to it, a
  // child named exactly like the device contributes its literal value, and others are ignored.
  for (uint32_t i = 0; i < pControlHelper->GetChildCount(); ++i) {
    const QebScript::Datum* pChild = pControlHelper->GetChild(i);
    if (!pChild) continue;
    const char* pszName = pChild->GetNameText();
    XString piece;
    if (pszName && std::strcmp(pszName, "Channel") == 0) {
      const char* pszChannel = pChild->GetValueText();
      const QebScript::Datum* pBinding = pszChannel ? pBindings->FindChild(pszChannel) : nullptr;
      if (!pBinding) {
        result = placeholder;
        continue;
      }
      // The loop after this call repeats until no double space is left, so keys end up separated
      // by single spaces.
      if (g_Hooks.pfnGetBindingKeyTexts) g_Hooks.pfnGetBindingKeyTexts(pBinding, sDevice.c_str(), piece);
      while (piece.Find("  ") >= 0) piece.Replace("  ", " ");
    } else if (pszName && sDevice == pszName) {
      piece = pChild->GetValueText() ? pChild->GetValueText() : "";
    }
    if (piece.IsEmpty()) continue;
    if (!result.IsEmpty()) result += " ";
    result += piece.c_str();
  }
  return result;
}

void ReplaceControlTokens(XString& rText) {
  // Asked once, so all placeholders of one text are shown for the same device.
  const char* pszDevice = GetDeviceName();
  for (const Placeholder& ph : kPlaceholders) {
    // Tested first so that building the control text, with its data and binding lookups, is done
    // only for placeholders that occur.
    if (rText.Find(ph.pszText) < 0) continue;
    XString control = BuildControlText(ph.pszText, pszDevice);
    // Without a control text (no entry, no file, no bindings) the
    // placeholder stays as it is rather than being bracketed as a key name.
    if (control == ph.pszText) continue;
    GlyphiseControlText(ph.bBig, control, "<", ">");
    // A replacement that holds the placeholder itself must not be expanded
    // again: replace by walking the text once.
    std::string out;
    const std::string in = rText.c_str();
    const std::string token = ph.pszText;
    size_t uPos = 0;
    // Copies the stretch before each hit, then the control text, and continues behind the token.
    // In "Press %Ctrl_Fire% now" the hit is at 6 and the token is 11 long, so the search goes on
    // at 17 and " now" is appended after the loop.
    for (size_t uHit; (uHit = in.find(token, uPos)) != std::string::npos; uPos = uHit + token.size())
      out += in.substr(uPos, uHit - uPos) + control.c_str();
    out += in.substr(uPos);
    rText = out.c_str();
  }
}

XString GetKeyTextForAction(const XString& sAction) {
  QEB_ASSERT(!sAction.IsEmpty());
  if (sAction.IsEmpty() || !g_Hooks.pfnGetKeyboardScanCode) return XString();
  uint32_t uScanCode = 0;
  if (FAILED(g_Hooks.pfnGetKeyboardScanCode(sAction.c_str(), &uScanCode))) return XString();
  // A code too large for int32_t turns negative in this cast and is rejected by GetKeyText's range
  // check.
  return GetKeyText(static_cast<int32_t>(uScanCode));
}

XString GetKeyText(int32_t iScanCode) {
  // The layout takes an 8-bit code. Without this check 0x11E would be cut to 0x1E and answer for
  // another key.
  if (iScanCode < 0 || iScanCode > 0xFF) return XString();
  const auto pLayout = sys::KeyboardLayout::Current();
  if (!pLayout) return XString();
  const std::u16string text = pLayout->KeyText(static_cast<uint8_t>(iScanCode), sys::KeyModifiers{});
  if (text.empty()) return XString();
  // Only the first UTF-16 unit is used, so a key that yields several characters shows just the
  // first.
  return XString(sys::Utf8FromUtf16Unit(text[0]).c_str());
}

}  // namespace PCControlTextHelper
