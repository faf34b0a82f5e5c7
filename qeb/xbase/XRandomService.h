// XRandomService: the engine's process-wide random service. It holds one
// mode word that tells code drawing random values which regime is in force:
// 0 is the normal one, 1 while a seeded table of values is being filled
// (the world system's random table sets it around its fill and puts the
// previous mode back). Main thread only.
#pragma once

#include <cstdint>

class XRandomService {
 public:
  static constexpr uint32_t kMode_Normal = 0;
  static constexpr uint32_t kMode_SeededFill = 1;

  static XRandomService& GetInstance();

  uint32_t GetMode() const { return m_uMode; }
  // Answers the previous mode.
  uint32_t SetMode(uint32_t uMode) {
    const uint32_t uPrevious = m_uMode;
    m_uMode = uMode;
    return uPrevious;
  }

 private:
  XRandomService() = default;
  uint32_t m_uMode = kMode_Normal;
};

// Sets the mode for the lifetime of the object and puts the previous one
// back when it goes.
class XRandomServiceModeScope {
 public:
  explicit XRandomServiceModeScope(uint32_t uMode) : m_uPrevious(XRandomService::GetInstance().SetMode(uMode)) {}
  ~XRandomServiceModeScope() { XRandomService::GetInstance().SetMode(m_uPrevious); }
  XRandomServiceModeScope(const XRandomServiceModeScope&) = delete;
  XRandomServiceModeScope& operator=(const XRandomServiceModeScope&) = delete;

 private:
  uint32_t m_uPrevious;
};
