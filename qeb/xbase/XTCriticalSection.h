// A recursive lock for short sections within the process.
//
// It must be initialised before use: Enter, Leave and TryEnter on a section
// that is not initialised are reported ("isInitialised()") and do nothing.
// It may be initialised again after Shutdown.
#pragma once

struct XTCriticalSectionImpl;

class XTCriticalSection {
 public:
  XTCriticalSection();
  virtual ~XTCriticalSection();
  XTCriticalSection(const XTCriticalSection&) = delete;
  XTCriticalSection& operator=(const XTCriticalSection&) = delete;

  virtual void Initialise();
  virtual bool isInitialised() const;
  // True when the section was entered (at once, without waiting).
  virtual bool TryEnter();
  virtual void Enter();
  virtual void Leave();
  virtual void Shutdown();

 private:
  XTCriticalSectionImpl* m_CS = nullptr;
  bool m_bInitialised = false;
};

// Enters a section for the life of a scope.
class XTCriticalSectionLock {
 public:
  explicit XTCriticalSectionLock(XTCriticalSection& cs) : m_CS(cs) { m_CS.Enter(); }
  ~XTCriticalSectionLock() { m_CS.Leave(); }
  XTCriticalSectionLock(const XTCriticalSectionLock&) = delete;
  XTCriticalSectionLock& operator=(const XTCriticalSectionLock&) = delete;

 private:
  XTCriticalSection& m_CS;
};
