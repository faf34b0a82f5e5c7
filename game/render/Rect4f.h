// The rectangle the GUI code and the coordinate conversions share: the
// minimum corner (x0, y0) and the maximum corner (x1, y1). GUI data stores
// one as x, y, width, height.
#pragma once

#include "game/gui/GuiData.h"
#include "game/gui/GuiPoint.h"

struct Rect4f {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;

  Rect4f() = default;
  Rect4f(float fX0, float fY0, float fX1, float fY1) : x0(fX0), y0(fY0), x1(fX1), y1(fY1) {}
  Rect4f(const Gui::Point& min, const Gui::Point& max) : x0(min.x), y0(min.y), x1(max.x), y1(max.y) {}
  explicit Rect4f(const Gui::Point (&corners)[2]) : Rect4f(corners[0], corners[1]) {}

  // Half open: the maximum edges are outside.
  bool Contains(const Gui::Point& p) const { return x0 <= p.x && p.x < x1 && y0 <= p.y && p.y < y1; }
  void Inflate(float d) {
    x0 -= d;
    y0 -= d;
    x1 += d;
    y1 += d;
  }
  // A range that would cross collapses to its midpoint.
  void Deflate(float d) {
    x0 += d;
    y0 += d;
    x1 -= d;
    y1 -= d;
    if (x1 < x0) x0 = x1 = (x0 + x1) * 0.5f;
    if (y1 < y0) y0 = y1 = (y0 + y1) * 0.5f;
  }
  Gui::Point Size() const { return {x1 - x0, y1 - y0}; }
  float Width() const { return x1 - x0; }
  float Height() const { return y1 - y0; }
  Gui::Point Centre() const { return {CentreX(), CentreY()}; }
  float CentreX() const { return (x0 + x1) * 0.5f; }
  float CentreY() const { return (y0 + y1) * 0.5f; }
  bool IsValid() const { return x1 >= x0 && y1 >= y0; }
  void Translate(float dx, float dy) {
    x0 += dx;
    x1 += dx;
    y0 += dy;
    y1 += dy;
  }
  void Translate(const Gui::Point& d) { Translate(d.x, d.y); }
  // The minimum corner moves there; the size is kept.
  void MoveTo(const Gui::Point& p) {
    const Gui::Point s = Size();
    x0 = p.x;
    y0 = p.y;
    SetSize(s.x, s.y);
  }
  void SetSize(float w, float h) {
    x1 = x0 + w;
    y1 = y0 + h;
  }
  void SetWidth(float w) { x1 = x0 + w; }
  void SetHeight(float h) { y1 = y0 + h; }
  void SetMinMax(const Gui::Point& p) {
    x0 = p.x;
    y1 = p.y;
  }
  void SetMaxMin(const Gui::Point& p) {
    x1 = p.x;
    y0 = p.y;
  }
  void SetMax(const Gui::Point& p) {
    x1 = p.x;
    y1 = p.y;
  }
  void Set(const Gui::Point& min, const Gui::Point& max) { *this = Rect4f(min, max); }
  void Set(float fX0, float fY0, float fX1, float fY1) { *this = Rect4f(fX0, fY0, fX1, fY1); }
  // The corners are taken relative to the parent's minimum corner and the
  // maximum corner is clipped to the parent's; true when something is left.
  bool SetRelative(const Rect4f& parent, const Gui::Point& min, const Gui::Point& max) {
    x0 = parent.x0 + min.x;
    y0 = parent.y0 + min.y;
    x1 = parent.x0 + max.x;
    y1 = parent.y0 + max.y;
    if (x1 > parent.x1) x1 = parent.x1;
    if (y1 > parent.y1) y1 = parent.y1;
    return x1 > x0 && y1 > y0;
  }
  // x, y, width and height as four floats (byte order as the data says).
  void Read(Gui::Data& data) {
    x0 = data.ReadFloat();
    y0 = data.ReadFloat();
    const float w = data.ReadFloat(), h = data.ReadFloat();
    SetSize(w, h);
  }
  void Clear() { *this = Rect4f(); }
};
