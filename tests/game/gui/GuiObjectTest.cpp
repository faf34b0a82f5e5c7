/*
 * Exercises reference-counted gui items and events, the creation of items from description data,
 * and the tables that map ids to factories and handlers. Fixture tests run between a foundation
 * start and shutdown; the creation test packs descriptions into an image, loads it, then creates
 * items by the hash of their names. Broken preconditions are provoked on purpose while a
 * QebAssertCapture is alive, and the checks compare the exact text of the failed expression, so
 * rewording an assertion in the gui code fails a test here. Event order is read from one shared
 * log, which must be emptied before each sequence is compared.
 */
#include "game/gui/GuiObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// Items that record the events they are handed.
std::vector<std::string> g_GuiObjectTestLog;

// Logs "user data:event type", so an item whose data is 3 that gets event type 8 adds "3:8"; an
// item without user data logs -1. The data pointer must point to an int.
bool GuiObjectTestRecord(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  g_GuiObjectTestLog.push_back(std::to_string(pItem->GetUserData() ? *static_cast<int*>(pItem->GetUserData()) : -1) +
                               ":" + std::to_string(pEvent->GetType()));
  // Returning false leaves the event unhandled, which lets it travel on to the parent.
  return false;
}

// Serves as a second handler that the tests recognise by its address.
bool GuiObjectTestOtherHandler(Gui::BaseItemImpl*, Gui::BaseEventImpl*) { return true; }

class GuiObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Gui::FoundationInit();
    g_GuiObjectTestLog.clear();
  }
  void TearDown() override { Gui::FoundationShutdown(); }

  // Loads a data file with the given (name, payload) descriptions.
  static void LoadDescriptions(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& items) {
    // Each block is keyed by the hash of its name, the same value a test later passes to Create. A
    // failed ASSERT in this helper returns from the helper only, so the calling test still runs
    // on.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks;
    for (const auto& item : items) blocks.emplace_back(Gui::Hash(item.first.c_str()).Value(), item.second);
    std::vector<uint8_t> file;
    std::string strWhy;
    ASSERT_TRUE(Gui::WriteDataFile(blocks, 0, false, file, strWhy));
    ASSERT_TRUE(Gui::DataLib::LoadImage(file.data(), static_cast<uint32_t>(file.size()), "test"));
  }
  // The name "Named", the flags 0x7 and the size 12.5 by 3 are the same for every description; the
  // creation test expects exactly these values back.
  static std::vector<uint8_t> Description(Gui::Hash Factory, Gui::Hash Handler, uint8_t uUserMask, uint8_t uCursor) {
    Gui::DescriptionWriter writer(false);
    writer.ItemHeader(Factory, Handler, Gui::Hash("Named"), 0x7, uUserMask, uCursor, 12.5f, 3.0f, Gui::Hash(""));
    return writer.Bytes();
  }
};

TEST_F(GuiObjectTest, KindsFollowTheClassTree) {
  Gui::ChatEventImpl chat(Gui::Hash("Topic"), 7);
  EXPECT_TRUE(chat.IsKindOf(chat.GetTypeId()));
  EXPECT_TRUE(chat.IsKindOf(Gui::BaseEventImpl::g_TypeId));
  EXPECT_TRUE(chat.IsKindOf(Gui::ObjectImpl::g_TypeId));
  // Chat events and item events are separate branches below the base event, so neither counts as
  // the other.
  EXPECT_FALSE(chat.IsKindOf(Gui::ItemEventImpl::g_TypeId));
  EXPECT_EQ(chat.GetType(), Gui::kEvent_Chat);
  EXPECT_EQ(Gui::BaseItemImpl::g_TypeId, Gui::Hash("BaseItemImpl"));

  // This handle owns the item for the whole test, so handles obtained from the events can come and
  // go without destroying it.
  Gui::BaseItem counted(Gui::BaseItemImpl::Factory(nullptr));
  Gui::BaseItemImpl& item = *counted.Get();
  Gui::DataEventImpl data(Gui::kEvent_Data, &item, 99);
  EXPECT_TRUE(data.IsKindOf(Gui::ItemEventImpl::g_TypeId));
  EXPECT_FALSE(data.IsKindOf(Gui::UserEventImpl::g_TypeId));
  EXPECT_EQ(Gui::ItemEvent(&data).GetItem().GetObject(), &item);
  // The arguments after the item are user 2, channel 5, state -1 and value 0.5.
  Gui::InputEventImpl input(Gui::kEvent_InputValue, &item, 2, 5, -1, 0.5f);
  Gui::InputEvent inputHandle(&input);
  EXPECT_EQ(inputHandle.GetState(), -1);
  EXPECT_EQ(inputHandle.GetValue(), 0.5f);
}

