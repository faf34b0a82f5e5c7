// WS_RandomTable: the world system's one table of 10,000 random values.
// A random generation fills it from the world's seed when it starts and
// reads it in order afterwards, so the same seed grows the same world on
// every machine; the position wraps, so a generation that draws more than
// 10,000 values repeats the sequence. Filled on the main thread just
// before the generator's worker starts and read on that worker while the
// main thread leaves it alone: no lock.
#pragma once

#include <cstdint>

#include "qeb/xbase/XRandom.h"

class WS_RandomTable {
 public:
  static constexpr uint32_t kValueCount = 10000;

  // The table, made on the first call (values 0, position 0, the generator
  // seeded from the clock); null when it cannot be allocated.
  static WS_RandomTable* GetInstance();

  // Reseeds the generator, keeps its next 10,000 draws in order (the
  // engine's random service in its seeded-fill mode meanwhile, the previous
  // mode back afterwards) and starts reading from the first.
  void Fill(uint32_t uSeed);
  // The value at the position; the position moves on, from the last value
  // back to the first.
  uint32_t Next();

  uint32_t GetPosition() const { return m_uPosition; }
  uint32_t GetValue(uint32_t uIndex) const { return uIndex < kValueCount ? m_Values[uIndex] : 0u; }

 private:
  WS_RandomTable();

  uint32_t m_Values[kValueCount] = {};
  uint32_t m_uPosition = 0;
  XRandom m_Generator;
};

// Whether a draw from the table passes the probability: (value mod 100) is
// below the whole part of probability x 100. 1.0 always passes, 0.0 never.
bool WS_RandomChance(float fProbability);
