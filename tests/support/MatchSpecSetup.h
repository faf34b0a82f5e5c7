// A fresh MatchSpec for tests, benchmarks and fuzz targets (no GoogleTest).
#pragma once

#include <cstdint>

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

// OpenRepairedForEdit with three teams of uZarns creatures in two
// alliances: teams 0 and 1, and team 2. Left open for more edits.
inline void OpenThreeTeamsTwoAlliances(uint32_t uZarns) {
  OpenRepairedForEdit();
  MatchSpec::SetNumTeams(3);
  for (uint32_t t = 0; t < 3; ++t) MatchSpec::SetTeamZarnCount(t, uZarns);
  MatchSpec::SetNumAlliances(2);
  MatchSpec::SetNumAllianceTeams(0, 2);
  MatchSpec::SetAllianceTeam(0, 0, 0);
  MatchSpec::SetAllianceTeam(0, 1, 1);
  MatchSpec::SetNumAllianceTeams(1, 1);
  MatchSpec::SetAllianceTeam(1, 0, 2);
}

}  // namespace matchspec_test
