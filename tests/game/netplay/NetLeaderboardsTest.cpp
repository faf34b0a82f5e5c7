// The game's leaderboard client: its answers (from pages of a dictionary
// of its own), and its requests through the whole platform stack to a
// loopback store service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/app/GameState.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/Platform.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "tests/support/PlatformPump.h"
#include "tests/support/SourceData.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

using Boards = NetLeaderboards;

// Pages of the leaderboard forms, and an answer form with an error word.
class NetLeaderboardsAnswerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    const char* pszForms =
        "data_forms = { LeaderboardsEnumData = { Name = kClassId_String; }\n"
        "  LeaderboardColumn = { ColumnName = kClassId_String; Value = kClassId_Sint32; }\n"
        "  LeaderboardRow = { GamerCode = kClassId_Uint64; GamerName = kClassId_String; Rank = kClassId_Uint32;"
        " Columns = kClassId_Vector; }\n"
        "  PortalReadLeaderboardResults = { Leaderboard = kClassId_String; NumRows = kClassId_Uint32;"
        " TotalRows = kClassId_Uint32; Rows = kClassId_Vector; }\n"
        "  FailedAnswer = { Error = kClassId_Uint32; } }\n";
    QebPtr<QebScript::Datum> forms = QebScript::Datum::Parse("forms.txt", pszForms, pszForms + std::strlen(pszForms));
    ASSERT_TRUE(forms);
    m_Dict->ImportForms("Test", *forms);
    m_pBoards = Boards::GetInstance();
    m_pBoards->Reset();
  }
  void TearDown() override {
    m_pBoards->Reset();
    m_Dict.Reset();
    QebScript::Datum::ShutdownSystem();
  }
  QebPlatform::Docket Page(const char* pszForm) {
    QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form = m_Dict->SearchForm(QebPlatform::FieldKey(pszForm));
    EXPECT_TRUE(form) << pszForm;
    return QebPlatform::Docket(new QebPlatform::DataPageImpl(form.Get()));
  }
  QebPlatform::Docket Named(const char* pszName) {
    QebPlatform::Docket page = Page("LeaderboardsEnumData");
    page.SetString("Name", XtsString(pszName));
    return page;
  }
  // A results page of rows ranked from uFirst, with NumRows as given.
  QebPlatform::Docket Results(uint32_t uNumRows, uint32_t uRows, uint32_t uFirst = 1, bool bColumns = true) {
    std::vector<QebPlatform::Docket> rows;
    for (uint32_t i = 0; i < uRows; ++i) {
      QebPlatform::Docket row = Page("LeaderboardRow");
      row.SetUint64("GamerCode", 1000 + uFirst + i);
      row.SetString("GamerName", XtsString(("P" + std::to_string(uFirst + i)).c_str()));
      row.SetUint32("Rank", uFirst + i);
      if (bColumns) {
        QebPlatform::Docket column = Page("LeaderboardColumn");
        column.SetString("ColumnName", XtsString("Points"));
        column.SetSint32("Value", static_cast<int32_t>(10 * (uFirst + i)));
        row.SetVector("Columns", {column});
      }
      rows.push_back(row);
    }
    QebPlatform::Docket results = Page("PortalReadLeaderboardResults");
    results.SetUint32("NumRows", uNumRows);
    results.SetString("Leaderboard", XtsString("Ranked"));
    results.SetVector("Rows", rows);
    return results;
  }
  QebPlatform::Gopher Failed(QebPlatform::Result result, const std::vector<uint32_t>& errors) {
    QebPlatform::ImplPtr<QebPlatform::GopherImpl> gopher = new QebPlatform::GopherImpl(1);
    QebPlatform::DataVector answers;
    answers.SetCount(static_cast<uint32_t>(errors.size()));
    for (uint32_t i = 0; i < errors.size(); ++i) {
      QebPlatform::Docket answer = Page("FailedAnswer");
      answer.SetUint32("Error", errors[i]);
      answers.GetMutable(i) = QebPlatform::Object(answer.GetImpl());
    }
    gopher->Answer(result, answers);
    return QebPlatform::Gopher(gopher.Get());
  }

  QebPlatform::ImplPtr<QebPlatform::DataDictImpl> m_Dict = new QebPlatform::DataDictImpl;
  Boards* m_pBoards = nullptr;
};

