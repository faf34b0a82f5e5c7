/*
 * Drives the content manager against an in-memory workshop and a scratch folder, and checks both
 * its state and the files it leaves on disk. A request queues its answer in the workshop; Deliver
 * hands it over on another thread, and the manager applies it in Update on the test thread, which
 * may queue further requests. Settle repeats that pair until a delivery finds nothing waiting.
 * Tests therefore subscribe or add items, settle, start the downloads, settle again, and only then
 * look at handlers and folders.
 */
#include "game/netplay/UGCManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "game/netplay/UGCDownloadHandler.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/netplay/UGCTestSupport.h"
#include "tests/game/saves/ResourceGroupTestSupport.h"

namespace fs = std::filesystem;

namespace {

using ugctest::MemoryWorkshop;
using ugctest::StoredZip;

class UGCManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = ugctest::MakeScratchFolders(m_Man, "ugc_");
    m_Man.SetStore(&m_Store);
  }
  void TearDown() override {
    // The manager is reset before its folders are deleted, so no handler outlives the files it
    // refers to.
    m_Man.Reset();
    fs::remove_all(m_Root);
  }
  // Store answers delivered and applied until none is left.
  void Settle() {
    while (m_Store.Deliver()) m_Man.Update();
  }
  // The stream is a temporary, so the file is closed and has its write time before the next
  // statement runs. The parent folder must already exist, because a failed open goes unnoticed
  // here.
  void Touch(const fs::path& path, const std::string& text = "x") { std::ofstream(path) << text; }
  uint32_t NowSeconds() const {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  }

  fs::path m_Root;
  // Declared before the manager, which keeps a pointer to it, so the workshop is destroyed after
  // the manager.
  MemoryWorkshop m_Store;
  UGCManager m_Man;
  QebAssertCapture m_Asserts;
};

TEST_F(UGCManagerTest, SubscribedItemsArriveInPagesAndAFailedEnumerationStartsAgainFromZero) {
  // 120 items make two full pages of 50 and a rest of 20, so both the page limit and a short last
  // page are covered.
  for (uint64_t u = 1; u <= 120; ++u) {
    m_Store.Subscribed.push_back(u);
    m_Store.Items[u].Tags = "Level";
  }
  m_Man.EnumerateSubscribedItems();
  EXPECT_EQ(m_Man.GetStatus(), 1);
  // Pages start at items 0, 50 and 100. The check stands before each delivery, so the evaluation
  // must still be incomplete when two pages have already been applied.
  for (int iPage = 0; iPage < 3; ++iPage) {
    EXPECT_FALSE(m_Man.IsSubscribedEvaluationComplete());
    m_Store.Deliver();
    m_Man.Update();
  }
  Settle();
  EXPECT_EQ(m_Store.PageSizes, (std::vector<size_t>{50, 50, 20}));
  EXPECT_TRUE(m_Man.IsSubscribedEvaluationComplete());
  EXPECT_EQ(m_Man.GetCounter(), 0);
  EXPECT_EQ(m_Man.GetStatus(), 0);
  ASSERT_EQ(m_Man.GetDownloadHandlers().size(), 120u);
  EXPECT_EQ(m_Man.GetItemsToDownloadCount(), 120u);  // no packages installed

  // A failing second page: the failed flag, an error status, no completion.
  m_Store.PageSizes.clear();
  m_Man.EnumerateSubscribedItems();
  m_Store.Deliver();
  m_Man.Update();
  // The workshop copies this code into an answer when a page is requested, not when it is
  // delivered. It therefore affects pages asked for from here on, and an answer already queued
  // keeps its success.
  m_Store.iEnumResult = 16;
  Settle();
  EXPECT_TRUE(m_Man.HasEnumerationFailed());
  EXPECT_FALSE(m_Man.IsSubscribedEvaluationComplete());
  // Result 16 is reported as status 9, the same pair as in the table of the next test.
  EXPECT_EQ(m_Man.GetStatus(), 9);
  EXPECT_TRUE(m_Asserts.HasExpression("Callback Result not OK. Something has gone wrong..!!"));
  // The next enumeration counts from the first item again.
  m_Store.iEnumResult = 1;
  m_Store.PageSizes.clear();
  m_Man.EnumerateSubscribedItems();
  Settle();
  // The sizes show where the listing began: resuming at item 50 would give only 50 and 20.
  EXPECT_EQ(m_Store.PageSizes, (std::vector<size_t>{50, 50, 20}));
  // Still 120 rather than 240, so a new enumeration replaces the handlers of the one before.
  EXPECT_EQ(m_Man.GetDownloadHandlers().size(), 120u);
}

