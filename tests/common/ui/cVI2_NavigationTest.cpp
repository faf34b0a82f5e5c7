/*
 * Drives a scene's focus by feeding channel values tick by tick, and in one case by dispatching a
 * code straight to the navigation. The fixture binds two directions and lays out a row of six
 * items with one more below the first. The tests then read the focus, the watched events and the
 * navigation's repeat and blocking state. Where a direction is pressed again, zero is fed twice
 * first, so that its action passes through released to idle and the next value counts as a new
 * press.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VI2FlowSceneSupport.h"
#include "common/ui/cVI2_InputSystem.h"
#include "common/ui/cVI2_Navigation.h"

namespace cVI2_NavigationTestCases {

using vi2test::FlowSceneTest;

class CVI2NavigationTest : public FlowSceneTest {
 protected:
  void SetUp() override {
    FlowSceneTest::SetUp();
    cVI2_InputSystem& input = m_p2D->GetInputSystem();
    // Action 2 (right) on channel 42, action 4 (down) on channel 44.
    ASSERT_TRUE(input.BindActionAllUsers(2, 42, true));
    ASSERT_TRUE(input.BindActionAllUsers(4, 44, true));
    // A row of items to the right and one below the first.
    for (uint16_t i = 0; i < 6; ++i) m_Row.push_back(Make(static_cast<uint16_t>(i + 2), 100.0f * i, 0.0f));
    m_pBelow = Make(20, 0.0f, -100.0f);
    // The rebuild comes after the items are made; the tests rely on the first item of the row
    // holding the focus from here on.
    Rebuild();
    ASSERT_EQ(Focused(), m_Row[0]);
  }
  void Right(float fValue) { m_p2D->GetInputSystem().FeedChannel(0, 42, fValue); }
  void Down(float fValue) { m_p2D->GetInputSystem().FeedChannel(0, 44, fValue); }
  // Gives -1 when nothing is focused and also when the item below the row is.
  int32_t FocusedColumn() const {
    for (size_t i = 0; i < m_Row.size(); ++i)
      if (Focused() == m_Row[i]) return static_cast<int32_t>(i);
    return -1;
  }
  cVI2_Navigation& Nav() { return m_p2D->GetNavigation(); }

  std::vector<cVI2_2DP*> m_Row;
  cVI2_2DP* m_pBelow = nullptr;
};

TEST_F(CVI2NavigationTest, ASlightDeflectionSendsItsEventButMovesNoFocus) {
  cVI2_2DEvent* pRightPressed = Watch(m_Row[0], 33);
  Right(0.5f);
  EXPECT_EQ(Focused(), m_Row[0]);
  EXPECT_TRUE(pRightPressed->IsActive());
  Right(0.0f);
  Right(0.0f);
  pRightPressed->SetActive(false);
  // The deflection needed for a move lies above 0.5 and no higher than 0.55.
  Right(0.55f);
  EXPECT_EQ(Focused(), m_Row[1]);
  EXPECT_FALSE(pRightPressed->IsActive());  // consumed by the move
}

TEST_F(CVI2NavigationTest, AHeldDirectionRepeatsEveryTwelveTicksOrSlowerForASlightDeflection) {
  struct Case {
    float fValue;
    std::vector<int32_t> moves;  // the ticks on which the focus moves
  };
  // At 0.6 the second repeat would fall on tick 36, past the 30 ticks fed, so two moves are
  // expected.
  const Case cases[] = {{1.0f, {0, 12, 24}}, {0.6f, {0, 18}}};
  for (const Case& c : cases) {
    // Each case starts in column 0, which iColumn assumes; three moves end in column 3, well
    // inside the row.
    ASSERT_TRUE(m_pScene->GetFocusSystem().FocusItem(m_Row[0]));
    std::vector<int32_t> moves;
    int32_t iColumn = 0;
    for (int32_t iTick = 0; iTick < 30; ++iTick) {
      Right(c.fValue);
      if (FocusedColumn() != iColumn) moves.push_back(iTick);
      iColumn = FocusedColumn();
    }
    Right(0.0f);
    Right(0.0f);
    EXPECT_EQ(moves, c.moves) << c.fValue;
  }
}

TEST_F(CVI2NavigationTest, WhileOneDirectionIsHeldTheOthersDoNothing) {
  Right(1.0f);
  ASSERT_EQ(Focused(), m_Row[1]);
  EXPECT_TRUE(Nav().IsBlocked(4));
  EXPECT_FALSE(Nav().IsBlocked(2));
  Down(1.0f);  // blocked
  Right(1.0f);
  EXPECT_EQ(Focused(), m_Row[1]);
  Right(0.0f);  // released: the others are free again
  EXPECT_FALSE(Nav().IsBlocked(4));
  ASSERT_TRUE(m_pScene->GetFocusSystem().FocusItem(m_Row[0]));
  Down(1.0f);  // still held: dispatched now
  EXPECT_EQ(Focused(), m_pBelow);
}

TEST_F(CVI2NavigationTest, DisabledInputAndAnUnclickableItemSwallowEverything) {
  cVI2_2DEvent* pRightPressed = Watch(m_Row[0], 33);
  Nav().m_bInputEnabled = false;
  Right(1.0f);
  EXPECT_EQ(Focused(), m_Row[0]);
  EXPECT_FALSE(pRightPressed->IsActive());  // no input event either
  Right(0.0f);
  Right(0.0f);
  Nav().m_bInputEnabled = true;
  m_Row[0]->WriteFlag(cVI2_2DP::kFlagClickable, false);
  Right(1.0f);
  EXPECT_EQ(Focused(), m_Row[0]);
  EXPECT_FALSE(pRightPressed->IsActive());
  // A swallowed press must not start a repeat either.
  EXPECT_EQ(Nav().GetRepeatingCode(), 0);
}

TEST_F(CVI2NavigationTest, WithoutAFocusedItemAReleaseRefocusesTheTopOfTheStack) {
  ASSERT_TRUE(m_pScene->GetFocusSystem().FocusItem(m_Row[2]));
  m_pScene->GetFocusSystem().FocusItem(nullptr);
  ASSERT_EQ(Focused(), nullptr);
  // Even with nothing to focus, the press loads the repeat counter with the full delay; the return
  // to an item is left to the release.
  EXPECT_FALSE(Nav().DispatchNavigation(2, true, 1.0f, 0));
  EXPECT_EQ(Nav().GetRepeatCounter(), Nav().GetRepeatDelay());
  EXPECT_EQ(Focused(), nullptr);
  // The focus stack's top lost its focus but is still the one to return to.
  EXPECT_FALSE(Nav().DispatchNavigation(2, false, 0.0f, 3));
  EXPECT_EQ(Focused(), m_Row[2]);
  EXPECT_EQ(Nav().m_LastUser, 3);
}

}  // namespace cVI2_NavigationTestCases
