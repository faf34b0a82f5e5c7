// The store target's leaderboard component: its requests, its operation
// slots and its score cache, offline and against a loopback store service.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformOnlineSteamLeaderboard.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"
#include "tests/support/SourceData.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

using namespace QebPlatform;
using Component = OnlineSteamLeaderboard;

// Three boards of each sort, one weekly and one monthly.
constexpr const char* kBoards =
    "LeaderboardInfo = {\n"
    "  LeaderboardIds = {\n"
    "    Low = { id = 11; sort = -1; displayType = \"Seconds\"; resetType = \"None\"; always = 0; }\n"
    "    High = { id = 12; sort = 1; displayType = \"Numeric\"; resetType = \"None\"; always = 0; }\n"
    "    Newest = { id = 13; sort = 0; displayType = \"Numeric\"; resetType = \"None\"; always = 1; }\n"
    "    Week = { id = 14; sort = 1; displayType = \"Numeric\"; resetType = \"Weekly\"; always = 0; }\n"
    "    Month = { id = 15; sort = 1; displayType = \"Numeric\"; resetType = \"Monthly\"; always = 0; }\n"
    "  }\n"
    "  ColumnsIds = { Points = -1; Kills = 0; Shots = 4; Bad = 5; }\n"
    "  Leaderboards = { Low = { Columns = { Points; Kills; Unknown; } } High = { Columns = { Points; } }\n"
    "    Newest = { Columns = { Points; } } Week = { Columns = { Points; } } Month = { Columns = { Points; } } }\n"
    "}\n";

