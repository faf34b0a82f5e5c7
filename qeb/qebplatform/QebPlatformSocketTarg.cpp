/*
 * Carries a reliable byte stream, plus a side band of whole messages that may be lost, between two
 * devices over packets that can vanish, repeat or change order. A socket starts pending, trades
 * sync packets (codes and public keys), then lock packets (sealed symmetric keys), and runs once
 * it has read both from its peer. Update drives the timers and the writing, while Receive checks a
 * packet and hands it to the matching reader. Both use m_fNow, which Initialise and Update
 * refresh. Initialise comes first, since it makes the keys, the windows and the packet buffer.
 */
#include "qeb/qebplatform/QebPlatformSocketTarg.h"

#include <algorithm>
#include <cstring>

#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xnet/QebSha256.h"
#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptKeyTransport.h"
#include "qeb/xnet/XCryptPubKey.h"
#include "qeb/xnet/XCryptRandom.h"
#include "qeb/xnet/XCryptSymKey.h"

// The settings' checks are reported in the platform layer's own words.
#define XSUCCEEDED(hr) SUCCEEDED(hr)

namespace QebPlatform {

namespace {

// One clock for all sockets; null means the engine's own timer.
SocketTarg::Clock s_pfnClock = nullptr;

float Now() { return s_pfnClock ? s_pfnClock() : QebGetTimeSeconds(); }

}  // namespace

// A byte cursor over a packet: a value that does not fit between the
// position and the end is refused and changes nothing.
struct SocketTarg::Cursor {
  // Not const because the writers share it; the readers cast const off the body to fill it, and
  // Get only reads through it.
  uint8_t* pAt;
  const uint8_t* pEnd;

