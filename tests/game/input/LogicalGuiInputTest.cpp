#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiHash.h"
#include "game/gui/GuiImpl.h"
#include "game/input/LogicalGuiInput.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/input/LogicalGuiInputBytes.h"

namespace {

// What the handlers heard: "<data>:<event type>" per call.
std::vector<std::string> g_Calls;
// The data whose handler consumes input events (type 13 and above).
const char* g_pszConsumer = nullptr;

bool Record(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  const char* pszData = static_cast<const char*>(LogicalGuiInput::GetHandlerData(pItem));
  const LogicalGuiInput::Event e(pEvent);
  g_Calls.push_back(std::string(pszData) + ":" + std::to_string(e.m_Kind));
  return g_pszConsumer != nullptr && std::string(pszData) == g_pszConsumer && e.m_Kind >= 13;
}

bool g_bNetwork = false;
bool g_bPaused = false;
bool LogicalGuiInputTestNetwork() { return g_bNetwork; }
bool LogicalGuiInputTestPaused() { return g_bPaused; }

class LogicalGuiInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogicalGuiInput::Shutdown();
    g_Calls.clear();
    g_pszConsumer = nullptr;
    g_bNetwork = g_bPaused = false;
    TaskMan::SetNetworkGameQuery(&LogicalGuiInputTestNetwork);
    TaskMan::SetPausedQuery(&LogicalGuiInputTestPaused);
  }
  void TearDown() override {
    LogicalGuiInput::Shutdown();
    TaskMan::SetNetworkGameQuery(nullptr);
    TaskMan::SetPausedQuery(nullptr);
    if (Gui::IsInited()) GuiImplShutdown();
  }
  // One link per name, owner 0, the name as its data, in the node.
  static void Add(LogicalGuiInput::Node eNode, const char* pszName) {
    if (!LogicalGuiInput::IsRegistered(pszName, 0)) {
      ASSERT_EQ(LogicalGuiInput::RegisterLink(pszName, 0, &Record, const_cast<char*>(pszName)), 0);
    }
    ASSERT_TRUE(LogicalGuiInput::AddToNode(eNode, pszName, 0));
  }
  // The GUI running with user 2 enabled, as a match has it.
  static void StartGui() {
    Gui::Init(Gui::InitParams());
    Gui::EnableUser(2, true);
  }
  // User 2 presses channel 5 and the pump delivers it. The focus settles
  // first: the GUI masks what is held while the focus moves.
  static void PumpPress() {
    Gui::Pump();
    Gui::SetInputValue(2, 5, 1.0f);
    Gui::Pump();
  }
  static std::vector<std::string> InputCalls() {
    std::vector<std::string> out;
    for (const std::string& s : g_Calls)
      if (s.size() > 3 && s.compare(s.size() - 3, 3, ":14") == 0) out.push_back(s);
    return out;
  }
};

