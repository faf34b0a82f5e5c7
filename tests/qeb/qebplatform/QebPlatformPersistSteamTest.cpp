/*
 * Checks how saved files are stored, loaded and listed, from request page to answer page. A test
 * fills file records, offers them in one request and reads the results back from those same
 * records and from the answer on the switch's main queue. Storage requests are answered before the
 * offer returns, while title downloads need repeated updates first. Files land in a scratch user
 * folder, or in a store service's cloud folder when the store layer is logged on, and the tests
 * compare the bytes there directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFileList.h"
#include "qeb/qebplatform/QebPlatformOnlineSteamLeaderboard.h"
#include "qeb/qebplatform/QebPlatformPersistSteam.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "qeb/xnet/XNetUnit.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"
#include "tests/qeb/xnet/LoopbackHttpServer.h"
#include "sys/http/SysHttpTransfer.h"
#include "sys/store/SysStore.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

using namespace QebPlatform;
namespace fs = std::filesystem;

// A missing file reads as an empty vector, so a comparison with expected bytes also fails when the
// file was never written.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An existing file is overwritten. The stream is a temporary that closes at the end of its
// statement, so the bytes are in the file before the caller goes on.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Copies by count, so zero bytes inside the text are kept.
DataBuffer Buffer(const std::string& text) {
  DataBuffer buffer;
  buffer.SetCount(static_cast<uint32_t>(text.size()));
  for (size_t i = 0; i < text.size(); ++i) buffer.GetMutable(static_cast<uint32_t>(i)) = static_cast<uint8_t>(text[i]);
  return buffer;
}

// Built from the whole range instead of a C string, so embedded and trailing zero bytes take part
// in comparisons.
std::string Text(const DataBuffer& buffer) { return std::string(buffer.begin(), buffer.end()); }

// The persistence part over a switch of its own, each gamer's remote files
// in a scratch user folder.
class QebPlatformPersistSteamTest : public QebPlatformTest::PlatformDataFixture {
 protected:
  void SetUp() override {
    PlatformDataFixture::SetUp();
    // The static initializer runs once per process, however many tests use the fixture, so the
    // classes are registered a single time.
    static const bool s_bClasses = [] {
      XCryptRegisterClasses();
      QebClassManager::Start();
      return true;
    }();
    (void)s_bClasses;
    Import("Bridge", QebPlatformTest::StackForms());
    // The comma keeps both assignments under the condition: the old value and the note that there
    // was one, which TearDown needs to tell a variable to restore from one to remove.
    if (const char* p = std::getenv("XDG_DATA_HOME")) m_strOld = p, m_bHadOld = true;
    // Process id and test name together give each test its own folder, so test processes running
    // side by side do not touch each other's files.
    m_Home = fs::temp_directory_path() / ("persist-" + std::to_string(getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Home);
    setenv("XDG_DATA_HOME", m_Home.c_str(), 1);
    // The map sends the area "user" to remote storage and "title" to title storage. The address
    // here is a mere placeholder; the download test builds its own configuration.
    m_Config = QebPlatformTest::ParseTree(
        "Target = { StorageMap = { user = \"Remote\"; title = \"TMS_Title\"; } URLs = { URL_External = \"x\"; } }");
    ASSERT_TRUE(m_Config);
    m_Switch = new QebPlatformTest::PumplessSwitch(m_Config.Get(), m_Dict.Get());
    m_Persist = new PersistSteam;
    m_Persist->Setup(m_Config.Get(), m_Dict.Get(), m_Switch.Get(), nullptr);
  }
  // The part is released before the switch and the configuration it was set up with, and the
  // folder is deleted once nothing is left that works on it.
  void TearDown() override {
    m_Persist.Reset();
    m_Switch.Reset();
    m_Config.Release();
    if (m_bHadOld)
      setenv("XDG_DATA_HOME", m_strOld.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    fs::remove_all(m_Home);
    PlatformDataFixture::TearDown();
  }
  // Makes one file entry for a request. The default gamer 77 is also the default of Remote below,
  // so a record and the path it is checked against agree unless a test says otherwise.
  ImplPtr<DataPageImpl> Record(const char* pszName, const char* pszArea = "user", uint64_t uGamer = 77) {
    ImplPtr<DataFormImpl> form = m_Dict->SearchForm(FieldKey("StorageFileData"));
    ImplPtr<DataPageImpl> record = new FileDataImpl(form.Get());
    record->MustSetUint64("GamerCode", uGamer);
    record->Set("Name", XtsString(pszName));
    record->Set("Area", XtsString(pszArea));
    return record;
  }
  // Offers the request (its "Gophid" 9) to the part.
  void Offer(const char* pszRequest, const std::vector<ImplPtr<DataPageImpl>>& records) {
    ImplPtr<DataPageImpl> page = m_Switch->CreatePage(pszRequest);
    page->Set("Gophid", 9u);
    DataVector files;
    // The list holds the records themselves, not copies, which is why tests can read "Result",
    // "Exists" and "Data" from their own records after the request.
    for (const auto& record : records) files.Add(Object(record.Get()));
    page->Set("StorageFileDataList", files);
    EXPECT_TRUE(m_Persist->HandlePage(page.Get()));
  }
  // Offers the request and returns its one answer.
  ImplPtr<DataPageImpl> Ask(const char* pszRequest, const std::vector<ImplPtr<DataPageImpl>>& records) {
    // Nothing is updated between the offer and the first pop, so this suits only requests answered
    // at once. The second pop makes sure that there is exactly one answer.
    Offer(pszRequest, records);
    ImplPtr<DataPageImpl> ack, more;
    EXPECT_TRUE(m_Switch->PopMain(ack));
    EXPECT_FALSE(m_Switch->PopMain(more));
    return ack;
  }
  static uint32_t U32(const ImplPtr<DataPageImpl>& page, const char* pszField) {
    uint32_t u = 0;
    page->Get(pszField, u);
    return u;
  }
  static bool Exists(const ImplPtr<DataPageImpl>& page) {
    bool b = false;
    page->Get("Exists", b);
    return b;
  }
  // The store layer logged on as gamer 77 to the service the environment
  // names; true when it is online.
  static bool LogOnAsGamer77() {
    // The settings have to be in place before StoreInit, which starts the layer with them.
    // Starting alone is not enough, so being online is checked as well.
    sys::StoreSettings settings;
    settings.uUserId = 77;
    settings.bUserIdGiven = true;
    sys::SetStoreSettings(settings);
    return sys::StoreInit() && sys::IsStoreOnline();
  }
  // Mirrors the local layout under the scratch data home: for gamer 77, MainData.dat lies in
  // zarns/users/77/remote.
  fs::path Remote(const char* pszFile, uint64_t uGamer = 77) const {
    return m_Home / "zarns/users" / std::to_string(uGamer) / "remote" / pszFile;
  }

  fs::path m_Home;
  std::string m_strOld;
  bool m_bHadOld = false;
  QebPtr<QebScript::Datum> m_Config;
  ImplPtr<QebPlatformTest::PumplessSwitch> m_Switch;
  ImplPtr<PersistSteam> m_Persist;
};

TEST_F(QebPlatformPersistSteamTest, TheMainFileIsSavedEncipheredWithItsCompanionsAndLoadsBackByteForByte) {
  // A line end of two characters and a run of 40 zero bytes would expose a text-mode write or a
  // copy that stops at the first zero.
  const std::string kMain = "MainFile = { VersionName = \"dystopia\"; }\r\n" + std::string(40, '\0') + "tail";
  ImplPtr<DataPageImpl> main = Record("MainData");
  main->Set("Data", Buffer(kMain));
  ImplPtr<DataPageImpl> ack = Ask("StorageSaveReq", {main});
  EXPECT_EQ(U32(ack, "Result"), kResult_Success);
  EXPECT_EQ(U32(ack, "Gophid"), 9u);
  EXPECT_EQ(U32(main, "Result"), kResult_Success);
  DataBuffer cleared;
  main->Get("Data", cleared);
  EXPECT_EQ(cleared.GetCount(), 0u);  // the data does not travel back
  const std::vector<uint8_t> stored = ReadBytes(Remote("MainData.dat"));
  // Enciphering keeps the length, so size alone cannot show it; the next check compares the
  // contents.
  ASSERT_EQ(stored.size(), kMain.size());
  EXPECT_NE(std::string(stored.begin(), stored.end()), kMain);  // enciphered
  EXPECT_TRUE(fs::exists(Remote("special.dat")));
  // The version is stored as four bytes, lowest first: 11 becomes 11, 0, 0, 0.
  EXPECT_EQ(ReadBytes(Remote("version.dat")), (std::vector<uint8_t>{11, 0, 0, 0}));

  // A new record without data, so whatever it holds afterwards came from the file.
  ImplPtr<DataPageImpl> load = Record("MainData");
  ack = Ask("StorageLoadReq", {load});
  EXPECT_EQ(U32(ack, "Result"), kResult_Success);
  DataBuffer data;
  load->Get("Data", data);
  EXPECT_EQ(Text(data), kMain);

  // Another name is stored as it is, with the version file and no cache.
  fs::remove(Remote("special.dat"));
  // The cache file was removed just before, so its absence after this save shows that a file of
  // another name does not write it.
  ImplPtr<DataPageImpl> other = Record("Options");
  other->Set("Data", Buffer("plain"));
  EXPECT_EQ(U32(Ask("StorageSaveReq", {other}), "Result"), kResult_Success);
  EXPECT_EQ(ReadBytes(Remote("Options.dat")), (std::vector<uint8_t>{'p', 'l', 'a', 'i', 'n'}));
  EXPECT_FALSE(fs::exists(Remote("special.dat")));
}

// The leaderboard's score cache travels with the main file: a save writes
// the component's whole cache as "special.dat", and a load of the main file
// hands the file back to the component (a longer file, from a build with
// more boards, fills only the records there are, and is reported). Loading
// the main file without "special.dat" leaves the cache as it was.
TEST_F(QebPlatformPersistSteamTest, TheLeaderboardsScoreCacheIsSavedWithTheMainFileAndRestoredWhenItLoads) {
  // Two boards give a cache of 200 bytes, 100 for each record, which is the size the checks below
  // count on.
  QebPtr<QebScript::Datum> boards = QebPlatformTest::ParseTree(
      "Target = { LeaderboardInfo = { LeaderboardIds = {\n"
      "  Low = { id = 1; sort = -1; displayType = \"MilliSeconds\"; resetType = \"None\"; always = 0; }\n"
      "  High = { id = 2; sort = 1; displayType = \"Numeric\"; resetType = \"None\"; always = 0; } } } }");
  ASSERT_TRUE(boards);
  ImplPtr<CommonImpl> codes = new CommonImpl;
  codes->Initialise(boards.Get(), m_Dict.Get());
  OnlineSteamLeaderboard saved, restored;
  saved.Initialise(boards.Get(), codes.Get(), m_Switch.Get());
  restored.Initialise(boards.Get(), codes.Get(), m_Switch.Get());
  std::vector<uint8_t> cache(200);
  // A pattern that differs from byte to byte reveals shifted or swapped data: it runs 3, 10, 17
  // and so on, and wraps at index 37, where 262 becomes 6.
  for (size_t i = 0; i < cache.size(); ++i) cache[i] = static_cast<uint8_t>(i * 7 + 3);
  saved.RestoreCache(cache.data(), static_cast<uint32_t>(cache.size()));

  m_Persist->SetLeaderboard(&saved);
  ImplPtr<DataPageImpl> main = Record("MainData");
  main->Set("Data", Buffer("MainFile = { }"));
  EXPECT_EQ(U32(Ask("StorageSaveReq", {main}), "Result"), kResult_Success);
  EXPECT_EQ(ReadBytes(Remote("special.dat")), cache);

  // Loading goes into a second component with a cache of its own, so a match with the saved bytes
  // can only come through the file.
  m_Persist->SetLeaderboard(&restored);
  uint32_t uSize = 0;
  const std::vector<uint8_t> fresh(restored.GetCache(uSize), restored.GetCache(uSize) + uSize);
  ASSERT_EQ(fresh.size(), 200u);
  // A load that does not include the main file must leave the cache alone, even while
  // "special.dat" is there.
  EXPECT_EQ(U32(Ask("StorageLoadReq", {Record("Options")}), "Result"), kResult_Failure);  // no such file
  const std::vector<uint8_t> untouched(restored.GetCache(uSize), restored.GetCache(uSize) + uSize);
  EXPECT_EQ(untouched, fresh);
  EXPECT_EQ(U32(Ask("StorageLoadReq", {Record("MainData")}), "Result"), kResult_Success);
  EXPECT_EQ(std::vector<uint8_t>(restored.GetCache(uSize), restored.GetCache(uSize) + uSize), cache);

  // A longer file: the two records there are, reported.
  std::vector<uint8_t> longer(300, 0x5A);
  // Only the cache file is replaced; the main file and its version stay from the save above, so
  // the load itself still succeeds. Of the 300 bytes, the first 200 fill the two records.
  WriteBytes(Remote("special.dat"), longer);
  QebAssertCapture asserts;
  EXPECT_EQ(U32(Ask("StorageLoadReq", {Record("MainData")}), "Result"), kResult_Success);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(restored.GetCache(uSize), restored.GetCache(uSize) + uSize),
            std::vector<uint8_t>(200, 0x5A));

  // Without "special.dat" the cache stays as it is.
  fs::remove(Remote("special.dat"));
  EXPECT_EQ(U32(Ask("StorageLoadReq", {Record("MainData")}), "Result"), kResult_Success);
  EXPECT_EQ(std::vector<uint8_t>(restored.GetCache(uSize), restored.GetCache(uSize) + uSize),
            std::vector<uint8_t>(200, 0x5A));
  // Both components are locals and are gone before TearDown releases the part, so the part must
  // let go of its pointer here.
  m_Persist->SetLeaderboard(nullptr);
}

TEST_F(QebPlatformPersistSteamTest, AFileIsReadByItsVersionAndAnUnknownOrMissingVersionFailsAndKeepsTheFiles) {
  const std::string kPlain = "MainFile = { }";
  uint8_t key[32];
  // The test enciphers with the same key the part reads, so it can lay down a sealed file without
  // going through a save.
  ASSERT_TRUE(PersistSteam::ReadCipherKey(key));
  XCryptSymKey cipher;
  cipher.SetKey(key);
  std::vector<uint8_t> sealed(kPlain.size());
  cipher.Encrypt(0, reinterpret_cast<const uint8_t*>(kPlain.data()), sealed.data(), static_cast<uint32_t>(sealed.size()));
  // Each row puts a main file and perhaps a version file in place and tells whether the load
  // succeeds. Version 11 accepts both enciphered and plain contents, and version 10 is shown with
  // plain contents.
  struct Row {
    const char* pszCase;
    std::vector<uint8_t> file;
    std::vector<uint8_t> version;  // empty: no version file
    bool bLoads;
  } const kRows[] = {
      {"enciphered, 11", sealed, {11, 0, 0, 0}, true},
      {"plain, 11", std::vector<uint8_t>(kPlain.begin(), kPlain.end()), {11, 0, 0, 0}, true},
      {"plain, 10", std::vector<uint8_t>(kPlain.begin(), kPlain.end()), {10, 0, 0, 0}, true},
      {"version 12", sealed, {12, 0, 0, 0}, false},
      {"no version file", sealed, {}, false},
      {"a short version file", sealed, {11, 0}, false},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    // Starting from an empty folder keeps a version file of the previous row from deciding this
    // one.
    fs::remove_all(m_Home);
    WriteBytes(Remote("MainData.dat"), row.file);
    if (!row.version.empty()) WriteBytes(Remote("version.dat"), row.version);
    ImplPtr<DataPageImpl> load = Record("MainData");
    ImplPtr<DataPageImpl> ack = Ask("StorageLoadReq", {load});
    EXPECT_EQ(U32(ack, "Result") == kResult_Success, row.bLoads);
    EXPECT_EQ(U32(load, "Result") == kResult_Success, row.bLoads);
    // The file counts as there even when its version makes the load fail, which sets an unusable
    // save apart from a missing one.
    EXPECT_TRUE(Exists(load));
    DataBuffer data;
    load->Get("Data", data);
    if (row.bLoads) {
      EXPECT_EQ(Text(data), kPlain);
    }
    // Never dropped.
    EXPECT_EQ(ReadBytes(Remote("MainData.dat")), row.file);
  }
  // A file that is not there says so; one failure fails the whole answer.
  fs::remove_all(m_Home);
  WriteBytes(Remote("Options.dat"), {1});
  WriteBytes(Remote("version.dat"), {11, 0, 0, 0});
  // The missing file comes first, so the success of the second record shows that a failure does
  // not stop the rest of the list.
  ImplPtr<DataPageImpl> missing = Record("MainDataPrev");
  ImplPtr<DataPageImpl> present = Record("Options");
  ImplPtr<DataPageImpl> ack = Ask("StorageLoadReq", {missing, present});
  EXPECT_EQ(U32(ack, "Result"), kResult_Failure);
  EXPECT_FALSE(Exists(missing));
  EXPECT_EQ(U32(missing, "Result"), kResult_Failure);
  EXPECT_EQ(U32(present, "Result"), kResult_Success);
}

TEST_F(QebPlatformPersistSteamTest, EnumeratingListsRemoteFilesAsThereAndTitleFilesFail) {
  ImplPtr<DataPageImpl> remote = Record("MainData");
  ImplPtr<DataPageImpl> title = Record("dlcInfo", "title");
  ImplPtr<DataPageImpl> ack = Ask("StorageEnumReq", {remote, title});
  // The answer as a whole succeeds although the title record fails, so a caller has to look at
  // each record's own result.
  EXPECT_EQ(U32(ack, "Result"), kResult_Success);
  // No such file was ever written: for remote storage, being listed is no proof that a load will
  // find the file.
  EXPECT_TRUE(Exists(remote));
  EXPECT_EQ(U32(remote, "Result"), kResult_Success);
  EXPECT_FALSE(fs::exists(m_Home / "zarns"));  // remote storage was not asked
  EXPECT_FALSE(Exists(title));
  EXPECT_EQ(U32(title, "Result"), kResult_Failure);
  // An area the map does not name is reported.
  QebAssertCapture capture;
  Ask("StorageEnumReq", {Record("MainData", "nowhere")});
  EXPECT_TRUE(capture.HasExpression("XSUCCEEDED(hRes)"));
}

// Title storage over the loopback HTTP server: answered when the download
// completes, once per title record; a 404 answers each with "Exists" false;
// an address too long for its buffer is refused at once.
TEST_F(QebPlatformPersistSteamTest, TitleFilesAreFetchedOverHttpAndAnsweredWhenTheDownloadCompletes) {
  LoopbackHttpServer server;
  ASSERT_NE(server.GetPort(), 0);
  // The address is taken from the configuration at setup, so a new address needs a new
  // configuration, switch and part. The old part goes first because it was set up with the other
  // two.
  auto rebuild = [&](const std::string& strUrl) {
    m_Persist.Reset();
    m_Switch.Reset();
    const std::string strConfig =
        "Target = { StorageMap = { user = \"Remote\"; title = \"TMS_Title\"; } URLs = { URL_External = \"" +
        strUrl + "\"; } }";
    m_Config = QebPlatformTest::ParseTree(strConfig.c_str());
    ASSERT_TRUE(m_Config);
    m_Switch = new QebPlatformTest::PumplessSwitch(m_Config.Get(), m_Dict.Get());
    m_Persist = new PersistSteam;
    m_Persist->Setup(m_Config.Get(), m_Dict.Get(), m_Switch.Get(), nullptr);
  };
  // Offers the request; its answers once the download is done.
  auto ask = [&](const char* pszRequest, const std::vector<ImplPtr<DataPageImpl>>& records) {
    // Offer is used instead of Ask, since Ask would expect the answer before any update has run.
    Offer(pszRequest, records);
    std::vector<ImplPtr<DataPageImpl>> acks;
    for (ImplPtr<DataPageImpl> ack; m_Switch->PopMain(ack);) acks.push_back(ack);
    EXPECT_TRUE(acks.empty()) << "answered before the download completed";
    // Allows up to 2000 rounds with a pause of a millisecond each, so about two seconds or more.
    // When time runs out the list comes back empty and the caller's size check fails.
    for (int i = 0; i < 2000 && acks.empty(); ++i) {
      m_Persist->Update();
      for (ImplPtr<DataPageImpl> ack; m_Switch->PopMain(ack);) acks.push_back(ack);
      if (acks.empty()) usleep(1000);
    }
    return acks;
  };
  rebuild("http://127.0.0.1:" + std::to_string(server.GetPort()) + "/zarns/title/");
  server.SetResponse(LoopbackHttpServer::Response(200, "dlc=1"));
  ImplPtr<DataPageImpl> remote = Record("MainData");
  ImplPtr<DataPageImpl> title = Record("dlcInfo", "title");
  std::vector<ImplPtr<DataPageImpl>> acks = ask("StorageEnumReq", {remote, title});
  // Two records went in but only one was a title file, and the answers are counted by title
  // records.
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(U32(acks[0], "Gophid"), 9u);
  EXPECT_EQ(U32(acks[0], "Result"), kResult_Success);
  EXPECT_TRUE(Exists(title));
  EXPECT_TRUE(Exists(remote));
  ASSERT_FALSE(server.GetRequests().empty());
  // Searching backwards from position 0 makes this a test for a prefix: the address requested is
  // the configured one, then the record's name, then ".txt".
  EXPECT_EQ(server.GetRequests().back().rfind("GET /zarns/title/dlcInfo.txt ", 0), 0u) << server.GetRequests().back();

  // A load: the body and a zero byte; two title records, two answers.
  ImplPtr<DataPageImpl> second = Record("dlcInfo", "title");
  acks = ask("StorageLoadReq", {title, second});
  ASSERT_EQ(acks.size(), 2u);
  // The five characters of the body and the added zero make six bytes. The expected string is
  // built with an explicit length, as it would otherwise end before the zero.
  DataBuffer data;
  title->Get("Data", data);
  ASSERT_EQ(data.GetCount(), 6u);
  EXPECT_EQ(Text(data), std::string("dlc=1\0", 6));
  EXPECT_EQ(U32(second, "Result"), kResult_Success);

  server.SetResponse(LoopbackHttpServer::Response(404, "gone"));
  // The title record still says it exists from the requests before, so this also shows that a
  // failed download overwrites the old answer.
  acks = ask("StorageEnumReq", {title, second});
  ASSERT_EQ(acks.size(), 2u);
  EXPECT_FALSE(Exists(title));
  EXPECT_FALSE(Exists(second));
  EXPECT_EQ(U32(title, "Result"), kResult_Failure);
  EXPECT_EQ(U32(acks[0], "Result"), kResult_Failure);

  // 245 characters leave no room for the file name: refused, answered at once.
  rebuild("http://127.0.0.1/" + std::string(245 - 17, 'a'));
  // Ask is right here, unlike for the downloads above: the refusal must be in the queue without a
  // single update.
  ImplPtr<DataPageImpl> ack = Ask("StorageEnumReq", {title});
  EXPECT_FALSE(Exists(title));
  EXPECT_EQ(U32(title, "Result"), kResult_Failure);
}

TEST_F(QebPlatformPersistSteamTest, TheKeySettingReplacesTheDefaultOnlyWhenItIsAWholeKey) {
  uint8_t defaults[32], key[32];
  unsetenv("ZARNS_SAVE_CIPHER_KEY");
  ASSERT_TRUE(PersistSteam::ReadCipherKey(defaults));
  EXPECT_EQ(defaults[20], 0);
  // Two hexadecimal digits make one byte, so 64 digits fill the 32-byte key and each "aa" gives
  // 0xAA; the first and last bytes show that the whole key was filled.
  setenv("ZARNS_SAVE_CIPHER_KEY", std::string(64, 'a').c_str(), 1);
  ASSERT_TRUE(PersistSteam::ReadCipherKey(key));
  EXPECT_EQ(key[0], 0xAA);
  EXPECT_EQ(key[31], 0xAA);
  // One value is a digit short and the other has the right length but no hexadecimal digits, so
  // length and contents are checked separately.
  for (const std::string& bad : {std::string(63, 'a'), std::string(64, 'g')}) {
    setenv("ZARNS_SAVE_CIPHER_KEY", bad.c_str(), 1);
    // The leading 1 is a marker: a setting that is turned down must leave the caller's buffer as
    // it was.
    uint8_t untouched[32] = {1};
    EXPECT_FALSE(PersistSteam::ReadCipherKey(untouched));
    EXPECT_EQ(untouched[0], 1);
  }
  // The environment belongs to the whole process, so a bad key left here would reach later tests
  // that save or load.
  unsetenv("ZARNS_SAVE_CIPHER_KEY");
}

// The file operations read their answers by index.
class FileListProbe : public FileLoad {
 public:
  // Puts a finished request in place of a real one, with the pages as its answers in the order
  // given. For a pending result the gopher is left unanswered, which is how a running request
  // looks to the file operation.
  void Answer(Result result, const std::vector<ImplPtr<DataPageImpl>>& pages) {
    ImplPtr<GopherImpl> gopher = new GopherImpl(5);
    DataVector answers;
    for (const auto& page : pages) answers.Add(Object(page.Get()));
    if (result != kResult_Pending) gopher->Answer(result, answers);
    m_Gopher = Gopher(gopher.Get());
  }
};

TEST_F(QebPlatformPersistSteamTest, TheFileOperationsReadTheirAnswersByIndexAndMoveTheDataOut) {
  FileListProbe load;
  EXPECT_EQ(load.GetResult(), kResult_Failure);  // no request yet
  ImplPtr<DataPageImpl> page = Record("MainData");
  page->Set("Exists", true);
  // The file's own result differs from the request's success on purpose, to show that
  // GetFileResult reads the page and not the request.
  page->MustSetUint32("Result", kResult_FileCorrupt);
  page->Set("Data", Buffer("bytes"));
  load.Answer(kResult_Success, {page});
  ASSERT_EQ(load.GetCount(), 1u);
  EXPECT_STREQ(load.GetName(0).c_str(), "MainData");
  EXPECT_TRUE(load.Exists(0));
  EXPECT_EQ(load.GetFileResult(0), kResult_FileCorrupt);
  // This read empties the buffer held in the answer, so a caller that needs the data again has to
  // keep what it got.
  EXPECT_EQ(Text(load.GetData(0)), "bytes");
  EXPECT_EQ(load.GetData(0).GetCount(), 0u);  // moved out the first time
  QebAssertCapture capture;
  // With one answer, index 1 is the first one out of range. Each of the four reads reports once
  // and gives an empty or zero value, hence the count of four.
  EXPECT_STREQ(load.GetName(1).c_str(), "");
  EXPECT_FALSE(load.Exists(1));
  EXPECT_EQ(load.GetFileResult(1), 0u);
  EXPECT_EQ(load.GetData(1).GetCount(), 0u);
  EXPECT_EQ(capture.Count(), 4u);
  EXPECT_TRUE(capture.HasExpression("Index < m_Gopher.GetLength()"));
  // A request pending refuses a second start and keeps running.
  capture.Clear();
  load.Answer(kResult_Pending, {});
  // The arguments do not matter, as the pending request is checked for first; the result stays
  // pending because the running request is not replaced.
  load.Load(Storage(), Gamer());
  EXPECT_TRUE(capture.HasExpression("GetResult() != kResult_Pending"));
  EXPECT_EQ(load.GetResult(), kResult_Pending);
  // An empty docket is no save item.
  FileSave save{Matron()};
  // The texts are written into the docket's page, which is why the title can be read back from
  // that page at the end.
  save.AddItem(Docket(page.Get()), Buffer("a"), "t", "s", "d");
  capture.Clear();
  // The empty docket is reported and left out, so the count stays at the one item added before.
  save.AddItem(Docket(), Buffer("b"), "t", "s", "d");
  EXPECT_TRUE(capture.HasExpression("dataItem"));
  EXPECT_EQ(save.GetItemCount(), 1u);
  XtsString title;
  ASSERT_TRUE(Docket(page.Get()).GetString("TitleText", title));
  EXPECT_STREQ(title.GetText(), "t");
}

// Logged on to a store service as gamer 77: the gamer's files are the
// service's cloud files, and nothing is written to the local folder.
TEST_F(QebPlatformPersistSteamTest, TheStoresUsersFilesGoToTheStoreServicesCloud) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  // The socket has to be named before logging on, because the store layer finds its service
  // through this variable.
  test_support::ScopedEnvironment socket("ZARNS_STORE_SOCKET", service.GetSocket());
  ASSERT_TRUE(LogOnAsGamer77());
  // The long tail takes the file past 65,536 bytes, so a size cut to 16 bits would show in the
  // length and in the text loaded back.
  const std::string kMain = "MainFile = { VersionName = \"cloud\"; }\r\n" + std::string(70000, 'c');
  ImplPtr<DataPageImpl> main = Record("MainData");
  main->Set("Data", Buffer(kMain));
  EXPECT_EQ(U32(Ask("StorageSaveReq", {main}), "Result"), kResult_Success);
  const fs::path cloud = fs::path(service.GetFolder()) / "users/77/remote";
  const std::vector<uint8_t> stored = ReadBytes(cloud / "MainData.dat");
  ASSERT_EQ(stored.size(), kMain.size());
  EXPECT_NE(std::string(stored.begin(), stored.end()), kMain);  // enciphered
  EXPECT_TRUE(fs::exists(cloud / "special.dat"));
  EXPECT_EQ(ReadBytes(cloud / "version.dat"), (std::vector<uint8_t>{11, 0, 0, 0}));
  // The local folder would have been used without a logged-on store, so this shows that the cloud
  // takes its place and is not just a second copy.
  EXPECT_FALSE(fs::exists(Remote("MainData.dat")));
  ImplPtr<DataPageImpl> load = Record("MainData");
  EXPECT_EQ(U32(Ask("StorageLoadReq", {load}), "Result"), kResult_Success);
  DataBuffer data;
  load->Get("Data", data);
  EXPECT_EQ(Text(data), kMain);
  // An unknown version keeps the cloud's files too.
  fs::remove(cloud / "version.dat");
  // Removing the version file leaves the main file without a known version, which fails the load
  // just as it does in the local folder.
  ImplPtr<DataPageImpl> again = Record("MainData");
  EXPECT_EQ(U32(Ask("StorageLoadReq", {again}), "Result"), kResult_Failure);
  EXPECT_TRUE(fs::exists(cloud / "MainData.dat"));
  // The layer is shut down while the service still runs, and the settings go back to their
  // defaults so that later tests in this process do not log on as gamer 77.
  sys::StoreShutdown();
  sys::SetStoreSettings(sys::StoreSettings());
}

// A store that does not answer within the client's wait: the save is not
// known, which is neither "no save" (the game would start the gamer anew
// and write over it) nor a file that cannot be used. The load answers an
// expiry, the file counted as there, and the cloud's files stay.
TEST_F(QebPlatformPersistSteamTest, AStoreThatDoesNotAnswerInTimeIsAnExpiryNotAMissingSave) {
  // The service holds each cloud answer back for 1500 ms, while the client below waits 200 ms, so
  // the wait runs out well before an answer can come.
  test_support::StoreServiceProcess service(test_support::StoreServiceProcess::DefaultProgram(),
                                            {"--cloud-delay", "1500"});
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  test_support::ScopedEnvironment socket("ZARNS_STORE_SOCKET", service.GetSocket());
  ASSERT_TRUE(LogOnAsGamer77());
  const fs::path cloud = fs::path(service.GetFolder()) / "users/77/remote";
  const std::vector<uint8_t> kSaved(300, 0x5A);
  // The files are written straight into the service's folder, since a save through the slow
  // service would run into the same delay.
  WriteBytes(cloud / "MainData.dat", kSaved);
  WriteBytes(cloud / "version.dat", {11, 0, 0, 0});
  // The shorter wait is set on the client after logging on, so it does not affect the logon
  // itself.
  ASSERT_TRUE(sys::WithStoreClient([](sys::StoreClient& client) {
    client.SetCloudWaitMs(200);
    return true;
  }));
  ImplPtr<DataPageImpl> load = Record("MainData");
  // An expired wait still produces the request's single answer at once, without any update.
  Ask("StorageLoadReq", {load});
  EXPECT_EQ(U32(load, "Result"), kResult_Expired);
  // Result and existence have to be read together: a missing file gives failure and not there, an
  // unusable one failure and there, and this one expired and there.
  EXPECT_TRUE(Exists(load));
  // Neither file may change after the expiry, so a later load can still find the save complete.
  EXPECT_EQ(ReadBytes(cloud / "MainData.dat"), kSaved);
  EXPECT_EQ(ReadBytes(cloud / "version.dat"), (std::vector<uint8_t>{11, 0, 0, 0}));
  sys::StoreShutdown();
  sys::SetStoreSettings(sys::StoreSettings());
}

}  // namespace
