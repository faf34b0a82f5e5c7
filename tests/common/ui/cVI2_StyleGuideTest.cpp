/*
 * Tests the style guide parser by feeding it short texts, then reading the result back through
 * lookups by item type, style name and state name. Most tests go through the Load helper, which
 * needs no file on disk; one test fills the guide through AddStyle, and one lets the guide find
 * its own file under a temporary root. Bad input is checked from two sides: the assert or output
 * text it produces, captured while the guide works, and the fields that must keep their earlier
 * values. The last test turns from the parser to the shipped data and checks its sound names
 * against the sound bank.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_StyleGuide.h"
#include "common/ui/cVUZ_Paths.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/ui/VUZTestSupport.h"
#include "tests/support/SourceData.h"

namespace cVI2_StyleGuideTestCases {

// The first [defaultsounds] opens a block and the second closes it. Inside the block an item type
// line says which type the two sounds belong to; after it, the same kind of line says where the
// following styles go. Order matters from there on: a state attaches to the style above it, and a
// property to the state above it. The mixed case of [button] and [Button] is deliberate input, as
// both must give the same type.
constexpr const char* kSample =
    "[defaultsounds]\n"
    "[button]\n"
    "[select] \"ui_select\"\n"
    "[highlight] \"ui_move\"\n"
    "[defaultsounds]\n"
    "[Button]\n"
    "[style] \"Main\"\n"
    "[state] \"Selected\"\n"
    "[texture] \"btn_sel\"\n"
    "[fontcolour] 10 20 30 40\n"
    "[align] Right\n";

// The length is passed along with the pointer, so the parser gets the size of the text explicitly.
// A temporary string built in the call stays alive until the parse has returned.
void Load(cVI2_StyleGuide& guide, const std::string& strText) {
  guide.LoadFromText(strText.data(), static_cast<uint32_t>(strText.size()));
}

TEST(CVI2StyleGuideTest, TheSampleGivesOneButtonStyleWithItsSoundsAndState) {
  cVI2_StyleGuide guide;
  Load(guide, kSample);
  EXPECT_TRUE(guide.IsLoaded());
  EXPECT_EQ(guide.GetStyleCount(VI2UI_TYPE_BUTTON), 1u);
  cVI2_Style* pStyle = guide.FindStyle(VI2UI_TYPE_BUTTON, "Main");
  ASSERT_NE(pStyle, nullptr);
  EXPECT_STREQ(pStyle->GetSelectSound(), "ui_select");
  EXPECT_STREQ(pStyle->GetHighlightSound(), "ui_move");
  const cVI2_StyleState* pState = pStyle->FindState("Selected");
  ASSERT_NE(pState, nullptr);
  EXPECT_STREQ(pState->m_Name, "Selected");
  EXPECT_STREQ(pState->m_Texture, "btn_sel");
  // The fourth number of the line is stored first and the other three move up one place: 10 20 30
  // 40 becomes 40, 10, 20, 30.
  const uint8_t auColour[4] = {40, 10, 20, 30};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pState->m_FontColour[i], auColour[i]) << i;
  // Right is stored as 2; the table further down shows left as 0 and centre as 1.
  EXPECT_EQ(pState->m_Align, 2);
  // Names are case-sensitive and belong to their item type.
  EXPECT_EQ(guide.FindStyle(VI2UI_TYPE_BUTTON, "main"), nullptr);
  EXPECT_EQ(guide.FindStyle(VI2UI_TYPE_LIST, "Main"), nullptr);
  EXPECT_EQ(guide.FindStyle(0, "Main"), nullptr);
  EXPECT_EQ(guide.FindStyle(VI2UI_TYPE_BUTTON, ""), nullptr);
  EXPECT_EQ(pStyle->FindState(""), nullptr);
  std::vector<cVUZ_String> names;
  EXPECT_TRUE(guide.GetStyleNames(VI2UI_TYPE_BUTTON, names));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_STREQ(names[0].c_str(), "Main");
  // The vector still holds "Main" from the call before, so this also shows that an unknown type
  // empties the list instead of leaving old names in it.
  EXPECT_FALSE(guide.GetStyleNames(0, names));
  EXPECT_TRUE(names.empty());
}

TEST(CVI2StyleGuideTest, ASecondStyleOfTheSameNameIsRefusedAndItsLinesReachOnlyIt) {
  cVI2_StyleGuide guide;
  // Must exist before the text is loaded, because the failed assert is raised during the parse and
  // is looked up afterwards by its expression text.
  QebAssertCapture asserts;
  Load(guide, std::string(kSample) +
                  "[style] \"Main\"\n"
                  "[state] \"Selected\"\n"
                  "[texture] \"other\"\n"
                  "[state] \"Extra\"\n");
  EXPECT_TRUE(asserts.HasExpression("cVI2_StyleGuide --> Problem Adding Style"));
  EXPECT_EQ(guide.GetStyleCount(VI2UI_TYPE_BUTTON), 1u);
  cVI2_Style* pStyle = guide.FindStyle(VI2UI_TYPE_BUTTON, "Main");
  ASSERT_NE(pStyle, nullptr);
  // The refused style still becomes the target of the lines after it. If the parser went back to
  // the first "Main", this texture would read "other" and the state "Extra" would turn up there.
  EXPECT_STREQ(pStyle->FindState("Selected")->m_Texture, "btn_sel");
  EXPECT_EQ(pStyle->FindState("Extra"), nullptr);
}

// Each row is placed after a fresh button style and state, so no value carries over from one row
// to the next. Numbers for osklength follow the C prefixes: 0x10 is 16 and 010 is octal 8. A
// showtitle value other than TRUE is stored as false, not ignored, which is why TRUE followed by
// yes ends as false.
TEST(CVI2StyleGuideTest, PropertyValuesFollowTheirPatterns) {
  struct Case {
    const char* pszLines;
    bool bShowTitle;
    int32_t iOSKLength;
    int32_t iAlign;
    float fScale;
  } const kCases[] = {
      {"", false, 0, 1, 1.0f},  // a bare state keeps its defaults
      {"[showtitle] TRUE\n", true, 0, 1, 1.0f},
      {"[showtitle] yes\n", false, 0, 1, 1.0f},
      {"[showtitle] TRUE\n[showtitle] yes\n", false, 0, 1, 1.0f},
      {"[osklength] 0x10\n", false, 16, 1, 1.0f},
      {"[osklength] 010\n", false, 8, 1, 1.0f},
      {"[osklength] -12\n", false, -12, 1, 1.0f},
      {"[align] left\n", false, 0, 0, 1.0f},
      {"[align] CENTRE\n", false, 0, 1, 1.0f},
      {"[scale] 0.9\n", false, 0, 1, 0.9f},
      {"# [scale] 0.5\n", false, 0, 1, 1.0f},  // a comment
  };
  for (const Case& c : kCases) {
    cVI2_StyleGuide guide;
    Load(guide, std::string("[button]\n[style] \"S\"\n[state] \"N\"\n") + c.pszLines);
    cVI2_Style* pStyle = guide.FindStyle(VI2UI_TYPE_BUTTON, "S");
    ASSERT_NE(pStyle, nullptr) << c.pszLines;
    const cVI2_StyleState* pState = pStyle->FindState("N");
    ASSERT_NE(pState, nullptr) << c.pszLines;
    EXPECT_EQ(pState->m_bShowTitle, c.bShowTitle) << c.pszLines;
    EXPECT_EQ(pState->m_OSKLength, c.iOSKLength) << c.pszLines;
    EXPECT_EQ(pState->m_Align, c.iAlign) << c.pszLines;
    EXPECT_FLOAT_EQ(pState->m_Scale, c.fScale) << c.pszLines;
    // No row sets a colour, so all four bytes must still hold the default of 255.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pState->m_FontColour[i], 255) << c.pszLines;
    EXPECT_FALSE(pState->m_bShowOSK);
  }
}

// The line [listbutton] contains both "list" and "button" and has to end up as a list, so the
// order in which keywords are tried decides the type. Spaces around a keyword and its letter case
// make no difference, while a line starting with # is skipped even though it contains [style].
TEST(CVI2StyleGuideTest, KeywordsMatchByContainmentInTheirOrder) {
  cVI2_StyleGuide guide;
  Load(guide,
       "[tabbutton]\n[style] \"T\"\n"
       "[listbutton]\n[style] \"L\"\n"
       "  [DropDown]  \n[style] \"D\"\n"
       "# [style] \"X\"\n"
       "[textentry]\n[style] \"E\"\n[state] \"S\"\n[osktitle] \"  Name  \"\n[osktitle] \"   \"\n"
       "[showosk] true\n[oskdescription] \"d\"\n[oskinstructions] \"i\"\n");
  EXPECT_NE(guide.FindStyle(VI2UI_TYPE_TABBUTTON, "T"), nullptr);
  EXPECT_EQ(guide.FindStyle(VI2UI_TYPE_BUTTON, "T"), nullptr);
  EXPECT_NE(guide.FindStyle(VI2UI_TYPE_LIST, "L"), nullptr);
  EXPECT_NE(guide.FindStyle(VI2UI_TYPE_DROPDOWN, "D"), nullptr);
  EXPECT_EQ(guide.FindStyle(VI2UI_TYPE_DROPDOWN, "X"), nullptr);
  cVI2_Style* pEntry = guide.FindStyle(VI2UI_TYPE_TEXT_ENTRY, "E");
  ASSERT_NE(pEntry, nullptr);
  const cVI2_StyleState* pState = pEntry->FindState("S");
  ASSERT_NE(pState, nullptr);
  // Trimmed; an empty value leaves the field.
  EXPECT_STREQ(pState->m_OSKTitle.c_str(), "Name");
  EXPECT_TRUE(pState->m_bShowOSK);
  EXPECT_STREQ(pState->m_OSKDescription.c_str(), "d");
  EXPECT_STREQ(pState->m_OSKInstructions.c_str(), "i");
}

// Covers sounds before any item type, a property without a state, a state without a style, and
// values that don't fit their pattern. After each of these the parser carries on, so style "B" and
// state "S" are still created from the later lines.
TEST(CVI2StyleGuideTest, LinesWithoutTheirOwnerOrPatternAreReportedAndSkipped) {
  cVI2_StyleGuide guide;
  QebAssertCapture asserts;
  Load(guide,
       "[defaultsounds]\n[select] \"early\"\n[defaultsounds]\n"
       "[texture] \"nowhere\"\n"
       "[state] \"Orphan\"\n"
       "[button]\n[style] Unquoted\n[style] \"B\"\n[scale] 2\n"
       "[state] \"S\"\n[fontcolour] 1 2\n[scale] big\n");
  EXPECT_TRUE(asserts.HasExpression("pDefaultSound != nullptr"));
  EXPECT_TRUE(asserts.HasExpression("pStyle != NULL"));
  EXPECT_TRUE(asserts.HasExpression("pStyleState != NULL"));
  EXPECT_TRUE(asserts.HasExpression("ret==1"));
  EXPECT_TRUE(asserts.HasExpression("ret==4"));
  cVI2_Style* pStyle = guide.FindStyle(VI2UI_TYPE_BUTTON, "B");
  ASSERT_NE(pStyle, nullptr);
  EXPECT_EQ(pStyle->GetStateCount(), 1u);
  const cVI2_StyleState* pState = pStyle->FindState("S");
  // Two numbers where four are expected change nothing: the 1 and 2 that could be read must not
  // reach the colour.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pState->m_FontColour[i], 255);
  EXPECT_FLOAT_EQ(pState->m_Scale, 1.0f);
}

TEST(CVI2StyleGuideTest, LongFieldsAndLinesAreCutWithAReport) {
  vuztest::OutputCapture output;
  cVI2_StyleGuide guide;
  const std::string strLong(400, 't');
  // With 3000 letters in the name, the state line runs well past the 2047 bytes kept, so the cut
  // falls inside the quoted name. The short lines before it are unaffected and still create style
  // "B".
  const std::string strLongLine = "[button]\n[style] \"B\"\n[state] \"" + std::string(3000, 's') + "\"\n";
  Load(guide, "[button]\n[style] \"A\"\n[state] \"S\"\n[texture] \"" + strLong + "\"\n" + strLongLine);
  cVI2_Style* pStyle = guide.FindStyle(VI2UI_TYPE_BUTTON, "A");
  ASSERT_NE(pStyle, nullptr);
  EXPECT_EQ(std::string(pStyle->FindState("S")->m_Texture), std::string(255, 't'));
  bool bFieldCut = false;
  bool bLineCut = false;
  for (const std::string& s : output.Lines()) {
    bFieldCut |= s.find("longer than 255 bytes was cut") != std::string::npos;
    bLineCut |= s.find("is longer than 2047 bytes and was cut") != std::string::npos;
  }
  EXPECT_TRUE(bFieldCut);
  EXPECT_TRUE(bLineCut);
  // The cut line lost its closing quote: no state is made of it.
  EXPECT_EQ(guide.FindStyle(VI2UI_TYPE_BUTTON, "B")->GetStateCount(), 0u);
}

TEST(CVI2StyleGuideTest, AddStyleRefusesNullsDuplicatesAndAFullGroup) {
  cVI2_StyleGuide guide;
  QebAssertCapture asserts;
  // A refused style stays with the caller, so the same pointer can be offered again after the two
  // failed calls. Once AddStyle returns true the guide holds it, and the test doesn't delete it.
  auto* pFirst = new cVI2_Style("A");
  EXPECT_FALSE(guide.AddStyle(VI2UI_TYPE_LIST, nullptr, pFirst));
  EXPECT_FALSE(guide.AddStyle(VI2UI_TYPE_LIST, "A", nullptr));
  EXPECT_TRUE(asserts.HasExpression("cVI2_StyleGuide --> Trying to add with no name or no style"));
  EXPECT_TRUE(guide.AddStyle(VI2UI_TYPE_LIST, "A", pFirst));
  // This style and the hundredth one are locals, which works because the guide must refuse both
  // and keep neither pointer.
  cVI2_Style second("A");
  EXPECT_FALSE(guide.AddStyle(VI2UI_TYPE_LIST, "A", &second));
  // Adds 98 styles to the one already there, making 99, the most a type accepts. All are
  // constructed as "x" but filed as S1 to S98, so the check for duplicates has to use the name
  // given to AddStyle.
  for (int i = 1; i < 99; ++i)
    EXPECT_TRUE(guide.AddStyle(VI2UI_TYPE_LIST, ("S" + std::to_string(i)).c_str(), new cVI2_Style("x"))) << i;
  cVI2_Style hundredth("Z");
  EXPECT_FALSE(guide.AddStyle(VI2UI_TYPE_LIST, "Z", &hundredth));
  EXPECT_TRUE(asserts.HasExpression("m_IDX + 1 < VI2_MAX_STYLES"));
  EXPECT_EQ(guide.GetStyleCount(VI2UI_TYPE_LIST), 99u);
  // The guide names the style as it was filed.
  EXPECT_NE(guide.FindStyle(VI2UI_TYPE_LIST, "S5"), nullptr);
  guide.Clear();
  EXPECT_EQ(guide.GetStyleCount(VI2UI_TYPE_LIST), 0u);
  EXPECT_FALSE(guide.IsLoaded());
}

TEST(CVI2StyleGuideTest, AMissingFileWarnsAndLeavesTheGuideEmpty) {
  vuztest::ScratchDir dir("styleguide_missing");
  // The path object is shared by the whole process, so its root is copied here and put back at the
  // end; otherwise later tests would resolve their paths inside the scratch folder.
  const std::string strRoot = cVUZ_Paths::GetInstance()->GetRoot();
  cVUZ_Paths::GetInstance()->AddAlias("[SYSTEM]", "<SYSTEM>", "/system/");
  cVUZ_Paths::GetInstance()->SetRoot((dir.Path() + "/").c_str());
  vuztest::OutputCapture output;
  cVI2_StyleGuide guide;
  EXPECT_FALSE(guide.Load());
  EXPECT_FALSE(guide.IsLoaded());
  bool bWarned = false;
  for (const std::string& s : output.Lines())
    bWarned |= s.find("No Callback Dbase File is present [") != std::string::npos &&
               s.find("styleguide.txt]") != std::string::npos;
  EXPECT_TRUE(bWarned);
  // Present: read once; a second Load changes nothing.
  std::filesystem::create_directories(dir.Path("system"));
  // The failed attempt doesn't count as loaded, so the same guide object reads the file now that
  // it exists.
  dir.Write("system/styleguide.txt", kSample);
  EXPECT_TRUE(guide.Load());
  EXPECT_NE(guide.FindStyle(VI2UI_TYPE_BUTTON, "Main"), nullptr);
  // Emptying the file makes a second read visible: if Load parsed again, "Main" would be gone.
  dir.Write("system/styleguide.txt", "");
  EXPECT_TRUE(guide.Load());
  EXPECT_NE(guide.FindStyle(VI2UI_TYPE_BUTTON, "Main"), nullptr);
  cVUZ_Paths::GetInstance()->SetRoot(strRoot.c_str());
}

// The shipped guide: every look has both sounds, and each names an event of
// the game's sound bank (a misspelt event would be silent).
TEST(CVI2StyleGuideTest, EveryShippedLookClicksAndTicksWithEventsOfTheSoundBank) {
  // A file that can't be opened gives an empty string, which the asserts below turn into a
  // failure.
  const auto read = [](const std::string& strPath) {
    std::ifstream in(test_support::SourceDataFolder() + "/" + strPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string strGuide = read("UIData/system/styleguide.txt");
  const std::string strBank = read("Audio/PC/Zarns.fev");
  ASSERT_FALSE(strGuide.empty());
  ASSERT_FALSE(strBank.empty());
  cVI2_StyleGuide guide;
  Load(guide, strGuide);
  uint32_t uLooks = 0;
  for (uint16_t uType : {VI2UI_TYPE_BUTTON, VI2UI_TYPE_TABBUTTON, VI2UI_TYPE_LIST, VI2UI_TYPE_DROPDOWN,
                         VI2UI_TYPE_TEXT_ENTRY}) {
    std::vector<cVUZ_String> names;
    guide.GetStyleNames(uType, names);
    for (const cVUZ_String& name : names) {
      SCOPED_TRACE(name.c_str());
      const cVI2_Style* pStyle = guide.FindStyle(uType, name.c_str());
      ASSERT_NE(pStyle, nullptr);
      for (const char* pszSound : {pStyle->GetSelectSound(), pStyle->GetHighlightSound()}) {
        ASSERT_NE(*pszSound, '\0');
        // The bank is searched as plain text. Including the closing quote makes the whole event
        // path match, so a name that is merely the beginning of a longer one isn't accepted.
        EXPECT_NE(strBank.find("\"path\": \"" + std::string(pszSound) + "\""), std::string::npos) << pszSound;
      }
      ++uLooks;
    }
  }
  // Without this, a guide that yielded no styles would pass, since the loops above would have
  // nothing to check.
  EXPECT_GE(uLooks, 1u);
}

}  // namespace cVI2_StyleGuideTestCases
