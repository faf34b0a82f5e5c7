// The store layer's leaderboard calls against a loopback store service.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "tests/support/StoreClientAwait.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

// Runs leaderboard calls from real clients against a service process that each test starts for
// itself. Most tests use the client directly; the last goes through the store layer and its
// callbacks. The helpers make an asynchronous call look synchronous: they send a request, keep its
// call number, wait for the event carrying that number and reduce the result to a plain value.
// Boards belong to the service and are shared by its clients, so the order of uploads inside a
// test decides the ranks expected later.
class SysStoreLeaderboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_Service.IsReady()) << m_Service.GetLog(); }
  bool Connect(sys::StoreClient& client, const std::string& strName, uint64_t uUser) {
    return client.Connect(m_Service.GetSocket(), uUser, strName, 5000);
  }
  static bool Await(sys::StoreClient& client, int32_t iId, uint64_t uCall, sys::StoreEvent& found) {
    return test_support::AwaitStoreCall(client, iId, uCall, found);
  }
  // Keeps two kinds of failure apart: 0 is the service's own answer that there is no such board,
  // while all bits set means the request was not sent or no answer came. Sort 2 ranks higher
  // scores first, sort 1 lower ones.
  static uint64_t Find(sys::StoreClient& client, const std::string& strName, bool bCreate, int32_t iSort = 2) {
    sys::StoreEvent event;
    const uint64_t uCall = client.FindBoard(strName, bCreate, iSort, 1);
    if (uCall == 0 || !Await(client, sys::kStoreCallback_LeaderboardFindResult, uCall, event)) return ~0ull;
    return event.uBoard;
  }
  // True means the service accepted the upload, not that the stored score changed: a worse score
  // sent with method 1 still succeeds. False covers a refused call, a missing answer and a
  // rejected upload alike.
  static bool Upload(sys::StoreClient& client, uint64_t uBoard, int32_t iMethod, int32_t iScore,
                     std::vector<int32_t> details = {}) {
    sys::StoreEvent event;
    const uint64_t uCall =
        client.UploadScore(uBoard, iMethod, iScore, details.data(), static_cast<int32_t>(details.size()));
    return uCall != 0 && Await(client, sys::kStoreCallback_LeaderboardScoreUploaded, uCall, event) &&
           event.uValue == 1;
  }
  // "rank:user-name:score" of each downloaded entry.
  static std::vector<std::string> Download(sys::StoreClient& client, uint64_t uBoard, int32_t iType, int32_t iStart,
                                           int32_t iEnd) {
    sys::StoreEvent event;
    const uint64_t uCall = client.DownloadScores(uBoard, iType, iStart, iEnd);
    std::vector<std::string> rows;
    if (uCall == 0 || !Await(client, sys::kStoreCallback_LeaderboardScoresDownloaded, uCall, event)) {
      // A marker row keeps a lost answer from passing for an empty board.
      rows.push_back("no answer");
      return rows;
    }
    const std::vector<sys::StoreBoardEntry>* pEntries = client.FindDownload(uCall);
    // The event carries no entries, only their count, which for this kind of event is in uUser.
    // The entries themselves stay with the client under the call number.
    if (pEntries == nullptr || pEntries->size() != event.uUser) return {"entries lost"};
    for (const sys::StoreBoardEntry& entry : *pEntries)
      rows.push_back(std::to_string(entry.iGlobalRank) + ":" + entry.strName + ":" + std::to_string(entry.iScore));
    return rows;
  }
  test_support::StoreServiceProcess m_Service;
};

using Rows = std::vector<std::string>;

