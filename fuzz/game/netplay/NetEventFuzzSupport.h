// The turn player's event packets come from another device: each packet
// kind is read from arbitrary bytes, kept when it passes, and the kept
// events are handed out again frame by frame. A kept event must hold what
// its checks promise, and nothing may read past the packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/app/GameApp.h"
#include "game/netplay/NetEventStream.h"

namespace net_event_fuzz {

enum Kind { kSmall, kData, kOMG, kExplosion };

class CheckSink final : public NetEventStream::Sink {
 public:
  void ApplyEvent(int32_t iType, const uint8_t* pData, uint32_t uLength) override {
    using namespace NetEventPacket;
    if (iType == kType_Explosion && uLength != kExplosionSize) std::abort();
    if (iType == kType_Destruction && uLength != kOMGSize) std::abort();
    if (iType == kType_Equip && (uLength != 2 || pData[0] >= kEquipNone)) std::abort();
    if (iType == kType_GuiLock && uLength != 1) std::abort();
  }
};

inline void Run(Kind eKind, const uint8_t* pData, size_t uSize) {
  // The drop lines are the stream's business, not the run's output.
  static const bool s_bQuiet = (GameApp::SetLogSink([](int32_t, const char*, const char*) {}), true);
  (void)s_bQuiet;
  static NetEventStream* s_pStream = new NetEventStream;
  NetEventStream& stream = *s_pStream;
  stream.Reset();
  NetEventPacket::Limits limits;
  limits.uChannels = 40;
  stream.SetLimits(limits);
  const uint32_t uBytes = static_cast<uint32_t>(uSize);
  bool bKept = false;
  int32_t iFrame = 0;
  switch (eKind) {
    case kSmall: {
      uint64_t uHeader = 0;
      std::memcpy(&uHeader, pData, uSize < sizeof(uHeader) ? uSize : sizeof(uHeader));
      bKept = stream.StoreSmall(uHeader);
      iFrame = NetEventPacket::GetHeaderFrame(static_cast<uint32_t>(uHeader));
      break;
    }
    case kData:
      bKept = stream.StoreData(pData, uBytes);
      break;
    case kOMG:
      bKept = stream.StoreOMG(pData, uBytes);
      break;
    case kExplosion:
      bKept = stream.StoreExplosion(pData, uBytes);
      break;
  }
  if (bKept && eKind != kSmall) {
    uint32_t uWord = 0;
    NetEventPacket::GetUint32(pData, uWord);
    iFrame = NetEventPacket::GetHeaderFrame(uWord);
  }
  if (bKept != (stream.GetList().GetActiveCount() == 1)) std::abort();
  CheckSink sink;
  stream.Receive(iFrame, sink);
  if (stream.GetList().GetActiveCount() != 0) std::abort();
}

}  // namespace net_event_fuzz
