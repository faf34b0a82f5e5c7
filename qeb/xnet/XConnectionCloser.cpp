/*
 * Hand closes our side and queues the connection with a deadline. Run, on the closer's own thread,
 * moves the queue into a private list and polls it until a peer has closed or its deadline has
 * passed, and Finish then releases the connection. m_Lock guards the queue, the pending count and
 * the stop flag; the private list belongs to the thread and needs no lock.
 */
#include "qeb/xnet/XConnectionCloser.h"

#include <chrono>

#include "qeb/xnet/IXConnection.h"
#include "qeb/xnet/XTcpConnection.h"
#include "sys/base/SysClock.h"
#include "sys/base/SysThread.h"

namespace {

int64_t CloserNowMs() { return sys::ClockTicks() / (sys::kClockFrequency / 1000); }

}  // namespace

XConnectionCloser& XConnectionCloser::GetInstance() {
  static XConnectionCloser s_closer(XTcpConnection::kCloseWaitMs);
  return s_closer;
}

XConnectionCloser::XConnectionCloser(int iWaitMs) : m_iWaitMs(iWaitMs < 0 ? 0 : iWaitMs) {}

XConnectionCloser::~XConnectionCloser() {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    // Set under the lock so that the thread cannot miss it between testing its wait condition and
    // falling asleep.
    m_bStop = true;
  }
  m_Wake.notify_all();
  if (m_Thread.joinable()) m_Thread.join();
}

void XConnectionCloser::Hand(IXConnection* pConnection) {
  if (!pConnection) return;
  // Our side ends now, whatever the closer's thread is doing.
  pConnection->Close();
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_bStop && StartThreadLocked()) {
      m_Incoming.push_back({pConnection, CloserNowMs() + m_iWaitMs});
      ++m_uPending;
      m_Wake.notify_all();
      return;
    }
  }
  // Reached when the closer is stopping or has no thread. The release stays outside m_Lock because
  // it may block.
  pConnection->Release();
}

// Needs m_Lock held, so that two callers of Hand cannot both start a thread.
bool XConnectionCloser::StartThreadLocked() {
  if (m_Thread.joinable()) return true;
  try {
    m_Thread = std::thread([this] { Run(); });
  } catch (...) {
    return false;
  }
  return true;
}

bool XConnectionCloser::Drain(int iTimeoutMs) {
  std::unique_lock<std::mutex> lock(m_Lock);
  return m_Idle.wait_for(lock, std::chrono::milliseconds(iTimeoutMs < 0 ? 0 : iTimeoutMs),
                         [this] { return m_uPending == 0; });
}

uint32_t XConnectionCloser::GetPendingCount() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_uPending;
}

void XConnectionCloser::Finish(IXConnection* pConnection, bool bTimedOut) {
  // A peer that let its time pass is cut off without a further wait; the
  // release then finds the connection closed.
  if (bTimedOut && pConnection->GetClass() && pConnection->GetClass()->IsKindOf(&XTcpConnection::c_class))
    static_cast<XTcpConnection*>(pConnection)->CloseNow();
  pConnection->Release();
}

void XConnectionCloser::Run() {
  sys::SetCurrentThreadName("QEB Closer");
  std::vector<Held> held;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m_Lock);
      // With nothing held the thread sleeps until a connection or the stop arrives. The timed wait
      // leaves m_bStop out of its condition: once set, it would end each wait at once and turn the
      // polling into a busy loop.
      if (held.empty())
        m_Wake.wait(lock, [this] { return m_bStop || !m_Incoming.empty(); });
      else
        m_Wake.wait_for(lock, std::chrono::milliseconds(kLookIntervalMs),
                        [this] { return !m_Incoming.empty(); });
      held.insert(held.end(), m_Incoming.begin(), m_Incoming.end());
      m_Incoming.clear();
      // Stop takes effect only when nothing is held, so connections queued earlier are still
      // released.
      if (held.empty() && m_bStop) return;
    }
    // Look at each connection once; keep those whose peer is still there.
    const int64_t now = CloserNowMs();
    uint32_t uReleased = 0;
    size_t kept = 0;
    for (Held& h : held) {
      const bool bOpen = h.pConnection->GetState() == kConnection_Closing;
      if (bOpen && now < h.iDeadlineMs) {
        held[kept++] = h;
        continue;
      }
      // bOpen still true here means the deadline has passed.
      Finish(h.pConnection, bOpen);
      ++uReleased;
    }
    held.resize(kept);
    if (uReleased != 0) {
      std::lock_guard<std::mutex> lock(m_Lock);
      // Lowered only after the releases, so a successful Drain means they are done.
      m_uPending -= uReleased;
      if (m_uPending == 0) m_Idle.notify_all();
    }
  }
}
