// One "EventData" packet from another device, read, kept and handed out.
#include "fuzz/game/netplay/NetEventFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  net_event_fuzz::Run(net_event_fuzz::kData, pData, uSize);
  return 0;
}