TEST_F(GuiObjectTest, AWrongKindHandleIsEmptyAndReported) {
  Gui::ChatEventImpl chat(Gui::Hash("Topic"), 7);
  QebAssertCapture capture;
  // A chat event is not a user event, so the typed handle reports the mismatch and stays empty
  // instead of holding an object of the wrong kind.
  Gui::UserEvent user(&chat);
  EXPECT_TRUE(user.IsEmpty());
  EXPECT_TRUE(capture.HasExpression("(Item == 0) || Item->IsKindOf(type::g_TypeId)"));
  capture.Clear();
  // The base event handle accepts any event kind; after the Clear, a count of 0 shows that nothing
  // was reported.
  Gui::Event event(&chat);
  EXPECT_FALSE(event.IsEmpty());
  EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(GuiObjectTest, HandlesCountAndTheLastReleaseDestroys) {
  Gui::BaseItem a(Gui::BaseItemImpl::Factory(nullptr));
  EXPECT_EQ(a->GetRefs(), 1);
  Gui::BaseItem b;
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(b == Gui::BaseItem());  // two empty handles are not equal
  b = a;
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a->GetRefs(), 2);
  b.Release();
  EXPECT_EQ(a->GetRefs(), 1);
  // Defaults of an item built without a description.
  EXPECT_EQ(a->GetUserMask(), 0x7FF);
  EXPECT_EQ(a.GetCursorIndex(), -1);
  EXPECT_TRUE(a.GetName().IsEmpty());
}

TEST_F(GuiObjectTest, FlagsCursorAndUserMask) {
  Gui::BaseItemImpl item(nullptr);
  QebAssertCapture capture;
  // A bit named in both masks is reported, and setting wins: 0x2 is on afterwards.
  EXPECT_EQ(item.SetFlags(0x2, 0x2), 0x2u);
  EXPECT_TRUE(capture.HasExpression("(FlagsToSet & FlagsToClear) == 0"));
  EXPECT_EQ(item.GetFlags(), 0x2u);
  // With 0x2 already on, setting 0x1 and clearing 0x2 returns 0x3, which covers both bits the call
  // changes, not just the one left on.
  EXPECT_EQ(item.SetFlags(0x1, 0x2), 0x3u);
  capture.Clear();
  item.SetCursorIndex(-1);
  EXPECT_EQ(item.GetCursorIndex(), -1);
  // 15 is the highest index accepted and -1 the lowest; 16 below is the first one reported.
  item.SetCursorIndex(15);
  EXPECT_EQ(item.GetCursorIndex(), 15);
  EXPECT_EQ(capture.Count(), 0u);
  item.SetCursorIndex(16);
  EXPECT_TRUE(capture.HasExpression("(-1 <= CursorIndex) && (CursorIndex < kMaxCursors)"));
  item.SetUserMask(4096);
  EXPECT_TRUE(capture.HasExpression("UserMask < 2048"));
  item.SetPrompt(true, Gui::Text("prompt"));
  EXPECT_TRUE(item.HasPrompt());
  // The flag decides, not the text: the same non-empty text with false leaves the item without a
  // prompt.
  item.SetPrompt(false, Gui::Text("prompt"));
  EXPECT_FALSE(item.HasPrompt());
}

