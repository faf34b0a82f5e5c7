// The store client's workshop decoder: with three downloads under way, any
// run of messages from the service leaves answers and downloaded contents
// within their bounds, each content whole and read back within it; every
// share, publish and update answer is kept for its call. The
// input is a run of chunks {u16 length, body}.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sys/store/SysStoreWorkshop.h"

// Runs the whole input through one workshop client before checking anything, so the events
// gathered on the way are judged against the client's final state. Each event's uCall is the key
// by which its answer is then taken; a broken rule ends in abort, which the fuzzer reports as a
// crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The callback answers true for whatever it is given, so the downloads below start with no
  // service behind them.
  sys::StoreWorkshop workshop([](const sys::StoreWireWriter&) { return true; });
  for (uint64_t u = 1; u <= 3; ++u)
    if (!workshop.StartDownload(u, u)) std::abort();
  std::vector<sys::StoreEvent> events;
  size_t uPos = 0;
  while (size - uPos >= 2) {
    // The length is little-endian and cut to the bytes left: 05 01 means 261, but with 10 bytes
    // after the prefix it becomes 10. The cut keeps uPos from passing size, so size - uPos cannot
    // wrap.
    const size_t uLength = std::min<size_t>(data[uPos] | (data[uPos + 1] << 8), size - uPos - 2);
    workshop.HandleMessage(data + uPos + 2, uLength, events);
    uPos += 2 + uLength;
  }
  if (workshop.GetCachedBytes() > sys::kStoreWorkshopCacheMax) std::abort();
  for (const sys::StoreEvent& event : events) {
    const bool bResult = event.iId == sys::kStoreCallback_WorkshopShared ||
                         event.iId == sys::kStoreCallback_WorkshopPublished ||
                         event.iId == sys::kStoreCallback_WorkshopUpdated;
    if (event.iId != sys::kStoreCallback_WorkshopEnumerated && event.iId != sys::kStoreCallback_WorkshopDetails &&
        event.iId != sys::kStoreCallback_WorkshopDownloaded &&
        event.iId != sys::kStoreCallback_WorkshopPublishedListed && !bResult)
      std::abort();
    // These answers must still be there to take, whereas a details, page or download take that
    // fails is passed over.
    if (bResult) {
      sys::StoreWorkshopResult result;
      if (!workshop.TakeResult(event.uCall, result) || static_cast<uint32_t>(result.iResult) != event.uValue)
        std::abort();
    }
    if (event.iId == sys::kStoreCallback_WorkshopDetails) {
      sys::StoreWorkshopDetails details;
      if (workshop.TakeDetails(event.uCall, details) &&
          (details.iVisibility < 0 || details.iVisibility > sys::kStoreWorkshopVisibilityMax ||
           details.uFileSize > sys::kStoreWorkshopContentMax || details.iFileType < 0 ||
           details.iFileType > sys::kStoreWorkshopFileTypeMax || details.strURL.size() > sys::kStoreWorkshopURLMax))
        std::abort();
    }
    if (event.iId == sys::kStoreCallback_WorkshopEnumerated || event.iId == sys::kStoreCallback_WorkshopPublishedListed) {
      sys::StoreWorkshopPage page;
      if (workshop.TakePage(event.uCall, page) && page.items.size() > sys::kStoreWorkshopPageMax) std::abort();
    }
    if (event.iId == sys::kStoreCallback_WorkshopDownloaded) {
      sys::StoreWorkshopDownload download;
      if (!workshop.TakeDownload(event.uCall, download)) continue;
      if (download.iResult != sys::kStoreResult_OK) continue;
      if (download.uSize > sys::kStoreWorkshopContentMax) std::abort();
      // Eight spare bytes let an overlong read show in its count: for a content of 100 bytes 108
      // are asked for, and a return of 101 or more aborts. The size check above also bounds this
      // allocation.
      std::vector<uint8_t> bytes(download.uSize + 8);
      const int32_t iRead = workshop.Read(download.uHandle, bytes.data(), static_cast<int32_t>(bytes.size()), 0);
      if (iRead < 0 || static_cast<uint32_t>(iRead) > download.uSize) std::abort();
    }
  }
  return 0;
}
