#include "qeb/xutil/XHttpServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qeb/stream/IXStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/IXPublisher.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XString.h"
#include "qeb/xctr/XRootPublisher.h"
#include "qeb/xutil/XDevServiceSettings.h"
#include "qeb/xutil/XHttpRequest.h"
#include "qeb/xutil/XUtilUnit.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysFileAccess.h"
#include "sys/base/SysThread.h"
#include "sys/net/SysNetAddress.h"

static const QebClassInfo s_XHttpServerInfo = {
    "XHttpServer", 0, sizeof(XHttpServer), &CLSID_XHttpServer, &g_XUtilUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XHttpServer::c_class(&s_XHttpServerInfo, &XHttpServer::c_class,
                                       &QebSingleton<XHttpServer>::CreateSingleton, kCategorySingleton,
                                       nullptr);

namespace {

// Every wait is cut into slices so that Stop is seen quickly.
constexpr int kHttpSliceMs = 100;
// A client has this long to deliver its request.
constexpr int kRequestTimeoutMs = 5000;
// Per send, this long for room in the socket.
constexpr int kHttpSendTimeoutMs = 2000;
constexpr int kGlobalMutexTimeoutMs = 20000;
constexpr size_t kPieceBytes = 1024;
// Web root plus URL never grows beyond this.
constexpr size_t kMaxPathLength = 4096;
// A file served whole is never larger than this.
constexpr uint64_t kMaxServedFileBytes = 64ull * 1024ull * 1024ull;
// The root thread's answer to a connection beyond the thread cap may wait
// only this long: accepting must go on.
constexpr int kBusySendTimeoutMs = 100;

bool HasBlankLine(const char* p, size_t n) {
  for (size_t i = 0; i + 1 < n; ++i) {
    if (p[i] == '\n' && p[i + 1] == '\n') return true;
    if (i + 3 < n && p[i] == '\r' && p[i + 1] == '\n' && p[i + 2] == '\r' && p[i + 3] == '\n') return true;
  }
  return false;
}

}  // namespace

XHttpServer::XHttpServer() {
  XHttpServer* pExpected = nullptr;
  // A second server is reported; the first stays the one the class page shows.
  if (!c_pInstance.compare_exchange_strong(pExpected, this))
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "c_pInstance == 0");
  // The root publisher renders the pages; without it GET answers empty pages
  // (or files when a publisher is set later).
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) {
    if (IXUnknown* pRoot = pQebmo->GetObject(CLSID_XRootPublisher)) {
      IXPublisher* pPublisher = nullptr;
      if (SysSucceeded(pRoot->QueryInterface(IID_IXPublisher, reinterpret_cast<void**>(&pPublisher))) &&
          pPublisher) {
        SetPublisher(pPublisher);
        pPublisher->Release();
      }
    }
  }
  c_class.SetPublisherCallback(&XHttpServer::PublishClassPage);
  XDevServiceStartHttpServer(*this, nullptr);
}

XHttpServer::~XHttpServer() {
  Stop();
  XHttpServer* pExpected = this;
  c_pInstance.compare_exchange_strong(pExpected, nullptr);
  SetPublisher(nullptr);
}

HRESULT XHttpServer::PublishClassPage(const char* pszPath, IXSequentialStream* pOut) {
  return PublishStatistics(c_pInstance.load(), pszPath, pOut);
}

HRESULT XHttpServer::Start(uint16_t uPort, const char* pszWebRoot) {
  if (IsStarted()) return E_FAIL;
  m_sWebRoot = (pszWebRoot && *pszWebRoot) ? pszWebRoot : "/WebPages";
  while (m_sWebRoot.size() > 1 && m_sWebRoot.back() == '/') m_sWebRoot.pop_back();
  if (m_sWebRoot.size() > 255) return E_FAIL;
  if (!m_Listener.Listen(uPort, 0)) return E_FAIL;
  m_uPort = m_Listener.LocalPort();
  m_bStop = false;
  try {
    m_RootThread = std::thread([this] { RootThread(); });
  } catch (...) {
    m_Listener.Close();
    return E_FAIL;
  }
  if (Qebmo* pQebmo = Qebmo::GetInstance()) pQebmo->SetHostName(XString(sys::SysLocalHostName().c_str()));
  return S_OK;
}

HRESULT XHttpServer::Stop() {
  if (!IsStarted()) return S_OK;
  m_bStop = true;
  m_Listener.Shutdown();
  m_RootThread.join();
  m_Listener.Close();
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->SetHostName(XString(""));
  return S_OK;
}