TEST_F(GuiObjectTest, ItemsAreCreatedFromDescriptions) {
  LoadDescriptions({{"Plain", Description(Gui::BaseItemImpl::g_TypeId, Gui::Hash(""), 0x00, 0xFF)},
                    {"Hooked", Description(Gui::BaseItemImpl::g_TypeId, Gui::Hash("NoSuchHook"), 0x03, 0x05)},
                    {"NoFactory", Description(Gui::Hash("NoSuchFactory"), Gui::Hash(""), 0, 0)}});
  int iData = 1;
  Gui::BaseItem item;
  ASSERT_TRUE(item.Create(Gui::Hash("Plain"), nullptr, &iData));
  EXPECT_EQ(item->GetRefs(), 1);
  // The name comes from the description's header, not from the key "Plain" that found it.
  EXPECT_EQ(item.GetName(), Gui::Hash("Named"));
  EXPECT_EQ(item->GetFlags(), 0x7u);
  // A user-mask byte of 0 still admits users 8 and 9.
  EXPECT_EQ(item->GetUserMask(), 0x700);
  EXPECT_TRUE(item->IsUserAllowed(8));
  EXPECT_TRUE(item->IsUserAllowed(9));
  EXPECT_FALSE(item->IsUserAllowed(0));
  EXPECT_EQ(item.GetCursorIndex(), -1);
  EXPECT_EQ(item.GetSize(), Gui::Point(12.5f, 3.0f));
  EXPECT_EQ(item.GetUserData(), &iData);

  QebAssertCapture capture;
  // A caller's handler wins over the description's handler id.
  ASSERT_TRUE(item.Create(Gui::Hash("Hooked"), &GuiObjectTestOtherHandler));
  // The description names a hook that is not registered, yet nothing is reported, because the
  // caller supplied a handler.
  EXPECT_EQ(capture.Count(), 0u);
  EXPECT_EQ(item->GetHandler(), &GuiObjectTestOtherHandler);
  EXPECT_EQ(item->GetCursorIndex(), 0x705);  // outside the cursor slots: no cursor
  // Without a caller's handler the unknown hook id is reported, but the item is still created,
  // with no handler.
  ASSERT_TRUE(item.Create(Gui::Hash("Hooked")));
  EXPECT_TRUE(capture.HasExpression("Invalid gui Handler identified"));
  EXPECT_EQ(item->GetHandler(), nullptr);

  // A failed Create also drops the item the handle held before, so the handle ends up empty.
  EXPECT_FALSE(item.Create(Gui::Hash("Unknown")));
  EXPECT_TRUE(item.IsEmpty());
  EXPECT_TRUE(capture.HasExpression("Invalid gui Item identifier"));
  // Here the description is found but its factory is not, which gives a different report from an
  // unknown item id.
  EXPECT_FALSE(item.Create(Gui::Hash("NoFactory")));
  EXPECT_TRUE(capture.HasExpression("Invalid gui Factory identifier"));
}

TEST_F(GuiObjectTest, DeferredRequestsHoldOneReferenceEach) {
  Gui::BaseItem item(Gui::BaseItemImpl::Factory(nullptr));
  item.RequestLayout();
  item.RequestLayout();
  item.RequestGraphicalPump();
  // The handle, the layout request and the graphical pump request hold one reference each; the
  // repeated layout request adds neither a reference nor a queue entry.
  EXPECT_EQ(item->GetRefs(), 3);
  EXPECT_EQ(Gui::GetRequestCount(Gui::kRequest_Layout), 1u);
  EXPECT_TRUE(item.AreAllFlags(Gui::kBaseFlag_LayoutPending | Gui::kBaseFlag_GraphicalPumpPending));
  item.SetHandler(&GuiObjectTestOtherHandler);
  // Kill empties the handle it is called on, so a second handle is needed to look at the item
  // afterwards.
  Gui::BaseItem keep(item);
  item.Kill();
  EXPECT_TRUE(item.IsEmpty());
  EXPECT_EQ(keep->GetHandler(), nullptr);
  EXPECT_TRUE(Gui::IsRequested(Gui::kRequest_Kill, keep.Get()));
  // Dropping the requests gives back their references, the kill request's included, and only the
  // one held by keep remains.
  Gui::ReleaseAllRequests();
  EXPECT_EQ(keep->GetRefs(), 1);
}

TEST_F(GuiObjectTest, EventsBubbleUpAndFocusLossComesFirst) {
  int iParent = 1, iOld = 2, iNew = 3;
  Gui::BaseItemImpl parent(nullptr), oldItem(nullptr), newItem(nullptr);
  parent.SetUserData(&iParent);
  oldItem.SetUserData(&iOld);
  newItem.SetUserData(&iNew);
  parent.SetHandler(&GuiObjectTestRecord);
  oldItem.SetHandler(&GuiObjectTestRecord);
  newItem.SetHandler(&GuiObjectTestRecord);
  newItem.SetParent(&parent);
  Gui::SendFocusChange(0, &oldItem, &newItem);
  // The old item gets type 9 first, then the new item gets type 8, which bubbles to the parent as
  // "1:8". The old item has no parent, so its event stops there.
  const std::vector<std::string> expected = {"2:9", "3:8", "1:8"};
  EXPECT_EQ(g_GuiObjectTestLog, expected);
  g_GuiObjectTestLog.clear();
  // The event goes to the item passed in, not to the one the call is made on, and the result is
  // false because no handler on the way up returned true.
  EXPECT_FALSE(oldItem.SendData(&newItem, 5));
  EXPECT_EQ(g_GuiObjectTestLog, (std::vector<std::string>{"3:4", "1:4"}));
  // Unlinks the two before they go out of scope, so neither is destroyed while still joined.
  newItem.SetParent(nullptr);
}

