/*
 * Sends workshop requests to the store layer and matches each answer to the function that waits
 * for it. SendCall stores the function in one of three maps under the call number the client
 * returned. When the callback for that number arrives, Answer takes the function out, fetches the
 * kept result, converts it with ToAnswer and runs it. A disconnect empties all three maps at once.
 * The maps share m_Lock, which is taken inside the layer's lock when a call is sent and released
 * before an answer function runs.
 */
#include "game/netplay/UGCServiceStore.h"

#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "sys/store/SysStoreWorkshop.h"

namespace {

// The three overloads differ in their parameter type, so the generic code in Answer picks the
// right one from the result it holds.
UGCStore::EnumAnswer ToAnswer(const sys::StoreWorkshopPage& page) {
  UGCStore::EnumAnswer answer;
  answer.iResult = page.iResult;
  answer.Ids = page.items;
  answer.iTotal = page.iTotal;
  return answer;
}

UGCStore::DetailsAnswer ToAnswer(const sys::StoreWorkshopDetails& details) {
  UGCStore::DetailsAnswer answer;
  answer.iResult = details.iResult;
  answer.uPackage = details.uPackage;
  answer.uPreview = details.uPreview;
  answer.Title = details.strTitle;
  answer.Description = details.strDescription;
  answer.FileName = details.strFileName;
  answer.Tags = details.strTags;
  answer.uTimeUpdated = details.uUpdated;
  return answer;
}

UGCStore::DownloadAnswer ToAnswer(const sys::StoreWorkshopDownload& download) {
  UGCStore::DownloadAnswer answer;
  answer.iResult = download.iResult;
  answer.uHandle = download.uHandle;
  answer.iSize = static_cast<int32_t>(download.uSize);
  return answer;
}

// Sends a call through the layer and keeps its answer function under the
// layer's lock, so that its answer cannot come before it is kept. False
// when nothing was sent.
template <typename Answer>
bool SendCall(std::mutex& lock, std::map<uint64_t, Answer>& waiting, Answer& answer,
              const std::function<uint64_t(sys::StoreClient&)>& send) {
  return sys::WithStoreClient([&](sys::StoreClient& client) {
    const uint64_t uCall = send(client);
    // The answer is moved only after the client gave a call number. On a zero it stays with the
    // caller, who still needs it to report the lost connection.
    if (uCall == 0) return false;
    const std::lock_guard<std::mutex> guard(lock);
    waiting[uCall] = std::move(answer);
    return true;
  });
}

// Takes the function out of the map, so that it runs once at most. An unknown number gives an
// empty function, as when AnswerAllLost has already emptied the map.
template <typename Fn>
Fn TakeWaiting(std::mutex& lock, std::map<uint64_t, Fn>& waiting, uint64_t uCall) {
  const std::lock_guard<std::mutex> guard(lock);
  const auto it = waiting.find(uCall);
  if (it == waiting.end()) return Fn();
  Fn fn = std::move(it->second);
  waiting.erase(it);
  return fn;
}

}  // namespace

UGCServiceStore::UGCServiceStore() {
  const int32_t aiIds[] = {sys::kStoreCallback_WorkshopEnumerated, sys::kStoreCallback_WorkshopDetails,
                           sys::kStoreCallback_WorkshopDownloaded, sys::kStoreCallback_ServersDisconnected};
  // The layer gets the bare address of this object as the context, so the object must stay where
  // it is until the destructor unregisters the four handles.
  for (size_t i = 0; i < 4; ++i) m_auRegistrations[i] = sys::RegisterStoreCallback(aiIds[i], this, &OnStoreCallback);
}

UGCServiceStore::~UGCServiceStore() {
  for (const uint32_t uHandle : m_auRegistrations) sys::UnregisterStoreCallback(uHandle);
}

size_t UGCServiceStore::GetWaitingCount() const {
  const std::lock_guard<std::mutex> guard(m_Lock);
  return m_Enumerations.size() + m_Details.size() + m_Downloads.size();
}

// When nothing is sent, the answer function runs inside this call, before it returns, on the
// caller's thread.
void UGCServiceStore::EnumerateUserSubscribedFiles(uint32_t uStart, std::function<void(const EnumAnswer&)> answer) {
  if (SendCall(m_Lock, m_Enumerations, answer,
               [uStart](sys::StoreClient& client) { return client.EnumerateWorkshop(uStart); }))
    return;
  EnumAnswer lost;
  lost.iResult = kResultNoConnection;
  answer(lost);
}

