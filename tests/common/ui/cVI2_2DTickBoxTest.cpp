#include <gtest/gtest.h>
#include <json/json.h>

#include <vector>

#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DTickBox.h"
#include "tests/common/ui/VI2ItemTestSupport.h"

namespace cVI2_2DTickBoxTestCases {

class CVI22DTickBoxTest : public vi2itemtest::ItemStage {
 protected:
  void AddBoxTextures() {
    for (const char* pszName : {"ui:/textures/FE_CheckBox_01.png", "ui:/textures/FE_CheckBox_02.png",
                                "ui:/textures/FE_CheckBox_03.png"})
      AddTexture(pszName);
  }
};

TEST_F(CVI22DTickBoxTest, ANewBoxIsTickedAndTwoAcceptsRestoreItsValue) {
  auto* pBox = Make<cVI2_2DTickBox>(VI2UI_TYPE_TICKBOX, 20);
  ASSERT_NE(pBox, nullptr);
  EXPECT_EQ(pBox->GetTicked(), 1);
  EXPECT_STREQ(pBox->GetTitle().c_str(), "Tick Box");
  EXPECT_EQ(pBox->m_TitlePos, cVI2_2DTickBox::kTitleRight);
  for (int iExpected : {0, 1}) {
    pBox->ClearDirty(cVI2_2DP::kDirtyData);
    pBox->AfterRefresh();
    EXPECT_TRUE(pBox->OnAccept(true, 0));
    EXPECT_EQ(pBox->GetTicked(), 1 - iExpected);  // the press changes nothing
    EXPECT_TRUE(pBox->OnAccept(false, 0));
    EXPECT_EQ(pBox->GetTicked(), iExpected);
    EXPECT_TRUE(pBox->IsActivated());
    EXPECT_TRUE(pBox->m_bDataChanged);
    pBox->m_bDataChanged = 0;
  }
  // A value from data other than 0 or 1 toggles to 0.
  pBox->SetIntValue(2);
  pBox->OnAccept(false, 0);
  EXPECT_EQ(pBox->GetTicked(), 0);
}

// A box bound to a field of one of a group's flags (as a radio button): the
// field answers the flag; the player's accept reaches the field as a user
// action, which sets the flag, so the box shows ticked even when its own
// toggle took it to 0; a refresh that is not the player's only reads it.
constexpr uint16_t kFlagField = 62;
int g_iFlag = 0;
std::vector<bool> g_UserActions;
int FlagField(cNDS_Query* pQuery) {
  if (!pQuery) return 0;
  const bool bUser = (pQuery->m_Flags & cNDS_Query::NDSQUERY_USER_ACTION) != 0;
  g_UserActions.push_back(bUser);
  if (bUser) g_iFlag = 1;
  pQuery->m_Value = g_iFlag;
  return 1;
}

TEST_F(CVI22DTickBoxTest, AnAcceptReachesTheBoxsFieldAsTheUsersAndTheFieldsAnswerIsShown) {
  auto* pBox = Make<cVI2_2DTickBox>(VI2UI_TYPE_TICKBOX, 21);
  ASSERT_NE(pBox, nullptr);
  cNDS_System& db = m_p2D->GetDataSystem();
  cNDS_Field* pField = db.AddField(kFlagField);
  ASSERT_NE(pField, nullptr);
  pField->m_bValue = 1;
  ASSERT_TRUE(db.GetRegistry().RegisterCallback(
      &FlagField, static_cast<int32_t>(XID(cNDS_System::kFieldType, kFlagField).ToU32()), 0));
  pBox->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, kFlagField);
  g_iFlag = 0;
  g_UserActions.clear();
  pBox->MarkDirty(cVI2_2DP::kDirtyData);
  pBox->RefreshData();
  ASSERT_EQ(g_UserActions, std::vector<bool>{false});
  EXPECT_EQ(pBox->GetTicked(), 0);
  // Ticked by the player: the field hears the user and sets its flag.
  pBox->OnAccept(true, 0);
  pBox->OnAccept(false, 0);
  EXPECT_EQ(g_UserActions, (std::vector<bool>{false, true}));
  EXPECT_EQ(g_iFlag, 1);
  EXPECT_EQ(pBox->GetTicked(), 1);
  // Accepted again, its own toggle would clear it; the field keeps the flag
  // set (one of a group stays chosen) and the box shows what it answers.
  pBox->OnAccept(true, 0);
  pBox->OnAccept(false, 0);
  EXPECT_EQ(g_UserActions, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(pBox->GetTicked(), 1);
}

TEST_F(CVI22DTickBoxTest, TheBoxDrawsItsPictureAndATickOnlyForTheValueOne) {
  auto* pBox = Make<cVI2_2DTickBox>(VI2UI_TYPE_TICKBOX, 20);
  {
    // The pictures are missing: reported, nothing drawn, asked again.
    QebAssertCapture asserts;
    EXPECT_TRUE(Draw(pBox).empty());
    EXPECT_TRUE(asserts.HasExpression("m_pFocusTexture != NULL"));
    EXPECT_TRUE(asserts.HasExpression("m_pTickTexture != NULL"));
  }
  AddBoxTextures();
  auto ticked = Draw(pBox);
  ASSERT_EQ(ticked.size(), 2u);
  EXPECT_TRUE(pBox->HasTextures());
  EXPECT_EQ(pBox->GetRect()[2], 48.0f);  // the focus picture's size
  EXPECT_EQ(ticked[1].iOrder, ticked[0].iOrder + 1);
  EXPECT_NE(ticked[0].m_TexID[0], ticked[1].m_TexID[0]);
  const uint32_t uNormal = ticked[0].m_TexID[0];
  pBox->SetIntValue(2);
  EXPECT_EQ(Draw(pBox).size(), 1u);
  pBox->SetFocused(true);
  const auto focused = Draw(pBox);
  ASSERT_EQ(focused.size(), 1u);
  EXPECT_NE(focused[0].m_TexID[0], uNormal);
}

TEST_F(CVI22DTickBoxTest, TheTitleIsPlacedBesideAboveOrBelowTheBox) {
  ASSERT_TRUE(StartFonts()) << "fonts-dejavu-core is needed";
  auto* pBox = Make<cVI2_2DTickBox>(VI2UI_TYPE_TICKBOX, 20);
  pBox->SetRect(100.0f, 50.0f, 40.0f, 30.0f);
  pBox->ResolveFont();
  const float fPixels = static_cast<float>(m_pFonts->GetDefaultFont()->GetPixelSize());
  struct Case {
    int32_t iPos;
    int32_t iAlign;
    float fDx;
    float fDy;
  } const kCases[] = {
      {1, 0, 20.0f + 10.0f, -5.0f}, {0, 2, -(20.0f + 10.0f), -5.0f},          {7, 2, -(20.0f + 10.0f), -5.0f},
      {2, 1, 0.0f, 15.0f + 10.0f},  {3, 1, 0.0f, -(15.0f + 10.0f + fPixels)},
  };
  float afWorld[16];
  pBox->GetWorldMatrixArray(afWorld);
  for (const Case& c : kCases) {
    pBox->m_TitlePos = c.iPos;
    float afMatrix[16];
    int32_t iAlign = -1;
    pBox->PlaceTitle(afMatrix, iAlign);
    EXPECT_EQ(iAlign, c.iAlign) << c.iPos;
    EXPECT_FLOAT_EQ(afMatrix[12] - afWorld[12], c.fDx) << c.iPos;
    EXPECT_FLOAT_EQ(afMatrix[13] - afWorld[13], c.fDy) << c.iPos;
  }
  // Saved and loaded with its block; the title keeps its backslash-n.
  pBox->SetTitle("a\\nb", false);
  EXPECT_STREQ(pBox->GetTitle().c_str(), "a\\nb");
  Json::Value saved;
  ASSERT_TRUE(pBox->SaveJSON(saved));
  auto* pLoaded = Make<cVI2_2DTickBox>(VI2UI_TYPE_TICKBOX, 21);
  ASSERT_TRUE(pLoaded->LoadJSON(saved));
  EXPECT_EQ(pLoaded->m_TitlePos, 3);
  EXPECT_STREQ(pLoaded->GetTitle().c_str(), "a\\nb");
  EXPECT_EQ(pLoaded->GetFont(), m_pFonts->GetDefaultFont());
}

}  // namespace cVI2_2DTickBoxTestCases