// Gives each test a component wired to a small configuration, the shipped store forms and a switch
// that only collects pages. A test calls Start or StartOffline first, offers request pages through
// Write, Read or Offer, and looks at what was posted with Drain or, when store callbacks are
// needed, Settle. The return value of HandlePage only says whether the component took the page;
// the outcome arrives later as a GopherAnswer.
class QebPlatformOnlineSteamLeaderboardTest : public QebPlatformTest::PlatformDataFixture {
 protected:
  void SetUp() override {
    PlatformDataFixture::SetUp();
    // The socket variable belongs to the whole process, so its old value is kept for TearDown. An
    // empty m_strOldSocket stands for "was not set" and leads to unsetenv.
    const char* pszOld = std::getenv("ZARNS_STORE_SOCKET");
    if (pszOld != nullptr) m_strOldSocket = pszOld;
    // The shipped store forms, and the game's pages the component posts.
    std::ifstream file(test_support::SourceDataFolder() + "/PlatformStore.txt");
    std::stringstream text;
    text << file.rdbuf();
    m_Store = QebPlatformTest::ParseTree(text.str().c_str());
    ASSERT_TRUE(m_Store);
    QebScript::Datum* pTarget = Target();
    ASSERT_NE(pTarget, nullptr);
    // The component's pages are built from these forms, so they are imported before CommonImpl is
    // initialised with the dictionary. FindChild is dereferenced at once: the shipped file must
    // have a data_forms block.
    m_Dict->ImportForms("Steam", *pTarget->FindChild("data_forms"));
    Import("Applet",
           "data_forms = { AppletMsg = { Text = kClassId_String; }\n"
           "  DialogReq = AppletMsg { DialogCode = kClassId_Uint32; TitleIdent = kClassId_String;"
           " Highlight = kClassId_String; Pri = kClassId_Uint32; }\n"
           "  MainMenuReq = AppletMsg { } InGameMenuReq = AppletMsg { }\n"
           "  QebPlatformSaveReq = AppletMsg { GamerCode = kClassId_Uint64; }\n"
           "  DialogAck = { DialogCode = kClassId_Uint32; ButtonIdent = kClassId_String; }\n"
           "  GopherAnswer = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; Answer = kClassId_Vector; } }\n");
    // The two dialogs carry different titles, "Menu" and "Match", which is how the tests tell
    // which one was posted.
    m_Config = QebPlatformTest::ParseTree(
        (std::string("Target = {\n") + kBoards +
         "dialogs = { LeaderboardReadFailed = { TitleIdent = \"Menu\"; }\n"
         " LeaderboardReadInGameFailed = { TitleIdent = \"Match\"; } } }\n")
            .c_str());
    ASSERT_TRUE(m_Config);
    m_Codes = new CommonImpl;
    m_Codes->Initialise(m_Config.Get(), m_Dict.Get());
    m_Switch = new QebPlatformTest::PumplessSwitch(m_Config.Get(), m_Dict.Get());
  }
  void TearDown() override {
    // The component goes first, because it was initialised with plain pointers to the
    // configuration, the codes and the switch released below. The store is shut down only after
    // its user is gone.
    m_Component.reset();
    sys::StoreShutdown();
    if (m_strOldSocket.empty())
      unsetenv("ZARNS_STORE_SOCKET");
    else
      setenv("ZARNS_STORE_SOCKET", m_strOldSocket.c_str(), 1);
    m_Switch.Reset();
    m_Codes.Reset();
    m_Config.Release();
    m_Store.Release();
    PlatformDataFixture::TearDown();
  }
  // The shipped file's one top-level block (the tree's root).
  QebScript::Datum* Target() const { return m_Store.Get(); }
  // The store started on the socket (offline when nobody answers there),
  // and a new component.
  void Start(const std::string& strSocket) {
    // Set before StoreInit, so that the store starts with this test's socket. A path where nobody
    // listens still lets StoreInit succeed, but leaves the user not logged on.
    setenv("ZARNS_STORE_SOCKET", strSocket.c_str(), 1);
    sys::SetStoreSettings(sys::StoreSettings());
    ASSERT_TRUE(sys::StoreInit());
    m_Component = std::make_unique<Component>();
    m_Component->Initialise(m_Config.Get(), m_Codes.Get(), m_Switch.Get());
  }
  void StartOffline() { Start("/nonexistent-zarns-store/store.sock"); }
  std::vector<ImplPtr<DataPageImpl>> Drain() { return m_Switch->TakeAll(); }
  static std::string FormOf(const ImplPtr<DataPageImpl>& page) {
    // A page carries only the key of its form, so the name is found by comparing the keys of the
    // known forms. A form the component newly posts shows up as "?" until it is added here.
    for (const char* pszForm : {"GopherAnswer", "DialogReq", "QebPlatformSaveReq", "MainMenuReq", "InGameMenuReq"})
      if (page->GetCode() == FieldKey(pszForm)) return pszForm;
    return "?";
  }
  static std::vector<std::string> Forms(const std::vector<ImplPtr<DataPageImpl>>& pages) {
    std::vector<std::string> forms;
    for (const auto& page : pages) forms.push_back(FormOf(page));
    return forms;
  }
  static uint32_t ResultOf(const ImplPtr<DataPageImpl>& page) {
    // The preset value remains when the page has no Result field, so a missing result cannot be
    // mistaken for success or failure.
    uint32_t uResult = 0xDEAD;
    page->Get("Result", uResult);
    return uResult;
  }
  ImplPtr<DataPageImpl> Column(const char* pszName, int32_t iValue) {
    ImplPtr<DataPageImpl> column = NewPage("LeaderboardColumn");
    column->Set("ColumnName", XtsString(pszName));
    column->Set("Value", iValue);
    return column;
  }
  ImplPtr<DataPageImpl> WritePage(const char* pszBoard, std::vector<ImplPtr<DataPageImpl>> columns,
                                  uint32_t uGophid = 5) {
    ImplPtr<DataPageImpl> page = NewPage("PortalWriteLeaderboard");
    page->Set("Gophid", uGophid);
    page->Set("Leaderboard", XtsString(pszBoard));
    DataVector list;
    list.SetCount(static_cast<uint32_t>(columns.size()));
    // Each list entry is an Object with its own reference, so the columns stay alive in the page
    // after the vector passed in is gone.
    for (uint32_t i = 0; i < columns.size(); ++i) list.GetMutable(i) = Object(columns[i].Get());
    page->Set("Columns", list);
    return page;
  }
  bool Write(const char* pszBoard, int32_t iPoints, uint32_t uGophid = 5) {
    return m_Component->HandlePage(WritePage(pszBoard, {Column("Points", iPoints)}, uGophid).Get());
  }
  bool Read(const char* pszBoard, const char* pszFilter, uint32_t uStart = 1, bool bSuppress = false) {
    ImplPtr<DataPageImpl> page = NewPage("PortalReadLeaderboard");
    page->Set("Gophid", 9u);
    page->Set("Leaderboard", XtsString(pszBoard));
    page->Set("Filter", XtsString(pszFilter));
    page->Set("StartRank", uStart);
    // The field name is spelled as the form has it; correcting it here alone would no longer
    // address the same field.
    page->Set("SupressErrors", bSuppress);
    return m_Component->HandlePage(page.Get());
  }
  bool Offer(const char* pszForm, uint32_t uGophid = 3) {
    ImplPtr<DataPageImpl> page = NewPage(pszForm);
    page->Set("Gophid", uGophid);
    return m_Component->HandlePage(page.Get());
  }
  const uint8_t* Record(uint32_t uIndex) {
    uint32_t uSize = 0;
    const uint8_t* pCache = m_Component->GetCache(uSize);
    // Returns null past the end: with five boards, index 4 starts at byte 400 of 500, while index
    // 5 would start at 500. The pointer leads into the component's own cache, so later writes show
    // through it.
    return uIndex * Component::kRecordSize < uSize ? pCache + uIndex * Component::kRecordSize : nullptr;
  }
  static int32_t ScoreOf(const uint8_t* pRecord) {
    int32_t iScore = 0;
    // Copied byte by byte because the record is a plain byte array with no promise of alignment
    // for an int32_t.
    std::memcpy(&iScore, pRecord + 72, 4);  // little-endian machine
    return iScore;
  }
  // Updates and runs the store's callbacks until the component has no
  // operation left (5 s at most); the pages posted on the way.
  std::vector<ImplPtr<DataPageImpl>> Settle() {
    std::vector<ImplPtr<DataPageImpl>> pages;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Reaching the deadline is not reported here; the pages collected so far are returned, and the
    // caller's checks have to notice what is missing.
    while (std::chrono::steady_clock::now() < deadline) {
      // The order matters: callbacks deliver store answers, Update acts on them, and draining
      // comes before the busy check so that pages from the last pass are not lost.
      sys::RunStoreCallbacks();
      m_Component->Update();
      for (auto& page : Drain()) pages.push_back(page);
      // A dirty cache counts as work only while logged on. Offline its scores cannot be uploaded,
      // and waiting for them would use up the full five seconds.
      bool bBusy = m_Component->IsCacheDirty() && sys::IsStoreUserLoggedOn();
      for (uint32_t i = 0; i < Component::kSlots; ++i) bBusy = bBusy || m_Component->GetSlot(i).bInUse;
      if (!bBusy) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pages;
  }
  // The rows of a read answer: "rank name value...".
  static std::vector<std::string> Rows(const ImplPtr<DataPageImpl>& answer, std::string* pMessage = nullptr) {
    std::vector<std::string> rows;
    DataVector list;
    answer->Get("Answer", list);
    // A read answers with exactly one results page. Anything else gives a marker row, which fails
    // the caller's comparison with a readable text.
    if (list.GetCount() != 1) return {"no results page"};
    const DataPageImpl* pResults = static_cast<const DataPageImpl*>(list[0].GetImpl());
    XtsString message;
    // The caller's string is left alone when the page has no message, so a value from an earlier
    // read would remain in it.
    if (pMessage != nullptr && pResults->Get("MessageIdent", message) == kResult_Success) *pMessage = message.GetText();
    DataVector found;
    pResults->Get("Rows", found);
    for (uint32_t i = 0; i < found.GetCount(); ++i) {
      // The casts are unchecked: the helper relies on Rows and Columns holding nothing but data
      // pages.
      const DataPageImpl* pRow = static_cast<const DataPageImpl*>(found[i].GetImpl());
      uint32_t uRank = 0;
      XtsString name;
      DataVector columns;
      pRow->Get("Rank", uRank);
      pRow->Get("GamerName", name);
      pRow->Get("Columns", columns);
      std::string strRow = std::to_string(uRank) + " " + name.GetText();
      for (uint32_t c = 0; c < columns.GetCount(); ++c) {
        const DataPageImpl* pColumn = static_cast<const DataPageImpl*>(columns[c].GetImpl());
        XtsString column;
        int32_t iValue = 0;
        pColumn->Get("ColumnName", column);
        pColumn->Get("Value", iValue);
        strRow += std::string(" ") + column.GetText() + "=" + std::to_string(iValue);
      }
      rows.push_back(strRow);
    }
    return rows;
  }

  std::string m_strOldSocket;
  QebPtr<QebScript::Datum> m_Store;
  QebPtr<QebScript::Datum> m_Config;
  ImplPtr<CommonImpl> m_Codes;
  ImplPtr<QebPlatformTest::PumplessSwitch> m_Switch;
  // Created by Start, so it is null until a test has called Start or StartOffline.
  std::unique_ptr<Component> m_Component;
};

TEST(QebPlatformOnlineSteamLeaderboardNames, WeeklyAndMonthlyBoardsAreSearchedByTheirPeriod) {
  // Weeks are counted in steps of 604800 seconds from 1332633600: three steps and 5 seconds divide
  // to 3. One second before the start, the difference wraps to 4294967295, and dividing that by
  // 604800 gives 7101.
  EXPECT_EQ(Component::SearchName("B", "Weekly", 1332633600u + 604800u * 3u + 5u), "B_Weekly_3");
  // Before the first week the unsigned difference wraps.
  EXPECT_EQ(Component::SearchName("B", "Weekly", 1332633600u - 1u), "B_Weekly_7101");
  EXPECT_EQ(Component::SearchName("B", "Monthly", 1332633600u), "B_Monthly_2012_3");
  // The last second of 2023 in UTC still belongs to month 12, so months count from 1 and the
  // change falls exactly at midnight UTC.
  EXPECT_EQ(Component::SearchName("B", "Monthly", 1704067199u), "B_Monthly_2023_12");
  EXPECT_EQ(Component::SearchName("B", "None", 5u), "B");
  // Names are cut to 255 characters; 300 go in here.
  EXPECT_EQ(Component::SearchName(std::string(300, 'x'), "None", 5u).size(), 255u);
}

TEST_F(QebPlatformOnlineSteamLeaderboardTest, OfflineWritesFailAtOnceAndKeepTheBetterScoreByTheBoardsSort) {
  StartOffline();
  // A new cache: "EMPTY" and 666 in every record.
  uint32_t uSize = 0;
  m_Component->GetCache(uSize);
  // One record of 100 bytes per configured board, in the order of LeaderboardIds: Low is record 0
  // and Month is record 4.
  EXPECT_EQ(uSize, 5u * 100u);
  EXPECT_STREQ(reinterpret_cast<const char*>(Record(4) + 3), "EMPTY");
  EXPECT_EQ(ScoreOf(Record(4)), 666);
  // Byte 0 marks a score waiting for upload, so the placeholder 666 is never sent.
  EXPECT_EQ(Record(4)[0], 0);

  for (const char* pszBoard : {"Low", "High", "Newest"}) {
    // The same two scores in the same order on each board separate the sorts: Low ends at 50, High
    // and Newest at 70.
    for (const int32_t iScore : {50, 70}) {
      ASSERT_TRUE(Write(pszBoard, iScore));
      const auto pages = Drain();
      // The lower board keeps 50: a 70 after it changes nothing and is not saved.
      const bool bKept = std::strcmp(pszBoard, "Low") == 0 && iScore == 70;
      const std::vector<std::string> expected =
          bKept ? std::vector<std::string>{"GopherAnswer"}
                : std::vector<std::string>{"GopherAnswer", "QebPlatformSaveReq"};
      ASSERT_EQ(Forms(pages), expected) << pszBoard;
      if (bKept) continue;
      EXPECT_EQ(ResultOf(pages[0]), kResult_Failure);
      uint64_t uGamer = 1;
      pages[1]->Get("GamerCode", uGamer);
      // The variable was preset to 1, so the comparison also shows that the save request really
      // carries the gamer code of the store's user.
      EXPECT_EQ(uGamer, sys::GetStoreUserId());
    }
  }
  EXPECT_EQ(ScoreOf(Record(0)), 50);  // sort -1 keeps the lower
  EXPECT_EQ(ScoreOf(Record(1)), 70);  // sort 1 the higher
  EXPECT_EQ(ScoreOf(Record(2)), 70);  // any other sort the newest
  const uint8_t* pLow = Record(0);
  // The offsets in this block spell out the record layout: texts at 3, 35 and 51, the board id at
  // 68, the score at 72, five details at 76 and the sort at 96. Cache bytes are handed back
  // through RestoreCache, so moving a field would make previously kept bytes read wrongly.
  EXPECT_EQ(pLow[0], 1);
  EXPECT_EQ(pLow[2], 0);
  EXPECT_EQ(Record(2)[2], 1);  // "always" forces
  EXPECT_STREQ(reinterpret_cast<const char*>(pLow + 3), "Low");
  EXPECT_STREQ(reinterpret_cast<const char*>(pLow + 35), "Seconds");
  EXPECT_STREQ(reinterpret_cast<const char*>(pLow + 51), "None");
  // Only the lowest byte of the id is compared, which is enough for 11.
  EXPECT_EQ(pLow[68], 11);
  int32_t iSort = 0;
  std::memcpy(&iSort, pLow + 96, 4);
  EXPECT_EQ(iSort, -1);
  EXPECT_TRUE(m_Component->IsCacheDirty());
  // A worse score posts no save.
  ASSERT_TRUE(Write("Low", 60));
  EXPECT_EQ(Forms(Drain()), std::vector<std::string>{"GopherAnswer"});

  // Columns: the score and the details by "ColumnsIds"; a number of 5 or
  // more, and a name it lacks, are skipped.
  QebAssertCapture asserts;
  // Points maps to -1 and becomes the score; Kills and Shots go to details 0 and 4. Bad maps to 5,
  // one past the last detail, and asserts. Nope has no number and is dropped.
  ASSERT_TRUE(m_Component->HandlePage(
      WritePage("Week", {Column("Points", 9), Column("Kills", 3), Column("Shots", 4), Column("Bad", 99),
                         Column("Nope", 1)})
          .Get()));
  EXPECT_TRUE(asserts.HasExpression("columnID<kMAX_EXTRA_COLUMNS_USING"));
  const uint8_t* pWeek = Record(3);
  EXPECT_EQ(ScoreOf(pWeek), 9);
  int32_t details[5] = {};
  std::memcpy(details, pWeek + 76, sizeof details);
  EXPECT_EQ(details[0], 3);
  EXPECT_EQ(details[4], 4);
  // The three details that were not written must still be zero, so the skipped columns did not
  // spill into a neighbour.
  EXPECT_EQ(details[1] + details[2] + details[3], 0);
  Drain();
  // A board outside "LeaderboardIds" is refused, and nothing is cached.
  std::vector<uint8_t> before(Record(0), Record(0) + 500);
  ASSERT_TRUE(Write("Elsewhere", 1));
  const auto refused = Drain();
  ASSERT_EQ(Forms(refused), std::vector<std::string>{"GopherAnswer"});
  EXPECT_EQ(ResultOf(refused[0]), kResult_Failure);
  // Compares all 500 bytes, so a refused board may not disturb any record, not even a flag.
  EXPECT_EQ(std::vector<uint8_t>(Record(0), Record(0) + 500), before);
  // While in a lobby nothing is cached.
  m_Component->SetEnabled(false);
  // On this board 1000 would beat the cached 70, so finding 70 afterwards proves that caching was
  // off and not that the score lost.
  ASSERT_TRUE(Write("High", 1000));
  Drain();
  EXPECT_EQ(ScoreOf(Record(1)), 70);
}

TEST_F(QebPlatformOnlineSteamLeaderboardTest, OfflineRequestsFailAndAFullSetOfSlotsRefusesAReadWithItsDialog) {
  StartOffline();
  // Enumeration: one page per board, in order.
  ASSERT_TRUE(Offer("LeaderboardsEnumReq"));
  auto pages = Drain();
  // All boards come in a single answer page whose list holds one entry per board.
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(ResultOf(pages[0]), kResult_Success);
  DataVector names;
  pages[0]->Get("Answer", names);
  std::vector<std::string> listed;
  for (uint32_t i = 0; i < names.GetCount(); ++i) {
    XtsString name;
    static_cast<const DataPageImpl*>(names[i].GetImpl())->Get("Name", name);
    listed.push_back(name.GetText());
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"Low", "High", "Newest", "Week", "Month"}));
  // Access is refused while not logged on; the reset is answered.
  ASSERT_TRUE(Offer("PortalLeaderboardsAccessReq"));
  pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(ResultOf(pages[0]), kResult_Failure);
  ASSERT_TRUE(Offer("PortalReadLeaderboardRst"));
  EXPECT_EQ(ResultOf(Drain().at(0)), kResult_Success);

  // Three reads fill the slots; a fourth is refused at once with the menu dialog.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Read("High", "All"));
  // Nothing is answered yet: taking a read only fills a slot, and the work happens in later
  // updates.
  EXPECT_TRUE(Drain().empty());
  ASSERT_TRUE(Read("Low", "Friends"));
  pages = Drain();
  // The answer comes before the dialog, so the waiting gopher is already settled when the dialog
  // is shown.
  ASSERT_EQ(Forms(pages), (std::vector<std::string>{"GopherAnswer", "DialogReq"}));
  EXPECT_EQ(ResultOf(pages[0]), kResult_Failure);
  XtsString title;
  pages[1]->Get("TitleIdent", title);
  EXPECT_STREQ(title.GetText(), "Menu");
  EXPECT_EQ(m_Component->GetMenuDialogCode(), Component::kNoDialog);  // no code kept
  // "All" from rank 1 asks for ranks 1 to 100.
  EXPECT_EQ(m_Component->GetSlot(0).iRequestType, 0);
  // The end of the range is included, so 1 to 100 is a page of one hundred ranks.
  EXPECT_EQ(m_Component->GetSlot(0).iRangeStart, 1);
  EXPECT_EQ(m_Component->GetSlot(0).iRangeEnd, 100);

  // Offline the find has no call: each read fails in turn with the dialog;
  // in a match the in-game one, whose acknowledgement asks for the match's menu.
  QebAssertCapture asserts;
  ImplPtr<DataPageImpl> involved = NewPage("TargetUpdateInvolved");
  involved->Set("GamerCode", sys::GetStoreUserId() + 1);
  involved->Set("Involved", Component::kInvolvedSinglePlayerMatch);
  // HandlePage returns false for this page even when it uses the content, as the second offer
  // below shows; the return value therefore says nothing about whether the state changed.
  EXPECT_FALSE(m_Component->HandlePage(involved.Get()));
  EXPECT_EQ(m_Component->GetInvolved(), 0u);  // another gamer's
  involved->Set("GamerCode", sys::GetStoreUserId());
  EXPECT_FALSE(m_Component->HandlePage(involved.Get()));
  EXPECT_EQ(m_Component->GetInvolved(), Component::kInvolvedSinglePlayerMatch);
  pages = Settle();
  EXPECT_TRUE(asserts.HasExpression("steamAPICall!=0"));
  // The refused read's answer replaced theirs: only the dialogs come.
  ASSERT_EQ(Forms(pages), (std::vector<std::string>{"DialogReq", "DialogReq", "DialogReq"}));
  // The dialog is chosen when a read fails, not when it was requested: these reads were queued
  // before the match was reported, and they still get the match's title.
  pages[2]->Get("TitleIdent", title);
  EXPECT_STREQ(title.GetText(), "Match");
  const uint32_t uCode = m_Component->GetInGameDialogCode();
  ASSERT_NE(uCode, Component::kNoDialog);
  ImplPtr<DataPageImpl> ack = NewPage("DialogAck");
  // An acknowledgement with another code must be left alone and must not clear the code that is
  // being waited for.
  ack->Set("DialogCode", uCode + 100);
  EXPECT_FALSE(m_Component->HandlePage(ack.Get()));
  ack->Set("DialogCode", uCode);
  EXPECT_TRUE(m_Component->HandlePage(ack.Get()));
  EXPECT_EQ(Forms(Drain()), std::vector<std::string>{"InGameMenuReq"});
  EXPECT_EQ(m_Component->GetInGameDialogCode(), Component::kNoDialog);
  // The first acknowledgement cleared the stored code, so repeating it cannot ask for the menu a
  // second time.
  EXPECT_FALSE(m_Component->HandlePage(ack.Get()));
  // A suppressed read fails without a dialog.
  ASSERT_TRUE(Read("High", "MyScore", 1, true));
  // All slots were free again here; otherwise the read would have been refused at once instead of
  // failing through Settle.
  EXPECT_EQ(Forms(Settle()), std::vector<std::string>{"GopherAnswer"});
}

