/*
 * Subscribes counted GUI items to hashed topics, broadcasts numbers to them and checks who was
 * called and in which order. Every item shares one handler, which writes its calls to a global
 * record and can subscribe or release another item in the middle of a broadcast. The chat must be
 * initialised before use and shut down afterwards, which the fixture does around each test.
 */
#include "game/gui/GuiChat.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiEvent.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// The handler is a plain function without a fixture to reach, so the tests pass it instructions
// and read its calls through this one global.
struct GuiChatTestState {
  std::vector<int> received;
  Gui::BaseItemImpl* pLate = nullptr;     // subscribed by the first handler
  Gui::BaseItem* pVictim = nullptr;       // released by the first handler
};
GuiChatTestState g_GuiChatTest;

// Records id * 100 + data, so item 2 hearing 5 gives 205. The call is recorded before the side
// effects, which only item 1 triggers.
bool GuiChatTestHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  const Gui::ChatEventImpl* pChat = Gui::KindCast<Gui::ChatEventImpl>(pEvent);
  if (pChat == nullptr) return false;
  // The user data points at an int local to the test. Those ints are declared before the items and
  // so outlive them.
  const int iId = *static_cast<int*>(pItem->GetUserData());
  g_GuiChatTest.received.push_back(iId * 100 + static_cast<int>(pChat->GetData()));
  if (iId == 1 && g_GuiChatTest.pLate) Gui::Chat::Subscribe(pChat->GetTopic(), g_GuiChatTest.pLate);
  if (iId == 1 && g_GuiChatTest.pVictim) g_GuiChatTest.pVictim->Release();
  return true;  // handled or not, every subscriber hears it
}

class GuiChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Gui::Chat::Initialise();
    g_GuiChatTest = GuiChatTestState();
  }
  void TearDown() override { Gui::Chat::Shutdown(); }

  // A counted item with an id and the recording handler.
  static Gui::BaseItem Make(int* pId) {
    Gui::BaseItem item(Gui::BaseItemImpl::Factory(nullptr));
    item.SetHandler(&GuiChatTestHandler);
    item.SetUserData(pId);
    return item;
  }
};

TEST_F(GuiChatTest, BroadcastsReachSubscribersInOrderFromACopy) {
  int a = 1, b = 2, c = 3;
  Gui::BaseItem itemA = Make(&a), itemB = Make(&b), itemC = Make(&c);
  const Gui::Hash topic("Scores");
  Gui::Chat::Subscribe(topic, itemA.Get());
  Gui::Chat::Subscribe(topic, itemB.Get());
  g_GuiChatTest.pLate = itemC.Get();
  Gui::Chat::Broadcast(topic, 5);
  // C subscribed during the broadcast and hears only the next one.
  EXPECT_EQ(g_GuiChatTest.received, (std::vector<int>{105, 205}));
  // Left set, it would make A subscribe C a second time during the next broadcast, and a double
  // subscription is reported.
  g_GuiChatTest.pLate = nullptr;
  g_GuiChatTest.received.clear();
  Gui::Chat::Broadcast(topic, 6);
  EXPECT_EQ(g_GuiChatTest.received, (std::vector<int>{106, 206, 306}));
  EXPECT_EQ(Gui::Chat::GetLocks(), 0u);
}

TEST_F(GuiChatTest, UnsubscribingEmptiesKeys) {
  int a = 1, b = 2;
  Gui::BaseItem itemA = Make(&a), itemB = Make(&b);
  const Gui::Hash topic("T");
  Gui::Chat::Subscribe(topic, itemA.Get());
  Gui::Chat::Subscribe(topic, itemB.Get());
  QebAssertCapture capture;
  // The repeated subscription is reported and changes nothing: the count stays 2, so one
  // Unsubscribe is enough to remove B.
  Gui::Chat::Subscribe(topic, itemB.Get());
  EXPECT_TRUE(capture.HasExpression("!Tlist.IsIn(Topic)"));
  EXPECT_EQ(Gui::Chat::GetSubscriberCount(topic), 2u);
  Gui::Chat::Unsubscribe(topic, itemA.Get());
  // A's only topic is gone, so its item key goes too, while the topic's key stays until B, its
  // last subscriber, leaves.
  EXPECT_FALSE(Gui::Chat::HasItemKey(itemA.Get()));
  EXPECT_EQ(Gui::Chat::GetSubscriberCount(topic), 1u);
  Gui::Chat::Unsubscribe(topic, itemB.Get());
  EXPECT_FALSE(Gui::Chat::HasTopicKey(topic));
  Gui::Chat::Unsubscribe(topic, itemB.Get());  // not subscribed: nothing changes
}

TEST_F(GuiChatTest, ADestroyedItemLeavesAllItsTopics) {
  int a = 1, b = 2;
  Gui::BaseItem itemA = Make(&a), itemB = Make(&b);
  for (const char* pszTopic : {"T1", "T2", "T3"}) {
    Gui::Chat::Subscribe(pszTopic, itemA.Get());
    Gui::Chat::Subscribe(pszTopic, itemB.Get());
  }
  // This drops A's last reference. Its destruction must remove it from all three topics, or the
  // broadcast below would reach a dead item.
  itemA.Release();
  for (const char* pszTopic : {"T1", "T2", "T3"}) EXPECT_EQ(Gui::Chat::GetSubscriberCount(pszTopic), 1u);
  Gui::Chat::Broadcast("T2", 1);
  EXPECT_EQ(g_GuiChatTest.received, (std::vector<int>{201}));
}

// Subscribing under either value leaves the item without a key. The broadcast to Nobody covers a
// topic that has no subscribers, and the lock count must still return to 0.
TEST_F(GuiChatTest, TheEmptyTopicDoesNothing) {
  int a = 1;
  Gui::BaseItem itemA = Make(&a);
  for (uint32_t uTopic : {5381u, 0u}) {
    Gui::Chat::Subscribe(Gui::Hash::FromValue(uTopic), itemA.Get());
    EXPECT_FALSE(Gui::Chat::HasItemKey(itemA.Get()));
    Gui::Chat::Broadcast(Gui::Hash::FromValue(uTopic), 1);
  }
  Gui::Chat::Broadcast("Nobody", 1);
  EXPECT_TRUE(g_GuiChatTest.received.empty());
  EXPECT_EQ(Gui::Chat::GetLocks(), 0u);
}

TEST_F(GuiChatTest, AnItemDestroyedDuringABroadcastIsNotCalled) {
  int a = 1, b = 2;
  Gui::BaseItem itemA = Make(&a), itemB = Make(&b);
  const Gui::Hash topic("T");
  Gui::Chat::Subscribe(topic, itemA.Get());
  Gui::Chat::Subscribe(topic, itemB.Get());
  // Points at the test's own handle, so the Release in A's handler gives up B's only reference
  // while B is still due to be called.
  g_GuiChatTest.pVictim = &itemB;
  QebAssertCapture capture;
  Gui::Chat::Broadcast(topic, 7);
  // B's last reference went in A's handler: reported, and B never called.
  EXPECT_TRUE(capture.HasExpression("g_Locks == 0"));
  EXPECT_EQ(g_GuiChatTest.received, (std::vector<int>{107}));
  // B has left the topic although a broadcast was running; only A remains.
  EXPECT_EQ(Gui::Chat::GetSubscriberCount(topic), 1u);
}

}  // namespace
