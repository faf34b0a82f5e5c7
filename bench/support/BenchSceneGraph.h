// A level-like scene graph for benchmarks: filled to its table's limit
// (1,499 nodes beside the root), every 15th node a root with a chain of
// children below, each placed and turned a little differently.
#pragma once

#include "common/worldsystem/WS_SceneGraph.h"

namespace benchsupport {

inline void FillLevelGraph(WS_SceneGraph& graph) {
  graph.Initialise();
  WS_SGNodeBase* pParent = nullptr;
  for (uint32_t i = 1; i < WS_SceneGraph::kMaxNodes; ++i) {
    const XID parentID = (pParent && i % 15 != 0) ? pParent->GetID() : XID();
    WS_SGNodeBase* pNode = graph.CreateNode(WS_TYPE_NODE_GROUP, XID(), parentID, true, true);
    pNode->SetPosition2D(static_cast<float>(i % 97) * 3.5f, static_cast<float>(i % 13) * -2.25f);
    pNode->SetAngle(static_cast<float>(i % 7) * 5.0f);
    pParent = pNode;
  }
}

}  // namespace benchsupport
