// SocketTarg: the connection to one other device of a confab. It turns
// unreliable, unordered packets of at most "socket_packet_size" bytes into an
// authenticated, enciphered, reliable and ordered byte stream each way, plus
// an unreliable side band of small messages.
//
// Handshake: sync packets (prefix 0) carry the confab, device and socket
// codes and the sender's public key until each side has the other's; lock
// packets (prefix 1) then carry each side's random 32-byte send key under
// the peer's public key (544-bit RSA, laid out as XCryptKeyTransport says).
// Data packets (prefix 2) carry the cumulative acknowledgement, selective
// acknowledgements and stream chunks, enciphered with the send key at a
// cipher offset that travels in clear. Every packet ends in a check value,
// the first 4 bytes of the SHA-256 of what precedes it.
//
// Bad packets are dropped and counted, never applied in part beyond what
// the protocol allows: a packet changes the socket only when its check
// value holds. Sockets run on one thread and take no lock.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/qebplatform/QebPlatformWindowTarg.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/IXCryptHasher.h"
#include "qeb/xnet/IXCryptPriKey.h"
#include "qeb/xnet/IXCryptPubKey.h"
#include "qeb/xnet/IXCryptSymKey.h"

namespace QebPlatform {

class SocketTarg : public ObjectImpl {
 public:
  static constexpr float kNotScheduled = 3.4028235e38f;
  static constexpr uint8_t kPrefixSync = 0;
  static constexpr uint8_t kPrefixLock = 1;
  static constexpr uint8_t kPrefixData = 2;
  static constexpr uint32_t kCheckSize = 4;
  // A data packet names at most this many selective ranges, lowest first,
  // each at most 65,535 bytes long.
  static constexpr uint32_t kMaxAckRanges = 255;

  struct SendRange {
    uint32_t uStart;
    uint32_t uEnd;
    float fDue;
    bool bSent;
  };
  struct RecvRange {
    uint32_t uStart;
    uint32_t uEnd;
  };

  SocketTarg();
  ~SocketTarg() override;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Socket; }

  void Initialise(QebScript::Datum* pSettings, uint64_t uThisDevice, uint64_t uConfab, IXCryptPriKey* pKey);
  void Update();
  void Receive(const uint8_t* pIb, uint32_t uIbSize, const uint8_t* pSb, uint32_t uSbSize);
  void SetResult(Result result);

  Result GetResult() const { return m_Result; }
  uint64_t GetConfabCode() const { return m_uConfab; }
  uint64_t GetThisDeviceCode() const { return m_uThisDevice; }
  uint64_t GetThatDeviceCode() const { return m_uThatDevice; }
  uint64_t GetThisSocketCode() const { return m_uThisSocket; }
  uint64_t GetThatSocketCode() const { return m_uThatSocket; }
  uint32_t GetSendRate() const { return m_uSentPerSecond; }
  uint32_t GetReceiveRate() const { return m_uReceivedPerSecond; }

  // The in-band writer and reader.
  void GetSendFreeRegions(uint8_t** Head_1, uint8_t** Stop_1, uint8_t** Head_2, uint8_t** Stop_2);
  void SendCommit(uint32_t uSize);
  void GetReceiveUsedRegions(uint8_t** Head_1, uint8_t** Stop_1, uint8_t** Head_2, uint8_t** Stop_2);
  void ReceiveSkip(uint32_t uSize);
  void GetSendUsage(uint32_t* puUsed, uint32_t* puCapacity) const;
  void GetReceiveUsage(uint32_t* puUsed, uint32_t* puCapacity) const;
  // Copies bytes into the in-band send window (as many as fit); the count.
  uint32_t SendBytes(const void* pBytes, uint32_t uSize);
  // Copies and consumes readable in-band bytes (at most uSize); the count.
  uint32_t ReadBytes(void* pBytes, uint32_t uSize);

  // The side band: whole messages below the packet size, sent once.
  void SendSideBand(const void* pBytes, uint32_t uSize);
  uint32_t ReceiveSideBand(void* pDestination);

  // What the store's online part forwards per connection: constants here.
  uint32_t GetQueryZero() const { return 0; }
  uint32_t GetQueryOther() const { return 0; }
  float GetQueryFloat() const { return 0.0f; }
  void Nothing() {}