TEST_F(SysStoreLeaderboardTest, BoardsRankByTheirSortKeepTheBetterScoreAndAreKeptAcrossARestart) {
  sys::StoreClient ann, bob, cy;
  ASSERT_TRUE(Connect(ann, "Ann", 0x0110000100000011ull));
  ASSERT_TRUE(Connect(bob, "Bob", 0x0110000100000012ull));
  ASSERT_TRUE(Connect(cy, "Cy", 0x0110000100000013ull));
  EXPECT_EQ(Find(ann, "Ranked", false), 0u);  // not there, not created
  const uint64_t uPoints = Find(ann, "Ranked", true, 2);
  const uint64_t uTime = Find(ann, "Mission1", true, 1);
  ASSERT_NE(uPoints, 0u);
  ASSERT_NE(uTime, 0u);
  ASSERT_NE(uPoints, uTime);
  EXPECT_EQ(Find(bob, "Ranked", false), uPoints);  // one set of boards for every user

  // Descending: higher first; keep-best leaves a worse score alone, force replaces it.
  ASSERT_TRUE(Upload(ann, uPoints, 1, 10, {1, 2, 3, 4, 5}));
  ASSERT_TRUE(Upload(bob, uPoints, 1, 30));
  ASSERT_TRUE(Upload(cy, uPoints, 1, 20));
  // Method 1 keeps the better score, so Bob stays at 30 and first. The same 5 sent with method 2
  // below replaces it and drops him to third.
  ASSERT_TRUE(Upload(bob, uPoints, 1, 5));
  EXPECT_EQ(Download(ann, uPoints, 0, 1, 100), (Rows{"1:Bob:30", "2:Cy:20", "3:Ann:10"}));
  ASSERT_TRUE(Upload(bob, uPoints, 2, 5));
  EXPECT_EQ(Download(ann, uPoints, 0, 1, 100), (Rows{"1:Cy:20", "2:Ann:10", "3:Bob:5"}));
  // Type 0 takes ranks counted from 1 with both ends included, so 2 to 2 is one row.
  EXPECT_EQ(Download(ann, uPoints, 0, 2, 2), (Rows{"2:Ann:10"}));
  EXPECT_EQ(Download(ann, uPoints, 1, 0, 0), (Rows{"2:Ann:10"}));  // around the user
  // Type 1 takes offsets from the caller's own rank. Ann is second, so -50 to 50 reaches past both
  // ends of the board and gives just the three rows that exist.
  EXPECT_EQ(Download(ann, uPoints, 1, -50, 50), (Rows{"1:Cy:20", "2:Ann:10", "3:Bob:5"}));
  // Five uploads were made, but a user holds one entry per board.
  EXPECT_EQ(ann.FindBoardInfo(uPoints)->uEntries, 3u);
  const std::vector<sys::StoreBoardEntry>* pLast = nullptr;
  {
    // Asked for without the Download helper, whose rows leave out the details.
    const uint64_t uCall = ann.DownloadScores(uPoints, 1, 0, 0);
    sys::StoreEvent event;
    ASSERT_TRUE(Await(ann, sys::kStoreCallback_LeaderboardScoresDownloaded, uCall, event));
    pLast = ann.FindDownload(uCall);
    ASSERT_NE(pLast, nullptr);
    EXPECT_EQ((*pLast)[0].details, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  }
  // Ascending: lower first.
  ASSERT_TRUE(Upload(ann, uTime, 1, 90));
  // On an ascending board 95 is worse than 90, so Ann's 90 stays.
  ASSERT_TRUE(Upload(ann, uTime, 1, 95));
  ASSERT_TRUE(Upload(bob, uTime, 1, 60));
  EXPECT_EQ(Download(cy, uTime, 0, 1, 10), (Rows{"1:Bob:60", "2:Ann:90"}));
  EXPECT_EQ(Download(cy, uTime, 1, -5, 5), Rows{});  // Cy has no entry
  // An upload to no board fails; a bad download type is dropped.
  EXPECT_FALSE(Upload(ann, 999, 1, 1));
  EXPECT_FALSE(Upload(ann, uTime, 3, 1));
  EXPECT_EQ(ann.UploadScore(uTime, 1, 1, nullptr, 6), 0u);
  EXPECT_EQ(ann.FindBoard(std::string(129, 'x'), true, 1, 1), 0u);
  // The call's result is not awaited, because a dropped request brings no event; the service's log
  // is what shows the outcome.
  ann.DownloadScores(uTime, 7, 0, 0);
  EXPECT_TRUE(m_Service.WaitForLog("dropped a bad request: a malformed leaderboard download"));

  // The boards and the names outlive the service, and Bob's name is known
  // to a user who logs on after he left.
  bob.Close();
  ASSERT_TRUE(m_Service.Restart());
  sys::StoreClient dee;
  ASSERT_TRUE(Connect(dee, "Dee", 0x0110000100000014ull));
  // Looked up without creating, so a match proves the board was loaded again under its old number.
  EXPECT_EQ(Find(dee, "Mission1", false), uTime);
  EXPECT_EQ(Download(dee, uTime, 0, 1, 10), (Rows{"1:Bob:60", "2:Ann:90"}));
  EXPECT_EQ(dee.GetUserName(0x0110000100000012ull), "Bob");
  EXPECT_FALSE(std::filesystem::exists(m_Service.GetFolder() + "/leaderboards.txt.tmp"));
}

TEST_F(SysStoreLeaderboardTest, FriendsAreTheUserAndTheOtherUsersOnAndADamagedFileIsKeptAside) {
  sys::StoreClient ann, bob;
  ASSERT_TRUE(Connect(ann, "Ann", 0x0110000100000021ull));
  const uint64_t uBoard = Find(ann, "Ranked", true);
  ASSERT_TRUE(Upload(ann, uBoard, 1, 7));
  EXPECT_EQ(Download(ann, uBoard, 2, 0, 0), (Rows{"1:Ann:7"}));
  {
    sys::StoreClient gone;
    ASSERT_TRUE(Connect(gone, "Gone", 0x0110000100000023ull));
    ASSERT_TRUE(Upload(gone, uBoard, 1, 9));
  }
  ASSERT_TRUE(Connect(bob, "Bob", 0x0110000100000022ull));
  ASSERT_TRUE(Upload(bob, uBoard, 1, 3));
  // Gone's disconnect and Ann's download travel over separate connections, so nothing orders them.
  // The pause gives the service time to notice that Gone has left.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Type 2 filters the rows but keeps the global ranks: Gone's 9 still holds rank 1, so Ann and
  // Bob show as 2 and 3.
  EXPECT_EQ(Download(ann, uBoard, 2, 0, 0), (Rows{"2:Ann:7", "3:Bob:3"}));

  ann.Close();
  bob.Close();
  const std::string strFile = m_Service.GetFolder() + "/leaderboards.txt";
  std::ofstream(strFile, std::ios::trunc) << "zarns leaderboards 1\nentry 0x1 2 0\n";
  ASSERT_TRUE(m_Service.Restart());
  sys::StoreClient cy;
  ASSERT_TRUE(Connect(cy, "Cy", 0x0110000100000024ull));
  EXPECT_EQ(Find(cy, "Ranked", false), 0u);
  EXPECT_TRUE(m_Service.WaitForLog("the leaderboards file " + strFile + " is damaged (line 2: an entry before any board)"));
  EXPECT_TRUE(std::filesystem::exists(strFile + ".damaged"));
}

// The layer's own calls answer through its callbacks.
TEST_F(SysStoreLeaderboardTest, TheLayersCallsAnswerThroughCallbacks) {
  sys::StoreSettings settings;
  sys::SetStoreSettings(settings);
  const char* pszOld = std::getenv("ZARNS_STORE_SOCKET");
  // Copied, since the setenv below may invalidate the pointer getenv returned.
  const std::string strOld = pszOld != nullptr ? pszOld : "";
  setenv("ZARNS_STORE_SOCKET", m_Service.GetSocket().c_str(), 1);
  ASSERT_TRUE(sys::StoreInit());
  ASSERT_TRUE(sys::IsStoreOnline());
  struct Seen {
    std::vector<sys::StoreEvent> events;
  } seen;
  // Captures nothing, so the place to record events arrives through the context pointer.
  const auto Note = [](void* pContext, int32_t, const void* pData) {
    static_cast<Seen*>(pContext)->events.push_back(*static_cast<const sys::StoreEvent*>(pData));
  };
  std::vector<uint32_t> handles;
  for (int32_t iId : {sys::kStoreCallback_LeaderboardFindResult, sys::kStoreCallback_LeaderboardScoreUploaded,
                      sys::kStoreCallback_LeaderboardScoresDownloaded})
    handles.push_back(sys::RegisterStoreCallback(iId, &seen, Note));
  // Runs callbacks until an event of this kind is recorded, for up to 5 seconds. It searches from
  // the oldest event, so it suits one request of each kind; a second would get the first one's
  // event again.
  const auto Next = [&](int32_t iId) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      sys::RunStoreCallbacks();
      for (const sys::StoreEvent& event : seen.events)
        if (event.iId == iId) return event;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return sys::StoreEvent();
  };
  ASSERT_NE(sys::FindStoreLeaderboard("Board", true, 1, 2), 0u);
  const sys::StoreEvent found = Next(sys::kStoreCallback_LeaderboardFindResult);
  ASSERT_NE(found.uBoard, 0u);
  EXPECT_EQ(sys::GetStoreLeaderboardName(found.uBoard), "Board");
  const int32_t details[2] = {4, 5};
  ASSERT_NE(sys::UploadStoreLeaderboardScore(found.uBoard, 1, 42, details, 2), 0u);
  EXPECT_EQ(Next(sys::kStoreCallback_LeaderboardScoreUploaded).uValue, 1u);
  const uint64_t uCall = sys::DownloadStoreLeaderboardEntries(found.uBoard, 0, 1, 100);
  const sys::StoreEvent downloaded = Next(sys::kStoreCallback_LeaderboardScoresDownloaded);
  EXPECT_EQ(downloaded.uCall, uCall);
  EXPECT_EQ(downloaded.uUser, 1u);
  EXPECT_EQ(sys::GetStoreLeaderboardEntryCount(found.uBoard), 1);
  sys::StoreBoardEntry entry;
  ASSERT_TRUE(sys::GetStoreDownloadedLeaderboardEntry(uCall, 0, entry));
  EXPECT_EQ(entry.uUser, sys::GetStoreUserId());
  EXPECT_EQ(entry.iScore, 42);
  EXPECT_EQ(entry.details, (std::vector<int32_t>{4, 5}));
  // Indexes count from 0, so with one entry index 1 is already past the end.
  EXPECT_FALSE(sys::GetStoreDownloadedLeaderboardEntry(uCall, 1, entry));
  // The callbacks hold the address of the local seen, so they are removed before it goes out of
  // scope.
  for (uint32_t uHandle : handles) sys::UnregisterStoreCallback(uHandle);
  sys::StoreShutdown();
  if (strOld.empty()) unsetenv("ZARNS_STORE_SOCKET");
  else setenv("ZARNS_STORE_SOCKET", strOld.c_str(), 1);
  // Offline nothing is sent.
  EXPECT_EQ(sys::FindStoreLeaderboard("Board", true, 1, 2), 0u);
}

}  // namespace