TEST_F(NetLeaderboardsAnswerTest, EnumerationNamesRankedBoardsAndKeepsMonthlyTwinsOutOfTheOverallList) {
  EXPECT_FALSE(m_pBoards->HasBoard("Ranked"));  // not before the enumeration
  m_pBoards->TakeEnumeration({Named("Ranked"), Named("RankedXMonthly"), Named("Monthly"), Named("Mission9"),
                              Named("Mission9Monthly")});
  ASSERT_EQ(m_pBoards->GetBoards().size(), 5u);
  // "RankedXMonthly": a ranked twin, not in the overall list, the ranked board unchanged.
  EXPECT_EQ(m_pBoards->GetBoards()[1].strDisplayName, "**Ranked");
  EXPECT_STREQ(m_pBoards->GetRankedBoardName(), "Ranked");
  // "Monthly" (7 characters) is a board of its own.
  ASSERT_EQ(m_pBoards->GetBoardCount(), 3u);
  EXPECT_STREQ(m_pBoards->GetBoardName(0), "Ranked");
  EXPECT_STREQ(m_pBoards->GetBoardName(1), "Monthly");
  EXPECT_STREQ(m_pBoards->GetBoardName(2), "Mission9");
  EXPECT_EQ(m_pBoards->GetBoardName(3), nullptr);
  EXPECT_STREQ(m_pBoards->GetBoardDisplayName(0), "**Ranked");
  EXPECT_STREQ(m_pBoards->GetBoardDisplayName(2), "");  // no mission record of that name
  EXPECT_TRUE(m_pBoards->HasBoard("Mission9Monthly"));
  EXPECT_FALSE(m_pBoards->HasBoard("Mission8"));
  // The hash of the platform layer.
  EXPECT_EQ(m_pBoards->GetBoards()[0].uHash, Boards::Hash("Ranked"));
  uint32_t uHash = 5381;
  for (const char c : std::string("Ranked")) uHash = (uHash * 33u) ^ static_cast<uint8_t>(c);
  EXPECT_EQ(Boards::Hash("Ranked"), uHash);
  // The six views.
  EXPECT_EQ(Boards::GetViewCount(), 6u);
  EXPECT_STREQ(Boards::GetViewLabelKey(4), "FE.LeaderboardsMonthly.You");
  EXPECT_EQ(Boards::GetViewLabelKey(6), nullptr);
  EXPECT_TRUE(Boards::GetFilter(5)->bMonthly);
  EXPECT_STREQ(Boards::GetFilter(2)->pszText, "Friends");
}

TEST_F(NetLeaderboardsAnswerTest, ReadAnswersKeepAtMostAHundredRowsAndTheRowsThatAreThere) {
  QebAssertCapture asserts;
  // 60 + 60 rows: the first 100 are kept, with the report.
  m_pBoards->TakeRows({Results(60, 60, 1), Results(60, 60, 61)});
  EXPECT_EQ(m_pBoards->GetRowCount(), 100u);
  EXPECT_TRUE(asserts.HasExpression("Too many leaderboard entries!!"));
  EXPECT_EQ(m_pBoards->GetEntry(99)->iRank, 100);
  EXPECT_EQ(m_pBoards->GetEntry(99)->iScore, 1000);
  EXPECT_EQ(m_pBoards->GetEntry(100), nullptr);
  EXPECT_EQ(m_pBoards->FindRow(1050)->strName, "P50");
  EXPECT_EQ(m_pBoards->FindRow(1101), nullptr);
  // A count larger than the rows there are reads the rows there are; a row
  // without columns keeps -1.
  m_pBoards->SetEntries({});
  asserts.Clear();
  m_pBoards->TakeRows({Results(9, 2, 1), Results(1, 1, 3, false)});
  ASSERT_EQ(m_pBoards->GetRowCount(), 3u);
  EXPECT_EQ(m_pBoards->GetEntry(1)->iScore, 20);
  EXPECT_EQ(m_pBoards->GetEntry(2)->iScore, -1);
  EXPECT_TRUE(asserts.HasExpression("There should be at least one column here."));
  EXPECT_FALSE(asserts.HasExpression("Too many"));
  // A count below them reads that many.
  m_pBoards->SetEntries({});
  m_pBoards->TakeRows({Results(1, 5, 1)});
  EXPECT_EQ(m_pBoards->GetRowCount(), 1u);
}

