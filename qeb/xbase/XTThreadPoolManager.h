#pragma once

#include <cstdint>

class XTThreadPoolLocal;

// The three named pools of the engine.
class XTThreadPoolManager {
 public:
  enum ThreadPoolId : uint32_t { kLogical = 0, kGraphical = 1, kRender = 2, kCount = 3 };

  static XTThreadPoolManager* GetInstance();
  // Deletes the manager and its pools.
  static void Release();
  // Pool 0 "XT-Logical", 1 "XT-Graphical", 2 "XT-Render", created on first
  // use (the caller initialises it); null for any other id.
  XTThreadPoolLocal* GetPool(uint32_t eThreadPoolId);

 private:
  XTThreadPoolManager() = default;
  ~XTThreadPoolManager();

  XTThreadPoolLocal* m_ThreadPools[kCount] = {nullptr, nullptr, nullptr};
};
