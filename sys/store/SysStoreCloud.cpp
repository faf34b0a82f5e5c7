/*
 * Decodes the service's cloud answers and keeps them by call id until they are collected.
 * HandleMessage queues an answer only once its whole body has passed the checks, so a refused
 * message leaves m_Answers as it was. Take never waits: it answers false until a message with that
 * id has been handled.
 */
#include "sys/store/SysStoreCloud.h"

#include <algorithm>

namespace sys {

bool StoreCloud::HandleMessage(const uint8_t* pBody, size_t uSize) {
  StoreWireReader in(pBody, uSize);
  StoreCloudAnswer answer;
  answer.uType = in.U8();
  const uint64_t uCall = in.U64();
  switch (answer.uType) {
    case kStoreMsg_CloudDone: answer.iResult = in.I32(); break;
    case kStoreMsg_CloudData:
      answer.iResult = in.I32();
      answer.uSize = in.U32();
      answer.uOffset = in.U32();
      // The offset is tested against the size first, so the unsigned subtraction below cannot
      // wrap. With size 10 and offset 8, a part of 3 bytes exceeds the 2 left and is refused.
      answer.part = in.Text(kStoreCloudPartMax);
      // A part lies inside the file, and the file inside the cap.
      if (answer.uSize > kStoreRemoteMaxRead || answer.uOffset > answer.uSize ||
          answer.part.size() > answer.uSize - answer.uOffset)
        return false;
      break;
    case kStoreMsg_CloudInfo:
      answer.iResult = in.I32();
      answer.uSize = in.U32();
      if (answer.uSize > kStoreRemoteMaxRead) return false;
      break;
    case kStoreMsg_CloudQuotaInfo:
      answer.uQuota = in.U64();
      answer.uAvailable = in.U64();
      if (answer.uAvailable > answer.uQuota) return false;
      break;
    case kStoreMsg_CloudNames: {
      answer.iResult = in.I32();
      answer.uTotal = in.U32();
      const uint8_t uCount = in.U8();
      if (answer.uTotal > kStoreCloudFilesMax || uCount > kStoreCloudListPageMax || uCount > answer.uTotal) return false;
      for (uint8_t i = 0; i < uCount && in.Ok(); ++i) {
        StoreRemoteEntry entry;
        entry.strName = in.Text(kStoreRemoteNameMax);
        entry.uSize = in.U32();
        if (in.Ok() && !IsStoreRemoteName(entry.strName)) return false;
        answer.entries.push_back(std::move(entry));
      }
      break;
    }
    default: return false;
  }
  if (!in.Done()) return false;
  // Answers nobody takes must not pile up: at the cap the oldest is dropped, and a later Take for
  // it finds nothing.
  if (m_Answers.size() >= kAnswersMax) m_Answers.pop_front();
  m_Answers.emplace_back(uCall, std::move(answer));
  return true;
}

bool StoreCloud::Take(uint64_t uCall, StoreCloudAnswer& answer) {
  // Should an id be queued twice, the older answer comes out first.
  const auto it =
      std::find_if(m_Answers.begin(), m_Answers.end(), [uCall](const auto& entry) { return entry.first == uCall; });
  if (it == m_Answers.end()) return false;
  answer = std::move(it->second);
  m_Answers.erase(it);
  return true;
}

}  // namespace sys