TEST_F(NetLeaderboardsAnswerTest, ErrorsMapTheAnswersErrorWordAndEmptyTheRows) {
  struct Case {
    std::vector<uint32_t> errors;
    int32_t iCode;
  };
  const Case cases[] = {
      {{}, -3},
      {{QebPlatform::kResult_Supressed_Connect_Error_OffLine}, -3},
      {{QebPlatform::kResult_Supressed_Connect_Error_Restricted}, -4},
      {{QebPlatform::kResult_Supressed_Connect_Error_SignedOut}, -10},
      {{QebPlatform::kResult_Supressed_Connect_Error_NoOnlineAccount}, -11},
      {{QebPlatform::kResult_Supressed_Connect_Error_PatchNeeded}, -12},
      {{QebPlatform::kResult_Supressed_Connect_Error_BadRequest}, -3},
  };
  for (const Case& c : cases) EXPECT_EQ(Boards::ErrorOf(Failed(QebPlatform::kResult_Failure, c.errors)), c.iCode) << c.iCode;
  m_pBoards->SetEntries({{1, "Top", 900, 0xB0A7u, 7u}});
  m_pBoards->SetError(0);
  EXPECT_EQ(m_pBoards->GetRowCount(), 1u);
  m_pBoards->SetError(-4);
  EXPECT_EQ(m_pBoards->GetRowCount(), 0u);
  EXPECT_EQ(m_pBoards->GetLastError(), -4);
  EXPECT_FALSE(m_pBoards->HasAccess());
  // A board that was not enumerated: -7 and no rows, nothing sent.
  m_pBoards->SetLevelBoards({"Known"});
  m_pBoards->SetEntries({{1, "Top", 900, 0xB0A7u, 7u}});
  m_pBoards->WriteScore("Unknown", "Points", 3);  // without access: held for it
  EXPECT_EQ(m_pBoards->GetPendingWrite().strBoard, "Unknown");
}

