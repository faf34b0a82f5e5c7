// XRandom: a small deterministic pseudo-random generator.
//
// Four 32-bit state words. Every 65th draw re-mixes them fully with the MD5
// compression function applied to the words themselves; in between, a cheap
// shift-and-xor step refreshes them every fourth draw. The same seed gives
// the same sequence on every machine: the sequence is part of the game's
// determinism (replays, network play), so nothing here may change it.
//
// The whole state is plain data and may be copied to save and restore a
// sequence exactly. A generator belongs to one thread.
#pragma once

#include <cstdint>
#include <type_traits>

class XString;

class XRandom {
 public:
  // Seeded with 0, so that a generator is never read uninitialised.
  XRandom() noexcept { Seed(0); }

  // Clears the counters, sets the words from the seed (32-bit wrap-around
  // arithmetic) and scrambles them.
  void Seed(uint32_t uSeed) noexcept;
  // Seed with the low 32 bits of the performance counter. Never for logic.
  void SeedFromClock() noexcept;
  // Full re-mix; bank 3, repeat 64.
  void Scramble() noexcept;
  // Cheap re-mix; bank 3.
  void Step() noexcept;
  // The next 32-bit value: a full re-mix every 65th draw, a cheap one every
  // fourth, then the word at the bank index.
  uint32_t Draw() noexcept {
    ++m_uDraws;
    if (--m_nRepeat < 0) Scramble();
    if (--m_nBank < 0) Step();
    return m_auWords[m_nBank];
  }
  // "Bank      : %d\n", "Rept      : %d\n" and the four words.
  void Dump(XString& out) const;

  // The float in [0, 1) that the task manager makes of a draw:
  // (value & 0xFFFFFE) / 0xFFFFFF in single precision.
  static float ToUnitFloat(uint32_t uValue) noexcept {
    return static_cast<float>(uValue & 0xFFFFFEu) / 16777215.0f;
  }
  // An index below n made of a draw: n times the unit float, truncated.
  static uint32_t ToIndex(uint32_t uValue, uint32_t n) noexcept {
    return static_cast<uint32_t>(static_cast<float>(n) * ToUnitFloat(uValue));
  }

  // The MD5 compression function (RFC 1321): one 16-word block into the
  // chaining state, including the final addition of the chaining input.
  static void Md5Compress(uint32_t state[4], const uint32_t block[16]) noexcept;

  uint16_t GetDrawCount() const noexcept { return m_uDraws; }
  int16_t GetBank() const noexcept { return m_nBank; }
  int16_t GetRepeat() const noexcept { return m_nRepeat; }
  uint32_t GetWord(int i) const noexcept { return m_auWords[i & 3]; }

 private:
  uint16_t m_uDraws = 0;    // values drawn since seeding (wraps)
  int16_t m_nBank = 0;      // index of the word to give next, counting down
  int16_t m_nRepeat = 0;    // draws left before the next full re-mix
  uint16_t m_uReserved = 0; // explicit padding, always 0
  uint32_t m_auWords[4] = {0, 0, 0, 0};
};
static_assert(sizeof(XRandom) == 24, "XRandom is copied as a 24-byte block");
static_assert(std::is_trivially_copyable_v<XRandom>, "XRandom is copied as a block");
