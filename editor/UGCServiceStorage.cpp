/*
 * Carries the editor's remote storage and store client on the platform's store layer. A call goes
 * out through SendCall, which notes its id and kind in m_Waiting; the layer's callback later turns
 * the answer into a closure in m_Inbox, and RunCallbacks posts those closures to m_Results and
 * hands the records out. m_Lock guards m_Waiting and m_Inbox, the state that callbacks share with
 * the caller. Item updates are gathered in m_Updates and reach the store only when committed.
 */
#include "editor/UGCServiceStorage.h"

#include <cstring>

#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "sys/store/SysStoreRemote.h"

namespace Workshop {

namespace {

// The answer events of the five call kinds, and the loss of the connection, which answers every
// waiting call at once.
constexpr int32_t kCallbackIds[] = {sys::kStoreCallback_WorkshopShared, sys::kStoreCallback_WorkshopPublished,
                                    sys::kStoreCallback_WorkshopUpdated, sys::kStoreCallback_WorkshopDetails,
                                    sys::kStoreCallback_WorkshopPublishedListed,
                                    sys::kStoreCallback_ServersDisconnected};

// Building a std::string from a null pointer is undefined, so null becomes an empty text here.
std::string TextOf(const char* pszText) { return pszText ? std::string(pszText) : std::string(); }

PublishedFileDetailsResult ToRecord(const sys::StoreWorkshopDetails& details) {
  PublishedFileDetailsResult record;
  record.iResult = details.iResult;
  record.uPublishedFileId = details.uItem;
  record.uFile = details.uPackage;
  record.uPreviewFile = details.uPreview;
  record.uOwner = details.uOwner;
  record.uTimeCreated = details.uCreated;
  record.uTimeUpdated = details.uUpdated;
  record.iVisibility = details.iVisibility;
  // The record's sizes are signed; one that comes out negative is counted as 0 by
  // UGCItemDetails::CopyFrom.
  record.iFileSize = static_cast<int32_t>(details.uFileSize);
  record.iPreviewFileSize = static_cast<int32_t>(details.uPreviewSize);
  record.Title = details.strTitle;
  record.Description = details.strDescription;
  record.Tags = details.strTags;
  record.FileName = details.strFileName;
  record.URL = details.strURL;
  return record;
}

}  // namespace

UGCServiceStorage::UGCServiceStorage() {
  // The object itself is the callback context, so it must stay at one address while registered;
  // the handles are kept for the destructor.
  for (const int32_t iId : kCallbackIds) m_Registrations.push_back(sys::RegisterStoreCallback(iId, this, &OnStoreCallback));
}

UGCServiceStorage::~UGCServiceStorage() {
  // After this no callback of ours runs (the layer waits for one running).
  for (const uint32_t uHandle : m_Registrations) sys::UnregisterStoreCallback(uHandle);
}

bool UGCServiceStorage::Init() {
  // The editor's run modes start no platform: the layer is started (and
  // logged on to the service when one answers) here, unless it is up.
  if (!m_bStarted) {
    // Ownership is settled before StoreInit, since afterwards the layer would look started in
    // either case. If it was already up, StoreInit is skipped and m_bOwnsLayer stays false; if
    // StoreInit fails, ownership is given back and a later Init tries again.
    m_bOwnsLayer = !sys::IsStoreStarted();
    m_bStarted = !m_bOwnsLayer || sys::StoreInit();
    if (!m_bStarted) m_bOwnsLayer = false;
  }
  return m_bStarted;
}

// Init can succeed without a connection, so being started is not enough: the store must also be
// online.
bool UGCServiceStorage::IsRunning() { return m_bStarted && sys::IsStoreOnline(); }

void UGCServiceStorage::Shutdown() {
  // A layer that something else started is left running for its other users.
  if (m_bOwnsLayer) sys::StoreShutdown();
  m_bOwnsLayer = false;
  m_bStarted = false;
}

uint64_t UGCServiceStorage::GetUserId() { return sys::GetStoreUserId(); }

size_t UGCServiceStorage::GetWaitingCount() const {
  const std::lock_guard<std::mutex> guard(m_Lock);
  return m_Waiting.size();
}

void UGCServiceStorage::RunCallbacks() {
  // This comes first so that answers the layer delivers during this call are already in m_Inbox
  // when it is swapped out, and reach their handlers in the same run.
  sys::RunStoreCallbacks();
  std::vector<std::function<void(UGCCallResults&)>> inbox;
  {
    const std::lock_guard<std::mutex> guard(m_Lock);
    inbox.swap(m_Inbox);
  }
  // Neither the posts nor Run happen under m_Lock. A handler may start its next call from inside
  // Run, as UGCInfoHandler does when it asks again, and SendCall would then lock the same
  // non-recursive mutex a second time.
  for (auto& post : inbox) post(m_Results);
  m_Results.Run();
}

// Sends a call and records which kind of answer its id expects. If the client is not reached or
// refuses the call, uCall stays 0, which is kInvalidCall, and nothing is left in m_Waiting.
template <typename Send>
uint64_t UGCServiceStorage::SendCall(Call eCall, Send send) {
  uint64_t uCall = kInvalidCall;
  sys::WithStoreClient([&](sys::StoreClient& client) {
    uCall = send(client);
    if (uCall == 0) return false;
    // The id is noted while the client is still held, so a callback running under the client's
    // lock cannot look for it before it is there. The locks are taken in the order client, then
    // m_Lock; taking them the other way round elsewhere could deadlock.
    const std::lock_guard<std::mutex> guard(m_Lock);
    m_Waiting[uCall] = eCall;
    return true;
  });
  return uCall;
}

void UGCServiceStorage::OnStoreCallback(void* pContext, int32_t iId, const void* pData) {
  auto* pSelf = static_cast<UGCServiceStorage*>(pContext);
  // A disconnect names no single call, so it is handled before the data is read as a StoreEvent.
  if (iId == sys::kStoreCallback_ServersDisconnected) {
    pSelf->AnswerAllLost();
    return;
  }
  if (pData != nullptr) pSelf->Answer(static_cast<const sys::StoreEvent*>(pData)->uCall);
}

void UGCServiceStorage::Answer(uint64_t uCall) {
  // Only calls of ours: the game's workshop parts take their own answers.
  Call eCall;
  {
    const std::lock_guard<std::mutex> guard(m_Lock);
    const auto it = m_Waiting.find(uCall);
    if (it == m_Waiting.end()) return;
    eCall = it->second;
    // Erasing the entry before the answer is fetched means each call is answered once: a
    // disconnect that follows no longer finds it. The block also releases m_Lock before the client
    // is used, which keeps the lock order of SendCall.
    m_Waiting.erase(it);
  }
  // Taken from the layer's client under its lock, which the running
  // callback already holds; an answer that is not there is a failed call.
  std::function<void(UGCCallResults&)> post;
  // The kind decides which Take function fetches the answer and which record type is posted. The
  // type must be the one the caller awaits, because UGCCallResults::Run drops a record whose type
  // tag differs.
  if (eCall == Call::kDetails) {
    sys::StoreWorkshopDetails details;
    if (!sys::WithStoreClient([&](sys::StoreClient& c) { return c.GetWorkshop().TakeDetails(uCall, details); }))
      details.iResult = sys::kStoreResult_Fail;
    PublishedFileDetailsResult record = ToRecord(details);
    // The closure holds its own copy of the record, as it runs only after this function has
    // returned.
    post = [uCall, record](UGCCallResults& results) { results.Post(uCall, record); };
  } else if (eCall == Call::kList) {
    sys::StoreWorkshopPage page;
    if (!sys::WithStoreClient([&](sys::StoreClient& c) { return c.GetWorkshop().TakePage(uCall, page); }))
      page.iResult = sys::kStoreResult_Fail;
    EnumerateUserPublishedFilesResult record;
    record.iResult = page.iResult;
    // The count is taken from the ids actually received, so it matches the length of
    // PublishedFileIds; iTotal is passed on as the store gave it.
    record.iResultsReturned = static_cast<int32_t>(page.items.size());
    record.iTotalResultCount = page.iTotal;
    record.PublishedFileIds = page.items;
    post = [uCall, record](UGCCallResults& results) { results.Post(uCall, record); };
  } else {
    sys::StoreWorkshopResult result;
    if (!sys::WithStoreClient([&](sys::StoreClient& c) { return c.GetWorkshop().TakeResult(uCall, result); }))
      result.iResult = sys::kStoreResult_Fail;
    // uValue means something different for each kind: the shared file's handle here, the published
    // item's id for a publish or an update.
    if (eCall == Call::kShare) {
      FileShareResult record{result.iResult, result.uValue};
      post = [uCall, record](UGCCallResults& results) { results.Post(uCall, record); };
    } else if (eCall == Call::kPublish) {
      PublishFileResult record{result.iResult, result.uValue};
      post = [uCall, record](UGCCallResults& results) { results.Post(uCall, record); };
    } else {
      UpdatePublishedFileResult record{result.iResult, result.uValue};
      post = [uCall, record](UGCCallResults& results) { results.Post(uCall, record); };
    }
  }
  const std::lock_guard<std::mutex> guard(m_Lock);
  m_Inbox.push_back(std::move(post));
}

// Gives every waiting call a record with kResultNoConnection, so its owner hears of the loss
// instead of waiting on. The records still go through m_Inbox and are delivered by the next
// RunCallbacks, not from inside the callback.
void UGCServiceStorage::AnswerAllLost() {
  const std::lock_guard<std::mutex> guard(m_Lock);
  for (const auto& [uCall, eCall] : m_Waiting) {
    // A plain copy, because a lambda cannot capture a structured binding before C++20, and the map
    // entry is gone once the loop is done.
    const uint64_t uLost = uCall;
    switch (eCall) {
      case Call::kShare:
        m_Inbox.push_back([uLost](UGCCallResults& r) { r.Post(uLost, FileShareResult{kResultNoConnection, kInvalidHandle}); });
        break;
      case Call::kPublish:
        m_Inbox.push_back([uLost](UGCCallResults& r) { r.Post(uLost, PublishFileResult{kResultNoConnection, 0}); });
        break;
      case Call::kUpdate:
        m_Inbox.push_back(
            [uLost](UGCCallResults& r) { r.Post(uLost, UpdatePublishedFileResult{kResultNoConnection, 0}); });
        break;
      case Call::kDetails:
        m_Inbox.push_back([uLost](UGCCallResults& r) {
          PublishedFileDetailsResult record;
          record.iResult = kResultNoConnection;
          r.Post(uLost, record);
        });
        break;
      case Call::kList:
        m_Inbox.push_back([uLost](UGCCallResults& r) {
          EnumerateUserPublishedFilesResult record;
          record.iResult = kResultNoConnection;
          r.Post(uLost, record);
        });
        break;
    }
  }
  // An answer that still arrives for one of these ids finds no entry in Answer and is ignored, so
  // no call gets two records.
  m_Waiting.clear();
}

bool UGCServiceStorage::GetQuota(uint64_t* puTotalBytes, uint64_t* puAvailableBytes) {
  uint64_t uTotal = 0, uAvailable = 0;
  // When the store is not running the quota is not asked for, and both outputs are set to 0 along
  // with the false result.
  const bool bKnown = IsRunning() && sys::StoreRemoteQuota(GetUserId(), uTotal, uAvailable);
  if (puTotalBytes) *puTotalBytes = uTotal;
  if (puAvailableBytes) *puAvailableBytes = uAvailable;
  return bKnown;
}

bool UGCServiceStorage::FileWrite(const char* pszName, const void* pData, int32_t iSize) {
  // Only the service's cloud files: offline there is nothing to publish
  // from them.
  if (!IsRunning() || !pszName || iSize < 0 || (iSize > 0 && !pData)) return false;
  std::string strWhy;
  return sys::StoreRemoteWrite(GetUserId(), pszName, pData, static_cast<size_t>(iSize), strWhy);
}

uint64_t UGCServiceStorage::FileShare(const char* pszName) {
  const std::string strName = TextOf(pszName);
  return SendCall(Call::kShare, [&](sys::StoreClient& c) { return c.ShareWorkshopFile(strName); });
}

// Joins the tags into the one text the store takes: "map" and "coop" become "map,coop". A tag with
// a comma of its own is refused, since it would read as two tags. The length is checked after each
// tag, so a long list stops early. A null array gives an empty text, and a negative count is
// refused.
bool UGCServiceStorage::JoinTags(const char* const* ppTags, int32_t iTagCount, std::string& strTags) {
  strTags.clear();
  for (int32_t i = 0; ppTags && i < iTagCount; ++i) {
    const std::string strTag = TextOf(ppTags[i]);
    if (strTag.find(',') != std::string::npos) return false;
    if (i > 0) strTags += ",";
    strTags += strTag;
    if (strTags.size() > sys::kStoreWorkshopTagsMax) return false;
  }
  return iTagCount >= 0;
}

uint64_t UGCServiceStorage::PublishWorkshopFile(const char* pszFile, const char* pszPreviewFile,
                                                uint32_t uConsumerAppId, const char* pszTitle,
                                                const char* pszDescription, int32_t iVisibility,
                                                const char* const* ppTags, int32_t iTagCount, int32_t iFileType) {
  sys::StoreWorkshopPublish item;
  item.strFile = TextOf(pszFile);
  item.strPreview = TextOf(pszPreviewFile);
  item.uApp = uConsumerAppId;
  item.strTitle = TextOf(pszTitle);
  item.strDescription = TextOf(pszDescription);
  item.iVisibility = iVisibility;
  item.iFileType = iFileType;
  // Tags that cannot be joined refuse the publish before anything is sent.
  if (!JoinTags(ppTags, iTagCount, item.strTags)) return kInvalidCall;
  return SendCall(Call::kPublish, [&](sys::StoreClient& c) { return c.PublishWorkshopItem(item); });
}

// The pointer leads into m_Updates and must not be kept past the commit, which erases the entry.
UGCServiceStorage::Update* UGCServiceStorage::FindUpdate(uint64_t uUpdate) {
  const auto it = m_Updates.find(uUpdate);
  return it == m_Updates.end() ? nullptr : &it->second;
}

uint64_t UGCServiceStorage::CreatePublishedFileUpdateRequest(uint64_t uPublishedFileId) {
  if (!IsRunning() || uPublishedFileId == 0 || m_Updates.size() >= kOpenUpdatesMax) return kInvalidHandle;
  // The handle is a local number that the store does not know. An open update takes one of the
  // kOpenUpdatesMax places until it is committed. The callbacks do not touch m_Updates, so no lock
  // is taken.
  const uint64_t uUpdate = m_uNextUpdate++;
  m_Updates[uUpdate].uItem = uPublishedFileId;
  return uUpdate;
}

bool UGCServiceStorage::UpdatePublishedFileFile(uint64_t uUpdate, const char* pszFile) {
  Update* pUpdate = FindUpdate(uUpdate);
  if (!pUpdate || !pszFile) return false;
  pUpdate->fields.strFile = pszFile;
  // The bit in uWhat tells a field that was set from one left at its default. An empty text
  // therefore counts as set, while null is refused; the other setters follow the same pattern.
  pUpdate->uWhat |= sys::kStoreWorkshopUpdate_File;
  return true;
}

bool UGCServiceStorage::UpdatePublishedFilePreviewFile(uint64_t uUpdate, const char* pszPreviewFile) {
  Update* pUpdate = FindUpdate(uUpdate);
  if (!pUpdate || !pszPreviewFile) return false;
  pUpdate->fields.strPreview = pszPreviewFile;
  pUpdate->uWhat |= sys::kStoreWorkshopUpdate_Preview;
  return true;
}

bool UGCServiceStorage::UpdatePublishedFileTitle(uint64_t uUpdate, const char* pszTitle) {
  Update* pUpdate = FindUpdate(uUpdate);
  if (!pUpdate || !pszTitle) return false;
  pUpdate->fields.strTitle = pszTitle;
  pUpdate->uWhat |= sys::kStoreWorkshopUpdate_Title;
  return true;
}

bool UGCServiceStorage::UpdatePublishedFileDescription(uint64_t uUpdate, const char* pszDescription) {
  Update* pUpdate = FindUpdate(uUpdate);
  if (!pUpdate || !pszDescription) return false;
  pUpdate->fields.strDescription = pszDescription;
  pUpdate->uWhat |= sys::kStoreWorkshopUpdate_Description;
  return true;
}

bool UGCServiceStorage::UpdatePublishedFileVisibility(uint64_t uUpdate, int32_t iVisibility) {
  Update* pUpdate = FindUpdate(uUpdate);
  // A value out of range is refused here and leaves the update as it was.
  if (!pUpdate || iVisibility < 0 || iVisibility > sys::kStoreWorkshopVisibilityMax) return false;
  pUpdate->fields.iVisibility = iVisibility;
  pUpdate->uWhat |= sys::kStoreWorkshopUpdate_Visibility;
  return true;
}

bool UGCServiceStorage::UpdatePublishedFileTags(uint64_t uUpdate, const char* const* ppTags, int32_t iTagCount) {
  Update* pUpdate = FindUpdate(uUpdate);
  if (!pUpdate || !JoinTags(ppTags, iTagCount, pUpdate->fields.strTags)) return false;
  pUpdate->uWhat |= sys::kStoreWorkshopUpdate_Tags;
  return true;
}

uint64_t UGCServiceStorage::CommitPublishedFileUpdate(uint64_t uUpdate) {
  const auto it = m_Updates.find(uUpdate);
  if (it == m_Updates.end()) return kInvalidCall;
  // Copied because erasing the entry would leave a reference dangling. The handle is used up even
  // if the send is refused, so another attempt needs a new update request with its fields set
  // again.
  const Update update = it->second;
  m_Updates.erase(it);  // a handle commits once
  return SendCall(Call::kUpdate,
                  [&](sys::StoreClient& c) { return c.UpdateWorkshopItem(update.uItem, update.uWhat, update.fields); });
}

// The accepted age of the details is not passed on, so the value a caller gives has no effect.
uint64_t UGCServiceStorage::GetPublishedFileDetails(uint64_t uPublishedFileId, uint32_t /*uMaxSecondsOld*/) {
  return SendCall(Call::kDetails, [&](sys::StoreClient& c) { return c.RequestWorkshopDetails(uPublishedFileId); });
}

// Asks for one page from uStartIndex on; going through further pages is up to the caller, who can
// compare iResultsReturned with iTotalResultCount.
uint64_t UGCServiceStorage::EnumerateUserPublishedFiles(uint32_t uStartIndex) {
  return SendCall(Call::kList, [&](sys::StoreClient& c) { return c.EnumeratePublishedWorkshop(uStartIndex); });
}

}  // namespace Workshop
