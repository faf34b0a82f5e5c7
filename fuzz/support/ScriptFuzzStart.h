// The script system a fuzz target's reader parses with, started once for
// the process.
#pragma once

#include "qeb/qebscript/Datum.h"

namespace fuzzsupport {

inline void StartScriptSystem() {
  static const bool s_bStarted = [] {
    QebScript::Datum::InitSystem();
    return true;
  }();
  (void)s_bStarted;
}

}  // namespace fuzzsupport
