#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gui/GuiHash.h"
#include "game/input/LogicalGuiInput.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/input/LogicalGuiInputBytes.h"

namespace {

std::vector<std::string> g_Calls;

bool Record(const LogicalGuiInput::Event& e, void* pData) {
  g_Calls.push_back(std::string(static_cast<const char*>(pData)) + ":" + std::to_string(e.m_Channel));
  return true;
}

class LogicalGuiInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogicalGuiInput::Get().Clear();
    g_Calls.clear();
  }
  void TearDown() override { LogicalGuiInput::Get().Clear(); }
  static LogicalGuiInput::Event Input(uint32_t uUser, int32_t iChannel) {
    LogicalGuiInput::Event e;
    e.m_Kind = 14;
    e.m_Channel = iChannel;
    e.m_Value = 1.0f;
    e.m_User = uUser;
    return e;
  }
  LogicalGuiInput& In() { return LogicalGuiInput::Get(); }
};

TEST_F(LogicalGuiInputTest, InputReachesTheLinksOfEnabledNodesOpenToItsUserInNodeOrder) {
  static char szTurn[] = "turn", szGame[] = "game";
  ASSERT_TRUE(In().RegisterLink("TurnLogic", 1, &Record, szTurn));
  ASSERT_TRUE(In().RegisterLink("TurnLogic", 0, &Record, szGame));
  In().AddToNode(LogicalGuiInput::kNode_Turn, "TurnLogic", 1);
  In().AddToNode(LogicalGuiInput::kNode_Game, "TurnLogic", 0);
  In().AddToNode(LogicalGuiInput::kNode_Game, "TurnLogic", 0);  // once only
  EXPECT_EQ(In().Route(Input(3, 7)), 2u);
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"game:7", "turn:7"}));

  struct Case {
    uint32_t uTurnUsers;
    bool bTurnEnabled;
    uint32_t uUser;
    uint32_t uExpected;
  };
  const Case kCases[] = {
      {1u << 2, true, 2, 2},  // the turn's own user
      {1u << 2, true, 3, 1},  // another user reaches the game node only
      {0x7FF, false, 2, 1},   // a disabled node takes nothing
      {0x7FF, true, 40, 0},   // a user out of range reaches nothing
  };
  for (const Case& c : kCases) {
    In().SetNodeUsers(LogicalGuiInput::kNode_Turn, c.uTurnUsers);
    if (c.bTurnEnabled)
      In().EnableNode(LogicalGuiInput::kNode_Turn);
    else
      In().DisableNode(LogicalGuiInput::kNode_Turn);
    EXPECT_EQ(In().Route(Input(c.uUser, 1)), c.uExpected) << c.uUser;
  }
}

// A handler may change the tree or route input itself while a route walks
// the nodes: the walk goes on over the links each node held when the walk
// reached it, and a route from within a handler makes its own walk without
// disturbing the outer one. The per-tick routing does the same.
bool g_bNestedRouted = false;
bool RouteAgainOnce(const LogicalGuiInput::Event& e, void* pData) {
  Record(e, pData);
  if (!g_bNestedRouted) {
    g_bNestedRouted = true;
    LogicalGuiInput::Event again = e;
    again.m_Channel = e.m_Channel + 100;
    LogicalGuiInput::Get().Route(again);
  }
  return true;
}
bool RemoveTheLastOnce(const LogicalGuiInput::Event& e, void* pData) {
  Record(e, pData);
  if (e.m_Channel < 100) LogicalGuiInput::Get().RemoveFromNode(LogicalGuiInput::kNode_Zarn, "Zarn", 2);
  return true;
}

