// A worker of the task thread pool.
#pragma once

#include "qeb/xbase/XTThread.h"

class XTThreadPoolLocal;

class XTTaskThread : public XTThread {
 public:
  explicit XTTaskThread(const char* pszName) : XTThread(pszName) {}

  // The worker loop over the pool given as the thread's data.
  void Run(void* pData) override;
  // Counts the worker out through the pool's exit semaphore.
  void OnExit() override;
};
