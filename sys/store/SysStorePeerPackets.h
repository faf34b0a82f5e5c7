// The peer packets of a store client: one datagram socket on 127.0.0.1
// (port 0, registered with the service at logon) and the links the service
// issued, each a user's send and receive ports and the pair's secret.
//
// Sends are unreliable: one datagram of 1 to kStorePeerPayloadMax payload
// bytes, framed with this user's id, the pair's secret and the channel.
// A datagram is taken only from 127.0.0.1, from the receive port of the
// user it names, with that pair's secret and a payload of 1 to
// kStorePeerPayloadMax bytes; anything else is dropped, counted and logged
// (at most one line a second). The first packet of a user this side has not
// talked to raises the session-request event. Taken packets wait in a queue
// of kQueueMax; beyond it the oldest is dropped. Not thread-safe: the
// client's owner locks. Nothing here blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "sys/net/SysNetAddress.h"
#include "sys/net/SysUdpSocket.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreDropCounter.h"
#include "sys/store/SysStoreWire.h"

namespace sys {

class StorePeerPackets {
 public:
  static constexpr size_t kQueueMax = 1024;
  static constexpr size_t kLinksMax = 1024;

  // Binds the datagram socket; false (with a log line) when it cannot.
  bool Open();
  void Close();
  bool IsOpen() const { return m_Socket.IsOpen(); }
  // The bound port (0 while closed).
  uint16_t GetPort() const { return m_uPort; }
  // This side's user id, written into every datagram it sends.
  void SetUser(uint64_t uUser) { m_uUser = uUser; }

  // The service's word on a user: a link (ports and secret), or none when
  // both ports are 0 (what is queued from that user stays).
  void SetLink(uint64_t uUser, uint16_t uSendPort, uint16_t uReceivePort, const uint8_t* pSecret);
  bool HasLink(uint64_t uUser) const;
  // The ports of a link; false without one.
  bool GetLink(uint64_t uUser, uint16_t& uSendPort, uint16_t& uReceivePort) const;

  // One datagram to a linked user; false when there is no link, the size
  // is out of bounds or the system refused it.
  bool Send(uint64_t uUser, const void* pBytes, uint32_t uSize, uint8_t uChannel);
  // Reads every datagram waiting on the socket (a bounded number per call).
  void Receive(std::vector<StoreEvent>& events);
  // One datagram as it came from an address: queued (true), or dropped.
  bool Accept(const SysNetAddress& from, const uint8_t* pBytes, size_t uSize, std::vector<StoreEvent>& events);
  // Marks a user as talked to: its packets raise no session request.
  void AcceptSession(uint64_t uUser);

  // The oldest queued packet of the channel: its size, or false.
  bool Peek(uint8_t uChannel, uint32_t& uSize) const;
  // Takes the oldest queued packet of the channel, cut to uSize; false
  // when none waits.
  bool Read(uint8_t uChannel, uint8_t* pOut, uint32_t uSize, uint32_t& uRead, uint64_t& uFrom);
  size_t GetQueuedCount() const { return m_Queue.size(); }
  uint64_t GetDroppedCount() const { return m_Dropped.GetTotal(); }
  uint64_t GetOverflowCount() const { return m_uOverflow; }

 private:
  struct Link {
    uint16_t uSendPort = 0;
    uint16_t uReceivePort = 0;
    uint8_t auSecret[kStorePeerSecretSize] = {};
    bool bSession = false;  // sent to, accepted, or its request raised
  };
  struct Packet {
    uint64_t uFrom = 0;
    uint8_t uChannel = 0;
    std::vector<uint8_t> bytes;
  };
  void Drop(const char* pszWhy, const SysNetAddress& from);

  SysUdpSocket m_Socket;
  uint16_t m_uPort = 0;
  uint64_t m_uUser = 0;
  std::map<uint64_t, Link> m_Links;
  std::deque<Packet> m_Queue;
  StoreDropCounter m_Dropped;
  uint64_t m_uOverflow = 0;
};

}  // namespace sys
