// The development HTTP server: lets a browser look at the engine's published
// pages (rendered by a publisher) or the files of a web folder.
//
// A developer aid without a login: it starts only when the "QEB.HttpServer"
// settings ask for it (at construction, or by a caller that read them), and
// it listens on the loopback address only. One
// root thread accepts; each connection gets a thread of its own and one
// request (HTTP/1.0), up to kMaxClientThreads at once (beyond them a
// connection is answered "503 Service Unavailable" and closed). Request
// paths can never leave the web root, neither by ".." nor by a symlink, and
// only regular files are served. Every error is answered with a status line.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "sys/base/SysTypes.h"
#include "sys/net/SysTcpSocket.h"

class IXPublisher;
class IXSequentialStream;

inline constexpr GUID CLSID_XHttpServer = {
    0xEE4396E3, 0xA8DB, 0x4276, {0xAF, 0x6E, 0x64, 0x65, 0x5E, 0x9A, 0x23, 0xC7}};
inline constexpr GUID IID_IXHttpServer = {
    0xD84928C9, 0x4D1B, 0x498B, {0xA3, 0xFC, 0xFD, 0x60, 0x89, 0xD0, 0x33, 0xDD}};

class IXHttpServer : public IXTypedObject {
 public:
  virtual HRESULT Start(uint16_t uPort, const char* pszWebRoot) = 0;
  virtual HRESULT GetServerInfo(uint16_t* puPort, char* pBuffer, uint32_t uSize) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT SetPublisher(IXPublisher* pPublisher) = 0;
  virtual IXPublisher* GetPublisher() = 0;
};

// One server per process: the class record hands out the one instance and
// registers it with the root object manager. The class's own publisher
// serves the statistics page ("/index.html") of that instance.
class XHttpServer : public QebObject<IXHttpServer, QEB::OnHeap>, public QebSingleton<XHttpServer> {
  QEB_DECLARE_SINGLETON_CLASS(XHttpServer)
  QEB_BEGIN_INTERFACE_MAP(XHttpServer)
  QEB_INTERFACE_ENTRY(IID_IXHttpServer, IXHttpServer)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXHttpServer)
  QEB_END_INTERFACE_MAP()

 public:
  // The port used when a caller passes 0 and the setting gives none.
  static constexpr uint16_t kDefaultPort = 80;
  // Connections served at once, each on its own thread.
  static constexpr uint32_t kMaxClientThreads = 16;

  // Takes the root publisher (by its class id, when that class is known)
  // and starts the server when the "QEB.HttpServer" settings ask for it
  // (XDevServiceStartHttpServer, default web root). A second server is
  // reported ("c_pInstance == 0").
  XHttpServer();
  ~XHttpServer() override;
  XHttpServer(const XHttpServer&) = delete;
  XHttpServer& operator=(const XHttpServer&) = delete;

  // The server whose statistics the class page shows (the first one made
  // and still alive), or null.
  static XHttpServer* GetInstance() { return c_pInstance.load(); }

  // Listens on 127.0.0.1:uPort (0 = any free port, see GetPort) and starts
  // the root thread. The web root is the given folder, or "/WebPages" when
  // none is given (a trailing '/' is not needed). Gives the machine's name
  // to the root object manager. E_FAIL when already started, the web root
  // is longer than 255 characters or the port cannot be bound.
  HRESULT Start(uint16_t uPort, const char* pszWebRoot) override;
  // Stops accepting, waits for the client threads and the root thread and
  // clears the root object manager's host name. 0.
  HRESULT Stop() override;
  bool IsStarted() const { return m_RootThread.joinable(); }

  // The web root formed as "%s/www/" from the environment variable "QEB",
  // or "" when it is unset or the result is longer than 63 characters
  // (reported: "n != -1").
  static std::string DefaultWebRoot();

  // Stores the port; E_FAIL when the web root does not fit in uSize - 1
  // characters, else copies it and returns 0.
  HRESULT GetServerInfo(uint16_t* puPort, char* pBuffer, uint32_t uSize) override;
  uint16_t GetPort() const { return m_uPort; }

  // Takes a reference to the page renderer, releasing the old one.
  HRESULT SetPublisher(IXPublisher* pPublisher) override;
  // Without a reference.
  IXPublisher* GetPublisher() override { return m_pPublisher; }

  uint32_t GetRequestCount() const { return m_uRequests.load(); }
  uint32_t GetBytesSent() const { return m_uBytesSent.load(); }
  uint32_t GetBytesReceived() const { return m_uBytesReceived.load(); }
  // Connections answered "busy" because kMaxClientThreads were being served.
  uint32_t GetBusyAnswerCount() const { return m_uBusyAnswers.load(); }

  // The server's own statistics page: for "/index.html" writes the heading
  // and table of the counters of pServer (or "No statistics available" when
  // null) and returns 0; any other path E_FAIL.
  static HRESULT PublishStatistics(const XHttpServer* pServer, const char* pszPath, IXSequentialStream* pOut);
  // The class publisher's page: PublishStatistics of GetInstance().
  static HRESULT PublishClassPage(const char* pszPath, IXSequentialStream* pOut);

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
  std::atomic<uint32_t> m_uBusyAnswers{0};

  static inline std::atomic<XHttpServer*> c_pInstance{nullptr};
};
