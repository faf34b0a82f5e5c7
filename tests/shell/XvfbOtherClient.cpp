/*
 * Holds its own connection to an X display, through which it probes the pointer grab and pulls the
 * input focus onto a small window, made at the first request and kept for later ones. Without a
 * connection both operations answer false.
 */
#include "tests/shell/XvfbOtherClient.h"

#include <X11/Xlib.h>

namespace test_support {

struct XvfbOtherClient::Impl {
  Display* pDisplay = nullptr;
  Window window = 0;
};

XvfbOtherClient::XvfbOtherClient(const std::string& strDisplay) : m_pImpl(std::make_unique<Impl>()) {
  m_pImpl->pDisplay = XOpenDisplay(strDisplay.c_str());
}

XvfbOtherClient::~XvfbOtherClient() {
  if (m_pImpl->pDisplay == nullptr) return;
  if (m_pImpl->window != 0) XDestroyWindow(m_pImpl->pDisplay, m_pImpl->window);
  XCloseDisplay(m_pImpl->pDisplay);
}

bool XvfbOtherClient::IsOpen() const { return m_pImpl->pDisplay != nullptr; }

bool XvfbOtherClient::CanGrabThePointer() {
  Display* pDisplay = m_pImpl->pDisplay;
  if (pDisplay == nullptr) return false;
  // Another client's active grab makes this return AlreadyGrabbed, so the answer is false.
  const int iResult = XGrabPointer(pDisplay, DefaultRootWindow(pDisplay), False, ButtonPressMask, GrabModeAsync,
                                   GrabModeAsync, None, None, CurrentTime);
  if (iResult == GrabSuccess) XUngrabPointer(pDisplay, CurrentTime);
  // Waits until the server has handled the release, so the probe's own grab is gone on return.
  XSync(pDisplay, False);
  return iResult == GrabSuccess;
}

bool XvfbOtherClient::TakeTheFocus() {
  Display* pDisplay = m_pImpl->pDisplay;
  if (pDisplay == nullptr) return false;
  if (m_pImpl->window == 0) {
    m_pImpl->window = XCreateSimpleWindow(pDisplay, DefaultRootWindow(pDisplay), 0, 0, 40, 40, 0, 0, 0);
    XMapRaised(pDisplay, m_pImpl->window);
    XSync(pDisplay, False);
  }
  // Focusing an unviewable window raises BadMatch, on which Xlib's default handler exits the
  // process; a later call checks the same window again.
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(pDisplay, m_pImpl->window, &attributes) == 0 || attributes.map_state != IsViewable)
    return false;
  XSetInputFocus(pDisplay, m_pImpl->window, RevertToParent, CurrentTime);
  XSync(pDisplay, False);
  return true;
}

}  // namespace test_support
