// The display mode exchanged between the application and the render
// manager: 32 bytes, in this order.
#pragma once

#include <cstddef>
#include <cstdint>

struct XDisplaySettings {
  int32_t iWidth = 800;
  int32_t iHeight = 600;
  uint32_t uRefreshA = 60;
  uint32_t uRefreshB = 60;
  uint32_t uPixelValueA = 24;
  uint32_t uPixelValueB = 32;
  uint32_t uVerticalSync = 1;
  uint8_t bFullscreen = 0;
  uint8_t uFlagA = 0;
  uint8_t uFlagB = 0;
  uint8_t uSpare = 0;
};
static_assert(sizeof(XDisplaySettings) == 32, "the display-mode record is 32 bytes");
static_assert(offsetof(XDisplaySettings, uVerticalSync) == 24 && offsetof(XDisplaySettings, bFullscreen) == 28);
