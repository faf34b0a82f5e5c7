// A person's input to the program's windows through the X server itself:
// pointer moves, clicks, keys and typed text sent with xdotool (the X test
// extension), each followed by a wait in which the program takes them from
// its X connection. There is no window manager under Xvfb: a window is given
// the keyboard focus directly before keys go to it.
#pragma once

#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace wetest {

// Whether input can go through the X server: a display and xdotool.
inline bool HasXInput() {
  const char* pszDisplay = std::getenv("DISPLAY");
  return pszDisplay && *pszDisplay && std::system("command -v xdotool > /dev/null 2>&1") == 0;
}

// One xdotool command line (its arguments quoted by the caller); true when
// it ran and succeeded.
inline bool XDo(const std::string& strArguments) {
  const std::string command = "xdotool " + strArguments + " > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Waits (taking the program's events) until the condition holds; false
// after iMilliseconds.
inline bool XWaitFor(const std::function<bool()>& condition, int iMilliseconds = 5000) {
  for (int i = 0; i < iMilliseconds / 10; ++i) {
    QCoreApplication::processEvents();
    if (condition()) return true;
    QTest::qWait(10);
  }
  return condition();
}

// The window under the widget gets the keyboard focus.
inline bool XFocus(QWidget& widget) {
  QWidget* pWindow = widget.window();
  return XDo("windowfocus --sync " + std::to_string(static_cast<unsigned long long>(pWindow->winId())));
}

// A left click at a point of the widget (its own coordinates).
inline bool XClick(QWidget& widget, const QPoint& at, int iClicks = 1) {
  const QPoint global = widget.mapToGlobal(at);
  const bool bDone = XDo("mousemove --sync " + std::to_string(global.x()) + " " + std::to_string(global.y())) &&
                     XDo("click --repeat " + std::to_string(iClicks) + " 1");
  QTest::qWait(50);
  return bDone;
}

// Keys (xdotool's names: "ctrl+z", "Return") to the widget's window.
inline bool XKeys(QWidget& widget, const std::string& strKeys) {
  const bool bDone = XFocus(widget) && XDo("key --clearmodifiers " + strKeys);
  QTest::qWait(50);
  return bDone;
}

// Text typed key by key into whatever has the focus in the widget's window
// (letters, digits, spaces, '.', '/', '_' and '-' only).
inline bool XType(QWidget& widget, const std::string& strText) {
  for (const char c : strText)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '.' && c != '/' && c != '_' && c != '-')
      return false;
  const bool bDone = XFocus(widget) && XDo("type --delay 15 '" + strText + "'");
  QTest::qWait(50);
  return bDone;
}

}  // namespace wetest
