// The workshop's storage and item handlers against a store kept in memory:
// enumeration in pages (and its end on an empty page), details asked again
// while unchanged, a publish and an update through every state, their
// failures, and the store's texts and counts kept within their fields.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/UGCStorageHandler.h"
#include "tests/editor/WE_WorkshopTestStore.h"

namespace {

namespace fs = std::filesystem;
using Workshop::UGCInfoHandler;
using Workshop::UGCPublishRequest;
using Workshop::UGCStorageHandler;

// Runs the handler against an in-memory store, with two small local files to upload. Nothing moves
// on by itself: a test advances the work with Frame(), or with its two halves when it needs to see
// the states between them.
class UGCStorageHandlerTest : public ::testing::Test {
 protected:
  UGCStorageHandlerTest()
      : m_Folder(fs::temp_directory_path() / ("ugc_storage_test_" + std::to_string(::getpid()))),
        m_Handler(m_Store) {
    fs::create_directories(m_Folder);
    std::ofstream(m_Folder / "Island.uga", std::ios::binary) << "PK archive bytes";
    std::ofstream(m_Folder / "Preview.png", std::ios::binary) << "png bytes";
    // The opener is static and so shared by every handler. This one records the address and opens
    // no browser.
    UGCStorageHandler::SetPageOpener([this](const std::string& url) {
      m_Pages.push_back(url);
      // The state is sampled inside the call because the handler has already gone on to
      // enumerating when RunCallbacks() returns, so a test could not see it afterwards.
      m_StatesAtPage.push_back(m_Handler.GetState());
    });
  }
  ~UGCStorageHandlerTest() override {
    // The static opener holds a lambda that captured this fixture, so it has to be cleared before
    // the fixture is gone.
    UGCStorageHandler::SetPageOpener(nullptr);
    fs::remove_all(m_Folder);
  }
  // One frame of the manager: the store's callbacks, then the pending step.
  void Frame() {
    // Callbacks go first, so a step that waits for an answer can act on it in the same frame.
    m_Store.RunCallbacks();
    m_Handler.RunPendingStep();
  }
  void FramesUntilSettled() {
    // Runs until no answer is waiting and no step is pending. The limit of 200 frames stops a
    // handler that keeps asking from hanging the test; reaching it is not reported here, so
    // callers check the state themselves.
    for (int i = 0; i < 200 && (m_Store.CallResults().GetArrivedCount() || m_Handler.HasPendingStep()); ++i)
      Frame();
  }
  std::string Local(const char* pszName) const { return (m_Folder / pszName).string(); }
  UGCPublishRequest Request() const {
    UGCPublishRequest request;
    request.SetFileName("Island.ugc");
    request.SetPreviewFileName("Preview.png");
    request.SetTitle("Island");
    request.SetDescription("Sand and sea");
    request.iVisibility = UGCPublishRequest::kVisibilityPublic;
    request.Tags = {"Level"};
    return request;
  }
  size_t ItemsWithDetails() const {
    size_t n = 0;
    // The comparison adds 1 for an item whose details have arrived and 0 otherwise.
    for (const auto& pItem : m_Handler.GetItems()) n += pItem->GetState() == UGCInfoHandler::kState_Received;
    return n;
  }

  fs::path m_Folder;
  // The store must stay declared before the handler: members are built in this order and destroyed
  // in reverse, and the handler is constructed from the store.
  wetest::WorkshopTestStore m_Store;
  UGCStorageHandler m_Handler;
  std::vector<std::string> m_Pages;
  std::vector<int32_t> m_StatesAtPage;
};

TEST_F(UGCStorageHandlerTest, AUserWithoutItemsEndsTheEnumerationAtOnce) {
  m_Handler.Initialise();
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_Idle);
  EXPECT_EQ(m_Store.CountCalls("GetQuota"), 1u);
  m_Handler.Enumerate(0);
  // The request has been sent but not answered; the state changes when the next frame delivers the
  // store's callback.
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_Enumerating);
  Frame();
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_EnumerateDone);
  EXPECT_TRUE(m_Handler.GetItems().empty());
}

