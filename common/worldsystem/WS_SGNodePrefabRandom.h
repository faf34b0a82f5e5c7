// A prefab built from a random-group file: its own graph holds one random
// node per world context, whose children are the variants the piece chooses
// among. The random generator and the random resource manager make these
// pieces, ask them for their next variant and read the variant shown.
#pragma once

#include "common/worldsystem/WS_SGNodePrefab.h"

class WS_SGNodeRandom;

class WS_SGNodePrefabRandom : public WS_SGNodePrefab {
 public:
  WS_SGNodePrefabRandom();

  XIDBase* Clone() const override;
  // The prefab's read ("WS_SGNodePrefab: Problem Loading Base Node
  // Information [%s][%d]" when it fails); the kind's own object is not read.
  bool SerialiserIn(const Json::Value& value) override;
  // The prefab's write, then {"WS_SGNodePrefabRandom": {"nothing_here_yet": 0}}.
  bool SerialiserOut(Json::Value& value) const override;
  // Forwarded to the current context's random node; false without one.
  bool RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) override;
  void Assign(const WS_SGNodePrefabRandom& other);

  // Hides every variant of every context and shows the next one of the
  // current context's random node; the piece takes that variant's bounds.
  // False (the bounds unchanged) when there is no random node for the
  // context or no variant could be shown.
  bool PickNextVariant();
  // The random node of the world's current context (the first in the own
  // graph's table), or null.
  WS_SGNodeRandom* GetRandomNode() const;
  void ClearChoice();
  // Shrinks the texture nodes under the current random node to fit the
  // size, keeping each one's aspect: first to the height, then to the
  // width.
  void LimitTextureSizes(float fMaxWidth, float fMaxHeight);
};
