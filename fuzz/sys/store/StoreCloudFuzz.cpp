// The store client's cloud decoder: any run of messages from the service
// keeps only answers within their bounds (a part inside its file, the file
// inside the cap, at most a page of plain names, no more available than
// the quota), each taken once by its call. The input is a run of chunks
// {u16 length, body}.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sys/store/SysStoreCloud.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sys::StoreCloud cloud;
  size_t uPos = 0;
  while (size - uPos >= 2) {
    const size_t uLength = std::min<size_t>(data[uPos] | (data[uPos + 1] << 8), size - uPos - 2);
    const uint8_t* pBody = data + uPos + 2;
    uPos += 2 + uLength;
    if (!cloud.HandleMessage(pBody, uLength)) continue;
    if (uLength < 9) std::abort();  // a type and a call at the least
    uint64_t uCall = 0;
    for (int i = 0; i < 8; ++i) uCall |= static_cast<uint64_t>(pBody[1 + i]) << (8 * i);
    sys::StoreCloudAnswer answer;
    if (!cloud.Take(uCall, answer) || answer.uType != pBody[0]) std::abort();
    if (answer.uSize > sys::kStoreRemoteMaxRead || answer.part.size() > sys::kStoreCloudPartMax ||
        answer.uOffset > answer.uSize || answer.part.size() > answer.uSize - answer.uOffset)
      std::abort();
    if (answer.uAvailable > answer.uQuota || answer.entries.size() > sys::kStoreCloudListPageMax ||
        answer.entries.size() > answer.uTotal)
      std::abort();
    for (const sys::StoreRemoteEntry& entry : answer.entries)
      if (!sys::IsStoreRemoteName(entry.strName)) std::abort();
  }
  return 0;
}
