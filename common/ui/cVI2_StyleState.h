// One named state of a UI style ("Selected", "Focused", ...): the texture,
// font colour, scale, alignment and on-screen-keyboard texts an item uses
// while it is in that state. Copied by value.
#pragma once

#include <cstdint>

#include "common/ui/cVUZ_String.h"

struct cVI2_StyleState {
  static constexpr uint32_t kTextSize = 256;

  // Copies at most 255 bytes; answers false when the text was cut.
  static bool CopyText(char (&acOut)[kTextSize], const char* pszText);

  char m_Name[kTextSize] = {};
  char m_Texture[kTextSize] = {};
  // Byte 0 alpha, then red, green, blue (the file gives them red, green,
  // blue, alpha).
  uint8_t m_FontColour[4] = {255, 255, 255, 255};
  float m_Scale = 1.0f;
  bool m_bShowTitle = false;
  bool m_bShowOSK = false;
  int32_t m_OSKLength = 0;
  cVUZ_String m_OSKTitle;
  cVUZ_String m_OSKDescription;
  cVUZ_String m_OSKInstructions;
  cVUZ_String m_OSKText4;
  cVUZ_String m_OSKText5;
  // 0 left, 1 centre, 2 right.
  int32_t m_Align = 1;
};