// The refresh step over requests of the test's own: each page sent is
// recorded with its form, and its answer collector stays pending until
// the test answers it.
class NetLeaderboardsStepTest : public NetLeaderboardsAnswerTest {
 protected:
  struct Sent {
    std::string strForm;
    QebPlatform::ImplPtr<QebPlatform::GopherImpl> gopher;
  };
  void SetUp() override {
    NetLeaderboardsAnswerTest::SetUp();
    Restart();
  }
  // Back to the state of construction, sending through the test.
  void Restart() {
    m_pBoards->Reset();
    m_Sent.clear();
    m_bTaken = true;
    m_pBoards->SetSender([this](const char* pszForm, QebPlatform::Docket&) {
      if (!m_bTaken) return QebPlatform::Gopher();
      m_Sent.push_back({pszForm, new QebPlatform::GopherImpl(static_cast<uint32_t>(m_Sent.size() + 1))});
      return QebPlatform::Gopher(m_Sent.back().gopher.Get());
    });
  }
  // The forms sent so far, in order.
  std::vector<std::string> Forms() const {
    std::vector<std::string> forms;
    for (const Sent& sent : m_Sent) forms.push_back(sent.strForm);
    return forms;
  }
  // Answers the last request of that form.
  void Answer(const std::string& strForm, QebPlatform::Result result, const std::vector<QebPlatform::Docket>& pages) {
    for (auto it = m_Sent.rbegin(); it != m_Sent.rend(); ++it) {
      if (it->strForm != strForm) continue;
      QebPlatform::DataVector answers;
      answers.SetCount(static_cast<uint32_t>(pages.size()));
      for (uint32_t i = 0; i < pages.size(); ++i) answers.GetMutable(i) = QebPlatform::Object(pages[i].GetImpl());
      it->gopher->Answer(result, answers);
      return;
    }
    ADD_FAILURE() << "no " << strForm << " was sent";
  }
  QebPlatform::Docket ErrorPage(uint32_t uError) {
    QebPlatform::Docket page = Page("FailedAnswer");
    page.SetUint32("Error", uError);
    return page;
  }
  std::vector<QebPlatform::Docket> TheBoards() { return {Named("Ranked"), Named("RankedMonthly")}; }
  // Access granted and the boards listed, through the step.
  void GrantAccessAndList() {
    bool bWaiting = false;
    m_pBoards->ReadLeaderboard("Ranked", "All", 1, true, bWaiting);
    Answer("PortalLeaderboardsAccessReq", QebPlatform::kResult_Success, {});
    m_pBoards->Update();
    m_pBoards->RequestLeaderboardList();
    Answer("LeaderboardsEnumReq", QebPlatform::kResult_Success, TheBoards());
    m_pBoards->Update();
    ASSERT_TRUE(m_pBoards->HasAccess());
    ASSERT_TRUE(m_pBoards->IsEnumerated());
    ASSERT_TRUE(m_pBoards->IsIdle());
    m_Sent.clear();
  }

  std::vector<Sent> m_Sent;
  bool m_bTaken = true;  // whether the "platform" takes the requests
};

// A write that waits for access: kept while the answer is pending, sent
// again with its board, column and value once access is granted (here it
// then waits for the list, and goes out when the list is in), dropped when
// access is refused.
TEST_F(NetLeaderboardsStepTest, AWriteWaitingForAccessIsSentOnceAccessIsGrantedAndDroppedWhenRefused) {
  m_pBoards->WriteScore("Ranked", "Points", 250);
  EXPECT_EQ(m_pBoards->GetState(), Boards::kState_Access);
  for (int i = 0; i < 3; ++i) m_pBoards->Update();
  EXPECT_EQ(Forms(), std::vector<std::string>({"PortalLeaderboardsAccessReq"}));
  EXPECT_EQ(m_pBoards->GetState(), Boards::kState_Access);
  EXPECT_EQ(m_pBoards->GetPendingRequestWord(1), 1u);

  Answer("PortalLeaderboardsAccessReq", QebPlatform::kResult_Success, {});
  m_pBoards->Update();
  EXPECT_TRUE(m_pBoards->HasAccess());
  EXPECT_EQ(Forms(), std::vector<std::string>({"PortalLeaderboardsAccessReq", "LeaderboardsEnumReq"}));
  EXPECT_EQ(m_pBoards->GetState(), Boards::kState_Enumerating);
  Answer("LeaderboardsEnumReq", QebPlatform::kResult_Success, TheBoards());
  m_pBoards->Update();
  EXPECT_EQ(Forms().back(), "PortalWriteLeaderboard");
  EXPECT_EQ(m_pBoards->GetState(), Boards::kState_Writing);
  EXPECT_EQ(m_pBoards->GetPendingWrite().strBoard, "Ranked");
  EXPECT_EQ(m_pBoards->GetPendingWrite().strColumn, "Points");
  EXPECT_EQ(m_pBoards->GetPendingWrite().iValue, 250);

  // Refused: nothing is written, the refusal stays as the error.
  Restart();
  m_pBoards->WriteScore("Ranked", "Points", 250);
  Answer("PortalLeaderboardsAccessReq", QebPlatform::kResult_Failure,
         {ErrorPage(QebPlatform::kResult_Supressed_Connect_Error_Restricted)});
  m_pBoards->Update();
  m_pBoards->Update();
  EXPECT_EQ(Forms(), std::vector<std::string>({"PortalLeaderboardsAccessReq"}));
  EXPECT_TRUE(m_pBoards->IsIdle());
  EXPECT_FALSE(m_pBoards->HasAccess());
  EXPECT_EQ(m_pBoards->GetLastError(), Boards::kError_Restricted);
  EXPECT_EQ(m_pBoards->GetPendingRequestWord(1), 0u);
}

