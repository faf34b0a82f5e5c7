// The store's cloud files: a client of a loopback store service of the
// test's own writes, reads, sizes, lists and deletes its user's files; the
// service keeps them in the user's own folder under a quota, and writes
// nothing for a name that is not plain or a part out of place. The store
// layer's remote storage goes to the service for the logged-on user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "sys/store/SysStoreCloud.h"
#include "sys/store/SysStoreRemote.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

namespace fs = std::filesystem;
constexpr uint64_t kCloudUser = 0x0110000100000051ull;
constexpr uint64_t kCloudOther = 0x0110000100000052ull;

std::vector<uint8_t> Pattern(size_t uSize, uint8_t uSeed) {
  std::vector<uint8_t> bytes(uSize);
  for (size_t i = 0; i < uSize; ++i) bytes[i] = static_cast<uint8_t>((i * 131 + uSeed) ^ (i >> 9));
  return bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class SysStoreCloudTest : public ::testing::Test {
 protected:
  explicit SysStoreCloudTest(std::vector<std::string> args = {})
      : m_Service(test_support::StoreServiceProcess::DefaultProgram(), std::move(args)) {}
  void SetUp() override {
    ASSERT_TRUE(m_Service.IsReady()) << m_Service.GetLog();
    ASSERT_TRUE(m_Client.Connect(m_Service.GetSocket(), kCloudUser, "Ann", 5000));
  }
  fs::path UserFolder(uint64_t uUser) const {
    return fs::path(m_Service.GetFolder()) / "users" / std::to_string(uUser) / "remote";
  }
  bool Write(const char* pszName, const std::vector<uint8_t>& bytes, std::string& strWhy) {
    return m_Client.CloudWrite(pszName, bytes.data(), bytes.size(), strWhy);
  }
  test_support::StoreServiceProcess m_Service;
  sys::StoreClient m_Client;
};

TEST_F(SysStoreCloudTest, FilesOfEverySizeReadBackByteForByteFromTheUsersOwnFolder) {
  // Empty, one byte, exactly a part, a part and one, several parts.
  const size_t sizes[] = {0, 1, sys::kStoreCloudPartMax, sys::kStoreCloudPartMax + 1, 5 * sys::kStoreCloudPartMax + 77};
  for (const size_t uSize : sizes) {
    SCOPED_TRACE(uSize);
    const std::string strName = "file" + std::to_string(uSize) + ".dat";
    const std::vector<uint8_t> bytes = Pattern(uSize, static_cast<uint8_t>(uSize));
    std::string strWhy;
    ASSERT_TRUE(Write(strName.c_str(), bytes, strWhy)) << strWhy;
    bool bExists = false;
    uint64_t uSizeSeen = 0;
    ASSERT_TRUE(m_Client.CloudStat(strName.c_str(), bExists, uSizeSeen, strWhy)) << strWhy;
    EXPECT_TRUE(bExists);
    EXPECT_EQ(uSizeSeen, uSize);
    std::vector<uint8_t> back;
    ASSERT_TRUE(m_Client.CloudRead(strName.c_str(), back, strWhy)) << strWhy;
    EXPECT_EQ(back, bytes);
    // On the service's disk, whole, in the user's folder.
    const std::string strDisk = ReadFile(UserFolder(kCloudUser) / strName);
    EXPECT_EQ(strDisk, std::string(bytes.begin(), bytes.end()));
  }
  // Replaced whole by a shorter file; no temporary stays.
  std::string strWhy;
  ASSERT_TRUE(Write("file1.dat", {'z'}, strWhy));
  std::vector<uint8_t> back;
  ASSERT_TRUE(m_Client.CloudRead("file1.dat", back, strWhy));
  EXPECT_EQ(back, std::vector<uint8_t>{'z'});
  size_t uFiles = 0;
  for (const auto& entry : fs::directory_iterator(UserFolder(kCloudUser))) {
    EXPECT_EQ(entry.path().extension(), ".dat") << entry.path();
    ++uFiles;
  }
  EXPECT_EQ(uFiles, std::size(sizes));
  // A missing file: stat answers "not there", a read fails and says so.
  bool bExists = true;
  uint64_t uSize = 1;
  EXPECT_TRUE(m_Client.CloudStat("missing.dat", bExists, uSize, strWhy));
  EXPECT_FALSE(bExists);
  EXPECT_EQ(uSize, 0u);
  EXPECT_EQ(m_Client.GetLastCloudFault(), sys::StoreRemoteFault::kMissing);
  EXPECT_FALSE(m_Client.CloudRead("missing.dat", back, strWhy));
  EXPECT_EQ(strWhy, "no such file");
  EXPECT_EQ(m_Client.GetLastCloudFault(), sys::StoreRemoteFault::kMissing);
  EXPECT_TRUE(back.empty());
}

TEST_F(SysStoreCloudTest, EachUserReachesOnlyItsOwnFiles) {
  sys::StoreClient other;
  ASSERT_TRUE(other.Connect(m_Service.GetSocket(), kCloudOther, "Bob", 5000));
  std::string strWhy;
  ASSERT_TRUE(Write("MainData.dat", {1, 2, 3}, strWhy));
  ASSERT_TRUE(other.CloudWrite("MainData.dat", "bob", 3, strWhy));
  std::vector<uint8_t> back;
  ASSERT_TRUE(m_Client.CloudRead("MainData.dat", back, strWhy));
  EXPECT_EQ(back, (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_TRUE(other.CloudRead("MainData.dat", back, strWhy));
  EXPECT_EQ(back, (std::vector<uint8_t>{'b', 'o', 'b'}));
  // Deleting one user's file leaves the other's.
  ASSERT_TRUE(other.CloudDelete("MainData.dat", strWhy)) << strWhy;
  EXPECT_FALSE(fs::exists(UserFolder(kCloudOther) / "MainData.dat"));
  EXPECT_TRUE(fs::exists(UserFolder(kCloudUser) / "MainData.dat"));
  // Deleting what is not there is no failure.
  EXPECT_TRUE(other.CloudDelete("MainData.dat", strWhy));
}

TEST_F(SysStoreCloudTest, TheListingGivesThePlainRegularFilesInNameOrderAcrossPages) {
  // 120 files put there by hand (three pages), and what is not listed: a
  // hidden file, a writer's temporary, a folder and a link.
  fs::create_directories(UserFolder(kCloudUser));
  std::vector<sys::StoreRemoteEntry> expected;
  for (int i = 0; i < 120; ++i) {
    char szName[32];
    std::snprintf(szName, sizeof szName, "f%03d.dat", i);
    std::ofstream(UserFolder(kCloudUser) / szName, std::ios::binary) << std::string(static_cast<size_t>(i), 'x');
    expected.push_back({szName, static_cast<uint64_t>(i)});
  }
  std::ofstream(UserFolder(kCloudUser) / ".hidden") << "h";
  std::ofstream(UserFolder(kCloudUser) / "f000.dat.tmp") << "t";
  fs::create_directories(UserFolder(kCloudUser) / "folder");
  fs::create_symlink("/etc/passwd", UserFolder(kCloudUser) / "link.dat");
  std::vector<sys::StoreRemoteEntry> entries;
  ASSERT_TRUE(m_Client.CloudList(entries));
  EXPECT_EQ(entries, expected);
  // The link is not a file of the user's: not there, not read, not sized.
  bool bExists = true;
  uint64_t uSize = 0;
  std::string strWhy;
  ASSERT_TRUE(m_Client.CloudStat("link.dat", bExists, uSize, strWhy));
  EXPECT_FALSE(bExists);
  std::vector<uint8_t> back;
  EXPECT_FALSE(m_Client.CloudRead("link.dat", back, strWhy));
  // Another user has none.
  sys::StoreClient other;
  ASSERT_TRUE(other.Connect(m_Service.GetSocket(), kCloudOther, "Bob", 5000));
  ASSERT_TRUE(other.CloudList(entries));
  EXPECT_TRUE(entries.empty());
}

TEST_F(SysStoreCloudTest, NamesThatAreNotPlainAndPartsOutOfPlaceWriteNothing) {
  // The client refuses them before sending.
  const std::string strLong(256, 'a');
  for (const char* pszName : {"../escape", "a/b", "a\\b", ".hidden", "", "x.tmp", strLong.c_str(), "tab\tname"}) {
    SCOPED_TRACE(pszName);
    std::string strWhy;
    EXPECT_FALSE(m_Client.CloudWrite(pszName, "x", 1, strWhy));
    EXPECT_EQ(strWhy, "not a plain file name");
    std::vector<uint8_t> back;
    EXPECT_FALSE(m_Client.CloudRead(pszName, back, strWhy));
    EXPECT_FALSE(m_Client.CloudDelete(pszName, strWhy));
  }
  // Sent as they are, the service refuses them too, and a name with a zero
  // byte in it is not cut at the zero.
  std::vector<uint8_t> body;
  for (const std::string& strName : {std::string("../escape"), std::string("ok.dat\0/../x", 12), std::string("a/b")}) {
    ASSERT_TRUE(m_Client.SendMessage(
        sys::StoreWireWriter(sys::kStoreMsg_CloudWrite).U64(900).Text(strName).U32(1).U32(0).Text("x")));
  }
  // A part of a write that was never started, and one that skips ahead.
  ASSERT_TRUE(m_Client.SendMessage(
      sys::StoreWireWriter(sys::kStoreMsg_CloudWrite).U64(901).Text("late.dat").U32(10).U32(5).Text("12345")));
  std::string strWhy;
  std::vector<uint8_t> half(sys::kStoreCloudPartMax, 'h');
  ASSERT_TRUE(m_Client.SendMessage(sys::StoreWireWriter(sys::kStoreMsg_CloudWrite)
                                       .U64(902)
                                       .Text("skip.dat")
                                       .U32(3 * sys::kStoreCloudPartMax)
                                       .U32(0)
                                       .Text(std::string(half.begin(), half.end()))));
  ASSERT_TRUE(m_Client.SendMessage(sys::StoreWireWriter(sys::kStoreMsg_CloudWrite)
                                       .U64(902)
                                       .Text("skip.dat")
                                       .U32(3 * sys::kStoreCloudPartMax)
                                       .U32(2 * sys::kStoreCloudPartMax)
                                       .Text(std::string(half.begin(), half.end()))));
  // A real write after them goes through: the service still answers in order.
  ASSERT_TRUE(Write("after.dat", {7}, strWhy)) << strWhy;
  EXPECT_TRUE(m_Service.WaitForLog("a part of the cloud file \"late.dat\" out of place")) << m_Service.GetLog();
  EXPECT_TRUE(m_Service.WaitForLog("a part of the cloud file \"skip.dat\" out of place")) << m_Service.GetLog();
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(m_Service.GetFolder()))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  for (const char* pszName : {"escape", "ok.dat", "b", "x", "late.dat", "skip.dat"})
    EXPECT_EQ(std::find(names.begin(), names.end(), pszName), names.end()) << pszName;
  EXPECT_TRUE(fs::exists(UserFolder(kCloudUser) / "after.dat"));
}

TEST_F(SysStoreCloudTest, ALostServiceEndsTheCallWithAReasonAndNoHang) {
  std::string strWhy;
  ASSERT_TRUE(Write("MainData.dat", Pattern(3 * sys::kStoreCloudPartMax, 1), strWhy));
  ASSERT_TRUE(m_Service.Stop());
  std::vector<uint8_t> back;
  EXPECT_FALSE(m_Client.CloudRead("MainData.dat", back, strWhy));
  EXPECT_FALSE(strWhy.empty());
  EXPECT_TRUE(back.empty());
  // The loss is told at the next poll, once, and the client is closed.
  std::vector<sys::StoreEvent> events;
  m_Client.Poll(events);
  m_Client.Poll(events);
  EXPECT_FALSE(m_Client.IsConnected());
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const sys::StoreEvent& e) { return e.iId == sys::kStoreCallback_ServersDisconnected; }),
            1);
}

