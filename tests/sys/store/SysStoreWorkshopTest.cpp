// The store's workshop role: a client of a loopback store service of the
// test's own lists its user's subscriptions, reads items' details and
// downloads their files, and the service serves nothing from outside an
// item's folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sys/store/SysStoreClient.h"
#include "sys/store/SysStoreWorkshop.h"
#include "tests/support/StoreClientAwait.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

namespace fs = std::filesystem;
constexpr uint64_t kUser = 0x0110000100000031ull;

class SysStoreWorkshopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Service.IsReady()) << m_Service.GetLog();
    ASSERT_TRUE(m_Client.Connect(m_Service.GetSocket(), kUser, "Ann", 5000));
  }
  std::string Folder() const { return m_Service.GetFolder(); }
  void WriteFile(const std::string& strPath, const std::string& strBytes) const {
    fs::create_directories(fs::path(Folder() + "/" + strPath).parent_path());
    std::ofstream(Folder() + "/" + strPath, std::ios::binary) << strBytes;
  }
  void Subscribe(uint64_t uUser, const std::vector<uint64_t>& items) const {
    std::string strText;
    for (const uint64_t uItem : items) strText += std::to_string(uItem) + "\n";
    WriteFile("users/" + std::to_string(uUser) + "/subscribed.txt", strText);
  }
  bool Await(int32_t iId, uint64_t uCall, sys::StoreEvent& found) {
    return test_support::AwaitStoreCall(m_Client, iId, uCall, found);
  }
  sys::StoreWorkshopPage Page(uint32_t uStart) {
    sys::StoreWorkshopPage page;
    sys::StoreEvent event;
    const uint64_t uCall = m_Client.EnumerateWorkshop(uStart);
    page.iResult = -1;
    if (uCall != 0 && Await(sys::kStoreCallback_WorkshopEnumerated, uCall, event)) {
      EXPECT_TRUE(m_Client.GetWorkshop().TakePage(uCall, page));
    }
    return page;
  }
  sys::StoreWorkshopDetails Details(uint64_t uItem) {
    sys::StoreWorkshopDetails details;
    details.iResult = -1;
    sys::StoreEvent event;
    const uint64_t uCall = m_Client.RequestWorkshopDetails(uItem);
    if (uCall != 0 && Await(sys::kStoreCallback_WorkshopDetails, uCall, event)) {
      EXPECT_TRUE(m_Client.GetWorkshop().TakeDetails(uCall, details));
    }
    return details;
  }
  // The result of the download, and the bytes read back by the handle.
  int32_t Download(uint64_t uHandle, std::string& strBytes) {
    sys::StoreEvent event;
    const uint64_t uCall = m_Client.DownloadWorkshopContent(uHandle);
    if (uCall == 0 || !Await(sys::kStoreCallback_WorkshopDownloaded, uCall, event)) return -1;
    sys::StoreWorkshopDownload download;
    EXPECT_TRUE(m_Client.GetWorkshop().TakeDownload(uCall, download));
    EXPECT_EQ(download.iResult, static_cast<int32_t>(event.uValue));
    strBytes.assign(download.uSize, '\0');
    if (download.uSize > 0) {
      EXPECT_EQ(m_Client.GetWorkshop().Read(uHandle, strBytes.data(), static_cast<int32_t>(strBytes.size()), 0),
                static_cast<int32_t>(download.uSize));
    }
    return download.iResult;
  }
  test_support::StoreServiceProcess m_Service;
  sys::StoreClient m_Client;
};