TEST_F(LogicalGuiInputTest, TheNodeItemsHangInOneChainUnderTheGuiMainRoot) {
  StartGui();
  LogicalGuiInput::Initialise();
  const LogicalGuiInput::Node kChain[] = {LogicalGuiInput::kNode_Game,    LogicalGuiInput::kNode_CameraMan,
                                          LogicalGuiInput::kNode_CrateMan, LogicalGuiInput::kNode_Turn,
                                          LogicalGuiInput::kNode_Gadget,  LogicalGuiInput::kNode_Payload,
                                          LogicalGuiInput::kNode_Zarn,    LogicalGuiInput::kNode_Vehicle};
  Gui::BaseItem parent(Gui::GetMainRoot().Get());
  for (const LogicalGuiInput::Node eNode : kChain) {
    Gui::BaseItem item = LogicalGuiInput::GetNodeItem(eNode);
    ASSERT_TRUE(item.IsValid()) << eNode;
    EXPECT_EQ(item.GetParent().Get(), parent.Get()) << eNode;
    EXPECT_EQ(item.GetName(), Gui::Hash((std::string("kNode_") + LogicalGuiInput::GetNodeName(eNode)).c_str()));
    EXPECT_TRUE(item.AreAllFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable |
                                 Gui::kBaseFlag_FocusFromLast))
        << eNode;
    EXPECT_TRUE(LogicalGuiInput::IsNodeEnabled(eNode));
    EXPECT_EQ(LogicalGuiInput::GetNodeUserMask(eNode), 0x7FFu);
    const bool bKeepsCursor = eNode == LogicalGuiInput::kNode_Game || eNode == LogicalGuiInput::kNode_Zarn ||
                              eNode == LogicalGuiInput::kNode_Vehicle;
    EXPECT_EQ(item.GetCursorIndex() != -1, bKeepsCursor) << eNode;
    parent = item;
  }
  // With every node enabled a user's focus rests on the Vehicle item.
  PumpPress();
  EXPECT_EQ(Gui::GetFocus(2).Get(), LogicalGuiInput::GetNodeItem(LogicalGuiInput::kNode_Vehicle).Get());

  // A new round builds a new chain; the old one leaves the root.
  const int32_t iRootChildren = Gui::GetMainRoot().GetCount();
  LogicalGuiInput::Initialise();
  EXPECT_EQ(Gui::GetMainRoot().GetCount(), iRootChildren);
  LogicalGuiInput::Shutdown();
  EXPECT_EQ(Gui::GetMainRoot().GetCount(), iRootChildren - 1);
  EXPECT_FALSE(LogicalGuiInput::GetNodeItem(LogicalGuiInput::kNode_Game).IsValid());
  EXPECT_FALSE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Game));
}

TEST_F(LogicalGuiInputTest, NodeNamesComeFromTheEnumeratorNames) {
  const struct {
    int32_t iNode;
    const char* pszName;
  } kCases[] = {{0, "Game"},    {1, "Turn"},    {2, "CameraMan"}, {3, "Zarn"},     {4, "Gadget"},
                {5, "Payload"}, {6, "Vehicle"}, {7, "CrateMan"},  {8, "INVALID"}, {-1, "INVALID"}};
  for (const auto& c : kCases) EXPECT_STREQ(LogicalGuiInput::GetNodeName(c.iNode), c.pszName) << c.iNode;
}

// A user's input enters at the item holding the user's focus and climbs the
// chain; within a node the newest entry hears it first, and the first
// handler that consumes it ends the walk. Disabling a node, or a mask
// without the user, keeps the focus above it.
TEST_F(LogicalGuiInputTest, UserInputEntersAtTheFocusAndClimbsNewestFirstUntilConsumed) {
  const std::vector<std::string> kAll = {"vehicle:14", "zarn2:14", "zarn1:14", "turn:14", "game:14"};
  const struct {
    const char* pszConsumer;
    LogicalGuiInput::Node eDisabled;
    LogicalGuiInput::Node eMasked;
    std::vector<std::string> calls;
  } kCases[] = {
      {nullptr, LogicalGuiInput::kNumNodes, LogicalGuiInput::kNumNodes, kAll},
      {"zarn2", LogicalGuiInput::kNumNodes, LogicalGuiInput::kNumNodes, {"vehicle:14", "zarn2:14"}},
      {"turn", LogicalGuiInput::kNumNodes, LogicalGuiInput::kNumNodes, {"vehicle:14", "zarn2:14", "zarn1:14", "turn:14"}},
      // A disabled Vehicle node: the focus rests on the Zarn item.
      {nullptr, LogicalGuiInput::kNode_Vehicle, LogicalGuiInput::kNumNodes, {"zarn2:14", "zarn1:14", "turn:14", "game:14"}},
      // A disabled Turn node keeps the focus out of everything below it.
      {nullptr, LogicalGuiInput::kNode_Turn, LogicalGuiInput::kNumNodes, {"game:14"}},
      // The turn belongs to another user: the same.
      {nullptr, LogicalGuiInput::kNumNodes, LogicalGuiInput::kNode_Turn, {"game:14"}},
  };
  StartGui();
  for (const auto& c : kCases) {
    LogicalGuiInput::Initialise();
    Add(LogicalGuiInput::kNode_Game, "game");
    Add(LogicalGuiInput::kNode_Turn, "turn");
    Add(LogicalGuiInput::kNode_Zarn, "zarn1");
    Add(LogicalGuiInput::kNode_Zarn, "zarn2");
    Add(LogicalGuiInput::kNode_Vehicle, "vehicle");
    if (c.eDisabled != LogicalGuiInput::kNumNodes) LogicalGuiInput::DisableNode(c.eDisabled);
    if (c.eMasked != LogicalGuiInput::kNumNodes) LogicalGuiInput::SetNodeUserMask(c.eMasked, 0x7FFu & ~(1u << 2));
    g_pszConsumer = c.pszConsumer;
    g_Calls.clear();
    PumpPress();
    EXPECT_EQ(InputCalls(), c.calls) << (c.pszConsumer ? c.pszConsumer : "-") << " " << c.eDisabled << " "
                                     << c.eMasked;
    Gui::SetInputValue(2, 5, 0.0f);
    Gui::Pump();
  }
}

