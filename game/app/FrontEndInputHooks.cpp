/*
 * Keeps one on/off flag and counts its changes from off to on, with a printed notice at the first
 * enable.
 */
#include "game/app/FrontEndInputHooks.h"

#include "qeb/xbase/StandardWrappers.h"

namespace {
bool g_bEnabled = false;
uint32_t g_uInstalls = 0;
}  // namespace

namespace FrontEndInputHooks {

void Enable(bool bEnable) {
  // Reset leaves this flag alone, so the notice appears once per program run.
  static bool s_bLogged = false;
  if (bEnable && !s_bLogged) {
    s_bLogged = true;
    QebPrintf("FrontEndInputHooks: least form, no hooks of their own: the menus take their input from the UI's "
              "channel sink\n");
  }
  if (bEnable && !g_bEnabled) ++g_uInstalls;
  g_bEnabled = bEnable;
}

bool IsEnabled() { return g_bEnabled; }

uint32_t GetInstallCount() { return g_uInstalls; }

void Reset() {
  g_bEnabled = false;
  g_uInstalls = 0;
}

}  // namespace FrontEndInputHooks
