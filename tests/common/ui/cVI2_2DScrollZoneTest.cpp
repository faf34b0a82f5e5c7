// The scroll zone: its offset eases towards the focused item, the children
// stand on whole units, and in the editor's mode it neither scrolls nor
// hides its frame.
#include "common/ui/cVI2_2DScrollZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "VI2ListTestSupport.h"

namespace cVI2_2DScrollZoneTestCases {

class CVI22DScrollZoneTest : public vi2listtest::ListStage {
 protected:
  // A zone 400 high at the origin with two children 50 high, one 100 above
  // its centre and one 100 below.
  void SetUp() override {
    ListStage::SetUp();
    m_pZone = static_cast<cVI2_2DScrollZone*>(
        m_pScene->CreateItem(VI2UI_TYPE_SCROLLZONE, XID(VI2UI_TYPE_SCROLLZONE, 9400).ToU32(), 0));
    ASSERT_NE(m_pZone, nullptr);
    m_pZone->SetRect(0.0f, 0.0f, 300.0f, 400.0f);
    m_pZone->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
    m_pAbove = Make(9401, 0.0f, 100.0f, 100.0f, 50.0f, m_pZone->GetID().ToU32());
    m_pBelow = Make(9402, 0.0f, -100.0f, 100.0f, 50.0f, m_pZone->GetID().ToU32());
  }
  void Update() {
    const XMatrix4f identity;
    cVI2_ColourSet colours;
    m_pZone->UpdateTransform(0xFFu, true, identity, colours, 0.0f, 0.0f, true);
  }
  cVI2_2DScrollZone* m_pZone = nullptr;
  cVI2_2DP* m_pAbove = nullptr;
  cVI2_2DP* m_pBelow = nullptr;
};

TEST_F(CVI22DScrollZoneTest, TheOffsetEasesATenthOfTheWayTowardsTheFocusedChildAndChildrenStandOnWholeUnits) {
  m_pAbove->SetFocused(true);
  Update();
  // y = 100 - 0.9 x 400 / 2 + 50 / 2 = -55: the offset moves to 5.5.
  EXPECT_FLOAT_EQ(m_pZone->GetScrollOffset().y, 5.5f);
  EXPECT_FLOAT_EQ(m_pZone->GetScrollOffset().x, 0.0f);
  // The children's world translations are whole numbers: 5.5 truncated.
  EXPECT_FLOAT_EQ(m_pAbove->GetWorldMatrix().m42, 105.0f);
  EXPECT_FLOAT_EQ(m_pBelow->GetWorldMatrix().m42, -95.0f);
  Update();
  EXPECT_FLOAT_EQ(m_pZone->GetScrollOffset().y, 5.5f + 0.1f * (55.0f - 5.5f));
  // The item below, on the negative side: y = -100 + 180 - 25 = 55.
  m_pAbove->SetFocused(false);
  m_pBelow->SetFocused(true);
  const float o = m_pZone->GetScrollOffset().y;
  Update();
  EXPECT_NEAR(m_pZone->GetScrollOffset().y, o + 0.1f * (-55.0f - o), 1e-4f);
  // Close enough (within half a unit) the offset stays.
  for (int i = 0; i < 400; ++i) Update();
  const float fSettled = m_pZone->GetScrollOffset().y;
  Update();
  EXPECT_FLOAT_EQ(m_pZone->GetScrollOffset().y, fSettled);
  EXPECT_EQ(m_pBelow->GetWorldMatrix().m42, std::trunc(m_pBelow->GetWorldMatrix().m42));
}

TEST_F(CVI22DScrollZoneTest, WithoutAFocusedItemBelowItTheOffsetStays) {
  m_pAbove->SetFocused(true);
  Update();
  m_pAbove->SetFocused(false);
  const float o = m_pZone->GetScrollOffset().y;
  ASSERT_NE(o, 0.0f);
  for (int i = 0; i < 5; ++i) Update();
  EXPECT_FLOAT_EQ(m_pZone->GetScrollOffset().y, o);
}

TEST_F(CVI22DScrollZoneTest, InTheEditorsModeTheChildrenAreNeverOffsetAndAFrameIsDrawn) {
  EXPECT_TRUE(Draw(m_pZone).empty());  // nothing of its own in the game
  m_pAbove->SetFocused(true);
  Update();
  ASSERT_NE(m_pZone->GetScrollOffset().y, 0.0f);
  m_p2D->GetClock().SetState(cVI2_UIClock::kStateStopped);
  for (int i = 0; i < 3; ++i) {
    Update();
    EXPECT_FLOAT_EQ(m_pZone->GetScrollOffset().y, 0.0f);
    EXPECT_FLOAT_EQ(m_pAbove->GetWorldMatrix().m42, 100.0f);
  }
  const auto lines = Draw(m_pZone);
  ASSERT_EQ(lines.size(), 6u);
  for (const XPrimitive& line : lines) {
    EXPECT_EQ(line.uKind, XPrimitive::kLine);
    EXPECT_FLOAT_EQ(line.aafCornerColours[0][1], 200.0f / 255.0f);
  }
  std::unique_ptr<XIDBase> pClone(m_pZone->Clone());
  EXPECT_EQ(static_cast<cVI2_2DP*>(pClone.get())->GetType(), VI2UI_TYPE_SCROLLZONE);
  m_pScene->GetIDAllocator().FreeUniqueID(static_cast<cVI2_2DP*>(pClone.get())->GetID().GetIndex());
}

}  // namespace cVI2_2DScrollZoneTestCases