// Where a user's event climbs past a node whose mask lacks the user, that
// node's entries are skipped and the climb goes on.
TEST_F(LogicalGuiInputTest, ANodeClosedToTheUserIsPassedOverOnTheWayUp) {
  LogicalGuiInput::Initialise();
  Add(LogicalGuiInput::kNode_Game, "game");
  Add(LogicalGuiInput::kNode_Zarn, "zarn");
  Add(LogicalGuiInput::kNode_Vehicle, "vehicle");
  LogicalGuiInput::SetNodeUserMask(LogicalGuiInput::kNode_Zarn, 1u << 4);
  Gui::BaseItem vehicle = LogicalGuiInput::GetNodeItem(LogicalGuiInput::kNode_Vehicle);
  for (const int32_t iUser : {3, 4}) {
    g_Calls.clear();
    Gui::InputEventImpl press(Gui::kEvent_InputPressPositive, vehicle.Get(), iUser, 5, 1, 1.0f);
    EXPECT_FALSE(vehicle.Get()->HandleEvent(&press));
    const std::vector<std::string> expected =
        iUser == 4 ? std::vector<std::string>{"vehicle:14", "zarn:14", "game:14"}
                   : std::vector<std::string>{"vehicle:14", "game:14"};
    EXPECT_EQ(g_Calls, expected) << iUser;
  }
  // A plain event knows no user: every entry hears it.
  g_Calls.clear();
  Gui::BaseEventImpl plain(Gui::kEvent_Data);
  LogicalGuiInput::Dispatch(LogicalGuiInput::kNode_Zarn, &plain);
  EXPECT_EQ(g_Calls, std::vector<std::string>{"zarn:4"});
}

// Once per routed tick every node hears the update, enabled or not, in its
// fixed order; a consuming entry ends only its own node's walk.
TEST_F(LogicalGuiInputTest, TheUpdateReachesEveryNodeInItsOrderOncePerRoutedTick) {
  LogicalGuiInput::Initialise();
  const char* const kNames[LogicalGuiInput::kNumNodes] = {"game",   "turn",    "camera",  "zarn",
                                                          "gadget", "payload", "vehicle", "crates"};
  for (int32_t n = 0; n < LogicalGuiInput::kNumNodes; ++n) Add(static_cast<LogicalGuiInput::Node>(n), kNames[n]);
  LogicalGuiInput::DisableNode(LogicalGuiInput::kNode_Zarn);
  LogicalGuiInput::Update(1.0f);
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"game:-1", "turn:-1", "payload:-1", "zarn:-1", "vehicle:-1",
                                               "crates:-1", "gadget:-1", "camera:-1"}));

  const struct {
    bool bNetwork, bPaused;
    float fTime;
    bool bRoutes;
  } kCases[] = {
      {false, false, 1.0f, false},  // the same time outside a network game: once only
      {false, true, 2.0f, true},    // the clock moved: routed, paused or not
      {true, false, 2.0f, true},    // a network game routes every unpaused call
      {true, false, 2.0f, true},
      {true, true, 3.0f, false},    // ... and none while paused
  };
  for (const auto& c : kCases) {
    g_bNetwork = c.bNetwork;
    g_bPaused = c.bPaused;
    g_Calls.clear();
    LogicalGuiInput::Update(c.fTime);
    EXPECT_EQ(g_Calls.size(), c.bRoutes ? 8u : 0u) << c.bNetwork << c.bPaused << c.fTime;
  }
}

