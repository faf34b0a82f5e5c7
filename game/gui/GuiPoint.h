// Gui::Point: two floats (x, y, or width and height) in GUI units.
#pragma once

namespace Gui {

struct Point {
  float x = 0.0f;
  float y = 0.0f;
  Point() = default;
  Point(float fX, float fY) : x(fX), y(fY) {}
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

}  // namespace Gui