// With 120 items and pages of 50, the offsets asked for are 0, 50 and 100, and the last page
// brings the remaining 20.
TEST_F(UGCStorageHandlerTest, ItemsArriveInPagesCountedFromTheRunningTotalAndZeroStartsOver) {
  m_Store.AddItems(120);
  m_Handler.Initialise();
  m_Handler.Enumerate(0);
  FramesUntilSettled();
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_EnumerateDone);
  const std::vector<std::string> pages = {"EnumerateUserPublishedFiles 0", "EnumerateUserPublishedFiles 50",
                                          "EnumerateUserPublishedFiles 100"};
  std::vector<std::string> asked;
  for (const std::string& call : m_Store.Calls)
    if (call.rfind("EnumerateUserPublishedFiles", 0) == 0) asked.push_back(call);
  EXPECT_EQ(asked, pages);
  ASSERT_EQ(m_Handler.GetItems().size(), 120u);
  EXPECT_EQ(ItemsWithDetails(), 120u);
  // The store numbers its items from 1001, so index 119 holds 1001 + 119 = 1120, which also shows
  // that the pages were joined in order.
  EXPECT_EQ(m_Handler.GetItems()[119]->GetDetails().uPublishedFileId, 1120u);
  EXPECT_STREQ(m_Handler.GetItems()[0]->GetDetails().Title, "Item 1001");

  // Clearing the log makes its front entry the first call of the second enumeration, which must
  // ask from 0 and not from the old total of 120.
  m_Store.Calls.clear();
  m_Handler.Enumerate(0);
  EXPECT_TRUE(m_Handler.GetItems().empty());  // the old items are gone at once
  FramesUntilSettled();
  EXPECT_EQ(m_Store.Calls.front(), "EnumerateUserPublishedFiles 0");
  EXPECT_EQ(m_Handler.GetItems().size(), 120u);
}

// The store reports a total of 3 but hands out empty pages. The running total would stay at 0, so
// a handler that compared it with the reported total alone would ask for the same page again and
// again.
TEST_F(UGCStorageHandlerTest, AnEmptyPageBelowTheTotalEndsTheEnumeration) {
  m_Store.AddItems(3);
  m_Store.bEmptyPagesBelowTotal = true;
  m_Handler.Initialise();
  m_Handler.Enumerate(0);
  FramesUntilSettled();
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_EnumerateDone);
  EXPECT_EQ(m_Store.CountCalls("EnumerateUserPublishedFiles 0"), 1u);
  EXPECT_TRUE(m_Handler.GetItems().empty());
}

TEST_F(UGCStorageHandlerTest, UnchangedDetailsAreAskedAgainAtMostTenTimes) {
  // Details equal in every compared field to the blank ones an item starts with.
  m_Store.Items[77] = wetest::WorkshopTestStore::Item();
  UGCInfoHandler item(m_Store, 77);
  item.RequestDetails();
  // Thirty rounds are well above the eleven requests expected, so it is the handler's own limit
  // that ends the asking and not the end of this loop.
  for (int i = 0; i < 30; ++i) m_Store.RunCallbacks();
  EXPECT_EQ(item.GetState(), UGCInfoHandler::kState_Received);
  EXPECT_EQ(item.GetRequestCount(), 11u);  // the first and ten more
  // The retry count is back at 0 once the details are accepted, while the request count keeps its
  // sum.
  EXPECT_EQ(item.GetRetryCount(), 0);

  // An answer that differs is kept at once.
  m_Store.Items[78].Title = "Changed";
  UGCInfoHandler changed(m_Store, 78);
  changed.RequestDetails();
  m_Store.RunCallbacks();
  EXPECT_EQ(changed.GetState(), UGCInfoHandler::kState_Received);
  EXPECT_EQ(changed.GetRequestCount(), 1u);

  UGCInfoHandler missing(m_Store, 79);  // the store knows no such item
  missing.RequestDetails();
  m_Store.RunCallbacks();
  EXPECT_EQ(missing.GetState(), UGCInfoHandler::kState_Failed);
}

