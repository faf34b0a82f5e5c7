// The pointer of a test's own X server (XvfbServer) put at a point of the
// program's window, for tests that cannot see Xlib's names (they clash with
// the engine's): Xlib stays in the source file.
#pragma once

#include <string>

namespace test_support {

// Puts the pointer at (x, y) of the mapped top-level window of that size
// (x right, y down from its top left corner); false while there is none or
// the display cannot be reached.
bool PutThePointerInWindow(const std::string& strDisplay, unsigned uWidth, unsigned uHeight, int iX, int iY);

}  // namespace test_support
