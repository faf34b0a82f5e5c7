// The engine mutex: a recursive lock that the owning thread may take again.
#pragma once

struct XTMutexImpl;

class XTMutexBase {
 public:
  virtual ~XTMutexBase() = default;
  // Waits without a time limit.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // True when the mutex was taken at once.
  virtual bool TryLock() = 0;
};

class XTMutex : public XTMutexBase {
 public:
  XTMutex();
  ~XTMutex() override;
  XTMutex(const XTMutex&) = delete;
  XTMutex& operator=(const XTMutex&) = delete;

  void Lock() override;
  void Unlock() override;
  bool TryLock() override;

 private:
  XTMutexImpl* m_pMutex;
};