TEST_F(QebPlatformOnlineSteamLeaderboardTest, RestoringMoreThanTheCacheHoldsKeepsWhatFitsAndIsReported) {
  StartOffline();
  std::vector<uint8_t> bytes(700, 0);
  // Each byte holds its index modulo 256, so the expected content at any position can be worked
  // out: byte 609 is 97.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  QebAssertCapture asserts;
  m_Component->RestoreCache(bytes.data(), static_cast<uint32_t>(bytes.size()));
  EXPECT_TRUE(asserts.HasExpression("You probably need to wipe your save game?"));
  uint32_t uSize = 0;
  const uint8_t* pCache = m_Component->GetCache(uSize);
  // Of the 700 bytes offered, the first 500 are kept and the cache does not grow.
  ASSERT_EQ(uSize, 500u);
  EXPECT_EQ(std::vector<uint8_t>(pCache, pCache + uSize), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 500));
  EXPECT_TRUE(m_Component->IsCacheDirty());
  // A short one changes only its own bytes.
  asserts.Clear();
  m_Component->RestoreCache(bytes.data() + 600, 10);
  EXPECT_EQ(asserts.Count(), 0u);
  // Byte 9 changes from 9 to 97, taken from position 609, while byte 10 keeps its old value
  // because only ten bytes were restored.
  EXPECT_EQ(m_Component->GetCache(uSize)[9], bytes[609]);
  EXPECT_EQ(m_Component->GetCache(uSize)[10], bytes[10]);
}