// An access answer is taken in every state, and leaves the state alone: a
// list asked for meanwhile is still followed up when access is refused.
TEST_F(NetLeaderboardsStepTest, AnAccessAnswerThatComesDuringTheListLeavesTheListsWaitAlone) {
  m_pBoards->WriteScore("Ranked", "Points", 5);
  m_pBoards->RequestLeaderboardList();  // the front end's
  EXPECT_EQ(m_pBoards->GetState(), Boards::kState_Enumerating);
  Answer("PortalLeaderboardsAccessReq", QebPlatform::kResult_Failure, {});
  m_pBoards->Update();
  EXPECT_EQ(m_pBoards->GetLastError(), Boards::kError_Failed);
  EXPECT_EQ(m_pBoards->GetState(), Boards::kState_Enumerating);
  Answer("LeaderboardsEnumReq", QebPlatform::kResult_Success, TheBoards());
  m_pBoards->Update();
  EXPECT_TRUE(m_pBoards->IsEnumerated());
  EXPECT_TRUE(m_pBoards->HasBoard("RankedMonthly"));
  EXPECT_TRUE(m_pBoards->IsIdle());
}

// A write and a read both waiting for the list: once it is in, the write
// is sent, then the read, whose answer is the one polled (the state ends
// at "read requested"). When the list fails instead, access is lost: the
// write asks for access again and waits for it, the read only asks and is
// not kept.
TEST_F(NetLeaderboardsStepTest, AListThatComesSendsTheWaitingWriteThenTheReadAndAFailedOneStartsOverAtAccess) {
  for (const bool bListFails : {false, true}) {
    SCOPED_TRACE(bListFails ? "the list fails" : "the list comes");
    Restart();
    bool bWaiting = false;
    m_pBoards->ReadLeaderboard("Ranked", "All", 1, true, bWaiting);
    Answer("PortalLeaderboardsAccessReq", QebPlatform::kResult_Success, {});
    m_pBoards->Update();
    ASSERT_TRUE(m_pBoards->HasAccess());
    m_Sent.clear();
    m_pBoards->WriteScore("Ranked", "Points", 70);
    m_pBoards->ReadLeaderboard("Ranked", "MyScore", 11, false, bWaiting);
    EXPECT_FALSE(bWaiting);
    EXPECT_EQ(m_pBoards->GetPendingRequestWord(0), 1u);
    EXPECT_EQ(m_pBoards->GetPendingRequestWord(1), 1u);
    m_pBoards->Update();  // the list is pending: nothing moves
    EXPECT_EQ(m_pBoards->GetState(), Boards::kState_Enumerating);
    const size_t uBefore = m_Sent.size();
    if (bListFails) {
      Answer("LeaderboardsEnumReq", QebPlatform::kResult_Failure,
             {ErrorPage(QebPlatform::kResult_Supressed_Connect_Error_SignedOut)});
    } else {
      Answer("LeaderboardsEnumReq", QebPlatform::kResult_Success, TheBoards());
    }
    m_pBoards->Update();
    const std::vector<std::string> forms = Forms();
    const std::vector<std::string> after(forms.begin() + static_cast<long>(uBefore), forms.end());
    if (bListFails) {
      EXPECT_EQ(after, std::vector<std::string>({"PortalLeaderboardsAccessReq"}));
      EXPECT_EQ(m_pBoards->GetState(), Boards::kState_Access);
      EXPECT_EQ(m_pBoards->GetPendingRequestWord(1), 1u);  // the write waits for access
      EXPECT_EQ(m_pBoards->GetPendingRequestWord(0), 0u);  // the read is lost
      EXPECT_EQ(m_pBoards->GetPreviousError(), Boards::kError_SignedOut);
    } else {
      EXPECT_EQ(after, std::vector<std::string>({"PortalWriteLeaderboard", "PortalReadLeaderboard"}));
      EXPECT_EQ(m_pBoards->GetState(), Boards::kState_Reading);
      EXPECT_EQ(m_pBoards->GetRequestedFilter(), "MyScore");
      EXPECT_EQ(m_pBoards->GetPendingRequestWord(1), 0u);
      Answer("PortalReadLeaderboard", QebPlatform::kResult_Success, {Results(2, 2)});
      m_pBoards->Update();
      EXPECT_TRUE(m_pBoards->IsIdle());
      EXPECT_EQ(m_pBoards->GetRowCount(), 2u);
    }
  }
}

