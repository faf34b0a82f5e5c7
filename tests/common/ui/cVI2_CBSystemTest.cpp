/*
 * Feeds callback databases to cVI2_CBSystem as JSON text and checks what comes back through its
 * look-ups, its registry and the lines it prints. Record() builds one entry, Load() hands the
 * assembled text to the database, and CountLines() searches the captured output. The registry
 * tests add the small functions below, whose call counters and return values show whether
 * registering a function also runs it. Records have to be loaded before question and monitor
 * functions are registered, because a callback the database does not hold is refused.
 */
#include "common/ui/cVI2_CBSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "VUZTestSupport.h"
#include "common/ui/cVI2_2DSystem.h"

namespace cVI2_CBSystemTestCases {

// Registered callbacks are plain function pointers and carry no state, so they count in globals.
// These outlive a single test; the registry test zeroes them before it registers anything.
int g_iStubCalls = 0;
int g_iMonitorCalls = 0;
// The returned value is what marks a function as a stub: registering it calls it once and prints a
// "Not Implemented" line.
int StubQuestion(int*, cVI2_RFlowQuestion*) {
  ++g_iStubCalls;
  return cVI2_CBRegistry::VI2CB_UNIMPLEMENTED;
}
// The two return values differ, so a linker that folds identical functions cannot give both the
// same address, which would make the pointer checks unable to tell them apart.
int WrittenQuestion(int*, cVI2_RFlowQuestion*) { return 5; }
int OtherQuestion(int*, cVI2_RFlowQuestion*) { return 6; }
// Returns an ordinary value, yet registering it still prints the stub warning: for a monitor the
// report does not depend on a call.
int Monitor(const XID&, cVI2_2DP*) {
  ++g_iMonitorCalls;
  return 1;
}
// Returns the stub value too, but a data field registers without any warning.
int Field(void*) { return cVI2_CBRegistry::VI2CB_UNIMPLEMENTED; }

class CVI2CBSystemTest : public ::testing::Test {
 protected:
  // Output is cleared again after Initialise, so the line counts in each test start from nothing
  // and include only what the test itself causes.
  void SetUp() override {
    cVI2_2DSystem::DestroyInstance();
    vuztest::OutputCapture::Clear();
    m_DB.Initialise({});  // no database file in the test's root
    vuztest::OutputCapture::Clear();
  }
  void TearDown() override { cVI2_2DSystem::DestroyInstance(); }
  bool Load(const std::string& strText) {
    return m_DB.LoadFromText(strText.data(), static_cast<uint32_t>(strText.size()), "callbacks.jsn");
  }
  // The name goes in unescaped, so it must hold no quote or backslash. Platform 2 is the one the
  // warnings print as [PC], and the same number is passed to FindByName.
  static std::string Record(uint32_t uIndex, uint32_t uGlobal, int32_t iType, const char* pszName) {
    return "{\"m_ID:Index\": " + std::to_string(uIndex) + ", \"m_GlobalID:Index\": " + std::to_string(uGlobal) +
           ", \"m_GlobalID:Type\": 11006, \"m_Platform\": 2, \"m_Type\": " + std::to_string(iType) +
           ", \"m_Category\": 3, \"m_Name\": \"" + pszName + "\"}";
  }
  // Counts matching lines, not matches, over everything captured since SetUp. Later checks in a
  // test therefore see the lines of earlier steps as well.
  static size_t CountLines(const std::string& strText) {
    const auto lines = vuztest::OutputCapture::Lines();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& s) {
      return s.find(strText) != std::string::npos;
    }));
  }
  // Declared before the database and so destroyed after it.
  vuztest::OutputCapture m_Output;
  cVI2_CBSystem m_DB;
};

// Five entries go in and two survive. FLOW has count 3, so CB_[2] is read and CB_[7] is not.
// MONITOR's huge count admits all its keys, yet index 10002 is dropped, and so is CB_[9] because
// its global index is 10002.
TEST_F(CVI2CBSystemTest, OnlyThePresentEntriesBelowTheCountBecomeRecords) {
  ASSERT_TRUE(Load("{\"system\": {\"version\": 1.0}, \"FLOW\": {\"count\": 3, \"CB_[2]\": " +
                   Record(2, 40, 1, "Main Menu") + ", \"CB_[7]\": " + Record(7, 41, 1, "Beyond") +
                   "}, \"MONITOR\": {\"count\": 4000000000, \"CB_[3]\": " + Record(3, 42, 4, "Watch") +
                   ", \"CB_[10002]\": " + Record(10002, 43, 4, "Too far") + ", \"CB_[9]\": " +
                   Record(9, 10002, 4, "Global too far") + "}}"));
  EXPECT_EQ(m_DB.CountRecords(), 2u);
  const cVI2_CBRecord* pRecord = m_DB.Find(XID(VI2CB_FLOW_QUESTION, 2));
  ASSERT_NE(pRecord, nullptr);
  EXPECT_STREQ(pRecord->m_Name.GetString(), "Main Menu");
  EXPECT_EQ(pRecord->m_GlobalID, XID(VI2CB_RUNTIMECALLBACK, 40));
  EXPECT_EQ(m_DB.FindByName(2, VI2_CBTYPE_FLOW, "Main Menu"), pRecord);
  EXPECT_NE(m_DB.Find(XID(VI2CB_MONITOR, 3)), nullptr);
  // Index 2 exists only as a flow question; the same index under another type finds nothing.
  EXPECT_EQ(m_DB.Find(XID(VI2CB_SCENE, 2)), nullptr);
  EXPECT_EQ(m_DB.Find(XID(0, 2)), nullptr);
}