TEST_F(QebPlatformOnlineSteamLeaderboardTest, OnlineWritesAndReadsReachTheServiceAndCachedScoresAreUploadedLater) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  // Offline first: the score waits in the cache.
  StartOffline();
  ASSERT_TRUE(Write("Low", 42));
  Drain();
  // A copy is needed because the component that owns these bytes is destroyed before the next one
  // restores them.
  const std::vector<uint8_t> cache(Record(0), Record(0) + 500);
  // Logged on again (as the layer does when the service answers): the
  // cached score is uploaded, and the cache saved.
  m_Component.reset();
  // The store has to be shut down and started again, since it was initialised with the socket
  // nobody listens on.
  sys::StoreShutdown();
  Start(service.GetSocket());
  ASSERT_TRUE(sys::IsStoreUserLoggedOn());
  m_Component->RestoreCache(cache.data(), static_cast<uint32_t>(cache.size()));
  auto pages = Settle();
  // There is no GopherAnswer: the request behind this score was answered as failed while offline,
  // and the later upload reports only through the saved cache.
  EXPECT_EQ(Forms(pages), std::vector<std::string>{"QebPlatformSaveReq"});
  EXPECT_FALSE(m_Component->IsCacheDirty());
  // The waiting mark is cleared, so the next update does not send the same score again.
  EXPECT_EQ(Record(0)[0], 0);

  // A write is answered from the upload, with the request in the answer.
  ASSERT_TRUE(Write("High", 77, 21));
  // Unlike the offline case, nothing is posted immediately; the answer waits for the service's
  // reply.
  EXPECT_TRUE(Drain().empty());
  pages = Settle();
  ASSERT_EQ(Forms(pages), std::vector<std::string>{"GopherAnswer"});
  EXPECT_EQ(ResultOf(pages[0]), kResult_Success);
  uint32_t uGophid = 0;
  pages[0]->Get("Gophid", uGophid);
  EXPECT_EQ(uGophid, 21u);

  // Reads: ranks 1 to 100, the columns of the board's list; a column name
  // without a number is not reported.
  ASSERT_TRUE(Read("Low", "All", 1));
  pages = Settle();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(ResultOf(pages[0]), kResult_Success);
  const std::string strName = sys::GetStorePersonaName();
  // Kills appears as 0 although it was never written, because the board's column list decides what
  // a row shows. Unknown is in that list too, but has no number and is left out.
  EXPECT_EQ(Rows(pages[0]), std::vector<std::string>{"1 " + strName + " Points=42 Kills=0"});
  // Another user on: one friend, who has not posted on the empty board.
  sys::StoreClient other;
  // This client speaks to the service directly and bypasses the component, which makes it a second
  // user from the component's point of view.
  ASSERT_TRUE(other.Connect(service.GetSocket(), 0, "Other", 5000));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The other user becomes known only through store callbacks, so they are pumped until one friend
  // is counted. Reading earlier would search an empty friends list.
  while (sys::GetStoreFriendCount(0xFFFF) != 1 && std::chrono::steady_clock::now() < deadline) {
    sys::RunStoreCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(Read("Newest", "Friends"));
  pages = Settle();
  ASSERT_EQ(pages.size(), 1u);
  std::string strMessage;
  EXPECT_TRUE(Rows(pages[0], &strMessage).empty());
  // Both reads of Newest return no rows, but the message depends on the filter: the friends list
  // says the player has not posted, while the full list says there are no scores.
  EXPECT_EQ(strMessage, "QebPlatform.EmptyLeaderboard.PlayerNotPosted");
  ASSERT_TRUE(Read("Newest", "All"));
  pages = Settle();
  Rows(pages.at(0), &strMessage);
  EXPECT_EQ(strMessage, "QebPlatform.EmptyLeaderboard.NoScores");
  // The weekly board is searched by its week.
  sys::SetStoreServerTime(1332633600u + 604800u * 3u + 5u);
  const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The new time also arrives by callback. It is set to 5 seconds into week 3, so a reported time
  // beyond the start of week 4 means the old clock is still in use.
  while (sys::GetStoreServerTime() > 1332633600u + 604800u * 4u && std::chrono::steady_clock::now() < later) {
    sys::RunStoreCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(Write("Week", 5));
  Settle();
  // Checked in the service's log because the name that was searched is visible there: the
  // component was asked for "Week" and has to find "Week_Weekly_3".
  EXPECT_TRUE(service.WaitForLog("5 uploaded to leaderboard \"Week_Weekly_3\", rank 1")) << service.GetLog();
}

TEST_F(QebPlatformOnlineSteamLeaderboardTest, AnUploadTheStoreDidNotTakeFailsAndItsScoreReturnsToItsOwnRecord) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  Start(service.GetSocket());
  ASSERT_TRUE(Write("Newest", 31));
  // Run until the upload is in flight, then answer it as the store does for a score it refused.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The answer can be forged only while the upload call is outstanding, because its call number is
  // needed below.
  while (m_Component->GetSlot(0).iState != 3 && std::chrono::steady_clock::now() < deadline) {
    sys::RunStoreCallbacks();
    m_Component->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(m_Component->GetSlot(0).iState, 3);
  sys::StoreEvent refused;
  refused.iId = sys::kStoreCallback_LeaderboardScoreUploaded;
  // The forged event carries the component's own outstanding call, so it is matched to slot 0 like
  // a real answer.
  refused.uCall = m_Component->GetCallInFlight(refused.iId);
  refused.uBoard = m_Component->GetSlot(0).uBoard;
  // A value of 0 tells the component that the score was not taken, even though the call itself
  // completed.
  refused.uValue = 0;
  Component::OnCallResult(m_Component.get(), refused.iId, &refused);
  auto pages = Drain();
  // The gopher learns of the failure first; then the cache, which now holds the score again, is
  // offered for saving.
  ASSERT_EQ(Forms(pages), (std::vector<std::string>{"GopherAnswer", "QebPlatformSaveReq"}));
  EXPECT_EQ(ResultOf(pages[0]), kResult_Failure);
  EXPECT_EQ(Record(2)[0], 1);
  // Newest is the third board, so its score belongs in record 2.
  EXPECT_EQ(ScoreOf(Record(2)), 31);
  EXPECT_FALSE(m_Component->GetSlot(0).bInUse);
  // The retry goes to the service; when it fails again (the store gone
  // before its find), the score is back in its own board's record.
  sys::RunStoreCallbacks();  // the real upload's answer finds no call waiting
  m_Component->Update();     // moves the cached score into a slot
  EXPECT_EQ(Record(2)[0], 0);
  // The slot remembers which record the score came from. Without that, a failed retry could not
  // put it back in the right place.
  EXPECT_EQ(m_Component->GetSlot(0).iCacheIndex, 2);
  // Takes the store away between filling the slot and its find, which makes the retry fail on the
  // component's side.
  sys::StoreShutdown();
  QebAssertCapture asserts;
  pages = Settle();
  // A retry from the cache has no gopher waiting for it, so its failure posts only the save.
  EXPECT_EQ(Forms(pages), std::vector<std::string>{"QebPlatformSaveReq"});
  EXPECT_EQ(Record(2)[0], 1);
  EXPECT_EQ(ScoreOf(Record(2)), 31);
  // No other record may be marked as waiting, which would be the sign of a score returned to the
  // wrong board.
  for (uint32_t i : {0u, 1u, 3u, 4u}) EXPECT_EQ(Record(i)[0], 0) << i;
}

TEST_F(QebPlatformOnlineSteamLeaderboardTest, AWriteWithNoFreeSlotFailsAtOnceAndItsScoreWaitsInTheCache) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  Start(service.GetSocket());
  ASSERT_TRUE(sys::IsStoreUserLoggedOn());
  // Nothing is updated between these reads and the write, so all three slots are still taken when
  // the score arrives.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Read("High", "All"));
  QebAssertCapture asserts;
  ASSERT_TRUE(Write("High", 99, 44));
  EXPECT_TRUE(asserts.HasExpression("nextLeaderBoardSlot>=0"));
  const auto pages = Drain();
  // Being logged on makes no difference without a slot: the write fails like an offline one and
  // its score is cached. A refused read posts a dialog here, a refused write does not.
  ASSERT_EQ(Forms(pages), (std::vector<std::string>{"GopherAnswer", "QebPlatformSaveReq"}));
  EXPECT_EQ(ResultOf(pages[0]), kResult_Failure);
  EXPECT_EQ(Record(1)[0], 1);
  EXPECT_EQ(ScoreOf(Record(1)), 99);
  // Once the reads are done the cached score goes up.
  Settle();
  EXPECT_TRUE(service.WaitForLog("99 uploaded to leaderboard \"High\"")) << service.GetLog();
}

