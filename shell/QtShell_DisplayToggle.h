// Where the game window goes after a full-screen toggle. The render manager
// makes its display again with the full-screen byte flipped and the size it
// had, but the game's display is the host's window, which nothing else
// tells: full screen, the window covers the primary screen and the game's
// display takes the screen's size (as a full-screen start does); windowed,
// the window comes back at the size it had before it went full screen (or,
// for a run that started full screen, the window's own or the command
// line's size). The decision is kept apart from Qt so that it can be read
// and tested as it stands; the shell carries it out.
#pragma once

#include <cstdint>

#include "qeb/xsogl/XDisplaySettings.h"

class QtShell_DisplayToggle {
 public:
  // The size a windowed display comes back to (a width or height below 1
  // leaves it unknown, and a windowed display then keeps its size).
  void SetWindowedSize(int32_t iWidth, int32_t iHeight);
  int32_t GetWindowedWidth() const { return m_iWindowedWidth; }
  int32_t GetWindowedHeight() const { return m_iWindowedHeight; }

  // The display that is about to go: its size is the one before the
  // switch, and a windowed one's is the one to come back to.
  void NoteDisplayBefore(const XDisplaySettings& rCurrent);
  // The size noted last (0 x 0 before any).
  int32_t GetBeforeWidth() const { return m_iBeforeWidth; }
  int32_t GetBeforeHeight() const { return m_iBeforeHeight; }

  // The settings the window and the game's display take after a reset
  // whose new display runs with rNow, on a primary screen of the given
  // size (0 when unknown: a full-screen display then keeps its size).
  // Everything but the size is rNow's.
  XDisplaySettings Follow(const XDisplaySettings& rNow, int32_t iScreenWidth, int32_t iScreenHeight) const;

 private:
  int32_t m_iWindowedWidth = 0;
  int32_t m_iWindowedHeight = 0;
  int32_t m_iBeforeWidth = 0;
  int32_t m_iBeforeHeight = 0;
};
