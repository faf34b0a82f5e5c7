// A scripted keyboard: key changes at given logic ticks, for runs that have
// nobody at the keyboard (headless runs, tests of the whole program). The
// program feeds each change to the system keyboard when its tick comes, so
// that it takes the road a real key takes.
//
// The script is text, one change a line:
//
//   # tick  key  state
//   600     205  down     (the right arrow key)
//   660     205  up
//
// tick: a decimal logic tick (at most kMaxTick); key: the engine key code
// (sys/input/SysKeyCodes.h), decimal or 0x hexadecimal, 1..255; state:
// "down" or "up" (any letter case). "#" starts a comment; blank lines are
// skipped. Changes are handed out in tick order, those of one tick in the
// order written.
//
// The mouse takes the word "mouse" in place of the key:
//
//   700     mouse middle down  (a button: left, right or middle)
//   700     mouse wheel 120    (the wheel turned by whole units, +- 100000)
//   720     mouse move 40 -8   (moved by whole counts, +- 100000 each)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

struct ScriptedKey {
  enum Kind : uint8_t { kKey = 0, kMouseButton, kMouseWheel, kMouseMove };
  uint32_t uTick = 0;
  uint8_t uKey = 0;  // a key code, or a mouse button (0 left, 1 right, 2 middle)
  bool bPressed = false;
  Kind eKind = kKey;
  int32_t iX = 0, iY = 0;  // the wheel's turn (both), or the motion
};

class KeyScript {
 public:
  static constexpr uint32_t kMaxChanges = 65536;
  static constexpr uint32_t kMaxTick = 100000000;
  // The largest script text the program reads.
  static constexpr uint64_t kMaxBytes = 4u << 20;
  static constexpr int32_t kMaxMouseCounts = 100000;

  // Reads the text; false with the reason and its line in strWhy, and the
  // script then holds nothing.
  bool Parse(std::string_view text, std::string& strWhy);

  // Appends every change due at or before uTick that was not handed out yet.
  void TakeDue(uint32_t uTick, std::vector<ScriptedKey>& rOut);

  const std::vector<ScriptedKey>& GetChanges() const { return m_Changes; }
  bool IsDone() const { return m_uNext >= m_Changes.size(); }

 private:
  std::vector<ScriptedKey> m_Changes;
  size_t m_uNext = 0;
};

}  // namespace sys
