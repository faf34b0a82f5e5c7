/*
 * Runs the request and answer cycle for one published item. RequestDetails starts a store call and
 * gives its handle to m_DetailsResult, which brings the record to OnDetails during a later
 * RunCallbacks. OnDetails then keeps the copy, marks a failure or calls RequestDetails again.
 * m_Details is both the last accepted answer and what the next one is compared with, so after
 * construction it changes only when an answer is accepted.
 */
#include "editor/UGCInfoHandler.h"

#include <cstring>

#include "editor/UGCPublishRequest.h"

namespace Workshop {

void UGCItemDetails::CopyFrom(const PublishedFileDetailsResult& record) {
  uPublishedFileId = record.uPublishedFileId;
  uFile = record.uFile;
  uPreviewFile = record.uPreviewFile;
  uOwner = record.uOwner;
  uTimeCreated = record.uTimeCreated;
  uTimeUpdated = record.uTimeUpdated;
  iVisibility = record.iVisibility;
  iFileSize = record.iFileSize < 0 ? 0 : record.iFileSize;
  iPreviewFileSize = record.iPreviewFileSize < 0 ? 0 : record.iPreviewFileSize;
  UGCPublishRequest::CopyText(Title, sizeof Title, record.Title);
  UGCPublishRequest::CopyText(Description, sizeof Description, record.Description);
  UGCPublishRequest::CopyText(Tags, sizeof Tags, record.Tags);
  UGCPublishRequest::CopyText(FileName, sizeof FileName, record.FileName);
  UGCPublishRequest::CopyText(URL, sizeof URL, record.URL);
}

// The item id, owner, creation time and URL are not compared, so an answer that differs in those
// alone still counts as unchanged.
bool UGCItemDetails::SameChangeAs(const UGCItemDetails& other) const {
  if (iVisibility != other.iVisibility || uFile != other.uFile || uPreviewFile != other.uPreviewFile ||
      iFileSize != other.iFileSize)
    return false;
  // Without a preview its size says nothing.
  if (uPreviewFile != kInvalidHandle && iPreviewFileSize != other.iPreviewFileSize) return false;
  return strcmp(FileName, other.FileName) == 0 && strcmp(Description, other.Description) == 0 &&
         strcmp(Tags, other.Tags) == 0 && strcmp(Title, other.Title) == 0 &&
         uTimeUpdated == other.uTimeUpdated;
}

UGCInfoHandler::UGCInfoHandler(UGCStoreClient& client, uint64_t uPublishedFileId) : m_Client(client) {
  m_Details.uPublishedFileId = uPublishedFileId;
}

void UGCInfoHandler::RequestDetails() {
  UGCRemoteStorage* pStorage = m_Client.RemoteStorage();
  ++m_uRequests;
  const uint64_t uCall =
      pStorage ? pStorage->GetPublishedFileDetails(m_Details.uPublishedFileId, 0) : kInvalidCall;
  if (uCall == kInvalidCall) {
    m_iState = kState_Failed;
    return;
  }
  m_DetailsResult.Set(m_Client.CallResults(), uCall,
                      [this](const PublishedFileDetailsResult& record) { OnDetails(record); });
  m_iState = kState_Requested;
}

void UGCInfoHandler::OnDetails(const PublishedFileDetailsResult& record) {
  if (record.iResult != kStoreResultOK) {
    m_iState = kState_Failed;
    return;
  }
  UGCItemDetails received;
  received.CopyFrom(record);
  // The answer is for this item, whatever id the store wrote into it.
  received.uPublishedFileId = m_Details.uPublishedFileId;
  // With the limit at 10, ten unchanged answers are asked again one after another; at the eleventh
  // m_iRetries is already 10, so the test fails and that answer is stored as received.
  if (received.SameChangeAs(m_Details) && m_iRetries < kMaxUnchangedRetries) {
    ++m_iRetries;
    RequestDetails();
    return;
  }
  m_iRetries = 0;
  m_Details = received;
  m_iState = kState_Received;
}

}  // namespace Workshop
