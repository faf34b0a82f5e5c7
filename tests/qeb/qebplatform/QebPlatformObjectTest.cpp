/*
 * Checks the reference counting and the run-time class checks beneath the platform's handles. An
 * implementation object starts with no references; handles add and release them, and the release
 * that reaches zero destroys it. Typed handles such as Docket and Gamer accept a general Object
 * but keep it only when IsKindOf agrees, which follows the declared class ids and not the C++ base
 * classes. The name tables that turn class ids and microphone modes into text and back are checked
 * as well.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"

namespace {

using namespace QebPlatform;

using ObjectTestCounted = QebPlatformTest::CountedObject;

TEST(QebPlatformObjectTest, HandlesCountReferencesAndTheLastOneDestroys) {
  int destroyed = 0;
  ObjectTestCounted* pObject = new ObjectTestCounted(destroyed);
  // A new object belongs to nobody until the first handle takes it, so one that is never given to
  // a handle has to be destroyed by hand.
  EXPECT_EQ(pObject->GetRefs(), 0u);
  {
    Object first(pObject);
    EXPECT_EQ(pObject->GetRefs(), 1u);
    {
      Object second(first);
      EXPECT_EQ(pObject->GetRefs(), 2u);
      Object& alias = second;
      // The assignment must leave the count at 2: neither an extra reference nor a lost one may
      // result from source and target being the same handle.
      second = alias;  // self-assignment
      EXPECT_EQ(pObject->GetRefs(), 2u);
      EXPECT_EQ(second.GetImpl(), pObject);
    }
    EXPECT_EQ(pObject->GetRefs(), 1u);
    EXPECT_EQ(destroyed, 0);
    // A move hands over the existing reference, so the count stays at 1 and the old handle ends up
    // empty.
    Object moved(std::move(first));
    EXPECT_FALSE(first.IsValid());  // NOLINT: checking the moved-from handle
    EXPECT_EQ(pObject->GetRefs(), 1u);
  }
  EXPECT_EQ(destroyed, 1);
  Object empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.GetImpl(), nullptr);
}

TEST(QebPlatformObjectTest, ReleasingAnUnreferencedObjectIsReportedAndKeepsIt) {
  int destroyed = 0;
  ObjectTestCounted* pObject = new ObjectTestCounted(destroyed);
  QebAssertCapture capture;
  // With the count at 0 there is nothing to give back: the release asserts, and the count neither
  // wraps nor triggers destruction.
  pObject->Release();
  EXPECT_TRUE(capture.HasExpression("m_RefCount > 0"));
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(pObject->GetRefs(), 0u);
  // Destroy bypasses the count, which is how the object is freed here without ever having had a
  // handle.
  pObject->Destroy();
  EXPECT_EQ(destroyed, 1);
}

TEST(QebPlatformObjectTest, ExactlyOneReleaseDestroysUnderContention) {
  int destroyed = 0;
  ObjectTestCounted* pObject = new ObjectTestCounted(destroyed);
  // This reference is held across all the threads, so the count moves between 1 and 5 and cannot
  // reach zero inside the loops.
  pObject->AddRef();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([pObject] {
      for (int i = 0; i < 20000; ++i) {
        pObject->AddRef();
        pObject->Release();
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(pObject->GetRefs(), 1u);
  // Runs after the joins, so the plain int counter is written and read by one thread only.
  pObject->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST(QebPlatformObjectTest, TypedHandlesKeepOnlyTheirKind) {
  ImplPtr<DataFormImpl> form = new DataFormImpl(1, "Test");
  DataPageImpl* pPage = new DataPageImpl(form.Get());
  GamerImpl* pGamer = new GamerImpl(nullptr, 42, "Gamer", nullptr);
  const Object page(pPage);
  const Object gamer(pGamer);

  Docket docket;
  docket = page;
  EXPECT_EQ(docket.GetImpl(), pPage);
  // One reference belongs to the page handle and one to the docket.
  EXPECT_EQ(pPage->GetRefs(), 2u);
  docket = gamer;  // not a page: empty, and the page held before is released
  EXPECT_FALSE(docket.IsValid());
  EXPECT_EQ(pPage->GetRefs(), 1u);
  EXPECT_EQ(pGamer->GetRefs(), 1u);

  Gamer handle;
  handle = gamer;
  EXPECT_EQ(handle.GetCode(), 42u);
  handle = page;
  EXPECT_FALSE(handle.IsValid());
  EXPECT_EQ(pGamer->GetRefs(), 1u);

  // A file record derives from the page class but is not kind of page.
  const Object file(new FileDataImpl(form.Get()));
  docket = file;
  EXPECT_FALSE(docket.IsValid());
}

TEST(QebPlatformObjectTest, KindOfFollowsTheClassChain) {
  ImplPtr<DataFormImpl> form = new DataFormImpl(1, "Test");
  ImplPtr<DataBuffImpl> buff = new DataBuffImpl(nullptr);
  ImplPtr<DataSizeImpl> size = new DataSizeImpl(nullptr);
  ImplPtr<DataPageImpl> page = new DataPageImpl(form.Get());
  ImplPtr<FileDataImpl> file = new FileDataImpl(form.Get());
  ImplPtr<GamerImpl> gamer = new GamerImpl(nullptr, 1, "Gamer", nullptr);
  // Rows borrow plain pointers; the ImplPtr variables above keep the objects alive while the table
  // is used.
  struct Row {
    const ObjectImpl* pObject;
    ClassIdEnum eId;
    std::vector<ClassIdEnum> kinds;
  };
  const Row kRows[] = {
      {buff.Get(), kClassId_DataBuff, {kClassId_DataBuff, kClassId_DataSize, kClassId_Stream, kClassId_Object}},
      {size.Get(), kClassId_DataSize, {kClassId_DataSize, kClassId_Stream, kClassId_Object}},
      {page.Get(), kClassId_DataPage, {kClassId_DataPage, kClassId_Object}},
      {file.Get(), kClassId_FileData, {kClassId_FileData, kClassId_Object}},
      {form.Get(), kClassId_DataForm, {kClassId_DataForm, kClassId_Object}},
      {gamer.Get(), kClassId_Gamer, {kClassId_Gamer, kClassId_Object}},
  };
  for (const Row& row : kRows) {
    EXPECT_EQ(row.pObject->GetClassId(), row.eId);
    // Tries every id up to and including the limit, so kinds missing from a row must be denied as
    // firmly as the listed ones are confirmed. The file record, for example, must deny
    // kClassId_DataPage.
    for (int32_t id = 0; id <= kClassId_Limit; ++id) {
      bool bExpected = false;
      for (ClassIdEnum kind : row.kinds) bExpected |= kind == id;
      EXPECT_EQ(row.pObject->IsKindOf(static_cast<ClassIdEnum>(id)), bExpected)
          << GetClassIdName(row.eId) << " of " << id;
    }
  }
}

TEST(QebPlatformObjectTest, ClassIdAndMicModeNameTables) {
  EXPECT_STREQ(GetClassIdName(kClassId_Bool), "kClassId_Bool");
  EXPECT_STREQ(GetClassIdName(kClassId_DataBuff), "kClassId_DataBuff");
  EXPECT_STREQ(GetClassIdName(kClassId_Gamer), "kClassId_Gamer");
  EXPECT_STREQ(GetClassIdName(57), "[Invalid ClassIdEnum]");
  EXPECT_STREQ(GetClassIdName(23), "[Invalid ClassIdEnum]");
  EXPECT_STREQ(GetClassIdName(-1), "[Invalid ClassIdEnum]");
  EXPECT_STREQ(GetClassIdName(1000), "[Invalid ClassIdEnum]");
  struct Row {
    const char* pszName;
    ClassIdEnum eId;
  };
  // Parsing ignores case but wants the whole name: a missing prefix, a trailing blank or an empty
  // text gives kClassId_Limit, which serves as the "not found" value.
  const Row kRows[] = {{"KCLASSID_UINT32", kClassId_Uint32}, {"kclassid_string", kClassId_String},
                       {"Uint32", kClassId_Limit},           {"kClassId_DataPage", kClassId_DataPage},
                       {"kClassId_Gamer", kClassId_Gamer},   {"kClassId_Ticket", kClassId_Limit},
                       {"", kClassId_Limit},                 {"kClassId_Uint32 ", kClassId_Limit}};
  for (const Row& row : kRows) EXPECT_EQ(ParseClassId(row.pszName), row.eId) << row.pszName;
  // Ids without a name give a text starting with '[' and are skipped; every named id must survive
  // the trip to text and back.
  for (int32_t id = 0; id < kClassId_Limit; ++id)
    if (GetClassIdName(id)[0] == 'k') {
      EXPECT_EQ(ParseClassId(GetClassIdName(id)), id);
    }

  EXPECT_STREQ(GetMicModeName(kMicMode_PushToTalk), "kMicMode_PushToTalk");
  EXPECT_STREQ(GetMicModeName(6), "[Invalid MicModeEnum]");
  EXPECT_EQ(ParseMicMode("KMICMODE_ALWAYSOFF"), kMicMode_AlwaysOff);
  EXPECT_EQ(ParseMicMode("AlwaysOff"), kMicMode_Limit);
  QebAssertCapture capture;
  // A null name is reported once and then treated as an unknown one.
  EXPECT_EQ(ParseClassId(nullptr), kClassId_Limit);
  EXPECT_EQ(capture.Count(), 1u);
}

}  // namespace
