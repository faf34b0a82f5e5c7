// Registers the scene library's and the particle library's classes and
// starts the class manager, once per process: what tests of emitter
// definitions need before object archives can create them.
#pragma once

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xspx/XSPxUnit.h"

inline void StartParticleLibraryOnce() {
  static const bool s_bStarted = [] {
    XS_RegisterClasses();
    XSPx_RegisterClasses();
    QebClassManager::Start();
    return true;
  }();
  (void)s_bStarted;
}
