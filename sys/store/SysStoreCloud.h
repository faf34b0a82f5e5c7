// The store's cloud files over the store service: the logged-on user's
// files (SysStoreRemote.h), kept by the service under its folder. Exists
// and size, read, write, delete, the quota and the listing.
//
// Messages: types 80 to 89 go from a client to the service, 180 to 189
// from the service to a client, on the wire of SysStoreWire.h. Files go a
// part at a time (at most kStoreCloudPartMax bytes each): a read pulls the
// next part when one arrives, a write sends the next when the last was
// taken, so that neither side holds more than a file and a part for a
// peer. Result codes are the store's: 1 OK, 9 no such file, 25 over the
// quota or the size cap, 2 any other failure (a name that is not plain
// among them).
//
// StoreCloud is the client's part: the answers that came, by call.
// Everything it reads is outside input: counts, text lengths, offsets and
// sizes are checked and a bad message keeps nothing. Its owner
// (StoreClient) locks.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sys/store/SysStore.h"
#include "sys/store/SysStoreRemote.h"
#include "sys/store/SysStoreWire.h"

namespace sys {

inline constexpr uint32_t kStoreCloudPartMax = 48 * 1024;  // bytes of one part
inline constexpr uint32_t kStoreCloudListPageMax = 50;      // names of one listing answer
inline constexpr uint32_t kStoreCloudFilesMax = 100000;     // files a listing counts

// Client to service.
inline constexpr StoreMessage kStoreMsg_CloudWrite = static_cast<StoreMessage>(80);   // u64 call, text name, u32 size, u32 offset, text part
inline constexpr StoreMessage kStoreMsg_CloudRead = static_cast<StoreMessage>(81);    // u64 call, text name, u32 offset
inline constexpr StoreMessage kStoreMsg_CloudStat = static_cast<StoreMessage>(82);    // u64 call, text name
inline constexpr StoreMessage kStoreMsg_CloudDelete = static_cast<StoreMessage>(83);  // u64 call, text name
inline constexpr StoreMessage kStoreMsg_CloudQuota = static_cast<StoreMessage>(84);   // u64 call
inline constexpr StoreMessage kStoreMsg_CloudList = static_cast<StoreMessage>(85);    // u64 call, u32 start
// Service to client.
// u64 call, i32 result: a write's part taken (the file written after the
// last), a delete done.
inline constexpr StoreMessage kStoreMsg_CloudDone = static_cast<StoreMessage>(180);
// u64 call, i32 result, u32 file size, u32 offset, text part.
inline constexpr StoreMessage kStoreMsg_CloudData = static_cast<StoreMessage>(181);
// u64 call, i32 result (1, or 9 when there is no such file), u32 size.
inline constexpr StoreMessage kStoreMsg_CloudInfo = static_cast<StoreMessage>(182);
// u64 call, u64 quota, u64 available.
inline constexpr StoreMessage kStoreMsg_CloudQuotaInfo = static_cast<StoreMessage>(183);
// u64 call, i32 result, u32 total files, u8 count, {text name, u32 size}...
inline constexpr StoreMessage kStoreMsg_CloudNames = static_cast<StoreMessage>(184);

inline constexpr bool IsStoreCloudMessage(uint8_t uType) {
  return (uType >= 80 && uType < 90) || (uType >= 180 && uType < 190);
}

// One answer of the service; the fields its type carries.
struct StoreCloudAnswer {
  uint8_t uType = 0;
  int32_t iResult = 0;
  uint32_t uSize = 0;    // a file's size (data, info)
  uint32_t uOffset = 0;  // data
  std::string part;      // data
  uint64_t uQuota = 0, uAvailable = 0;
  uint32_t uTotal = 0;   // names
  std::vector<StoreRemoteEntry> entries;
};

class StoreCloud {
 public:
  static constexpr size_t kAnswersMax = 64;  // answers kept, the oldest given up first

  void Clear() { m_Answers.clear(); }
  // A cloud message from the service: false for a bad one.
  bool HandleMessage(const uint8_t* pBody, size_t uSize);
  // The answer to the call, taken; false when it has not come.
  bool Take(uint64_t uCall, StoreCloudAnswer& answer);

 private:
  std::deque<std::pair<uint64_t, StoreCloudAnswer>> m_Answers;
};

}  // namespace sys
