// The text entry: typing at the caret within the limit, the editing keys,
// the caret's blink and scroll, whole characters of UTF-8, committing to
// the field's callback, Escape and the navigation kept off the keys.
#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "VI2ItemTestSupport.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVI2_KeyReader.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_StyleGuide.h"

namespace cVI2_2DTextEntryTestCases {

using Entry = cVI2_2DTextEntry;

float g_fNow = 100.0f;
float TestClock() { return g_fNow; }

// Keys for one update at a time: the test sets what the next update reads.
struct ScriptedKeys : cVI2_KeyReader {
  std::string strTyped;
  std::set<std::string> pressed;
  std::set<std::string> released;
  std::string strTaken;
  const char* TakeText() override {
    strTaken = strTyped;
    strTyped.clear();
    return strTaken.c_str();
  }
  bool WasKeyPressed(const char* psz) const override { return pressed.count(psz) != 0; }
  bool WasKeyReleased(const char* psz) const override { return released.count(psz) != 0; }
};

constexpr uint16_t kNameField = 61;
std::vector<std::pair<std::string, uint32_t>> g_Heard;
std::string g_strStored = "Stored";
int NameField(cNDS_Query* pQuery) {
  if (!pQuery || !pQuery->m_pItem) return 0;
  if (pQuery->m_Flags & cNDS_Query::NDSQUERY_USER_ACTION) {
    const uint8_t* pb = pQuery->m_pItem->GetByteValue();
    g_Heard.push_back({pb ? reinterpret_cast<const char*>(pb) : "(null)", pQuery->m_Flags});
    g_strStored = g_Heard.back().first;
  }
  pQuery->m_DisplayText = g_strStored.c_str();
  return 1;
}

class CVI22DTextEntryTest : public vi2itemtest::ItemStage {
 protected:
  void SetUp() override {
    ItemStage::SetUp();
    Entry::SetClock(&TestClock);
    g_fNow = 100.0f;
    g_bTextEntryActive = false;
    m_bFonts = StartFonts();
    m_pEntry = Make<Entry>(VI2UI_TYPE_TEXT_ENTRY, 300);
    auto pKeys = std::make_unique<ScriptedKeys>();
    m_pKeys = pKeys.get();
    m_pEntry->SetKeyReader(std::move(pKeys));
    m_pEntry->SetFont(m_pFonts ? m_pFonts->GetDefaultFont() : nullptr);
    m_pEntry->SetRect(0.0f, 0.0f, 200.0f, 30.0f);
    Step();
  }
  void TearDown() override {
    Entry::SetClock(nullptr);
    g_bTextEntryActive = false;
    ItemStage::TearDown();
  }
  // One logic update of the scene.
  void Step() { m_Scene.Update(0.0, 1.0f / 60.0f); }
  void Type(const std::string& s) {
    m_pKeys->strTyped = s;
    Step();
  }
  void Press(const char* pszKey) {
    m_pKeys->pressed = {pszKey};
    Step();
    m_pKeys->pressed.clear();
  }
  void Release(const char* pszKey) {
    m_pKeys->released = {pszKey};
    Step();
    m_pKeys->released.clear();
  }
  // The entry bound to the name field (a text field whose callback stores
  // each commit and shows what it stored).
  bool BindToNameField() {
    cNDS_System& db = m_p2D->GetDataSystem();
    cNDS_Field* pField = db.AddField(kNameField);
    if (pField == nullptr) return false;
    pField->m_bString = 1;
    if (!db.GetRegistry().RegisterCallback(
            &NameField, static_cast<int32_t>(XID(cNDS_System::kFieldType, kNameField).ToU32()), 0))
      return false;
    m_pEntry->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, kNameField);
    return true;
  }
  void Edit(const char* pszText) {
    m_pEntry->SetTitleText(pszText, true);
    m_pEntry->BeginEdit();
  }

  Entry* m_pEntry = nullptr;
  ScriptedKeys* m_pKeys = nullptr;
  bool m_bFonts = false;
};

