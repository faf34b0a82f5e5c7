// The store client's acceptance of peer datagrams: whatever arrives, from
// wherever, only datagrams from a linked user's port with that pair's
// secret and a payload of 1 to 1,200 bytes are queued, the queue keeps to
// its bound, and only linked users raise session requests.
// The input is a run of chunks {u8 what, u16 length, bytes}: what 0 to 3
// is a datagram from user A's port, user B's port, another loopback port
// or another host; 4 reads the oldest packet of channel bytes[0]; 5 is
// the service's word on user A (ports from bytes 0-3, the secret after).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sys/store/SysStorePeerPackets.h"

namespace {

constexpr uint64_t kUserA = 0x0110000100000002ull;
constexpr uint64_t kUserB = 0x0110000100000003ull;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sys::StorePeerPackets packets;
  packets.SetUser(0x0110000100000001ull);
  uint8_t secretA[sys::kStorePeerSecretSize], secretB[sys::kStorePeerSecretSize];
  for (uint32_t i = 0; i < sys::kStorePeerSecretSize; ++i) {
    secretA[i] = static_cast<uint8_t>(i);
    secretB[i] = static_cast<uint8_t>(0xA0 + i);
  }
  uint16_t uPortA = 40001;
  packets.SetLink(kUserA, 40000, uPortA, secretA);
  packets.SetLink(kUserB, 40002, 40003, secretB);
  std::vector<sys::StoreEvent> events;
  size_t uPos = 0;
  while (size - uPos >= 3) {
    const uint8_t uWhat = data[uPos] % 6;
    const size_t uLength = std::min<size_t>(data[uPos + 1] | (data[uPos + 2] << 8), size - uPos - 3);
    const uint8_t* pBytes = data + uPos + 3;
    uPos += 3 + uLength;
    if (uWhat == 4) {
      uint8_t out[sys::kStorePeerPayloadMax];
      uint32_t uRead = 0;
      uint64_t uFrom = 0;
      const uint8_t uChannel = uLength > 0 ? pBytes[0] : 1;
      const uint32_t uWant = uLength > 1 ? std::min<uint32_t>(pBytes[1] * 8u, sizeof out) : sizeof out;
      if (packets.Read(uChannel, out, uWant, uRead, uFrom) && (uRead > uWant || (uFrom != kUserA && uFrom != kUserB)))
        std::abort();
      continue;
    }
    if (uWhat == 5) {
      if (uLength < 4 + sys::kStorePeerSecretSize) continue;
      uPortA = static_cast<uint16_t>(pBytes[2] | pBytes[3] << 8);
      packets.SetLink(kUserA, static_cast<uint16_t>(pBytes[0] | pBytes[1] << 8), uPortA, pBytes + 4);
      continue;
    }
    const uint16_t ports[3] = {uPortA, 40003, 40005};
    const sys::SysNetAddress from =
        uWhat == 3 ? sys::SysNetAddress{{10, 0, 0, 1}, 40001} : sys::SysNetAddress{{127, 0, 0, 1}, ports[uWhat]};
    const size_t uQueued = packets.GetQueuedCount();
    const bool bTaken = packets.Accept(from, pBytes, uLength, events);
    if (bTaken && (uWhat >= 2 || uLength <= sys::kStorePeerHeaderSize || uLength > sys::kStorePeerDatagramMax)) std::abort();
    if (!bTaken && packets.GetQueuedCount() != uQueued) std::abort();
    if (packets.GetQueuedCount() > sys::StorePeerPackets::kQueueMax) std::abort();
  }
  for (const sys::StoreEvent& event : events)
    if (event.iId != sys::kStoreCallback_P2PSessionRequest || (event.uUser != kUserA && event.uUser != kUserB))
      std::abort();
  return 0;
}
