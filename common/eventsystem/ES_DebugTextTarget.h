// Where the event system's debug overlay goes: the display's size and the
// UI text of the pass "UIPass:PPL_NEWGUI_1" in the font "Blitzkrieg NF" at
// 16 pixels, in screen-centred coordinates. The program installs one when it
// can draw text (ES_System::SetDebugTextTarget).
#pragma once

#include <cstdint>

class ES_DebugTextTarget {
 public:
  static constexpr const char* kRenderPass = "UIPass:PPL_NEWGUI_1";
  static constexpr const char* kFontName = "Blitzkrieg NF";
  static constexpr int32_t kFontSize = 16;

  virtual ~ES_DebugTextTarget() = default;
  virtual void GetDisplaySize(float& fWidth, float& fHeight) = 0;
  // The font's four offsets and its flags back to 0.
  virtual void ResetFont() = 0;
  // Pixels.
  virtual float GetTextWidth(const char* pszText) = 0;
  virtual void QueueText(float fX, float fY, const float (&afColour)[4], const char* pszText) = 0;
};