// A service slow to answer (a busy machine): its answers come, later than
// a short wait, and the client's own wait outlasts such a delay.
class SysStoreSlowCloudTest : public SysStoreCloudTest {
 protected:
  explicit SysStoreSlowCloudTest(const char* pszDelayMs) : SysStoreCloudTest({"--cloud-delay", pszDelayMs}) {}
};
class SysStoreCloudSlowerThanAWaitTest : public SysStoreSlowCloudTest {
 protected:
  SysStoreCloudSlowerThanAWaitTest() : SysStoreSlowCloudTest("2000") {}
};
class SysStoreCloudSlowerThanSecondsTest : public SysStoreSlowCloudTest {
 protected:
  SysStoreCloudSlowerThanSecondsTest() : SysStoreSlowCloudTest("16000") {}
};

// An answer 16 s late is still taken: a loaded machine can hold a service
// that long, and the file is the user's all the same.
TEST_F(SysStoreCloudSlowerThanSecondsTest, AnAnswerSecondsLateIsStillTheFilesOwn) {
  const std::vector<uint8_t> bytes = Pattern(100, 7);
  fs::create_directories(UserFolder(kCloudUser));
  std::ofstream(UserFolder(kCloudUser) / "version.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::vector<uint8_t> back;
  std::string strWhy;
  ASSERT_TRUE(m_Client.CloudRead("version.dat", back, strWhy)) << strWhy;
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(m_Client.GetLastCloudFault(), sys::StoreRemoteFault::kNone);
}

// A wait that runs out says so, for a look and for a read: nothing is
// known of the file, which is not "not there". The late answers that come
// after are not taken for the next calls' own.
TEST_F(SysStoreCloudSlowerThanAWaitTest, AWaitThatRunsOutIsNoAnswerAndTheLateAnswersAreNotTakenForOthers) {
  fs::create_directories(UserFolder(kCloudUser));
  std::ofstream(UserFolder(kCloudUser) / "a.dat") << "aaaa";
  std::ofstream(UserFolder(kCloudUser) / "b.dat") << "bb";
  m_Client.SetCloudWaitMs(200);
  bool bExists = true;
  uint64_t uSize = 0;
  std::string strWhy;
  EXPECT_FALSE(m_Client.CloudStat("a.dat", bExists, uSize, strWhy));
  EXPECT_EQ(m_Client.GetLastCloudFault(), sys::StoreRemoteFault::kNoAnswer);
  EXPECT_EQ(strWhy, "the store service did not answer within 0.2 s");
  EXPECT_FALSE(bExists);
  std::vector<uint8_t> back;
  EXPECT_FALSE(m_Client.CloudRead("a.dat", back, strWhy));
  EXPECT_EQ(m_Client.GetLastCloudFault(), sys::StoreRemoteFault::kNoAnswer);
  EXPECT_TRUE(back.empty());
  // With the whole wait, each call gets its own answer behind the late ones.
  m_Client.SetCloudWaitMs(0);
  EXPECT_EQ(m_Client.GetCloudWaitMs(), sys::StoreClient::kCloudWaitMs);
  ASSERT_TRUE(m_Client.CloudRead("b.dat", back, strWhy)) << strWhy;
  EXPECT_EQ(std::string(back.begin(), back.end()), "bb");
  ASSERT_TRUE(m_Client.CloudStat("a.dat", bExists, uSize, strWhy)) << strWhy;
  EXPECT_TRUE(bExists);
  EXPECT_EQ(uSize, 4u);
}

class SysStoreCloudQuotaTest : public SysStoreCloudTest {
 protected:
  SysStoreCloudQuotaTest() : SysStoreCloudTest({"--cloud-quota", "100000"}) {}
};

TEST_F(SysStoreCloudQuotaTest, AWriteThatWouldPassTheQuotaIsRefusedAndTheOldFileStays) {
  std::string strWhy;
  uint64_t uTotal = 0, uAvailable = 0;
  ASSERT_TRUE(m_Client.CloudQuota(uTotal, uAvailable));
  EXPECT_EQ(uTotal, 100000u);
  EXPECT_EQ(uAvailable, 100000u);
  const std::vector<uint8_t> first = Pattern(60000, 3);
  ASSERT_TRUE(Write("a.dat", first, strWhy)) << strWhy;
  ASSERT_TRUE(m_Client.CloudQuota(uTotal, uAvailable));
  EXPECT_EQ(uAvailable, 40000u);
  // 60,000 more would pass it.
  EXPECT_FALSE(Write("b.dat", Pattern(60000, 4), strWhy));
  EXPECT_EQ(strWhy, "over the quota or the size a file may hold");
  EXPECT_FALSE(fs::exists(UserFolder(kCloudUser) / "b.dat"));
  // Replacing a file counts the new size only, up to the whole quota.
  const std::vector<uint8_t> larger = Pattern(100000, 5);
  ASSERT_TRUE(Write("a.dat", larger, strWhy)) << strWhy;
  // One byte past it is refused and the file is the one before.
  EXPECT_FALSE(Write("a.dat", Pattern(100001, 6), strWhy));
  std::vector<uint8_t> back;
  ASSERT_TRUE(m_Client.CloudRead("a.dat", back, strWhy));
  EXPECT_EQ(back, larger);
  ASSERT_TRUE(m_Client.CloudQuota(uTotal, uAvailable));
  EXPECT_EQ(uAvailable, 0u);
  // Deleting frees it.
  ASSERT_TRUE(m_Client.CloudDelete("a.dat", strWhy));
  ASSERT_TRUE(m_Client.CloudQuota(uTotal, uAvailable));
  EXPECT_EQ(uAvailable, 100000u);
}

// The answers a client takes: each field checked, a bad answer keeps
// nothing.
TEST(SysStoreCloudAnswers, BadAnswersAreDroppedAndGoodOnesAreTakenByCall) {
  const std::string strPart(10, 'p');
  struct Row {
    const char* pszWhat;
    sys::StoreWireWriter message;
    bool bGood;
  };
  using W = sys::StoreWireWriter;
  const std::string strOverPart(sys::kStoreCloudPartMax + 1, 'p');
  Row rows[] = {
      {"a part", W(sys::kStoreMsg_CloudData).U64(1).I32(1).U32(20).U32(10).Text(strPart), true},
      {"a part past the end", W(sys::kStoreMsg_CloudData).U64(1).I32(1).U32(15).U32(10).Text(strPart), false},
      {"an offset past the end", W(sys::kStoreMsg_CloudData).U64(1).I32(1).U32(5).U32(6).Text(""), false},
      {"a file over the cap",
       W(sys::kStoreMsg_CloudData).U64(1).I32(1).U32(static_cast<uint32_t>(sys::kStoreRemoteMaxRead + 1)).U32(0).Text(""),
       false},
      {"a part over its bound", W(sys::kStoreMsg_CloudData).U64(1).I32(1).U32(0x100000).U32(0).Text(strOverPart), false},
      {"an info", W(sys::kStoreMsg_CloudInfo).U64(1).I32(9).U32(0), true},
      {"an info with a byte more", W(sys::kStoreMsg_CloudInfo).U64(1).I32(1).U32(0).U8(0), false},
      {"a quota", W(sys::kStoreMsg_CloudQuotaInfo).U64(1).U64(10).U64(10), true},
      {"more available than the quota", W(sys::kStoreMsg_CloudQuotaInfo).U64(1).U64(10).U64(11), false},
      {"names", W(sys::kStoreMsg_CloudNames).U64(1).I32(1).U32(2).U8(1).Text("a.dat").U32(3), true},
      {"more names than counted", W(sys::kStoreMsg_CloudNames).U64(1).I32(1).U32(0).U8(1).Text("a.dat").U32(3), false},
      {"a name that is not plain", W(sys::kStoreMsg_CloudNames).U64(1).I32(1).U32(1).U8(1).Text("../a").U32(3), false},
      {"a name with a zero", W(sys::kStoreMsg_CloudNames).U64(1).I32(1).U32(1).U8(1).Text(std::string("a\0b", 3)).U32(3),
       false},
      {"a page over 50",
       W(sys::kStoreMsg_CloudNames).U64(1).I32(1).U32(100).U8(51), false},
      {"a short done", W(sys::kStoreMsg_CloudDone).U64(1), false},
      {"a request type", W(sys::kStoreMsg_CloudRead).U64(1).Text("a").U32(0), false},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.pszWhat);
    sys::StoreCloud cloud;
    const std::vector<uint8_t>& body = row.message.Bytes();
    EXPECT_EQ(cloud.HandleMessage(body.data(), body.size()), row.bGood);
    sys::StoreCloudAnswer answer;
    EXPECT_EQ(cloud.Take(1, answer), row.bGood);
    EXPECT_FALSE(cloud.Take(1, answer));  // each answer once
    if (row.bGood) {
      EXPECT_EQ(answer.uType, body[0]);
    }
  }
}

