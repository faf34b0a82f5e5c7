// The store's remote storage as workshop publishing uses it: cloud files,
// sharing, publishing, updating, item details and the enumeration of the
// user's published items, and the client that carries it (start-up, the
// running check, the callback pump, shutdown, the user's account id).
//
// The asynchronous calls answer a call handle at once (kInvalidCall when
// the store refuses to start the call) and their record later, only from
// inside the client's RunCallbacks, to the UGCCallResult that awaits the
// handle (UGCCallResults). Texts and counts in the records are the store's:
// outside input, copied into the handlers' own fields within their sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Workshop {

// The store's invalid handle: all bits set.
inline constexpr uint64_t kInvalidHandle = ~0ull;
inline constexpr uint64_t kInvalidCall = 0;
// The store's OK result code.
inline constexpr int32_t kStoreResultOK = 1;
// Items one enumeration page holds at most.
inline constexpr int32_t kEnumeratePageSize = 50;

struct FileShareResult {
  int32_t iResult = 0;
  uint64_t uFile = kInvalidHandle;
};

struct PublishFileResult {
  int32_t iResult = 0;
  uint64_t uPublishedFileId = 0;
};

struct UpdatePublishedFileResult {
  int32_t iResult = 0;
  uint64_t uPublishedFileId = 0;
};

struct EnumerateUserPublishedFilesResult {
  int32_t iResult = 0;
  int32_t iResultsReturned = 0;
  int32_t iTotalResultCount = 0;
  std::vector<uint64_t> PublishedFileIds;
};

struct PublishedFileDetailsResult {
  int32_t iResult = 0;
  uint64_t uPublishedFileId = 0;
  uint64_t uFile = kInvalidHandle;
  uint64_t uPreviewFile = kInvalidHandle;
  uint64_t uOwner = 0;
  uint32_t uTimeCreated = 0;
  uint32_t uTimeUpdated = 0;
  int32_t iVisibility = 0;
  int32_t iFileSize = 0;
  int32_t iPreviewFileSize = 0;
  std::string Title, Description, Tags, FileName, URL;
};

class UGCRemoteStorage {
 public:
  virtual ~UGCRemoteStorage() = default;

  virtual bool GetQuota(uint64_t* puTotalBytes, uint64_t* puAvailableBytes) = 0;
  virtual bool FileWrite(const char* pszName, const void* pData, int32_t iSize) = 0;
  virtual uint64_t FileShare(const char* pszName) = 0;
  virtual uint64_t PublishWorkshopFile(const char* pszFile, const char* pszPreviewFile,
                                       uint32_t uConsumerAppId, const char* pszTitle,
                                       const char* pszDescription, int32_t iVisibility,
                                       const char* const* ppTags, int32_t iTagCount, int32_t iFileType) = 0;
  // The handle of a new update of the item, or kInvalidHandle.
  virtual uint64_t CreatePublishedFileUpdateRequest(uint64_t uPublishedFileId) = 0;
  virtual bool UpdatePublishedFileFile(uint64_t uUpdate, const char* pszFile) = 0;
  virtual bool UpdatePublishedFilePreviewFile(uint64_t uUpdate, const char* pszPreviewFile) = 0;
  virtual bool UpdatePublishedFileTitle(uint64_t uUpdate, const char* pszTitle) = 0;
  virtual bool UpdatePublishedFileDescription(uint64_t uUpdate, const char* pszDescription) = 0;
  virtual bool UpdatePublishedFileVisibility(uint64_t uUpdate, int32_t iVisibility) = 0;
  virtual bool UpdatePublishedFileTags(uint64_t uUpdate, const char* const* ppTags, int32_t iTagCount) = 0;
  virtual uint64_t CommitPublishedFileUpdate(uint64_t uUpdate) = 0;
  virtual uint64_t GetPublishedFileDetails(uint64_t uPublishedFileId, uint32_t uMaxSecondsOld) = 0;
  virtual uint64_t EnumerateUserPublishedFiles(uint32_t uStartIndex) = 0;
};

class UGCCallResults;

class UGCStoreClient {
 public:
  virtual ~UGCStoreClient() = default;
  virtual bool Init() = 0;
  virtual bool IsRunning() = 0;
  // Delivers every call record that has arrived to its UGCCallResult.
  virtual void RunCallbacks() = 0;
  virtual void Shutdown() = 0;
  // Null until Init succeeded.
  virtual UGCRemoteStorage* RemoteStorage() = 0;
  virtual UGCCallResults& CallResults() = 0;
  // The signed-in user's 64-bit account id.
  virtual uint64_t GetUserId() = 0;
};

}  // namespace Workshop
