// A flow scene hands the drag tracker's pointer marks to its 2-D scene.
#include <gtest/gtest.h>

#include "VI2FlowSceneSupport.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "qeb/xs/XDisplayManager.h"
#include "tests/qeb/xs/XDisplayTestSupport.h"

namespace cVI2_RFlowSceneTestCases {

// An item that counts the pointer hooks it hears; its accept hook takes
// nothing, so presses and releases reach the pointer hooks.
class PointerItem : public cVI2_2DP {
 public:
  bool OnPointerAccept(float, float, bool) override { return false; }
  void OnPointerPressed(float, float) override { ++m_iPressed; }
  void OnPointerReleased(float, float) override { ++m_iReleased; }
  void OnPointerMoved(float, float) override { ++m_iMoved; }
  int32_t m_iPressed = 0, m_iReleased = 0, m_iMoved = 0;
};

class CVI2RFlowSceneTest : public vi2test::FlowSceneTest {
 protected:
  void SetUp() override {
    FlowSceneTest::SetUp();
    XDisplayManager* pDisplays = XDisplayManager::GetInstance();
    m_uDisplay = pDisplays->Create(new xstest::PlainDisplay, "CVI2RFlowSceneTest", nullptr, nullptr);
    pDisplays->BeginDisplay(m_uDisplay);
    m_pA = Add(2, 0.0f);
    m_pB = Add(3, 300.0f);
    Rebuild();
    m_pScene->SetFocusItem(m_pA);
    ASSERT_EQ(Focused(), m_pA);
    m_pFlowScene = gRFlowSystem.GetTopScene();
    gRFlowSystem.ClearPointerMoved();
    gRFlowSystem.ClearReleasePending();
  }
  void TearDown() override {
    XDisplayManager::GetInstance()->EndDisplay();
    XDisplayManager::GetInstance()->Destroy(m_uDisplay);
    FlowSceneTest::TearDown();
  }
  PointerItem* Add(uint16_t uIndex, float fX) {
    auto* pItem = new PointerItem();
    pItem->SetID(XID(VI2UI_TYPE_POLY, uIndex));
    pItem->SetRect(fX, 0.0f, 100.0f, 100.0f);
    pItem->WriteFlag(cVI2_2DP::kFlagFocusable | cVI2_2DP::kFlagClickable, true);
    m_pScene->GetRoot()->AddChild(pItem);
    m_pScene->AddSubtree(pItem);
    pItem->SetActive(true);
    return pItem;
  }
  // Pointer coordinates (y down) of a point given in centred UI units.
  float PX(float fX) const { return m_p2D->GetUIWidth() / 2.0f + fX; }
  float PY(float fY) const { return m_p2D->GetUIHeight() / 2.0f - fY; }

  uint32_t m_uDisplay = 0;
  PointerItem* m_pA = nullptr;
  PointerItem* m_pB = nullptr;
  cVI2_RFlowScene* m_pFlowScene = nullptr;
};

TEST_F(CVI2RFlowSceneTest, PressesReleasesAndMovesReachTheFocusedItem) {
  gRFlowSystem.PointerPress(PX(0.0f), PY(0.0f));
  m_pFlowScene->DeliverDrags();
  EXPECT_EQ(m_pA->m_iPressed, 1);
  // While the button stays down the press is handed on every pass, until
  // the drag is cancelled.
  m_pFlowScene->DeliverDrags();
  EXPECT_EQ(m_pA->m_iPressed, 2);
  gRFlowSystem.PointerCancel();
  m_pFlowScene->DeliverDrags();
  EXPECT_EQ(m_pA->m_iPressed, 2);
  // The release is handed once.
  gRFlowSystem.PointerRelease(PX(10.0f), PY(0.0f));
  m_pFlowScene->DeliverDrags();
  m_pFlowScene->DeliverDrags();
  EXPECT_EQ(m_pA->m_iReleased, 1);
  // A move with the button up: the item under the pointer takes the focus
  // and the item focused before hears the move.
  gRFlowSystem.PointerMove(PX(300.0f), PY(0.0f));
  m_pFlowScene->DeliverDrags();
  EXPECT_EQ(Focused(), m_pB);
  EXPECT_EQ(m_pA->m_iMoved, 1);
  EXPECT_FALSE(gRFlowSystem.HasPointerMoved());
  m_pFlowScene->DeliverDrags();
  EXPECT_EQ(m_pA->m_iMoved, 1);
}

TEST_F(CVI2RFlowSceneTest, APressOrReleaseOutsideTheFocusedItemIsNotItsOwn) {
  gRFlowSystem.PointerPress(PX(300.0f), PY(0.0f));
  m_pFlowScene->DeliverDrags();
  EXPECT_EQ(m_pA->m_iPressed, 0);
  EXPECT_EQ(m_pB->m_iPressed, 0);  // not focused
  gRFlowSystem.PointerRelease(PX(300.0f), PY(0.0f));
  m_pFlowScene->DeliverDrags();
  EXPECT_EQ(m_pA->m_iReleased, 0);
}

TEST_F(CVI2RFlowSceneTest, WithoutACurrentDisplayNothingIsHanded) {
  XDisplayManager::GetInstance()->EndDisplay();
  gRFlowSystem.PointerPress(PX(0.0f), PY(0.0f));
  m_pFlowScene->DeliverDrags();
  EXPECT_EQ(m_pA->m_iPressed, 0);
}

TEST_F(CVI2RFlowSceneTest, TheFlowsUpdateHandsThePointerToTheTopScene) {
  gRFlowSystem.PointerPress(PX(0.0f), PY(0.0f));
  gRFlowSystem.Update(0.0f, 1.0f, 0);
  EXPECT_EQ(m_pA->m_iPressed, 1);
  // With the system-menu input switch on only a system menu hears it (an
  // unpaused update clears the switch first, so this pass is paused).
  gRFlowSystem.m_bSystemMenuInput = true;
  gRFlowSystem.Update(0.0f, 1.0f, 1);
  EXPECT_EQ(m_pA->m_iPressed, 1);
  gRFlowSystem.m_bSystemMenuInput = false;
}

}  // namespace cVI2_RFlowSceneTestCases
