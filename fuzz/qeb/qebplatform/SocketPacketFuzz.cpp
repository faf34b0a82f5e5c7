// Packets from a peer, as a socket's receive path gets them: the first
// byte chooses a raw packet (any prefix, any check value) or a data packet
// built under the peer's real send key around the fuzzer's body, so that
// the data reader itself (acknowledgements, selective ranges, chunks) and
// the side-band reader see hostile input. The socket either drops it,
// applies it or fails with a desync; it never holds more than its windows.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformSocketTarg.h"
#include "qeb/qebscript/Datum.h"
#include "fuzz/qeb/qebplatform/SocketFuzzSupport.h"
#include "qeb/xnet/QebSha256.h"

using namespace QebPlatform;

namespace {

class QueueSocket : public SocketTarg {
 public:
  std::deque<std::vector<uint8_t>> m_Outbox;

 protected:
  void SendPacket(const uint8_t* pIb, uint32_t uIbSize, const uint8_t*, uint32_t) override {
    m_Outbox.emplace_back(pIb, pIb + uIbSize);
  }
};

void Deliver(QueueSocket& from, SocketTarg& to) {
  while (!from.m_Outbox.empty()) {
    const std::vector<uint8_t> p = std::move(from.m_Outbox.front());
    from.m_Outbox.pop_front();
    to.Receive(p.data(), static_cast<uint32_t>(p.size()), nullptr, 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 2 || uSize > 2400) return 0;
  socketfuzz::World& w = socketfuzz::GetWorld();
  float& s_fClock = socketfuzz::s_fClock;
  ImplPtr<QueueSocket> a = new QueueSocket, b = new QueueSocket;
  a->Initialise(w.pSettings.Get(), 1, 7, w.pKey);
  b->Initialise(w.pSettings.Get(), 2, 7, w.pKey);
  for (int i = 0; i < 100 && (a->GetResult() != kResult_Running || b->GetResult() != kResult_Running); ++i) {
    s_fClock += 0.05f;
    a->Update();
    b->Update();
    Deliver(*a, *b);
    Deliver(*b, *a);
  }
  if (b->GetResult() != kResult_Running) std::abort();
  b->SendBytes("some data to acknowledge", 24);
  s_fClock += 1.0f;
  b->Update();

  const uint8_t uMode = pData[0];
  const uint32_t uSbSize = std::min<uint32_t>(pData[1], static_cast<uint32_t>(uSize - 2));
  const uint8_t* pSb = pData + 2;
  const uint8_t* pBody = pData + 2 + uSbSize;
  const uint32_t uBody = static_cast<uint32_t>(uSize - 2 - uSbSize);
  std::vector<uint8_t> packet;
  if (uMode & 1) {
    // A data packet under A's key: prefix, the body, the check value, all
    // but the prefix enciphered, then the cipher offset.
    packet.push_back(SocketTarg::kPrefixData);
    packet.insert(packet.end(), pBody, pBody + uBody);
    uint8_t digest[32];
    QebSha256(packet.data(), packet.size(), digest);
    packet.insert(packet.end(), digest, digest + 4);
    const uint32_t uOffset = a->GetCipherOffset() + 100000;
    a->GetSendKey()->Encrypt(uOffset, &packet[1], &packet[1], static_cast<uint32_t>(packet.size() - 1));
    for (int i = 0; i < 4; ++i) packet.push_back(static_cast<uint8_t>(uOffset >> (8 * i)));
  } else {
    packet.assign(pBody, pBody + uBody);
    if (uMode & 2 && packet.size() >= 5) {
      // A sync or lock frame with a good check value.
      uint8_t digest[32];
      QebSha256(packet.data(), packet.size() - 4, digest);
      std::memcpy(&packet[packet.size() - 4], digest, 4);
    }
  }
  b->Receive(packet.data(), static_cast<uint32_t>(packet.size()), uSbSize ? pSb : nullptr, uSbSize);
  if (b->GetResult() != kResult_Running && b->GetResult() != kResult_SocketDesync) std::abort();
  uint32_t uUsed = 0, uCapacity = 0;
  b->GetReceiveUsage(&uUsed, &uCapacity);
  if (uUsed > uCapacity) std::abort();
  for (const SocketTarg::RecvRange& r : b->GetRecvRanges())
    if (r.uStart >= r.uEnd || r.uEnd - r.uStart > uCapacity) std::abort();
  char message[1200];
  while (b->ReceiveSideBand(message) > 0) {
  }
  s_fClock += 0.5f;
  b->Update();  // writes whatever it now owes, within its packet
  for (const std::vector<uint8_t>& p : b->m_Outbox)
    if (p.size() > b->GetPacketSize()) std::abort();
  return 0;
}