// What each finished read and write leaves, and a request the platform
// did not take (which would otherwise be waited for for ever).
TEST_F(NetLeaderboardsStepTest, FinishedReadsAndWritesEndTheirStateAndAWriteThatSucceedsReachesTheTwin) {
  struct Case {
    const char* pszName;
    bool bRead;
    bool bTaken;
    QebPlatform::Result result;
    int32_t iError;           // the error afterwards
    size_t uSentAfterAnswer;  // requests sent when the answer is taken
  };
  const Case cases[] = {
      {"read, answered", true, true, QebPlatform::kResult_Success, 0, 0},
      {"read, failed", true, true, QebPlatform::kResult_Failure, Boards::kError_Failed, 0},
      {"read, not taken", true, false, QebPlatform::kResult_Success, Boards::kError_Failed, 0},
      {"write, answered: the twin is written", false, true, QebPlatform::kResult_Success, 0, 1},
      {"write, failed", false, true, QebPlatform::kResult_Failure, 0, 0},
      {"write, not taken", false, false, QebPlatform::kResult_Success, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    Restart();
    GrantAccessAndList();
    m_bTaken = c.bTaken;
    bool bWaiting = false;
    if (c.bRead)
      m_pBoards->ReadLeaderboard("Ranked", "All", 1, true, bWaiting);
    else
      m_pBoards->WriteScore("Ranked", "Points", 12);
    EXPECT_EQ(m_pBoards->GetState(), c.bRead ? Boards::kState_Reading : Boards::kState_Writing);
    EXPECT_EQ(m_pBoards->IsScoreOnItsWay(), !c.bRead);
    m_pBoards->Update();
    if (c.bTaken) {
      EXPECT_EQ(m_pBoards->GetState(), c.bRead ? Boards::kState_Reading : Boards::kState_Writing) << "pending";
      Answer(c.bRead ? "PortalReadLeaderboard" : "PortalWriteLeaderboard", c.result,
             c.bRead && c.result == QebPlatform::kResult_Success ? std::vector<QebPlatform::Docket>{Results(1, 1)}
                                                                 : std::vector<QebPlatform::Docket>{});
      m_Sent.clear();
      m_pBoards->Update();
    }
    EXPECT_TRUE(m_pBoards->IsIdle());
    EXPECT_EQ(m_pBoards->GetLastError(), c.iError);
    ASSERT_EQ(m_Sent.size(), c.uSentAfterAnswer);
    // The twin's write is on its way until its own answer comes, though no
    // state waits on it: the program's end waits for it.
    EXPECT_EQ(m_pBoards->IsScoreOnItsWay(), c.uSentAfterAnswer != 0);
    if (c.uSentAfterAnswer != 0) {
      EXPECT_EQ(m_Sent[0].strForm, "PortalWriteLeaderboard");
      EXPECT_EQ(m_pBoards->GetPendingWrite().strBoard, "RankedMonthly");
      EXPECT_EQ(m_pBoards->GetPendingWrite().iValue, 12);
      Answer("PortalWriteLeaderboard", QebPlatform::kResult_Success, {});
      m_pBoards->Update();
      EXPECT_FALSE(m_pBoards->IsScoreOnItsWay()) << "the twin's answer is in";
    }
    if (c.bRead) {
      EXPECT_EQ(m_pBoards->GetRowCount(), c.iError == 0 ? 1u : 0u);
    }
  }
}

// The whole stack: the game's pages go through the portal to the store
// target, whose leaderboard component talks to the store service.
class NetLeaderboardsStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Service.IsReady()) << m_Service.GetLog();
    const char* pszOld = std::getenv("ZARNS_STORE_SOCKET");
    if (pszOld != nullptr) m_strOldSocket = pszOld;
    setenv("ZARNS_STORE_SOCKET", m_Service.GetSocket().c_str(), 1);
    m_pFiles = QebGetDefaultFileSystem();
    if (m_pFiles) m_pFiles->AddRef();
    m_pRoot = XMultiStorage::Create();
    m_pRoot->AddStorage(m_pFiles);
    m_pRoot->AddAlias("bootScripts", (test_support::SourceDataFolder() + "/").c_str(), m_pFiles);
    QebSetDefaultFileSystem(m_pRoot.Get());
    GameState::GetInstance()->Reset();
    Boards::GetInstance()->Reset();
    Platform::Initialise();
    ASSERT_TRUE(PumpUntil([] { return Platform::GetPumpStep() == Platform::kStep_Watch; }));
  }
  void TearDown() override {
    Boards::GetInstance()->Reset();
    EXPECT_TRUE(test_support::ShutDownPlatform());
    GameState::GetInstance()->Reset();
    QebSetDefaultFileSystem(m_pFiles);
    if (m_pFiles) m_pFiles->Release();
    if (m_strOldSocket.empty())
      unsetenv("ZARNS_STORE_SOCKET");
    else
      setenv("ZARNS_STORE_SOCKET", m_strOldSocket.c_str(), 1);
  }
  // Pumps the platform and updates the client until the condition holds.
  static bool PumpUntil(const std::function<bool()>& condition) {
    return test_support::PumpUntil(condition, [] {
      Platform::Pump(false);
      Boards::GetInstance()->Update();
    });
  }

  test_support::StoreServiceProcess m_Service;
  std::string m_strOldSocket;
  IXStorage* m_pFiles = nullptr;
  QebPtr<XMultiStorage> m_pRoot;
};