TEST_F(CVI22DTextEntryTest, TypingStopsAtTheLimitButAChunkOfOneUpdateGoesInWhole) {
  Edit(std::string(50, 'a').c_str());
  Type("b");
  EXPECT_EQ(m_pEntry->GetText(), std::string(50, 'a'));
  Edit(std::string(49, 'a').c_str());
  Type("bc");
  EXPECT_EQ(m_pEntry->GetText(), std::string(49, 'a') + "bc");
  EXPECT_EQ(m_pEntry->GetCursor(), 51);
  // The limit counts bytes: at 48 bytes of two-byte letters one more goes
  // in, then none.
  Edit(std::string(24, 'x').c_str());
  m_pEntry->m_uCharacterLimit = 26;
  Type("\xC3\xA9");
  Type("\xC3\xA9");
  EXPECT_EQ(m_pEntry->GetText(), std::string(24, 'x') + "\xC3\xA9");
}

TEST_F(CVI22DTextEntryTest, TheEditingKeysWorkOnWholeCharactersAtTheCaret) {
  // "aé€𝄞b": one to four bytes a character.
  const std::string strText =
      "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"
      "b";
  Edit(strText.c_str());
  EXPECT_EQ(m_pEntry->GetLength(), 5);
  EXPECT_EQ(m_pEntry->GetCursor(), 5);
  // Delete at the end and Backspace at 0 change nothing.
  Press("Delete");
  EXPECT_EQ(m_pEntry->GetText(), strText);
  Press("Home");
  EXPECT_EQ(m_pEntry->GetCursor(), 0);
  Press("Backspace");
  EXPECT_EQ(m_pEntry->GetText(), strText);
  // Right twice, Delete: the euro sign goes whole.
  Press("Right");
  Press("Right");
  Press("Delete");
  EXPECT_EQ(m_pEntry->GetText(),
            "a\xC3\xA9\xF0\x9D\x84\x9E"
            "b");
  // Backspace: the é goes whole, the caret with it.
  Press("Backspace");
  EXPECT_EQ(m_pEntry->GetText(),
            "a\xF0\x9D\x84\x9E"
            "b");
  EXPECT_EQ(m_pEntry->GetCursor(), 1);
  // Typed text goes in at the caret.
  Type("XY");
  EXPECT_EQ(m_pEntry->GetText(),
            "aXY\xF0\x9D\x84\x9E"
            "b");
  EXPECT_EQ(m_pEntry->GetCursor(), 3);
  Press("End");
  EXPECT_EQ(m_pEntry->GetCursor(), 5);
  Press("Left");
  Press("Backspace");
  EXPECT_EQ(m_pEntry->GetText(), "aXYb");
  // Right at the end and Left at 0 stay.
  Press("End");
  Press("Right");
  EXPECT_EQ(m_pEntry->GetCursor(), 4);
  Press("Home");
  Press("Left");
  EXPECT_EQ(m_pEntry->GetCursor(), 0);
}

TEST_F(CVI22DTextEntryTest, BrokenUtf8AndControlCharactersNeverReachTheText) {
  struct Case {
    const char* pszGiven;
    const char* pszExpected;
  };
  // Data texts: a broken sequence costs one U+FFFD and its lead byte, and
  // what follows is read again (a stray continuation byte is one more).
  const Case fromData[] = {{"ab\xC3", "ab\xEF\xBF\xBD"},
                           {"\xFF"
                            "x",
                            "\xEF\xBF\xBD"
                            "x"},
                           {"\xE2\x82"
                            "x",
                            "\xEF\xBF\xBD\xEF\xBF\xBD"
                            "x"},
                           {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}};
  for (const Case& c : fromData) {
    m_pEntry->SetTitleText(c.pszGiven, true);
    EXPECT_EQ(m_pEntry->GetText(), c.pszExpected) << c.pszGiven;
  }
  // A text that is no UTF-8 is taken a character a byte.
  m_pEntry->SetTitleText("caf\xE9", false);
  EXPECT_EQ(m_pEntry->GetText(), "caf\xC3\xA9");
  EXPECT_EQ(m_pEntry->GetLength(), 4);
  // Typed: control characters go, a broken byte is replaced.
  Edit("");
  Type(std::string("a\tb\x1B\x7F\r\n\xC3", 9));
  EXPECT_EQ(m_pEntry->GetText(), "ab\xEF\xBF\xBD");
  EXPECT_EQ(m_pEntry->GetCursor(), 3);
  // A format string is text like any other.
  Type("%s%n");
  EXPECT_EQ(m_pEntry->GetText(), "ab\xEF\xBF\xBD%s%n");
}

