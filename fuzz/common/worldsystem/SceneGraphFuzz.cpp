// Reads arbitrary text as a world's or a prefab's "scenegraph" object: the
// read either fails or leaves a graph of at most 1,499 nodes whose parent
// chains end, and which writes itself out again. A prefab document read
// into a placed prefab node (as the baker reads one) is placed by the
// update's pivot pass and its runtime nodes copied out as a baked world's
// are.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 1 || uSize > 1u << 20) return 0;
  // The first byte chooses the reader's situation: no world system, the
  // game's run mode or the editor's, and a prefab's load context.
  const uint8_t uMode = pData[0];
  Json::Value root;
  Json::Reader reader;
  const char* pszText = reinterpret_cast<const char*>(pData + 1);
  if (!reader.parse(pszText, pszText + uSize - 1, root, true)) return 0;
  if (uMode & 1) WS_System::GetInstance()->Initialise((uMode & 2) ? 3 : 2, "", false);
  {
    WS_SceneGraph graph;
    XID prefabID(3009, 1);
    std::vector<XID> missing;
    const bool bRead = (uMode & 4) ? graph.SerialiserIn(root, &prefabID, &missing) : graph.SerialiserIn(root);
    if (bRead) {
      if (graph.GetNodeCount() >= WS_SceneGraph::kMaxNodes) std::abort();
      for (uint32_t i = 1; i < WS_SceneGraph::kMaxNodes; ++i) {
        const WS_SGNodeBase* pNode = graph.FindNode(i);
        if (!pNode) continue;
        uint32_t uDepth = 0;
        for (const WS_SGNodeBase* p = pNode; p; p = p->GetParent())
          if (++uDepth > WS_SceneGraph::kMaxNodes) std::abort();
      }
      const uint32_t uNone = 0;
      graph.UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);
      Json::Value out;
      if (!graph.SerialiserOut(out)) std::abort();
    }
  }
  if (uMode & 8) {
    WS_SceneGraph level;
    level.Initialise();
    auto* pPrefab = dynamic_cast<WS_SGNodePrefab*>(level.CreateNode(WS_TYPE_NODE_PREFAB, XID(), XID(), true, true));
    if (!pPrefab) std::abort();
    pPrefab->SetPosition2D(100.0f, -50.0f);
    if (pPrefab->LoadLocalFromDocument(XID(3009, 1), root)) {
      const uint32_t uNone = 0;
      level.UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);
      WS_RunTimeSceneGraph runtime;
      runtime.BuildFromSceneGraph(&level);
      if (runtime.GetTriggerNodes().GetCount() > WS_TriggerNodeTable::m_uMaxTriggerNodes) std::abort();
    }
  }
  WS_System::DestroyInstance();
  return 0;
}