TEST_F(NetLeaderboardsStackTest, AWriteReachesTheBoardAndItsTwinAndReadsWaitForAccessAndTheEnumeration) {
  Boards* pBoards = Boards::GetInstance();
  // A read before access only asks for access; it is not remembered.
  bool bWaiting = false;
  pBoards->ReadLeaderboard("Training1", "All", 1, true, bWaiting);
  EXPECT_TRUE(bWaiting);
  EXPECT_EQ(pBoards->GetState(), Boards::kState_Access);
  ASSERT_TRUE(PumpUntil([&] { return pBoards->IsIdle(); }));
  EXPECT_TRUE(pBoards->HasAccess());
  EXPECT_FALSE(pBoards->IsEnumerated());

  // A read with access but before the enumeration waits for it, and is
  // started when it ends: the board is empty.
  pBoards->ReadLeaderboard("Training1", "All", 1, true, bWaiting);
  EXPECT_FALSE(bWaiting);
  EXPECT_EQ(pBoards->GetState(), Boards::kState_Enumerating);
  EXPECT_EQ(pBoards->GetPendingRequestWord(0), 1u);
  ASSERT_TRUE(PumpUntil([&] { return pBoards->GetState() == Boards::kState_Reading; }));
  ASSERT_TRUE(PumpUntil([&] { return pBoards->IsIdle(); }));
  EXPECT_EQ(pBoards->GetRowCount(), 0u);
  EXPECT_EQ(pBoards->GetLastError(), 0);

  // The board and its monthly twin are written, the twin after the first.
  pBoards->WriteScore("Training1", "Time", 61250);
  EXPECT_EQ(pBoards->GetState(), Boards::kState_Writing);
  ASSERT_TRUE(m_Service.WaitForLog("61250 uploaded to leaderboard \"Training1\", rank 1", 10000) ||
              PumpUntil([&] { return m_Service.GetLog().find("61250 uploaded to leaderboard \"Training1\"") !=
                                     std::string::npos; }));
  ASSERT_TRUE(PumpUntil([&] {
    return m_Service.GetLog().find("61250 uploaded to leaderboard \"Training1Monthly_Monthly_") != std::string::npos;
  })) << m_Service.GetLog();
  EXPECT_TRUE(pBoards->IsEnumerated());
  EXPECT_EQ(pBoards->GetBoardCount(), 4u);  // Ranked and the three missions
  EXPECT_STREQ(pBoards->GetBoardDisplayName(1), "") << "no mission records are loaded here";

  // With access and the boards known, a read is sent at once.
  ASSERT_TRUE(PumpUntil([&] { return pBoards->IsIdle(); }));
  pBoards->ReadLeaderboard("Training1", "All", 1, true, bWaiting);
  EXPECT_FALSE(bWaiting);
  EXPECT_EQ(pBoards->GetState(), Boards::kState_Reading);
  ASSERT_TRUE(PumpUntil([&] { return pBoards->IsIdle(); }));
  ASSERT_EQ(pBoards->GetRowCount(), 1u);
  EXPECT_EQ(pBoards->GetEntry(0)->iRank, 1);
  EXPECT_EQ(pBoards->GetEntry(0)->iScore, 61250);
  EXPECT_EQ(pBoards->GetEntry(0)->strName, sys::GetStorePersonaName());
  EXPECT_EQ(pBoards->GetLastError(), 0);
  // A board that was not enumerated.
  pBoards->ReadLeaderboard("Nowhere", "All", 1, true, bWaiting);
  EXPECT_EQ(pBoards->GetLastError(), Boards::kError_UnknownBoard);
  EXPECT_EQ(pBoards->GetRowCount(), 0u);
  EXPECT_TRUE(pBoards->IsIdle());
}