std::string XHttpServer::DefaultWebRoot() {
  const char* pszQeb = std::getenv("QEB");
  if (!pszQeb) return std::string();
  std::string root = std::string(pszQeb) + "/www/";
  if (root.size() > 63) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "n != -1");
    return std::string();
  }
  return root;
}

HRESULT XHttpServer::GetServerInfo(uint16_t* puPort, char* pBuffer, uint32_t uSize) {
  if (puPort) *puPort = m_uPort;
  if (!pBuffer || uSize == 0 || m_sWebRoot.size() > uSize - 1) return E_FAIL;
  std::memcpy(pBuffer, m_sWebRoot.c_str(), m_sWebRoot.size() + 1);
  return S_OK;
}

HRESULT XHttpServer::SetPublisher(IXPublisher* pPublisher) {
  std::lock_guard<std::mutex> lock(m_PublisherLock);
  if (pPublisher) pPublisher->AddRef();
  if (m_pPublisher) m_pPublisher->Release();
  m_pPublisher = pPublisher;
  return S_OK;
}

void XHttpServer::RootThread() {
  sys::SetCurrentThreadName("QEB HTTP root thread");
  while (!m_bStop) {
    sys::SysTcpSocket client;
    sys::SysNetResult r = m_Listener.Accept(client, kHttpSliceMs);
    if (r == sys::SysNetResult::kTimeout) continue;
    if (r != sys::SysNetResult::kOk) break;
    {
      std::unique_lock<std::mutex> lock(m_ActiveLock);
      // Beyond the cap a connection gets "busy" at once instead of a thread:
      // a flood of idle connections cannot make the process run out of them.
      if (m_uActiveClients >= kMaxClientThreads) {
        lock.unlock();
        m_uBusyAnswers.fetch_add(1);
        const std::string busy = XHttpStatusPage(kHttpStatusServiceUnavailable);
        client.SendAll(busy.data(), busy.size(), kBusySendTimeoutMs);
        client.Close();
        continue;
      }
      ++m_uActiveClients;
    }
    try {
      std::thread(&XHttpServer::ClientThread, this, std::move(client)).detach();
    } catch (...) {
      // "Couldn't start client thread": the connection is dropped.
      std::lock_guard<std::mutex> lock(m_ActiveLock);
      if (--m_uActiveClients == 0) m_AllClientsDone.notify_all();
    }
  }
  // Client threads watch the stop flag between their bounded waits, so
  // they all end; the server must outlive every one of them.
  std::unique_lock<std::mutex> lock(m_ActiveLock);
  m_AllClientsDone.wait(lock, [this] { return m_uActiveClients == 0; });
}

void XHttpServer::ClientThread(sys::SysTcpSocket socket) {
  HandleRequest(socket);
  socket.Close();
  std::lock_guard<std::mutex> lock(m_ActiveLock);
  if (--m_uActiveClients == 0) m_AllClientsDone.notify_all();
}

bool XHttpServer::SendText(sys::SysTcpSocket& socket, const std::string& text) {
  return socket.SendAll(text.data(), text.size(), kHttpSendTimeoutMs) == sys::SysNetResult::kOk;
}