TEST_F(GuiObjectTest, AFillParentItemTakesItsParentsSize) {
  Gui::BaseItemImpl parent(nullptr), child(nullptr);
  parent.SetSize(Gui::Point(40.0f, 20.0f));
  child.SetFlags(Gui::kBaseFlag_FillParent, 0);
  child.SetParent(&parent);
  EXPECT_EQ(child.GetSize(), Gui::Point(40.0f, 20.0f));
  QebAssertCapture capture;
  // An item must be detached with null before it is given a parent again; even the same parent is
  // reported.
  child.SetParent(&parent);
  EXPECT_TRUE(capture.HasExpression("(m_Parent == 0) || (Parent == 0)"));
  child.SetParent(nullptr);
}

TEST_F(GuiObjectTest, RenderRegistersVisibleEnabledItemsAsHitAreas) {
  Gui::BaseItemImpl item(nullptr);
  item.Render(Gui::Placement());
  EXPECT_TRUE(Gui::GetHitAreas().empty());
  item.SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled, 0);
  item.Render(Gui::Placement());
  ASSERT_EQ(Gui::GetHitAreas().size(), 1u);
  EXPECT_EQ(Gui::GetHitAreas()[0].pItem, &item);
  EXPECT_EQ(item.Submit(4, Gui::Placement()), 4);
  // The hit area list holds the item's address, so it is emptied while this local item still
  // exists.
  Gui::ClearHitAreas();
}

// Runs without the fixture, so it resets each table itself to start from index 0 and leave nothing
// behind.
TEST(GuiTypeLibTest, RegistrationsAreFoundLatestFirstAndTheTableIsBounded) {
  Gui::TypeLibReset();
  // The two factories behave alike and are told apart by address. The casts further down turn the
  // lambdas into function pointers that can be compared.
  auto factoryA = [](Gui::Data*) -> Gui::BaseItemImpl* { return nullptr; };
  auto factoryB = [](Gui::Data*) -> Gui::BaseItemImpl* { return nullptr; };
  QebAssertCapture capture;
  Gui::TypeLibAdd(Gui::Hash("X"), factoryA);
  // A second registration of an id is reported but still stored, and lookups then find the newer
  // one.
  Gui::TypeLibAdd(Gui::Hash("X"), factoryB);
  EXPECT_TRUE(capture.HasExpression("TypeLibImplFind(Id) == 0"));
  EXPECT_EQ(Gui::TypeLibImplFind(Gui::Hash("X")), static_cast<Gui::ItemFactory>(factoryB));
  // Both "X" entries count, so the loop starts at 2 and fills up to index 63. The value 1000 + i
  // therefore sits at index i.
  for (int32_t i = Gui::TypeLibCount(); i < Gui::kTypeRef_Limit; ++i)
    Gui::TypeLibAdd(Gui::Hash::FromValue(1000u + static_cast<uint32_t>(i)), factoryA);
  capture.Clear();
  Gui::TypeLibAdd(Gui::Hash("Full"), factoryA);
  EXPECT_TRUE(capture.HasExpression("g_Count != kTypeRef_Limit"));
  EXPECT_EQ(Gui::TypeLibImplFind(Gui::Hash("Full")), nullptr);
  EXPECT_EQ(Gui::TypeLibCount(), 64);
  // The last entry moves into a removed entry's place.
  EXPECT_EQ(Gui::TypeLibRemove(Gui::Hash::FromValue(1010u)), 10);
  EXPECT_EQ(Gui::TypeLibRemove(Gui::Hash::FromValue(1063u)), 10);
  EXPECT_EQ(Gui::TypeLibRemove(Gui::Hash("Missing")), -1);
  Gui::TypeLibReset();

  Gui::HookLibReset();
  auto handler = [](Gui::BaseItemImpl*, Gui::BaseEventImpl*) { return true; };
  Gui::HookLibAdd(Gui::Hash("H"), handler);
  EXPECT_EQ(Gui::HookLibImplFind(Gui::Hash("H")), static_cast<Gui::EventHandler>(handler));
  EXPECT_EQ(Gui::HookLibRemove(Gui::Hash("H")), 0);
  EXPECT_EQ(Gui::HookLibCount(), 0);
}

}  // namespace
