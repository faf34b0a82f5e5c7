/*
 * Keeps a random piece in step with the random nodes in its own graph. Picking, clearing, tinted
 * drawing and texture limiting look the current node up through GetRandomNode at each call and
 * cache nothing, so a change of the world's context takes effect at the next call. PickNextVariant
 * also touches the other contexts' nodes, to hide them. The class adds no data of its own, so
 * copying and reading are the prefab's.
 */
#include "common/worldsystem/WS_SGNodePrefabRandom.h"

#include <json/json.h>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_SGNodeRandom.h"
#include "common/worldsystem/WS_SGNodeRoot.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"

WS_SGNodePrefabRandom::WS_SGNodePrefabRandom() { WS_SGNodePrefabRandom::ResetToDefaults(); }

XIDBase* WS_SGNodePrefabRandom::Clone() const {
  auto* pNode = new WS_SGNodePrefabRandom();
  pNode->WS_SGNodePrefab::Assign(*this);
  return pNode;
}

void WS_SGNodePrefabRandom::Assign(const WS_SGNodePrefabRandom& other) {
  if (&other == this) return;
  WS_SGNodePrefab::Assign(other);
}

bool WS_SGNodePrefabRandom::SerialiserIn(const Json::Value& value) {
  if (!WS_SGNodePrefab::SerialiserIn(value)) {
    WSRM_InternalWarn("WS_SGNodePrefab: Problem Loading Base Node Information [%s][%d]", GetName(),
                      static_cast<int>(GetID().Index));
    return false;
  }
  return true;
}

bool WS_SGNodePrefabRandom::SerialiserOut(Json::Value& value) const {
  return WS_StructuralJson::WriteEmptyKind(*this, value, "WS_SGNodePrefabRandom",
                                           WS_SGNodePrefab::SerialiserOut(value));
}

// Scans the node table by index, the highest index included; the cast skips empty slots and other
// kinds of node. Without a world system the context counts as 0. When two random nodes carry the
// same context id, the lower index wins.
WS_SGNodeRandom* WS_SGNodePrefabRandom::GetRandomNode() const {
  const WS_System* pWorld = WS_System::PeekInstance();
  const uint32_t uContext = pWorld ? const_cast<WS_System*>(pWorld)->GetWorldInfo().m_uCurrentWorldContext : 0u;
  WS_SceneGraph& local = const_cast<WS_SGNodePrefabRandom*>(this)->GetLocalSceneGraph();
  const uint32_t uBound = local.GetHighestIndex();
  for (uint32_t i = 0; i <= uBound && i < WS_SceneGraph::kMaxNodes; ++i)
    if (auto* pRandom = dynamic_cast<WS_SGNodeRandom*>(local.FindNode(i)))
      if (pRandom->GetWorldContextId() == uContext) return pRandom;
  return nullptr;
}

bool WS_SGNodePrefabRandom::PickNextVariant() {
  WS_SceneGraph& local = GetLocalSceneGraph();
  const uint32_t uBound = local.GetHighestIndex();
  // The nodes of all contexts are hidden first, because a variant picked under an earlier context
  // would otherwise stay shown beside the new one.
  for (uint32_t i = 0; i <= uBound && i < WS_SceneGraph::kMaxNodes; ++i)
    if (auto* pRandom = dynamic_cast<WS_SGNodeRandom*>(local.FindNode(i))) pRandom->HideAllChildren();
  SetFlags(WS_SGFLAG_ALL);
  if (WS_SceneGraph* pGraph = GetSceneGraph()) pGraph->SetDirty();
  WS_SGNodeRandom* pRandom = GetRandomNode();
  if (pRandom == nullptr) {
    QEB_ASSERT(0 && "randomNode");
    return false;
  }
  if (!pRandom->PickNextChild()) return false;
  const WS_SGNodeBase* pNodeBase = pRandom->GetCurrentlyActiveChild();
  QEB_ASSERT(pNodeBase && "pNodeBase");
  if (pNodeBase == nullptr) return false;
  SetLocalRect(pNodeBase->GetBounds());
  return true;
}

// Only the current context's node forgets its choice; the nodes of other contexts keep theirs.
// Without a node this does nothing.
void WS_SGNodePrefabRandom::ClearChoice() {
  if (WS_SGNodeRandom* pRandom = GetRandomNode()) pRandom->ClearChoice();
}

bool WS_SGNodePrefabRandom::RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) {
  WS_SGNodeRandom* pRandom = GetRandomNode();
  return pRandom != nullptr && pRandom->RenderWithColour(colour, bToOverlayLayer, bRecurse);
}

void WS_SGNodePrefabRandom::LimitTextureSizes(float fMaxWidth, float fMaxHeight) {
  WS_SGNodeRandom* pRandom = GetRandomNode();
  if (pRandom == nullptr) {
    QEB_ASSERT(0 && "randomNode");
    return;
  }
  const auto resize = [](WS_SGNodeTexture& node, float fWidth, float fHeight) {
    if (fWidth == node.GetWidth() && fHeight == node.GetHeight()) return;
    // The rectangle is centred on the node's origin with y pointing up: 200 x 100 becomes left
    // -100, top 50, right 100, bottom -50.
    node.SetLocalRect(WS_Rect{-fWidth / 2.0f, fHeight / 2.0f, fWidth / 2.0f, -fHeight / 2.0f});
    node.SetFlags(WS_SGFLAG_ALL);
    if (WS_SceneGraph* pGraph = node.GetSceneGraph()) pGraph->SetDirty();
  };
  WS_VisitSubtreeOfClass<WS_SGNodeTexture>(
      pRandom,
      [&](WS_SGNodeTexture* pTexture) {
        float w = pTexture->GetWidth(), h = pTexture->GetHeight();
        // The width test below works on the size this step leaves. With limits of 100 x 100, a 400
        // x 200 texture first becomes 200 x 100, then 100 x 50. The tests against 0 keep the
        // divisions valid even for a negative limit.
        if (h > fMaxHeight && h > 0.0f) {
          w = fMaxHeight * w / h;
          h = fMaxHeight;
          resize(*pTexture, w, h);
        }
        if (w > fMaxWidth && w > 0.0f) {
          h = fMaxWidth * h / w;
          w = fMaxWidth;
          resize(*pTexture, w, h);
        }
      },
      [](WS_SGNodeBase*) { return true; });
}
