/*
 * Moves the pointer through an XvfbPointer that lives for one call.
 */
#include "tests/shell/XvfbWindowPointer.h"

#include "tests/support/XvfbPointer.h"

namespace test_support {

bool PutThePointerInWindow(const std::string& strDisplay, unsigned uWidth, unsigned uHeight, int iX, int iY) {
  XvfbPointer pointer(strDisplay);
  // A display that did not open gives false before any move is tried.
  return pointer.IsOpen() && pointer.MoveIntoWindow(uWidth, uHeight, iX, iY);
}

}  // namespace test_support
