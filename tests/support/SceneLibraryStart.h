// Registers the scene library's classes and starts the class manager, once
// per process: what tests and benchmarks of scene objects need before they
// create any.
#pragma once

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xs/XSUnit.h"

inline void StartSceneLibraryOnce() {
  static const bool s_bStarted = [] {
    XS_RegisterClasses();
    QebClassManager::Start();
    return true;
  }();
  (void)s_bStarted;
}