TEST_F(LogicalGuiInputTest, EntriesAreAddedRemovedAndEnabledByTheirKeys) {
  LogicalGuiInput::Initialise();
  QebAssertCapture capture;
  static char szFirst[] = "first", szSecond[] = "second";
  // Registering "Zarn" owner 5 twice keeps the first handler.
  ASSERT_EQ(LogicalGuiInput::RegisterLink("Zarn", 5, &Record, szFirst), 0);
  EXPECT_LT(LogicalGuiInput::RegisterLink("Zarn", 5, &Record, szSecond), 0);
  EXPECT_TRUE(capture.HasExpression(
      "g_Links.Search(Key, 0) == Linker::kResult_KeyNotFound && \"Gui key already used\""));
  // Added twice to a disabled node: two entries, and the node is enabled.
  LogicalGuiInput::DisableNode(LogicalGuiInput::kNode_Zarn);
  EXPECT_TRUE(LogicalGuiInput::AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 5));
  EXPECT_TRUE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Zarn));
  EXPECT_TRUE(LogicalGuiInput::GetNodeItem(LogicalGuiInput::kNode_Zarn).AreAllFlags(Gui::kBaseFlag_Enabled));
  EXPECT_TRUE(LogicalGuiInput::AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 5));
  EXPECT_EQ(LogicalGuiInput::GetEntryCount(LogicalGuiInput::kNode_Zarn), 2u);
  LogicalGuiInput::Update(1.0f);
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"first:-1", "first:-1"}));
  // One removal takes one entry and sends it one notice; the node stays
  // enabled when its list empties; a key it does not hold changes nothing.
  for (const uint32_t uLeft : {1u, 0u, 0u}) {
    g_Calls.clear();
    const bool bHeld = LogicalGuiInput::GetEntryCount(LogicalGuiInput::kNode_Zarn) > 0;
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Zarn, "Zarn", 5);
    EXPECT_EQ(LogicalGuiInput::GetEntryCount(LogicalGuiInput::kNode_Zarn), uLeft);
    EXPECT_EQ(g_Calls, bHeld ? std::vector<std::string>{"first:-2"} : std::vector<std::string>{});
    EXPECT_TRUE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Zarn));
  }
  // An unregistered key is reported and adds nothing.
  EXPECT_FALSE(LogicalGuiInput::AddToNode(LogicalGuiInput::kNode_Gadget, "Nobody", 1));
  EXPECT_TRUE(capture.HasExpression("Result == Linker::kResult_Success"));
  EXPECT_EQ(LogicalGuiInput::GetEntryCount(LogicalGuiInput::kNode_Gadget), 0u);
  // The 65th entry warns of a leak and is added all the same.
  for (uint32_t i = 0; i < 64; ++i) LogicalGuiInput::AddToNode(LogicalGuiInput::kNode_Gadget, "Zarn", 5);
  EXPECT_FALSE(capture.HasExpression("Size < 64 && \"Are we leaking input nodes?\""));
  LogicalGuiInput::AddToNode(LogicalGuiInput::kNode_Gadget, "Zarn", 5);
  EXPECT_TRUE(capture.HasExpression("Size < 64 && \"Are we leaking input nodes?\""));
  EXPECT_EQ(LogicalGuiInput::GetEntryCount(LogicalGuiInput::kNode_Gadget), 65u);
  // Without items (between rounds) the lists change and nobody is called.
  LogicalGuiInput::Shutdown();
  ASSERT_EQ(LogicalGuiInput::RegisterLink("Zarn", 5, &Record, szFirst), 0);
  g_Calls.clear();
  LogicalGuiInput::AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 5);
  LogicalGuiInput::Update(7.0f);
  LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Zarn, "Zarn", 5);
  EXPECT_TRUE(g_Calls.empty());
}

