// Another client of a test's own X server (XvfbServer), as a second
// program on a person's desktop would be: it maps a small window of its own
// and takes the keyboard focus from the window that had it, and it probes
// whether some other client holds the pointer grab. Xlib stays in the
// source file, out of the way of the engine's names.
#pragma once

#include <memory>
#include <string>

namespace test_support {

class XvfbOtherClient {
 public:
  explicit XvfbOtherClient(const std::string& strDisplay);
  ~XvfbOtherClient();
  XvfbOtherClient(const XvfbOtherClient&) = delete;
  XvfbOtherClient& operator=(const XvfbOtherClient&) = delete;

  bool IsOpen() const;
  // Whether this client can grab the pointer now (it lets go at once):
  // false while another client holds a grab, or when not open.
  bool CanGrabThePointer();
  // Maps its window in a corner of the screen and gives it the keyboard
  // focus; false when it could not be shown.
  bool TakeTheFocus();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_pImpl;
};

}  // namespace test_support
