// Local accounts of the store service: a key's account keeps its user id
// across connections and service starts, nobody else logs on as it, and
// the accounts' file keeps digests only.
#include "tools/storeservice/StoreAccounts.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sys/store/SysStoreWire.h"
#include "tools/storeservice/StoreService.h"

namespace {

namespace fs = std::filesystem;
using tools::StoreAccounts;

const std::string kKeyA(64, 'a');
const std::string kKeyB = std::string(63, 'b') + "0";

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class StoreAccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = fs::temp_directory_path() / ("store_accounts_" + std::to_string(getpid()));
    fs::remove_all(m_Folder);
    fs::create_directories(m_Folder);
  }
  void TearDown() override { fs::remove_all(m_Folder); }
  StoreAccounts::LogFn Log() {
    return [this](const std::string& strLine) { m_strLog += strLine + "\n"; };
  }
  fs::path m_Folder;
  std::string m_strLog;
};

TEST_F(StoreAccountsTest, AnAccountKeepsItsIdInTheFolderAndTheFileHoldsNoKey) {
  {
    StoreAccounts accounts(Log());
    accounts.SetFolder(m_Folder.string());
    std::string strWhy;
    ASSERT_TRUE(accounts.Add(kKeyA, 0x0110000100000007ull, strWhy)) << strWhy;
    // Taken ids and keys, the id 0 and a key that is not one are refused.
    EXPECT_FALSE(accounts.Add(kKeyB, 0x0110000100000007ull, strWhy));
    EXPECT_FALSE(accounts.Add(kKeyA, 0x0110000100000008ull, strWhy));
    EXPECT_FALSE(accounts.Add(kKeyB, 0, strWhy));
    EXPECT_FALSE(accounts.Add(std::string(64, 'A'), 9, strWhy));
    EXPECT_EQ(accounts.GetCount(), 1u);
  }
  StoreAccounts again(Log());
  again.SetFolder(m_Folder.string());
  EXPECT_EQ(again.FindUser(kKeyA), 0x0110000100000007ull);
  EXPECT_TRUE(again.IsAccountUser(0x0110000100000007ull));
  EXPECT_EQ(again.FindUser(kKeyB), 0u);
  EXPECT_EQ(again.FindUser(""), 0u);

  const fs::path file = m_Folder / StoreAccounts::kFileName;
  const std::string strText = ReadWhole(file);
  EXPECT_EQ(strText.find(kKeyA), std::string::npos) << strText;
  EXPECT_EQ(strText.rfind("zarns store accounts 1\naccount 0110000100000007 ", 0), 0u) << strText;
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << std::oct << st.st_mode;
  EXPECT_EQ(m_strLog, "");
}

TEST_F(StoreAccountsTest, OnlyAWholeWellFormedListIsRead) {
  const std::string strDigest(64, 'c'), strOther(64, 'd');
  const std::string strGood = "zarns store accounts 1\naccount 0110000100000001 " + strDigest + "\n";
  std::map<std::string, uint64_t> accounts;
  std::string strWhy;
  ASSERT_TRUE(StoreAccounts::Parse(strGood, accounts, strWhy)) << strWhy;
  EXPECT_EQ(accounts.at(strDigest), 0x0110000100000001ull);
  EXPECT_EQ(StoreAccounts::Format(accounts), strGood);
  EXPECT_TRUE(StoreAccounts::Parse("zarns store accounts 1\n", accounts, strWhy));
  EXPECT_TRUE(accounts.empty());

  for (const std::string& strBad : {
           std::string(""),
           std::string("zarns store accounts 2\n"),
           strGood.substr(0, strGood.size() - 1),                                       // cut short
           "zarns store accounts 1\naccount 0000000000000000 " + strDigest + "\n",       // the id 0
           "zarns store accounts 1\naccount 0110000100000001 " + std::string(64, 'C') + "\n",
           "zarns store accounts 1\naccount 011000010000000g " + strDigest + "\n",
           "zarns store accounts 1\naccount 0110000100000001 " + strDigest + " x\n",
           strGood + "account 0110000100000001 " + strOther + "\n",                       // the id twice
           strGood + "account 0110000100000002 " + strDigest + "\n",                      // the digest twice
       }) {
    EXPECT_FALSE(StoreAccounts::Parse(strBad, accounts, strWhy)) << strBad;
    EXPECT_FALSE(strWhy.empty());
  }
}

