/*
 * Fills a dictionary of page forms from text declarations and checks finding, inheriting,
 * duplicating and removing them. Forms go in through Import under a group name, and are then found
 * by name or by FieldKey code, or removed singly or by group. QebAssertCapture catches the
 * assertions that bad input raises, so it has to exist before the call that fails. The last test
 * runs lookups and page reads on three threads while the main thread imports and removes another
 * group.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"

namespace {

using namespace QebPlatform;
using QebPlatformDataDictTest = QebPlatformTest::PlatformDataFixture;

TEST_F(QebPlatformDataDictTest, LookupsByNameAndCode) {
  Import("Matron", "data_forms = { PortalOpenReq = { Gophid = kClassId_Uint32; } PortalOpenAck = { } }");
  EXPECT_EQ(m_Dict->FindFormCode("PortalOpenReq"), FieldKey("PortalOpenReq"));
  EXPECT_EQ(m_Dict->GetFormCode("PortalOpenAck"), FieldKey("PortalOpenAck"));
  EXPECT_TRUE(m_Dict->GetForm(FieldKey("PortalOpenReq")));
  // Names match by exact case, and a miss gives code 0 without an assertion, unlike GetFormCode
  // and GetForm below.
  EXPECT_EQ(m_Dict->FindFormCode("portalopenreq"), 0u);
  EXPECT_FALSE(m_Dict->SearchForm(0));
  QebAssertCapture capture;
  EXPECT_EQ(m_Dict->GetFormCode("PortalKillReq"), 0u);
  EXPECT_TRUE(capture.HasExpression("Code != 0"));
  EXPECT_FALSE(m_Dict->GetForm(FieldKey("PortalKillReq")));
  EXPECT_TRUE(capture.HasExpression("Form != 0"));
}

TEST_F(QebPlatformDataDictTest, AMissingBaseIsReportedAndTheFormStandsAlone) {
  QebAssertCapture capture;
  // Child comes before Parent in the block, so its base is not in the dictionary yet when Child is
  // imported. Child is still added, with its own field only.
  Import("Applet", "data_forms = { Child = Parent { Own = kClassId_Uint8; } Parent = { } }");
  EXPECT_TRUE(capture.HasExpression("Inherit != 0"));
  ImplPtr<DataFormImpl> child = m_Dict->SearchForm(FieldKey("Child"));
  ASSERT_TRUE(child);
  EXPECT_EQ(child->GetInherit(), nullptr);
  EXPECT_EQ(child->GetCount(), 1u);
}

TEST_F(QebPlatformDataDictTest, ImportingTwiceKeepsTheFirstForms) {
  const char* kBlock = "data_forms = { Lobby = { Slots = kClassId_Uint32; } Game = Lobby { } }";
  Import("Bridge", kBlock);
  ImplPtr<DataFormImpl> first = m_Dict->SearchForm(FieldKey("Lobby"));
  QebAssertCapture capture;
  Import("Bridge", kBlock);
  EXPECT_TRUE(capture.HasExpression("SearchForm(DataForm->GetCode()) == 0"));
  // Two forms imported twice make 4: a duplicate is reported but still added behind the first, and
  // lookups keep finding the first.
  EXPECT_EQ(m_Dict->GetCount(), 4u);
  EXPECT_EQ(m_Dict->SearchForm(FieldKey("Lobby")), first.Get());
  // The second "Game" derives from the first "Lobby", found first.
  m_Dict->RemoveForm("Game");
  // RemoveForm took only the first Game, so this lookup now reaches the second one.
  EXPECT_EQ(m_Dict->SearchForm(FieldKey("Game"))->GetInherit(), first.Get());
  m_Dict->RemoveForms("Bridge");
  EXPECT_EQ(m_Dict->GetCount(), 0u);
  // A removed form lives on while it is used.
  EXPECT_EQ(first->GetRefs(), 1u);
}

TEST_F(QebPlatformDataDictTest, RemovingAGroupKeepsTheOthers) {
  Import("Matron", "data_forms = { MatronStopRst = { } }");
  Import("Bridge", "data_forms = { BridgeOpenReq = { } BridgeOpenAck = { } }");
  Import("Applet", "data_forms = { AppletMsg = { } }");
  Import("Bridge", "data_forms = { BridgeKillReq = { } }");
  Import("Portal", "data_forms = { PortalOpenReq = { } }");
  Import("Bridge", "data_forms = { BridgeStopRst = { } }");
  Import("bridge", "data_forms = { Lower = { } }");
  m_Dict->RemoveForms("Bridge");
  // Eight forms went in and the four of Bridge went out, though other groups lay between them.
  // Group names are case-sensitive too, so Lower in "bridge" stays.
  EXPECT_EQ(m_Dict->GetCount(), 4u);
  for (const char* pszName : {"MatronStopRst", "AppletMsg", "PortalOpenReq", "Lower"})
    EXPECT_NE(m_Dict->FindFormCode(pszName), 0u) << pszName;
  for (const char* pszName : {"BridgeOpenReq", "BridgeOpenAck", "BridgeKillReq", "BridgeStopRst"})
    EXPECT_EQ(m_Dict->FindFormCode(pszName), 0u) << pszName;
  m_Dict->RemoveForm("NotThere");
  EXPECT_EQ(m_Dict->GetCount(), 4u);
}

TEST_F(QebPlatformDataDictTest, ReadersLookUpWhileFormsAreImportedAndRemoved) {
  Import("Matron", "data_forms = { Steady = { Value = kClassId_Uint32; } }");
  // Parsed once up front, so the loop below repeats nothing but import and removal.
  QebPtr<QebScript::Datum> block = QebPlatformTest::ParseTree(
      "data_forms = { Churn = { A = kClassId_String; B = kClassId_Vector; } ChurnAck = Churn { C = kClassId_Uint8; } }");
  ASSERT_TRUE(block);
  // A page of the steady form, as a peer would send it.
  ImplPtr<DataPageImpl> page = NewPage("Steady");
  page->Set("Value", uint32_t{77});
  std::vector<uint8_t> bytes(13);
  {
    ImplPtr<DataBuffImpl> buff = new DataBuffImpl(nullptr);
    buff->Reset(bytes.data(), 13);
    ASSERT_TRUE(buff->WriteObject(page.Get()));
  }
  std::atomic<bool> bStop{false};
  std::atomic<uint32_t> uFailures{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t)
    readers.emplace_back([&] {
      ImplPtr<DataBuffImpl> buff = new DataBuffImpl(m_Dict.Get());
      while (!bStop.load()) {
        // Each round reads from its own copy through the thread's own buffer object, which leaves
        // the dictionary as the only thing under test that the threads share.
        std::vector<uint8_t> copy = bytes;
        buff->Reset(copy.data(), 13);
        ImplPtr<DataPageImpl> read;
        uint32_t uValue = 0;
        if (!ReadPage(*buff, read) || !read || read->Get("Value", uValue) != kResult_Success || uValue != 77)
          ++uFailures;
        m_Dict->SearchForm(FieldKey("Churn"));  // present or not, but never torn
      }
    });
  for (int i = 0; i < 300; ++i) {
    m_Dict->ImportForms("Bridge", *block);
    m_Dict->RemoveForms("Bridge");
  }
  // The readers loop until they see this flag, so it must be set before the joins or they would
  // never return.
  bStop = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(uFailures.load(), 0u);
  EXPECT_EQ(m_Dict->GetCount(), 1u);
}

}  // namespace