TEST_F(UGCManagerTest, StoreErrorsMapToTheirStatus) {
  // Each pair is a store result and the status expected for it. Several results share a status: 3,
  // 35 and 38 all give 8, and both 2 and 99 give 2.
  const std::pair<int32_t, int32_t> table[] = {{3, 8}, {35, 8}, {38, 8}, {9, 3},  {10, 12}, {12, 5}, {14, 4},
                                               {15, 10}, {24, 10}, {16, 9}, {20, 11}, {54, 7}, {2, 2}, {99, 2}};
  for (const auto& [code, status] : table) EXPECT_EQ(UGCManager::HandleError(code), status) << code;
}

TEST_F(UGCManagerTest, AnAnswerForADeletedHandlerIsDropped) {
  m_Store.Subscribed = {7};
  m_Store.Items[7].Tags = "Level";
  m_Man.EnumerateSubscribedItems();
  Settle();
  ASSERT_EQ(m_Man.GetDownloadHandlers().size(), 1u);
  // A details answer on its way while a new enumeration deletes the handler.
  m_Man.GetDownloadHandlers()[0]->Start();
  // Delivered but not yet applied: without an Update the answer stays queued while the next
  // enumeration removes the handler it is meant for.
  m_Store.Deliver();
  // The new list is empty, so a handler found at the end could only be the old one.
  m_Store.Subscribed.clear();
  m_Man.EnumerateSubscribedItems();
  m_Man.Update();  // the stale details answer finds no handler
  Settle();
  EXPECT_TRUE(m_Man.GetDownloadHandlers().empty());
  EXPECT_TRUE(m_Man.IsSubscribedEvaluationComplete());
}

TEST_F(UGCManagerTest, OnlyPackagesOfNoHandlerAreRemovedAndOnlyAfterACompletedEnumeration) {
  const fs::path levels = m_Root / "levels";
  // 123 is the beginning of 1234, so comparing only part of a file name would keep the wrong
  // package.
  Touch(levels / "123.ugc");
  Touch(levels / "1234.ugc");
  // The nested folder makes the removal work only if it deletes the unpacked level recursively.
  fs::create_directories(levels / "1234" / "sub");
  Touch(levels / "1234" / "CustomUGC.udf");
  Touch(levels / "1234" / "sub" / "a.bin");
  Touch(levels / "notes.txt");

  // Nothing known about the subscriptions yet: nothing is deleted.
  EXPECT_FALSE(m_Man.RemoveUnsubscribedLevels());
  EXPECT_TRUE(fs::exists(levels / "1234.ugc"));

  m_Store.Subscribed = {123};
  m_Store.Items[123].Tags = "Level";
  // The request is queued but no answer has been delivered, so the subscription list is still
  // unknown. Removing now would treat subscribed packages as unwanted.
  m_Man.EnumerateSubscribedItems();
  // Busy: nothing is deleted.
  EXPECT_FALSE(m_Man.RemoveUnsubscribedLevels());
  EXPECT_TRUE(fs::exists(levels / "1234.ugc"));
  Settle();
  EXPECT_TRUE(m_Man.RemoveUnsubscribedLevels());
  EXPECT_TRUE(fs::exists(levels / "123.ugc"));
  EXPECT_FALSE(fs::exists(levels / "1234.ugc"));
  EXPECT_FALSE(fs::exists(levels / "1234"));
  // A file without the package extension is left alone, although no handler knows it either.
  EXPECT_TRUE(fs::exists(levels / "notes.txt"));
}

