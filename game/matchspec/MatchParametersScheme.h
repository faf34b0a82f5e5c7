// The scheme builder of the match parameters: the MatchSpec built
// from the lobby and the rules of the lobby's scheme.
#pragma once

#include "game/matchspec/MatchParameters.h"

class MatchParametersScheme {
 public:
  static void Build(bool bOnline);
  // Gathers the rules from the lobby's scheme (none: every rule 0).
  static void GatherRules(MatchRules& rules);
};
