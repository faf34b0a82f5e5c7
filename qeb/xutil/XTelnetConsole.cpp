/*
 * Serves one telnet client at a time on a thread of its own, while other threads send it text
 * through Write. The two sides meet in m_pClient, which points to a socket on the console thread's
 * stack and is valid only under m_ClientLock.
 */
#include "qeb/xutil/XTelnetConsole.h"

#include <cstring>

#include "qeb/xutil/BlockingSocket.h"
#include "qeb/xutil/XUtilUnit.h"
#include "sys/base/SysThread.h"

static const QebClassInfo s_XTelnetConsoleInfo = {
    "XTelnetConsole", 0,      sizeof(XTelnetConsole), &CLSID_XTelnetConsole, &g_XUtilUnit, 0, 0, 0,
    nullptr,          nullptr};
QebClass XTelnetConsole::c_class(&s_XTelnetConsoleInfo, &XTelnetConsole::c_class,
                                 &QebCreateTracked<XTelnetConsole>, kCategoryObject, nullptr);

namespace {
constexpr int kTelnetSliceMs = 100;
constexpr int kPromptTimeoutSeconds = 10;
constexpr int kLineTimeoutSeconds = 1000;
constexpr int kWriteTimeoutSeconds = 2;
constexpr size_t kLineBufferSize = 100;
const char kBanner[] = "QEB Telnet Server V0.0.1\r\n\r\n\r\n";
}  // namespace

XTelnetConsole* XTelnetConsole::Create() {
  IXUnknown* pUnknown = c_class.CreateInstance();
  return pUnknown ? static_cast<XTelnetConsole*>(static_cast<IXSequentialStream*>(pUnknown)) : nullptr;
}

XTelnetConsole::XTelnetConsole() = default;

XTelnetConsole::~XTelnetConsole() { Stop(); }

HRESULT XTelnetConsole::Start(uint16_t uPort) {
  if (m_Thread.joinable()) return E_FAIL;
  if (!m_Listener.Listen(uPort, 5)) return E_FAIL;
  // Read back from the socket, so that a request for port 0 yields the port really bound.
  m_uPort = m_Listener.LocalPort();
  // Stop leaves the flag set; without this a restarted thread would end at once.
  m_bStop = false;
  try {
    m_Thread = std::thread([this] { Thread(); });
  } catch (...) {
    m_Listener.Close();
    return E_FAIL;
  }
  return S_OK;
}

// The flag ends the accept loop and, as the client's cancel flag, the session. The listener is
// closed only after the join, when the thread no longer uses it.
void XTelnetConsole::Stop() {
  if (!m_Thread.joinable()) return;
  m_bStop = true;
  m_Listener.Shutdown();
  m_Thread.join();
  m_Listener.Close();
}

bool XTelnetConsole::HasClient() const {
  std::lock_guard<std::mutex> lock(m_ClientLock);
  return m_pClient != nullptr;
}

HRESULT XTelnetConsole::Read(void*, uint32_t, uint32_t* puRead) {
  if (puRead) *puRead = 0;
  return E_NOTIMPL;
}

HRESULT XTelnetConsole::Write(const void* pData, uint32_t uSize, uint32_t* puWritten) {
  if (puWritten) *puWritten = 0;
  // Held for the whole send, so that Serve cannot drop the client meanwhile and texts from several
  // threads do not mix.
  std::lock_guard<std::mutex> lock(m_ClientLock);
  if (!m_pClient) return E_FAIL;
  try {
    m_pClient->Write(static_cast<const char*>(pData), uSize, kWriteTimeoutSeconds);
  } catch (const XBlockingSocketException&) {
    // The session thread sees the broken connection and drops it.
    return E_FAIL;
  }
  if (puWritten) *puWritten = uSize;
  return S_OK;
}

void XTelnetConsole::Thread() {
  sys::SetCurrentThreadName("QEB Telnet");
  while (!m_bStop) {
    sys::SysTcpSocket accepted;
    sys::SysNetResult r = m_Listener.Accept(accepted, kTelnetSliceMs);
    // The short accept slices let the loop look at m_bStop about ten times a second.
    if (r == sys::SysNetResult::kTimeout) continue;
    if (r != sys::SysNetResult::kOk) break;
    BlockingSocket client(std::move(accepted));
    client.SetCancelFlag(&m_bStop);
    Serve(client);
  }
}

void XTelnetConsole::Serve(BlockingSocket& client) {
  {
    std::lock_guard<std::mutex> lock(m_ClientLock);
    m_pClient = &client;
  }
  try {
    {
      std::lock_guard<std::mutex> lock(m_ClientLock);
      client.Write(kBanner, sizeof(kBanner) - 1, kPromptTimeoutSeconds);
    }
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(m_ClientLock);
        client.Write(">", 1, kPromptTimeoutSeconds);
      }
      char line[kLineBufferSize];
      // Read without the lock; otherwise Write would be blocked for as long as the client types
      // nothing.
      client.ReadLine(line, sizeof(line), kLineTimeoutSeconds);
      // Only the first four characters count: "exit now" ends the session, "EXIT" does not.
      if (std::strncmp(line, "exit", 4) == 0) break;
    }
  } catch (const XBlockingSocketException&) {
    // A broken or silent connection ends the session.
  }
  // Reached after "exit" and after a socket exception alike; unwinding has already released the
  // inner locks. The pointer is cleared before the client object goes away in Thread.
  std::lock_guard<std::mutex> lock(m_ClientLock);
  m_pClient = nullptr;
  client.Close();
}
