/*
 * Passes the base class's finished in-band packets to one sender function that all store sockets
 * share, and feeds packets from the store into Receive without a side band.
 */
#include "qeb/qebplatform/QebPlatformSocketSteam.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace QebPlatform {

namespace {

SocketSteam::PeerSender s_pfnSender = nullptr;

}  // namespace

void SocketSteam::SetPeerSender(PeerSender pfnSender) { s_pfnSender = pfnSender; }

SocketSteam::PeerSender SocketSteam::GetPeerSender() { return s_pfnSender; }

void SocketSteam::ReceiveStorePacket(const uint8_t* pBytes, uint32_t uSize, uint32_t SbSize) {
  QEB_ASSERT(SbSize == 0);
  Receive(pBytes, uSize, nullptr, 0);
}

void SocketSteam::SendPacket(const uint8_t* pIb, uint32_t uIbSize, const uint8_t*, uint32_t) {
  if (!s_pfnSender) {
    static bool s_bTold = false;
    if (!s_bTold) {
      s_bTold = true;
      QebPrintf("SocketSteam: least form, no store peer transport: packets are not sent\n");
    }
    ++m_uUnsent;
    return;
  }
  // The base class has already set the range's resend time, so a refused packet is only counted
  // here and its data goes out again later.
  if (!s_pfnSender(m_uRemoteId, pIb, uIbSize, kSendUnreliable, kChannel)) {
    ++m_uUnsent;
    return;
  }
  CountSent(uIbSize);
}

}  // namespace QebPlatform
