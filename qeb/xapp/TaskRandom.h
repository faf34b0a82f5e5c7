// The task manager's deterministic random generators.
//
// Four 32-bit state words; a full re-mix applies the MD5 compression
// function to the words themselves (every 65th draw), and between full
// re-mixes a cheap shift-and-xor step refreshes them (every fourth draw).
// The same seed gives the same sequence on every machine.
//
// The whole state is 24 bytes and is copied as a block for snapshots and
// replays, so the class is trivially copyable with a fixed layout.
#pragma once

#include <cstdint>
#include <type_traits>

class XString;

class TaskRandom {
 public:
  TaskRandom() = default;

  // Clears the counters, derives the four words from the seed (32-bit wrap
  // arithmetic) and re-mixes them.
  void Seed(uint32_t uSeed);
  // The next 32-bit value.
  uint32_t Draw();
  // Full re-mix (MD5 compression); bank 3, repeat 64.
  void Scramble();
  // Cheap re-mix; bank 3.
  void Step();
  // "Bank      : %d\n", "Rept      : %d\n", "Data      : 0x%.8X ...\n".
  void Dump(XString& strOut) const;

  // One MD5 compression (RFC 1321) of a 16-word block into a 4-word state,
  // the final addition of the input state included.
  static void Md5Compress(uint32_t aState[4], const uint32_t aBlock[16]);

  // (v & 0xFFFFFE) / 16777215 in single precision: [0, 1).
  static float ToFloat(uint32_t uValue);
  // n times the float, truncated toward zero.
  static uint32_t ToIndex(uint32_t uValue, uint32_t n);

  uint16_t GetDraws() const { return m_uDraws; }
  int16_t GetBank() const { return m_iBank; }
  int16_t GetRepeat() const { return m_iRepeat; }
  uint32_t GetWord(uint32_t i) const { return m_aWords[i & 3]; }

 private:
  uint16_t m_uDraws = 0;   // values drawn since seeding (wraps)
  int16_t m_iBank = 0;     // index of the word to give next, counting down from 3
  int16_t m_iRepeat = 0;   // draws left before the next full re-mix
  uint16_t m_uPadding = 0;
  uint32_t m_aWords[4] = {0, 0, 0, 0};
};
static_assert(sizeof(TaskRandom) == 24, "the generator state is 24 bytes");
static_assert(std::is_trivially_copyable_v<TaskRandom>, "the state is copied as a block");
