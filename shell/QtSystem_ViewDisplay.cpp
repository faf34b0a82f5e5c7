/*
 * Writes one log line the first time the display is initialised, however often it is called, and
 * returns 0 every time.
 */
#include "shell/QtSystem_ViewDisplay.h"

#include "shell/QtShell_Logging.h"

HRESULT QtSystem_ViewDisplay::Initialise(uint32_t, void*, void*) {
  static bool s_bLogged = false;
  if (!s_bLogged) {
    s_bLogged = true;
    QtShell_Logging::GetInstance()->Log20("QtSystem_ViewDisplay",
                                          "XGLDisplay: least form, no OpenGL context or surface of its own");
  }
  return 0;
}