  // Packets dropped so far, and the reason of the last one ("invalid hash
  // code", "not locked", ...).
  uint32_t GetDroppedCount() const { return m_uDropped; }
  const char* GetLastDropReason() const { return m_pszLastDrop; }
  uint32_t GetInFlightCount() const;
  const std::vector<SendRange>& GetSendRanges() const { return m_SendRanges; }
  const std::vector<RecvRange>& GetRecvRanges() const { return m_RecvRanges; }
  uint32_t GetPacketSize() const { return m_PacketSize; }
  uint32_t GetCipherOffset() const { return m_uCipherOffset; }
  // The key this socket enciphers its data with (the peer's receive key).
  IXCryptSymKey* GetSendKey() const { return m_pSendKey.Get(); }

  // The clock of every socket (null restores QebGetTimeSeconds).
  using Clock = float (*)();
  static void SetClockForTesting(Clock pfnClock);

 protected:
  // Slot 6: one packet out.
  virtual void SendPacket(const uint8_t* pIb, uint32_t uIbSize, const uint8_t* pSb, uint32_t uSbSize) = 0;
  void CountSent(uint32_t uBytes) { m_uSentThisSecond += uBytes; }

 private:
  struct Cursor;

  void ReadSettings();
  void Drop(const char* pszReason);
  void HandshakeHandler();
  void WriteSync();
  void WriteLock();
  void WriteData(bool bWithData);
  bool WriteOneData(bool bWithData);
  bool MoreToSendAtOnce() const;
  void ReadSync(const uint8_t* pBody, uint32_t uSize);
  void ReadLock(const uint8_t* pBody, uint32_t uSize);
  void ReadData(const uint8_t* pBody, uint32_t uSize);
  void ReadSideBand(const uint8_t* pBytes, uint32_t uSize);
  void AppendCheck(uint8_t* pPacket, uint32_t uSize);
  bool CheckHolds(const uint8_t* pPacket, uint32_t uSize);
  bool IsLive() const { return m_Result == kResult_Pending || m_Result == kResult_Running; }

  QebPtr<QebScript::Datum> m_pSettings;
  Result m_Result;
  uint64_t m_uConfab = 0;
  uint64_t m_uThisDevice = 0;
  uint64_t m_uThatDevice = 0;
  uint64_t m_uThisSocket = 0;
  uint64_t m_uThatSocket = 0;
  uint32_t m_PacketSize = 1200;
  std::vector<uint8_t> m_Packet;
  float m_fNow = 0.0f;
  bool m_bHandshake = true;
  bool m_bSynced = false;
  bool m_bLocked = false;
  float m_fDeathTime = kNotScheduled;

  ImplPtr<WindowTarg> m_pIbSend;
  float m_fSendDelay = 0.1f;
  float m_fSendRetry = 0.25f;
  float m_fNextSendTime = 0.0f;
  bool m_bSendPreempt = true;
  uint32_t m_uSendUnackMax = 8;
  std::vector<SendRange> m_SendRanges;
  uint32_t m_Base = 0;
  uint32_t m_MbSendHead = 0;
  uint32_t m_uWrittenHead = 0;

  ImplPtr<WindowTarg> m_pIbRecv;
  float m_fRecvDeath = 10.0f;
  std::vector<RecvRange> m_RecvRanges;
  uint32_t m_uReadTotal = 0;
  uint32_t m_uDeliveredHead = 0;
  uint32_t m_uRecvHead = 0;

  float m_fSyncTime = kNotScheduled;
  float m_fLockTime = kNotScheduled;
  float m_fSyncDelay = 0.25f;
  float m_fLockDelay = 0.25f;
  float m_fLockDeath = 15.0f;
  QebPtr<IXCryptHasher> m_pHasher;
  QebPtr<IXCryptPriKey> m_pPriKey;
  QebPtr<IXCryptPubKey> m_RecvPubKey;
  uint32_t m_uCipherOffset = 0;
  QebPtr<IXCryptSymKey> m_pSendKey;
  QebPtr<IXCryptSymKey> m_pRecvKey;

  ImplPtr<WindowTarg> m_pSbSend;
  uint32_t m_SbSendBase = 0;
  uint32_t m_SbSendSync = 0;
  ImplPtr<WindowTarg> m_SbRecv;
  std::vector<uint8_t> m_SbMessage;
  uint32_t m_SbRecvBase = 0;
  uint32_t m_SbRecvOffs = 0;
  uint32_t m_uSbMessageLength = 0;
  uint32_t m_uSbSendThreshold = 0;

  uint32_t m_uSentPerSecond = 0;
  uint32_t m_uReceivedPerSecond = 0;
  uint32_t m_uSentThisSecond = 0;
  uint32_t m_uReceivedThisSecond = 0;
  float m_fNextStatsTime = 0.0f;

  uint32_t m_uDropped = 0;
  const char* m_pszLastDrop = "";
};

}  // namespace QebPlatform