TEST_F(StoreAccountsTest, ADamagedFileIsKeptAsideAndTheServiceStartsWithNoAccounts) {
  const fs::path file = m_Folder / StoreAccounts::kFileName;
  std::ofstream(file) << "zarns store accounts 1\naccount 01100001";
  StoreAccounts accounts(Log());
  accounts.SetFolder(m_Folder.string());
  EXPECT_EQ(accounts.GetCount(), 0u);
  EXPECT_NE(m_strLog.find("cannot be read"), std::string::npos) << m_strLog;
  EXPECT_EQ(ReadWhole(m_Folder / "accounts.txt.damaged"), "zarns store accounts 1\naccount 01100001");
  std::string strWhy;
  EXPECT_TRUE(accounts.Add(kKeyA, 5, strWhy)) << strWhy;
  EXPECT_TRUE(fs::exists(file));
}

// A service in this process, polled by the test, and clients on raw
// sockets: the order in which the service reads its clients is the test's.
class StoreLogonTest : public StoreAccountsTest {
 protected:
  void SetUp() override {
    StoreAccountsTest::SetUp();
    Start();
  }
  void TearDown() override {
    for (const int iSocket : m_Sockets) close(iSocket);
    m_pService.reset();
    StoreAccountsTest::TearDown();
  }
  void Start() {
    m_pService.reset();
    m_pService = std::make_unique<tools::StoreService>(Log());
    ASSERT_TRUE(m_pService->Listen((m_Folder / "store.sock").string())) << m_strLog;
  }
  // A connection the service has taken.
  int Connect() {
    sockaddr_un address;
    if (!sys::MakeStoreSocketAddress((m_Folder / "store.sock").string(), address)) return -1;
    const int iSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(iSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -1;
    m_Sockets.push_back(iSocket);
    m_pService->Poll(50);
    return iSocket;
  }
  void SendLogon(int iSocket, uint64_t uWanted, const std::string& strKey) {
    const std::vector<uint8_t> frame =
        sys::StoreWireWriter(sys::kStoreMsg_Logon).U64(uWanted).Text("Player").Text(strKey).Frame();
    ASSERT_EQ(send(iSocket, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
  }
  struct Ack {
    uint32_t uResult = 0;
    uint64_t uUser = 0;
    uint8_t uAccount = 0xFF;
  };
  // The answer to a logon sent before; uResult 0 when none came.
  Ack ReadAck(int iSocket) {
    Ack ack;
    sys::StoreFrameBuffer frames;
    for (int i = 0; i < 100; ++i) {
      m_pService->Poll(10);
      uint8_t buffer[4096];
      const ssize_t iRead = recv(iSocket, buffer, sizeof buffer, MSG_DONTWAIT);
      if (iRead > 0) frames.Append(buffer, static_cast<size_t>(iRead));
      std::vector<uint8_t> body;
      while (frames.Next(body) == sys::StoreFrameBuffer::kFrame) {
        sys::StoreWireReader in(body.data(), body.size());
        if (in.U8() != sys::kStoreMsg_LogonAck) continue;
        ack.uResult = in.U32();
        ack.uUser = in.U64();
        in.U32();
        ack.uAccount = in.U8();
        return ack;
      }
    }
    return ack;
  }
  Ack Logon(uint64_t uWanted, const std::string& strKey, int* piSocket = nullptr) {
    const int iSocket = Connect();
    EXPECT_GE(iSocket, 0);
    SendLogon(iSocket, uWanted, strKey);
    if (piSocket != nullptr) *piSocket = iSocket;
    return ReadAck(iSocket);
  }
  void Hang(int iSocket) {
    close(iSocket);
    std::erase(m_Sockets, iSocket);
    for (int i = 0; i < 5; ++i) m_pService->Poll(10);
  }

  std::unique_ptr<tools::StoreService> m_pService;
  std::vector<int> m_Sockets;
};

TEST_F(StoreLogonTest, AKeysAccountIsOneUserAtEveryLogonAndAfterTheServiceStartsAgain) {
  int iFirst = -1;
  const Ack first = Logon(0, kKeyA, &iFirst);
  ASSERT_EQ(first.uResult, 1u) << m_strLog;
  EXPECT_EQ(first.uUser, 0x0110000100000001ull);  // the first user of a new service
  EXPECT_EQ(first.uAccount, 1);
  Hang(iFirst);
  // A keyless client takes the next id; the account's comes back to it.
  EXPECT_EQ(Logon(0, "").uUser, 0x0110000100000002ull);
  int iSecond = -1;
  const Ack second = Logon(0, kKeyA, &iSecond);
  EXPECT_EQ(second.uUser, first.uUser);
  EXPECT_EQ(second.uAccount, 1);
  // Another key is another account, whatever it asks for.
  const Ack other = Logon(first.uUser, kKeyB);
  EXPECT_EQ(other.uResult, 1u);
  EXPECT_NE(other.uUser, first.uUser);
  EXPECT_EQ(other.uAccount, 1);
  EXPECT_NE(m_strLog.find("which is not free"), std::string::npos) << m_strLog;

  // The service stops and starts on the same folder: the accounts stay.
  for (const int iSocket : m_Sockets) close(iSocket);
  m_Sockets.clear();
  Start();
  const Ack keyless = Logon(0, "");
  EXPECT_NE(keyless.uUser, first.uUser);
  EXPECT_NE(keyless.uUser, other.uUser);
  EXPECT_EQ(keyless.uAccount, 0);
  EXPECT_EQ(Logon(0, kKeyB).uUser, other.uUser);
  EXPECT_EQ(Logon(0x0110000100000099ull, kKeyA).uUser, first.uUser);  // its own, not the one asked for
}

TEST_F(StoreLogonTest, NobodyElseLogsOnAsAnAccountsUser) {
  const Ack account = Logon(0x0110000100000050ull, kKeyA);  // a new account gets the free id it asks for
  ASSERT_EQ(account.uUser, 0x0110000100000050ull) << m_strLog;
  // Without the key: refused while it is on, and refused when it is not.
  EXPECT_EQ(Logon(account.uUser, "").uResult, 2u);
  for (const int iSocket : m_Sockets) close(iSocket);
  m_Sockets.clear();
  for (int i = 0; i < 5; ++i) m_pService->Poll(10);
  const Ack stranger = Logon(account.uUser, "");
  EXPECT_EQ(stranger.uResult, 3u);
  EXPECT_EQ(stranger.uUser, 0u);
  EXPECT_NE(m_strLog.find("is a local account's"), std::string::npos) << m_strLog;
  // A keyless client may still name an id no account holds.
  EXPECT_EQ(Logon(0x0110000100000060ull, "").uUser, 0x0110000100000060ull);
  // A key that is not 64 lower-case hex digits is a malformed logon.
  EXPECT_EQ(Logon(0, std::string(64, 'F')).uResult, 0u);
  EXPECT_NE(m_strLog.find("a malformed logon"), std::string::npos) << m_strLog;
}

TEST_F(StoreLogonTest, ASecondProgramOfAnAccountOnAlreadyIsAUserOfItsOwnAndOneThatHasGoneLetsItsIdGo) {
  int iFirst = -1;
  const Ack first = Logon(0, kKeyA, &iFirst);
  ASSERT_EQ(first.uResult, 1u);
  const Ack second = Logon(0, kKeyA);
  EXPECT_EQ(second.uResult, 1u);
  EXPECT_NE(second.uUser, first.uUser);
  EXPECT_EQ(second.uAccount, 0);
  EXPECT_NE(m_strLog.find("for this connection only: its local account's user"), std::string::npos) << m_strLog;

  // The program starts again at once: its new connection is read before
  // the old one's end, which is let go then.
  Hang(iFirst);
  const int iEarly = Connect();  // read first: the lower client number
  int iHolder = -1;
  ASSERT_EQ(Logon(0, kKeyA, &iHolder).uUser, first.uUser);
  close(iHolder);
  std::erase(m_Sockets, iHolder);
  SendLogon(iEarly, 0, kKeyA);
  const Ack again = ReadAck(iEarly);
  EXPECT_EQ(again.uUser, first.uUser) << m_strLog;
  EXPECT_EQ(again.uAccount, 1);
}

// The program that has gone sent a last request before it closed, and the
// service has read none of it when the program's next start logs on: the old
// connection is read to its end then, its request handled, and its account's
// id is free.
TEST_F(StoreLogonTest, AProgramThatWentWithARequestUnreadIsReadToItsEndAndLetsItsIdGo) {
  const int iEarly = Connect();
  int iHolder = -1;
  const Ack first = Logon(0, kKeyA, &iHolder);
  ASSERT_EQ(first.uResult, 1u) << m_strLog;
  const std::vector<uint8_t> create = sys::StoreWireWriter(sys::kStoreMsg_CreateLobby).U64(7).I32(2).I32(4).Frame();
  ASSERT_EQ(send(iHolder, create.data(), create.size(), MSG_NOSIGNAL), static_cast<ssize_t>(create.size()));
  close(iHolder);
  std::erase(m_Sockets, iHolder);
  SendLogon(iEarly, 0, kKeyA);
  const Ack again = ReadAck(iEarly);
  EXPECT_EQ(again.uUser, first.uUser) << m_strLog;
  EXPECT_EQ(again.uAccount, 1);
  char szOwner[32];
  std::snprintf(szOwner, sizeof szOwner, "owner 0x%016" PRIX64, first.uUser);
  const std::string strOwner = szOwner;
  const size_t uCreated = m_strLog.find("created; " + strOwner);
  ASSERT_NE(uCreated, std::string::npos) << m_strLog;  // the last request was handled, not lost
  EXPECT_NE(m_strLog.find("closed; " + strOwner, uCreated), std::string::npos) << m_strLog;
}

}  // namespace
