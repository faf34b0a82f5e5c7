// The user-content manager over the store layer's workshop: against a
// loopback store service of the test's own, offline, and with the service
// lost while a call waits.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "game/netplay/UGCDownloadHandler.h"
#include "game/netplay/UGCManager.h"
#include "game/netplay/UGCServiceStore.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "sys/store/SysStore.h"
#include "tests/game/netplay/UGCTestSupport.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StoreServiceProcess.h"

namespace fs = std::filesystem;

namespace {

class UGCServiceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = ugctest::MakeScratchFolders(m_Man, "ugc_service_");
  }
  // The stores are locals of the test bodies and are already destroyed here, so the manager's
  // pointer is cleared before the next use. The folder goes last, after the store layer has shut
  // down.
  void TearDown() override {
    m_Man.Reset();
    m_Man.SetStore(nullptr);
    sys::StoreShutdown();
    fs::remove_all(m_Root);
  }
  // Runs the store's callbacks and the manager's answers until the
  // condition holds.
  bool PumpUntil(const std::function<bool()>& done) {
    // Callbacks run before Update, so an answer that arrives in a round is applied in that same
    // round.
    return test_support::PumpUntil(done, [this] {
      sys::RunStoreCallbacks();
      m_Man.Update();
    });
  }
  static void WriteFile(const fs::path& path, const std::string& strBytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << strBytes;
  }

  fs::path m_Root;
  UGCManager m_Man;
  QebAssertCapture m_Asserts;
};

TEST_F(UGCServiceStoreTest, OfflineEveryCallIsAnsweredAtOnceAsNoConnection) {
  // The variable is set before StoreInit and names a socket in the scratch folder that nothing
  // listens on. Initialising still succeeds, only offline.
  const test_support::ScopedEnvironment socket("ZARNS_STORE_SOCKET", (m_Root / "none.sock").string());
  ASSERT_TRUE(sys::StoreInit());
  ASSERT_FALSE(sys::IsStoreOnline());
  UGCServiceStore store;
  m_Man.SetStore(&store);
  m_Man.EnumerateSubscribedItems();
  UGCDownloadHandler* pHandler = m_Man.AddDownload(42);
  // One Update is enough, because offline the answers are given during the calls themselves.
  m_Man.Update();
  EXPECT_TRUE(m_Man.HasEnumerationFailed());
  EXPECT_EQ(m_Man.GetStatus(), UGCManager::HandleError(UGCServiceStore::kResultNoConnection));
  EXPECT_EQ(pHandler->GetState(), UGCDownloadHandler::kState_Failed);
  EXPECT_EQ(store.GetWaitingCount(), 0u);
}

TEST_F(UGCServiceStoreTest, ASubscribedLandscapeIsInstalledAndACallWaitingWhenTheServiceIsLostFails) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const test_support::ScopedEnvironment socket("ZARNS_STORE_SOCKET", service.GetSocket());
  ASSERT_TRUE(sys::StoreInit());
  ASSERT_TRUE(sys::IsStoreOnline());
  const fs::path served(service.GetFolder());
  WriteFile(served / "workshop/7/item.txt", "title Seven\ntags Landscape\nupdated 1000\npackage seven.lnd\n");
  WriteFile(served / "workshop/7/seven.lnd", "HEAD1234body");
  // The list is stored under the user's id, which is read after StoreInit; hence the files are
  // written only now.
  WriteFile(served / "users" / std::to_string(sys::GetStoreUserId()) / "subscribed.txt", "7\n");
  UGCServiceStore store;
  m_Man.SetStore(&store);
  m_Man.EnumerateSubscribedItems();
  ASSERT_TRUE(PumpUntil([&] { return m_Man.IsSubscribedEvaluationComplete(); })) << service.GetLog();
  ASSERT_EQ(m_Man.GetDownloadHandlers().size(), 1u);
  EXPECT_EQ(m_Man.GetItemsToDownloadCount(), 1u);
  m_Man.StartAllDownloads();
  ASSERT_TRUE(PumpUntil([&] { return m_Man.AreAllItemsFinished(); })) << service.GetLog();
  EXPECT_FALSE(m_Man.AnyItemFailed());
  std::ifstream installed(m_Root / "root/SubscribedLandscapes/7.ugc", std::ios::binary);
  // The explicit length of 8 keeps the zero bytes, which would otherwise end the string. 1234 has
  // given way to the length of "Seven", 5, followed by the title itself.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(installed), {}), std::string("HEAD\x05\0\0\0", 8) + "Seven" + "body");

  // The service stops answering, a details request waits, and the service
  // goes: the request is answered as no connection.
  ASSERT_EQ(kill(service.GetPid(), SIGSTOP), 0);
  UGCDownloadHandler* pHandler = m_Man.AddDownload(7);
  EXPECT_EQ(store.GetWaitingCount(), 1u);
  // SIGKILL also ends a stopped process, and its end closes the connection. The waiting request
  // must then fail instead of staying in the store for good.
  ASSERT_EQ(kill(service.GetPid(), SIGKILL), 0);
  ASSERT_TRUE(PumpUntil([&] { return pHandler->GetState() == UGCDownloadHandler::kState_Failed; }));
  EXPECT_EQ(store.GetWaitingCount(), 0u);
  EXPECT_FALSE(sys::IsStoreOnline());
}

}  // namespace
