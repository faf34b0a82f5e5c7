// The workshop manager: the wait for a publish result (each publishing
// state ends the wait with success or failure, keeps it, or, for a state
// that nothing waits in, reports and fails it); the store's start and
// going away; asset ids; packing a baked world into an asset archive with
// its resource-group script, and the refusals; and a publish and an
// update reported once each, only after the list was fetched again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "editor/WE_UGCManager.h"
#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTigerHash.h"
#include "tests/editor/WE_FileText.h"
#include "tests/editor/WE_WorkshopArchive.h"
#include "tests/editor/WE_WorkshopTestStore.h"
#include "tests/support/SourceData.h"

// Each row gets a new manager, so neither a handler nor a state carries over from the row before.
// State 4 traced: the first Update() calls the handler once with false and raises the assertion,
// and the second finds nothing waiting. State 1 traced: both calls leave the handler waiting and
// the result unset.
TEST(WE_UGCManagerTest, EachPublishingStateEndsOrKeepsTheWaitingResult) {
  enum Outcome { kSucceeds, kFails, kWaits, kUnexpected };
  struct Case {
    int32_t iState;
    Outcome eOutcome;
  } const kCases[] = {
      {1, kWaits},     {2, kFails},  {3, kSucceeds},   {4, kUnexpected},  {5, kUnexpected},  {6, kWaits},
      {7, kWaits},     {8, kFails},  {9, kWaits},      {10, kSucceeds},   {11, kFails},      {12, kWaits},
      {13, kSucceeds}, {14, kFails}, {0, kUnexpected}, {15, kUnexpected}, {-3, kUnexpected},
  };
  for (const Case& c : kCases) {
    WE_UGCManager manager;
    int iCalls = 0;
    std::optional<bool> result;
    // The handler counts its calls as well as keeping the value, because a repeated call with the
    // same value would not show in the result alone.
    manager.AwaitResult([&](bool bSucceeded) {
      ++iCalls;
      result = bSucceeded;
    });
    manager.SetPublishState(c.iState);
    // Declared inside the loop, so each row looks at a capture of its own and an assertion raised
    // for one state cannot count for the next.
    QebAssertCapture asserts;
    manager.Update();
    manager.Update();  // a second step calls nothing more
    EXPECT_EQ(iCalls, c.eOutcome == kWaits ? 0 : 1) << c.iState;
    EXPECT_EQ(manager.IsResultPending(), c.eOutcome == kWaits) << c.iState;
    if (c.eOutcome != kWaits) {
      EXPECT_EQ(result, std::optional<bool>(c.eOutcome == kSucceeds)) << c.iState;
    }
    // Compared in both directions: an unexpected state must raise the assertion, and an ordinary
    // failure such as state 2 must not, although both hand false to the handler.
    EXPECT_EQ(asserts.HasExpression("Ended up in an unexpected state while waiting to publish!"),
              c.eOutcome == kUnexpected)
        << c.iState;
  }
}

TEST(WE_UGCManagerTest, AResultHandlerMayWaitForTheNextOperation) {
  WE_UGCManager manager;
  int iSecond = 0;
  // The outer handler calls AwaitResult() while Update() is still running it. The manager
  // therefore has to let go of a handler before calling it; clearing it afterwards would wipe the
  // wait just placed here.
  manager.AwaitResult([&](bool) { manager.AwaitResult([&](bool) { ++iSecond; }); });
  manager.SetPublishState(3);
  manager.Update();
  EXPECT_TRUE(manager.IsResultPending());  // the handler's own wait stays
  EXPECT_EQ(iSecond, 0);
  // The state is still 3, so this step ends the inner wait without another SetPublishState().
  manager.Update();
  EXPECT_EQ(iSecond, 1);
  EXPECT_FALSE(manager.IsResultPending());
}