TEST_F(UGCManagerTest, ALevelsGroupIsLoadedFromItsFolderAndGoesWithItsPackage) {
  // Declared before the scratch root, so it is destroyed after it and puts the earlier root
  // storage back last.
  ugctest::KeptRootStorage kept;
  rgtest::ScratchRoot scratch("ugc-level-group");
  QebPtr<ResourceGroupMan> pGroups = new ResourceGroupMan();
  const fs::path levels = m_Root / "levels";
  for (const char* pszId : {"123", "1234"}) {
    fs::create_directories(levels / pszId);
    Touch(levels / (std::string(pszId) + ".ugc"));
    Touch(levels / pszId / "CustomUGC.udf",
          "D = { Header = { Version = 9; } UGC_" + std::string(pszId) + " = { Type = \"UGCMission\"; } }");
  }
  fs::create_directories(levels / "99");  // no description: not content
  m_Man.ScanUserContent();
  // Folders 123 and 1234 have a CustomUGC.udf and give a group apiece; 99 has none and is passed
  // over.
  ASSERT_EQ(pGroups->GetResourceGroupCount(kResourceType_UGCMissions), 2u);
  EXPECT_FALSE(m_Man.LoadCustomContent("userLevels:/99"));

  m_Store.Subscribed = {123};
  m_Store.Items[123].Tags = "Level";
  m_Man.EnumerateSubscribedItems();
  Settle();
  EXPECT_TRUE(m_Man.RemoveUnsubscribedLevels());
  // Removing package 1234 drops its loaded group along with its files, so the count falls from 2
  // to 1 without another scan.
  ASSERT_EQ(pGroups->GetResourceGroupCount(kResourceType_UGCMissions), 1u);
  // The description spells the name UGC_123, while the hash to look it up by is made from the
  // lower-case spelling.
  EXPECT_EQ(pGroups->GetResourceGroupNameHash(kResourceType_UGCMissions, 0), UGCManager::GroupNameHash("ugc_123"));
  EXPECT_TRUE(fs::exists(levels / "123" / "CustomUGC.udf"));
  EXPECT_FALSE(fs::exists(levels / "1234"));
}

TEST_F(UGCManagerTest, ALevelIsInstalledUnlessItsPackageIsCurrentAndAMissingItemIsUnsubscribed) {
  const fs::path levels = m_Root / "levels";
  auto& current = m_Store.Items[10];
  current.Tags = "Level,Hard";
  // Updated an hour before the package file is written below, so the installed copy counts as
  // current.
  current.uUpdated = NowSeconds() - 3600;
  Touch(levels / "10.ugc");
  auto& stale = m_Store.Items[11];
  stale.Tags = "Level";
  stale.uUpdated = NowSeconds() + 3600;
  const auto zip = StoredZip({{"CustomUGC.udf", "Header = { }"}, {"level.bin", "LEVEL"}});
  stale.Package = zip;
  // A preview that is not empty makes the workshop offer handle 111 besides package handle 110;
  // item 12 offers only 120.
  stale.Preview = {0x89, 'P', 'N', 'G'};
  auto& plain = m_Store.Items[12];
  plain.Tags = "Level";
  plain.Package = zip;
  m_Store.Subscribed = {10, 11, 12, 13};  // 13 is gone from the workshop
  m_Man.EnumerateSubscribedItems();
  Settle();
  // Handlers stand in the order of the subscription list, so indexes 0 to 3 are items 10 to 13.
  const auto& handlers = m_Man.GetDownloadHandlers();
  ASSERT_EQ(handlers.size(), 4u);
  EXPECT_EQ(handlers[0]->GetState(), UGCDownloadHandler::kState_Finished);
  EXPECT_EQ(handlers[1]->GetState(), UGCDownloadHandler::kState_NeedsDownload);
  EXPECT_EQ(handlers[2]->GetState(), UGCDownloadHandler::kState_NeedsDownload);
  // Item 13 has no entry, so its details come back as result 9. The handler ends as finished
  // rather than failed, and the item is unsubscribed.
  EXPECT_EQ(handlers[3]->GetState(), UGCDownloadHandler::kState_Finished);
  EXPECT_EQ(m_Store.Unsubscribed, (std::vector<uint64_t>{13}));
  // Listing and evaluating only decide what is needed; content is fetched once StartAllDownloads
  // runs.
  EXPECT_EQ(m_Store.iDownloads, 0);
  EXPECT_TRUE(m_Man.AnyItemNeedsDownload());
  EXPECT_EQ(m_Man.GetItemsToDownloadCount(), 2u);

  m_Man.StartAllDownloads();
  EXPECT_EQ(handlers[1]->GetState(), UGCDownloadHandler::kState_PreviewThenPackage);
  EXPECT_EQ(handlers[2]->GetState(), UGCDownloadHandler::kState_Downloading);
  EXPECT_FALSE(m_Man.AreAllItemsFinished());
  Settle();
  EXPECT_TRUE(m_Man.AreAllItemsFinished());
  EXPECT_FALSE(m_Man.AnyItemFailed());
  // Handles 111 and 110 for item 11 and 120 for item 12. Items 10 and 13 were already finished and
  // are not started.
  EXPECT_EQ(m_Store.iDownloads, 3);  // one preview, two packages
  EXPECT_EQ(handlers[1]->GetPreviewFileName(), "11.png");
  EXPECT_TRUE(fs::exists(levels / "11.png"));
  EXPECT_TRUE(fs::exists(levels / "11.ugc"));
  EXPECT_TRUE(fs::exists(levels / "11" / "CustomUGC.udf"));
  std::ifstream level(levels / "11" / "level.bin");
  std::string text;
  level >> text;
  EXPECT_EQ(text, "LEVEL");
  EXPECT_TRUE(fs::exists(levels / "12" / "level.bin"));
  EXPECT_FALSE(fs::exists(levels / "12.png"));
}

