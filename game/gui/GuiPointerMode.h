// Whether the front end is in pointer mode (the user drives it with the
// mouse) or in navigation mode (keys and pads). The front end's buttons
// follow it; typing into a text field switches pointer mode off. A plain
// flag here, read and written on the main thread.
#pragma once

namespace Gui {

void SetPointerMode(bool bOn);
bool IsPointerMode();

}  // namespace Gui