TEST_F(CVI22DTextEntryTest, TheCaretBlinksAndShowsSteadilyAfterEachKey) {
  Edit("abc");
  g_fNow = 100.0f;
  Step();
  EXPECT_TRUE(m_pEntry->IsCaretVisible());
  EXPECT_FLOAT_EQ(m_pEntry->GetNextToggle(), 100.75f);
  g_fNow = 100.5f;
  Step();
  EXPECT_TRUE(m_pEntry->IsCaretVisible());
  g_fNow = 100.75f;
  Step();
  EXPECT_FALSE(m_pEntry->IsCaretVisible());
  // A key while hidden: shown, and for 0.75 s from then.
  g_fNow = 101.0f;
  Press("Left");
  EXPECT_TRUE(m_pEntry->IsCaretVisible());
  EXPECT_FLOAT_EQ(m_pEntry->GetNextToggle(), 101.75f);
  g_fNow = 101.7f;
  Step();
  EXPECT_TRUE(m_pEntry->IsCaretVisible());
  g_fNow = 101.8f;
  Step();
  EXPECT_FALSE(m_pEntry->IsCaretVisible());
  // Not editing: hidden, no toggle pending.
  Release("Escape");
  Step();
  EXPECT_FALSE(m_pEntry->IsCaretVisible());
  EXPECT_EQ(m_pEntry->GetNextToggle(), 0.0f);
}

TEST_F(CVI22DTextEntryTest, ALongTextScrollsToKeepTheCaretInTheBoxAndHomeScrollsBack) {
  if (!m_bFonts) GTEST_SKIP() << "no DejaVu font";
  m_pEntry->SetRect(0.0f, 0.0f, 100.0f, 30.0f);
  m_pEntry->m_fTextOffset = 4.0f;
  Step();
  Edit("");
  const float fRight = 50.0f - 4.0f;
  for (int i = 0; i < 20; ++i) {
    Type("W");
    // The caret never leaves the box by more than the character it passed.
    EXPECT_LE(m_pEntry->GetCaretX(), fRight + 0.5f) << i;
  }
  EXPECT_LT(m_pEntry->GetScrollOffset(), -100.0f);
  // Left through the middle: the caret stays at or right of the left edge.
  for (int i = 0; i < 10; ++i) {
    Press("Left");
    EXPECT_GE(m_pEntry->GetCaretX(), -50.0f + 4.0f - 25.0f) << i;
  }
  EXPECT_EQ(m_pEntry->GetCursor(), 10);
  EXPECT_NE(m_pEntry->GetScrollOffset(), 0.0f);
  Press("Home");
  EXPECT_EQ(m_pEntry->GetCursor(), 0);
  EXPECT_EQ(m_pEntry->GetScrollOffset(), 0.0f);
  EXPECT_FLOAT_EQ(m_pEntry->GetCaretX(), -50.0f + 4.0f);
}

