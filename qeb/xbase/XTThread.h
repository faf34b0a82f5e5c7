// Engine threads and the process-wide thread services.
//
// XTThread is a thread object with a name and a run operation. Start runs
// Run(data) on a new thread and then OnExit() on that same thread; the object
// must outlive the thread. Nothing waits for an engine thread to end: owners
// learn of the end through their own state (the thread pool counts its
// workers out through a semaphore that OnExit releases).
//
// Priority and affinity are stored only; every thread runs with the default
// priority and no affinity. The name is given to the operating system
// thread when it starts (cut to what the system allows).
#pragma once

#include <atomic>
#include <cstdint>

class XTThread {
 public:
  explicit XTThread(const char* pszName);
  virtual ~XTThread();
  XTThread(const XTThread&) = delete;
  XTThread& operator=(const XTThread&) = delete;

  // The thread's work, on the new thread.
  virtual void Run(void* pData) = 0;
  // Called on the thread after Run has returned.
  virtual void OnExit() = 0;

  // Copies up to 128 characters (no terminator is added when the name fills
  // the field); null gives an empty name.
  void SetName(const char* pszName);
  // The name field: 128 bytes, NUL-terminated only when shorter.
  const char* GetNameField() const { return m_szName; }
  // Starts the thread with data as Run's argument. Reports
  // "m_threadHandle > 0" when the thread cannot be created. Returns 0. An
  // object must not be started again before its previous run has ended.
  int32_t Start(void* pData);

  void SetPriority(int32_t iPriority) { m_iPriority = iPriority; }
  int32_t GetPriority() const { return m_iPriority; }
  void SetAffinity(int32_t iAffinity) { m_iAffinity = iAffinity; }
  int32_t GetAffinity() const { return m_iAffinity; }
  // Non-zero from Start until Run has returned.
  uintptr_t GetThreadHandle() const { return m_threadHandle.load(std::memory_order_acquire); }
  // The system id of the thread (0 before it has started running).
  uint32_t GetThreadId() const { return m_uThreadId.load(std::memory_order_acquire); }
  void* GetData() const { return m_pData; }

  // The calling thread's XTThread object; null on threads the engine did
  // not start (the main thread among them).
  static XTThread* GetCurrent();
  // Sleeps the calling thread for at least the given milliseconds (0 yields).
  static void Sleep(uint32_t uMilliseconds);

 private:
  static void Entry(XTThread* pThread);

  void* m_pData = nullptr;
  int32_t m_iPriority = -1;
  int32_t m_iAffinity = -1;
  std::atomic<uintptr_t> m_threadHandle{0};
  std::atomic<uint32_t> m_uThreadId{0};
  [[maybe_unused]] bool m_bDetach = false;  // detach-and-join mode: not used
  [[maybe_unused]] bool m_bJoined = false;
  char m_szName[128];
};

// Names the calling thread for debuggers and system tools.
void QebSetThreadName(const char* pszName);

// The busy callback that long loading loops call with (0, 0) between steps.
using QebBusyCallback = void (*)(int32_t, int32_t);
void QebSetBusyCallback(QebBusyCallback pfnCallback);
QebBusyCallback QebGetBusyCallback();
