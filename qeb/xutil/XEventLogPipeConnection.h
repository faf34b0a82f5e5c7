// Streams the engine's event log to an external viewer over a local pipe.
//
// The pipe is a Unix-domain stream socket named after the caller's pipe name
// in the user's runtime directory ($XDG_RUNTIME_DIR, else /tmp/qeb-<uid>),
// reachable by this user only. Packets (little-endian):
//   u32 bytes that follow this field, u32 record count, then records:
//   event  u16 id, u16 payload size n, n bytes
//   name   u16 0xFFFF, u8 length L, L bytes (the k-th names event id k; it
//          always comes before the first event record with that id)
// Started only when a setting asks for it (a developer aid).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XEventLog.h"
#include "sys/base/SysTypes.h"
#include "sys/net/SysTcpSocket.h"

inline constexpr GUID CLSID_XEventLogPipeConnection = {
    0xF55A7D95, 0x9CDD, 0x4956, {0xBB, 0xFA, 0xCA, 0x15, 0x0B, 0xD6, 0xEE, 0x84}};
inline constexpr GUID IID_IXEventLogPipeConnection = {
    0x71C1D735, 0xC941, 0x42FC, {0xAF, 0xD0, 0x20, 0xCB, 0x77, 0x69, 0x4B, 0x27}};

class IXEventLogPipeConnection : public IXUnknown {
 public:
  virtual HRESULT Start(const char* pszName, bool bWait) = 0;
  virtual HRESULT Stop() = 0;
  virtual QebClass* GetClass() = 0;
};

class XEventLogPipeConnection : public QebObject<IXEventLogPipeConnection, QEB::OnHeap>,
                                public IXLogEventCallback {
  QEB_DECLARE_CLASS(XEventLogPipeConnection)
  QEB_BEGIN_INTERFACE_MAP(XEventLogPipeConnection)
  QEB_INTERFACE_ENTRY(IID_IXEventLogPipeConnection, IXEventLogPipeConnection)
  QEB_END_INTERFACE_MAP()

 public:
  // A new connection (count 0), made through the class record.
  static XEventLogPipeConnection* Create();

  static constexpr uint32_t kHeaderBytes = 8;
  static constexpr uint16_t kNameRecordId = 0xFFFF;

  // Reads "QEB.EventLog.Pipe.MaxSendInterval" (ms, 1000),
  // "QEB.EventLog.Pipe.MaxPacketSize" (records, 100) and
  // "QEB.EventLog.Pipe.BufferSize" (bytes, 51200).
  XEventLogPipeConnection();
  ~XEventLogPipeConnection() override;

  // The local path of a pipe name ("" when the name is not a plain name).
  static std::string PipePath(const char* pszName);

  // Makes the pipe and becomes the event log's receiver. 0; 1 (S_FALSE) when
  // the pipe cannot be made. With bWait the first event waits up to 20 s for
  // the viewer; otherwise events before it connects are dropped.
  HRESULT Start(const char* pszName, bool bWait) override;
  // Sends what is pending, closes the pipe and leaves the event log. 0; 1
  // when there is no pipe.
  HRESULT Stop() override;

  // IXLogEventCallback
  void OnEvent(uint16_t uToken, const void* pData, uint32_t uLength) override;

  bool IsConnected() const { return m_Client.IsOpen(); }
  const std::string& GetPath() const { return m_sPath; }
  uint32_t GetMaxSendInterval() const { return m_uMaxSendInterval; }
  uint32_t GetMaxPacketSize() const { return m_uMaxPacketSize; }
  uint32_t GetBufferSize() const { return m_uBufferSize; }
  void SetLimits(uint32_t uMaxSendInterval, uint32_t uMaxPacketSize, uint32_t uBufferSize);

 private:
  bool TryConnect();
  bool Fits(uint32_t uBytes) const;
  void Append(const void* pData, uint32_t uSize);
  void SendIfDue();
  void SendPacket();

  std::string m_sPath;
  sys::SysTcpSocket m_Listener;
  sys::SysTcpSocket m_Client;
  bool m_bWait = false;
  uint32_t m_uMaxSendInterval = 1000;
  uint32_t m_uMaxPacketSize = 100;
  uint32_t m_uBufferSize = 51200;
  std::vector<uint8_t> m_Buffer;
  uint32_t m_uUsed = kHeaderBytes;
  uint32_t m_uRecords = 0;
  uint32_t m_uNamesSent = 0;
  uint64_t m_uLastSend = 0;
};
