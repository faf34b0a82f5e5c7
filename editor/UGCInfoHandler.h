// One item the user has published: asks the store for the item's details
// and keeps them as last answered. An answer that shows nothing changed is
// asked again, at most ten times in a row, since the store may still be
// handing out the details it had before the item's last change.
#pragma once

#include <cstdint>

#include "editor/UGCCallResults.h"
#include "editor/UGCRemoteStorage.h"

namespace Workshop {

struct UGCItemDetails {
  static constexpr size_t kTitleSize = 129;
  static constexpr size_t kDescriptionSize = 8000;
  static constexpr size_t kTagsSize = 1025;
  static constexpr size_t kFileNameSize = 260;
  static constexpr size_t kURLSize = 256;

  uint64_t uPublishedFileId = 0;
  uint64_t uFile = kInvalidHandle;
  uint64_t uPreviewFile = kInvalidHandle;
  uint64_t uOwner = 0;
  uint32_t uTimeCreated = 0;
  uint32_t uTimeUpdated = 0;
  int32_t iVisibility = 0;
  int32_t iFileSize = 0;
  int32_t iPreviewFileSize = 0;
  char Title[kTitleSize] = {};
  char Description[kDescriptionSize] = {};
  char Tags[kTagsSize] = {};
  char FileName[kFileNameSize] = {};
  char URL[kURLSize] = {};

  // The store's record copied into the fields, each text cut within its
  // field; a negative size counts as 0.
  void CopyFrom(const PublishedFileDetailsResult& record);
  // Equal in everything a change of the item shows in.
  bool SameChangeAs(const UGCItemDetails& other) const;
};

class UGCInfoHandler {
 public:
  enum State { kState_New = 0, kState_Requested = 1, kState_Received = 2, kState_Failed = 3 };
  static constexpr int32_t kMaxUnchangedRetries = 10;

  UGCInfoHandler(UGCStoreClient& client, uint64_t uPublishedFileId);
  UGCInfoHandler(const UGCInfoHandler&) = delete;
  UGCInfoHandler& operator=(const UGCInfoHandler&) = delete;

  void RequestDetails();
  const UGCItemDetails& GetDetails() const { return m_Details; }
  int32_t GetState() const { return m_iState; }
  int32_t GetRetryCount() const { return m_iRetries; }
  uint32_t GetRequestCount() const { return m_uRequests; }

  // The details answer (also reached by the fuzz target).
  void OnDetails(const PublishedFileDetailsResult& record);

 private:
  UGCStoreClient& m_Client;
  UGCItemDetails m_Details;
  int32_t m_iState = kState_New;
  int32_t m_iRetries = 0;
  uint32_t m_uRequests = 0;
  UGCCallResult<PublishedFileDetailsResult> m_DetailsResult;
};

}  // namespace Workshop
