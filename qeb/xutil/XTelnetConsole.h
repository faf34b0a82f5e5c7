// A telnet console that mirrors text written to it to one telnet client.
//
// A developer aid without a login: started only when a setting asks for it,
// and it listens on the loopback address only. The client sees the banner
// "QEB Telnet Server V0.0.1" and a ">" prompt; a line that begins with "exit"
// ends its session and the next client is accepted.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebObject.h"
#include "sys/net/SysTcpSocket.h"

class BlockingSocket;

inline constexpr GUID CLSID_XTelnetConsole = {
    0x95F2E463, 0xD1C5, 0x47E4, {0xA4, 0x45, 0xB7, 0x40, 0x28, 0x07, 0xD9, 0x4C}};

class XTelnetConsole : public QebObject<IXSequentialStream, QEB::OnHeap> {
  QEB_BEGIN_INTERFACE_MAP(XTelnetConsole)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXSequentialStream)
  QEB_END_INTERFACE_MAP()

 public:
  static QebClass c_class;
  QebClass* GetClass() { return &c_class; }

  // The port used when the setting gives none.
  static constexpr uint16_t kDefaultPort = 23;

  // A new console (count 0), made through the class record.
  static XTelnetConsole* Create();

  XTelnetConsole();
  ~XTelnetConsole() override;

  // Listens on 127.0.0.1:uPort (0 = a free port, see GetPort) and starts the
  // console's thread. E_FAIL when the port cannot be bound or the thread
  // cannot start (or the console is already started).
  HRESULT Start(uint16_t uPort);
  // Ends the session and the thread (used by the destructor).
  void Stop();
  uint16_t GetPort() const { return m_uPort; }
  bool HasClient() const;

  // IXSequentialStream: E_NOTIMPL.
  HRESULT Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) override;
  // E_FAIL when no client is connected; otherwise sends the bytes (2-second
  // time-out per wait) and stores the count sent.
  HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) override;

 private:
  void Thread();
  void Serve(BlockingSocket& client);

  sys::SysTcpSocket m_Listener;
  uint16_t m_uPort = 0;
  std::atomic<bool> m_bStop{false};
  std::thread m_Thread;
  mutable std::mutex m_ClientLock;
  BlockingSocket* m_pClient = nullptr;
};
