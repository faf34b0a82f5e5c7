// LooperTarg: a socket connected to itself, for the local device of a
// confab. Every packet it sends comes straight back to its own receive path
// (both parts, kept as copies first), so it syncs with its own codes,
// exchanges keys with itself and opens like any other socket.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformSocketTarg.h"

namespace QebPlatform {

class LooperTarg : public SocketTarg {
 public:
  LooperTarg() = default;
  ~LooperTarg() override = default;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Looper; }
  const char* GetLoopName() const { return "LoopBack"; }

 protected:
  void SendPacket(const uint8_t* pIb, uint32_t uIbSize, const uint8_t* pSb, uint32_t uSbSize) override;

 private:
  std::vector<uint8_t> m_InBand;
  std::vector<uint8_t> m_SideBand;
};

}  // namespace QebPlatform
