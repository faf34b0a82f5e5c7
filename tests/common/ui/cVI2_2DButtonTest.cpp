/*
 * Drives a button through its whole life on a test stage: resolving its style, pressing, focusing,
 * loading, colouring and drawing. The fixture loads a small style guide and textures and routes
 * sounds into a shared list, so a test can check both the draw records and what was played.
 * Buttons start with an unresolved style, so the first Draw is the step that gives them their
 * textures, scales and sounds. Tests that need those call Draw before any input.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "common/ui/cVI2_2DButton.h"
#include "common/ui/cVI2_2DTickBox.h"
#include "common/ui/cVI2_InputSystem.h"
#include "common/ui/cVI2_StyleGuide.h"
#include "tests/common/ui/VI2ItemTestSupport.h"

namespace cVI2_2DButtonTestCases {

// The sound hook is a plain function pointer with no context argument, so the names go to a
// function-local static. It outlives each test, which is why SetUp clears it.
std::vector<std::string>& Played() {
  static std::vector<std::string> s_Played;
  return s_Played;
}
void RecordSound(const char* pszName) { Played().emplace_back(pszName); }

// "NotFocused" of "Normal" names no scale, so its target stays 1.0, while its font colour is the
// red the title test looks for. "NoPressed" leaves out the third state on purpose, to make
// resolving fail.
constexpr const char* kGuide =
    "[defaultsounds]\n[button]\n[select] \"ui_select\"\n[highlight] \"ui_move\"\n[defaultsounds]\n"
    "[button]\n[style] \"Normal\"\n"
    "[state] \"NotFocused\"\n[texture] \"btn_off.png\"\n[showtitle] true\n[fontcolour] 255 0 0 255\n"
    "[state] \"Focused\"\n[texture] \"btn_on.png\"\n[scale] 1.1\n[showtitle] true\n"
    "[state] \"Pressed\"\n[texture] \"btn_down.png\"\n[scale] 0.9\n[showtitle] true\n"
    "[style] \"NoPressed\"\n[state] \"NotFocused\"\n[texture] \"btn_off.png\"\n"
    "[state] \"Focused\"\n[texture] \"btn_on.png\"\n";

class CVI22DButtonTest : public vi2itemtest::ItemStage {
 protected:
  void SetUp() override {
    ItemStage::SetUp();
    Played().clear();
    m_p2D->SetSoundHook(&RecordSound);
    const std::string strGuide = kGuide;
    // The length is passed explicitly and leaves out the string's terminator.
    m_p2D->GetStyleGuide().LoadFromText(strGuide.data(), static_cast<uint32_t>(strGuide.size()));
    for (const char* pszName :
         {"ui:/textures/btn_off.png", "ui:/textures/btn_on.png", "ui:/textures/btn_down.png"})
      AddTexture(pszName);
  }
  void TearDown() override {
    // Some tests leave a replay or commit source set. It is put back while the stage, and so
    // m_p2D, is still up.
    m_p2D->GetInputSystem().SetInputSource(cVI2_InputSystem::kSourceNormal);
    ItemStage::TearDown();
  }
  cVI2_2DButton* MakeButton(uint16_t uIndex) {
    auto* pButton = Make<cVI2_2DButton>(VI2UI_TYPE_BUTTON, uIndex);
    // As a loaded button is: its style named, its look to be resolved.
    pButton->SetStyle("Normal");
    // This bit requests the style lookup at the next draw. A successful lookup clears it; a failed
    // one leaves it set.
    pButton->MarkDirty(cVI2_2DP::kDirtyItem7);
    return pButton;
  }
};

TEST_F(CVI22DButtonTest, TheStyleIsResolvedOnTheFirstDrawAndGivesTheLookAndTheSounds) {
  cVI2_2DButton* pButton = MakeButton(20);
  ASSERT_NE(pButton, nullptr);
  EXPECT_STREQ(pButton->GetTitle().c_str(), "Button");
  EXPECT_EQ(*pButton->GetIntValue(), 1);
  EXPECT_TRUE(pButton->HasFlags(cVI2_2DP::kFlagClickable | cVI2_2DP::kFlagFocusable));
  EXPECT_TRUE(pButton->IsAlwaysFocusable());
  const auto records = Draw(pButton);
  ASSERT_EQ(records.size(), 1u);  // no font: no title
  EXPECT_EQ(records[0].uKind, 2u);
  EXPECT_EQ(records[0].m_TexID[0], pButton->GetStateTexture(0)->GetTextureName());
  EXPECT_EQ(records[0].uFlags, 4u);
  EXPECT_EQ(pButton->GetRect()[2], 48.0f);
  EXPECT_EQ(pButton->GetRect()[3], 24.0f);
  EXPECT_EQ(pButton->GetDirtyFlags() & cVI2_2DP::kDirtyItem7, 0u);
  EXPECT_STREQ(pButton->GetClickSound().c_str(), "ui_select");

  // A style without a "Pressed" state stays unresolved and draws nothing.
  cVI2_2DButton* pBroken = MakeButton(21);
  pBroken->SetStyle("NoPressed");
  // The capture has to exist before the draw, because the failed lookup raises the two asserts
  // checked below.
  QebAssertCapture asserts;
  EXPECT_TRUE(Draw(pBroken).empty());
  EXPECT_TRUE(asserts.HasExpression("pState != NULL"));
  EXPECT_TRUE(asserts.HasExpression("bResult == true"));
  EXPECT_NE(pBroken->GetDirtyFlags() & cVI2_2DP::kDirtyItem7, 0u);
  pBroken->SetStyle("Missing");
  EXPECT_TRUE(Draw(pBroken).empty());
}

TEST_F(CVI22DButtonTest, APressTargetsThePressedScaleAndTheScaleSnapsNearItsTarget) {
  cVI2_2DButton* pButton = MakeButton(20);
  // Before the style is resolved there is no "Pressed" record.
  EXPECT_FALSE(pButton->OnAccept(true, 0));
  // 0.85 is the fallback press scale, used while no "Pressed" record exists. The resolved button
  // below gets 0.9 from the guide instead.
  EXPECT_FLOAT_EQ(pButton->GetTargetScale(), 0.85f);
  EXPECT_EQ(pButton->GetState(), cVI2_2DButton::kStatePressed);
  EXPECT_TRUE(Played().empty());  // no click sound before the style gives one
  pButton->OnAccept(false, 0);
  // A resolved button: its own "Pressed" scale.
  cVI2_2DButton* pResolved = MakeButton(21);
  Draw(pResolved);
  ASSERT_NE(pResolved->GetStateRecord(2), nullptr);
  Played().clear();
  EXPECT_FALSE(pResolved->OnAccept(true, 0));
  EXPECT_FLOAT_EQ(pResolved->GetTargetScale(), 0.9f);
  EXPECT_EQ(Played(), std::vector<std::string>{"ui_select"});
  // 1 -> 0.96 -> 0.936, within 0.05 of the target: 0.9.
  Draw(pResolved);
  // Each draw here covers 40% of the remaining gap: 1 - 0.4 * 0.1 = 0.96. That is still 0.06 from
  // the target, so it does not snap yet.
  EXPECT_FLOAT_EQ(pResolved->GetCurrentScale(), 0.96f);
  EXPECT_FLOAT_EQ(pResolved->GetScale().x, 0.96f);
  Draw(pResolved);
  // Compared exactly, since the snap assigns the target itself instead of a value near it.
  EXPECT_EQ(pResolved->GetCurrentScale(), 0.9f);
  EXPECT_EQ(pResolved->GetScale().y, 0.9f);
}

TEST_F(CVI22DButtonTest, AReplayedInputActivatesSilentlyWithoutAVisibleChange) {
  cVI2_2DButton* pButton = MakeButton(20);
  Draw(pButton);
  // Both bits are cleared first, so that a set appearance bit after the replay could come from the
  // input alone.
  pButton->ClearDirty(cVI2_2DP::kDirtyAppearance | cVI2_2DP::kDirtyData);
  Played().clear();
  m_p2D->GetInputSystem().SetInputSource(cVI2_InputSystem::kSourceReplay);
  EXPECT_FALSE(pButton->OnAccept(true, 0));
  EXPECT_EQ(pButton->GetState(), 0);
  EXPECT_EQ(pButton->GetTargetScale(), 1.0f);
  pButton->OnAccept(false, 0);
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(pButton->GetState(), 0);
  EXPECT_EQ(pButton->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance, 0u);
  EXPECT_TRUE(pButton->IsActivated());
  EXPECT_TRUE(pButton->m_bDataChanged);
  // An intercepted input shows the press but does not activate.
  cVI2_2DButton* pOther = MakeButton(21);
  m_p2D->GetInputSystem().SetInputSource(cVI2_InputSystem::kSourceCommit);
  pOther->OnAccept(true, 0);
  EXPECT_EQ(pOther->GetState(), 2);
  EXPECT_FALSE(pOther->OnAccept(false, 0));
  EXPECT_FALSE(pOther->IsActivated());
}

// SetFocused changes the flag, while OnFocus and OnFocusLost are the notifications that change the
// look. The test calls them separately to show which of the two each transition depends on.
TEST_F(CVI22DButtonTest, FocusAndReleaseMoveBetweenTheThreeStates) {
  cVI2_2DButton* pButton = MakeButton(20);
  Draw(pButton);
  pButton->SetFocused(true);
  pButton->OnFocus();
  EXPECT_EQ(pButton->GetState(), 1);
  EXPECT_FLOAT_EQ(pButton->GetTargetScale(), 1.1f);
  EXPECT_EQ(Played().back(), "ui_move");
  pButton->OnAccept(true, 0);
  // Focus lost during the press: the release goes back to state 0.
  pButton->SetFocused(false);
  // No OnFocusLost was sent, so the button is still pressed here. The release picks its next state
  // from the focus flag: 0 without focus.
  pButton->OnAccept(false, 0);
  EXPECT_EQ(pButton->GetState(), 0);
  // A focus gain while pressed keeps the pressed look.
  pButton->OnAccept(true, 0);
  pButton->SetFocused(true);
  pButton->OnFocus();
  EXPECT_EQ(pButton->GetState(), 2);
  // The focus flag is still true here, so the notification alone ends the pressed look.
  pButton->OnFocusLost();
  EXPECT_EQ(pButton->GetState(), 0);
  EXPECT_FLOAT_EQ(pButton->GetTargetScale(), 1.0f);
}

TEST_F(CVI22DButtonTest, TitlesFontsAndDataColourFollowTheirRules) {
  ASSERT_TRUE(StartFonts()) << "fonts-dejavu-core is needed";
  const uint32_t uDefault = m_pFonts->GetDefaultFont()->GetXID().ToU32();
  cVI2_2DButton* pButton = MakeButton(20);
  Json::Value saved;
  // The saved block serves as a template: each case overwrites the font and title keys and loads
  // the result into a new button.
  ASSERT_TRUE(pButton->SaveJSON(saved));
  // A low font index is the default font; 1000 is kept.
  struct Case {
    uint32_t uStored;
    uint32_t uLoaded;
  } const kCases[] = {{XID(9007, 999).ToU32(), uDefault}, {XID(9007, 1000).ToU32(), XID(9007, 1000).ToU32()}};
  uint16_t uIndex = 21;
  for (const Case& c : kCases) {
    saved["button"]["m_FontID"] = c.uStored;
    // The literal holds a backslash and an "n", not a line break. Loading keeps the two
    // characters, whereas SetTitleText turns them into a real break.
    saved["button"]["m_Title"] = "One\\nTwo";
    cVI2_2DButton* pLoaded = MakeButton(uIndex++);
    ASSERT_TRUE(pLoaded->LoadJSON(saved));
    EXPECT_EQ(pLoaded->GetFontID(), c.uLoaded);
    EXPECT_STREQ(pLoaded->GetTitle().c_str(), "One\\nTwo");  // as it stands
  }
  // A data title beginning with "-" is ignored; SetTitle breaks lines.
  pButton->SetTitleText("-", false);
  EXPECT_STREQ(pButton->GetTitle().c_str(), "Button");
  pButton->SetTitleText("Go\\nOn", false);
  EXPECT_STREQ(pButton->GetTitle().c_str(), "Go\nOn");
  EXPECT_GT(pButton->GetTitleWidth(), 0.0f);
  const auto records = Draw(pButton);
  ASSERT_EQ(records.size(), 5u);                             // the picture, then four glyphs
  // Record 0 is the picture, so 1 is the "G" and 3 the "O" that starts the second line. The break
  // itself yields no record.
  EXPECT_NE(records[1].fY, records[3].fY);                   // two lines
  EXPECT_FLOAT_EQ(records[1].aafCornerColours[0][0], 1.0f);  // the state's red
  // A colour from data wins over the states' until Reset.
  pButton->SetColourFromData(0x7F0000FFu);
  const float afExpected[4] = {0.0f, 0.0f, 127.0f / 255.0f, 1.0f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(pButton->GetTextColour()[i], afExpected[i]) << i;
  const auto coloured = Draw(pButton);
  ASSERT_EQ(coloured.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(coloured[1].aafCornerColours[0][i], afExpected[i]) << i;
  pButton->Reset();
  EXPECT_FALSE(pButton->IsColourFromData());
  EXPECT_FLOAT_EQ(pButton->GetTextColour()[0], 44.0f / 255.0f);
}

TEST_F(CVI22DButtonTest, WithoutAPrimitiveRecordTheButtonAndTheTickBoxDrawNothingThatFrame) {
  cVI2_2DButton* pButton = MakeButton(20);
  for (const char* pszName : {"ui:/textures/FE_CheckBox_01.png", "ui:/textures/FE_CheckBox_02.png",
                              "ui:/textures/FE_CheckBox_03.png"})
    AddTexture(pszName);
  auto* pBox = Make<cVI2_2DTickBox>(VI2UI_TYPE_TICKBOX, 21);
  // No render manager (a headless run before its device): no layer.
  XOpenGLRenderManager::c_pTheInstance = nullptr;
  {
    QebAssertCapture asserts;
    pButton->Render();
    pBox->Render();
    EXPECT_TRUE(asserts.HasExpression("pSub"));
  }
  // Restored before the records are read, as the draws below need a layer again.
  XOpenGLRenderManager::c_pTheInstance = m_Rm.Get();
  EXPECT_TRUE(m_Rm.Records(0).empty());
  // The picture stays to be drawn; the next frame with a layer draws it.
  EXPECT_NE(pButton->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance, 0u);
  EXPECT_EQ(Draw(pButton).size(), 1u);
  // The tick box takes two records where the titleless button takes one.
  EXPECT_EQ(Draw(pBox).size(), 2u);
}

}  // namespace cVI2_2DButtonTestCases
