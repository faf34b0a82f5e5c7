#include "qeb/qebplatform/QebPlatformLooperTarg.h"

namespace QebPlatform {

bool LooperTarg::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Looper || SocketTarg::IsKindOf(eClassId);
}

void LooperTarg::SendPacket(const uint8_t* pIb, uint32_t uIbSize, const uint8_t* pSb, uint32_t uSbSize) {
  CountSent(uIbSize + uSbSize);
  m_InBand.assign(pIb, pIb + uIbSize);
  if (pSb && uSbSize)
    m_SideBand.assign(pSb, pSb + uSbSize);
  else
    m_SideBand.clear();
  // Copies first: the packet buffer is the one the next packet is built in.
  const std::vector<uint8_t> inBand = m_InBand, sideBand = m_SideBand;
  Receive(inBand.data(), static_cast<uint32_t>(inBand.size()), sideBand.empty() ? nullptr : sideBand.data(),
          static_cast<uint32_t>(sideBand.size()));
}

}  // namespace QebPlatform