  uint32_t Left() const { return static_cast<uint32_t>(pEnd - pAt); }
  template <class T>
  bool Put(T value) {
    if (Left() < sizeof(T)) return false;
    // Lowest byte first, whatever the host's byte order or alignment: a 16-bit 0x0102 goes out as
    // 02 01, and Get puts it together the same way.
    for (size_t i = 0; i < sizeof(T); ++i) pAt[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    pAt += sizeof(T);
    return true;
  }
  bool PutBytes(const void* p, uint32_t n) {
    if (Left() < n) return false;
    std::memcpy(pAt, p, n);
    pAt += n;
    return true;
  }
  template <class T>
  bool Get(T& value) {
    if (Left() < sizeof(T)) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t{pAt[i]} << (8 * i);
    value = static_cast<T>(v);
    pAt += sizeof(T);
    return true;
  }
  bool PutNumber(const XCryptNumber& x) {
    uint32_t uUsed = 0;
    if (FAILED(XCryptKeyTransport::WriteNumber(x, pAt, Left(), &uUsed))) return false;
    pAt += uUsed;
    return true;
  }
  bool GetNumber(XCryptNumber& x) {
    uint32_t uUsed = 0;
    if (FAILED(XCryptKeyTransport::ReadNumber(pAt, Left(), x, &uUsed))) return false;
    pAt += uUsed;
    return true;
  }
};

void SocketTarg::SetClockForTesting(Clock pfnClock) { s_pfnClock = pfnClock; }

SocketTarg::SocketTarg() : m_Result(kResult_Pending) {}

SocketTarg::~SocketTarg() {
  if (!m_Packet.empty()) std::memset(m_Packet.data(), 0, m_Packet.size());
}

bool SocketTarg::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Socket || ObjectImpl::IsKindOf(eClassId);
}

void SocketTarg::Initialise(QebScript::Datum* pSettings, uint64_t uThisDevice, uint64_t uConfab,
                            IXCryptPriKey* pKey) {
  m_pSettings = pSettings;
  m_uThisDevice = uThisDevice;
  m_uConfab = uConfab;
  m_pPriKey = pKey;
  const uint64_t uAddress = reinterpret_cast<uintptr_t>(this);
  m_uThisSocket = QebGetTicks() ^ uAddress;
  // The peer's ReadSync refuses a socket code of zero, so a zero is replaced by a value that
  // cannot be zero.
  if (m_uThisSocket == 0) m_uThisSocket = uAddress | 1;

  QebPtr<IXCryptRandom> pRandom;
  pRandom.Attach(QebCreateCryptRandom());
  QebPtr<IXCryptSymKey> pEngineKey;
  pEngineKey.Attach(QebCreateCryptSymKey());
  QebPtr<IXCryptHasher> pEngineHasher;
  pEngineHasher.Attach(QebCreateCryptHasher());
  // This key encrypts what this side sends, and the peer gets it from WriteLock. m_pRecvKey comes
  // from the peer's lock in turn, so each direction has its own key.
  m_pSendKey.Attach(QebCreateCryptSymKey());
  m_pHasher.Attach(QebCreateCryptHasher());
  uint8_t key[IXCryptSymKey::kKeySize] = {};
  if (pRandom && pEngineKey && pEngineHasher) {
    pRandom->SetEngines(pEngineKey.Get(), pEngineHasher.Get());
    QEB_ASSERT(SUCCEEDED(pRandom->Generate(key, sizeof(key))));
  }
  if (m_pSendKey) m_pSendKey->SetKey(key);
  std::memset(key, 0, sizeof(key));

  // Set before ReadSettings, which counts the handshake's deadline from m_fNow.
  m_fNow = Now();
  m_fNextStatsTime = m_fNow + 1.0f;
  ReadSettings();
}

void SocketTarg::ReadSettings() {
  using QebScript::ToBool;
  using QebScript::ToNumber;
  const QebScript::Datum* p = m_pSettings.Get();
  uint32_t IbSendSize = 0, IbRecvSize = 0, SbSendSize = 0, SbRecvSize = 0;
  HRESULT Xomres = ToNumber(p, "ib_send_window_size", IbSendSize);
  QEB_ASSERT(XSUCCEEDED(Xomres) && (IbSendSize > 8));
  // The window settings are in KiB and are multiplied by 1,024 below. A missing setting or one of
  // 8 or less becomes 64, while 9 is kept.
  if (FAILED(Xomres) || IbSendSize <= 8) IbSendSize = 64;
  Xomres = ToNumber(p, "ib_recv_window_size", IbRecvSize);
  QEB_ASSERT(XSUCCEEDED(Xomres) && (IbRecvSize > 8));
  if (FAILED(Xomres) || IbRecvSize <= 8) IbRecvSize = 64;
  // Read before the side band sizes, whose lower limit depends on it: with 1,200-byte packets a 1
  // KiB side band is too small (1,024 against 1,202) and becomes 4 KiB, while 2 KiB is kept.
  Xomres = ToNumber(p, "socket_packet_size", m_PacketSize);
  QEB_ASSERT(XSUCCEEDED(Xomres) && (m_PacketSize >= 512));
  // Packets are read 1,200 bytes at most by the store's side.
  if (FAILED(Xomres) || m_PacketSize < 512 || m_PacketSize > 1200) m_PacketSize = 1200;
  Xomres = ToNumber(p, "sb_send_window_size", SbSendSize);
  QEB_ASSERT(XSUCCEEDED(Xomres) && (SbSendSize * 1024 >= m_PacketSize + sizeof(uint16_t)));
  // Too large a size also becomes 4 instead of being cut to the limit. The test against 1,024
  // catches sizes whose product with 1,024 wrapped in 32 bits as well.
  if (FAILED(Xomres) || SbSendSize * 1024 < m_PacketSize + sizeof(uint16_t) || SbSendSize > 1024) SbSendSize = 4;
  Xomres = ToNumber(p, "sb_recv_window_size", SbRecvSize);
  QEB_ASSERT(XSUCCEEDED(Xomres) && (SbRecvSize * 1024 >= m_PacketSize + sizeof(uint16_t)));
  if (FAILED(Xomres) || SbRecvSize * 1024 < m_PacketSize + sizeof(uint16_t) || SbRecvSize > 1024) SbRecvSize = 4;
  // Windows above 4 MiB are not taken: the stream offsets are 32-bit.
  IbSendSize = std::min(IbSendSize, 4096u);
  IbRecvSize = std::min(IbRecvSize, 4096u);
  // The settings are in milliseconds and the fields in seconds, so 1500 becomes 1.5. A setting
  // that cannot be read leaves the field at the value it had.
  const auto Millis = [p](const char* pszName, float& fOut) {
    uint32_t uMillis = 0;
    const HRESULT hr = ToNumber(p, pszName, uMillis);
    QEB_ASSERT(SUCCEEDED(hr));
    if (SUCCEEDED(hr)) fOut = static_cast<float>(uMillis) / 1000.0f;
  };
  Millis("socket_recv_death", m_fRecvDeath);
  Millis("socket_send_delay", m_fSendDelay);
  Millis("socket_send_retry", m_fSendRetry);
  Millis("socket_lock_death", m_fLockDeath);
  Millis("socket_sync_delay", m_fSyncDelay);
  Millis("socket_lock_delay", m_fLockDelay);
  QEB_ASSERT(SUCCEEDED(ToBool(p, "socket_send_preempt", m_bSendPreempt)));
  QEB_ASSERT(SUCCEEDED(ToNumber(p, "socket_send_unack_max", m_uSendUnackMax)));
  QEB_ASSERT(SUCCEEDED(ToNumber(p, "socket_send_sb_at_size", m_uSbSendThreshold)));
  // The whole handshake must end within m_fLockDeath. From the first good lock on, ReadLock and
  // ReadData move the deadline by m_fRecvDeath instead.
  m_fDeathTime = m_fNow + m_fLockDeath;

  m_Packet.assign(m_PacketSize, 0);
  // Holds one side band message while it is put together, prefix included; ReadSideBand refuses
  // lengths above m_PacketSize, so it cannot overrun.
  m_SbMessage.assign(m_PacketSize, 0);
  m_pIbSend = new WindowTarg(IbSendSize * 1024);
  m_pIbRecv = new WindowTarg(IbRecvSize * 1024);
  m_pSbSend = new WindowTarg(SbSendSize * 1024);
  m_SbRecv = new WindowTarg(SbRecvSize * 1024);
}

// Dropping a packet does not end the socket. The reason is kept for whoever asks, and the next
// drop replaces it.
void SocketTarg::Drop(const char* pszReason) {
  ++m_uDropped;
  m_pszLastDrop = pszReason;
}

// A socket that is no longer live keeps the result it has, so a later failure cannot hide the
// first one.
void SocketTarg::SetResult(Result result) {
  if (!IsLive()) return;
  m_fDeathTime = kNotScheduled;
  m_Result = result;
  m_bHandshake = false;
}

// Counts ranges, not bytes, so m_uSendUnackMax limits how many pieces await an acknowledgement,
// whatever their length.
uint32_t SocketTarg::GetInFlightCount() const {
  return static_cast<uint32_t>(
      std::count_if(m_SendRanges.begin(), m_SendRanges.end(), [](const SendRange& r) { return r.bSent; }));
}

// ---- the writer's and reader's windows ---------------------------------------

void SocketTarg::GetSendFreeRegions(uint8_t** Head_1, uint8_t** Stop_1, uint8_t** Head_2, uint8_t** Stop_2) {
  // Before ReadSettings has made the window, the caller gets two empty regions.
  if (!m_pIbSend) {
    *Head_1 = *Stop_1 = *Head_2 = *Stop_2 = nullptr;
    return;
  }
  m_pIbSend->GetFreeRegions(Head_1, Stop_1, Head_2, Stop_2);
}

// Called after the writer has filled the free regions. Nothing is sent here: WriteOneData later
// sees m_uWrittenHead ahead of m_MbSendHead and turns the difference into a range to send.
void SocketTarg::SendCommit(uint32_t uSize) {
  if (!m_pIbSend) return;
  uSize = std::min(uSize, m_pIbSend->GetFreeSize());
  m_pIbSend->Commit(uSize);
  m_uWrittenHead += uSize;
}

void SocketTarg::GetReceiveUsedRegions(uint8_t** Head_1, uint8_t** Stop_1, uint8_t** Head_2, uint8_t** Stop_2) {
  if (!m_pIbRecv) {
    *Head_1 = *Stop_1 = *Head_2 = *Stop_2 = nullptr;
    return;
  }
  m_pIbRecv->GetUsedRegions(Head_1, Stop_1, Head_2, Stop_2);
}

// Skipping is what makes room for new data. ReadData cuts off what does not fit and does not
// acknowledge it, so while the reader stands still the peer keeps sending those bytes again.
void SocketTarg::ReceiveSkip(uint32_t uSize) {
  if (!m_pIbRecv) return;
  uSize = std::min(uSize, m_pIbRecv->GetUsedSize());
  m_pIbRecv->Skip(uSize);
  m_uReadTotal += uSize;
}

void SocketTarg::GetSendUsage(uint32_t* puUsed, uint32_t* puCapacity) const {
  *puUsed = m_pIbSend ? m_pIbSend->GetUsedSize() : 0;
  *puCapacity = m_pIbSend ? m_pIbSend->GetCapacity() : 0;
}

void SocketTarg::GetReceiveUsage(uint32_t* puUsed, uint32_t* puCapacity) const {
  *puUsed = m_pIbRecv ? m_pIbRecv->GetUsedSize() : 0;
  *puCapacity = m_pIbRecv ? m_pIbRecv->GetCapacity() : 0;
}

// Takes only what fits and returns that count, which may be 0; the caller has to offer the rest
// again later.
uint32_t SocketTarg::SendBytes(const void* pBytes, uint32_t uSize) {
  if (!m_pIbSend) return 0;
  uSize = std::min(uSize, m_pIbSend->GetFreeSize());
  m_pIbSend->Poke(0, pBytes, uSize);
  SendCommit(uSize);
  return uSize;
}

uint32_t SocketTarg::ReadBytes(void* pBytes, uint32_t uSize) {
  if (!m_pIbRecv) return 0;
  uSize = std::min(uSize, m_pIbRecv->GetUsedSize());
  m_pIbRecv->Peek(0, pBytes, uSize);
  ReceiveSkip(uSize);
  return uSize;
}

// ---- the periodic step --------------------------------------------------------

void SocketTarg::Update() {
  if (!IsLive()) return;
  m_fNow = Now();
  if (m_fNow > m_fNextStatsTime) {
    m_uSentPerSecond = m_uSentThisSecond;
    m_uReceivedPerSecond = m_uReceivedThisSecond;
    m_uSentThisSecond = m_uReceivedThisSecond = 0;
    m_fNextStatsTime = m_fNow + 1.0f;
  }
  // Checked before the writers, so a socket that has timed out sends nothing more.
  if (m_fNow > m_fDeathTime) {
    SetResult(kResult_SocketTimedOut);
    return;
  }
  // WriteSync and WriteLock clear their own timers, so each time set gives one packet until
  // something schedules the next.
  if (m_fNow > m_fSyncTime) WriteSync();
  if (m_fNow > m_fLockTime) WriteLock();
  // A data packet goes out every m_fSendDelay even when there is nothing new to send: it carries
  // the acknowledgements, and reading it renews the peer's deadline.
  if (m_fNow > m_fNextSendTime || MoreToSendAtOnce()) WriteData(true);
  // Sends acknowledgements and side band only, one packet per Update, once enough side band bytes
  // wait. A threshold of 0 turns this off.
  if (m_uSbSendThreshold != 0 && m_pSbSend && m_pSbSend->GetUsedSize() >= m_uSbSendThreshold) WriteData(false);
  // Runs last, so the first data packet leaves in the Update after the one that sets the socket
  // running.
  if (m_bHandshake) HandshakeHandler();
}

// Synced and locked mean that the peer's packets were read here. While one is missing, our own
// packet of that stage is sent again after each delay, which makes up for lost packets. Only an
// empty timer is filled, or each Update would push the send further away.
void SocketTarg::HandshakeHandler() {
  if (!m_bSynced) {
    if (m_fSyncTime == kNotScheduled) m_fSyncTime = m_fNow + m_fSyncDelay;
  } else if (!m_bLocked) {
    if (m_fLockTime == kNotScheduled) m_fLockTime = m_fNow + m_fLockDelay;
  } else {
    m_Result = kResult_Running;
    m_bHandshake = false;
  }
}

// ---- framing ------------------------------------------------------------------

void SocketTarg::AppendCheck(uint8_t* pPacket, uint32_t uSize) {
  uint8_t digest[IXCryptHasher::kDigestSize];
  m_pHasher->Hash(pPacket, uSize, digest);
  // Only the first kCheckSize bytes of the digest travel. The caller must have left that much room
  // after uSize.
  std::memcpy(pPacket + uSize, digest, kCheckSize);
}

bool SocketTarg::CheckHolds(const uint8_t* pPacket, uint32_t uSize) {
  uint8_t digest[IXCryptHasher::kDigestSize];
  m_pHasher->Hash(pPacket, uSize - kCheckSize, digest);
  return std::memcmp(digest, pPacket + uSize - kCheckSize, kCheckSize) == 0;
}

void SocketTarg::Receive(const uint8_t* pIb, uint32_t uIbSize, const uint8_t* pSb, uint32_t uSbSize) {
  // Counted before the checks, so dropped packets are part of the receive rate too.
  m_uReceivedThisSecond += uIbSize + uSbSize;
  if (!pIb || uIbSize < 5 || uIbSize > m_PacketSize) return Drop("invalid size");
  // Work on a copy: the caller's bytes stay as they came.
  std::vector<uint8_t> packet(pIb, pIb + uIbSize);
  uint32_t uSize = uIbSize;
  if (packet[0] == kPrefixData) {
    // Data can overtake the lock that carries its key. It is dropped unacknowledged, so the peer
    // sends its stream bytes again.
    if (!m_bLocked || !m_pRecvKey) return Drop("not locked");
    uint32_t uOffset = 0;
    std::memcpy(&uOffset, &packet[uSize - 4], 4);
    // The writer adds the check value before it encrypts, so decrypting has to come before
    // CheckHolds. The prefix and the last four bytes, the cipher offset, are in clear: of a
    // 40-byte packet, bytes 1 to 35 are decrypted.
    m_pRecvKey->Decrypt(uOffset, &packet[1], &packet[1], uSize - 5);
    uSize -= 4;
    if (uSize < 5) return Drop("invalid size");
  }
  if (!m_pHasher) return Drop("socket not initialised");
  if (!CheckHolds(packet.data(), uSize)) return Drop("invalid hash code");
  const uint8_t* pBody = packet.data() + 1;
  const uint32_t uBody = uSize - 1 - kCheckSize;
  switch (packet[0]) {
    case kPrefixSync:
      ReadSync(pBody, uBody);
      break;
    case kPrefixLock:
      ReadLock(pBody, uBody);
      break;
    case kPrefixData:
      ReadData(pBody, uBody);
      break;
    default:
      Drop("invalid prefix code");
      return;
  }
  if (uSbSize != 0 && pSb) ReadSideBand(pSb, uSbSize);
}

// ---- sync ---------------------------------------------------------------------

void SocketTarg::WriteSync() {
  // Cleared before the early return, so a socket that cannot write a sync yet waits for the
  // handshake to schedule it again instead of trying in each Update.
  m_fSyncTime = kNotScheduled;
  if (!m_pPriKey || !m_pPriKey->GetPublicKey() || m_Packet.empty()) return;
  XCryptNumber e, n;
  m_pPriKey->GetPublicKey()->GetExponent(e);
  m_pPriKey->GetPublicKey()->GetModulus(n);
  Cursor c{m_Packet.data(), m_Packet.data() + m_Packet.size() - kCheckSize};
  // The flag after the three codes tells the peer whether its own sync has arrived here; reading 0
  // makes it send another.
  if (!c.Put(kPrefixSync) || !c.Put(m_uConfab) || !c.Put(m_uThisDevice) || !c.Put(m_uThisSocket) ||
      !c.Put(static_cast<uint8_t>(m_bSynced ? 1 : 0)) || !c.PutNumber(e) || !c.PutNumber(n))
    return;
  const uint32_t uSize = static_cast<uint32_t>(c.pAt - m_Packet.data());
  AppendCheck(m_Packet.data(), uSize);
  SendPacket(m_Packet.data(), uSize + kCheckSize, nullptr, 0);
}

void SocketTarg::ReadSync(const uint8_t* pBody, uint32_t uSize) {
  Cursor c{const_cast<uint8_t*>(pBody), pBody + uSize};
  uint64_t uConfab = 0, uDevice = 0, uSocket = 0;
  uint8_t uInSync = 0;
  XCryptNumber e, n;
  // The whole body is read and its codes are checked before a field changes, so a short or foreign
  // packet leaves the socket as it was.
  if (!c.Get(uConfab)) return Drop("confab code");
  if (!c.Get(uDevice)) return Drop("device code");
  if (!c.Get(uSocket)) return Drop("socket code");
  if (!c.Get(uInSync)) return Drop("in sync flag");
  if (!c.GetNumber(e)) return Drop("public exponent");
  if (!c.GetNumber(n)) return Drop("public modulus");
  if (uConfab != m_uConfab) return Drop("invalid confab code");
  // Zero stands for a code not known yet, so it is refused as a real one. The first accepted sync
  // fixes both codes, and a sync from another device or socket is dropped from then on.
  if (uDevice == 0 || (m_uThatDevice != 0 && uDevice != m_uThatDevice)) return Drop("invalid device code");
  if (uSocket == 0 || (m_uThatSocket != 0 && uSocket != m_uThatSocket)) return Drop("invalid socket code");
  if (!m_bSynced) {
    // The peer's key is taken only in the form the exchange expects.
    QebPtr<IXCryptPubKey> pPeer;
    pPeer.Attach(QebCreateCryptPubKey());
    if (!pPeer) return Drop("socket not initialised");
    pPeer->Set(e, n);
    if (FAILED(XCryptKeyTransport::CheckPeerKey(pPeer.Get()))) return Drop("invalid public key");
    m_uThatDevice = uDevice;
    m_uThatSocket = uSocket;
    m_RecvPubKey = pPeer;
    m_bSynced = true;
    // Time zero has already passed on a running clock, so the next Update sends the lock without
    // waiting for m_fLockDelay.
    if (m_fLockTime == kNotScheduled) m_fLockTime = 0.0f;
  }
  // The peer has not read our sync yet. This answer is needed even after our own handshake is
  // over, when HandshakeHandler no longer schedules one.
  if (uInSync == 0 && m_fSyncTime == kNotScheduled) m_fSyncTime = m_fNow + m_fSyncDelay;
}

// ---- lock ---------------------------------------------------------------------

void SocketTarg::WriteLock() {
  m_fLockTime = kNotScheduled;
  if (!m_RecvPubKey || !m_pSendKey || m_Packet.empty()) return;
  XCryptNumber sealed;
  // Seals our send key with the peer's public key; the peer's ReadLock opens it with its private
  // key and decrypts our data with it.
  if (FAILED(XCryptKeyTransport::Seal(m_RecvPubKey.Get(), m_pSendKey->GetKey(), sealed))) return;
  Cursor c{m_Packet.data(), m_Packet.data() + m_Packet.size() - kCheckSize};
  if (!c.Put(kPrefixLock) || !c.PutNumber(sealed) || !c.Put(static_cast<uint8_t>(m_bLocked ? 1 : 0))) return;
  const uint32_t uSize = static_cast<uint32_t>(c.pAt - m_Packet.data());
  AppendCheck(m_Packet.data(), uSize);
  SendPacket(m_Packet.data(), uSize + kCheckSize, nullptr, 0);
}

void SocketTarg::ReadLock(const uint8_t* pBody, uint32_t uSize) {
  // A lock can overtake the sync. It is dropped, and the 0 flag in the lock we send after syncing
  // asks the peer for it again.
  if (!m_bSynced || !m_pPriKey) return Drop("not synced");
  Cursor c{const_cast<uint8_t*>(pBody), pBody + uSize};
  XCryptNumber sealed;
  uint8_t uInLock = 0;
  if (!c.GetNumber(sealed)) return Drop("encrypted aes key");
  XCryptNumber n;
  m_pPriKey->GetModulus(n);
  if (sealed.Compare(n) >= 0) return Drop("invalid encrypted aes key");
  if (!c.Get(uInLock)) return Drop("in lock flag");
  uint8_t key[IXCryptSymKey::kKeySize];
  if (FAILED(XCryptKeyTransport::Open(m_pPriKey.Get(), sealed, key))) return Drop("invalid decrypted aes key");
  // Only the first lock sets the key. A repeated one carries the same key, as the peer makes it
  // once in Initialise, and matters just for its flag.
  if (!m_bLocked) {
    m_pRecvKey.Attach(QebCreateCryptSymKey());
    if (!m_pRecvKey) return Drop("socket not initialised");
    m_pRecvKey->SetKey(key);
    m_bLocked = true;
    m_fDeathTime = m_fNow + m_fRecvDeath;
  }
  std::memset(key, 0, sizeof(key));
  // As with the sync, a peer that still lacks our key is answered even when this side already
  // runs.
  if (uInLock == 0 && m_fLockTime == kNotScheduled) m_fLockTime = m_fNow + m_fLockDelay;
}

// ---- data ---------------------------------------------------------------------

bool SocketTarg::MoreToSendAtOnce() const {
  // The first range does not count, so one lone unsent range waits for m_fNextSendTime. A write of
  // 3,000 bytes is split by its first packet into a sent part and an unsent tail, and that tail
  // lets further packets follow at once.
  if (m_Result != kResult_Running) return false;
  const bool bUnsentBeyondFirst =
      m_SendRanges.size() > 1 &&
      std::any_of(m_SendRanges.begin() + 1, m_SendRanges.end(), [](const SendRange& r) { return !r.bSent; });
  return bUnsentBeyondFirst && GetInFlightCount() < m_uSendUnackMax;
}

void SocketTarg::WriteData(bool bWithData) {
  // One packet, then more back to back while unsent data waits and the
  // ranges in flight allow; the count bounds the loop.
  for (uint32_t uPackets = 0; uPackets < 64; ++uPackets) {
    if (!WriteOneData(bWithData) || !bWithData || !MoreToSendAtOnce()) return;
  }
}

// Builds and sends one packet, and returns false when none went out. In-band layout: prefix, next
// byte expected, acknowledgement count, acknowledgements, data blocks, check value, cipher offset.
// Acknowledgements and blocks each begin with a 4-byte start and a 2-byte length.
bool SocketTarg::WriteOneData(bool bWithData) {
  if (m_Result != kResult_Running || !m_pSendKey || m_Packet.empty()) return false;
  uint8_t* const pPacket = m_Packet.data();
  Cursor c{pPacket, pPacket + m_Packet.size()};
  // Selective acknowledgements: the lowest first, each at most 65,535 bytes,
  // as many as the count byte and the packet hold (ranges that would not
  // fit must not stop every packet from going out).
  constexpr uint32_t kReserve = 16;  // the check value, the cipher offset, a margin
  // At 1,200 bytes this gives (1,200 - 6 - 16) / 6 = 196 acknowledgements, which kMaxAckRanges may
  // lower further.
  const uint32_t uFit = m_PacketSize > 6 + kReserve ? (m_PacketSize - 6 - kReserve) / 6 : 0;
  const size_t uMaxAcks = std::min<size_t>(kMaxAckRanges, uFit);
  std::vector<RecvRange> acks;
  for (const RecvRange& r : m_RecvRanges) {  // kept sorted by start
    // A range from 100,000 to 170,000 becomes 100,000 to 165,535 and 165,535 to 170,000. The
    // 64-bit sums keep the end from wrapping.
    for (uint64_t uStart = r.uStart; uStart < r.uEnd && acks.size() < uMaxAcks; uStart += 0xFFFF)
      acks.push_back(
          {static_cast<uint32_t>(uStart), static_cast<uint32_t>(std::min<uint64_t>(r.uEnd, uStart + 0xFFFF))});
  }
  if (!c.Put(kPrefixData) || !c.Put(m_uRecvHead) || !c.Put(static_cast<uint8_t>(acks.size()))) return false;
  for (const RecvRange& r : acks)
    if (!c.Put(r.uStart) || !c.Put(static_cast<uint16_t>(r.uEnd - r.uStart))) return false;

  if (m_uWrittenHead != m_MbSendHead) {
    // New bytes join an unsent range that ends where they begin, so many small writes do not make
    // many ranges. A range already sent is not extended, as the new bytes would then pass for
    // sent.
    auto it = std::find_if(m_SendRanges.begin(), m_SendRanges.end(),
                           [this](const SendRange& r) { return !r.bSent && r.uEnd == m_MbSendHead; });
    if (it != m_SendRanges.end())
      it->uEnd = m_uWrittenHead;
    else
      m_SendRanges.push_back({m_MbSendHead, m_uWrittenHead, m_fNow, false});
    m_MbSendHead = m_uWrittenHead;
  }
  // Earliest due first, with ties in their old order. Unsent ranges were due when they were made,
  // so once the loop below meets a sent range that is not due, no later one is due either.
  std::stable_sort(m_SendRanges.begin(), m_SendRanges.end(),
                   [](const SendRange& a, const SendRange& b) { return a.fDue < b.fDue; });

  if (bWithData) {
    // Counted before the loop, so tails added below wait for a later packet.
    const uint32_t uRanges = static_cast<uint32_t>(m_SendRanges.size());
    for (uint32_t i = 0; i < uRanges && c.Left() > kReserve; ++i) {
      SendRange& r = m_SendRanges[i];
      const uint32_t uRoom = c.Left() - kReserve;
      if (uRoom <= 6) break;
      // In a 1,200-byte packet without acknowledgements, 1,194 bytes are left after the head, so
      // the first block holds at most 1,194 - 16 - 6 = 1,172 bytes.
      const uint32_t uLength =
          std::min<uint64_t>({uint64_t{r.uEnd} - r.uStart, uint64_t{uRoom} - 6, uint64_t{0xFFFF}});
      if (r.bSent && r.fDue > m_fNow) {
        // Not due yet: sent again early only when preempting and the
        // packet has room for it beside the side band.
        const uint32_t uSbUsed = m_pSbSend ? m_pSbSend->GetUsedSize() : 0;
        if (!m_bSendPreempt || uint64_t{c.Left()} < uint64_t{uSbUsed} + kReserve + uLength + 6) break;
      }
      if (r.uStart < m_Base) {
        QEB_ASSERT(0 && "m_Base < m_MbSendHead");
        return false;
      }
      if (uLength == 0) continue;
      if (!c.Put(r.uStart) || !c.Put(static_cast<uint16_t>(uLength))) break;
      // The window starts at stream offset m_Base, the oldest byte not acknowledged: with m_Base
      // at 4,200, offset 5,000 is read from place 800.
      m_pIbSend->Peek(r.uStart - m_Base, c.pAt, uLength);
      c.pAt += uLength;
      if (uLength < r.uEnd - r.uStart) {
        // The tail waits as a range of its own, unsent and due now.
        const SendRange tail{r.uStart + uLength, r.uEnd, m_fNow, false};
        r.uEnd = r.uStart + uLength;
        m_SendRanges.push_back(tail);  // r is not used past this point
      }
      m_SendRanges[i].bSent = true;
      m_SendRanges[i].fDue = m_fNow + m_fSendRetry;
    }
  }
  if (c.Left() < kCheckSize + 4) return false;
  const uint32_t uPlain = static_cast<uint32_t>(c.pAt - pPacket);
  AppendCheck(pPacket, uPlain);
  // Covers the check value but not the prefix, which the receiver needs to choose a reader, nor
  // the offset written next, which it needs to decrypt.
  m_pSendKey->Encrypt(m_uCipherOffset, pPacket + 1, pPacket + 1, uPlain - 1 + kCheckSize);
  c.pAt += kCheckSize;
  c.Put(m_uCipherOffset);
  const uint32_t uIbSize = static_cast<uint32_t>(c.pAt - pPacket);
  // Moves on by the bytes encrypted plus four: a 100-byte in-band part encrypts 95 and adds 99.
  // Data sent again is therefore encrypted at a new offset.
  m_uCipherOffset += uIbSize - 1;

  // The side band rides in clear after the in-band part, sent once.
  uint8_t* pSb = c.pAt;
  uint32_t uSbSize = 0;
  if (m_pSbSend && m_pSbSend->GetUsedSize() > 0 && c.Left() > 6) {
    const uint32_t n = std::min(m_pSbSend->GetUsedSize(), c.Left() - 6);
    // The distance from the first byte sent to the next message start, by which a receiver that
    // missed bytes finds its place. With 202 bytes of a message left, a part of 400 bytes says
    // 202, and one of 150 says 0xFFFF because no message starts in it.
    const uint32_t uWord = m_SbSendSync - m_SbSendBase;
    QEB_ASSERT(m_SbSendBase + uWord == m_SbSendSync);
    c.Put(m_SbSendBase);
    c.Put(static_cast<uint16_t>(uWord >= n ? 0xFFFF : uWord));
    m_pSbSend->Peek(0, c.pAt, n);
    c.pAt += n;
    m_SbSendBase += n;
    // Steps from length to length until the sync point is at or past the bytes sent. With three
    // messages of 100 bytes and n of 150 it goes from 0 to 100 to 200, so the next packet's
    // boundary is 50.
    while (m_SbSendSync < m_SbSendBase) {
      const uint32_t uAt = m_SbSendSync - (m_SbSendBase - n);
      if (uAt + 2 > m_pSbSend->GetUsedSize()) break;
      uint8_t length[2];
      m_pSbSend->Peek(uAt, length, 2);
      const uint32_t uLength = uint32_t{length[0]} | (uint32_t{length[1]} << 8);
      if (uLength < 2) break;
      m_SbSendSync += uLength;
    }
    // Only after the walk above, whose places count from the old front of the window. The bytes
    // are gone from here on, so a lost side band part is not repeated.
    m_pSbSend->Skip(n);
    uSbSize = static_cast<uint32_t>(c.pAt - pSb);
  }
  SendPacket(pPacket, uIbSize, uSbSize ? pSb : nullptr, uSbSize);
  m_fNextSendTime = m_fNow + m_fSendDelay;
  return true;
}

void SocketTarg::ReadData(const uint8_t* pBody, uint32_t uSize) {
  if (!m_bLocked || m_Result != kResult_Running) return Drop("not running");
  Cursor c{const_cast<uint8_t*>(pBody), pBody + uSize};
  uint32_t a = 0;
  if (!c.Get(a)) return;
  // An acknowledgement at or below m_Base is old or repeated and changes nothing.
  if (a > m_Base) {
    if (uint64_t{a} - m_Base > m_pIbSend->GetUsedSize()) {
      SetResult(kResult_SocketDesync);
      return Drop("acknowledgement beyond the data sent");
    }
    // Only this running acknowledgement frees room in the send window; the selective ones below
    // just stop ranges from being sent again.
    m_pIbSend->Skip(a - m_Base);
    m_Base = a;
    std::erase_if(m_SendRanges, [a](const SendRange& r) { return r.uEnd <= a; });
    for (SendRange& r : m_SendRanges) r.uStart = std::max(r.uStart, a);
  }
  uint8_t uCount = 0;
  if (!c.Get(uCount)) return;
  for (uint32_t k = 0; k < uCount; ++k) {
    uint32_t f = 0;
    uint16_t uLength = 0;
    if (!c.Get(f) || !c.Get(uLength)) return;
    const uint64_t r = uint64_t{f} + uLength;
    // Cuts the acknowledged span out of each range it overlaps. With 1,000 to 2,000 in flight and
    // 1,200 to 1,500 acknowledged, 1,000 to 1,200 keeps its due time and 1,500 to 2,000 becomes an
    // unsent range due now. Such tails are gathered apart, as adding them during the walk could
    // invalidate the iterator.
    std::vector<SendRange> tails;
    for (auto it = m_SendRanges.begin(); it != m_SendRanges.end();) {
      const uint64_t s = it->uStart, e = it->uEnd;
      if (!(s < r && f < e)) {
        ++it;
        continue;
      }
      if (f <= s && r >= e) {
        it = m_SendRanges.erase(it);
        continue;
      }
      if (f <= s) {
        it->uStart = static_cast<uint32_t>(r);
      } else if (r >= e) {
        it->uEnd = f;
      } else {
        it->uEnd = f;
        tails.push_back({static_cast<uint32_t>(r), static_cast<uint32_t>(e), m_fNow, false});
      }
      ++it;
    }
    m_SendRanges.insert(m_SendRanges.end(), tails.begin(), tails.end());
  }
  for (;;) {
    uint32_t uStart = 0;
    uint16_t uLength = 0;
    // The normal end of the loop: the blocks have no count and simply fill the rest of the body.
    if (!c.Get(uStart) || !c.Get(uLength)) break;
    if (c.Left() < uLength) break;
    const uint8_t* pBytes = c.pAt;
    c.pAt += uLength;
    // Keeps only bytes that are new and fit. With the head at 5,000 and 1,000 bytes free, a block
    // from 4,800 to 6,300 is stored from 5,000 to 6,000, starting 200 bytes into it. A block that
    // is wholly old or does not fit at all is passed over.
    const uint64_t uLo = std::max<uint64_t>(uStart, m_uRecvHead);
    const uint64_t uHi = std::min<uint64_t>(uint64_t{uStart} + uLength, uint64_t{m_uRecvHead} + m_pIbRecv->GetFreeSize());
    if (uLo >= uHi) continue;
    m_pIbRecv->Poke(static_cast<uint32_t>(uLo - m_uRecvHead), pBytes + (uLo - uStart), static_cast<uint32_t>(uHi - uLo));
    m_RecvRanges.push_back({static_cast<uint32_t>(uLo), static_cast<uint32_t>(uHi)});
  }
  std::sort(m_RecvRanges.begin(), m_RecvRanges.end(),
            [](const RecvRange& x, const RecvRange& y) { return x.uStart < y.uStart; });
  std::vector<RecvRange> merged;
  for (const RecvRange& x : m_RecvRanges) {
    // Ranges that touch are joined too, so 0 to 100, 100 to 250 and 400 to 500 become 0 to 250 and
    // 400 to 500. With the head at 0 it then moves to 250, and the last range stays to be
    // acknowledged selectively.
    if (!merged.empty() && x.uStart <= merged.back().uEnd)
      merged.back().uEnd = std::max(merged.back().uEnd, x.uEnd);
    else
      merged.push_back(x);
  }
  m_RecvRanges = std::move(merged);
  for (auto it = m_RecvRanges.begin(); it != m_RecvRanges.end(); ++it) {
    if (it->uStart <= m_uRecvHead && m_uRecvHead < it->uEnd) {
      m_uRecvHead = it->uEnd;
      m_RecvRanges.erase(it);
      // Merged ranges have gaps between them, so no second one can hold the head; the erase has
      // also made the iterator invalid.
      break;
    }
  }
  if (m_uRecvHead != m_uDeliveredHead) {
    // Makes the bytes readable and brings the window's end level with m_uRecvHead, from which the
    // next packet's Poke offsets are counted.
    m_pIbRecv->Commit(m_uRecvHead - m_uDeliveredHead);
    m_uDeliveredHead = m_uRecvHead;
  }
  // A packet with acknowledgements alone renews the deadline too; one dropped or cut short above
  // does not.
  m_fDeathTime = m_fNow + m_fRecvDeath;
}

// ---- side band ----------------------------------------------------------------

void SocketTarg::SendSideBand(const void* pBytes, uint32_t uSize) {
  QEB_ASSERT(uSize < m_PacketSize);
  // The message and its 2-byte length must fit a packet and the whole window; a larger one is not
  // sent.
  if (!m_pSbSend || uSize + 2 > m_PacketSize || uSize + 2 > m_pSbSend->GetCapacity()) return;
  const uint32_t Word = uSize + 2;
  if (m_pSbSend->GetFreeSize() < Word) {
    // Drop the unsent rest of the message at the front, then whole ones.
    const uint32_t uRest = std::min(m_SbSendSync - m_SbSendBase, m_pSbSend->GetUsedSize());
    m_pSbSend->Skip(uRest);
    m_SbSendBase = m_SbSendSync;
    while (m_pSbSend->GetFreeSize() < Word && m_pSbSend->GetUsedSize() >= 2) {
      uint8_t length[2];
      m_pSbSend->Peek(0, length, 2);
      const uint32_t uLength =
          std::min<uint32_t>(std::max<uint32_t>(uint32_t{length[0]} | (uint32_t{length[1]} << 8), 2),
                             m_pSbSend->GetUsedSize());
      m_pSbSend->Skip(uLength);
      // Both offsets move past what was dropped, so the receiver sees a jump in the base and looks
      // for the next message start.
      m_SbSendBase += uLength;
      m_SbSendSync += uLength;
    }
  }
  // The length counts its own two bytes, low byte first: a 10-byte message is stored as 12.
  const uint8_t prefix[2] = {static_cast<uint8_t>(Word), static_cast<uint8_t>(Word >> 8)};
  m_pSbSend->Poke(0, prefix, 2);
  m_pSbSend->Poke(2, pBytes, uSize);
  m_pSbSend->Commit(Word);
}

void SocketTarg::ReadSideBand(const uint8_t* pBytes, uint32_t uSize) {
  if (!m_SbRecv) return;
  Cursor c{const_cast<uint8_t*>(pBytes), pBytes + uSize};
  uint32_t uBase = 0;
  uint16_t uBoundary = 0;
  if (!c.Get(uBase) || !c.Get(uBoundary)) return;
  // An older base means a repeated or late packet, whose side band is ignored whole.
  if (uBase < m_SbRecvBase) return;
  // Bytes were missed, so the half-built message is given up and reading goes on at the next
  // message start. If 1,000 was expected and a packet has base 1,200 and boundary 50, 50 bytes are
  // skipped and reading resumes at 1,250.
  if (uBase > m_SbRecvBase) {
    if (uBoundary == 0xFFFF) return;
    m_uSbMessageLength = 0;
    m_SbRecvOffs = 0;
    if (uBoundary > c.Left()) return;
    c.pAt += uBoundary;
    m_SbRecvBase = uBase + uBoundary;
  }
  while (c.Left() > 0) {
    if (m_uSbMessageLength == 0) {
      // The length prefix, which may itself be split between packets.
      m_SbMessage[m_SbRecvOffs++] = *c.pAt++;
      ++m_SbRecvBase;
      if (m_SbRecvOffs < 2) continue;
      const uint32_t L = uint32_t{m_SbMessage[0]} | (uint32_t{m_SbMessage[1]} << 8);
      // The rest of the packet stays unread, so m_SbRecvBase falls behind and the next packet's
      // higher base leads to the search for a message start above.
      if (L < 2 || L > m_PacketSize) {
        m_SbRecvOffs = 0;
        return;
      }
      m_uSbMessageLength = L;
      // An empty message has a length of 2 and no bytes to wait for, so it goes on to be stored at
      // once.
      if (L > 2) continue;
    }
    const uint32_t uTake = std::min(c.Left(), m_uSbMessageLength - m_SbRecvOffs);
    std::memcpy(&m_SbMessage[m_SbRecvOffs], c.pAt, uTake);
    c.pAt += uTake;
    m_SbRecvOffs += uTake;
    m_SbRecvBase += uTake;
    if (m_SbRecvOffs == m_uSbMessageLength) {
      const uint32_t L = m_uSbMessageLength;
      if (L <= m_SbRecv->GetCapacity()) {
        // The oldest unread messages make way for the new one.
        while (m_SbRecv->GetFreeSize() < L && m_SbRecv->GetUsedSize() >= 2) {
          uint8_t length[2];
          m_SbRecv->Peek(0, length, 2);
          m_SbRecv->Skip(std::min<uint32_t>(
              std::max<uint32_t>(uint32_t{length[0]} | (uint32_t{length[1]} << 8), 2), m_SbRecv->GetUsedSize()));
        }
        m_SbRecv->Poke(0, m_SbMessage.data(), L);
        m_SbRecv->Commit(L);
      }
      m_uSbMessageLength = 0;
      m_SbRecvOffs = 0;
    }
  }
}

// Returns the message size without its prefix. 0 means that none waits or that an empty message
// was taken. No buffer size is passed, so pDestination must have room for the largest message,
// m_PacketSize - 2 bytes.
uint32_t SocketTarg::ReceiveSideBand(void* pDestination) {
  if (!m_SbRecv || m_SbRecv->GetUsedSize() < 2) return 0;
  uint8_t length[2];
  m_SbRecv->Peek(0, length, 2);
  const uint32_t L = uint32_t{length[0]} | (uint32_t{length[1]} << 8);
  if (L < 2 || L > m_SbRecv->GetUsedSize()) return 0;
  std::vector<uint8_t> message(L);
  m_SbRecv->Peek(0, message.data(), L);
  std::memcpy(pDestination, message.data() + 2, L - 2);
  m_SbRecv->Skip(L);
  return L - 2;
}

}  // namespace QebPlatform
