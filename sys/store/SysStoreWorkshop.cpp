/*
 * Turns the service's workshop answers into stored results and events: a message is parsed whole,
 * its answer is queued under its call number, and an event carrying the same number tells the
 * owner to collect it with the matching Take method. Downloads take a longer path. StartDownload
 * opens a pending entry, HandlePart appends parts and asks for the next one, and the finished
 * content moves to a bounded cache that Read copies from. Pending entries and cached contents are
 * found by handle, answers by call.
 */
#include "sys/store/SysStoreWorkshop.h"

#include <algorithm>
#include <cstring>

namespace sys {

// Downloads under way are forgotten without telling the service, so a part that still arrives for
// one finds no pending entry and HandleMessage returns false for it. The byte total has to be
// reset together with the cache it counts.
void StoreWorkshop::Clear() {
  m_Pages.clear();
  m_Details.clear();
  m_Downloads.clear();
  m_Results.clear();
  m_Pending.clear();
  m_Cache.clear();
  m_uCached = 0;
}

// Drops the oldest answer before adding to a full queue, so answers nobody collects cannot pile up
// beyond kAnswersMax.
template <typename T>
void StoreWorkshop::Keep(std::deque<std::pair<uint64_t, T>>& kept, uint64_t uCall, T answer) {
  if (kept.size() >= kAnswersMax) kept.pop_front();
  kept.emplace_back(uCall, std::move(answer));
}

namespace {

// Searches from the oldest entry, so if two answers share a call number the earlier is given
// first. When nothing matches, out is left untouched.
template <typename T>
bool TakeAnswer(std::deque<std::pair<uint64_t, T>>& kept, uint64_t uCall, T& out) {
  const auto it = std::find_if(kept.begin(), kept.end(), [uCall](const auto& entry) { return entry.first == uCall; });
  if (it == kept.end()) return false;
  out = std::move(it->second);
  kept.erase(it);
  return true;
}

}  // namespace

bool StoreWorkshop::TakePage(uint64_t uCall, StoreWorkshopPage& page) { return TakeAnswer(m_Pages, uCall, page); }

bool StoreWorkshop::TakeDetails(uint64_t uCall, StoreWorkshopDetails& details) {
  return TakeAnswer(m_Details, uCall, details);
}

bool StoreWorkshop::TakeDownload(uint64_t uCall, StoreWorkshopDownload& download) {
  return TakeAnswer(m_Downloads, uCall, download);
}

bool StoreWorkshop::TakeResult(uint64_t uCall, StoreWorkshopResult& result) {
  return TakeAnswer(m_Results, uCall, result);
}

bool StoreWorkshop::StartDownload(uint64_t uCall, uint64_t uHandle) {
  if (uHandle == kStoreWorkshopNoHandle) return false;
  // A handle already pending passes even at the limit, because replacing its entry does not add
  // one.
  if (m_Pending.count(uHandle) == 0 && m_Pending.size() >= kDownloadsMax) return false;
  // The request goes out before the map is changed: if sending fails, an earlier download of the
  // same handle carries on undisturbed.
  if (!m_Send(StoreWireWriter(kStoreMsg_WorkshopRead).U64(uCall).U64(uHandle).U32(0))) return false;
  Pending& pending = m_Pending[uHandle];
  pending = Pending();
  pending.uCall = uCall;
  return true;
}

int32_t StoreWorkshop::Read(uint64_t uHandle, void* pOut, int32_t iSize, uint32_t uOffset) const {
  // A negative size must be turned away here, since the cast to size_t below would make it huge.
  if (pOut == nullptr || iSize <= 0) return 0;
  for (const auto& [uKept, bytes] : m_Cache) {
    if (uKept != uHandle) continue;
    if (uOffset >= bytes.size()) return 0;
    // Cuts the copy at the content's end: 64 bytes wanted at offset 90 of a 100-byte content give
    // 10.
    const size_t uCount = std::min<size_t>(static_cast<size_t>(iSize), bytes.size() - uOffset);
    std::memcpy(pOut, bytes.data() + uOffset, uCount);
    return static_cast<int32_t>(uCount);
  }
  return 0;
}

// Replaces any content held for the handle, then evicts the oldest until the new one fits. The old
// copy leaves first so that its bytes do not push out others. With four contents of 64 MiB cached,
// a fifth of that size evicts one. Reading does not renew an entry's age.
void StoreWorkshop::KeepContent(uint64_t uHandle, std::vector<uint8_t> bytes) {
  const auto same = std::find_if(m_Cache.begin(), m_Cache.end(), [uHandle](const auto& e) { return e.first == uHandle; });
  if (same != m_Cache.end()) {
    m_uCached -= same->second.size();
    m_Cache.erase(same);
  }
  while (!m_Cache.empty() && m_uCached + bytes.size() > kStoreWorkshopCacheMax) {
    m_uCached -= m_Cache.front().second.size();
    m_Cache.pop_front();
  }
  // Counted before the move, which leaves the vector without its bytes.
  m_uCached += bytes.size();
  m_Cache.emplace_back(uHandle, std::move(bytes));
}

// Ends a download either way: the answer is queued before its event is added, so whoever handles
// the event can already take it.
void StoreWorkshop::Finish(uint64_t uCall, int32_t iResult, uint64_t uHandle, uint32_t uSize,
                           std::vector<StoreEvent>& events) {
  StoreWorkshopDownload download;
  download.iResult = iResult;
  download.uHandle = uHandle;
  download.uSize = uSize;
  Keep(m_Downloads, uCall, download);
  StoreEvent event;
  event.iId = kStoreCallback_WorkshopDownloaded;
  event.uCall = uCall;
  event.uValue = static_cast<uint32_t>(iResult);
  events.push_back(event);
}

bool StoreWorkshop::HandlePart(StoreWireReader& in, std::vector<StoreEvent>& events) {
  const uint64_t uCall = in.U64();
  const int32_t iResult = in.I32();
  const uint64_t uHandle = in.U64();
  const uint32_t uSize = in.U32();
  const uint32_t uOffset = in.U32();
  const std::string part = in.Text(kStoreWorkshopPartMax);
  // The reader gives zeros after a fault, so none of the values above may be used before this
  // check.
  if (!in.Done()) return false;
  const auto it = m_Pending.find(uHandle);
  if (it == m_Pending.end() || it->second.uCall != uCall) return false;  // not asked for, or replaced
  Pending& pending = it->second;
  if (iResult != kStoreResult_OK) {
    m_Pending.erase(it);
    // A failure code of 0 becomes kStoreResult_Fail, so a failed download never reports 0. The
    // erase above also ends the life of the pending reference; only local copies are used from
    // here.
    Finish(uCall, iResult == 0 ? kStoreResult_Fail : iResult, uHandle, 0, events);
    return true;
  }
  // The size stays what the first part said; each part follows the last
  // and stays inside it, and only the last may be short.
  const bool bFits = uSize <= kStoreWorkshopContentMax && (!pending.bSized || uSize == pending.uSize) &&
                     uOffset == pending.bytes.size() && part.size() <= uSize - uOffset &&
                     (part.size() == std::min<uint32_t>(kStoreWorkshopPartMax, uSize - uOffset));
  if (!bFits) {
    m_Pending.erase(it);
    Finish(uCall, kStoreResult_Fail, uHandle, 0, events);
    return false;
  }
  // Downloads under way hold no more than the cache may keep: the bytes
  // grow only as they come, never by what a part claims.
  uint64_t uPendingBytes = 0;
  for (const auto& [uOther, other] : m_Pending) uPendingBytes += other.bytes.size();
  if (uPendingBytes + part.size() > kStoreWorkshopCacheMax) {
    m_Pending.erase(it);
    Finish(uCall, kStoreResult_Fail, uHandle, 0, events);
    return true;
  }
  if (!pending.bSized) {
    pending.bSized = true;
    pending.uSize = uSize;
  }
  pending.bytes.insert(pending.bytes.end(), part.begin(), part.end());
  // The bytes held so far are the next offset. A content of 100,000 bytes is asked for at 0,
  // 49,152 and 98,304, and its last part has 1,696 bytes.
  if (pending.bytes.size() < uSize) {
    if (!m_Send(StoreWireWriter(kStoreMsg_WorkshopRead)
                    .U64(uCall)
                    .U64(uHandle)
                    .U32(static_cast<uint32_t>(pending.bytes.size())))) {
      m_Pending.erase(it);
      Finish(uCall, kStoreResult_NoConnection, uHandle, 0, events);
    }
    return true;
  }
  // The bytes are moved out first because erasing the entry destroys them.
  std::vector<uint8_t> bytes = std::move(pending.bytes);
  m_Pending.erase(it);
  KeepContent(uHandle, std::move(bytes));
  Finish(uCall, kStoreResult_OK, uHandle, uSize, events);
  return true;
}

bool StoreWorkshop::HandleMessage(const uint8_t* pBody, size_t uSize, std::vector<StoreEvent>& events) {
  StoreWireReader in(pBody, uSize);
  const uint8_t uType = in.U8();
  StoreEvent event;
  if (uType == kStoreMsg_WorkshopEnumerated || uType == kStoreMsg_WorkshopPublishedList) {
    event.iId = uType == kStoreMsg_WorkshopEnumerated ? kStoreCallback_WorkshopEnumerated
                                                      : kStoreCallback_WorkshopPublishedListed;
    event.uCall = in.U64();
    StoreWorkshopPage page;
    page.iResult = in.I32();
    page.iTotal = in.I32();
    const uint8_t uCount = in.U8();
    if (uCount > kStoreWorkshopPageMax || page.iTotal < 0 ||
        static_cast<uint32_t>(page.iTotal) > kStoreWorkshopSubscriptionsMax)
      return false;
    // Stops at the first fault, so a count larger than the body really holds does not fill the
    // page with zeros.
    for (uint8_t i = 0; i < uCount && in.Ok(); ++i) page.items.push_back(in.U64());
    if (!in.Done()) return false;
    // The result is read before the page is moved into the queue.
    event.uValue = static_cast<uint32_t>(page.iResult);
    Keep(m_Pages, event.uCall, std::move(page));
    events.push_back(event);
    return true;
  }
  if (uType == kStoreMsg_WorkshopItem) {
    event.iId = kStoreCallback_WorkshopDetails;
    event.uCall = in.U64();
    StoreWorkshopDetails details;
    details.iResult = in.I32();
    details.uItem = in.U64();
    details.uPackage = in.U64();
    details.uPreview = in.U64();
    details.uUpdated = in.U32();
    details.strTitle = in.Text(kStoreWorkshopTitleMax);
    details.strDescription = in.Text(kStoreWorkshopDescriptionMax);
    details.strFileName = in.Text(kStoreWorkshopFileNameMax);
    details.strTags = in.Text(kStoreWorkshopTagsMax);
    details.uOwner = in.U64();
    details.uCreated = in.U32();
    details.iVisibility = in.I32();
    details.uFileSize = in.U32();
    details.uPreviewSize = in.U32();
    details.uApp = in.U32();
    details.iFileType = in.I32();
    details.strURL = in.Text(kStoreWorkshopURLMax);
    // The numbers are bounded only after the whole record has been read, and one value out of
    // range rejects the record without an answer or an event.
    if (!in.Done() || details.iVisibility < 0 || details.iVisibility > kStoreWorkshopVisibilityMax ||
        details.iFileType < 0 || details.iFileType > kStoreWorkshopFileTypeMax ||
        details.uFileSize > kStoreWorkshopContentMax || details.uPreviewSize > kStoreWorkshopContentMax)
      return false;
    event.uValue = static_cast<uint32_t>(details.iResult);
    Keep(m_Details, event.uCall, std::move(details));
    events.push_back(event);
    return true;
  }
  // Three answers share one layout and one queue; only the event's id tells them apart, so
  // TakeResult finds them by call alone.
  if (uType == kStoreMsg_WorkshopShared || uType == kStoreMsg_WorkshopPublished ||
      uType == kStoreMsg_WorkshopUpdated) {
    event.iId = uType == kStoreMsg_WorkshopShared      ? kStoreCallback_WorkshopShared
                : uType == kStoreMsg_WorkshopPublished ? kStoreCallback_WorkshopPublished
                                                       : kStoreCallback_WorkshopUpdated;
    event.uCall = in.U64();
    StoreWorkshopResult result;
    result.iResult = in.I32();
    result.uValue = in.U64();
    if (!in.Done()) return false;
    event.uValue = static_cast<uint32_t>(result.iResult);
    Keep(m_Results, event.uCall, result);
    events.push_back(event);
    return true;
  }
  if (uType == kStoreMsg_WorkshopPart) return HandlePart(in, events);
  return false;
}

}  // namespace sys
