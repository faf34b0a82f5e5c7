// The store's workshop over the store service: the subscribed items of the
// user (in pages of kStoreWorkshopPageMax), an item's details (its title,
// tags, owner, visibility, times, sizes and the content handles of its
// package and preview), the download of a content handle into the client's
// cache, read by handle and offset, and unsubscribing. A test request
// subscribes a user to an item, as the store's own pages would.
//
// Publishing: a cloud file of the user (SysStoreCloud.h) is shared (its
// handle answered), published as a new item with a preview cloud file, and
// an item of the user's own is updated (its files taken again from the
// cloud, its texts, visibility or tags) in one commit. The user's published
// items are listed in pages as the subscriptions are.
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
inline constexpr uint32_t kStoreWorkshopURLMax = 255;                  // an item's web address (https only)
inline constexpr int32_t kStoreWorkshopFileTypeMax = 13;               // the store's workshop file types, 0 to 13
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
// u64 call, text cloud file name.
inline constexpr StoreMessage kStoreMsg_WorkshopShare = static_cast<StoreMessage>(75);
// u64 call, text file, text preview (may be empty), u32 app, text title,
// text description, i32 visibility, text tags, i32 file type.
inline constexpr StoreMessage kStoreMsg_WorkshopPublish = static_cast<StoreMessage>(76);
// u64 call, u64 item, u8 what (kStoreWorkshopUpdate_ bits), then for each bit
// set, in bit order: text file, text preview, text title, text description,
// i32 visibility, text tags.
inline constexpr StoreMessage kStoreMsg_WorkshopUpdate = static_cast<StoreMessage>(77);
// u64 call, u32 start: the items the sender published.
inline constexpr StoreMessage kStoreMsg_WorkshopEnumeratePublished = static_cast<StoreMessage>(78);
// Service to client.
// u64 call, i32 result, i32 total subscribed, u8 count, u64 item...
inline constexpr StoreMessage kStoreMsg_WorkshopEnumerated = static_cast<StoreMessage>(170);
// u64 call, i32 result, u64 item, u64 package handle, u64 preview handle, u32
// update time, text title, text description, text file name, text tags, u64
// owner, u32 creation time, i32 visibility, u32 package size, u32 preview
// size, u32 consumer application, i32 file type, text URL.
inline constexpr StoreMessage kStoreMsg_WorkshopItem = static_cast<StoreMessage>(171);
// u64 call, i32 result, u64 handle, u32 content size, u32 offset, text bytes.
inline constexpr StoreMessage kStoreMsg_WorkshopPart = static_cast<StoreMessage>(172);
// u64 call, i32 result, u64 value: the share's handle (175), the new
// item (176), the updated item (177).
inline constexpr StoreMessage kStoreMsg_WorkshopShared = static_cast<StoreMessage>(175);
inline constexpr StoreMessage kStoreMsg_WorkshopPublished = static_cast<StoreMessage>(176);
inline constexpr StoreMessage kStoreMsg_WorkshopUpdated = static_cast<StoreMessage>(177);
// As 170, of the sender's published items.
inline constexpr StoreMessage kStoreMsg_WorkshopPublishedList = static_cast<StoreMessage>(178);

// What an update changes.
inline constexpr uint8_t kStoreWorkshopUpdate_File = 1;
inline constexpr uint8_t kStoreWorkshopUpdate_Preview = 2;
inline constexpr uint8_t kStoreWorkshopUpdate_Title = 4;
inline constexpr uint8_t kStoreWorkshopUpdate_Description = 8;
inline constexpr uint8_t kStoreWorkshopUpdate_Visibility = 16;
inline constexpr uint8_t kStoreWorkshopUpdate_Tags = 32;
inline constexpr uint8_t kStoreWorkshopUpdate_All = 63;
// Visibilities: 0 public, 1 friends only, 2 private.
inline constexpr int32_t kStoreWorkshopVisibilityMax = 2;

inline constexpr bool IsStoreWorkshopMessage(uint8_t uType) {
  return (uType >= 70 && uType < 80) || (uType >= 170 && uType < 180);
}

// The store's own callback ids of the workshop; uCall the call, uValue its
// result code.
inline constexpr int32_t kStoreCallback_WorkshopShared = 1307;
inline constexpr int32_t kStoreCallback_WorkshopPublished = 1309;
inline constexpr int32_t kStoreCallback_WorkshopPublishedListed = 1312;
inline constexpr int32_t kStoreCallback_WorkshopEnumerated = 1314;
inline constexpr int32_t kStoreCallback_WorkshopUpdated = 1316;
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
  uint64_t uOwner = 0;
  uint32_t uCreated = 0;
  int32_t iVisibility = 0;
  uint32_t uFileSize = 0, uPreviewSize = 0;
  // The application the item is for and its workshop file type, as its
  // publish gave them; its web address (empty when it has none).
  uint32_t uApp = 0;
  int32_t iFileType = 0;
  std::string strURL;
};

// A share, publish or update answer: the handle or the item.
struct StoreWorkshopResult {
  int32_t iResult = 0;
  uint64_t uValue = 0;
};

// What a publish or an update sends. Tags are the store's comma-separated
// tags.
struct StoreWorkshopPublish {
  std::string strFile, strPreview, strTitle, strDescription, strTags;
  uint32_t uApp = 0;
  int32_t iVisibility = 0;
  int32_t iFileType = 0;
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
  bool TakeResult(uint64_t uCall, StoreWorkshopResult& result);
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
  std::deque<std::pair<uint64_t, StoreWorkshopResult>> m_Results;
  std::map<uint64_t, Pending> m_Pending;                         // by handle
  std::deque<std::pair<uint64_t, std::vector<uint8_t>>> m_Cache;  // by handle, the oldest first
  uint64_t m_uCached = 0;
};

}  // namespace sys
