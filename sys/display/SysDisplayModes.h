// The display modes of the primary screen, as the windowing system lists
// them (X RandR through libxcb). The engine's display-mode objects and the
// screen's mode list are made from these records.
#pragma once

#include <cstdint>
#include <vector>

namespace sys {

// One mode: its size, colour depth, refresh rate (rounded to whole hertz),
// the windowing system's own mode number and flags.
struct DisplayModeRecord {
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
  uint32_t uBitsPerPixel = 0;
  uint32_t uRefreshHz = 0;
  uint32_t uModeNumber = 0;
  uint32_t uFlags = 0;
};

// The modes of the first screen of the named X display (null: the DISPLAY
// variable), in the order the server lists them; empty when no display can
// be reached. A mode without timings (virtual servers) is given 60 Hz.
std::vector<DisplayModeRecord> ListX11DisplayModes(const char* pszDisplay);

// The size of the first screen of the named X display (null: DISPLAY);
// false when no display can be reached.
bool GetX11ScreenSize(const char* pszDisplay, uint32_t& uWidth, uint32_t& uHeight);

// The refresh rate of a mode from its dot clock and totals, rounded to the
// nearest hertz; 0 when a total is 0.
uint32_t RefreshFromTimings(uint32_t uDotClock, uint32_t uHTotal, uint32_t uVTotal, bool bDoubleScan,
                            bool bInterlace);

}  // namespace sys
