/*
 * Checks data pages, records whose typed fields are declared in script text, both through raw page
 * calls that return a Result and through Docket handles that answer true or false. The fixture
 * imports two forms before each test, and the tests build their pages from these by name. Revision
 * numbers show which calls count as a change, and reference counts show who still holds a shared
 * object. Output variables start with telltale values, so a getter that left them alone can be
 * told from one that wrote a default.
 */
#include <gtest/gtest.h>

#include <vector>

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XString.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"

namespace {

using namespace QebPlatform;

class QebPlatformDataPageTest : public QebPlatformTest::PlatformDataFixture {
 protected:
  void SetUp() override {
    PlatformDataFixture::SetUp();
    // LobbyAck names Lobby as its base, so its pages have the six Lobby fields as well as Result;
    // the tests of inherited access and of IsForm depend on that.
    Import("Matron",
           "data_forms = {\n"
           "  Lobby = { Slots = kClassId_Uint32; Port = kClassId_Uint16; Name = kClassId_String;"
           " Owner = kClassId_DataPage; Members = kClassId_Vector; Data = kClassId_Buffer; }\n"
           "  LobbyAck = Lobby { Result = kClassId_Sint32; }\n"
           "}\n");
  }
};

TEST_F(QebPlatformDataPageTest, ANewPageHoldsInitialValuesAndEverySetCountsOnce) {
  ImplPtr<DataPageImpl> page = NewPage("Lobby");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->GetRevision(), 1u);
  EXPECT_EQ(page->GetCode(), FieldKey("Lobby"));
  uint32_t uSlots = 7;
  XtsString name("x");
  // Starts out non-null, so the later check proves that GetPage succeeds on an unset page field
  // and overwrites the pointer with null.
  ImplPtr<DataPageImpl> owner = page.Get();
  EXPECT_EQ(page->Get("Slots", uSlots), kResult_Success);
  EXPECT_EQ(page->Get("Name", name), kResult_Success);
  EXPECT_EQ(page->GetPage("Owner", owner), kResult_Success);
  EXPECT_EQ(uSlots, 0u);
  EXPECT_EQ(name.GetLength(), 0u);
  EXPECT_FALSE(owner);

  EXPECT_EQ(page->Set("Slots", uint32_t{4}), kResult_Success);
  EXPECT_EQ(page->Set("Port", uint16_t{80}), kResult_Success);
  EXPECT_EQ(page->Set("Name", XtsString("Room")), kResult_Success);
  // A new page is at revision 1 and three successful sets bring it to 4. The two refused sets
  // below must leave it there.
  EXPECT_EQ(page->GetRevision(), 4u);
  EXPECT_EQ(page->Set("Slots", int32_t{4}), kResult_DataPage_InvalidType);
  EXPECT_EQ(page->Set("Nothing", uint32_t{4}), kResult_DataPage_InvalidName);
  EXPECT_EQ(page->GetRevision(), 4u);
  EXPECT_EQ(page->Get("Slots", uSlots), kResult_Success);
  EXPECT_EQ(uSlots, 4u);
}

TEST_F(QebPlatformDataPageTest, AccessChecksTheSizeBeforeTheType) {
  ImplPtr<DataPageImpl> page = NewPage("LobbyAck");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Set("Slots", uint32_t{9}), kResult_Success);
  Docket docket(page.Get());
  struct Row {
    const char* pszCase;
    Result result;
  };
  uint32_t uValue = 5;
  int32_t iValue = 5;
  uint64_t uWide = 5;
  // The getters run while this table is built, all on outputs holding 5, which the checks after
  // the loop expect unchanged.
  const Row kRows[] = {
      {"Uint32 getter, Uint16 field", page->Get("Port", uValue)},
      {"Sint32 getter, Uint32 field", page->Get("Slots", iValue)},
      {"Uint64 getter, Uint32 field", page->Get("Slots", uWide)},
      {"undeclared name", page->Get("Slot", uValue)},
  };
  // Port has 2 bytes and the getter wants 4, so the size fails first. Slots read as Sint32 has the
  // right 4 bytes and fails on type. Read as Uint64 both differ, and the size is what gets
  // reported.
  const Result kExpected[] = {kResult_DataPage_InvalidSize, kResult_DataPage_InvalidType,
                              kResult_DataPage_InvalidSize, kResult_DataPage_InvalidName};
  for (size_t i = 0; i < std::size(kRows); ++i) EXPECT_EQ(kRows[i].result, kExpected[i]) << kRows[i].pszCase;
  EXPECT_EQ(uValue, 5u);
  EXPECT_EQ(iValue, 5);
  EXPECT_EQ(uWide, 5u);
  EXPECT_FALSE(docket.GetUint32("Port", uValue));
  EXPECT_FALSE(docket.GetSint32("Slots", iValue));
  EXPECT_FALSE(docket.GetUint32("Slot", uValue));
  EXPECT_EQ(uValue, 5u);
  // Inherited fields are reached by name on a derived page.
  EXPECT_TRUE(docket.GetUint32("Slots", uValue));
  EXPECT_EQ(uValue, 9u);
  EXPECT_TRUE(docket.SetSint32("Result", -3));
  EXPECT_TRUE(page->IsForm(FieldKey("Lobby")));
  EXPECT_TRUE(page->IsForm(FieldKey("LobbyAck")));
  EXPECT_FALSE(page->IsForm(FieldKey("Other")));
  EXPECT_EQ(page->MustGetSint32(FieldKey("Result")), -3);
  // The Must variants return no result but assert on failure. The capture has to exist before the
  // call to record the expression; here a Uint64 is written to the 4-byte Slots.
  QebAssertCapture capture;
  page->MustSetUint64("Slots", 1);
  EXPECT_TRUE(capture.HasExpression("Res == kResult_Success"));
}

