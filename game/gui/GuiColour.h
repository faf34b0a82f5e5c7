// Gui::Colour: a GUI colour as the instances take it, one byte each for
// red, green, blue and alpha. Descriptions and constants give colours as
// A, R, G, B (ARGB 0xAARRGGBB), read one byte at a time, never swapped.
#pragma once

#include <cstdint>

namespace Gui {

class Data;

struct Colour {
  uint8_t r = 0xFF, g = 0xFF, b = 0xFF, a = 0xFF;
  bool operator==(const Colour&) const = default;

  static constexpr Colour FromArgb(uint32_t uArgb) {
    return Colour{static_cast<uint8_t>(uArgb >> 16), static_cast<uint8_t>(uArgb >> 8), static_cast<uint8_t>(uArgb),
                  static_cast<uint8_t>(uArgb >> 24)};
  }
  // Four bytes A, R, G, B of an item description.
  static Colour Read(Data& rData);
};

}  // namespace Gui