void XHttpServer::HandleRequest(sys::SysTcpSocket& socket) {
  // The request is read into a bounded, zeroed buffer until its blank line,
  // the buffer is full, the peer stops sending or the time is up.
  char buffer[kHttpMaxRequestBytes + 1] = {};
  size_t used = 0;
  int waited = 0;
  while (!m_bStop && used < kHttpMaxRequestBytes && !HasBlankLine(buffer, used)) {
    size_t got = 0;
    sys::SysNetResult r = socket.Receive(buffer + used, kHttpMaxRequestBytes - used, kHttpSliceMs, &got);
    if (r == sys::SysNetResult::kTimeout) {
      waited += kHttpSliceMs;
      if (waited >= kRequestTimeoutMs) break;
      continue;
    }
    if (r != sys::SysNetResult::kOk) break;
    used += got;
  }
  if (m_bStop || used == 0) return;

  m_uRequests.fetch_add(1);
  m_uBytesReceived.fetch_add(static_cast<uint32_t>(used));

  XHttpRequest request;
  int32_t status = XHttpParseRequest(buffer, used, &request);
  if (status >= 0) {
    SendText(socket, XHttpStatusPage(status));
    return;
  }
  if (request.iMethod == kHttpMethodPost) {
    ServeFile(socket, "/home.html");
    return;
  }

  IXPublisher* pPublisher = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_PublisherLock);
    pPublisher = m_pPublisher;
    if (pPublisher) pPublisher->AddRef();
  }
  if (SysFailed(QebAcquireGlobalMutex(kGlobalMutexTimeoutMs))) {
    if (pPublisher) pPublisher->Release();
    SendText(socket, "HTTP/1.0 500 Server Error\r\n\r\nFailed to acquire QEB global mutex.");
    return;
  }
  std::string body;
  bool bRendered = true;
  bool bReadFailed = false;
  if (pPublisher) {
    IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
    HRESULT hr = E_FAIL;
    if (pStream) {
      try {
        hr = pPublisher->Publish(request.sUrl.c_str(), pStream);
      } catch (...) {
        hr = E_FAIL;
      }
    }
    if (SysFailed(hr)) {
      bRendered = false;
    } else {
      pStream->Seek(0, 0, nullptr);
      char piece[kPieceBytes];
      for (;;) {
        uint32_t got = 0;
        if (SysFailed(pStream->Read(piece, sizeof(piece), &got))) {
          bReadFailed = true;
          break;
        }
        if (got == 0) break;
        body.append(piece, got);
      }
    }
    if (pStream) pStream->Release();
    pPublisher->Release();
  }
  QebReleaseGlobalMutex();

  if (!bRendered) {
    ServeFile(socket, request.sUrl);
    return;
  }
  if (bReadFailed) {
    SendText(socket, XHttpStatusPage(kHttpStatusServerError));
    return;
  }
  if (!SendText(socket, "HTTP/1.0 200 OK\r\nPragma: no-cache\r\n\r\n")) return;
  if (SendText(socket, body)) m_uBytesSent.fetch_add(static_cast<uint32_t>(body.size()));
}

void XHttpServer::ServeFile(sys::SysTcpSocket& socket, const std::string& url) {
  const std::string path = m_sWebRoot + url;
  // Only regular files inside the web root, symlinks resolved: a link below
  // the root that points out of it is not followed.
  std::string strReal;
  sys::DataFileError eError = sys::DataFileError::kNone;
  std::FILE* pFile = nullptr;
  if (path.size() <= kMaxPathLength && sys::ResolveInsideRoot(m_sWebRoot.c_str(), path.c_str(), strReal))
    pFile = sys::OpenDataFileForRead(strReal.c_str(), kMaxServedFileBytes, eError);
  long lSize = -1;
  if (pFile != nullptr && std::fseek(pFile, 0, SEEK_END) == 0) {
    lSize = std::ftell(pFile);
    std::rewind(pFile);
  }
  if (pFile == nullptr || lSize < 0) {
    if (pFile != nullptr) std::fclose(pFile);
    SendText(socket, XHttpStatusPage(kHttpStatusNotFound));
    return;
  }
  char header[256];
  std::snprintf(header, sizeof(header),
                "HTTP/1.0 200 OK\r\nExpires: Sun, 06 Nov 1994 08:49:37 GMT\r\nMIME-Version: 1.0\r\n"
                "Content-Type: %s\r\nContent-length:%lld\r\n\r\n",
                "text/html", static_cast<long long>(lSize));
  if (SendText(socket, header)) {
    char piece[kPieceBytes];
    while (!m_bStop) {
      size_t got = std::fread(piece, 1, sizeof(piece), pFile);
      if (got > 0) {
        if (socket.SendAll(piece, got, kHttpSendTimeoutMs) != sys::SysNetResult::kOk) break;
        m_uBytesSent.fetch_add(static_cast<uint32_t>(got));
      }
      // The header promised the length: a read error ends the connection
      // short of it, which the client sees.
      if (got < sizeof(piece)) break;
    }
  }
  std::fclose(pFile);
}

HRESULT XHttpServer::PublishStatistics(const XHttpServer* pServer, const char* pszPath,
                                       IXSequentialStream* pOut) {
  if (!pszPath || !pOut || std::strcmp(pszPath, "/index.html") != 0) return E_FAIL;
  std::string page = "<H1>HTTP Server Statistics</H1>";
  if (pServer) {
    page += "<table>";
    page += "<tr><td># requests<td>" + std::to_string(pServer->GetRequestCount());
    page += "<tr><td>Bytes sent<td>" + std::to_string(pServer->GetBytesSent());
    page += "<tr><td>Bytes recvd<td>" + std::to_string(pServer->GetBytesReceived());
    page += "</table>";
  } else {
    page += "No statistics available\r\n";
  }
  return pOut->Write(page.data(), static_cast<uint32_t>(page.size()), nullptr);
}
