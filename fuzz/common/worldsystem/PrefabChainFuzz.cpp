// Arbitrary graphs of prefabs loaded the way the editor loads a prefab while
// another is edited: up to eight prefab files, each placing up to four
// prefabs of the set (itself and rings included); one prefab of the set is
// the edited one, and a prefab node loads another with the cycle check's
// context. The input's bytes: the number of prefabs, the edited one, the
// one loaded, then for each prefab the number of prefabs it places and
// their indices. The checks: nothing crashes or recurses without end; a
// load that can reach the edited prefab fails, and its chain (when one is
// given) starts at the edited prefab, names only prefabs of the set and is
// no longer than the nesting bound allows; a load whose prefabs reach
// neither the edited one nor a ring succeeds with an empty chain.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

constexpr uint32_t kPrefabs = 8;
constexpr uint32_t kPlacedMax = 4;

void PrefabChainCheck(bool bCondition) {
  if (!bCondition) std::abort();
}

XID PrefabID(uint32_t uIndex) { return XID(RM_TYPE_PREFAB_LAND, static_cast<uint16_t>(uIndex + 1)); }

std::string PrefabFile(uint32_t uIndex) { return "P" + std::to_string(uIndex + 1) + ".pfb"; }

// The folder of the prefab files, made once (and removed at exit).
const std::filesystem::path& Folder() {
  static const std::filesystem::path s_Folder = [] {
    char szTemplate[] = "/tmp/fuzz_prefab_chain_XXXXXX";
    const char* pszMade = mkdtemp(szTemplate);
    PrefabChainCheck(pszMade != nullptr);
    return std::filesystem::path(pszMade);
  }();
  return s_Folder;
}

// A prefab file placing the given prefabs, one node each, as the editor
// saves them.
void WritePrefab(uint32_t uIndex, const std::vector<uint32_t>& placed) {
  std::string strNodes;
  for (size_t i = 0; i < placed.size(); ++i) {
    const uint32_t uNode = static_cast<uint32_t>(i + 1);
    strNodes += ", \"Node_[" + std::to_string(uNode) + "]\": {\"WSIDBase\": {\"m_ID\": " +
                std::to_string(XID(WS_TYPE_NODE_PREFAB, static_cast<uint16_t>(uNode)).ToU32()) +
                "}, \"WS_SGNodeBase\": {\"ParentID\": 0, \"m_Name\": \"Placed\", \"m_ResID\": " +
                std::to_string(PrefabID(placed[i]).ToU32()) + "}, \"WS_SGNodePrefab\": {\"m_bUnique\": false}}";
  }
  std::ofstream(Folder() / PrefabFile(uIndex), std::ios::binary | std::ios::trunc)
      << "{\"prefab\": {\"title\": \"P" << uIndex + 1 << "\", \"version\": 2.0}, \"scenegraph\": {\"nodeloop\": "
      << placed.size() + 1 << strNodes << "}}";
}

// Whether the edited prefab is reached from the start (the start itself
// included), and whether a ring is.
void Reach(const std::vector<std::vector<uint32_t>>& graph, uint32_t uStart, uint32_t uEdited, bool& rbEdited,
           bool& rbRing) {
  std::vector<int> state(graph.size(), 0);  // 0 unseen, 1 on the path, 2 done
  const auto visit = [&](const auto& self, uint32_t u) -> void {
    if (u == uEdited) rbEdited = true;
    state[u] = 1;
    for (uint32_t v : graph[u]) {
      if (state[v] == 1) rbRing = true;
      if (state[v] == 0) self(self, v);
    }
    state[u] = 2;
  };
  visit(visit, uStart);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 3 || uSize > 4096) return 0;
  static const bool s_bReady = [] {
    // Registered once the folder's path exists, so that it runs before the
    // path goes.
    Folder();
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(Folder(), error);
    });
    WSRM_System* pResources = WSRM_System::GetInstance();
    PrefabChainCheck(pResources->InitialiseTables(2, Folder().c_str(), false, false));
    for (uint32_t i = 0; i < kPrefabs; ++i)
      PrefabChainCheck(pResources->CreateResource(PrefabID(i).ToU32(), PrefabFile(i).c_str()) != nullptr);
    return WS_System::GetInstance()->Initialise(WS_System::WS_MODE_EDITOR, Folder().c_str(), false);
  }();
  PrefabChainCheck(s_bReady);
  size_t uAt = 0;
  const auto next = [&]() -> uint32_t { return uAt < uSize ? pData[uAt++] : 0u; };
  const uint32_t uCount = 1 + next() % kPrefabs;
  const uint32_t uEdited = next() % uCount;
  const uint32_t uStart = next() % uCount;
  std::vector<std::vector<uint32_t>> graph(uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    const uint32_t uPlaced = next() % (kPlacedMax + 1);
    for (uint32_t j = 0; j < uPlaced; ++j) graph[i].push_back(next() % uCount);
    WritePrefab(i, graph[i]);
  }

  QebAssertCapture asserts;
  WS_SceneGraph* pLevel = WS_System::GetInstance()->GetCurrentSceneGraph();
  PrefabChainCheck(pLevel != nullptr);
  auto* pNode = dynamic_cast<WS_SGNodePrefab*>(pLevel->CreateNode(WS_TYPE_NODE_PREFAB, XID(), XID(), true, true));
  PrefabChainCheck(pNode != nullptr);
  XID edited = PrefabID(uEdited);
  std::vector<XID> chain;
  pNode->SetLoadContext(&edited, &chain);
  const bool bLoaded = pNode->LoadLocal(PrefabID(uStart));
  pNode->SetLoadContext(nullptr, nullptr);

  bool bReachesEdited = false, bReachesRing = false;
  Reach(graph, uStart, uEdited, bReachesEdited, bReachesRing);
  if (bReachesEdited) PrefabChainCheck(!bLoaded);
  if (!bReachesEdited && !bReachesRing) PrefabChainCheck(bLoaded && chain.empty());
  if (!chain.empty()) {
    PrefabChainCheck(chain.front() == edited);
    PrefabChainCheck(chain.size() <= WS_SGNodePrefab::kMaxNesting + 2);
    for (const XID& id : chain) PrefabChainCheck(id.Type == RM_TYPE_PREFAB_LAND && id.Index >= 1 && id.Index <= uCount);
  }
  pLevel->DeleteNode(pNode->GetID().GetIndex());
  return 0;
}
