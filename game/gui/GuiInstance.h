// The engine instances that the GUI's leaf items show: each is created in
// the current drawing mode's layers and, every frame it is drawn, brought
// to the front of them in draw order and given the mode's transform after
// the item's placement, scaled to the item.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiPoint.h"

class XGraphBasedInstance;
class XResourceInstance;

namespace Gui {

struct Placement;

// A new instance (one reference, the caller's) of the named graphical
// resource in the current mode's layers, or null: no resource manager, no
// such resource, a creation that fails ("XSUCCEEDED(Result)" reported when
// bReportFailure), or an instance of another kind than iResourceType
// (reported and released).
XResourceInstance* CreateModeInstance(const char* pszName, int32_t iResourceType, bool bReportFailure);

// Draws the instance next in the current mode's layers, placed at the
// mode's transform after placement, scaled by (scale.x, scale.y, 1).
void SubmitModeInstance(XGraphBasedInstance* pInstance, const Placement& placement, const Point& scale);

}  // namespace Gui
