/*
 * Remembers the last windowed size and picks the size a display takes after a full-screen switch.
 * NoteDisplayBefore has to see the old settings before Follow is asked about the new ones.
 */
#include "shell/QtShell_DisplayToggle.h"

void QtShell_DisplayToggle::SetWindowedSize(int32_t iWidth, int32_t iHeight) {
  // One bad side clears both: 800 x 0 is stored as 0 x 0.
  const bool bKnown = iWidth > 0 && iHeight > 0;
  m_iWindowedWidth = bKnown ? iWidth : 0;
  m_iWindowedHeight = bKnown ? iHeight : 0;
}

void QtShell_DisplayToggle::NoteDisplayBefore(const XDisplaySettings& rCurrent) {
  m_iBeforeWidth = rCurrent.iWidth;
  m_iBeforeHeight = rCurrent.iHeight;
  // A full-screen size is left out, so the earlier windowed size survives.
  if (rCurrent.bFullscreen == 0) SetWindowedSize(rCurrent.iWidth, rCurrent.iHeight);
}

XDisplaySettings QtShell_DisplayToggle::Follow(const XDisplaySettings& rNow, int32_t iScreenWidth,
                                               int32_t iScreenHeight) const {
  XDisplaySettings settings = rNow;
  if (rNow.bFullscreen != 0) {
    if (iScreenWidth > 0 && iScreenHeight > 0) {
      settings.iWidth = iScreenWidth;
      settings.iHeight = iScreenHeight;
    }
  } else if (m_iWindowedWidth > 0 && m_iWindowedHeight > 0) {
    settings.iWidth = m_iWindowedWidth;
    settings.iHeight = m_iWindowedHeight;
  }
  return settings;
}