TEST_F(SysStoreWorkshopTest, SubscribedItemsComeInPagesOfFiftyAndUnsubscribingIsKept) {
  std::vector<uint64_t> items;
  for (uint64_t u = 1; u <= 120; ++u) items.push_back(1000 + u);
  Subscribe(kUser, items);
  std::vector<uint64_t> listed;
  for (const auto& [uStart, uCount] : std::vector<std::pair<uint32_t, size_t>>{{0, 50}, {50, 50}, {100, 20}, {120, 0}}) {
    const sys::StoreWorkshopPage page = Page(uStart);
    EXPECT_EQ(page.iResult, sys::kStoreResult_OK);
    EXPECT_EQ(page.iTotal, 120);
    EXPECT_EQ(page.items.size(), uCount) << uStart;
    listed.insert(listed.end(), page.items.begin(), page.items.end());
  }
  EXPECT_EQ(listed, items);
  // Another user's subscriptions are its own; none is an empty list.
  Subscribe(kUser + 1, {7});
  ASSERT_TRUE(m_Client.UnsubscribeWorkshopItem(1001));
  ASSERT_TRUE(m_Client.SubscribeWorkshopItem(0, 5));
  ASSERT_TRUE(m_Service.WaitForLog("subscribed " + std::to_string(kUser) + " to item 5")) << m_Service.GetLog();
  const sys::StoreWorkshopPage first = Page(0);
  EXPECT_EQ(first.iTotal, 120);
  ASSERT_FALSE(first.items.empty());
  EXPECT_EQ(first.items.front(), 1002u);
  EXPECT_EQ(Page(100).items.back(), 5u);
  std::ifstream other(Folder() + "/users/" + std::to_string(kUser + 1) + "/subscribed.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "7\n");
  // A damaged list answers a failure, and is left as it is.
  WriteFile("users/" + std::to_string(kUser) + "/subscribed.txt", "12\nnot a number\n");
  EXPECT_EQ(Page(0).iResult, sys::kStoreResult_Fail);
  EXPECT_TRUE(m_Service.WaitForLog("is not a list of item ids")) << m_Service.GetLog();
}

TEST_F(SysStoreWorkshopTest, AnItemsPackageAndPreviewDownloadInPartsByteForByte) {
  std::string strPackage(200 * 1024 + 17, '\0');
  for (size_t i = 0; i < strPackage.size(); ++i) strPackage[i] = static_cast<char>((i * 131) >> 3);
  WriteFile("workshop/101/item.txt",
            "# a level\ntitle Hill\ndescription Two hills.\ntags Level,Hard\nupdated 1700000000\n"
            "package hill.ugc\npreview hill.png\n");
  WriteFile("workshop/101/hill.ugc", strPackage);
  WriteFile("workshop/101/hill.png", "PNG!");
  const sys::StoreWorkshopDetails details = Details(101);
  ASSERT_EQ(details.iResult, sys::kStoreResult_OK);
  EXPECT_EQ(details.uItem, 101u);
  EXPECT_EQ(details.strTitle, "Hill");
  EXPECT_EQ(details.strDescription, "Two hills.");
  EXPECT_EQ(details.strTags, "Level,Hard");
  EXPECT_EQ(details.strFileName, "hill.ugc");
  EXPECT_EQ(details.uUpdated, 1700000000u);
  ASSERT_NE(details.uPackage, sys::kStoreWorkshopNoHandle);
  ASSERT_NE(details.uPreview, sys::kStoreWorkshopNoHandle);
  EXPECT_NE(details.uPackage, details.uPreview);
  EXPECT_EQ(Details(101).uPackage, details.uPackage);  // the same handle each time
  std::string strBytes;
  EXPECT_EQ(Download(details.uPackage, strBytes), sys::kStoreResult_OK);
  EXPECT_TRUE(strBytes == strPackage);
  EXPECT_EQ(Download(details.uPreview, strBytes), sys::kStoreResult_OK);
  EXPECT_EQ(strBytes, "PNG!");
  // Read by offset, past the end, and an unknown handle.
  char acTail[8] = {};
  EXPECT_EQ(m_Client.GetWorkshop().Read(details.uPackage, acTail, 8, static_cast<uint32_t>(strPackage.size() - 3)), 3);
  EXPECT_EQ(std::string(acTail, 3), strPackage.substr(strPackage.size() - 3));
  EXPECT_EQ(m_Client.GetWorkshop().Read(details.uPackage, acTail, 8, static_cast<uint32_t>(strPackage.size())), 0);
  EXPECT_EQ(m_Client.GetWorkshop().Read(12345, acTail, 8, 0), 0);
  EXPECT_TRUE(m_Service.WaitForLog("item 101 package \"hill.ugc\" (" + std::to_string(strPackage.size()) + " bytes) sent"))
      << m_Service.GetLog();
  // A removed file fails its download; an unknown handle is no file.
  fs::remove(Folder() + "/workshop/101/hill.png");
  EXPECT_EQ(Download(details.uPreview, strBytes), sys::kStoreResult_FileNotFound);
  EXPECT_EQ(Download(0x77, strBytes), sys::kStoreResult_FileNotFound);
}

TEST_F(SysStoreWorkshopTest, ARemovedOrBadItemAndFilesOutsideItsFolderAreNotServed) {
  EXPECT_EQ(Details(404).iResult, sys::kStoreResult_FileNotFound);  // removed: no folder
  WriteFile("secret.txt", "not the item's");
  WriteFile("workshop/300/outside.ugc", "x");
  fs::create_symlink(Folder() + "/secret.txt", Folder() + "/workshop/300/link.ugc");
  struct Case {
    const char* pszMetadata;
    int32_t iResult;
    const char* pszWhy;
  };
  const Case cases[] = {
      {"package ../secret.txt\n", sys::kStoreResult_Fail, "not a plain file name"},
      {"package /etc/passwd\n", sys::kStoreResult_Fail, "not a plain file name"},
      {"package a\\b\n", sys::kStoreResult_Fail, "not a plain file name"},
      {"package .hidden\n", sys::kStoreResult_Fail, "not a plain file name"},
      {"title Hill\n", sys::kStoreResult_Fail, "no package"},
      {"package outside.ugc\nupdated soon\n", sys::kStoreResult_Fail, "not a number of seconds"},
      {"package outside.ugc\nowner 1\n", sys::kStoreResult_Fail, "unknown key \"owner\""},
      {"package outside.ugc\ntitle a\x01z\n", sys::kStoreResult_Fail, "control characters"},
  };
  for (const Case& c : cases) {
    WriteFile("workshop/300/item.txt", c.pszMetadata);
    EXPECT_EQ(Details(300).iResult, c.iResult) << c.pszMetadata;
    EXPECT_TRUE(m_Service.WaitForLog(c.pszWhy)) << c.pszMetadata << m_Service.GetLog();
  }
  WriteFile("workshop/300/item.txt", std::string("title ") + std::string(200, 'a') + "\npackage outside.ugc\n");
  EXPECT_EQ(Details(300).iResult, sys::kStoreResult_Fail);  // a title over its bound
  // A symlink in the item's folder is not the item's file.
  WriteFile("workshop/300/item.txt", "package link.ugc\n");
  const sys::StoreWorkshopDetails details = Details(300);
  ASSERT_EQ(details.iResult, sys::kStoreResult_OK);
  std::string strBytes;
  EXPECT_EQ(Download(details.uPackage, strBytes), sys::kStoreResult_Fail);
  EXPECT_TRUE(strBytes.empty());
  // The client drops a part it did not ask for, or one that does not
  // follow the last.
  std::vector<sys::StoreEvent> events;
  sys::StoreWireWriter part(sys::kStoreMsg_WorkshopPart);
  part.U64(99).I32(1).U64(details.uPackage).U32(4).U32(0).Text("abcd");
  EXPECT_FALSE(m_Client.HandleMessage(part.Bytes().data(), part.Bytes().size(), events));
  EXPECT_TRUE(events.empty());
}

}  // namespace
