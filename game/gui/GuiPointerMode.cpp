/*
 * Holds one flag, off at start, that keeps its last set value.
 */
#include "game/gui/GuiPointerMode.h"

namespace Gui {

namespace {
bool g_bPointerMode = false;
}  // namespace

void SetPointerMode(bool bOn) { g_bPointerMode = bOn; }

bool IsPointerMode() { return g_bPointerMode; }

}  // namespace Gui