TEST_F(CVI22DTextEntryTest, ReturnCommitsTheTextToTheFieldAndEscapeReloadsIt) {
  ASSERT_TRUE(BindToNameField());
  g_Heard.clear();
  g_strStored = "Stored";
  m_pEntry->MarkDirty(cVI2_2DP::kDirtyData);
  m_pEntry->RefreshData();
  EXPECT_EQ(m_pEntry->GetText(), "Stored");
  EXPECT_TRUE(g_Heard.empty());

  // Accept: press, release; editing takes the navigation's keys.
  EXPECT_TRUE(m_pEntry->OnAccept(true, 0));
  EXPECT_FALSE(m_pEntry->IsEditing());
  EXPECT_TRUE(m_pEntry->OnAccept(false, 0));
  EXPECT_TRUE(m_pEntry->IsEditing());
  EXPECT_TRUE(g_bTextEntryActive);
  Type("Team");
  Release("Return");
  ASSERT_EQ(g_Heard.size(), 1u);
  EXPECT_EQ(g_Heard[0].first, "StoredTeam");
  EXPECT_TRUE(g_Heard[0].second & 1u);
  EXPECT_FALSE(m_pEntry->IsEditing());
  EXPECT_FALSE(g_bTextEntryActive);
  // The commit's refresh ended the activation.
  EXPECT_FALSE(m_pEntry->IsActivated());

  // Escape throws the edit away: the next refresh reads the stored text.
  m_pEntry->BeginEdit();
  Type("XYZ");
  EXPECT_EQ(m_pEntry->GetText(), "StoredTeamXYZ");
  Release("Escape");
  EXPECT_FALSE(m_pEntry->IsEditing());
  EXPECT_TRUE(m_pEntry->GetDirtyFlags() & cVI2_2DP::kDirtyData);
  m_pEntry->RefreshData();
  EXPECT_EQ(m_pEntry->GetText(), "StoredTeam");
  EXPECT_EQ(g_Heard.size(), 1u);

  // A chat-style entry commits and goes on editing, the caret shown.
  m_pEntry->m_bChatBoxStyle = true;
  m_pEntry->BeginEdit();
  Type("!");
  Release("Return");
  ASSERT_EQ(g_Heard.size(), 2u);
  EXPECT_EQ(g_Heard[1].first, "StoredTeam!");
  EXPECT_TRUE(m_pEntry->IsEditing());
  EXPECT_TRUE(m_pEntry->IsCaretVisible());
  EXPECT_TRUE(g_bTextEntryActive);
  // The scene's press elsewhere stops a chat-style entry without a commit;
  // an ordinary entry commits.
  m_pEntry->EndEditFromScene();
  EXPECT_FALSE(m_pEntry->IsEditing());
  EXPECT_EQ(g_Heard.size(), 2u);
  m_pEntry->m_bChatBoxStyle = false;
  m_pEntry->BeginEdit();
  m_pEntry->EndEditFromScene();
  EXPECT_EQ(g_Heard.size(), 3u);
  // An entry that is not editing neither commits nor takes the flag from
  // another entry that edits.
  g_bTextEntryActive = true;
  m_pEntry->EndEditFromScene();
  EXPECT_EQ(g_Heard.size(), 3u);
  EXPECT_TRUE(g_bTextEntryActive);
}

// The data changed since the entry last showed it (another item wrote
// it): the player's start of an edit, by Accept or by the pointer, reads it
// again, the caret at its end, so the edit starts from the value as it
// stands; an entry already editing keeps what is typed.
TEST_F(CVI22DTextEntryTest, ThePlayersStartOfAnEditReadsTheDataAsItStandsNow) {
  ASSERT_TRUE(BindToNameField());
  const auto startByAccept = [this] {
    m_pEntry->OnAccept(true, 0);
    m_pEntry->OnAccept(false, 0);
  };
  const auto startByPointer = [this] { m_pEntry->OnPointerAccept(0.0f, 0.0f, true); };
  for (const auto& start : {std::function<void()>(startByAccept), std::function<void()>(startByPointer)}) {
    g_Heard.clear();
    g_strStored = "old";
    m_pEntry->MarkDirty(cVI2_2DP::kDirtyData);
    m_pEntry->RefreshData();
    EXPECT_EQ(m_pEntry->GetText(), "old");
    g_strStored = "zed";
    start();
    ASSERT_TRUE(m_pEntry->IsEditing());
    EXPECT_EQ(m_pEntry->GetText(), "zed");
    Press("Backspace");
    Type("n");
    EXPECT_EQ(m_pEntry->GetText(), "zen");
    // Started again while editing: the typing stays.
    g_strStored = "other";
    start();
    EXPECT_EQ(m_pEntry->GetText(), "zen");
    EXPECT_TRUE(g_Heard.empty()) << "no commit on the way";
    Release("Escape");
  }
}

TEST_F(CVI22DTextEntryTest, AcceptAndPointerTakeNoInputWhileACommitIsIntercepted) {
  cVI2_InputSystem& input = m_p2D->GetInputSystem();
  input.SetInputSource(cVI2_InputSystem::kSourceCommit);
  EXPECT_FALSE(m_pEntry->OnAccept(false, 0));
  EXPECT_FALSE(m_pEntry->OnPointerAccept(0.0f, 0.0f, true));
  EXPECT_FALSE(m_pEntry->IsEditing());
  input.SetInputSource(cVI2_InputSystem::kSourceReplay);
  EXPECT_TRUE(m_pEntry->OnPointerAccept(0.0f, 0.0f, true));
  EXPECT_TRUE(m_pEntry->IsEditing());
  EXPECT_FALSE(m_pEntry->OnPointerAccept(0.0f, 0.0f, false));
  input.SetInputSource(cVI2_InputSystem::kSourceNormal);
  // Back on release stops an entry still marked editing, without a commit.
  EXPECT_FALSE(m_pEntry->OnInputAction12(true));
  EXPECT_TRUE(m_pEntry->OnInputAction12(false));
  EXPECT_FALSE(m_pEntry->IsEditing());
  EXPECT_FALSE(m_pEntry->OnInputAction12(false));
}

