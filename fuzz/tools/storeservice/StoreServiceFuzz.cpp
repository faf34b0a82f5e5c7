// The store service's request decoder: whatever two logged-on clients send,
// the service neither crashes nor lets one touch what it may not, and
// links no more pairs than there are.
// The input is a run of chunks {peer byte, u16 length, body}; each body goes
// to that peer framed (the frame's own length checks are fuzzed by a chunk
// of peer byte 2, which goes in unframed).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sys/store/SysStoreWire.h"
#include "tools/storeservice/StoreService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tools::StoreService service([](const std::string&) {});
  const uint32_t peers[2] = {service.AddLocalPeer(), service.AddLocalPeer()};
  for (const uint32_t uPeer : peers) {
    const std::vector<uint8_t> logon = sys::StoreWireWriter(sys::kStoreMsg_Logon).U64(0).Text("p").Text("").Frame();
    service.Receive(uPeer, logon.data(), logon.size());
  }
  // The first peer owns a lobby (id 0x0186000000000001) the second is in.
  const std::vector<uint8_t> create = sys::StoreWireWriter(sys::kStoreMsg_CreateLobby).U64(1).I32(2).I32(4).Frame();
  service.Receive(peers[0], create.data(), create.size());
  const std::vector<uint8_t> join =
      sys::StoreWireWriter(sys::kStoreMsg_JoinLobby).U64(2).U64(0x0186000000000001ull).Frame();
  service.Receive(peers[1], join.data(), join.size());
  if (service.GetLobbyCount() != 1) std::abort();

  size_t uPos = 0;
  while (size - uPos >= 3) {
    const uint8_t uWho = data[uPos];
    const size_t uLength = std::min<size_t>(data[uPos + 1] | (data[uPos + 2] << 8), size - uPos - 3);
    const uint8_t* pBody = data + uPos + 3;
    uPos += 3 + uLength;
    if (uWho % 3 == 2) {
      service.Receive(peers[1], pBody, uLength);
      continue;
    }
    std::vector<uint8_t> frame(4 + uLength);
    frame[0] = static_cast<uint8_t>(uLength);
    frame[1] = static_cast<uint8_t>(uLength >> 8);
    std::copy(pBody, pBody + uLength, frame.begin() + 4);
    service.Receive(peers[uWho % 3], frame.data(), frame.size());
  }
  // Two users make one pair at most, however often they ask.
  if (service.GetPairCount() > 1) std::abort();
  return 0;
}