namespace {

namespace fs = std::filesystem;

// A user data folder of the test's own (the workspace lies below it), a
// root storage that takes aliases, as the program's does, and a fixed GUID
// source.
class WorkshopFolder {
 public:
  // The process id in the folder's name keeps test processes that run at the same time apart, and
  // the removal clears what an earlier process with the same id may have left. A test constructs
  // this before its manager, so the manager starts with the redirected data folder and storage and
  // is destroyed before they are put back.
  WorkshopFolder()
      : m_Root(fs::temp_directory_path() / ("we_ugc_manager_test_" + std::to_string(::getpid()))) {
    fs::remove_all(m_Root);
    const char* pszOld = std::getenv("XDG_DATA_HOME");
    // Kept apart from the value, because a variable that was set but empty must be restored as
    // empty, and one that was not set must be removed again.
    m_bHadOld = pszOld != nullptr;
    if (pszOld) m_Old = pszOld;
    setenv("XDG_DATA_HOME", m_Root.c_str(), 1);
    m_pOld = QebGetDefaultFileSystem();
    // This reference keeps the former default storage alive until the destructor has put it back.
    // It is also added to the multi storage, so it still takes part in lookups meanwhile.
    m_pOld->AddRef();
    m_pMulti = XMultiStorage::Create();
    m_pMulti->AddRef();
    m_pMulti->AddStorage(m_pOld);
    QebSetDefaultFileSystem(m_pMulti);
    // The source captures this object, so it must not outlive it: the destructor takes it away
    // first. With no GUID queued it gives a fixed one, which keeps Next() from reading the front
    // of an empty list.
    WE_UGCManager::SetGuidSource(
        [this] { return m_Guids.empty() ? std::string("{00000000-0000-0000-0000-000000000000}") : Next(); });
  }
  ~WorkshopFolder() {
    WE_UGCManager::SetGuidSource(nullptr);
    // The old default goes back before either reference is released, so the default never points
    // at a storage that this object has already let go.
    QebSetDefaultFileSystem(m_pOld);
    m_pOld->Release();
    m_pMulti->Release();
    if (m_bHadOld) {
      setenv("XDG_DATA_HOME", m_Old.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    fs::remove_all(m_Root);
  }
  fs::path Workspace() const { return m_Root / "zarns" / "UserGeneratedContent" / "Workspace"; }
  // Does not create the folder, and a stream that fails to open writes nothing and reports
  // nothing. Call it only after the manager's Initialise(), which makes the workspace.
  void Write(const char* pszName, const std::string& bytes) const {
    std::ofstream(Workspace() / pszName, std::ios::binary) << bytes;
  }
  // Handed out front to back, one for each GUID asked for, and used up as they go. A test that
  // checks an id must queue its GUID before the call that makes the asset.
  std::vector<std::string> m_Guids;

 private:
  std::string Next() {
    std::string guid = m_Guids.front();
    m_Guids.erase(m_Guids.begin());
    return guid;
  }
  fs::path m_Root;
  IXStorage* m_pOld = nullptr;
  XMultiStorage* m_pMulti = nullptr;
  std::string m_Old;
  bool m_bHadOld = false;
};

// A baked world: a u32 version, then bytes.
std::string BakedWorld() { return std::string("\x0B\x00\x00\x00", 4) + std::string(3000, 'w') + "end"; }

}  // namespace

TEST(WE_UGCManagerTest, WithoutAStoreNothingIsEnumeratedAndAPublishFailsAtOnce) {
  auto pStore = std::make_unique<wetest::WorkshopTestStore>();
  pStore->bInitSucceeds = false;
  // Taken before the move: the manager owns the store from then on, and this reference stays good
  // only as long as the manager keeps it.
  wetest::WorkshopTestStore& store = *pStore;
  WE_UGCManager manager(std::move(pStore));
  manager.Initialise();
  EXPECT_FALSE(manager.IsReady());
  EXPECT_TRUE(store.Calls.empty());  // no quota, no enumeration
  int iCalls = 0;
  std::optional<bool> result;
  EXPECT_FALSE(
      manager.PublishContent(Workshop::UGCPublishRequest(), "Island.ugc", "/no/such.uga", "", [&](bool b) {
        ++iCalls;
        result = b;
      }));
  // Called before PublishContent returned, and nothing waits.
  EXPECT_EQ(iCalls, 1);
  EXPECT_EQ(result, std::optional<bool>(false));
  EXPECT_FALSE(manager.IsResultPending());
  // The handler shares the counter with the publish above, so the count of 2 below means one call
  // for each refused operation.
  EXPECT_FALSE(
      manager.UpdateContent(42, Workshop::UGCPublishRequest(), {0}, "", "", [&](bool) { ++iCalls; }));
  EXPECT_EQ(iCalls, 2);
  manager.Update();
  EXPECT_EQ(iCalls, 2);
  // A refused operation leaves no publishing state behind that a later Update() could take for a
  // result.
  EXPECT_EQ(manager.GetPublishState(), WE_UGCManager::kState_Idle);

  // The program's own manager has no store client at all.
  WE_UGCManager programs;
  programs.Initialise();
  EXPECT_FALSE(programs.IsReady());
}

TEST(WE_UGCManagerTest, ReadinessFollowsTheStoreGoingAway) {
  WorkshopFolder folder;
  auto pStore = std::make_unique<wetest::WorkshopTestStore>();
  wetest::WorkshopTestStore& store = *pStore;
  // Added before Initialise(), because that call already asks for the list from index 0, as the
  // call count below shows before any Update().
  store.AddItems(2);
  WE_UGCManager manager(std::move(pStore));
  manager.Initialise();
  EXPECT_TRUE(manager.IsAliasRegistered());
  EXPECT_TRUE(fs::is_directory(folder.Workspace()));
  ASSERT_TRUE(manager.IsReady());
  EXPECT_EQ(store.CountCalls("EnumerateUserPublishedFiles 0"), 1u);
  // The list is not there when Initialise() returns; it arrives while the manager is stepped.
  for (int i = 0; i < 5; ++i) manager.Update();
  EXPECT_EQ(manager.GetPublishedItems().size(), 2u);
  store.bRunning = false;
  const uint32_t uPumped = store.uRunCallbacks;
  manager.Update();
  EXPECT_FALSE(manager.IsReady());
  EXPECT_EQ(store.uRunCallbacks, uPumped);  // a store that is gone is not pumped
  // Readiness is worked out anew in Update(), not fixed at the start: it is lost when the store
  // stops and comes back when it runs again, without another Initialise().
  store.bRunning = true;
  manager.Update();
  EXPECT_TRUE(manager.IsReady());
  manager.Shutdown();
  EXPECT_FALSE(manager.IsReady());
  EXPECT_EQ(store.CountCalls("Shutdown"), 1u);
}

TEST(WE_UGCManagerTest, TheAssetIdIsTheFirstEightDigestBytesOfTheGuidLittleEndian) {
  const std::string guid = "0123456789ABCDEF0123456789ABCDEF";
  // From the digest's text: its first 16 digits are bytes 0 to 7 in memory
  // order; the id reads them the other way round.
  XTigerHash hash;
  hash.Update(guid.data(), static_cast<uint32_t>(guid.size()));
  hash.Finalise();
  XString digest;
  hash.ToString(digest);
  std::string expected;
  // Takes two digits at a time, from byte 7 down to byte 0. Digest text beginning A1B2C3D4E5F60718
  // gives 1807F6E5D4C3B2A1.
  for (int i = 7; i >= 0; --i) expected += std::string(digest.c_str() + 2 * i, 2);
  // The cast to unsigned char matters because std::tolower is undefined for negative values other
  // than EOF.
  for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The id carries no padding: 00ab... becomes ab.... For sixteen zeros the search finds nothing,
  // and the minimum limits the cut to 15 digits, so a single 0 remains instead of an empty id.
  expected.erase(0, std::min(expected.find_first_not_of('0'), expected.size() - 1));
  EXPECT_EQ(WE_UGCManager::AssetIdOf(guid), expected);
  EXPECT_LE(expected.size(), 16u);

  WorkshopFolder folder;
  // Lower case, with braces and hyphens, to show that MakeGuidName() drops the punctuation and
  // raises the case.
  folder.m_Guids = {"{01234567-89ab-cdef-0123-456789abcdef}"};
  EXPECT_EQ(WE_UGCManager::MakeGuidName(), guid);
  // The program's own source: 32 upper-case digits, new each time.
  WE_UGCManager::SetGuidSource(nullptr);
  const std::string made = WE_UGCManager::MakeGuidName();
  EXPECT_EQ(made.size(), 32u);
  EXPECT_EQ(made.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(made, WE_UGCManager::MakeGuidName());
}

TEST(WE_UGCManagerTest, PackingABakedWorldGivesItsEntryThenTheScript) {
  WorkshopFolder folder;
  const std::string guid = "{11111111-2222-3333-4444-555555555555}";
  folder.m_Guids = {guid};
  auto pStore = std::make_unique<wetest::WorkshopTestStore>();
  WE_UGCManager manager(std::move(pStore));
  manager.Initialise();
  // 3007 bytes: 4 of version, 3000 of filler and 3 of end mark. The zero bytes at the front and
  // the mark at the end would show a copy that stopped at a zero or lost its tail.
  folder.Write("Landscape.bkw", BakedWorld());
  ASSERT_TRUE(manager.CreateAsset("MyBigLevel.uga", "My Big Level", "Line one\nline two",
                                  WE_UGCManager::kKind_Level, {"ugc_workspace:/Landscape.bkw"},
                                  "ugc_workspace:/"))
      << manager.GetLastError();
  EXPECT_TRUE(manager.GetLastError().empty());
  // The id comes from the GUID without braces and hyphens; hashing the queued text as it stands
  // would give another one.
  const std::string id = WE_UGCManager::AssetIdOf("11111111222233334444555555555555");
  EXPECT_EQ(manager.GetLastAssetId(), id);
  const std::string entry = "Landscape_" + id + ".bkw";
  EXPECT_EQ(manager.GetLastEntryName(), entry);

  const fs::path archive = folder.Workspace() / "MyBigLevel.uga";
  // The order counts too: the packed world comes first and the script that names it second.
  EXPECT_EQ(wetest::ZipEntryNames(wetest::FileText(archive)),
            (std::vector<std::string>{entry, "CustomUGC.udf"}));
  // The baked world whole: its leading bytes too.
  EXPECT_EQ(wetest::ZipEntryBytes(archive.string(), entry), BakedWorld());
  const std::string script = wetest::FileText(folder.Workspace() / "CustomUGC.udf");
  EXPECT_EQ(wetest::ZipEntryBytes(archive.string(), "CustomUGC.udf"), script);
  // The id ties the parts together: it is in the mapped path, in the entry's name and in
  // GetLastAssetId(), so a change to how it is made has to reach all three.
  EXPECT_NE(script.find("RootMappedPath = \"UGCPath_" + id + "\""), std::string::npos) << script;
  EXPECT_NE(script.find("Name = \"" + entry + "\""), std::string::npos) << script;
  EXPECT_NE(script.find("OwnerID = \"76561197960287930\""), std::string::npos) << script;
  // The workspace keeps the world and the script; the copy is gone.
  EXPECT_TRUE(fs::exists(folder.Workspace() / "Landscape.bkw"));
  EXPECT_FALSE(fs::exists(folder.Workspace() / entry));
}

TEST(WE_UGCManagerTest, PackingRefusesWhatItCannotOrMayNotPack) {
  WorkshopFolder folder;
  WE_UGCManager manager(std::make_unique<wetest::WorkshopTestStore>());
  manager.Initialise();
  folder.Write("Landscape.bkw", BakedWorld());
  folder.Write("Shot.png", "png");
  // One byte, too short to hold even the four-byte version that starts a baked world.
  folder.Write("Tiny.bkw", "x");
  folder.Write("AVeryLongLandscapeName.bkw", BakedWorld());
  // Each row is wrong in one way only, so the exact error text tells which check refused it. The
  // path rows cover a file named without the alias, one that climbs out directly, and one that
  // goes into a folder and then up twice, ending one level above the workspace.
  struct Case {
    const char* pszAsset;
    const char* pszFile;
    const char* pszTitle;
    const char* pszError;
  } const kCases[] = {
      {"Level.uga", "ugc_workspace:/Shot.png", "T", "Unknown file type: .png"},
      {"Level.uga", "Landscape.bkw", "T", "Invalid asset path."},
      {"Level.uga", "ugc_workspace:/../Landscape.bkw", "T", "Invalid asset path."},
      {"Level.uga", "ugc_workspace:/sub/../../x.bkw", "T", "Invalid asset path."},
      {"Level.uga", "ugc_workspace:/Tiny.bkw", "T", "Failed to re-save the binary asset."},
      {"Level.uga", "ugc_workspace:/Missing.bkw", "T", "Failed to re-save the binary asset."},
      {"../Level.uga", "ugc_workspace:/Landscape.bkw", "T", "Invalid asset name."},
      {"a/Level.uga", "ugc_workspace:/Landscape.bkw", "T", "Invalid asset name."},
      {"Level.uga", "ugc_workspace:/Landscape.bkw", "Say \"hi\"",
       "Titles and descriptions may not hold double quotes."},
  };
  for (const Case& c : kCases) {
    EXPECT_FALSE(manager.CreateAsset(c.pszAsset, c.pszTitle, "D", WE_UGCManager::kKind_Level, {c.pszFile},
                                     "ugc_workspace:/"))
        << c.pszFile;
    EXPECT_EQ(manager.GetLastError(), c.pszError) << c.pszAsset << " " << c.pszFile;
  }
  // This is where the asset name "../Level.uga" would have landed, so the refusal must come before
  // anything is written.
  EXPECT_FALSE(fs::exists(folder.Workspace().parent_path() / "Level.uga"));

  // A base over 16 bytes is cut.
  ASSERT_TRUE(manager.CreateAsset("Long.uga", "T", "D", WE_UGCManager::kKind_Level,
                                  {"ugc_workspace:/AVeryLongLandscapeName.bkw"}, "ugc_workspace:/"));
  // The 22 letters of AVeryLongLandscapeName are cut to the first 16, AVeryLongLandsca, before the
  // id is added. The search from position 0 is a prefix test. That this pack succeeds also shows
  // that the refusals above leave the manager usable.
  EXPECT_EQ(manager.GetLastEntryName().rfind("AVeryLongLandsca_", 0), 0u) << manager.GetLastEntryName();
}

// A text match set-up (".ms") is packed in its binary form: the entry is
// "<base>_<id>.bms", its bytes the set-up the text gives, serialised; the
// workspace keeps the text alone (no converted copy, nothing beside it).
// A text that does not parse is refused.
TEST(WE_UGCManagerTest, PackingATextMatchSetUpPacksItsBinaryForm) {
  WorkshopFolder folder;
  folder.m_Guids = {"{11111111-2222-3333-4444-555555555555}"};
  WE_UGCManager manager(std::make_unique<wetest::WorkshopTestStore>());
  manager.Initialise();
  const std::string text = wetest::FileText(fs::path(test_support::DataFolder()) / "Scripts/MatchSpecs/FirstMatch.txt");
  // Stops here if the sample could not be read; otherwise an empty set-up would be packed and the
  // later failures would point at the wrong place.
  ASSERT_FALSE(text.empty());
  folder.Write("Level.ms", text);
  ASSERT_TRUE(manager.CreateAsset("Level.uga", "Level", "D", WE_UGCManager::kKind_Level, {"ugc_workspace:/Level.ms"},
                                  "ugc_workspace:/"))
      << manager.GetLastError();
  const std::string entry = "Level_" + WE_UGCManager::AssetIdOf("11111111222233334444555555555555") + ".bms";
  EXPECT_EQ(manager.GetLastEntryName(), entry);
  const fs::path archive = folder.Workspace() / "Level.uga";
  EXPECT_EQ(wetest::ZipEntryNames(wetest::FileText(archive)), (std::vector<std::string>{entry, "CustomUGC.udf"}));
  // What the text gives, serialised as the game reads a binary set-up.
  const std::string packed = wetest::ZipEntryBytes(archive.string(), entry);
  ASSERT_GT(packed.size(), 16u);
  // The expected bytes are built separately, by loading the same text and serialising it. This is
  // done after CreateAsset(), so the packed entry cannot owe its content to the set-up loaded
  // here.
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Load("ugc_workspace:/Level.ms");
  ASSERT_TRUE(pTree);
  MatchSpec::LoadLockedFromDatum(pTree.Get());
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  StreamWriter writer;
  ASSERT_EQ(writer.Attach(pStream, false), S_OK);
  ASSERT_EQ(MatchSpec::Serialise(writer), S_OK);
  writer.Detach();
  const std::vector<uint8_t> expected = QebMemoryStreamBytes(pStream);
  pStream->Release();
  // Compared as a plain truth value, so that a failure prints the message and not two long binary
  // strings.
  EXPECT_TRUE(packed == std::string(expected.begin(), expected.end())) << "the packed set-up is not the text's";
  std::vector<std::string> left;
  for (const auto& file : fs::directory_iterator(folder.Workspace())) left.push_back(file.path().filename().string());
  // A directory iterator gives its entries in no set order, so they are sorted before the
  // comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"CustomUGC.udf", "Level.ms", "Level.uga"}));

  // The braces are never closed, so the text does not parse and the conversion fails before an
  // asset is made.
  folder.Write("Broken.ms", "Teams = { {{ ");
  EXPECT_FALSE(manager.CreateAsset("Broken.uga", "Broken", "D", WE_UGCManager::kKind_Level,
                                   {"ugc_workspace:/Broken.ms"}, "ugc_workspace:/"));
  EXPECT_EQ(manager.GetLastError(), "Failed to convert to binary matchspec.");
}

TEST(WE_UGCManagerTest, ASafeAssetNameKeepsNoPathPartsOrControls) {
  // The order of the steps shows in the last row: the control character goes first, which brings
  // two dots together, and the pair is then removed, giving xy. Dots go in pairs, so three leave
  // one. When nothing is left, the name falls back to Level.
  const std::pair<const char*, const char*> kCases[] = {
      {"My Big Level", "MyBigLevel"},
      {"../../etc/passwd", "etcpasswd"},
      {"a\\b:c", "abc"},
      {"tab\there", "tabhere"},
      {"...", "."},
      {"/..:\\", "Level"},
      {"", "Level"},
      {"x.\x01.y", "xy"},
  };
  for (const auto& [pszIn, pszOut] : kCases) EXPECT_EQ(WE_UGCManager::SafeAssetName(pszIn), pszOut) << pszIn;
}

TEST(WE_UGCManagerTest, APublishIsReportedOnceAndOnlyAfterTheListWasFetchedAgain) {
  WorkshopFolder folder;
  auto pStore = std::make_unique<wetest::WorkshopTestStore>();
  wetest::WorkshopTestStore& store = *pStore;
  WE_UGCManager manager(std::move(pStore));
  manager.Initialise();
  manager.Update();
  // State 3 also ends a wait with success. The publish therefore starts from a state that would
  // pass for its result at once, if the manager did not leave it first.
  ASSERT_EQ(manager.GetPublishState(), 3);
  folder.Write("Island.uga", "archive");
  Workshop::UGCPublishRequest request;
  request.SetFileName("Island.ugc");
  request.SetTitle("Island");
  // A list and not a flag, so that a second report shows as a second element.
  std::vector<bool> results;
  ASSERT_TRUE(manager.PublishContent(request, "Island.ugc", (folder.Workspace() / "Island.uga").string(), "",
                                     [&](bool b) { results.push_back(b); }));
  std::vector<int32_t> seen;
  // The limit makes a publish that never ends fail the test instead of hanging it. The state is
  // noted after each step, so the way back to 3 can be checked afterwards.
  for (int i = 0; i < 20; ++i) {
    manager.Update();
    seen.push_back(manager.GetPublishState());
    if (!results.empty()) break;
  }
  ASSERT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(seen.back(), 3);
  EXPECT_NE(std::find(seen.begin(), seen.end(), 1), seen.end());  // the list was asked for again first
  // The list was empty before, so the new item can only be here if it was fetched again by the
  // time of the report.
  EXPECT_EQ(manager.GetPublishedItems().size(), 1u);
  for (int i = 0; i < 3; ++i) manager.Update();
  EXPECT_EQ(results.size(), 1u);

  // An update's result, once.
  ASSERT_TRUE(manager.UpdateContent(1001, request, {4}, "", "", [&](bool b) { results.push_back(b); }));
  // Runs all 20 steps without stopping at the first report, so a repeated one would add a third
  // element.
  for (int i = 0; i < 20; ++i) manager.Update();
  EXPECT_EQ(results, (std::vector<bool>{true, true}));
  EXPECT_EQ(store.CountCalls("CommitPublishedFileUpdate"), 1u);
}
