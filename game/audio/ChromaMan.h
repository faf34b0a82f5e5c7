// The keyboard-lighting manager: takes colour-flash effects for lit
// keyboards, mice and mouse mats and runs them from its own queue.
//
// This build has no lighting device layer: effects are queued (at most
// kMaxQueued; the oldest goes first when the queue is full) and counted, and
// IsDeviceAvailable answers false so that callers and tools can tell that
// nothing is shown.
#pragma once

#include <cstdint>
#include <deque>

// The description of one colour flash, passed on as it stands.
struct ChromaColorFlashData {
  int32_t m_Kind = 0;
  int32_t m_Reserved = 0;
  uint32_t m_Colour = 0;  // 0x00BBGGRR
  float m_Timing1 = 0.0f;
  float m_Timing2 = 0.0f;
  float m_Timing3 = 0.0f;
  float m_Intensity = 1.0f;
};

// Which device an effect lights, and the bounds of its grid.
struct ChromaTarget {
  enum Device : int32_t { kKeyboard = 0, kMouse = 1, kMouseMat = 2 };
  Device m_Device = kKeyboard;
  int32_t m_RowFirst = 0;
  int32_t m_RowLast = 0;
  int32_t m_ColumnFirst = 0;
  int32_t m_ColumnLast = 0;
};

struct ChromaEffect {
  ChromaColorFlashData m_Flash;
  ChromaTarget m_Target;
};

class ChromaMan {
 public:
  static constexpr uint32_t kMaxQueued = 256;

  // The manager exists between Create and Destroy.
  static ChromaMan* Create();
  static void Destroy();
  static ChromaMan* GetInstance();

  void AddEffect(const ChromaColorFlashData& flash, const ChromaTarget& target);
  bool IsDeviceAvailable() const { return false; }
  uint32_t GetAddedCount() const { return m_uAdded; }
  const std::deque<ChromaEffect>& GetQueue() const { return m_Queue; }
  void ClearQueue() { m_Queue.clear(); }

 private:
  std::deque<ChromaEffect> m_Queue;
  uint32_t m_uAdded = 0;
};