// The sampled states run 3 (the list is done), 6 after Publish(), 7 after the share's answer, 9
// after the publish call, 10 while the page opens, 1 while the list is asked again, and 3 once
// more.
TEST_F(UGCStorageHandlerTest, APublishPassesThroughEveryStateAndFetchesTheListAgain) {
  m_Handler.Initialise();
  m_Handler.Enumerate(0);
  Frame();
  ASSERT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_EnumerateDone);
  std::vector<int32_t> states = {m_Handler.GetState()};
  ASSERT_TRUE(m_Handler.Publish(Request(), Local("Island.uga").c_str(), Local("Preview.png").c_str()));
  states.push_back(m_Handler.GetState());
  // The two halves of Frame() are called separately here. A whole frame would go from 6 to 9 and
  // hide state 7.
  m_Store.RunCallbacks();  // the share's answer
  states.push_back(m_Handler.GetState());
  m_Handler.RunPendingStep();  // the publish call
  states.push_back(m_Handler.GetState());
  m_Store.RunCallbacks();  // the publish's answer: the page opens, the list is asked again
  // Must be an ASSERT, since the next line reads the first element.
  ASSERT_EQ(m_StatesAtPage.size(), 1u);
  states.push_back(m_StatesAtPage[0]);
  states.push_back(m_Handler.GetState());
  FramesUntilSettled();
  states.push_back(m_Handler.GetState());
  EXPECT_EQ(states, (std::vector<int32_t>{3, 6, 7, 9, 10, 1, 3}));
  ASSERT_EQ(m_Pages.size(), 1u);
  EXPECT_EQ(m_Pages[0], "https://steamcommunity.com/sharedfiles/filedetails/?id=1001");
  EXPECT_FALSE(m_Handler.HasPendingStep());

  // The preview went before the archive, each under its cloud name.
  std::vector<std::string> writes;
  for (const std::string& call : m_Store.Calls)
    if (call.rfind("FileWrite", 0) == 0 || call.rfind("FileShare", 0) == 0) writes.push_back(call);
  // The log shows cloud names: the local Island.uga is stored as Island.ugc, the name set in the
  // request. The share comes after both writes and names just the archive.
  EXPECT_EQ(writes, (std::vector<std::string>{"FileWrite Preview.png", "FileWrite Island.ugc",
                                              "FileShare Island.ugc"}));
  EXPECT_EQ(std::string(m_Store.Cloud["Island.ugc"].begin(), m_Store.Cloud["Island.ugc"].end()),
            "PK archive bytes");
  ASSERT_EQ(m_Handler.GetItems().size(), 1u);
  const auto& details = m_Handler.GetItems()[0]->GetDetails();
  EXPECT_STREQ(details.Title, "Island");
  EXPECT_STREQ(details.Tags, "Level");
  EXPECT_EQ(details.iVisibility, 0);
}

// An empty local path means that there is no preview, even though the request still carries a
// preview name.
TEST_F(UGCStorageHandlerTest, APublishWithoutPreviewWritesOnlyTheArchiveAndAnInvalidShareFails) {
  m_Handler.Initialise();
  m_Store.bShareGivesInvalidHandle = true;
  ASSERT_TRUE(m_Handler.Publish(Request(), Local("Island.uga").c_str(), ""));
  EXPECT_EQ(m_Store.CountCalls("FileWrite Island.ugc"), 1u);
  EXPECT_EQ(m_Store.CountCalls("FileWrite Preview.png"), 0u);
  // One frame is enough: the callback sets the failed state, then the pending step runs, finds it
  // and is dropped without a publish call.
  Frame();
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_ShareFailed);
  EXPECT_FALSE(m_Handler.HasPendingStep());  // the step saw the failure and went
  EXPECT_EQ(m_Store.CountCalls("PublishWorkshopFile"), 0u);
  // A further frame must change nothing, which shows that the failure is a resting state and isn't
  // tried again.
  Frame();
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_ShareFailed);

  // A failed publish answer.
  m_Store.bShareGivesInvalidHandle = false;
  m_Store.iPublishResult = 2;
  // The same handler accepts a new publish after a failed one. This time the share succeeds and
  // the publish answer carries the failure, so no page is opened.
  ASSERT_TRUE(m_Handler.Publish(Request(), Local("Island.uga").c_str(), ""));
  FramesUntilSettled();
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_PublishFailed);
  EXPECT_TRUE(m_Pages.empty());
}

