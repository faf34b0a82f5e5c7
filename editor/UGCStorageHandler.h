// All workshop traffic of the editor's publishing road: enumerates the
// user's published items, writes files into the user's cloud storage,
// publishes new items and updates existing ones, and shows the road's
// progress as one operation state that the workshop manager watches.
//
// States: 0 idle, 1 enumerating, 2 enumeration failed, 3 enumeration
// finished, 4 cloud write failed, 5 local file unreadable, 6 share asked,
// 7 shared, 8 share failed, 9 publish asked, 10 published, 11 publish
// failed, 12 update under way, 13 update committed, 14 update failed.
// 10 and 13 pass at once to 1: the list is fetched again so that it holds
// the new or changed item.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/UGCCallResults.h"
#include "editor/UGCInfoHandler.h"
#include "editor/UGCPublishRequest.h"
#include "editor/UGCRemoteStorage.h"

namespace Workshop {

class UGCStorageHandler {
 public:
  enum State {
    kState_Idle = 0,
    kState_Enumerating = 1,
    kState_EnumerateFailed = 2,
    kState_EnumerateDone = 3,
    kState_CloudWriteFailed = 4,
    kState_LocalReadFailed = 5,
    kState_ShareRequested = 6,
    kState_Shared = 7,
    kState_ShareFailed = 8,
    kState_PublishRequested = 9,
    kState_Published = 10,
    kState_PublishFailed = 11,
    kState_Updating = 12,
    kState_UpdateCommitted = 13,
    kState_UpdateFailed = 14,
  };
  // Update kinds.
  enum Kind {
    kKind_File = 0,
    kKind_Preview = 1,
    kKind_Title = 2,
    kKind_Description = 3,
    kKind_Visibility = 4,
    kKind_Tags = 5
  };

  using PageOpener = std::function<void(const std::string& url)>;

  explicit UGCStorageHandler(UGCStoreClient& client);
  ~UGCStorageHandler();
  UGCStorageHandler(const UGCStorageHandler&) = delete;
  UGCStorageHandler& operator=(const UGCStorageHandler&) = delete;

  void Initialise();
  void Enumerate(int32_t iStartIndex);
  bool Publish(const UGCPublishRequest& request, const char* pszAssetPath, const char* pszPreviewPath);
  bool Update(uint64_t uPublishedFileId, const UGCPublishRequest& request, const std::vector<int>& kinds,
              const char* pszAssetPath, const char* pszPreviewPath);
  bool WriteCloudFile(const char* pszCloudName, const char* pszLocalPath);
  // The whole file; false with "Failed to Open File for reading data" on
  // the standard error stream and in the log when it cannot be read.
  static bool ReadLocalFile(const char* pszPath, std::vector<uint8_t>& data);

  int32_t GetState() const { return m_iState; }
  // Each change is logged ("The workshop state goes from %d to %d").
  void SetState(int32_t iState);
  const std::vector<std::unique_ptr<UGCInfoHandler>>& GetItems() const { return m_Items; }
  // The step the next frame runs, if any.
  bool HasPendingStep() const { return static_cast<bool>(m_PendingStep); }
  void RunPendingStep();
  const UGCPublishRequest& GetCurrentRequest() const { return m_CurrentRequest; }

  // Where an item's page is shown: the community site (setting
  // ZARNS_STORE_COMMUNITY_URL, https only) and the function that opens it
  // (the editor sets the desktop's browser; tests record the pages).
  static void SetPageOpener(PageOpener opener);
  static bool HasPageOpener();
  // Opens a page through the opener (nothing without one).
  static void OpenPage(const std::string& url);
  static std::string GetItemPageURL(uint64_t uPublishedFileId);

  // The store's answers (also reached by the fuzz target).
  void OnEnumerated(const EnumerateUserPublishedFilesResult& record);
  void OnShared(const FileShareResult& record);
  void OnPublished(const PublishFileResult& record);
  void OnUpdated(const UpdatePublishedFileResult& record);

 private:
  void PublishStep();
  void ShowItemPage(uint64_t uPublishedFileId);
  void ClearItems();

  UGCStoreClient& m_Client;
  UGCRemoteStorage* m_pSteamRemoteStorage = nullptr;
  int32_t m_iState = kState_Idle;
  std::vector<std::unique_ptr<UGCInfoHandler>> m_Items;
  std::function<void()> m_PendingStep;
  UGCPublishRequest m_CurrentRequest;
  int32_t m_iEnumeratedCount = 0;
  uint64_t m_uUpdatingId = 0;
  UGCCallResult<FileShareResult> m_ShareResult;
  UGCCallResult<PublishFileResult> m_PublishResult;
  UGCCallResult<UpdatePublishedFileResult> m_UpdateResult;
  UGCCallResult<EnumerateUserPublishedFilesResult> m_EnumerateResult;
};

}  // namespace Workshop
