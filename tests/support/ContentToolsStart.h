// Registers the scene library's and the content tools' classes and starts
// the class manager, once per process: what tests, benchmarks and fuzz
// targets of the tools need before they create any.
#pragma once

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsanim/XSAnimUnit.h"
#include "qeb/xsaux/XSAuxUnit.h"

inline void StartContentToolsOnce() {
  static const bool s_bStarted = [] {
    XS_RegisterClasses();
    XSAnim_RegisterClasses();
    XSAux_RegisterClasses();
    QebClassManager::Start();
    return true;
  }();
  (void)s_bStarted;
}