TEST_F(LogicalGuiInputTest, HandlersThatRouteOrChangeTheTreeLeaveTheWalkInProgressWhole) {
  static char szG1[] = "g1", szG2[] = "g2", szZ0[] = "z0", szZ1[] = "z1", szZ2[] = "z2";
  ASSERT_TRUE(In().RegisterLink("Game", 0, &RouteAgainOnce, szG1));
  ASSERT_TRUE(In().RegisterLink("Game", 1, &Record, szG2));
  ASSERT_TRUE(In().RegisterLink("Zarn", 0, &Record, szZ0));
  ASSERT_TRUE(In().RegisterLink("Zarn", 1, &RemoveTheLastOnce, szZ1));
  ASSERT_TRUE(In().RegisterLink("Zarn", 2, &Record, szZ2));
  In().AddToNode(LogicalGuiInput::kNode_Game, "Game", 0);
  In().AddToNode(LogicalGuiInput::kNode_Game, "Game", 1);
  for (int32_t i = 0; i < 3; ++i) In().AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", i);
  for (const bool bPerTick : {false, true}) {
    g_bNestedRouted = false;
    g_Calls.clear();
    if (bPerTick) {
      In().AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 2);
      ASSERT_TRUE(In().QueueInput(Input(0, 1)));
      EXPECT_EQ(In().Update(1.0f, false, false), 5u);
    } else {
      EXPECT_EQ(In().Route(Input(0, 1)), 5u);
    }
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"g1:1", "g1:101", "g2:101", "z0:101", "z1:101", "z2:101", "g2:1",
                                                 "z0:1", "z1:1", "z2:1"}))
        << bPerTick;
    // z1 took z2 out of the node: the next walk leaves it out.
    g_Calls.clear();
    EXPECT_EQ(In().Route(Input(0, 2)), 4u);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"g1:2", "g2:2", "z0:2", "z1:2"}));
  }
}

// The nodes hang in a chain (game, camera, crate manager, turn, gadget,
// payload, creature, vehicle): a user reaches a node only through the masks
// of every node above it, so the turn's mask keeps the other users away from
// the creature.
TEST_F(LogicalGuiInputTest, AUserReachesANodeOnlyThroughTheMasksAboveIt) {
  static char szGame[] = "game", szZarn[] = "zarn", szCamera[] = "camera";
  ASSERT_TRUE(In().RegisterLink("Game", 0, &Record, szGame));
  ASSERT_TRUE(In().RegisterLink("Zarn", 0, &Record, szZarn));
  ASSERT_TRUE(In().RegisterLink("Camera", 0, &Record, szCamera));
  In().AddToNode(LogicalGuiInput::kNode_Game, "Game", 0);
  In().AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 0);
  In().AddToNode(LogicalGuiInput::kNode_CameraMan, "Camera", 0);
  const struct {
    uint32_t uTurnUsers, uCrateUsers, uCameraUsers, uUser;
    std::vector<std::string> calls;
  } kCases[] = {
      {1u << 2, 0x7FF, 0x7FF, 2, {"game:1", "camera:1", "zarn:1"}},  // the turn's own user
      {1u << 2, 0x7FF, 0x7FF, 3, {"game:1", "camera:1"}},            // another user stops at the turn
      {0x7FF, 1u << 2, 0x7FF, 3, {"game:1", "camera:1"}},            // ... or at the crate manager
      {0x7FF, 0x7FF, 1u << 2, 3, {"game:1"}},                        // ... or at the camera
      {0x7FF, 0x7FF, 0x7FF, 3, {"game:1", "camera:1", "zarn:1"}},
  };
  for (const auto& c : kCases) {
    In().SetNodeUsers(LogicalGuiInput::kNode_Turn, c.uTurnUsers);
    In().SetNodeUsers(LogicalGuiInput::kNode_CrateMan, c.uCrateUsers);
    In().SetNodeUsers(LogicalGuiInput::kNode_CameraMan, c.uCameraUsers);
    g_Calls.clear();
    In().Route(Input(c.uUser, 1));
    EXPECT_EQ(g_Calls, c.calls) << c.uUser << " " << c.uTurnUsers << " " << c.uCrateUsers << " "
                                << c.uCameraUsers;
  }
}

