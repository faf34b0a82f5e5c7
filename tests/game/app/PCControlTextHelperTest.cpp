/*
 * Checks how PCControlTextHelper turns placeholders such as %Ctrl_Fire% into key names or pad
 * glyphs. A placeholder leads to an entry in the control-text data, whose Channel names a binding;
 * the binding's key texts for the current device come first, then the entry's own text for that
 * device, and the words are replaced by interface texts or glyphs. The fixture supplies bindings,
 * input kind and scan codes through InputHooks, and the texts through GuiTestTexts. Bindings and
 * control texts are Datum trees, so they are parsed after Datum::InitSystem and released before
 * Datum::ShutdownSystem.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/app/GuiTextLib.h"
#include "tests/game/gui/GuiTestTexts.h"
#include "game/app/PCControlTextHelper.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "sys/input/SysKeyboardLayout.h"

namespace {

namespace ct = PCControlTextHelper;
using QebScript::Datum;

// The end is found with strlen, so the text has to be null-terminated and stops at its first zero.
QebPtr<Datum> Parse(const char* pszText) {
  return Datum::Parse("test", pszText, pszText + std::strlen(pszText));
}

// The users and input layer, as a test sees it.
QebPtr<Datum> g_pBindings;
// With 1 the tests get keyboard texts; the glyph test switches to ct::kInputKindGamePad.
uint32_t g_uLastInputKind = 1;

const Datum* BindingTable() { return g_pBindings.Get(); }

// A binding's key texts: its "Keyboard" or "GamePad" child's value.
void BindingKeyTexts(const Datum* pBinding, const char* pszDevice, XString& rOut) {
  // A binding without this device, or a device without a value, gives an empty string, so rOut is
  // never assigned from null.
  const Datum* pKeys = pBinding->FindChild(pszDevice);
  rOut = pKeys && pKeys->GetValueText() ? pKeys->GetValueText() : "";
}

uint32_t LastInputKind() { return g_uLastInputKind; }

// Knows one action only. For another name *pCode stays untouched, so the result has to be checked
// before the code is used.
HRESULT KeyboardScanCode(const char* pszAction, uint32_t* pCode) {
  if (std::strcmp(pszAction, "Jump") == 0) {
    *pCode = 0x10;  // the key right of Tab
    return 0;
  }
  return E_FAIL;
}

class ControlTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Datum::InitSystem();
    ct::InputHooks hooks;
    hooks.pfnGetBindingTable = &BindingTable;
    hooks.pfnGetBindingKeyTexts = &BindingKeyTexts;
    hooks.pfnGetLastInputKind = &LastInputKind;
    hooks.pfnGetKeyboardScanCode = &KeyboardScanCode;
    ct::SetInputHooks(hooks);
    g_uLastInputKind = 1;
    // Fire has two spaces between its keyboard words, yet the expected result has one: the words
    // are split and joined again.
    g_pBindings = Parse(
        "Bindings = {\n"
        "  Fire = { Keyboard = \"Space  Q\"; GamePad = \"Gui.GamePad.A\"; }\n"
        "  Jump = { Keyboard = \"Return\"; GamePad = \"Gui.GamePad.A Gui.GamePad.B\"; }\n"
        "  Move = { Keyboard = \"Left Right\"; GamePad = \"Gui.GamePad.LeftX.Negative Gui.GamePad.LeftX\"; "
        "}\n"
        "}\n");
    // The entries cover a bound channel alone (Fire), a channel with literal texts (Jump), a
    // channel missing from the bindings (Aim) and a literal text without a channel (Pause).
    ct::SetControlTextData(
        Parse("PCControlTextHelper = {\n"
              "  Ctrl_Fire = { Channel = Fire; }\n"
              "  Ctrl_FireBIG = { Channel = Fire; }\n"
              "  Ctrl_Jump = { Channel = Jump; Keyboard = \"Q\"; GamePad = \"Gui.GamePad.Y\"; }\n"
              "  Ctrl_ZarnMove = { Channel = Move; }\n"
              "  Ctrl_Aim = { Channel = NoSuchChannel; Keyboard = \"W\"; }\n"
              "  Ctrl_Pause = { Keyboard = \"Escape\"; }\n"
              "}\n"));
    GuiTestTexts::Clear();
    GuiTestTexts::Set("Space", "Spacebar");
    GuiTestTexts::Set("Return", "Enter");
    GuiTestTexts::Set("Control.Glyph.A", "0xE001");
    // 57345 is 0xE001 in decimal, so the normal and the big glyph give the same character, read
    // from two notations.
    GuiTestTexts::Set("Control.Glyph.A.BIG", "57345");
    GuiTestTexts::Set("Control.Glyph.B", "0X41");
    // Above 65535, so it cannot be held in the uint16_t that GetGlyphCode fills.
    GuiTestTexts::Set("Control.Glyph.Y", "70000");
    // Serves both LeftX and LeftX.Negative. As UTF-8, 0x2190 is the bytes E2 86 90.
    GuiTestTexts::Set("Control.Glyph.LeftStick", "0x2190");
  }

  void TearDown() override {
    ct::SetControlTextData(nullptr);
    ct::SetInputHooks(ct::InputHooks{});
    g_pBindings = nullptr;
    GuiTestTexts::Clear();
    Datum::ShutdownSystem();
  }

  std::string Replace(const char* pszText) {
    // The replacement works in place, so the literal is copied into a string first.
    XString text = pszText;
    ct::ReplaceControlTokens(text);
    return text.c_str();
  }
};

TEST_F(ControlTextTest, KeyboardTextsInBrackets) {
  // "Space" is named by its interface text; a one-letter key stands as it is.
  EXPECT_EQ(Replace("Press %Ctrl_Fire% to fire"), "Press <Spacebar> <Q> to fire");
  // Channel first, then the device's literal text.
  EXPECT_EQ(Replace("%Ctrl_Jump%"), "<Enter> <Q>");
  // A placeholder that occurs twice is replaced both times, and the text between is kept.
  EXPECT_EQ(Replace("%Ctrl_Fire% or %Ctrl_Fire%"), "<Spacebar> <Q> or <Spacebar> <Q>");
}

TEST_F(ControlTextTest, UnchangedTexts) {
  EXPECT_EQ(Replace("No placeholder here"), "No placeholder here");
  // No entry in the control-text file: the placeholder stays.
  {
    QebAssertCapture capture;
    EXPECT_EQ(Replace("Use %Ctrl_Undo% now"), "Use %Ctrl_Undo% now");
    EXPECT_TRUE(capture.HasExpression("pControlHelper != 0"));
  }
  // A channel that is not bound makes the result the placeholder, and the
  // later literal text is still added after it.
  EXPECT_EQ(ct::BuildControlText("%Ctrl_Aim%", "Keyboard"), "%Ctrl_Aim% W");
  // Without the users' binding table every placeholder stays.
  ct::SetInputHooks(ct::InputHooks{});
  // Ctrl_Pause has no channel and its text is literal, but even such an entry is not used without
  // a binding table.
  EXPECT_EQ(ct::BuildControlText("%Ctrl_Pause%", "Keyboard"), "%Ctrl_Pause%");
  EXPECT_EQ(Replace("%Ctrl_Pause%!"), "%Ctrl_Pause%!");
}

TEST_F(ControlTextTest, GamePadGlyphsShownOnce) {
  g_uLastInputKind = ct::kInputKindGamePad;
  EXPECT_STREQ(ct::GetDeviceName(), "GamePad");
  // A and B: two glyphs, then the literal Y whose glyph is out of range.
  {
    QebAssertCapture capture;
    // The binding gives pad button A, code 0xE001 or bytes EE 80 81, then B, code 0x41, which is
    // the letter A. The refused glyph of Y leaves its key text in brackets.
    EXPECT_EQ(Replace("%Ctrl_Jump%"), "\xEE\x80\x81 A <Gui.GamePad.Y>");
    EXPECT_EQ(capture.Count(), 1u);  // 70000 is refused
  }
  // Two stick directions map to one glyph: shown once.
  EXPECT_EQ(Replace("%Ctrl_ZarnMove%"), "\xE2\x86\x90");
  // The big placeholder takes the big glyph text.
  EXPECT_EQ(Replace("%Ctrl_FireBIG%"), "\xEE\x80\x81");
  EXPECT_EQ(Replace("%Ctrl_Fire%"), "\xEE\x80\x81");
}

TEST_F(ControlTextTest, GlyphCodes) {
  uint16_t uCode = 0;
  // The last part of the key name selects the text Control.Glyph.A; passing true selects the one
  // ending in .BIG.
  EXPECT_TRUE(ct::GetGlyphCode(false, "Gui.GamePad.A", &uCode));
  EXPECT_EQ(uCode, 0xE001);
  EXPECT_TRUE(ct::GetGlyphCode(true, "Gui.GamePad.A", &uCode));
  EXPECT_EQ(uCode, 57345);
  EXPECT_TRUE(ct::GetGlyphCode(false, "Gui.GamePad.B", &uCode));
  EXPECT_EQ(uCode, 65);
  EXPECT_FALSE(ct::GetGlyphCode(false, "Gui.GamePad.X", &uCode));  // no text
  EXPECT_FALSE(ct::GetGlyphCode(false, "gui.gamepad.a", &uCode));  // case counts
  QebAssertCapture capture;
  EXPECT_FALSE(ct::GetGlyphCode(false, "Gui.GamePad.Y", &uCode));
  EXPECT_EQ(capture.Count(), 1u);
}

// 0xFFFFFFFF reports a failure, so 4294967295 cannot be told from bad input and 4294967294 is the
// largest usable value.
TEST(ControlTextNumbers, ParseUnsigned) {
  struct Case {
    const char* pszText;
    uint32_t uValue;
  };
  // The whole text has to be a number: a sign, a leading space, a trailing letter or a bare 0x
  // fails, and so does a value too large for 32 bits.
  const Case cases[] = {{"0x41", 65},
                        {"0X41", 65},
                        {"65", 65},
                        {"0", 0},
                        {"70000", 70000},
                        {"0xFFFE", 0xFFFE},
                        {"", 0xFFFFFFFFu},
                        {"0x", 0xFFFFFFFFu},
                        {"12a", 0xFFFFFFFFu},
                        {"-1", 0xFFFFFFFFu},
                        {"4294967295", 0xFFFFFFFFu},
                        {"4294967294", 0xFFFFFFFEu},
                        {"99999999999999999999", 0xFFFFFFFFu},
                        {" 1", 0xFFFFFFFFu}};
  for (const Case& c : cases) EXPECT_EQ(ct::ParseUnsigned(c.pszText), c.uValue) << c.pszText;
}

TEST_F(ControlTextTest, GlyphiseWords) {
  // Q has no interface text and stays as it is, in brackets. B becomes its glyph, the letter A,
  // without brackets, and the second B is dropped as a repeat.
  XString text = "Q  Space Gui.GamePad.B Gui.GamePad.B";
  ct::GlyphiseControlText(false, text, "[", "]");
  EXPECT_STREQ(text.c_str(), "[Q] [Spacebar] A");
}

TEST_F(ControlTextTest, KeyTextsInTheCurrentLayout) {
  sys::KeyboardLayout::SetCurrent(sys::KeyboardLayout::Create("us"));
  EXPECT_STREQ(ct::GetKeyText(0x10).c_str(), "q");
  EXPECT_STREQ(ct::GetKeyText(-1).c_str(), "");
  EXPECT_STREQ(ct::GetKeyText(0x3E).c_str(), "");  // F4 types nothing
  EXPECT_STREQ(ct::GetKeyTextForAction("Jump").c_str(), "q");
  // The scan code hook fails for this action, which gives an empty text.
  EXPECT_STREQ(ct::GetKeyTextForAction("Fly").c_str(), "");
  sys::KeyboardLayout::SetCurrent(sys::KeyboardLayout::Create("fr"));
  EXPECT_STREQ(ct::GetKeyText(0x10).c_str(), "a");  // AZERTY
  {
    QebAssertCapture capture;
    EXPECT_STREQ(ct::GetKeyTextForAction("").c_str(), "");
    EXPECT_TRUE(capture.HasExpression("!sAction.IsEmpty()"));
  }
  // The current layout is shared state, so it is cleared for the tests that follow.
  sys::KeyboardLayout::SetCurrent(nullptr);
}

TEST(ControlTextFile, MissingFileLeavesPlaceholders) {
  // There is no fixture here, so the test starts and stops the Datum system itself.
  Datum::InitSystem();
  ct::SetControlTextData(nullptr);  // the file is looked for and not found
  QebAssertCapture capture;
  XString text = "%Ctrl_Fire%";
  ct::ReplaceControlTokens(text);
  EXPECT_STREQ(text.c_str(), "%Ctrl_Fire%");
  EXPECT_TRUE(capture.HasExpression("g_pHelperDatum != NULL"));
  Datum::ShutdownSystem();
}

}  // namespace
