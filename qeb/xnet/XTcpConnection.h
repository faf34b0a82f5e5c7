// A non-blocking TCP connection. Received bytes are kept in a circular
// buffer of 8192 bytes; every operation looks at the socket once without
// waiting (at most 1024 bytes are taken from the socket per look, and only
// while the buffer has room, so a slow reader holds the sender back).
//
// Listen binds to the address it is given: developer services pass the
// loopback address. A connection is used from one thread at a time.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xnet/IXConnection.h"
#include "sys/net/SysTcpSocket.h"

class IXDataBuffer;
class XIp4Address;

inline constexpr GUID CLSID_XTcpConnection = {
    0x4FAE79CF, 0x45D0, 0x46AD, {0xBE, 0xB6, 0x32, 0xF6, 0x59, 0xAF, 0xA6, 0xD6}};

class XTcpConnection : public QebObject<IXConnection, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XTcpConnection)
  QEB_BEGIN_INTERFACE_MAP(XTcpConnection)
  QEB_INTERFACE_ENTRY(IID_IXConnection, IXConnection)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXConnection)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXConnection)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kPumpBytes = 1024;
  // How long destruction waits for the peer to close after our close. An
  // owner that serves other peers from the same thread must not wait: it
  // hands the connection to XConnectionCloser instead of releasing it.
  static constexpr int kCloseWaitMs = 5000;

  // A new connection (count 0), made through the class record.
  static XTcpConnection* Create();

  XTcpConnection();
  ~XTcpConnection() override;

  // Not connected: *puRead 0, E_FAIL. Else takes up to uSize received bytes:
  // 0 when all uSize were there, S_FALSE when fewer.
  HRESULT Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) override;
  // One send; a socket error closes the connection (E_FAIL). Bytes the
  // socket cannot take now are not sent (*puWritten tells how many were).
  HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) override;
  HRESULT Seek(int32_t iOffset, uint32_t uOrigin, uint32_t* puPrevious) override;
  HRESULT SetSize(uint32_t uSize) override;
  // Connected: size = received bytes, name = "address:port", kind 2; 0.
  HRESULT Stat(XStreamStats* pStats) override;
  bool QueryFlag() override { return false; }

  HRESULT Connect(IXNetAddress* pAddress) override;
  HRESULT Close() override;
  // Closes the socket at once without waiting for the peer (state closed),
  // so that releasing the connection afterwards does not wait either. For
  // an owner that has already given the peer its time (XConnectionCloser).
  void CloseNow();
  HRESULT Listen(IXNetAddress* pAddress) override;
  HRESULT Accept(IXConnection** ppOut) override;
  int32_t GetState() override;
  HRESULT GetReadRegions(const void** ppFirst, uint32_t* puFirstSize, const void** ppSecond,
                         uint32_t* puSecondSize) override;
  HRESULT Skip(uint32_t uSize, uint32_t* puSkipped) override;
  uint32_t GetAvailable() override;
  bool IsMessageReady(uint32_t* puLength) override;

  // The remote address (after Connect or Accept) or the listening address;
  // null before either.
  XIp4Address* GetAddress() const { return m_pAddress; }
  // The bound port of a listening connection (useful when it asked for 0).
  uint16_t GetLocalPort() const { return m_Socket.LocalPort(); }

 private:
  void Pump();
  void CloseSocket();
  bool SetOwnAddress(IXNetAddress* pAddress, XIp4Address*& rArgument);

  XIp4Address* m_pAddress = nullptr;
  IXDataBuffer* m_pBuffer = nullptr;
  int32_t m_iState = kConnection_Closed;
  sys::SysTcpSocket m_Socket;
};
