#include "editor/UGCCallResults.h"

namespace Workshop {

void UGCCallResults::Register(uint64_t uHandle, const void* pType, const void* pOwner, Deliver deliver) {
  m_Waiting[uHandle] = Waiting{pType, pOwner, std::move(deliver)};
}

void UGCCallResults::Unregister(uint64_t uHandle, const void* pOwner) {
  auto it = m_Waiting.find(uHandle);
  if (it != m_Waiting.end() && it->second.pOwner == pOwner) m_Waiting.erase(it);
}

void UGCCallResults::Run() {
  size_t uCount = m_Arrived.size();
  while (uCount-- > 0 && !m_Arrived.empty()) {
    Arrived arrived = std::move(m_Arrived.front());
    m_Arrived.pop_front();
    auto it = m_Waiting.find(arrived.uHandle);
    if (it == m_Waiting.end() || it->second.pType != arrived.pType) continue;
    // The wait ends before the call, so the owner may await a new call
    // (even under the same handle) from inside it.
    Deliver deliver = std::move(it->second.deliver);
    m_Waiting.erase(it);
    deliver(arrived.pRecord.get());
  }
}

}  // namespace Workshop
