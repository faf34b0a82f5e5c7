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
#include "qeb/xbase/QebDefs.h"
#include "sys/net/SysTcpSocket.h"

class BlockingSocket;

class XTelnetConsole : public IXSequentialStream {
 public:
  // The port used when the setting gives none.
  static constexpr uint16_t kDefaultPort = 23;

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

  // IXUnknown
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  // IXSequentialStream: E_NOTIMPL.
  HRESULT Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) override;
  // E_FAIL when no client is connected; otherwise sends the bytes (2-second
  // time-out per wait) and stores the count sent.
  HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) override;

 private:
  void Thread();
  void Serve(BlockingSocket& client);

  std::atomic<uint32_t> m_uRefs{1};
  sys::SysTcpSocket m_Listener;
  uint16_t m_uPort = 0;
  std::atomic<bool> m_bStop{false};
  std::thread m_Thread;
  mutable std::mutex m_ClientLock;
  BlockingSocket* m_pClient = nullptr;
};
