// The options builder of the match parameters: the MatchSpec
// built from the lobby's option lists, each rule the value of the selected
// entry through the rule's value map.
#pragma once

#include "game/matchspec/MatchParameters.h"

class CMatchParameters {
 public:
  static void Build(bool bOnline);
  static void GatherRules(MatchRules& rules);
};