TEST_F(CVI2CBSystemTest, ADuplicateGlobalIndexIsReportedAndKept) {
  ASSERT_TRUE(Load("{\"FLOW\": {\"count\": 3, \"CB_[1]\": " + Record(1, 5, 1, "A") + ", \"CB_[2]\": " +
                   Record(2, 5, 1, "B") + "}}"));
  EXPECT_EQ(CountLines("Duplicate Global Index for callback [5]"), 1u);
  EXPECT_EQ(m_DB.Find(XID(VI2CB_FLOW_QUESTION, 2))->m_GlobalID.GetIndex(), 5);
}

TEST_F(CVI2CBSystemTest, ABadFileLeavesTheLookUpsEmpty) {
  for (const char* pszText : {"", "{", "[1, 2]", "{\"FLOW\": 7}", "{\"FLOW\": {\"count\": \"x\", \"CB_[1]\": 3}}"}) {
    // The result is ignored here; what matters is that no record appears, whichever way the text
    // is malformed.
    Load(pszText);
    EXPECT_EQ(m_DB.Find(XID(VI2CB_FLOW_QUESTION, 1)), nullptr) << pszText;
  }
  // Text nested deeper than the reader goes is refused, not thrown.
  EXPECT_FALSE(Load("{\"FLOW\": " + std::string(300, '[')));
}

TEST_F(CVI2CBSystemTest, TheRegistryTriesEachFunctionOnceAndReportsStubs) {
  ASSERT_TRUE(Load("{\"FLOW\": {\"count\": 4, \"CB_[1]\": " + Record(1, 10, 1, "Stub") + ", \"CB_[2]\": " +
                   Record(2, 11, 1, "Written") + "}, \"MONITOR\": {\"count\": 2, \"CB_[1]\": " +
                   Record(1, 12, 4, "Watch") + "}}"));
  cVI2_CBRegistry& reg = m_DB.GetRegistry();
  g_iStubCalls = g_iMonitorCalls = 0;
  // The registry takes ids as signed 32-bit values, hence the casts from ToU32() throughout.
  const int32_t iStubID = static_cast<int32_t>(XID(VI2CB_FLOW_QUESTION, 1).ToU32());
  EXPECT_TRUE(reg.RegisterCallback(&StubQuestion, static_cast<int32_t>(XID(VI2CB_RUNTIMECALLBACK, 10).ToU32()),
                                   iStubID));
  EXPECT_EQ(g_iStubCalls, 1);
  EXPECT_EQ(CountLines("CALLBACK WARNING --> Not Implemented [PC][Flow][Stub]"), 1u);
  EXPECT_TRUE(reg.RegisterCallback(&WrittenQuestion, static_cast<int32_t>(XID(VI2CB_RUNTIMECALLBACK, 11).ToU32()),
                                   static_cast<int32_t>(XID(VI2CB_FLOW_QUESTION, 2).ToU32())));
  // Still the stub's single line: WrittenQuestion returned 5 and added none.
  EXPECT_EQ(CountLines("Not Implemented"), 1u);
  // A monitor is not tried, and is reported as a stub.
  EXPECT_TRUE(reg.RegisterCallback(&Monitor, static_cast<int32_t>(XID(VI2CB_RUNTIMECALLBACK, 12).ToU32()),
                                   static_cast<int32_t>(XID(VI2CB_MONITOR, 1).ToU32())));
  EXPECT_EQ(g_iMonitorCalls, 0);
  EXPECT_EQ(CountLines("CALLBACK WARNING --> Not Implemented [PC][Monitor][Watch]"), 1u);

  const cVI2_CBRecord* pWritten = m_DB.Find(XID(VI2CB_FLOW_QUESTION, 2));
  ASSERT_NE(pWritten, nullptr);
  EXPECT_EQ(reinterpret_cast<cVI2_CBFlowFn>(m_DB.GetFunction(*pWritten)), &WrittenQuestion);
  EXPECT_EQ(reg.GetCallback(XID(VI2CB_RUNTIMECALLBACK, 99)), nullptr);
  // A record's global index reserved but no function given: none.
  EXPECT_EQ(reg.GetCallback(XID(VI2CB_RUNTIMECALLBACK, 13)), nullptr);

  // A second function for an index that holds one is refused; the first stays.
  EXPECT_FALSE(reg.RegisterCallback(&OtherQuestion, static_cast<int32_t>(XID(VI2CB_RUNTIMECALLBACK, 11).ToU32()),
                                    static_cast<int32_t>(XID(VI2CB_FLOW_QUESTION, 2).ToU32())));
  EXPECT_EQ(CountLines("Already Exists"), 1u);
  EXPECT_EQ(reinterpret_cast<cVI2_CBFlowFn>(m_DB.GetFunction(*pWritten)), &WrittenQuestion);
  // A callback the database does not hold, or a zero global id: refused.
  EXPECT_FALSE(reg.RegisterCallback(&WrittenQuestion, static_cast<int32_t>(XID(VI2CB_RUNTIMECALLBACK, 20).ToU32()),
                                    static_cast<int32_t>(XID(VI2CB_FLOW_QUESTION, 3).ToU32())));
  // Count 4 would admit index 3, but the text has no CB_[3], so there is no record to attach to.
  EXPECT_EQ(CountLines("Cannot Find Dbase Callback"), 1u);
  EXPECT_FALSE(reg.RegisterCallback(&WrittenQuestion, 0, static_cast<int32_t>(XID(VI2CB_FLOW_QUESTION, 2).ToU32())));
}