// A write and a read that both wait for the list of boards: once the list
// is in, the step sends the write and then the read, whose request takes
// the shared handle; both waits are over, and the write reaches the board.
TEST_F(NetLeaderboardsStackTest, AWriteAndAReadWaitingForTheListAreBothSentTheWriteFirst) {
  Boards* pBoards = Boards::GetInstance();
  bool bWaiting = false;
  pBoards->ReadLeaderboard("Training1", "All", 1, true, bWaiting);  // access first
  ASSERT_TRUE(PumpUntil([&] { return pBoards->IsIdle(); }));
  ASSERT_TRUE(pBoards->HasAccess());
  ASSERT_FALSE(pBoards->IsEnumerated());
  pBoards->WriteScore("Training1", "Time", 47000);
  pBoards->ReadLeaderboard("Training1", "All", 1, true, bWaiting);
  EXPECT_FALSE(bWaiting);
  EXPECT_EQ(pBoards->GetState(), Boards::kState_Enumerating);
  EXPECT_EQ(pBoards->GetPendingRequestWord(0), 1u);
  EXPECT_EQ(pBoards->GetPendingRequestWord(1), 1u);
  ASSERT_TRUE(PumpUntil([&] { return pBoards->GetState() != Boards::kState_Enumerating; }));
  EXPECT_EQ(pBoards->GetState(), Boards::kState_Reading);
  EXPECT_EQ(pBoards->GetPendingRequestWord(1), 0u);
  EXPECT_TRUE(pBoards->IsEnumerated());
  ASSERT_TRUE(PumpUntil(
      [&] { return m_Service.GetLog().find("47000 uploaded to leaderboard \"Training1\"") != std::string::npos; }))
      << m_Service.GetLog();
  ASSERT_TRUE(PumpUntil([&] { return pBoards->IsIdle(); }));
  EXPECT_EQ(pBoards->GetReadBoard(), "Training1");
}

}  // namespace