TEST_F(CVI22DTextEntryTest, WhileEditingTheNavigationLeavesTheArrowsAndAcceptToTheEntry) {
  cVI2_2DP* pOther = Make<cVI2_2DP>(VI2UI_TYPE_POLY, 301);
  ASSERT_NE(pOther, nullptr);
  cVI2_Navigation& nav = m_p2D->GetNavigation();
  nav.SetFocusedItem(m_pEntry);
  m_pEntry->OnFocus();
  EXPECT_EQ(m_pEntry->GetFocusState(), 1);
  Edit("abc");
  for (int32_t iCode : {1, 2, 3, 4, 11, 12, 14, 15}) {
    nav.DispatchNavigation(iCode, true, 1.0f, 0);
    nav.DispatchNavigation(iCode, false, 0.0f, 0);
  }
  EXPECT_EQ(nav.GetFocusedItem(), m_pEntry);
  EXPECT_TRUE(m_pEntry->IsEditing());
  Press("Left");
  EXPECT_EQ(m_pEntry->GetCursor(), 2);
  // A focus taken away shows in the next update.
  m_pEntry->SetFocused(false);
  Step();
  EXPECT_EQ(m_pEntry->GetFocusState(), 0);
}

TEST_F(CVI22DTextEntryTest, DrawsTheCaretTheTextAndTheStyleBackgroundOfTheFocusState) {
  if (!m_bFonts) GTEST_SKIP() << "no DejaVu font";
  Edit("Hi");
  Step();
  ASSERT_TRUE(m_pEntry->IsCaretVisible());
  // No style: the caret and the two glyphs, no background.
  const auto records = Draw(m_pEntry);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_FLOAT_EQ(records[0].fWidth, 2.0f);
  EXPECT_FLOAT_EQ(records[0].fHeight, m_pEntry->GetFont()->GetLineHeight());
  EXPECT_FLOAT_EQ(records[0].fX, std::trunc(m_pEntry->GetCaretX() - 1.0f));
  // An empty text draws the caret alone; hidden caret, nothing.
  m_pEntry->SetTitleText("", true);
  EXPECT_EQ(Draw(m_pEntry).size(), 1u);
  g_fNow += 1.0f;
  Step();
  EXPECT_TRUE(Draw(m_pEntry).empty());
}

TEST_F(CVI22DTextEntryTest, TheBackgroundAndTheTextColourComeFromTheStateOfTheFocus) {
  const std::string strGuide =
      "[defaultsounds]\n[textentry]\n[select] \"ui_select\"\n[highlight] \"ui_move\"\n[defaultsounds]\n"
      "[textentry]\n[style] \"Name\"\n"
      "[state] \"NotFocused\"\n[texture] \"entry_off.png\"\n[fontcolour] 255 0 0 255\n"
      "[state] \"Focused\"\n[texture] \"entry_on.png\"\n[fontcolour] 0 0 255 128\n"
      "[style] \"NoFocused\"\n[state] \"NotFocused\"\n[texture] \"entry_off.png\"\n";
  m_p2D->GetStyleGuide().LoadFromText(strGuide.data(), static_cast<uint32_t>(strGuide.size()));
  cRM_Texture* pOff = AddTexture("ui:/textures/entry_off.png");
  cRM_Texture* pOn = AddTexture("ui:/textures/entry_on.png");
  ASSERT_TRUE(pOff && pOn);
  m_pEntry->SetStyle("Name");
  m_pEntry->MarkDirty(cVI2_2DP::kDirtyItem7);
  m_pEntry->SetTitleText("ab", true);
  // Not focused: the "NotFocused" picture, then the text in its colour.
  auto records = Draw(m_pEntry);
  ASSERT_GE(records.size(), 1u);
  EXPECT_EQ(records[0].m_TexID[0], pOff->GetTextureName());
  EXPECT_EQ(m_pEntry->GetDirtyFlags() & cVI2_2DP::kDirtyItem7, 0u);
  EXPECT_STREQ(m_pEntry->GetClickSound().c_str(), "ui_select");
  if (m_bFonts) {
    ASSERT_EQ(records.size(), 3u);
    EXPECT_FLOAT_EQ(records[1].aafCornerColours[0][0], 1.0f);
    EXPECT_FLOAT_EQ(records[1].aafCornerColours[0][2], 0.0f);
  }
  // Focused: the "Focused" picture and colour (the style's alpha too).
  m_pEntry->OnFocus();
  EXPECT_EQ(m_pEntry->GetFocusState(), 1);
  records = Draw(m_pEntry);
  ASSERT_GE(records.size(), 1u);
  EXPECT_EQ(records[0].m_TexID[0], pOn->GetTextureName());
  if (m_bFonts) {
    ASSERT_EQ(records.size(), 3u);
    EXPECT_FLOAT_EQ(records[1].aafCornerColours[0][2], 1.0f);
    EXPECT_NEAR(records[1].aafCornerColours[0][3], 128.0f / 255.0f, 1e-6);
  }
  // A style without a "Focused" state stays pending: the text alone, every
  // frame tried again.
  m_pEntry->SetStyle("NoFocused");
  m_pEntry->MarkDirty(cVI2_2DP::kDirtyItem7);
  Entry* pOther = Make<Entry>(VI2UI_TYPE_TEXT_ENTRY, 303);
  pOther->SetStyle("NoFocused");
  pOther->MarkDirty(cVI2_2DP::kDirtyItem7);
  pOther->SetFont(m_pEntry->GetFont());
  pOther->SetTitleText("ab", true);
  records = Draw(pOther);
  EXPECT_EQ(records.size(), m_bFonts ? 2u : 0u);
  EXPECT_NE(pOther->GetDirtyFlags() & cVI2_2DP::kDirtyItem7, 0u);
}

