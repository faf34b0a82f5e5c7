// The UI style guide: named styles that items take their look from.
// Least form: it has its 1000 slots but reads no "styleguide.txt", so every
// slot stays empty and items keep their own look.
#pragma once

#include <cstdint>

class cVI2_StyleGuide {
 public:
  static constexpr uint32_t kMaxStyles = 1000;

  // Says once that it is a least form; false (no style loaded).
  bool Load();
  void Empty() { m_uStyles = 0; }
  uint32_t GetStyleCount() const { return m_uStyles; }

 private:
  uint32_t m_uStyles = 0;
};
