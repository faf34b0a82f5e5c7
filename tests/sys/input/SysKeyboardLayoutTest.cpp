/*
 * Checks what a named keyboard layout makes of a key position plus modifiers: the text typed,
 * whether the key is dead, and the name shown. The US layout covers Shift and the locks, the
 * German one covers moved letters, AltGr and dead keys. The current layout is shared by the whole
 * process, so the test that replaces it must also put the default back.
 */
#include <gtest/gtest.h>

#include "sys/input/SysKeyCodes.h"
#include "sys/input/SysKeyboardLayout.h"

namespace {

using sys::KeyModifiers;
namespace key = sys::key;

// bAltGr keeps its default here; the AltGr case sets it by hand.
KeyModifiers Mods(bool bShift, bool bCaps = false, bool bNum = false) {
  KeyModifiers m;
  m.bShift = bShift;
  m.bCapsLock = bCaps;
  m.bNumLock = bNum;
  return m;
}

TEST(SysKeyboardLayout, UsLayoutCharacters) {
  auto pUs = sys::KeyboardLayout::Create("us");
  ASSERT_TRUE(pUs);
  EXPECT_EQ(pUs->GetName(), "us");
  struct Case {
    uint8_t uKey;
    KeyModifiers mods;
    std::u16string text;
  };
  // Return and Backspace type control characters, while Delete, F4 and Shift type nothing and give
  // an empty string.
  const Case cases[] = {
      {key::kA, Mods(false), u"a"},
      {key::kA, Mods(true), u"A"},
      {key::kA, Mods(false, true), u"A"},
      {key::kA, Mods(true, true), u"a"},   // Caps Lock and Shift cancel on letters
      {key::k1, Mods(false, true), u"1"},  // Caps Lock leaves digits alone
      {key::k1, Mods(true), u"!"},
      {key::kNumpad7, Mods(false, false, true), u"7"},
      {key::kNumpad7, Mods(false), u""},  // Home without Num Lock
      {key::kReturn, Mods(false), u"\r"},
      {key::kBackspace, Mods(false), u"\b"},
      {key::kDelete, Mods(false), u""},
      {key::kF4, Mods(false), u""},
      {key::kLeftShift, Mods(false), u""},
  };
  for (const Case& c : cases) EXPECT_EQ(pUs->KeyText(c.uKey, c.mods), c.text) << "key " << int(c.uKey);
}

TEST(SysKeyboardLayout, GermanLayoutDeadKeysAndPositions) {
  auto pDe = sys::KeyboardLayout::Create("de");
  ASSERT_TRUE(pDe);
  EXPECT_EQ(pDe->KeyText(0x15, Mods(false)), u"z");  // the US "Y" position
  EXPECT_EQ(pDe->KeyText(0x27, Mods(false)), u"\u00F6");
  // The key left of 1 is a dead circumflex: on its own it types "^".
  EXPECT_TRUE(pDe->IsDeadKey(0x29, Mods(false)));
  EXPECT_EQ(pDe->KeyText(0x29, Mods(false)), u"^");
  EXPECT_FALSE(pDe->IsDeadKey(key::kA, Mods(false)));
  // AltGr+Q types the at sign.
  KeyModifiers altGr;
  altGr.bAltGr = true;
  EXPECT_EQ(pDe->KeyText(key::kQ, altGr), u"@");
}

TEST(SysKeyboardLayout, KeyNames) {
  auto pDe = sys::KeyboardLayout::Create("de");
  ASSERT_TRUE(pDe);
  EXPECT_EQ(pDe->KeyName(key::kF4), "F4");
  EXPECT_EQ(pDe->KeyName(key::kQ), "Q");
  // A letter key is named by its capital, so the position that types a small ö is shown as Ö, in
  // UTF-8.
  EXPECT_EQ(pDe->KeyName(0x27), "\xC3\x96");  // Ö
  EXPECT_EQ(pDe->KeyName(key::kSpace), "Space");
  EXPECT_EQ(pDe->KeyName(0xFF), "");
}

TEST(SysKeyboardLayout, UnknownLayoutIsRefused) {
  EXPECT_FALSE(sys::KeyboardLayout::Create("no-such-layout-zz"));
}

TEST(SysKeyboardLayout, CurrentLayoutCanBeReplaced) {
  auto pDefault = sys::KeyboardLayout::Current();
  ASSERT_TRUE(pDefault);
  sys::KeyboardLayout::SetCurrent(sys::KeyboardLayout::Create("de"));
  EXPECT_EQ(sys::KeyboardLayout::Current()->GetName(), "de");
  // Null brings the default back rather than leaving no layout, and keeps "de" from leaking into
  // later tests. Names are compared, so a newly created default object would pass as well.
  sys::KeyboardLayout::SetCurrent(nullptr);
  ASSERT_TRUE(sys::KeyboardLayout::Current());
  EXPECT_EQ(sys::KeyboardLayout::Current()->GetName(), pDefault->GetName());
}

TEST(SysKeyboardLayout, Utf8OfOneUnit) {
  EXPECT_EQ(sys::Utf8FromUtf16Unit(u'A'), "A");
  EXPECT_EQ(sys::Utf8FromUtf16Unit(u'\u00F6'), "\xC3\xB6");
  EXPECT_EQ(sys::Utf8FromUtf16Unit(u'\u20AC'), "\xE2\x82\xAC");
  // Half of a surrogate pair is no character by itself and has no UTF-8 form, so the result is
  // empty.
  EXPECT_EQ(sys::Utf8FromUtf16Unit(static_cast<char16_t>(0xD800)), "");
}

}  // namespace
