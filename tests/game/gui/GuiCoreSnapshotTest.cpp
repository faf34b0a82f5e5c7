/*
 * Saves one GUI user's state as a byte stream, loads it back and compares the bytes. A good stream
 * must bring back the enabled state and the focus, which is stored as a path of item names. A bad
 * one must fail and leave the user's bytes unchanged. The fixture starts a fresh core for each
 * test, and Pump has to run before changes to items or users show in the focus.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "GuiCoreTestSupport.h"
#include "game/gui/GuiCore.h"

namespace {

using namespace GuiCoreTestSupport;

class GuiCoreSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override { StartCore(false); }
  void TearDown() override { StopCore(); }
};

TEST_F(GuiCoreSnapshotTest, AnEmptyUserIs2123BytesAndRoundTrips) {
  EXPECT_EQ(SaveUserBytes(3).size(), 2123u);
  Gui::GridItem panel = MakeGrid("Panel", Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_FocusChildren);
  Gui::GetMainRoot().AddChild(panel.AsBaseItem());
  Gui::BaseItem button = MakeItem("Button", Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable);
  panel.AddChild(button);
  Gui::EnableUser(2, true);
  Gui::SetInputValue(2, 9, 1.0f);
  Gui::Pump();
  ASSERT_EQ(Gui::GetFocus(2), button);
  const std::vector<uint8_t> saved = SaveUserBytes(2);
  // The focus path: button, its panel, GuiMain, then the root's name alone.
  EXPECT_EQ(saved.size(), 2123u + 4u * 4u + 3u);
  // Disabling the user clears its focus, so both can only come back through the load.
  Gui::EnableUser(2, false);
  Gui::Pump();
  EXPECT_TRUE(Gui::GetFocus(2).IsEmpty());
  ASSERT_EQ(LoadUserBytes(2, saved), S_OK);
  EXPECT_EQ(Gui::GetFocus(2), button);
  EXPECT_TRUE(Gui::IsUserEnabled(2));
  EXPECT_EQ(SaveUserBytes(2), saved);
}

TEST_F(GuiCoreSnapshotTest, BadStreamsAreRefusedAndLeaveTheUserAsItWas) {
  Gui::BaseItem button = MakeItem("Button", Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable);
  Gui::GetMainRoot().AddChild(button);
  Gui::EnableUser(1, true);
  Gui::Pump();
  const std::vector<uint8_t> good = SaveUserBytes(1);
  ASSERT_GT(good.size(), 2123u);
  Gui::GetMainRoot().RemoveChild(0);  // the saved focus path now names a missing child
  Gui::Pump();
  ASSERT_TRUE(Gui::GetFocus(1).IsEmpty());
  // Taken after the child is gone. The altered streams start from these bytes, so the change made
  // to each is the only reason to refuse it.
  const std::vector<uint8_t> before = SaveUserBytes(1);
  struct Case {
    const char* pszWhat;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"missing child", good});
  std::vector<uint8_t> badState = before;
  badState[13 + 4] = 2;  // channel 0's state half 0
  cases.push_back({"state 2", badState});
  std::vector<uint8_t> negative = before;
  // The count is little-endian, so byte 3 holds its sign bit.
  negative[3] = 0x80;  // disable count below zero
  cases.push_back({"negative count", negative});
  std::vector<uint8_t> badMask = before;
  badMask[13 + 16] = 7;
  cases.push_back({"mask 7", badMask});
  cases.push_back({"truncated", std::vector<uint8_t>(before.begin(), before.end() - 1)});
  // The final marker is cut off and replaced by 1, which announces a name. Each of the 100 names
  // is followed by another 1, so the stream runs out while still promising more.
  std::vector<uint8_t> deep(before.begin(), before.begin() + 2122);
  deep.push_back(1);
  for (int32_t i = 0; i < 100; ++i) {
    const uint32_t uName = Gui::Hash("Nowhere").Value();
    deep.insert(deep.end(), reinterpret_cast<const uint8_t*>(&uName), reinterpret_cast<const uint8_t*>(&uName) + 4);
    deep.push_back(1);
  }
  cases.push_back({"endless path", deep});
  for (const Case& c : cases) {
    EXPECT_EQ(LoadUserBytes(1, c.bytes), E_FAIL) << c.pszWhat;
    // Checked after each case, which also means every stream meets the same starting state.
    EXPECT_EQ(SaveUserBytes(1), before) << c.pszWhat;
  }
}

}  // namespace