TEST_F(LogicalGuiInputTest, TheLockedTurnNodeRefusesChangesAndOtherNodesDoNot) {
  In().DisableNode(LogicalGuiInput::kNode_Turn);
  In().SetTurnNodeLocked(true);
  EXPECT_FALSE(In().EnableNode(LogicalGuiInput::kNode_Turn));
  EXPECT_FALSE(In().IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  EXPECT_TRUE(In().DisableNode(LogicalGuiInput::kNode_Zarn));
  In().SetTurnNodeLocked(false);
  EXPECT_TRUE(In().EnableNode(LogicalGuiInput::kNode_Turn));
  EXPECT_TRUE(In().IsNodeEnabled(LogicalGuiInput::kNode_Turn));
}

TEST_F(LogicalGuiInputTest, AKeyInUseIsReportedAndRoundsResetTheNodesButKeepTheLinks) {
  static char szA[] = "a", szB[] = "b";
  ASSERT_TRUE(In().RegisterLink("Key", 0, &Record, szA));
  QebAssertCapture capture;
  EXPECT_FALSE(In().RegisterLink("Key", 0, &Record, szB));
  EXPECT_TRUE(capture.HasExpression("Gui key already used"));
  In().AddToNode(LogicalGuiInput::kNode_Vehicle, "Key", 0);
  In().DisableNode(LogicalGuiInput::kNode_Gadget);
  In().SetTurnNodeLocked(true);
  In().PrepareRound();
  EXPECT_FALSE(In().IsTurnNodeLocked());
  EXPECT_TRUE(In().IsNodeEnabled(LogicalGuiInput::kNode_Gadget));
  EXPECT_FALSE(In().IsInNode(LogicalGuiInput::kNode_Vehicle, "Key", 0));
  EXPECT_TRUE(In().AddToNode(LogicalGuiInput::kNode_Vehicle, "Key", 0));  // still registered
  In().Route(Input(0, 5));
  EXPECT_EQ(g_Calls, std::vector<std::string>{"a:5"});
  In().UnregisterKey("Key");
  EXPECT_FALSE(In().IsInNode(LogicalGuiInput::kNode_Vehicle, "Key", 0));
  EXPECT_EQ(In().Route(Input(0, 5)), 0u);
  EXPECT_EQ(In().Describe().rfind("LogicalGuiInput(0:1:7ff:0 1:1:7ff:0", 0), 0u);
}

}  // namespace

namespace {

using logical_gui_input_test::Load;
using logical_gui_input_test::Save;

TEST_F(LogicalGuiInputTest, SnapshotsRestoreTheNodesOrLeaveThemAlone) {
  static char szZarn[] = "zarn";
  ASSERT_TRUE(In().RegisterLink("Zarn", 5, &Record, szZarn));
  ASSERT_TRUE(In().RegisterLink("Zarn", 6, &Record, szZarn));
  In().AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 5);
  In().AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 6);
  In().DisableNode(LogicalGuiInput::kNode_Gadget);
  const std::vector<uint8_t> saved = Save();
  // Mark, then per node: enabled byte, count, keys.
  ASSERT_EQ(saved.size(), 2u + 8u * 5u + 2u * 8u);
  const std::string strBefore = In().Describe();

  In().RemoveFromNode(LogicalGuiInput::kNode_Zarn, "Zarn", 5);
  In().EnableNode(LogicalGuiInput::kNode_Gadget);
  EXPECT_EQ(Load(saved), 0);
  EXPECT_EQ(In().Describe(), strBefore);

  // Truncated, a count beyond the cap, an unknown key: refused whole.
  In().RemoveFromNode(LogicalGuiInput::kNode_Zarn, "Zarn", 6);
  const std::string strCurrent = In().Describe();
  std::vector<uint8_t> truncated(saved.begin(), saved.end() - 3);
  EXPECT_LT(Load(truncated), 0);
  std::vector<uint8_t> huge = saved;
  huge[2 + 1] = 0xFF;
  huge[2 + 4] = 0x7F;
  EXPECT_LT(Load(huge), 0);
  EXPECT_EQ(In().Describe(), strCurrent);
  In().Clear();
  EXPECT_EQ(Load(saved), static_cast<HRESULT>(0x80004005));
  EXPECT_EQ(LogicalGuiInput::MakeKey("Zarn", 5), (static_cast<uint64_t>(Gui::Hash("Zarn").Value()) << 32) | 5u);
}

}  // namespace
