#include "sys/store/SysStorePeerPackets.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "sys/base/SysByteOrder.h"

namespace sys {

namespace {

// Datagrams read per Receive, so that a flood cannot hold the caller.
constexpr int kReadsPerPass = 4096;

bool SameSecret(const uint8_t* a, const uint8_t* b) {
  uint8_t uDiff = 0;
  for (uint32_t i = 0; i < kStorePeerSecretSize; ++i) uDiff = static_cast<uint8_t>(uDiff | (a[i] ^ b[i]));
  return uDiff == 0;
}

}  // namespace

bool StorePeerPackets::Open() {
  Close();
  SysNetAddress local = kSysLoopback;
  if (!m_Socket.Open() || !m_Socket.Bind(local) || !m_Socket.GetLocalAddress(local) || local.uPort == 0) {
    std::fprintf(stderr, "store: cannot bind a datagram socket on 127.0.0.1: no peer packets\n");
    m_Socket.Close();
    return false;
  }
  m_uPort = local.uPort;
  return true;
}

void StorePeerPackets::Close() {
  m_Socket.Close();
  m_uPort = 0;
  m_Links.clear();
  m_Queue.clear();
}

void StorePeerPackets::SetLink(uint64_t uUser, uint16_t uSendPort, uint16_t uReceivePort, const uint8_t* pSecret) {
  if (uUser == 0 || uUser == m_uUser) return;
  if (uSendPort == 0 || uReceivePort == 0) {
    m_Links.erase(uUser);
    return;
  }
  auto it = m_Links.find(uUser);
  if (it == m_Links.end()) {
    if (m_Links.size() >= kLinksMax) return;
    it = m_Links.emplace(uUser, Link()).first;
  }
  it->second.uSendPort = uSendPort;
  it->second.uReceivePort = uReceivePort;
  std::memcpy(it->second.auSecret, pSecret, kStorePeerSecretSize);
}

bool StorePeerPackets::HasLink(uint64_t uUser) const { return m_Links.find(uUser) != m_Links.end(); }

bool StorePeerPackets::GetLink(uint64_t uUser, uint16_t& uSendPort, uint16_t& uReceivePort) const {
  auto it = m_Links.find(uUser);
  if (it == m_Links.end()) return false;
  uSendPort = it->second.uSendPort;
  uReceivePort = it->second.uReceivePort;
  return true;
}

bool StorePeerPackets::Send(uint64_t uUser, const void* pBytes, uint32_t uSize, uint8_t uChannel) {
  auto it = m_Links.find(uUser);
  if (it == m_Links.end() || !m_Socket.IsOpen() || uSize == 0 || uSize > kStorePeerPayloadMax) return false;
  uint8_t datagram[kStorePeerDatagramMax];
  StoreLE64(datagram, m_uUser);
  std::memcpy(datagram + 8, it->second.auSecret, kStorePeerSecretSize);
  datagram[8 + kStorePeerSecretSize] = uChannel;
  std::memcpy(datagram + kStorePeerHeaderSize, pBytes, uSize);
  SysNetAddress to = kSysLoopback;
  to.uPort = it->second.uSendPort;
  size_t uSent = 0;
  it->second.bSession = true;
  return m_Socket.SendTo(datagram, kStorePeerHeaderSize + uSize, to, 0, &uSent) == SysNetResult::kOk &&
         uSent == kStorePeerHeaderSize + uSize;
}

void StorePeerPackets::Receive(std::vector<StoreEvent>& events) {
  if (!m_Socket.IsOpen()) return;
  // One byte more than the largest datagram, so that a longer one shows.
  uint8_t buffer[kStorePeerDatagramMax + 1];
  for (int i = 0; i < kReadsPerPass; ++i) {
    SysNetAddress from;
    size_t uReceived = 0;
    if (m_Socket.ReceiveFrom(buffer, sizeof buffer, &from, 0, &uReceived) != SysNetResult::kOk) return;
    Accept(from, buffer, uReceived, events);
  }
}

bool StorePeerPackets::Accept(const SysNetAddress& from, const uint8_t* pBytes, size_t uSize,
                              std::vector<StoreEvent>& events) {
  if (!(from == SysNetAddress{{127, 0, 0, 1}, from.uPort})) {
    Drop("not from 127.0.0.1", from);
    return false;
  }
  if (uSize <= kStorePeerHeaderSize || uSize > kStorePeerDatagramMax) {
    Drop("a payload of no bytes or over 1,200", from);
    return false;
  }
  const uint64_t uSender = LoadLE64(pBytes);
  auto it = m_Links.find(uSender);
  if (it == m_Links.end()) {
    Drop("from a user without a link", from);
    return false;
  }
  if (from.uPort != it->second.uReceivePort) {
    Drop("not from the port of the user it names", from);
    return false;
  }
  if (!SameSecret(pBytes + 8, it->second.auSecret)) {
    Drop("without the pair's secret", from);
    return false;
  }
  if (!it->second.bSession) {
    it->second.bSession = true;
    StoreEvent event;
    event.iId = kStoreCallback_P2PSessionRequest;
    event.uUser = uSender;
    events.push_back(event);
  }
  if (m_Queue.size() >= kQueueMax) {
    m_Queue.pop_front();
    ++m_uOverflow;
  }
  Packet packet;
  packet.uFrom = uSender;
  packet.uChannel = pBytes[8 + kStorePeerSecretSize];
  packet.bytes.assign(pBytes + kStorePeerHeaderSize, pBytes + uSize);
  m_Queue.push_back(std::move(packet));
  return true;
}

void StorePeerPackets::AcceptSession(uint64_t uUser) {
  auto it = m_Links.find(uUser);
  if (it != m_Links.end()) it->second.bSession = true;
}

bool StorePeerPackets::Peek(uint8_t uChannel, uint32_t& uSize) const {
  for (const Packet& packet : m_Queue) {
    if (packet.uChannel != uChannel) continue;
    uSize = static_cast<uint32_t>(packet.bytes.size());
    return true;
  }
  return false;
}

bool StorePeerPackets::Read(uint8_t uChannel, uint8_t* pOut, uint32_t uSize, uint32_t& uRead, uint64_t& uFrom) {
  auto it = std::find_if(m_Queue.begin(), m_Queue.end(), [uChannel](const Packet& p) { return p.uChannel == uChannel; });
  if (it == m_Queue.end()) return false;
  uRead = std::min<uint32_t>(uSize, static_cast<uint32_t>(it->bytes.size()));
  if (uRead > 0) std::memcpy(pOut, it->bytes.data(), uRead);
  uFrom = it->uFrom;
  m_Queue.erase(it);
  return true;
}

void StorePeerPackets::Drop(const char* pszWhy, const SysNetAddress& from) {
  if (!m_Dropped.Count()) return;
  std::fprintf(stderr, "store: dropped a peer datagram from %s:%u (%s); %" PRIu64 " dropped, %" PRIu64 " since the last line\n",
               SysFormatIpv4(from.auOctets).c_str(), static_cast<unsigned>(from.uPort), pszWhy, m_Dropped.GetTotal(),
               m_Dropped.GetSinceLastLine());
}

}  // namespace sys
