// A fresh MatchSpec for tests, benchmarks and fuzz targets (no GoogleTest).
#pragma once

#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace matchspec_test {

// Kill, Initialise, OpenMatch.
inline void OpenFresh() {
  MatchSpecDebug::ResetWalkState();
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
}

// OpenFresh, then every field repaired to its default.
inline QebPtr<QebScript::Datum> OpenRepaired() {
  OpenFresh();
  QebPtr<QebScript::Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
  return pErrors;
}

// OpenRepaired, then open for direct edits (MatchSpecDebug::EndHack and
// MatchSpec::LockMatch close it again).
inline void OpenRepairedForEdit() {
  OpenRepaired();
  MatchSpecDebug::BeginHack();
}

}  // namespace matchspec_test