TEST_F(UGCStorageHandlerTest, AnUpdateWritesBothFilesCommitsOnceAndFetchesTheListAgain) {
  m_Store.AddItems(1);
  m_Handler.Initialise();
  m_Handler.Enumerate(0);
  FramesUntilSettled();
  // Drops the calls made by the enumeration, so that the exact list below holds the update's calls
  // alone.
  m_Store.Calls.clear();
  UGCPublishRequest request = Request();
  request.iVisibility = UGCPublishRequest::kVisibilityFriendsOnly;
  ASSERT_TRUE(
      m_Handler.Update(1001, request, {0, 1, 4}, Local("Island.uga").c_str(), Local("Preview.png").c_str()));
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_Updating);
  // The numbers 0, 1 and 4 choose the parts to change: archive, preview and visibility, in the
  // order given. A file is written to the cloud before the call that attaches it to the update,
  // and the commit closes the list. Unlike in a publish, the archive goes before the preview.
  EXPECT_EQ(m_Store.Calls,
            (std::vector<std::string>{"CreatePublishedFileUpdateRequest", "FileWrite Island.ugc",
                                      "UpdatePublishedFileFile", "FileWrite Preview.png",
                                      "UpdatePublishedFilePreviewFile", "UpdatePublishedFileVisibility",
                                      "CommitPublishedFileUpdate"}));
  // A single round delivers the commit's answer, and within it the handler opens the page and then
  // asks for the list again. That is why the page saw UpdateCommitted while the state is now
  // Enumerating.
  m_Store.RunCallbacks();
  ASSERT_EQ(m_StatesAtPage.size(), 1u);
  EXPECT_EQ(m_StatesAtPage[0], UGCStorageHandler::kState_UpdateCommitted);
  EXPECT_EQ(m_Pages[0], "https://steamcommunity.com/sharedfiles/filedetails/?id=1001");
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_Enumerating);
  FramesUntilSettled();
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_EnumerateDone);
  EXPECT_EQ(m_Store.CountCalls("CommitPublishedFileUpdate"), 1u);
  ASSERT_EQ(m_Handler.GetItems().size(), 1u);
  // The value 1 is the friends-only visibility from the request, read back through the new
  // enumeration and not from a local copy.
  EXPECT_EQ(m_Handler.GetItems()[0]->GetDetails().iVisibility, 1);
}

TEST_F(UGCStorageHandlerTest, AnUpdateThatCannotStartOrReadItsFileStopsBeforeTheCommit) {
  m_Store.AddItems(1);
  m_Handler.Initialise();
  m_Store.bUpdateRequestInvalid = true;
  m_Store.Calls.clear();
  EXPECT_FALSE(
      m_Handler.Update(1001, Request(), {0, 1}, Local("Island.uga").c_str(), Local("Preview.png").c_str()));
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_UpdateFailed);
  // When the store gives no valid update request, the handler stops at once: no file is written
  // and nothing is committed.
  EXPECT_EQ(m_Store.Calls, std::vector<std::string>{"CreatePublishedFileUpdateRequest"});

  m_Store.bUpdateRequestInvalid = false;
  m_Store.Calls.clear();
  ::testing::internal::CaptureStderr();
  // Part 0 needs the local archive, and Gone.uga was not created by the fixture, so reading it
  // fails after the update request was made.
  EXPECT_FALSE(m_Handler.Update(1001, Request(), {0}, Local("Gone.uga").c_str(), ""));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to Open File for reading data"), std::string::npos);
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_UpdateFailed);
  EXPECT_EQ(m_Store.CountCalls("CommitPublishedFileUpdate"), 0u);

  // Outside an update the unreadable file leaves state 5, and nothing is shared.
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(m_Handler.Publish(Request(), Local("Gone.uga").c_str(), ""));
  ::testing::internal::GetCapturedStderr();
  // The same unreadable file ends in a different state than it does during an update, so the
  // failure state tells which operation was running.
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_LocalReadFailed);
  EXPECT_EQ(m_Store.CountCalls("FileShare Island.ugc"), 0u);

  // An unknown kind ends the update.
  EXPECT_FALSE(m_Handler.Update(1001, Request(), {2, 9}, Local("Island.uga").c_str(), ""));
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_UpdateFailed);
  // The log was last cleared before the first unreadable file, so this zero covers the failed
  // publish and both failed updates since then.
  EXPECT_EQ(m_Store.CountCalls("CommitPublishedFileUpdate"), 0u);
}

