// Gui::Placement: the 2-D affine transform handed down the item tree while
// drawing (x' = a*x + b*y + tx, y' = c*x + d*y + ty), and the frame's list
// of hit areas that visible, enabled items register while rendering.
#pragma once

#include <cstdint>
#include <vector>

#include "game/gui/GuiPoint.h"

namespace Gui {

class BaseItemImpl;

struct Placement {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
  float tx = 0.0f, ty = 0.0f;
  Point Apply(const Point& p) const { return Point(a * p.x + b * p.y + tx, c * p.x + d * p.y + ty); }
  // This placement after q (q applies first).
  Placement operator*(const Placement& q) const {
    Placement r;
    r.a = a * q.a + b * q.c;
    r.b = a * q.b + b * q.d;
    r.c = c * q.a + d * q.c;
    r.d = c * q.b + d * q.d;
    r.tx = a * q.tx + b * q.ty + tx;
    r.ty = c * q.tx + d * q.ty + ty;
    return r;
  }
};

// One rectangle of an item, centred on its placement's origin.
struct HitArea {
  BaseItemImpl* pItem;  // no reference: the list lives for one frame
  Placement placement;
  Point size;
};

// The frame's hit areas, in registration order (later ones are on top).
// The screen takes them for its pointer tests and clears them each frame.
void RegisterHitArea(BaseItemImpl* pItem, const Placement& placement, const Point& size);
const std::vector<HitArea>& GetHitAreas();
void ClearHitAreas();
// Takes an item out of the frame's list (it is being destroyed).
void ForgetHitAreas(const BaseItemImpl* pItem);

}  // namespace Gui