// No database is loaded: a field is registered by its own id, with 0 as the callback id. Index 0
// is refused although index 7 of the same type is accepted.
TEST_F(CVI2CBSystemTest, DataFieldCallbacksRegisterSilentlyOnceEach) {
  cVI2_CBRegistry& reg = m_DB.GetRegistry();
  const int32_t iField = static_cast<int32_t>(XID(VI2CB_NDS_FIELD, 7).ToU32());
  EXPECT_TRUE(reg.RegisterCallback(&Field, iField, 0));
  EXPECT_TRUE(vuztest::OutputCapture::Lines().empty());
  EXPECT_FALSE(reg.RegisterCallback(&Field, iField, 0));
  EXPECT_EQ(CountLines("Problem Registering NDS Interface Callback"), 1u);
  EXPECT_FALSE(reg.RegisterCallback(&Field, static_cast<int32_t>(XID(VI2CB_NDS_FIELD, 0).ToU32()), 0));
  EXPECT_EQ(CountLines("Problem Registering NDS Primer Interface Callback [12002][0]"), 1u);
}

TEST_F(CVI2CBSystemTest, ASavedDatabaseReadsBackTheSame) {
  vuztest::ScratchDir dir("cbsystem");
  cVI2_CBRecord* pRecord = m_DB.CreateRecord(VI2_CBTYPE_SCENE, 0, 0);
  ASSERT_NE(pRecord, nullptr);
  pRecord->m_Name = "Lobby";
  pRecord->m_Description = "Shows the lobby";
  pRecord->m_bOwnFile = true;
  // Copied by value, since the load below rebuilds the records and pRecord should not be used
  // after it.
  const XID sceneID = pRecord->m_ID;
  ASSERT_NE(m_DB.CreateRecord(VI2_CBTYPE_ACTIVATOR, 4, 9), nullptr);
  EXPECT_EQ(m_DB.CreateRecord(VI2_CBTYPE_ACTIVATOR, 4, 10), nullptr);  // the slot holds one
  EXPECT_EQ(m_DB.CreateRecord(VI2_CBTYPE_UNKNOWN, 0, 0), nullptr);
  const std::string strPath = dir.Path("callbacks.jsn");
  ASSERT_TRUE(m_DB.Save(strPath.c_str()));
  const std::string strText = dir.Read("callbacks.jsn");
  ASSERT_TRUE(Load(strText));
  const cVI2_CBRecord* pLoaded = m_DB.Find(sceneID);
  ASSERT_NE(pLoaded, nullptr);
  EXPECT_STREQ(pLoaded->m_Description.GetString(), "Shows the lobby");
  EXPECT_TRUE(pLoaded->m_bOwnFile);
  EXPECT_NE(m_DB.Find(XID(VI2CB_ACTIVATOR, 4)), nullptr);
  // Two again, not four: loading does not add to the records already held.
  EXPECT_EQ(m_DB.CountRecords(), 2u);
}

}  // namespace cVI2_CBSystemTestCases