void UGCServiceStore::GetPublishedFileDetails(uint64_t uId, std::function<void(const DetailsAnswer&)> answer) {
  if (SendCall(m_Lock, m_Details, answer, [uId](sys::StoreClient& client) { return client.RequestWorkshopDetails(uId); }))
    return;
  DetailsAnswer lost;
  lost.iResult = kResultNoConnection;
  answer(lost);
}

void UGCServiceStore::UGCDownload(uint64_t uHandle, std::function<void(const DownloadAnswer&)> answer) {
  if (SendCall(m_Lock, m_Downloads, answer,
               [uHandle](sys::StoreClient& client) { return client.DownloadWorkshopContent(uHandle); }))
    return;
  DownloadAnswer lost;
  lost.iResult = kResultNoConnection;
  // A failed send still names its handle; the answers AnswerAllLost gives leave it at kNoHandle.
  lost.uHandle = uHandle;
  answer(lost);
}

int32_t UGCServiceStore::UGCRead(uint64_t uHandle, void* pData, int32_t iSize, uint32_t uOffset) {
  // Stays 0 when the function below is not run, so the caller sees an empty read.
  int32_t iRead = 0;
  sys::WithStoreClient([&](sys::StoreClient& client) {
    iRead = client.GetWorkshop().Read(uHandle, pData, iSize, uOffset);
    return true;
  });
  return iRead;
}

void UGCServiceStore::UnsubscribePublishedFile(uint64_t uId) {
  sys::WithStoreClient([uId](sys::StoreClient& client) { return client.UnsubscribeWorkshopItem(uId); });
}

void UGCServiceStore::OnStoreCallback(void* pContext, int32_t iId, const void* pData) {
  auto* pSelf = static_cast<UGCServiceStore*>(pContext);
  // Tested before pData, because a disconnect concerns every waiting call and needs no call
  // number.
  if (iId == sys::kStoreCallback_ServersDisconnected) {
    pSelf->AnswerAllLost();
    return;
  }
  if (pData != nullptr) pSelf->Answer(iId, static_cast<const sys::StoreEvent*>(pData)->uCall);
}

void UGCServiceStore::Answer(int32_t iId, uint64_t uCall) {
  // The answer is taken from the layer's client (under the layer's lock,
  // which the running callback holds already); one that is not there is a
  // failed call, never one that waits on.
  const auto answer = [this, uCall](auto& waiting, auto member, auto kept) {
    auto fn = TakeWaiting(m_Lock, waiting, uCall);
    if (!fn) return;
    const bool bKept = sys::WithStoreClient(
        [&](sys::StoreClient& client) { return (client.GetWorkshop().*member)(uCall, kept); });
    if (!bKept) kept.iResult = sys::kStoreResult_Fail;
    fn(ToAnswer(kept));
  };
  if (iId == sys::kStoreCallback_WorkshopEnumerated)
    answer(m_Enumerations, &sys::StoreWorkshop::TakePage, sys::StoreWorkshopPage());
  else if (iId == sys::kStoreCallback_WorkshopDetails)
    answer(m_Details, &sys::StoreWorkshop::TakeDetails, sys::StoreWorkshopDetails());
  else if (iId == sys::kStoreCallback_WorkshopDownloaded)
    answer(m_Downloads, &sys::StoreWorkshop::TakeDownload, sys::StoreWorkshopDownload());
}

// The maps are swapped out under m_Lock and their functions run after it is released. Such a
// function may send a new request, whose SendCall locks the same non-recursive mutex; holding it
// here would deadlock. The new entry lands in the emptied member map and not in the one being
// walked.
void UGCServiceStore::AnswerAllLost() {
  std::map<uint64_t, std::function<void(const EnumAnswer&)>> enumerations;
  std::map<uint64_t, std::function<void(const DetailsAnswer&)>> details;
  std::map<uint64_t, std::function<void(const DownloadAnswer&)>> downloads;
  {
    const std::lock_guard<std::mutex> guard(m_Lock);
    enumerations.swap(m_Enumerations);
    details.swap(m_Details);
    downloads.swap(m_Downloads);
  }
  EnumAnswer enumLost;
  enumLost.iResult = kResultNoConnection;
  for (auto& [uCall, fn] : enumerations) fn(enumLost);
  DetailsAnswer detailsLost;
  detailsLost.iResult = kResultNoConnection;
  for (auto& [uCall, fn] : details) fn(detailsLost);
  DownloadAnswer downloadLost;
  downloadLost.iResult = kResultNoConnection;
  for (auto& [uCall, fn] : downloads) fn(downloadLost);
}