TEST_F(LogicalGuiInputTest, OwnerNumbersTheTurnLockAndThePlayNodes) {
  LogicalGuiInput::Initialise();
  EXPECT_EQ(LogicalGuiInput::NextOwnerId(), 1u);
  EXPECT_EQ(LogicalGuiInput::NextOwnerId(), 2u);
  LogicalGuiInput::SetTurnNodeLocked(true);
  LogicalGuiInput::Initialise();
  EXPECT_EQ(LogicalGuiInput::NextOwnerId(), 1u);
  EXPECT_FALSE(LogicalGuiInput::IsTurnNodeLocked());

  LogicalGuiInput::SetTurnNodeLocked(true);
  EXPECT_FALSE(LogicalGuiInput::DisableNode(LogicalGuiInput::kNode_Turn));
  EXPECT_TRUE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  EXPECT_TRUE(LogicalGuiInput::DisableNode(LogicalGuiInput::kNode_CameraMan));
  // The play nodes ignore the lock; the others stay as they were.
  LogicalGuiInput::SetPlayNodesEnabled(false, 0);
  const struct {
    LogicalGuiInput::Node eNode;
    bool bEnabled;
  } kCases[] = {{LogicalGuiInput::kNode_Game, true},     {LogicalGuiInput::kNode_Turn, false},
                {LogicalGuiInput::kNode_CameraMan, false}, {LogicalGuiInput::kNode_Zarn, false},
                {LogicalGuiInput::kNode_Gadget, false},  {LogicalGuiInput::kNode_Payload, false},
                {LogicalGuiInput::kNode_Vehicle, false}, {LogicalGuiInput::kNode_CrateMan, true}};
  for (const auto& c : kCases) {
    EXPECT_EQ(LogicalGuiInput::IsNodeEnabled(c.eNode), c.bEnabled) << c.eNode;
    EXPECT_EQ(LogicalGuiInput::GetNodeItem(c.eNode).AreAllFlags(Gui::kBaseFlag_Enabled), c.bEnabled) << c.eNode;
  }
  // Changing a node while a network game is paused is reported and done.
  QebAssertCapture capture;
  g_bNetwork = g_bPaused = true;
  LogicalGuiInput::SetTurnNodeLocked(false);
  EXPECT_TRUE(LogicalGuiInput::EnableNode(LogicalGuiInput::kNode_Turn));
  EXPECT_TRUE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  EXPECT_TRUE(capture.HasExpression(
      "kSafeToChange && \"WARNING! Changing node state whilst paused, which has been known to cause desyncs!\""));
}

// The key's name hash takes each byte unsigned.
TEST_F(LogicalGuiInputTest, KeysAreTheNameHashAboveTheOwner) {
  EXPECT_EQ(LogicalGuiInput::MakeKey("Zarn", 5), (static_cast<uint64_t>(Gui::Hash("Zarn").Value()) << 32) | 5u);
  EXPECT_EQ(LogicalGuiInput::HashName("\xC3"), (5381u * 33u) ^ 0xC3u);
  EXPECT_NE(LogicalGuiInput::HashName("\xC3"), Gui::Hash("\xC3").Value());
  EXPECT_EQ(LogicalGuiInput::HashName(""), 5381u);
}

}  // namespace