TEST_F(QebPlatformDataPageTest, StringsBuffersAndPagesAreShared) {
  ImplPtr<DataPageImpl> page = NewPage("Lobby");
  ImplPtr<DataPageImpl> inner = NewPage("Lobby");
  ASSERT_TRUE(page && inner);
  Docket docket(page.Get());
  XtsString name("Shared room");
  EXPECT_TRUE(docket.SetString("Name", name));
  XtsString back;
  EXPECT_TRUE(docket.GetString("Name", back));
  // Compares the pointers, not the characters: storing and reading a string shares its text.
  EXPECT_EQ(back.GetText(), name.GetText());  // one text block

  EXPECT_TRUE(docket.SetDocket("Owner", Docket(inner.Get())));
  // One reference is the test's own and one is the page's; the temporary Docket has already gone.
  EXPECT_EQ(inner->GetRefs(), 2u);
  Docket owner;
  EXPECT_TRUE(docket.GetDocket("Owner", owner));
  EXPECT_EQ(owner.GetImpl(), inner.Get());
  // Storing an empty docket clears the field. Reading it back still succeeds, but yields an empty
  // docket, which also drops the reference that owner held, so inner falls back to 1.
  EXPECT_TRUE(docket.SetDocket("Owner", Docket()));
  EXPECT_TRUE(docket.GetDocket("Owner", owner));
  EXPECT_FALSE(owner.IsValid());
  EXPECT_EQ(inner->GetRefs(), 1u);
  EXPECT_FALSE(docket.SetDocket("Name", Docket(inner.Get())));
}

TEST_F(QebPlatformDataPageTest, VectorsOfDockets) {
  ImplPtr<DataPageImpl> page = NewPage("Lobby");
  ImplPtr<DataPageImpl> member = NewPage("LobbyAck");
  Docket docket(page.Get());
  EXPECT_TRUE(docket.SetVector("Members", {Docket(member.Get()), Docket()}));
  const uint32_t uRevision = page->GetRevision();
  // Filled beforehand to show that GetVector replaces the contents: the result has 2 entries, not
  // 3.
  std::vector<Docket> list = {Docket(page.Get())};
  EXPECT_TRUE(docket.GetVector("Members", list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].GetImpl(), member.Get());
  EXPECT_FALSE(list[1].IsValid());
  // Reading a vector through the docket raises the revision, although nothing was stored.
  EXPECT_EQ(page->GetRevision(), uRevision + 1);
  EXPECT_FALSE(docket.GetVector("Name", list));
  // Unlike the scalar getters, a failed GetVector does not leave its output alone but empties it.
  EXPECT_TRUE(list.empty());

  XString dump = docket.Dump();
  EXPECT_NE(std::string(dump.c_str()).find("\t\t...Members[] =\n\t\t...{\n\t\t\t...[Debug Only] =\n"), std::string::npos)
      << dump.c_str();
  EXPECT_NE(std::string(dump.c_str()).find("\t\t\t...[null]\n\t\t...}\n"), std::string::npos) << dump.c_str();
}

TEST_F(QebPlatformDataPageTest, AnEmptyDocketAnswersFalseEverywhere) {
  Docket empty;
  bool b = true;
  uint32_t u = 3;
  XtsString text("keep");
  Docket nested;
  std::vector<Docket> list = {Docket()};
  EXPECT_FALSE(empty.GetBool("Slots", b));
  EXPECT_FALSE(empty.GetUint32("Slots", u));
  EXPECT_FALSE(empty.GetString("Name", text));
  EXPECT_FALSE(empty.GetDocket("Owner", nested));
  EXPECT_FALSE(empty.GetVector("Members", list));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(empty.SetUint32("Slots", 1));
  EXPECT_FALSE(empty.SetString("Name", "x"));
  EXPECT_FALSE(empty.SetVector("Members", {}));
  EXPECT_TRUE(b);
  EXPECT_EQ(u, 3u);
  EXPECT_STREQ(text.GetText(), "keep");
  EXPECT_EQ(empty.Dump().GetLength(), 0u);
  EXPECT_STREQ(empty.GetDebugName(), "");
}

using DataPageTestObject = QebPlatformTest::CountedObject;

TEST_F(QebPlatformDataPageTest, APageReleasesWhatItHolds) {
  int destroyed = 0;
  {
    ImplPtr<DataPageImpl> page = NewPage("Lobby");
    DataPageTestObject* pObject = new DataPageTestObject(destroyed);
    DataVector vector;
    vector.SetCount(2);
    vector.GetMutable(0) = Object(pObject);
    vector.GetMutable(1) = Object(new GamerImpl(nullptr, 5, "Gamer", nullptr));
    EXPECT_EQ(page->Set("Members", vector), kResult_Success);
    // Drops the local vector's share, so the count of 1 below can only be the page's.
    vector.Release();
    EXPECT_EQ(pObject->GetRefs(), 1u);  // the page's vector holds it
    const XString dump = Docket(page.Get()).Dump();
    // Objects that are not pages are dumped as the name of their class id.
    EXPECT_NE(std::string(dump.c_str()).find("\t\t\t...[kClassId_Object]\n\t\t\t...[kClassId_Gamer]\n"),
              std::string::npos)
        << dump.c_str();
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