TEST_F(UGCManagerTest, TheInstalledDescriptionCarriesTheStoreIdsAndItsGroupIsNamedAfterTheItem) {
  ugctest::KeptRootStorage kept;
  rgtest::ScratchRoot scratch("ugc-patch");
  QebPtr<ResourceGroupMan> pGroups = new ResourceGroupMan();
  auto& item = m_Store.Items[77];
  item.Tags = "Level";
  item.Preview = {1, 2, 3};
  // The description already holds PFileID_t and Version but none of the other store keys, so the
  // checks below cover a value replaced, a value left alone and keys added.
  item.Package = StoredZip({{"CustomUGC.udf",
                             "D = { Header = { Version = 9; PFileID_t = 0; } Mine = { Type = \"UGCMission\"; } }"}});
  m_Man.AddDownload(77);
  Settle();
  m_Man.StartAllDownloads();
  Settle();
  ASSERT_EQ(m_Man.GetDownloadHandlers()[0]->GetState(), UGCDownloadHandler::kState_Finished);
  std::ifstream in(m_Root / "levels" / "77" / "CustomUGC.udf", std::ios::binary);
  const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QebPtr<QebScript::Datum> pRoot = QebScript::Datum::Parse("patched", strText.data(), strText.data() + strText.size());
  ASSERT_TRUE(pRoot) << strText;
  const QebScript::Datum* pHeader = pRoot->FindChild("Header");
  ASSERT_TRUE(pHeader);
  auto value = [&](const char* pszKey) {
    const QebScript::Datum* p = pHeader->FindChild(pszKey);
    // A missing key gives a readable text, so the comparison fails with a message instead of
    // following a null pointer.
    return std::string(p ? p->GetValueText() : "<none>");
  };
  EXPECT_EQ(value("PFileID_t"), "77");
  // The workshop derives its handles from the id: 77 * 10 for the package and 77 * 10 + 1 for the
  // preview.
  EXPECT_EQ(value("UGCHandle_t"), "770");
  EXPECT_EQ(value("UGCPreviewHandle_t"), "771");
  EXPECT_EQ(value("UGCPreviewFilename"), "77.png");
  EXPECT_EQ(value("AssetGID"), "UGC_77");
  EXPECT_EQ(value("Version"), "9");
  // The entry Mine has been renamed after the item, so the old name must be gone as well.
  EXPECT_TRUE(pRoot->FindChild("UGC_77"));
  EXPECT_FALSE(pRoot->FindChild("Mine"));
  // Loaded under its new name.
  uint32_t uIndex = 0;
  EXPECT_TRUE(SUCCEEDED(pGroups->FindResourceGroupIndexByHash(kResourceType_UGCMissions,
                                                              UGCManager::GroupNameHash("ugc_77"), &uIndex)));
}