TEST_F(CVI22DTextEntryTest, TheBlockRoundTripsAndTheCloneKeepsItsOwnReader) {
  m_pEntry->m_uCharacterLimit = 12;
  m_pEntry->m_fTextOffset = 6.5f;
  m_pEntry->m_bChatBoxStyle = true;
  m_pEntry->m_bSetGet = true;
  Json::Value saved;
  ASSERT_TRUE(m_pEntry->SaveJSON(saved));
  const Json::Value& block = saved["text_entry"];
  EXPECT_EQ(block["m_uCharacterLimit"].asUInt(), 12u);
  EXPECT_TRUE(block["m_bChatBoxStyle"].asBool());
  Entry* pLoaded = Make<Entry>(VI2UI_TYPE_TEXT_ENTRY, 302);
  ASSERT_TRUE(pLoaded->LoadJSON(saved));
  EXPECT_EQ(pLoaded->m_uCharacterLimit, 12u);
  EXPECT_FLOAT_EQ(pLoaded->m_fTextOffset, 6.5f);
  EXPECT_TRUE(pLoaded->m_bChatBoxStyle);
  EXPECT_TRUE(pLoaded->m_bSetGet);
  EXPECT_TRUE(pLoaded->GetDirtyFlags() & cVI2_2DP::kDirtyItem7);
  if (m_bFonts) {
    EXPECT_EQ(pLoaded->GetFont(), m_pFonts->GetDefaultFont());
  }

  Edit("copy");
  std::unique_ptr<Entry> pClone(static_cast<Entry*>(m_pEntry->Clone()));
  ASSERT_NE(pClone, nullptr);
  EXPECT_EQ(pClone->GetText(), "copy");
  EXPECT_EQ(pClone->GetCursor(), 4);
  EXPECT_NE(pClone->GetKeyReader(), m_pEntry->GetKeyReader());
  // Reset: the defaults, the 200 x 30 size.
  m_pEntry->SetRect(0.0f, 0.0f, 50.0f, 50.0f);
  m_pEntry->Reset();
  EXPECT_EQ(m_pEntry->m_uCharacterLimit, 50u);
  EXPECT_FALSE(m_pEntry->m_bChatBoxStyle);
  EXPECT_TRUE(m_pEntry->GetText().empty());
  EXPECT_FLOAT_EQ(m_pEntry->GetRect()[2], 200.0f);
  EXPECT_FLOAT_EQ(m_pEntry->GetRect()[3], 30.0f);
  EXPECT_NE(m_pEntry->GetKeyReader(), nullptr);
  g_bTextEntryActive = false;
}

}  // namespace cVI2_2DTextEntryTestCases
