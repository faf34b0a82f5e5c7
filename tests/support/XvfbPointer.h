// The pointer of an X display, moved as a person's mouse would move it: a
// test that runs a program in a window on its own X server (XvfbServer)
// finds the program's top-level window by its size and puts the pointer at
// a point of it. Not open when the display cannot be reached. Xlib's
// names are macros: a test that includes this compiles on its own, outside
// the unity batches.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace test_support {

class XvfbPointer {
 public:
  explicit XvfbPointer(const std::string& strDisplay) : m_pDisplay(XOpenDisplay(strDisplay.c_str())) {}
  ~XvfbPointer() {
    if (m_pDisplay != nullptr) XCloseDisplay(m_pDisplay);
  }
  XvfbPointer(const XvfbPointer&) = delete;
  XvfbPointer& operator=(const XvfbPointer&) = delete;

  bool IsOpen() const { return m_pDisplay != nullptr; }

  // Puts the pointer at a point of the screen.
  bool MoveTo(int iX, int iY) {
    if (m_pDisplay == nullptr) return false;
    XWarpPointer(m_pDisplay, None, DefaultRootWindow(m_pDisplay), 0, 0, 0, 0, iX, iY);
    XSync(m_pDisplay, False);
    return true;
  }

  // Puts the pointer at a point of the mapped top-level window of that
  // size (x right, y down from its top left corner); false while there is
  // none.
  bool MoveIntoWindow(unsigned uWidth, unsigned uHeight, int iX, int iY) {
    int iLeft = 0, iTop = 0;
    if (!FindWindow(uWidth, uHeight, iLeft, iTop)) return false;
    return MoveTo(iLeft + iX, iTop + iY);
  }

  // Where the pointer is on the screen.
  bool Position(int& rX, int& rY) const {
    if (m_pDisplay == nullptr) return false;
    Window root = 0, child = 0;
    int iWinX = 0, iWinY = 0;
    unsigned uMask = 0;
    return XQueryPointer(m_pDisplay, DefaultRootWindow(m_pDisplay), &root, &child, &rX, &rY, &iWinX, &iWinY,
                         &uMask) != 0;
  }

  // The screen position of the top left corner of the first mapped
  // top-level window of that size.
  bool FindWindow(unsigned uWidth, unsigned uHeight, int& rLeft, int& rTop) const {
    if (m_pDisplay == nullptr) return false;
    const Window root = DefaultRootWindow(m_pDisplay);
    Window parent = 0, rootReturn = 0;
    Window* pChildren = nullptr;
    unsigned uCount = 0;
    if (XQueryTree(m_pDisplay, root, &rootReturn, &parent, &pChildren, &uCount) == 0) return false;
    bool bFound = false;
    for (unsigned i = 0; i < uCount && !bFound; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(m_pDisplay, pChildren[i], &attributes) == 0) continue;
      if (attributes.map_state != IsViewable || attributes.width != static_cast<int>(uWidth) ||
          attributes.height != static_cast<int>(uHeight))
        continue;
      Window child = 0;
      bFound = XTranslateCoordinates(m_pDisplay, pChildren[i], root, 0, 0, &rLeft, &rTop, &child) != 0;
    }
    if (pChildren != nullptr) XFree(pChildren);
    return bFound;
  }

 private:
  Display* m_pDisplay = nullptr;
};

}  // namespace test_support
