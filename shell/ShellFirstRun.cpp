#include "shell/ShellFirstRun.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <ostream>

#include "sys/base/SysClock.h"
#include "sys/base/SysLocale.h"
#include "sys/base/SysThread.h"

namespace shell {

const char* ChooseQtPlatform() {
  const char* named = std::getenv("QT_QPA_PLATFORM");
  if (named && *named) return named;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 && *x11) || (wayland && *wayland)) return nullptr;  // Qt's own choice
  return "offscreen";
}

int RunProgram(int argc, char** argv, std::ostream& log) {
  const int64_t start = sys::ClockTicks();
  if (const char* platform = ChooseQtPlatform()) {
    setenv("QT_QPA_PLATFORM", platform, 1);
  }
  QApplication app(argc, argv);
  // Qt has just set the user's locale; numbers stay in the C form.
  sys::ForceNumericCLocale();
  sys::SetFloatRoundToNearest();
  sys::SetCurrentThreadName("Main");

  log << "zarns: started on Qt platform \"" << app.platformName().toStdString() << "\"\n";
  log << "zarns: " << sys::HardwareThreadCount() << " hardware threads, numeric locale "
      << (sys::IsNumericCLocale() ? "C" : "not C") << ", rounding "
      << (sys::IsFloatRoundToNearest() ? "to nearest" : "not to nearest") << "\n";

  // Nothing of the game has landed yet that would keep the loop running:
  // leave it as soon as it has started.
  QTimer::singleShot(0, &app, &QCoreApplication::quit);
  const int rc = app.exec();

  const double seconds = double(sys::ClockTicks() - start) / double(sys::kClockFrequency);
  log << "zarns: event loop ended with " << rc << " after " << seconds << " s; clean shutdown\n";
  return rc;
}

}  // namespace shell
