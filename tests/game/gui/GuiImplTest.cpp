/*
 * Checks the checked casts, two item factories and the teardown of the whole gui. The casts run
 * from a table of raw pointers, with a new assert capture for each row. The factories are called
 * directly with null, and the base item is also built through a data file and a lookup by name.
 * The teardown test fills the type and text libraries first, so that finding them empty afterwards
 * proves something, and keeps one capture open over both shutdown calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "GuiTestTexts.h"
#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiFlowItem.h"
#include "game/gui/GuiImpl.h"
#include "game/gui/GuiListItem.h"
#include "game/gui/GuiScreen.h"
#include "game/gui/GuiTestItem.h"
#include "game/gui/GuiTextItem.h"
#include "game/gui/GuiTextLibImpl.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// Order matters: entry i is compared with GetItemFactoryId(i). Too many names would not compile,
// but a missing one would leave a null, which hashes like the empty string.
const char* const kGuiImplTestKinds[Gui::kItemFactoryCount] = {
    "BaseItemImpl", "TextItemImpl", "IconItemImpl", "MeshItemImpl",  "ListItemImpl",
    "GridItemImpl", "FlowItemImpl", "FormItemImpl", "VideoItemImpl", "TextEditItemImpl"};

// Serves as an extra entry for the type library; the teardown test registers it but creates no
// item through it.
Gui::BaseItemImpl* GuiImplTestFactory(Gui::Data* pReader) { return Gui::CreateBaseItem(pReader); }

// Each cast hands back what it was given; only an object of another kind
// is reported, and null is never asked anything.
TEST(GuiImplTest, TheCheckedCastsHandBackTheObjectAndReportOnlyAnotherKind) {
  // These handles keep the items alive while the table below holds plain pointers to them.
  Gui::GridItem grid(new Gui::GridItemImpl(nullptr));
  // A list must not pass as a grid: its row expects a report, just as the text item's does.
  Gui::BaseItem list(new Gui::ListItemImpl(nullptr));
  Gui::TextItem text(new Gui::TextItemImpl(nullptr));
  Gui::TestItem test(new Gui::TestItemImpl(nullptr));
  struct Case {
    Gui::ObjectImpl* (*pfnCast)(Gui::ObjectImpl*);
    Gui::ObjectImpl* pObject;
    bool bReported;
  } const cases[] = {
      {&Gui::GridItemCast, grid.Get(), false}, {&Gui::GridItemCast, text.Get(), true},
      {&Gui::GridItemCast, list.Get(), true},  {&Gui::GridItemCast, nullptr, false},
      {&Gui::TestItemCast, test.Get(), false}, {&Gui::TestItemCast, grid.Get(), true},
      {&Gui::TestItemCast, nullptr, false},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    QebAssertCapture capture;
    // The pointer comes back unchanged even when the kind is wrong, so a caller can't detect a
    // mismatch by testing for null.
    EXPECT_EQ(cases[i].pfnCast(cases[i].pObject), cases[i].pObject) << i;
    // Stops the test on a wrong count, so that Records()[0] below is read only when there is a
    // record.
    ASSERT_EQ(capture.Count(), cases[i].bReported ? 1u : 0u) << i;
    if (cases[i].bReported) {
      EXPECT_NE(capture.Records()[0].strReport.find("(Item == 0) || Item->IsKindOf(type::g_TypeId)"),
                std::string::npos);
    }
  }
}

TEST(GuiImplTest, TheBaseItemFactoryBuildsFromADescriptionOrTheDefaults) {
  Gui::BaseItem plain(Gui::CreateBaseItem(nullptr));
  ASSERT_NE(plain.Get(), nullptr);
  EXPECT_EQ(plain->GetTypeId(), Gui::Hash("BaseItemImpl"));
  // 0x7FF sets all eleven bits of the mask.
  EXPECT_EQ(plain.GetUserMask(), 0x7FFu);
  // The flow item's factory in the same way.
  Gui::BaseItem flow(Gui::CreateFlowItem(nullptr));
  ASSERT_NE(flow.Get(), nullptr);
  EXPECT_EQ(flow->GetTypeId(), Gui::Hash("FlowItemImpl"));

  Gui::FoundationInit();
  Gui::DescriptionWriter writer(false);
  writer.ItemHeader(Gui::BaseItemImpl::g_TypeId, Gui::Hash(""), Gui::Hash("Made"), 0x7, 0x05, 3, 12.5f, 3.0f,
                    Gui::Hash(""));
  std::vector<uint8_t> file;
  std::string strWhy;
  // The block is stored under the hash of "Made", the same key that Create looks up below.
  ASSERT_TRUE(Gui::WriteDataFile({{Gui::Hash("Made").Value(), writer.Bytes()}}, 0, false, file, strWhy))
      << strWhy;
  ASSERT_TRUE(Gui::DataLib::LoadImage(file.data(), static_cast<uint32_t>(file.size()), "test"));
  Gui::BaseItem made;
  ASSERT_TRUE(made.Create(Gui::Hash("Made")));
  EXPECT_EQ(made->GetTypeId(), Gui::BaseItemImpl::g_TypeId);
  EXPECT_EQ(made.GetName(), Gui::Hash("Made"));
  EXPECT_EQ(made->GetFlags(), 0x7u);
  EXPECT_EQ(made.GetSize(), Gui::Point(12.5f, 3.0f));
  // Lets go of the item while the foundation is still up; otherwise this handle would hold it
  // until the end of the test, after the shutdown.
  made = Gui::BaseItem();
  Gui::FoundationShutdown();
}

// The core's start-up enters the ten kinds' factories in start-up order;
// the teardown removes them, empties the rest of the type library, and takes the screen,
// the core and the data and text libraries down. A second teardown, or one
// without a start-up, changes nothing and reports nothing.
TEST(GuiImplTest, TheTeardownEmptiesTheTypeLibraryAndTakesEveryPartDown) {
  QebAssertCapture capture;
  Gui::Init(Gui::InitParams());
  ASSERT_EQ(Gui::TypeLibCount(), 10);
  for (int32_t i = 0; i < Gui::kItemFactoryCount; ++i) {
    EXPECT_EQ(Gui::GetItemFactoryId(i), Gui::Hash(kGuiImplTestKinds[i])) << i;
    EXPECT_NE(Gui::TypeLibImplFind(Gui::GetItemFactoryId(i)), nullptr) << kGuiImplTestKinds[i];
  }
  // An eleventh entry that start-up did not make: a teardown that removed just its own ten kinds
  // would leave a count of 1, not 0.
  Gui::TypeLibAdd(Gui::Hash("SomeOtherItemImpl"), &GuiImplTestFactory);
  ASSERT_EQ(Gui::TypeLibCount(), 11);
  GuiTestTexts::Set("Key", "Text");
  // Shows that the key is found before the teardown, so the null afterwards is the teardown's
  // doing.
  ASSERT_NE(Gui::TextLibImpl::Lookup(Gui::Hash("Key")), nullptr);

  GuiImplShutdown();
  EXPECT_EQ(Gui::TypeLibCount(), 0);
  for (const char* pszKind : kGuiImplTestKinds) EXPECT_EQ(Gui::TypeLibImplFind(Gui::Hash(pszKind)), nullptr);
  EXPECT_FALSE(Gui::IsInited());
  EXPECT_FALSE(Gui::ScreenInited());
  EXPECT_FALSE(Gui::IsFoundationInited());
  EXPECT_FALSE(Gui::DataLib::IsLoaded());
  EXPECT_EQ(Gui::TextLibImpl::Lookup(Gui::Hash("Key")), nullptr);

  GuiImplShutdown();
  EXPECT_EQ(Gui::TypeLibCount(), 0);
  EXPECT_EQ(capture.Count(), 0u);
  GuiTestTexts::Clear();
}

}  // namespace
