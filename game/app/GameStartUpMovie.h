// The start-up movie: with the option "StartUpMovie" (/STARTUPMOVIE) the
// boot's attract step shows the GUI item "StartUpMovie" (a video item over
// the whole GUI space) and waits until the movie has ended. The end comes
// from the movie's own update in the graphical pass, which the flow reads
// as the movie manager's playing flag: nothing the movie does reaches the
// match logic.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class GameStartUpMovie {
 public:
  // The flow's action: S_FALSE while the movie plays (the first call starts
  // it), S_OK once it has ended or when there is none to play.
  static HRESULT Step(const void* pArgument);
  // Forgets the movie (its item goes): for the shutdown, and tests.
  static void Reset();
  // Logic ticks the flow waits at most for the item to start its movie
  // (an item that is never drawn must not hold the boot for ever). Once it
  // plays, only the movie's end lets the flow on: the movie runs on the
  // clock of its frames, the logic may run faster (headless) or slower.
  static constexpr uint32_t kMaxStartTicks = 60u * 10u;
};
