// XConnectionCloser: ends connections gracefully away from the caller's
// thread.
//
// Releasing a connection waits (up to XTcpConnection::kCloseWaitMs) for the
// peer to close its end after ours, so that the last bytes we sent reach it
// instead of being cut off by a reset. A server that serves many clients
// from one polling thread cannot stop for that wait: it hands the connection
// here. Hand closes our side at once (the peer sees the end of the stream
// immediately); the closer's own thread then watches every handed
// connection together, never waiting on one of them, and releases each as
// soon as its peer has closed, or once its time is up (the socket is then
// closed without further waiting).
//
// One process-wide instance (GetInstance); its thread starts with the first
// connection handed to it. A connection handed here is never touched by its
// former owner again.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class IXConnection;

class XConnectionCloser {
 public:
  // How often the closer looks at the connections it holds.
  static constexpr int kLookIntervalMs = 10;

  // The process-wide closer.
  static XConnectionCloser& GetInstance();

  // iWaitMs: how long a peer is given to close its end after ours.
  explicit XConnectionCloser(int iWaitMs);
  // Gives the connections still held the rest of their time, then stops.
  ~XConnectionCloser();
  XConnectionCloser(const XConnectionCloser&) = delete;
  XConnectionCloser& operator=(const XConnectionCloser&) = delete;

  // Takes over one reference of the caller's and closes our side of the
  // connection. Null is ignored. Should the closer's thread be unavailable,
  // the connection is released here (which may wait).
  void Hand(IXConnection* pConnection);

  // Waits until every connection handed so far has been released, at most
  // iTimeoutMs. True when none is left.
  bool Drain(int iTimeoutMs);

  // Connections handed and not released yet.
  uint32_t GetPendingCount() const;

 private:
  struct Held {
    IXConnection* pConnection;
    int64_t iDeadlineMs;
  };

  void Run();
  bool StartThreadLocked();
  static void Finish(IXConnection* pConnection, bool bTimedOut);

  const int m_iWaitMs;
  mutable std::mutex m_Lock;
  std::condition_variable m_Wake;  // a connection was handed, or stop
  std::condition_variable m_Idle;  // nothing is held any more
  std::vector<Held> m_Incoming;    // handed, not yet taken by the thread
  uint32_t m_uPending = 0;
  bool m_bStop = false;
  std::thread m_Thread;
};