// The store layer: the logged-on user's remote files are the service's;
// another user's stay in the local folder.
class SysStoreCloudLayerTest : public SysStoreCloudTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Service.IsReady()) << m_Service.GetLog();
    m_Local = fs::temp_directory_path() / ("sys-store-cloud-" + std::to_string(getpid()));
    fs::remove_all(m_Local);
    m_Data.emplace("XDG_DATA_HOME", m_Local.string());
    m_Socket.emplace("ZARNS_STORE_SOCKET", m_Service.GetSocket());
    sys::StoreSettings settings;
    settings.uUserId = kCloudUser;
    settings.bUserIdGiven = true;
    sys::SetStoreSettings(settings);
  }
  void TearDown() override {
    sys::StoreShutdown();
    sys::SetStoreSettings(sys::StoreSettings());
    m_Socket.reset();
    m_Data.reset();
    fs::remove_all(m_Local);
  }
  fs::path m_Local;
  std::optional<test_support::ScopedEnvironment> m_Data, m_Socket;
};

TEST_F(SysStoreCloudLayerTest, TheLoggedOnUsersFilesAreTheServicesAndOthersStayLocal) {
  ASSERT_TRUE(sys::StoreInit());
  ASSERT_TRUE(sys::IsStoreOnline());
  ASSERT_EQ(sys::GetStoreUserId(), kCloudUser);
  std::string strWhy;
  const std::vector<uint8_t> bytes = Pattern(2 * sys::kStoreCloudPartMax + 3, 9);
  ASSERT_TRUE(sys::StoreRemoteWrite(kCloudUser, "MainData.dat", bytes.data(), bytes.size(), strWhy)) << strWhy;
  EXPECT_EQ(ReadFile(UserFolder(kCloudUser) / "MainData.dat"), std::string(bytes.begin(), bytes.end()));
  EXPECT_FALSE(fs::exists(m_Local / "zarns/users" / std::to_string(kCloudUser) / "remote/MainData.dat"));
  uint64_t uSize = 0;
  EXPECT_TRUE(sys::StoreRemoteSize(kCloudUser, "MainData.dat", uSize));
  EXPECT_EQ(uSize, bytes.size());
  std::vector<sys::StoreRemoteEntry> entries;
  ASSERT_TRUE(sys::StoreRemoteList(kCloudUser, entries));
  EXPECT_EQ(entries, (std::vector<sys::StoreRemoteEntry>{{"MainData.dat", bytes.size()}}));
  uint64_t uTotal = 0, uAvailable = 0;
  ASSERT_TRUE(sys::StoreRemoteQuota(kCloudUser, uTotal, uAvailable));
  EXPECT_EQ(uTotal, sys::kStoreRemoteQuota);
  EXPECT_EQ(uAvailable, sys::kStoreRemoteQuota - bytes.size());
  // A local gamer who is not the store's user keeps a local folder.
  ASSERT_TRUE(sys::StoreRemoteWrite(kCloudOther, "MainData.dat", "loc", 3, strWhy)) << strWhy;
  EXPECT_EQ(ReadFile(m_Local / "zarns/users" / std::to_string(kCloudOther) / "remote/MainData.dat"), "loc");
  EXPECT_FALSE(fs::exists(UserFolder(kCloudOther)));
  ASSERT_TRUE(sys::StoreRemoteDelete(kCloudUser, "MainData.dat", strWhy)) << strWhy;
  EXPECT_FALSE(sys::StoreRemoteExists(kCloudUser, "MainData.dat"));
  EXPECT_FALSE(fs::exists(UserFolder(kCloudUser) / "MainData.dat"));
}

TEST_F(SysStoreCloudLayerTest, EventsThatComeWhileACallWaitsAreRunAfterIt) {
  ASSERT_TRUE(sys::StoreInit());
  int iCreated = 0;
  const uint32_t uHandle = sys::RegisterStoreCallback(
      sys::kStoreCallback_LobbyCreated, &iCreated,
      [](void* pContext, int32_t, const void*) { ++*static_cast<int*>(pContext); });
  // A lobby asked for and, before anything polls, a cloud call: the
  // creation's answer comes while the call waits and is run after it.
  ASSERT_TRUE(sys::WithStoreClient([](sys::StoreClient& c) { return c.CreateLobby(2, 4) != 0; }));
  std::string strWhy;
  ASSERT_TRUE(sys::StoreRemoteWrite(kCloudUser, "x.dat", "x", 1, strWhy)) << strWhy;
  std::vector<uint8_t> back;
  ASSERT_TRUE(sys::StoreRemoteRead(kCloudUser, "x.dat", back, strWhy)) << strWhy;
  sys::RunStoreCallbacks();
  EXPECT_EQ(iCreated, 1);
  sys::UnregisterStoreCallback(uHandle);
}

}  // namespace