TEST_F(QebPlatformOnlineSteamLeaderboardTest, TheShippedConfigurationListsEveryMissionBoardWithItsMonthlyTwin) {
  QebScript::Datum* pTarget = Target();
  StartOffline();
  // A second component beside the fixture's, initialised from the shipped file. As a local it is
  // destroyed before TearDown releases the objects it was given.
  Component shipped;
  shipped.Initialise(pTarget, m_Codes.Get(), m_Switch.Get());
  EXPECT_EQ(shipped.GetBoardCount(), 8);
  QebAssertCapture asserts;
  for (const char* pszBoard : {"Ranked", "RankedMonthly", "Training1", "Training1Monthly", "Campaign1",
                               "Campaign1Monthly", "Challenge1", "Challenge1Monthly"}) {
    ImplPtr<DataPageImpl> page = WritePage(pszBoard, {Column("Time", 1234)});
    ASSERT_TRUE(shipped.HandlePage(page.Get()));
  }
  // No assertion means that "Time" is a usable column for all eight boards.
  EXPECT_EQ(asserts.Count(), 0u);
  uint32_t uSize = 0;
  const uint8_t* pCache = shipped.GetCache(uSize);
  // The value sits at the score's place in each record, so the shipped file maps "Time" to the
  // score and not to a detail, and each board has a record of its own.
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(ScoreOf(pCache + i * 100), 1234) << i;
}

}  // namespace
