// The logical state at the end of each logic tick of a round, for checking
// that two runs of a match agree tick for tick: one hash over every logical
// block with the tick's number, and a chain over the round's hashes so far
// (a difference at any tick shows in every later chain value). The blocks'
// own checksums (a cryptographic digest each) would cost milliseconds a
// tick; this hash reads the same bytes in a fraction of that.
//
// With a file open (the program's "/TICKSUMS:<file>" option), the task
// manager has every tick of a running round written as one text line,
// "<round> <tick> <hash> <chain>" (decimal, decimal, eight hex digits,
// eight hex digits; tick 0 is the first tick the round runs). The round logic
// says when a round runs and when it is over.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class TaskObject;
class TaskMan;

class TickSums {
 public:
  // A hash of the logical state: the logical blocks of the tree's objects
  // (as a snapshot holds them, without the snapshot's own preparation) in
  // snapshot order, seeded with the tick's number. Equal states give equal
  // hashes; it reads the blocks only.
  static uint32_t StateHash(uint32_t uTick, TaskObject* pRoot);
  // The chain after one more tick's hash (FNV-1a over the previous chain's
  // and the hash's bytes); a round's chain starts at kChainStart.
  static constexpr uint32_t kChainStart = 2166136261u;
  static uint32_t Chain(uint32_t uChain, uint32_t uHash);

  // Starts writing to a host path (a file there is replaced); false, with
  // nothing written, when it cannot be made.
  static bool Open(const std::string& strPath);
  static void Close();
  static bool IsOpen() { return s_pFile != nullptr; }

  // The round logic: the round runs from the end of this tick on (its
  // logical frame now is the one before tick 0); the round is over after
  // this tick.
  static void OnRoundRunning(uint32_t uLogicalFrame);
  static void OnRoundOver();

  // The task manager, at the end of each logic tick.
  static void AfterTick(TaskMan& rTaskMan);

 private:
  static inline std::FILE* s_pFile = nullptr;
  static inline bool s_bRunning = false;
  static inline bool s_bOverAfterTick = false;
  static inline uint32_t s_uRound = 0;
  static inline uint32_t s_uStartFrame = 0;
  static inline uint32_t s_uLastFrame = 0;
  static inline uint32_t s_uChain = kChainStart;
};
