#pragma once

#include "qeb/xbase/XTThreadPoolLocal.h"

// The same pool with a process-wide singleton, used as the game's job pool.
class XTThreadPool : public XTThreadPoolLocal {
 public:
  const char* GetTypeName() const override { return "XTThreadPool"; }

  // Created on first use, not initialised.
  static XTThreadPool* GetInstance();
  static void Release();
};
