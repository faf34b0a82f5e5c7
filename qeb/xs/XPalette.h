// The colour table of an indexed image: 2^IndexSize entries in Format.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"

class QebArray;

enum PaletteFormat : int32_t {
  kPaletteFormat_R8G8B8X8 = 0,
  kPaletteFormat_R8G8B8A8 = 1,
  kPaletteFormat_R5G5B5 = 2,
  kPaletteFormat_R5G6B5 = 3,
  kPaletteFormat_NgcRGB5A3 = 4,
  kPaletteFormat_Count = 5,
};

class XPalette : public XContainer {
  XCTR_DECLARE_CONTAINER(XPalette)
 public:
  uint32_t m_ApiHandle = 0;  // the back-end's handle; never stored
  uint8_t m_IndexSize = 0;   // bits per index of the images using it
  uint8_t m_Flags = 0;
  int32_t m_Format = kPaletteFormat_R8G8B8A8;
  QebArray* m_Data = nullptr;  // the entries, bytes in Format
};
