// The keyboard of an X display, pressed as a person's would be: a test that
// runs a program in a window on its own X server (XvfbServer) presses keys
// into the window that has the input focus (the program's, the only
// client of that server), once the program's log shows it is ready for
// them. The test can so wait on the program's progress instead of a key
// script's fixed ticks. Not open when the display cannot be reached.
// Xlib's names are macros: a test that includes this compiles on its own,
// outside the unity batches.
#pragma once

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace test_support {

class XvfbKeyboard {
 public:
  explicit XvfbKeyboard(const std::string& strDisplay) : m_pDisplay(XOpenDisplay(strDisplay.c_str())) {}
  ~XvfbKeyboard() {
    if (m_pDisplay != nullptr) XCloseDisplay(m_pDisplay);
  }
  XvfbKeyboard(const XvfbKeyboard&) = delete;
  XvfbKeyboard& operator=(const XvfbKeyboard&) = delete;

  bool IsOpen() const { return m_pDisplay != nullptr; }

  // Presses the key (an X key symbol such as XK_Return) and lets it go
  // after about five of the program's ticks, as a quick tap does; false
  // when no window has the focus.
  bool Tap(KeySym key) {
    if (m_pDisplay == nullptr) return false;
    Window focus = 0;
    int iRevert = 0;
    XGetInputFocus(m_pDisplay, &focus, &iRevert);
    if (focus == None || focus == PointerRoot) return false;
    const KeyCode code = XKeysymToKeycode(m_pDisplay, key);
    if (code == 0) return false;
    for (const bool bPress : {true, false}) {
      XKeyEvent event;
      std::memset(&event, 0, sizeof event);
      event.type = bPress ? KeyPress : KeyRelease;
      event.display = m_pDisplay;
      event.window = focus;
      event.root = DefaultRootWindow(m_pDisplay);
      event.subwindow = None;
      event.time = CurrentTime;
      event.same_screen = True;
      event.keycode = code;
      XEvent sent;
      sent.xkey = event;
      if (XSendEvent(m_pDisplay, focus, True, bPress ? KeyPressMask : KeyReleaseMask, &sent) == 0)
        return false;
      XSync(m_pDisplay, False);
      if (bPress) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }

 private:
  Display* m_pDisplay = nullptr;
};

}  // namespace test_support