// Answers are passed straight to the handlers here, which allows values that the in-memory store
// would not produce.
TEST_F(UGCStorageHandlerTest, TheStoresTextsAndCountsStayWithinTheirFields) {
  // Counts that claim more than the page holds.
  m_Handler.Initialise();
  m_Handler.Enumerate(0);
  Workshop::EnumerateUserPublishedFilesResult page;
  page.iResult = Workshop::kStoreResultOK;
  // The answer claims a million results but carries two ids. The handler must go by the ids it
  // really has, or it would read past the end of the list.
  page.iResultsReturned = 1000000;
  // The total matches the two ids, so the enumeration is complete after this one page.
  page.iTotalResultCount = 2;
  page.PublishedFileIds = {5, 6};
  m_Handler.OnEnumerated(page);
  EXPECT_EQ(m_Handler.GetItems().size(), 2u);
  EXPECT_EQ(m_Handler.GetState(), UGCStorageHandler::kState_EnumerateDone);

  // A title of two-byte letters longer than its field is cut between letters.
  UGCInfoHandler item(m_Store, 5);
  Workshop::PublishedFileDetailsResult details;
  details.iResult = Workshop::kStoreResultOK;
  // 100 letters of two bytes make 200 bytes. The 128 bytes that remain are 64 whole letters, so
  // none is split.
  for (int i = 0; i < 100; ++i) details.Title += "\xC3\xA9";
  // 9000 bytes are cut to 7999, with the terminating null coming after them.
  details.Description = std::string(9000, 'd');
  // A negative size from the store is kept as 0.
  details.iFileSize = -4;
  item.OnDetails(details);
  const std::string title = item.GetDetails().Title;
  EXPECT_EQ(title.size(), 128u);
  EXPECT_EQ(title, details.Title.substr(0, 128));
  EXPECT_EQ(std::string(item.GetDetails().Description).size(), 7999u);
  EXPECT_EQ(item.GetDetails().iFileSize, 0);

  char field[4];
  // The letter "a" takes one byte and the euro sign three, so with the terminator the text needs
  // five bytes and the field has four. The whole sign is dropped, since a part of it would be
  // invalid UTF-8.
  UGCPublishRequest::CopyText(field, sizeof field, "a\xE2\x82\xAC");  // "a€" needs 4 bytes
  EXPECT_STREQ(field, "a");
}

}  // namespace

namespace {

// A null setting stands for an unset variable. A valid host may carry a port, and its trailing
// slash is not doubled in the result. A setting with another scheme, or with a path or query after
// the host, is ignored and the default site is used.
TEST(UGCStorageHandlerPageTest, TheCommunitySiteIsASettingThatMustBeAnHttpsHost) {
  struct Case {
    const char* pszSetting;
    const char* pszPage;
  } const kCases[] = {
      {nullptr, "https://steamcommunity.com/sharedfiles/filedetails/?id=42"},
      {"https://community.example:8443/", "https://community.example:8443/sharedfiles/filedetails/?id=42"},
      {"http://community.example", "https://steamcommunity.com/sharedfiles/filedetails/?id=42"},
      {"https://evil.example/x?y=", "https://steamcommunity.com/sharedfiles/filedetails/?id=42"},
      {"file:///etc/passwd", "https://steamcommunity.com/sharedfiles/filedetails/?id=42"},
  };
  for (const Case& c : kCases) {
    if (c.pszSetting) {
      // The last argument, 1, lets setenv replace the value left by the previous row.
      setenv("ZARNS_STORE_COMMUNITY_URL", c.pszSetting, 1);
    } else {
      unsetenv("ZARNS_STORE_COMMUNITY_URL");
    }
    // The rows change the variable within one process, so the address must be worked out from the
    // current setting on each call and not kept from the first one.
    EXPECT_EQ(Workshop::UGCStorageHandler::GetItemPageURL(42), c.pszPage)
        << (c.pszSetting ? c.pszSetting : "none");
  }
  // The environment outlives the test, and other tests in this binary expect the default site in
  // their page addresses.
  unsetenv("ZARNS_STORE_COMMUNITY_URL");
}

}  // namespace
