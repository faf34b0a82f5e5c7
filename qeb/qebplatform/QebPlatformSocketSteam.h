// SocketSteam: a socket whose packets travel through the store's
// peer-to-peer messages to one remote user (its 64-bit store id):
// unreliable, channel 1, in-band bytes only; the side band stays on the
// looper. It answers the socket's class id and has none of its own.
//
// The store's peer transport is handed in as a sender function by the
// store's side (the online part installs the store layer's peer packets
// while the store runs). Without one it says once that it has none, counts
// what it would have sent and drops it.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformSocketTarg.h"

namespace QebPlatform {

class SocketSteam : public SocketTarg {
 public:
  static constexpr int32_t kChannel = 1;
  static constexpr int32_t kSendUnreliable = 0;

  // One packet to a store user; false when it could not be sent.
  using PeerSender = bool (*)(uint64_t uRemoteId, const void* pBytes, uint32_t uSize, int32_t iSendType,
                              int32_t iChannel);
  // The store's peer transport for every store socket (null: none).
  static void SetPeerSender(PeerSender pfnSender);
  static PeerSender GetPeerSender();

  explicit SocketSteam(uint64_t uRemoteId) : m_uRemoteId(uRemoteId) {}
  ~SocketSteam() override = default;

  uint64_t GetRemoteId() const { return m_uRemoteId; }
  // A packet from the store: in-band bytes only.
  void ReceiveStorePacket(const uint8_t* pBytes, uint32_t uSize, uint32_t SbSize = 0);
  uint32_t GetUnsentCount() const { return m_uUnsent; }

 protected:
  void SendPacket(const uint8_t* pIb, uint32_t uIbSize, const uint8_t* pSb, uint32_t uSbSize) override;

 private:
  uint64_t m_uRemoteId;
  uint32_t m_uUnsent = 0;
};

}  // namespace QebPlatform
