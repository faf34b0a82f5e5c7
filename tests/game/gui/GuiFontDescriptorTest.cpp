#include <gtest/gtest.h>

#include <cstring>

#include "GuiFlowTestSupport.h"
#include "game/gui/GuiFontDescriptor.h"

namespace {

// Names reach the storage only when they hold letters, digits, blanks, '-'
// and '_' (no folder or drive can be named), 64 characters at most.
TEST(GuiFontDescriptorTest, OnlyPlainNamesNameAFace) {
  const struct {
    const char* pszName;
    bool bValid;
  } cases[] = {
      {"Arial", true}, {"blitzkrieg nf", true}, {"Sans-Bold_2", true},
      {"", false},     {"../secret", false},    {"a/b", false},
      {"c:x", false},  {"x.ttf", false},        {"caf\xC3\xA9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Gui::FontDescriptor::IsValidName(c.pszName), c.bValid) << c.pszName;
  std::string strLong(64, 'a');
  EXPECT_TRUE(Gui::FontDescriptor::IsValidName(strLong.c_str()));
  strLong += 'a';
  EXPECT_FALSE(Gui::FontDescriptor::IsValidName(strLong.c_str()));
  EXPECT_EQ(Gui::FontDescriptor::Find("../secret"), nullptr);
  EXPECT_EQ(Gui::FontDescriptor::FromBytes("Junk", {1, 2, 3, 4}), nullptr);
}

// DejaVu Sans: advances in units of an em of 2048 (H 1540, e 1260, l 569,
// o 1253, U+00E9 1260); a byte that starts no UTF-8 character measures as
// U+FFFD, never as nothing.
TEST(GuiFontDescriptorTest, TextIsMeasuredFromTheFacesAdvances) {
  if (!flowtest::RegisterDejaVu("Sans")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  Gui::FontDescriptor* pFont = Gui::FontDescriptor::Find("Sans");
  ASSERT_NE(pFont, nullptr);
  const char* pszHello = "Hello";
  EXPECT_EQ(pFont->MeasureWidth(pszHello, pszHello + 5), 5191.0f / 2048.0f);
  EXPECT_EQ(pFont->MeasureWidth(pszHello, pszHello), 0.0f);
  const char* pszAccent = "\xC3\xA9";
  EXPECT_EQ(pFont->MeasureWidth(pszAccent, pszAccent + 2), 1260.0f / 2048.0f);
  const float fReplacement = pFont->GetAdvance(0xFFFD);
  EXPECT_GT(fReplacement, 0.0f);
  const char* pszCut = "\xC3";  // a character cut short
  EXPECT_EQ(pFont->MeasureWidth(pszCut, pszCut + 1), fReplacement);
  const char* pszStray = "\x80o";
  EXPECT_EQ(pFont->MeasureWidth(pszStray, pszStray + 2), fReplacement + 1253.0f / 2048.0f);
  Gui::FontDescriptor::ReleaseAll();
}

}  // namespace