TEST_F(UGCManagerTest, ALandscapeGetsItsTitleInItsHeaderAndAShortReadWritesNothing) {
  auto& land = m_Store.Items[5];
  land.Tags = "Landscape";
  land.Title = "Hills";
  // Four bytes to keep, four to be replaced and two of body. The last four header bytes become the
  // title length, 5 in little-endian order, and the title goes in before the body, so 10 bytes
  // grow to 15.
  land.Package = {1, 2, 3, 4, 0xAA, 0xBB, 0xCC, 0xDD, 9, 9};
  m_Man.AddDownload(5);
  Settle();
  m_Man.StartAllDownloads();
  Settle();
  const fs::path file = m_Root / "root" / "SubscribedLandscapes" / "5.ugc";
  ASSERT_EQ(m_Man.GetDownloadHandlers()[0]->GetState(), UGCDownloadHandler::kState_Finished);
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<uint8_t> expected = {1, 2, 3, 4, 5, 0, 0, 0, 'H', 'i', 'l', 'l', 's', 9, 9};
  EXPECT_EQ(bytes, expected);
  // A landscape is kept as a single file and not unpacked into a folder as a level is.
  EXPECT_FALSE(fs::exists(m_Root / "root" / "SubscribedLandscapes" / "5"));

  m_Man.Reset();
  m_Store.bShortRead = true;
  // The reference to item 5 stays valid here, because inserting into a std::map does not move its
  // other elements.
  m_Store.Items[6] = land;
  m_Man.AddDownload(6);
  Settle();
  m_Man.StartAllDownloads();
  Settle();
  EXPECT_EQ(m_Man.GetDownloadHandlers()[0]->GetState(), UGCDownloadHandler::kState_Failed);
  EXPECT_TRUE(m_Man.AnyItemFailed());
  EXPECT_TRUE(m_Asserts.HasExpression("Data not read entirely"));
  EXPECT_FALSE(fs::exists(m_Root / "root" / "SubscribedLandscapes" / "6.ugc"));

  // One byte less than the eight the header needs: the splice is refused and the buffer stays as
  // it was.
  std::vector<uint8_t> shortHeader = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_FALSE(UGCDownloadHandler::SpliceTitle(shortHeader, "T"));
  EXPECT_EQ(shortHeader.size(), 7u);
}

TEST_F(UGCManagerTest, UnpackingRefusesNamesOutsideTheFolderAndOversizedArchives) {
  // Besides paths that climb out or are absolute, a plain subfolder, a leading dot and two dots
  // inside a name are refused too.
  const char* const refused[] = {"../evil", "/abs", "a\\b", "sub/a", ".hidden", "a..b", "", "c:x"};
  for (const char* psz : refused) EXPECT_FALSE(UGCDownloadHandler::IsPlainEntryName(psz)) << psz;
  EXPECT_TRUE(UGCDownloadHandler::IsPlainEntryName("CustomUGC.udf"));

  std::vector<uint8_t> zip;
  auto write = [&](const std::vector<uint8_t>& bytes) { zip = bytes; };
  write(StoredZip({{"ok.txt", "fine"}, {"../escaped.txt", "bad"}}));
  // One bad name makes the whole unpacking fail, even after an acceptable entry. Followed
  // literally, the name would land in the scratch root, next to the target folder.
  EXPECT_FALSE(UGCDownloadHandler::UnpackPackage(zip, (m_Root / "evil").string(), 1 << 20));
  EXPECT_FALSE(fs::exists(m_Root / "escaped.txt"));
  // Either entry fits a limit of 1000, but together they make 1200, so the limit has to count the
  // sum over the archive. With 2000 both are written.
  write(StoredZip({{"a.bin", std::string(600, 'a')}, {"b.bin", std::string(600, 'b')}}));
  EXPECT_FALSE(UGCDownloadHandler::UnpackPackage(zip, (m_Root / "big").string(), 1000));
  EXPECT_FALSE(fs::exists(m_Root / "big" / "b.bin"));
  EXPECT_TRUE(UGCDownloadHandler::UnpackPackage(zip, (m_Root / "fits").string(), 2000));
  EXPECT_EQ(fs::file_size(m_Root / "fits" / "b.bin"), 600u);
  write(StoredZip({}));
  // A well-formed archive without entries is a failure too, and is reported.
  EXPECT_FALSE(UGCDownloadHandler::UnpackPackage(zip, (m_Root / "empty").string(), 1000));
  EXPECT_TRUE(m_Asserts.HasExpression("Empty UGA File..!!"));
}

}  // namespace
