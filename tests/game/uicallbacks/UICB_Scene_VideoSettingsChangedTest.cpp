// The display-mode confirmation: its record is cleared at start-up, by its
// reset and on exit; the countdown shows the whole seconds left, and at ten
// seconds shows "0", asks for the previous mode once and closes; OK closes
// keeping the mode, Cancel asks for the previous mode at once; a scene
// without its elements skips their steps.
#include <gtest/gtest.h>

#include <string>

#include "UICBSceneTestSupport.h"
#include "common/ui/cVI2_2DTxt.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_VideoSettingsChanged.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"

namespace {

void ExpectCleared(const UICB_VideoSettingsChangedData& data, const char* pszWhen) {
  EXPECT_EQ(data.m_pFlowScene, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pScene, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pCaller, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pMasterMenu, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pBtnOK, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pBtnCancel, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pCountdown, nullptr) << pszWhen;
  EXPECT_EQ(data.m_fDeadline, 0.0f) << pszWhen;
  EXPECT_EQ(data.m_uTicks, 0u) << pszWhen;
  EXPECT_FALSE(data.m_bClosed) << pszWhen;
  EXPECT_FALSE(data.m_bReverted) << pszWhen;
}

using UICBInterface_ALL_SCENE::UICallback_VideoSettingsChanged;

class VideoSettingsChangedTest : public uicbtest::SceneTest {
 protected:
  void Build() {
    m_pMaster = Item("MNU_Master");
    m_pClose = Event(m_pMaster, UICB_SceneSupport::kEvent_User1);
    m_pOK = Item("BTN_OK", m_pMaster);
    m_pCancel = Item("BTN_Cancel", m_pMaster);
    m_pText = static_cast<cVI2_2DTxt*>(Item("TXT_Countdown", m_pMaster, VI2UI_TYPE_TEXT));
  }
  void Enter() {
    QebAssertCapture capture;  // no application under test
    ASSERT_EQ(UICallback_VideoSettingsChanged(Caller(), VI2CB_MSG_ENTER), 1);
  }
  // One update; the countdown's text after it.
  std::string Update() {
    QebAssertCapture capture;
    EXPECT_EQ(UICallback_VideoSettingsChanged(Caller(), VI2CB_MSG_UPDATE), 1);
    return m_pText != nullptr ? m_pText->GetText().c_str() : "";
  }
  void Press(cVI2_2DP* pItem) {
    cVI2_2DSystem::GetInstance()->GetNavigation().SetFocusedItem(pItem);
    UICB_SceneSupport::SetLastInputCode(UICB_Scene_VideoSettingsChanged::kInputItemPressed);
  }
  bool Closing() const { return m_pClose->IsActive(); }
  const UICB_VideoSettingsChangedData& Data() const { return gUICB_VideoSettingsChanged_DATA; }
  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DEvent* m_pClose = nullptr;
  cVI2_2DP* m_pOK = nullptr;
  cVI2_2DP* m_pCancel = nullptr;
  cVI2_2DTxt* m_pText = nullptr;
};

TEST_F(VideoSettingsChangedTest, TheCountdownShowsWholeSecondsAndRevertsOnceAtTheDeadline) {
  Build();
  Enter();
  EXPECT_EQ(Update(), "9");  // 9.98 s left
  for (int i = 2; i < 60; ++i) Update();
  EXPECT_EQ(Update(), "9");  // tick 60: exactly 9 s left
  EXPECT_EQ(Update(), "8");
  for (int i = 62; i < 599; ++i) Update();
  EXPECT_EQ(Update(), "0");  // tick 599: under a second left
  EXPECT_FALSE(Closing());
  EXPECT_FALSE(Data().m_bReverted);
  EXPECT_EQ(Update(), "0");  // tick 600: ten seconds
  EXPECT_TRUE(Data().m_bReverted);
  EXPECT_TRUE(Closing());
  EXPECT_TRUE(Data().m_bClosed);
  // Later updates keep "0" and close nothing more.
  m_pClose->SetActive(false);
  EXPECT_EQ(Update(), "0");
  EXPECT_FALSE(Closing());
  // The exit clears the record; a new entry counts afresh.
  EXPECT_EQ(UICallback_VideoSettingsChanged(Caller(), VI2CB_MSG_EXIT), 1);
  ExpectCleared(Data(), "after the exit");
  Enter();
  EXPECT_EQ(Update(), "9");
  EXPECT_FALSE(Data().m_bClosed);
}

TEST_F(VideoSettingsChangedTest, OkClosesKeepingTheModeAndCancelRevertsAtOnce) {
  Build();
  Enter();
  Update();
  Press(m_pOK);
  Update();
  EXPECT_TRUE(Closing());
  EXPECT_FALSE(Data().m_bReverted);
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
  // The deadline after OK asks for nothing.
  for (int i = 0; i < 700; ++i) Update();
  EXPECT_FALSE(Data().m_bReverted);

  UICallback_VideoSettingsChanged(Caller(), VI2CB_MSG_EXIT);
  m_pClose->SetActive(false);
  Enter();
  Update();
  Press(m_pCancel);
  Update();
  EXPECT_TRUE(Data().m_bReverted);
  EXPECT_TRUE(Closing());
  // A press of anything else does nothing.
  UICallback_VideoSettingsChanged(Caller(), VI2CB_MSG_EXIT);
  m_pClose->SetActive(false);
  Enter();
  Press(m_pMaster);
  Update();
  EXPECT_FALSE(Closing());
  EXPECT_FALSE(Data().m_bReverted);
}

// A scene without its elements: each is reported, and the countdown and
// the close skip them (the deadline still asks for the previous mode).
TEST_F(VideoSettingsChangedTest, MissingElementsAreReportedAndTheirStepsSkipped) {
  QebAssertCapture capture;
  ASSERT_EQ(UICallback_VideoSettingsChanged(Caller(), VI2CB_MSG_ENTER), 1);
  for (const char* pszName : {"Missing MNU_Master", "Missing BTN_Cancel", "Missing BTN_OK", "Missing TXT_Countdown"})
    EXPECT_TRUE(capture.HasExpression(pszName)) << pszName;
  for (int i = 0; i < 600; ++i) EXPECT_EQ(UICallback_VideoSettingsChanged(Caller(), VI2CB_MSG_UPDATE), 1);
  EXPECT_TRUE(Data().m_bReverted);
  EXPECT_TRUE(Data().m_bClosed);
}

}  // namespace

TEST(UICB_VideoSettingsChangedDataTest, IsClearedAtStartUpAndByItsReset) {
  ExpectCleared(UICB_VideoSettingsChangedData{}, "a new record");
  UICB_VideoSettingsChangedData& data = gUICB_VideoSettingsChanged_DATA;
  data.m_pBtnOK = reinterpret_cast<cVI2_2DP*>(&data);
  data.m_fDeadline = 42.5f;
  data.m_bClosed = true;
  UICB_Scene_VideoSettingsChanged::Reset();
  ExpectCleared(data, "after a reset");
}