namespace {

using logical_gui_input_test::Load;
using logical_gui_input_test::Save;

TEST_F(LogicalGuiInputTest, SnapshotsRestoreTheNodesOrLeaveThemAlone) {
  LogicalGuiInput::Initialise();
  static char szZarn[] = "zarn";
  ASSERT_EQ(LogicalGuiInput::RegisterLink("Zarn", 5, &Record, szZarn), 0);
  ASSERT_EQ(LogicalGuiInput::RegisterLink("Zarn", 6, &Record, szZarn), 0);
  LogicalGuiInput::AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 5);
  LogicalGuiInput::AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 6);
  LogicalGuiInput::AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 5);
  LogicalGuiInput::DisableNode(LogicalGuiInput::kNode_Gadget);
  EXPECT_EQ(LogicalGuiInput::Describe(),
            "LogicalGuiInput( 0:Node(enabled,S=0,HL=[]) 1:Node(enabled,S=0,HL=[]) 2:Node(enabled,S=0,HL=[])"
            " 3:Node(enabled,S=3,HL=[ 5  6  5 ]) 4:Node(disabled,S=0,HL=[]) 5:Node(enabled,S=0,HL=[])"
            " 6:Node(enabled,S=0,HL=[]) 7:Node(enabled,S=0,HL=[]) )");
  const std::vector<uint8_t> saved = Save();
  // Mark, then per node: enabled byte, count, keys.
  ASSERT_EQ(saved.size(), 2u + 8u * 5u + 3u * 8u);
  const std::string strBefore = LogicalGuiInput::Describe();

  LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Zarn, "Zarn", 5);
  LogicalGuiInput::EnableNode(LogicalGuiInput::kNode_Gadget);
  EXPECT_EQ(Load(saved), 0);
  EXPECT_EQ(LogicalGuiInput::Describe(), strBefore);
  EXPECT_FALSE(LogicalGuiInput::GetNodeItem(LogicalGuiInput::kNode_Gadget).AreAllFlags(Gui::kBaseFlag_Enabled));
  // The restored entries call their links.
  g_Calls.clear();
  LogicalGuiInput::Update(5.0f);
  EXPECT_EQ(g_Calls.size(), 3u);

  // Truncated, a count beyond the cap, an unknown key: refused whole.
  LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Zarn, "Zarn", 6);
  const std::string strCurrent = LogicalGuiInput::Describe();
  std::vector<uint8_t> truncated(saved.begin(), saved.end() - 3);
  EXPECT_LT(Load(truncated), 0);
  std::vector<uint8_t> huge = saved;
  huge[2 + 1] = 0xFF;
  huge[2 + 4] = 0x7F;
  EXPECT_LT(Load(huge), 0);
  EXPECT_EQ(LogicalGuiInput::Describe(), strCurrent);
  LogicalGuiInput::Shutdown();
  EXPECT_EQ(Load(saved), static_cast<HRESULT>(0x80004005));
}

}  // namespace

// The tree's own user-event key is the GUI's: user events and the kinds
// derived from them give their user, other item events none.
TEST(LogicalGuiInputUserKeyTest, TheTreesUserEventKeyRecognisesUserEventsAndTheirKinds) {
  EXPECT_EQ(LogicalGuiInput::kUserEventTypeKey, Gui::Hash("UserEventImpl"));
  EXPECT_EQ(LogicalGuiInput::kUserEventTypeKey, Gui::UserEventImpl::g_TypeId);
  const Gui::UserEventImpl user(7, nullptr, 2);
  const Gui::InputEventImpl input(8, nullptr, 3, 5, 1, 0.5f);
  const Gui::ItemEventImpl item(9, nullptr);
  const Gui::DataEventImpl data(10, nullptr, 4u);
  EXPECT_EQ(LogicalGuiInput::Event(&user).m_User, 2);
  EXPECT_EQ(LogicalGuiInput::Event(&input).m_User, 3);
  EXPECT_EQ(LogicalGuiInput::Event(&input).m_Channel, 5);
  EXPECT_EQ(LogicalGuiInput::Event(&item).m_User, -1);
  EXPECT_EQ(LogicalGuiInput::Event(&data).m_User, -1);
}
