/*
 * Checks the text item through its getters, dirty flags and JSON block, and through the records
 * that Draw returns, one glyph quad for each visible character. Fonts come from the stage: a test
 * that draws or compares fonts calls StartFonts first and stops there if it fails. Text enters an
 * item by SetText, by LoadJSON or by a token looked up during drawing, and the tests pin down how
 * each way treats a backslash-n or the UTF-8 bit.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "common/ui/cVI2_2DTxt.h"
#include "tests/common/ui/VI2ItemTestSupport.h"

namespace cVI2_2DTxtTestCases {

class CVI22DTxtTest : public vi2itemtest::ItemStage {
 protected:
  cVI2_2DTxt* MakeText(uint16_t uIndex) { return Make<cVI2_2DTxt>(VI2UI_TYPE_TEXT, uIndex); }
};

TEST_F(CVI22DTxtTest, ANewTextItemHasItsDefaultsAndDrawsNothingUntilItHasAText) {
  ASSERT_TRUE(StartFonts()) << "fonts-dejavu-core is needed";
  cVI2_2DTxt* pItem = MakeText(20);
  ASSERT_NE(pItem, nullptr);
  EXPECT_EQ(pItem->GetRect()[2], 200.0f);
  EXPECT_EQ(pItem->GetRect()[3], 30.0f);
  EXPECT_EQ(pItem->m_shadow_offsetx, 3.0f);
  EXPECT_EQ(pItem->m_shadow_offsety, 3.0f);
  EXPECT_EQ(pItem->m_shadow_colour_r, 0.0f);
  EXPECT_EQ(pItem->m_shadow_colour_a, 1.0f);
  EXPECT_EQ(pItem->m_Align, 0);
  EXPECT_TRUE(pItem->GetText().IsEmpty());
  EXPECT_EQ(pItem->GetByteValue(), nullptr);
  // The font is set before the first draw, so the empty result can only come from the missing
  // text.
  pItem->SetFont(m_pFonts->GetDefaultFont());
  EXPECT_TRUE(Draw(pItem).empty());
  pItem->SetText("Ab", false);
  EXPECT_NE(pItem->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance, 0u);
  const auto records = Draw(pItem);
  EXPECT_EQ(records.size(), 2u);  // one glyph quad a character
  EXPECT_EQ(pItem->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance, 0u);
  // An inactive item draws nothing.
  pItem->WriteFlag(cVI2_2DP::kFlagActive, false);
  EXPECT_TRUE(Draw(pItem).empty());
}

// The literal "a\\nb" is four characters: a, backslash, n, b. The wrappable item ends up with
// three, the middle one a line feed. m_wrappable is set before SetText because the conversion
// happens in that call.
TEST_F(CVI22DTxtTest, SetTextTurnsBackslashNIntoALineFeedOnlyOnAWrappableItem) {
  cVI2_2DTxt* pPlain = MakeText(20);
  cVI2_2DTxt* pWrapped = MakeText(21);
  pWrapped->m_wrappable = 1;
  pPlain->SetText("a\\nb", false);
  pWrapped->SetText("a\\nb", false);
  EXPECT_STREQ(pPlain->GetText().c_str(), "a\\nb");
  EXPECT_STREQ(pWrapped->GetText().c_str(), "a\nb");
  // The same text again changes nothing but the UTF-8 bit.
  pPlain->ClearDirty(cVI2_2DP::kDirtyAppearance);
  // The flag left by the first SetText was cleared just above; otherwise this check could not tell
  // whether the repeated text marks the item again.
  pPlain->SetText("a\\nb", true);
  EXPECT_EQ(pPlain->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance, 0u);
  EXPECT_TRUE(pPlain->IsUtf8());
  pPlain->SetText("a\\nb", false);
  EXPECT_FALSE(pPlain->IsUtf8());
}

TEST_F(CVI22DTxtTest, TheTxtBlockRoundTripsAndAnUnknownFontGivesTheDefault) {
  ASSERT_TRUE(StartFonts()) << "fonts-dejavu-core is needed";
  cVI2_2DTxt* pItem = MakeText(20);
  pItem->SetFont(m_pFonts->GetDefaultFont());
  pItem->m_shadow = 1;
  pItem->m_wrappable = 1;
  pItem->m_Align = 2;
  pItem->m_nLineSpace = 4;
  pItem->m_shadow_colour_g = 0.5f;
  pItem->m_bVerticalAlignment = 1;
  pItem->SetText("Line\\nTwo", false);
  pItem->SetTitleToken("LEVEL_NAME");
  Json::Value saved;
  ASSERT_TRUE(pItem->SaveJSON(saved));
  const Json::Value& block = saved["txt"];
  EXPECT_EQ(block["m_FontID"].asUInt(), m_pFonts->GetDefaultFont()->GetXID().ToU32());
  EXPECT_EQ(block["m_string"].asString(), "Line\nTwo");
  EXPECT_EQ(block["m_LocaliseToken"].asString(), "LEVEL_NAME");

  // The saved string already holds a real line feed, so a raw backslash-n is put in its place. It
  // survives loading although m_wrappable is loaded as 1: LoadJSON does not convert as SetText
  // does.
  cVI2_2DTxt* pLoaded = MakeText(21);
  Json::Value stored = saved;
  // The loaded text is taken as it stands.
  stored["txt"]["m_string"] = "x\\ny";
  ASSERT_TRUE(pLoaded->LoadJSON(stored));
  EXPECT_TRUE(pLoaded->m_shadow);
  EXPECT_TRUE(pLoaded->m_wrappable);
  EXPECT_EQ(pLoaded->m_Align, 2);
  EXPECT_EQ(pLoaded->m_nLineSpace, 4);
  EXPECT_FLOAT_EQ(pLoaded->m_shadow_colour_g, 0.5f);
  EXPECT_TRUE(pLoaded->m_bVerticalAlignment);
  EXPECT_STREQ(pLoaded->GetText().c_str(), "x\\ny");
  EXPECT_STREQ(pLoaded->GetLocaliseToken().c_str(), "LEVEL_NAME");
  EXPECT_EQ(pLoaded->GetFont(), m_pFonts->GetDefaultFont());

  // A font id that is not in use: the default font. No text, no token: no
  // keys.
  const FM_Font* pOther = m_pFonts->GetFont(m_pFonts->AddFont("DejaVuSans", 30, 1001));
  ASSERT_NE(pOther, nullptr);
  stored["txt"]["m_FontID"] = XID(9007, 77).ToU32();
  ASSERT_TRUE(pLoaded->LoadJSON(stored));
  EXPECT_EQ(pLoaded->GetFont(), m_pFonts->GetDefaultFont());
  // A second font is needed here: with the default alone, a load that ignored the id would pass
  // too.
  stored["txt"]["m_FontID"] = pOther->GetXID().ToU32();
  ASSERT_TRUE(pLoaded->LoadJSON(stored));
  EXPECT_EQ(pLoaded->GetFont(), pOther);
  pLoaded->Reset();
  Json::Value empty;
  ASSERT_TRUE(pLoaded->SaveJSON(empty));
  EXPECT_FALSE(empty["txt"].isMember("m_string"));
  EXPECT_FALSE(empty["txt"].isMember("m_LocaliseToken"));

  // The caller owns the clone and deletes it.
  auto* pCopy = static_cast<cVI2_2DTxt*>(pItem->Clone());
  ASSERT_NE(pCopy, nullptr);
  EXPECT_STREQ(pCopy->GetText().c_str(), "Line\nTwo");
  EXPECT_EQ(pCopy->m_nLineSpace, 4);
  EXPECT_EQ(pCopy->GetFont(), pItem->GetFont());
  delete pCopy;
}

// Puts the key in angle brackets, so "AB" gives "<AB>". The returned pointer holds only until the
// next call, which overwrites the static string.
const char* UpperCaseText(const char* pszKey) {
  static std::string s_strText;
  s_strText = std::string("<") + pszKey + ">";
  return s_strText.c_str();
}

TEST_F(CVI22DTxtTest, TheTokenIsLookedUpOnceAfterEachNewTokenAndAWrappedTextDrawsBoxed) {
  ASSERT_TRUE(StartFonts()) << "fonts-dejavu-core is needed";
  // The system is rebuilt so that Initialise can take the lookup callback; m_p2D must be fetched
  // again, as the old instance is gone.
  cVI2_2DSystem::DestroyInstance();
  m_p2D = cVI2_2DSystem::GetInstance();
  m_p2D->Initialise({}, {}, false, &UpperCaseText, nullptr);
  cVI2_2DTxt* pItem = MakeText(20);
  pItem->SetFont(m_pFonts->GetDefaultFont());
  pItem->SetText("fallback", false);
  pItem->SetTitleToken("AB");
  // Four quads for "<AB>", not the eight of "fallback": the looked-up text replaced the one set
  // before.
  EXPECT_EQ(Draw(pItem).size(), 4u);
  EXPECT_STREQ(pItem->GetText().c_str(), "<AB>");
  EXPECT_TRUE(pItem->IsUtf8());
  pItem->SetText("xy", false);
  EXPECT_EQ(Draw(pItem).size(), 2u);  // not looked up again
  pItem->m_wrappable = 1;
  pItem->SetText("o\\no", false);
  const auto boxed = Draw(pItem);
  // Three characters but two records, since the line feed draws no quad.
  ASSERT_EQ(boxed.size(), 2u);
  EXPECT_GT(boxed[0].fY, boxed[1].fY);  // the second line below the first
  // Without a font nothing is drawn (reported).
  pItem->SetFont(nullptr);
  QebAssertCapture asserts;
  EXPECT_TRUE(Draw(pItem).empty());
  EXPECT_TRUE(asserts.HasExpression("GetFont() != NULL"));
}

}  // namespace cVI2_2DTxtTestCases
