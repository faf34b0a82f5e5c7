// The store's workshop role: a client of a loopback store service of the
// test's own lists its user's subscriptions, reads items' details and
// downloads their files, and the service serves nothing from outside an
// item's folder. Publishing: the user's cloud files are shared, published
// as a new item and updated, only by their owner, and another user
// subscribes to the item and downloads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sys/store/SysStoreClient.h"
#include "sys/store/SysStoreWorkshop.h"
#include "tools/storeservice/StoreWorkshopRole.h"
#include "tests/support/StoreClientAwait.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

namespace fs = std::filesystem;
// The tests' other users are this id plus 1 or 2, so each has its own folder under users/ in the
// service's folder.
constexpr uint64_t kUser = 0x0110000100000031ull;

// Gives each test a service of its own and one client logged on as kUser. Tests prepare or inspect
// the service's folder directly, and otherwise go through a client. The helpers share one pattern:
// send the request, wait for the callback that carries its call handle, then take the stored
// answer by that handle. They set iResult to -1 beforehand, so -1 means that no answer came.
class SysStoreWorkshopTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can rely on a connected
  // client.
  void SetUp() override {
    ASSERT_TRUE(m_Service.IsReady()) << m_Service.GetLog();
    ASSERT_TRUE(m_Client.Connect(m_Service.GetSocket(), kUser, "Ann", 5000));
  }
  std::string Folder() const { return m_Service.GetFolder(); }
  // Replaces what the file held. The stream is a temporary that closes at the end of its
  // statement, so the bytes are in the file before the next request is sent.
  void WriteFile(const std::string& strPath, const std::string& strBytes) const {
    fs::create_directories(fs::path(Folder() + "/" + strPath).parent_path());
    std::ofstream(Folder() + "/" + strPath, std::ios::binary) << strBytes;
  }
  // Writes the whole list anew, one decimal id to a line. This is the format the service reads and
  // also writes back when a subscription changes.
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
    // A call handle of 0 means the request was not sent, so there is nothing to wait for.
    const uint64_t uCall = m_Client.EnumerateWorkshop(uStart);
    page.iResult = -1;
    if (uCall != 0 && Await(sys::kStoreCallback_WorkshopEnumerated, uCall, event)) {
      EXPECT_TRUE(m_Client.GetWorkshop().TakePage(uCall, page));
    }
    return page;
  }
  // The uPackage and uPreview handles in the answer are what Download takes; the item id itself
  // downloads nothing.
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
    // Returns before strBytes is touched, so after a -1 it still holds what the caller had in it.
    if (uCall == 0 || !Await(sys::kStoreCallback_WorkshopDownloaded, uCall, event)) return -1;
    sys::StoreWorkshopDownload download;
    EXPECT_TRUE(m_Client.GetWorkshop().TakeDownload(uCall, download));
    // The callback's value and the stored answer have to tell the same result.
    EXPECT_EQ(download.iResult, static_cast<int32_t>(event.uValue));
    // Gives Read a buffer of exactly the downloaded size. A failed download with size 0 leaves the
    // string empty and skips the read.
    strBytes.assign(download.uSize, '\0');
    if (download.uSize > 0) {
      EXPECT_EQ(m_Client.GetWorkshop().Read(uHandle, strBytes.data(), static_cast<int32_t>(strBytes.size()), 0),
                static_cast<int32_t>(download.uSize));
    }
    return download.iResult;
  }
  // The answer to a share, publish or update call (iResult -1: none).
  sys::StoreWorkshopResult Result(sys::StoreClient& client, int32_t iId, uint64_t uCall) {
    sys::StoreWorkshopResult result;
    result.iResult = -1;
    sys::StoreEvent event;
    if (uCall != 0 && test_support::AwaitStoreCall(client, iId, uCall, event)) {
      EXPECT_TRUE(client.GetWorkshop().TakeResult(uCall, result));
      // The event carries its value unsigned, so the signed result is cast before the two are
      // compared.
      EXPECT_EQ(static_cast<uint32_t>(result.iResult), event.uValue);
    }
    return result;
  }
  sys::StoreWorkshopResult Publish(sys::StoreClient& client, const sys::StoreWorkshopPublish& item) {
    return Result(client, sys::kStoreCallback_WorkshopPublished, client.PublishWorkshopItem(item));
  }
  // uWhat names the fields of item that are to change; what else item holds is ignored. The client
  // is a parameter so that a user who does not own the item can try it too.
  sys::StoreWorkshopResult Update(sys::StoreClient& client, uint64_t uItem, uint8_t uWhat,
                                  const sys::StoreWorkshopPublish& item) {
    return Result(client, sys::kStoreCallback_WorkshopUpdated, client.UpdateWorkshopItem(uItem, uWhat, item));
  }
  // Answers with the same page type as Page, but waits for another callback id: this list holds
  // the items a user published, not those the user subscribed to.
  sys::StoreWorkshopPage Published(sys::StoreClient& client, uint32_t uStart) {
    sys::StoreWorkshopPage page;
    page.iResult = -1;
    sys::StoreEvent event;
    const uint64_t uCall = client.EnumeratePublishedWorkshop(uStart);
    if (uCall != 0 && test_support::AwaitStoreCall(client, sys::kStoreCallback_WorkshopPublishedListed, uCall, event)) {
      EXPECT_TRUE(client.GetWorkshop().TakePage(uCall, page));
    }
    return page;
  }
  // The ASSERT leaves this helper only. The test goes on after a failed write, although it is
  // already marked as failed.
  void WriteCloud(const std::string& strName, const std::string& strBytes) {
    std::string strWhy;
    ASSERT_TRUE(m_Client.CloudWrite(strName.c_str(), strBytes.data(), strBytes.size(), strWhy)) << strWhy;
  }
  // A missing file reads as an empty string, so a match with non-empty text also shows that the
  // file exists.
  std::string ReadFile(const std::string& strPath) const {
    std::ifstream file(Folder() + "/" + strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  // An item the service accepts, which the tests then spoil one field at a time. Its description
  // holds a line break and a backslash, which item.txt, with one key to a line, can keep only in
  // an escaped form. An empty preview name means no preview, and iFileType stays at its default.
  static sys::StoreWorkshopPublish Level(const std::string& strFile, const std::string& strPreview) {
    sys::StoreWorkshopPublish item;
    item.strFile = strFile;
    item.strPreview = strPreview;
    item.strTitle = "My Big Level";
    item.strDescription = "Hills by the sea.\nTwo of them, a \\ between.";
    item.strTags = "Level";
    item.iVisibility = 1;
    item.uApp = 480;
    return item;
  }
  // Declared before the client, so the service is started first and, as members are destroyed in
  // reverse order, outlives the client's connection.
  test_support::StoreServiceProcess m_Service;
  sys::StoreClient m_Client;
};

TEST_F(SysStoreWorkshopTest, SubscribedItemsComeInPagesOfFiftyAndUnsubscribingIsKept) {
  std::vector<uint64_t> items;
  // Ids 1001 to 1120, so an id cannot be mistaken for its place in the list.
  for (uint64_t u = 1; u <= 120; ++u) items.push_back(1000 + u);
  Subscribe(kUser, items);
  std::vector<uint64_t> listed;
  // Starts and expected counts: 50, 50, then the last 20. A start at the end, 120, is no error but
  // an empty page that still tells the total.
  for (const auto& [uStart, uCount] : std::vector<std::pair<uint32_t, size_t>>{{0, 50}, {50, 50}, {100, 20}, {120, 0}}) {
    const sys::StoreWorkshopPage page = Page(uStart);
    EXPECT_EQ(page.iResult, sys::kStoreResult_OK);
    EXPECT_EQ(page.iTotal, 120);
    EXPECT_EQ(page.items.size(), uCount) << uStart;
    listed.insert(listed.end(), page.items.begin(), page.items.end());
  }
  // The pages joined together give the list in the order of the file, with nothing skipped or
  // repeated where pages meet.
  EXPECT_EQ(listed, items);
  // Another user's subscriptions are its own; none is an empty list.
  Subscribe(kUser + 1, {7});
  // Takes off the first item and adds item 5, so the total stays at 120 - 1 + 1.
  ASSERT_TRUE(m_Client.UnsubscribeWorkshopItem(1001));
  ASSERT_TRUE(m_Client.SubscribeWorkshopItem(0, 5));
  // Both calls return a bool and no call handle to wait on, so the log shows when the service has
  // handled them. The unsubscribing was sent first on the same connection.
  ASSERT_TRUE(m_Service.WaitForLog("subscribed " + std::to_string(kUser) + " to item 5")) << m_Service.GetLog();
  const sys::StoreWorkshopPage first = Page(0);
  EXPECT_EQ(first.iTotal, 120);
  ASSERT_FALSE(first.items.empty());
  EXPECT_EQ(first.items.front(), 1002u);
  // The page from 100 ends with the list's last entry. Item 5 stands there, so a new subscription
  // is appended and not sorted in by its id.
  EXPECT_EQ(Page(100).items.back(), 5u);
  std::ifstream other(Folder() + "/users/" + std::to_string(kUser + 1) + "/subscribed.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "7\n");
  // A damaged list answers a failure, and is left as it is.
  WriteFile("users/" + std::to_string(kUser) + "/subscribed.txt", "12\nnot a number\n");
  // The first line is a good id, yet the answer is a failure and not a list of one item.
  EXPECT_EQ(Page(0).iResult, sys::kStoreResult_Fail);
  EXPECT_TRUE(m_Service.WaitForLog("is not a list of item ids")) << m_Service.GetLog();
}

TEST_F(SysStoreWorkshopTest, AnItemsPackageAndPreviewDownloadInPartsByteForByte) {
  // 204,817 bytes. The 17 bytes past a whole number of KiB make the last part a short one wherever
  // parts are whole KiB.
  std::string strPackage(200 * 1024 + 17, '\0');
  // The bytes depend on their position and include zeros and values over 0x7F, so a shifted byte
  // shows, as does any handling of the package as text.
  for (size_t i = 0; i < strPackage.size(); ++i) strPackage[i] = static_cast<char>((i * 131) >> 3);
  // The file has one key and its value to a line, and a line starting with # is a comment. The
  // files it names are written afterwards, which is fine because the service is not asked for the
  // item until Details.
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
  // Package and preview are separate files of one item, and each has its own handle.
  EXPECT_NE(details.uPackage, details.uPreview);
  EXPECT_EQ(Details(101).uPackage, details.uPackage);  // the same handle each time
  std::string strBytes;
  EXPECT_EQ(Download(details.uPackage, strBytes), sys::kStoreResult_OK);
  // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of 200 KiB.
  EXPECT_TRUE(strBytes == strPackage);
  EXPECT_EQ(Download(details.uPreview, strBytes), sys::kStoreResult_OK);
  EXPECT_EQ(strBytes, "PNG!");
  // Read by offset, past the end, and an unknown handle.
  char acTail[8] = {};
  // Asks for 8 bytes where 3 are left and gets those 3. A read that starts exactly at the end
  // gives 0, the same answer as for an unknown handle.
  EXPECT_EQ(m_Client.GetWorkshop().Read(details.uPackage, acTail, 8, static_cast<uint32_t>(strPackage.size() - 3)), 3);
  EXPECT_EQ(std::string(acTail, 3), strPackage.substr(strPackage.size() - 3));
  EXPECT_EQ(m_Client.GetWorkshop().Read(details.uPackage, acTail, 8, static_cast<uint32_t>(strPackage.size())), 0);
  EXPECT_EQ(m_Client.GetWorkshop().Read(12345, acTail, 8, 0), 0);
  EXPECT_TRUE(m_Service.WaitForLog("item 101 package \"hill.ugc\" (" + std::to_string(strPackage.size()) + " bytes) sent"))
      << m_Service.GetLog();
  // A removed file fails its download; an unknown handle is no file.
  fs::remove(Folder() + "/workshop/101/hill.png");
  // This preview was downloaded earlier in the test. The copy the client already has does not
  // stand in for the file: a new download asks the service again.
  EXPECT_EQ(Download(details.uPreview, strBytes), sys::kStoreResult_FileNotFound);
  EXPECT_EQ(Download(0x77, strBytes), sys::kStoreResult_FileNotFound);
}

TEST_F(SysStoreWorkshopTest, ARemovedOrBadItemAndFilesOutsideItsFolderAreNotServed) {
  EXPECT_EQ(Details(404).iResult, sys::kStoreResult_FileNotFound);  // removed: no folder
  WriteFile("secret.txt", "not the item's");
  // Despite its name this is a plain file in the item's own folder, so the cases that name it are
  // refused for their other line alone.
  WriteFile("workshop/300/outside.ugc", "x");
  fs::create_symlink(Folder() + "/secret.txt", Folder() + "/workshop/300/link.ugc");
  // Each case is a whole item.txt, the result the client sees and a part of the reason in the
  // service's log. The client gets just the result code; the reason stays in the log.
  struct Case {
    const char* pszMetadata;
    int32_t iResult;
    const char* pszWhy;
  };
  // The first four rows give package names that are not plain file names, and the fifth names no
  // package. The remaining rows have a good package and one bad line each.
  const Case cases[] = {
      {"package ../secret.txt\n", sys::kStoreResult_Fail, "not a plain file name"},
      {"package /etc/passwd\n", sys::kStoreResult_Fail, "not a plain file name"},
      {"package a\\b\n", sys::kStoreResult_Fail, "not a plain file name"},
      {"package .hidden\n", sys::kStoreResult_Fail, "not a plain file name"},
      {"title Hill\n", sys::kStoreResult_Fail, "no package"},
      {"package outside.ugc\nupdated soon\n", sys::kStoreResult_Fail, "not a number of seconds"},
      {"package outside.ugc\ncolour 1\n", sys::kStoreResult_Fail, "unknown key \"colour\""},
      {"package outside.ugc\nowner Ann\n", sys::kStoreResult_Fail, "the owner is not a number in range"},
      {"package outside.ugc\nvisibility 3\n", sys::kStoreResult_Fail, "the visibility is not a number in range"},
      {"package outside.ugc\ntitle a\x01z\n", sys::kStoreResult_Fail, "control characters"},
      {"package outside.ugc\napp -1\n", sys::kStoreResult_Fail, "the app is not a number in range"},
      {"package outside.ugc\nfiletype 14\n", sys::kStoreResult_Fail, "the filetype is not a number in range"},
      {"package outside.ugc\nurl http://example.org/hill\n", sys::kStoreResult_Fail, "the url is not an https"},
      {"package outside.ugc\nurl https://\n", sys::kStoreResult_Fail, "the url is not an https"},
      {"package outside.ugc\nurl https://example.org/a hill\n", sys::kStoreResult_Fail, "the url is not an https"},
  };
  for (const Case& c : cases) {
    // Overwrites the same item's metadata. The changed answers below show that the service reads
    // the file again for each request.
    WriteFile("workshop/300/item.txt", c.pszMetadata);
    EXPECT_EQ(Details(300).iResult, c.iResult) << c.pszMetadata;
    EXPECT_TRUE(m_Service.WaitForLog(c.pszWhy)) << c.pszMetadata << m_Service.GetLog();
  }
  WriteFile("workshop/300/item.txt", std::string("title ") + std::string(200, 'a') + "\npackage outside.ugc\n");
  EXPECT_EQ(Details(300).iResult, sys::kStoreResult_Fail);  // a title over its bound
  // A symlink in the item's folder is not the item's file.
  WriteFile("workshop/300/item.txt", "package link.ugc\n");
  const sys::StoreWorkshopDetails details = Details(300);
  // "link.ugc" is a plain file name, so the details succeed. The link is refused later, when the
  // download is to open the file.
  ASSERT_EQ(details.iResult, sys::kStoreResult_OK);
  std::string strBytes;
  EXPECT_EQ(Download(details.uPackage, strBytes), sys::kStoreResult_Fail);
  EXPECT_TRUE(strBytes.empty());
  // The client drops a part it did not ask for, or one that does not
  // follow the last.
  std::vector<sys::StoreEvent> events;
  // Builds by hand a part for call 99, which this client has not open, and names a real handle, so
  // that a known handle alone does not get the part accepted.
  sys::StoreWireWriter part(sys::kStoreMsg_WorkshopPart);
  part.U64(99).I32(1).U64(details.uPackage).U32(4).U32(0).Text("abcd");
  // HandleMessage is given the body directly, without the length prefix. A refused message returns
  // false and must add no event.
  EXPECT_FALSE(m_Client.HandleMessage(part.Bytes().data(), part.Bytes().size(), events));
  EXPECT_TRUE(events.empty());
}

TEST_F(SysStoreWorkshopTest, ACloudFileIsSharedAndPublishedAsANewItemThatAnotherUserSubscribesToAndDownloads) {
  // 153,605 bytes, 5 past a whole number of KiB, so the upload and the download both have to
  // handle an uneven end.
  std::string strPackage(150 * 1024 + 5, '\0');
  // The shifted index changes the pattern every 512 bytes, so neighbouring blocks differ and two
  // of them swapped would be noticed.
  for (size_t i = 0; i < strPackage.size(); ++i) strPackage[i] = static_cast<char>((i * 7) ^ (i >> 9));
  WriteCloud("MyBigLevel.ugc", strPackage);
  WriteCloud("Preview.png", "PNG preview");
  // A share answers a handle for a file that is there, the same each time.
  const sys::StoreWorkshopResult shared =
      Result(m_Client, sys::kStoreCallback_WorkshopShared, m_Client.ShareWorkshopFile("MyBigLevel.ugc"));
  EXPECT_EQ(shared.iResult, sys::kStoreResult_OK);
  EXPECT_NE(shared.uValue, sys::kStoreWorkshopNoHandle);
  EXPECT_EQ(Result(m_Client, sys::kStoreCallback_WorkshopShared, m_Client.ShareWorkshopFile("MyBigLevel.ugc")).uValue,
            shared.uValue);
  const sys::StoreWorkshopResult missing =
      Result(m_Client, sys::kStoreCallback_WorkshopShared, m_Client.ShareWorkshopFile("Nothing.ugc"));
  // A missing file is answered with a result and no handle. The request itself was sent and its
  // callback came.
  EXPECT_EQ(missing.iResult, sys::kStoreResult_FileNotFound);
  EXPECT_EQ(missing.uValue, sys::kStoreWorkshopNoHandle);

  // An item put there by hand keeps its id; the new one takes the next.
  WriteFile("workshop/41/item.txt", "title By hand\nurl https://example.org/by-hand\npackage a.ugc\n");
  const sys::StoreWorkshopResult published = Publish(m_Client, Level("MyBigLevel.ugc", "Preview.png"));
  ASSERT_EQ(published.iResult, sys::kStoreResult_OK);
  // Ids 1 to 40 are free, yet the item gets 42: the next id follows the highest one there and does
  // not fill gaps.
  ASSERT_EQ(published.uValue, 42u);
  // Publishing copies the package and the preview from the user's cloud files into the item's own
  // folder.
  EXPECT_TRUE(ReadFile("workshop/42/MyBigLevel.ugc") == strPackage);
  EXPECT_EQ(ReadFile("workshop/42/Preview.png"), "PNG preview");
  tools::StoreWorkshopItem item;
  std::string strWhy;
  // Reads the file back with the service's own parser, which has to undo the escaping of the line
  // break and the backslash in the description.
  ASSERT_TRUE(tools::ParseStoreWorkshopItem(ReadFile("workshop/42/item.txt"), item, strWhy)) << strWhy;
  EXPECT_EQ(item.uOwner, kUser);
  EXPECT_EQ(item.strDescription, "Hills by the sea.\nTwo of them, a \\ between.");
  // The application and the file type the publish named are kept.
  EXPECT_EQ(item.uApp, 480u);
  // Level leaves the file type at its default, and it is written out all the same, as the next
  // check of the raw text shows.
  EXPECT_EQ(item.iFileType, 0);
  EXPECT_NE(ReadFile("workshop/42/item.txt").find("app 480\nfiletype 0\n"), std::string::npos);
  // The same facts once more, this time over the wire as a client gets them.
  const sys::StoreWorkshopDetails details = Details(42);
  ASSERT_EQ(details.iResult, sys::kStoreResult_OK);
  EXPECT_EQ(details.strTitle, "My Big Level");
  EXPECT_EQ(details.strDescription, "Hills by the sea.\nTwo of them, a \\ between.");
  EXPECT_EQ(details.strTags, "Level");
  EXPECT_EQ(details.strFileName, "MyBigLevel.ugc");
  EXPECT_EQ(details.uOwner, kUser);
  EXPECT_EQ(details.iVisibility, 1);
  EXPECT_EQ(details.uFileSize, strPackage.size());
  // The 11 bytes of "PNG preview".
  EXPECT_EQ(details.uPreviewSize, 11u);
  // The time comes from the service's clock, so it can be checked only against a lower limit. A
  // new item's two times are equal.
  EXPECT_GT(details.uCreated, 1700000000u);
  EXPECT_EQ(details.uUpdated, details.uCreated);
  EXPECT_EQ(details.uApp, 480u);
  EXPECT_EQ(details.iFileType, 0);
  EXPECT_EQ(details.strURL, "");
  // An item's web address, put there by hand, comes with its details.
  const sys::StoreWorkshopDetails byHand = Details(41);
  ASSERT_EQ(byHand.iResult, sys::kStoreResult_OK);
  EXPECT_EQ(byHand.strURL, "https://example.org/by-hand");
  // An item.txt without an app line reads as app 0.
  EXPECT_EQ(byHand.uApp, 0u);
  // The user's published items: this one only (the hand-made one is
  // nobody's); another user has published none.
  EXPECT_EQ(Published(m_Client, 0).items, std::vector<uint64_t>{42});
  sys::StoreClient other;
  ASSERT_TRUE(other.Connect(m_Service.GetSocket(), kUser + 1, "Bob", 5000));
  // Having published nothing is a successful answer with an empty list, not a failure.
  const sys::StoreWorkshopPage none = Published(other, 0);
  EXPECT_EQ(none.iResult, sys::kStoreResult_OK);
  EXPECT_EQ(none.iTotal, 0);
  // Bob subscribes and downloads it through the subscriber's road.
  ASSERT_TRUE(other.SubscribeWorkshopItem(0, 42));
  ASSERT_TRUE(m_Service.WaitForLog("subscribed " + std::to_string(kUser + 1) + " to item 42")) << m_Service.GetLog();
  sys::StoreEvent event;
  // Page and Download are tied to m_Client, so the other user's calls are sent and awaited here
  // step by step.
  const uint64_t uList = other.EnumerateWorkshop(0);
  ASSERT_TRUE(test_support::AwaitStoreCall(other, sys::kStoreCallback_WorkshopEnumerated, uList, event));
  sys::StoreWorkshopPage page;
  ASSERT_TRUE(other.GetWorkshop().TakePage(uList, page));
  EXPECT_EQ(page.items, std::vector<uint64_t>{42});
  // Uses the handle that the owner's details gave. It works for the other user too, since the
  // handle belongs to the file and the item's visibility is 1, not private.
  const uint64_t uDownload = other.DownloadWorkshopContent(details.uPackage);
  ASSERT_TRUE(test_support::AwaitStoreCall(other, sys::kStoreCallback_WorkshopDownloaded, uDownload, event));
  EXPECT_EQ(event.uValue, static_cast<uint32_t>(sys::kStoreResult_OK));
  std::string strBytes(strPackage.size(), '\0');
  // Reads from the other client's own downloads, so these bytes came over its connection.
  EXPECT_EQ(other.GetWorkshop().Read(details.uPackage, strBytes.data(), static_cast<int32_t>(strBytes.size()), 0),
            static_cast<int32_t>(strPackage.size()));
  EXPECT_TRUE(strBytes == strPackage);
}

TEST_F(SysStoreWorkshopTest, AnUpdateChangesWhatItNamesOfTheOwnersItemOnly) {
  WriteCloud("Level.ugc", "first");
  WriteCloud("Preview.png", "shot");
  // With no item in the workshop folder yet, the first id is 1, which the rest of the test relies
  // on.
  ASSERT_EQ(Publish(m_Client, Level("Level.ugc", "Preview.png")).uValue, 1u);
  WriteCloud("Level2.ugc", "second package");
  // Holds a new file, an empty preview and another title, but the update names only the file and
  // the visibility. Title and preview must therefore stay as published.
  sys::StoreWorkshopPublish change = Level("Level2.ugc", "");
  change.iVisibility = 2;
  change.strTitle = "Not sent";
  const sys::StoreWorkshopResult updated =
      Update(m_Client, 1, sys::kStoreWorkshopUpdate_File | sys::kStoreWorkshopUpdate_Visibility, change);
  EXPECT_EQ(updated.iResult, sys::kStoreResult_OK);
  EXPECT_EQ(updated.uValue, 1u);
  const sys::StoreWorkshopDetails details = Details(1);
  EXPECT_EQ(details.strFileName, "Level2.ugc");
  EXPECT_EQ(details.iVisibility, 2);
  EXPECT_EQ(details.strTitle, "My Big Level");  // not named: unchanged
  // The 4 bytes of "shot": the empty preview name in the change was not named, so it removed
  // nothing.
  EXPECT_EQ(details.uPreviewSize, 4u);
  // The times are whole seconds, and an update may fall in the same second as the publish, so
  // equal times are allowed.
  EXPECT_GE(details.uUpdated, details.uCreated);
  EXPECT_EQ(ReadFile("workshop/1/Level2.ugc"), "second package");
  EXPECT_FALSE(fs::exists(Folder() + "/workshop/1/Level.ugc"));  // no longer named
  {
    // Private now: to another user it is as if it were not there, and the
    // handle its owner was given downloads nothing for them.
    sys::StoreClient stranger;
    ASSERT_TRUE(stranger.Connect(m_Service.GetSocket(), kUser + 2, "Cy", 5000));
    sys::StoreEvent event;
    const uint64_t uAsk = stranger.RequestWorkshopDetails(1);
    ASSERT_TRUE(test_support::AwaitStoreCall(stranger, sys::kStoreCallback_WorkshopDetails, uAsk, event));
    sys::StoreWorkshopDetails seen;
    ASSERT_TRUE(stranger.GetWorkshop().TakeDetails(uAsk, seen));
    EXPECT_EQ(seen.iResult, sys::kStoreResult_FileNotFound);
    EXPECT_EQ(seen.uPackage, sys::kStoreWorkshopNoHandle);
    EXPECT_EQ(seen.strTitle, "");
    // Visibility is checked again at the download. Holding a handle from the time before, or from
    // the owner, is not enough.
    const uint64_t uDownload = stranger.DownloadWorkshopContent(details.uPackage);
    ASSERT_TRUE(test_support::AwaitStoreCall(stranger, sys::kStoreCallback_WorkshopDownloaded, uDownload, event));
    EXPECT_EQ(event.uValue, static_cast<uint32_t>(sys::kStoreResult_FileNotFound));
    std::string strBytes;
    EXPECT_EQ(Download(details.uPackage, strBytes), sys::kStoreResult_OK);  // the owner still can
    EXPECT_EQ(strBytes, "second package");
  }
  // The same file again is taken anew from the cloud.
  WriteCloud("Level2.ugc", "third");
  // The name has not changed, only the bytes in the cloud. The item keeps a copy, so a new cloud
  // write reaches it through an update like this one.
  EXPECT_EQ(Update(m_Client, 1, sys::kStoreWorkshopUpdate_File, change).iResult, sys::kStoreResult_OK);
  EXPECT_EQ(ReadFile("workshop/1/Level2.ugc"), "third");
  // Another user's update, an unknown item and a missing cloud file are
  // refused and change nothing.
  const std::string strBefore = ReadFile("workshop/1/item.txt");
  sys::StoreClient other;
  ASSERT_TRUE(other.Connect(m_Service.GetSocket(), kUser + 1, "Bob", 5000));
  // The item exists but belongs to another user, so the answer is a refusal and not a missing
  // file.
  EXPECT_EQ(Update(other, 1, sys::kStoreWorkshopUpdate_Visibility, change).iResult, sys::kStoreResult_AccessDenied);
  EXPECT_EQ(Update(m_Client, 77, sys::kStoreWorkshopUpdate_Visibility, change).iResult, sys::kStoreResult_FileNotFound);
  EXPECT_EQ(Update(m_Client, 1, sys::kStoreWorkshopUpdate_File, Level("Gone.ugc", "")).iResult,
            sys::kStoreResult_FileNotFound);
  // Compares the whole metadata text, so even a changed update time after a refused request would
  // fail here.
  EXPECT_EQ(ReadFile("workshop/1/item.txt"), strBefore);
  // An update that names nothing, or a visibility out of range, is not sent.
  EXPECT_EQ(m_Client.UpdateWorkshopItem(1, 0, change), 0u);
  change.iVisibility = 3;
  // A return of 0 means the client refused the call itself, so no callback will follow.
  EXPECT_EQ(m_Client.UpdateWorkshopItem(1, sys::kStoreWorkshopUpdate_Visibility, change), 0u);
}

TEST_F(SysStoreWorkshopTest, ABadPublishIsRefusedAndLeavesNoItemFolder) {
  // The one cloud file the cases can name rightly, so each row is refused for the field it spoils.
  WriteCloud("Level.ugc", "bytes");
  struct Case {
    const char* pszFile;
    const char* pszPreview;
    const char* pszTitle;
    int32_t iResult;
  };
  const Case cases[] = {
      {"../Level.ugc", "", "Hill", sys::kStoreResult_Fail},      // not a plain name
      {"item.txt", "", "Hill", sys::kStoreResult_Fail},          // the metadata's own name
      {"Level.ugc", "a/b.png", "Hill", sys::kStoreResult_Fail},  // a preview outside the cloud folder
      {"Missing.ugc", "", "Hill", sys::kStoreResult_FileNotFound},
      {"Level.ugc", "Missing.png", "Hill", sys::kStoreResult_FileNotFound},
      {"Level.ugc", "", "Hill\nkey", sys::kStoreResult_Fail},   // a title may not break its line
      {"Level.ugc", "", "Hi\x7fll", sys::kStoreResult_Fail},
  };
  for (const Case& c : cases) {
    sys::StoreWorkshopPublish item = Level(c.pszFile, c.pszPreview);
    item.strTitle = c.pszTitle;
    // A publish that the client did not send would give -1 here, so these were answered by the
    // service.
    EXPECT_EQ(Publish(m_Client, item).iResult, c.iResult) << c.pszFile << " " << c.pszPreview << " " << c.pszTitle;
  }
  // A file type the store has not.
  for (const int32_t iFileType : {-1, sys::kStoreWorkshopFileTypeMax + 1}) {
    sys::StoreWorkshopPublish item = Level("Level.ugc", "");
    item.iFileType = iFileType;
    EXPECT_EQ(Publish(m_Client, item).iResult, sys::kStoreResult_Fail) << iFileType;
  }
  // 14 is one past the largest file type, the second value tried in the loop above.
  EXPECT_TRUE(m_Service.WaitForLog("cannot publish: the file type 14 is not the store's")) << m_Service.GetLog();
  EXPECT_TRUE(m_Service.WaitForLog("cannot publish: not a plain file name")) << m_Service.GetLog();
  // 1 is the id the first successful publish would take, so a refused one must not leave its
  // folder behind.
  EXPECT_FALSE(fs::exists(Folder() + "/workshop/1"));
  // Texts over their bounds are not sent; sent anyway, the service drops
  // the sender as it drops any malformed request.
  sys::StoreWorkshopPublish item = Level("Level.ugc", "");
  // One character over the bound, which the client catches before it sends anything.
  item.strTitle.assign(sys::kStoreWorkshopTitleMax + 1, 'a');
  EXPECT_EQ(m_Client.PublishWorkshopItem(item), 0u);
  item = Level("Level.ugc", "");
  item.iVisibility = -1;
  EXPECT_EQ(m_Client.PublishWorkshopItem(item), 0u);
  // A good one after all that takes the first id.
  EXPECT_EQ(Publish(m_Client, Level("Level.ugc", "")).uValue, 1u);
  // Written field by field, because PublishWorkshopItem would return 0 for this item. The text of
  // 300 characters is over its bound, so the service's own check has to stop it.
  sys::StoreWireWriter raw(sys::kStoreMsg_WorkshopPublish);
  raw.U64(5).Text("Level.ugc").Text("").U32(0).Text(std::string(300, 'a')).Text("").I32(0).Text("").I32(0);
  ASSERT_TRUE(m_Client.SendMessage(raw));
  EXPECT_TRUE(m_Service.WaitForLog("a malformed workshop request")) << m_Service.GetLog();
  // 2 would be the next id after the good publish above.
  EXPECT_FALSE(fs::exists(Folder() + "/workshop/2"));
}

TEST_F(SysStoreWorkshopTest, AUsersPublishedItemsComeInPagesOfFifty) {
  // 120 of the user's, between items of another user and of nobody.
  std::vector<uint64_t> own;
  for (uint64_t u = 1; u <= 130; ++u) {
    // Multiples of 13 belong to the other user, 9 of them up to 125. Items 126 to 130 get owner 0
    // below, which leaves 125 - 9 = 116 for kUser.
    const uint64_t uOwner = u % 13 == 0 ? kUser + 1 : kUser;
    WriteFile("workshop/" + std::to_string(u) + "/item.txt",
              "title T\nowner " + std::to_string(u > 125 ? 0 : uOwner) + "\npackage p.ugc\n");
    if (uOwner == kUser && u <= 125) own.push_back(u);
  }
  // Checks the test's own count first, since the totals and page sizes below are built on 116.
  ASSERT_EQ(own.size(), 116u);
  std::vector<uint64_t> listed;
  // 50 + 50 + 16, then a start at the very end, which gives an empty page and the same total.
  for (const auto& [uStart, uCount] : std::vector<std::pair<uint32_t, size_t>>{{0, 50}, {50, 50}, {100, 16}, {116, 0}}) {
    const sys::StoreWorkshopPage page = Published(m_Client, uStart);
    EXPECT_EQ(page.iResult, sys::kStoreResult_OK);
    EXPECT_EQ(page.iTotal, 116);
    EXPECT_EQ(page.items.size(), uCount) << uStart;
    listed.insert(listed.end(), page.items.begin(), page.items.end());
  }
  // own was filled in rising order, so the list must follow the ids as numbers, with 2 before 10,
  // which sorting the folder names as text would not give.
  EXPECT_EQ(listed, own);
}

}  // namespace
