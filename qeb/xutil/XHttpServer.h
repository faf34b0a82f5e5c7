// The development HTTP server: lets a browser look at the engine's published
// pages (rendered by a publisher) or the files of a web folder.
//
// A developer aid without a login: it is started only by code that read a
// setting asking for it, and it listens on the loopback address only. One
// root thread accepts; each connection gets a thread of its own and one
// request (HTTP/1.0). Request paths can never leave the web root.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "sys/base/SysTypes.h"
#include "sys/net/SysTcpSocket.h"

class IXPublisher;
class IXSequentialStream;

class XHttpServer {
 public:
  // The port used when a caller passes 0 and the setting gives none.
  static constexpr uint16_t kDefaultPort = 80;

  XHttpServer();
  ~XHttpServer();
  XHttpServer(const XHttpServer&) = delete;
  XHttpServer& operator=(const XHttpServer&) = delete;

  // Listens on 127.0.0.1:uPort (0 = any free port, see GetPort) and starts
  // the root thread. The web root is the given folder, or "/WebPages" when
  // none is given (a trailing '/' is not needed). E_FAIL when already
  // started or the port cannot be bound.
  HRESULT Start(uint16_t uPort, const char* pszWebRoot);
  // Stops accepting, waits for the client threads and the root thread. 0.
  HRESULT Stop();
  bool IsStarted() const { return m_RootThread.joinable(); }

  // The web root formed as "%s/www/" from the environment variable "QEB",
  // or "" when it is unset or the result is longer than 63 characters.
  static std::string DefaultWebRoot();

  // Stores the port; E_FAIL when the web root does not fit in uSize - 1
  // characters, else copies it and returns 0.
  HRESULT GetServerInfo(uint16_t* puPort, char* pBuffer, uint32_t uSize) const;
  uint16_t GetPort() const { return m_uPort; }

  // Takes a reference to the page renderer, releasing the old one.
  void SetPublisher(IXPublisher* pPublisher);
  IXPublisher* GetPublisher() const { return m_pPublisher; }

  uint32_t GetRequestCount() const { return m_uRequests.load(); }
  uint32_t GetBytesSent() const { return m_uBytesSent.load(); }
  uint32_t GetBytesReceived() const { return m_uBytesReceived.load(); }

  // The server's own statistics page: for "/index.html" writes the heading
  // and table of the counters of pServer (or "No statistics available" when
  // null) and returns 0; any other path E_FAIL.
  static HRESULT PublishStatistics(const XHttpServer* pServer, const char* pszPath, IXSequentialStream* pOut);

 private:
  void RootThread();
  void ClientThread(sys::SysTcpSocket socket);
  void HandleRequest(sys::SysTcpSocket& socket);
  void ServeFile(sys::SysTcpSocket& socket, const std::string& url);
  bool SendText(sys::SysTcpSocket& socket, const std::string& text);

  IXPublisher* m_pPublisher = nullptr;
  std::mutex m_PublisherLock;
  std::string m_sWebRoot;
  uint16_t m_uPort = 0;
  sys::SysTcpSocket m_Listener;
  std::atomic<bool> m_bStop{false};
  std::thread m_RootThread;

  std::mutex m_ActiveLock;
  std::condition_variable m_AllClientsDone;
  uint32_t m_uActiveClients = 0;

  std::atomic<uint32_t> m_uRequests{0};
  std::atomic<uint32_t> m_uBytesSent{0};
  std::atomic<uint32_t> m_uBytesReceived{0};
};
