// The store's workshop over the store service: the subscribed items of the
// user (in pages of kStoreWorkshopPageMax), an item's details (its title,
// tags, update time and the content handles of its package and preview),
// the download of a content handle into the client's cache, read by handle
// and offset, and unsubscribing. A test request subscribes a user to an
// item, as the store's own pages would.
//
// Messages: types 70 to 79 go from a client to the service, 170 to 179 from
// the service to a client, on the wire of SysStoreWire.h. A download is
// pulled a part at a time (at most kStoreWorkshopPartMax bytes each, the
// next asked for when one arrives), so that the service never holds more
// than a part for a peer. Result codes are the store's: 1 OK, 9 no such
// file, 2 any other failure.
//
// StoreWorkshop is the client's part: the answers that came, by call, and
// the downloaded contents, by handle. Everything it reads is outside input:
// counts, text lengths, offsets and sizes are checked and a bad message
// keeps nothing. Its owner (StoreClient) locks.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sys/store/SysStore.h"
#include "sys/store/SysStoreWire.h"

namespace sys {

inline constexpr uint32_t kStoreWorkshopPageMax = 50;                  // item ids of one enumeration answer
inline constexpr uint32_t kStoreWorkshopSubscriptionsMax = 10000;     // subscriptions of one user
inline constexpr uint32_t kStoreWorkshopTitleMax = 128;
inline constexpr uint32_t kStoreWorkshopDescriptionMax = 8000;
inline constexpr uint32_t kStoreWorkshopFileNameMax = 255;
inline constexpr uint32_t kStoreWorkshopTagsMax = 1024;
inline constexpr uint32_t kStoreWorkshopPartMax = 48 * 1024;          // bytes of one download part
inline constexpr uint32_t kStoreWorkshopContentMax = 64u << 20;       // bytes of one package or preview
inline constexpr uint64_t kStoreWorkshopCacheMax = 256ull << 20;      // downloaded bytes the client keeps (and holds while downloading)
inline constexpr uint64_t kStoreWorkshopNoHandle = ~0ull;


// Client to service.
inline constexpr StoreMessage kStoreMsg_WorkshopEnumerate = static_cast<StoreMessage>(70);    // u64 call, u32 start
inline constexpr StoreMessage kStoreMsg_WorkshopDetails = static_cast<StoreMessage>(71);      // u64 call, u64 item
inline constexpr StoreMessage kStoreMsg_WorkshopRead = static_cast<StoreMessage>(72);         // u64 call, u64 handle, u32 offset
inline constexpr StoreMessage kStoreMsg_WorkshopUnsubscribe = static_cast<StoreMessage>(73);  // u64 item
inline constexpr StoreMessage kStoreMsg_WorkshopSubscribe = static_cast<StoreMessage>(74);    // u64 user (0: the sender), u64 item
// Service to client.
// u64 call, i32 result, i32 total subscribed, u8 count, u64 item...
inline constexpr StoreMessage kStoreMsg_WorkshopEnumerated = static_cast<StoreMessage>(170);
// u64 call, i32 result, u64 item, u64 package handle, u64 preview handle, u32
// update time, text title, text description, text file name, text tags.
inline constexpr StoreMessage kStoreMsg_WorkshopItem = static_cast<StoreMessage>(171);
// u64 call, i32 result, u64 handle, u32 content size, u32 offset, text bytes.
inline constexpr StoreMessage kStoreMsg_WorkshopPart = static_cast<StoreMessage>(172);

inline constexpr bool IsStoreWorkshopMessage(uint8_t uType) {
  return (uType >= 70 && uType < 80) || (uType >= 170 && uType < 180);
}

// The store's own callback ids of the workshop; uCall the call, uValue its
// result code.
inline constexpr int32_t kStoreCallback_WorkshopEnumerated = 1314;
inline constexpr int32_t kStoreCallback_WorkshopDownloaded = 1317;
inline constexpr int32_t kStoreCallback_WorkshopDetails = 1318;

struct StoreWorkshopPage {
  int32_t iResult = 0;
  int32_t iTotal = 0;
  std::vector<uint64_t> items;
};

struct StoreWorkshopDetails {
  int32_t iResult = 0;
  uint64_t uItem = 0;
  uint64_t uPackage = kStoreWorkshopNoHandle;
  uint64_t uPreview = kStoreWorkshopNoHandle;
  uint32_t uUpdated = 0;
  std::string strTitle, strDescription, strFileName, strTags;
};

struct StoreWorkshopDownload {
  int32_t iResult = 0;
  uint64_t uHandle = kStoreWorkshopNoHandle;
  uint32_t uSize = 0;
};

class StoreWorkshop {
 public:
  static constexpr size_t kAnswersMax = 4096;    // answers of each kind kept, the oldest given up first
  static constexpr size_t kDownloadsMax = 64;    // downloads under way at once

  using SendFn = std::function<bool(const StoreWireWriter&)>;
  explicit StoreWorkshop(SendFn send) : m_Send(std::move(send)) {}

  void Clear();
  // Starts pulling the content of the handle (a download of the same handle
  // under way is replaced); false when nothing was sent.
  bool StartDownload(uint64_t uCall, uint64_t uHandle);
  // A workshop message from the service: false for a bad one.
  bool HandleMessage(const uint8_t* pBody, size_t uSize, std::vector<StoreEvent>& events);

  // The answers, taken (each is given once); false when there is none.
  bool TakePage(uint64_t uCall, StoreWorkshopPage& page);
  bool TakeDetails(uint64_t uCall, StoreWorkshopDetails& details);
  bool TakeDownload(uint64_t uCall, StoreWorkshopDownload& download);
  // Bytes read (at most iSize) of the downloaded content at the offset; 0
  // for an unknown handle or an offset past its end.
  int32_t Read(uint64_t uHandle, void* pOut, int32_t iSize, uint32_t uOffset) const;
  uint64_t GetCachedBytes() const { return m_uCached; }

 private:
  struct Pending {
    uint64_t uCall = 0;
    uint32_t uSize = 0;
    bool bSized = false;
    std::vector<uint8_t> bytes;
  };
  template <typename T>
  static void Keep(std::deque<std::pair<uint64_t, T>>& kept, uint64_t uCall, T answer);
  bool HandlePart(StoreWireReader& in, std::vector<StoreEvent>& events);
  void Finish(uint64_t uCall, int32_t iResult, uint64_t uHandle, uint32_t uSize, std::vector<StoreEvent>& events);
  void KeepContent(uint64_t uHandle, std::vector<uint8_t> bytes);

  SendFn m_Send;
  std::deque<std::pair<uint64_t, StoreWorkshopPage>> m_Pages;
  std::deque<std::pair<uint64_t, StoreWorkshopDetails>> m_Details;
  std::deque<std::pair<uint64_t, StoreWorkshopDownload>> m_Downloads;
  std::map<uint64_t, Pending> m_Pending;                         // by handle
  std::deque<std::pair<uint64_t, std::vector<uint8_t>>> m_Cache;  // by handle, the oldest first
  uint64_t m_uCached = 0;
};

}  // namespace sys
