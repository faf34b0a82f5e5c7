// Reads arbitrary text as a random-group prefab document in the runtime
// mode, makes the group's database of it and asks it for pieces and their
// variants as the random generator does: the hand-outs, the variant order
// and switch, the placement check, a release and a clear. Whatever the
// document holds, the counts stay consistent and nothing is left handed
// out.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_RandomTable.h"
#include "common/worldsystem/WS_SGNodePrefabRandom.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  Json::Value document;
  if (!WS_Json::Parse(reinterpret_cast<const char*>(pData), uSize, document)) return 0;
  WS_System* pWorld = WS_System::GetInstance();
  pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
  WSRM_System::GetInstance()->InitialiseTables(2, "/base", false, false);
  WS_RandomTable::GetInstance()->Fill(static_cast<uint32_t>(uSize));
  auto* pTemplate = dynamic_cast<WS_SGNodePrefabRandom*>(
      pWorld->GetLevelSceneGraph().CreateNode(WS_TYPE_NODE_PREFAB_RANDOM, XID(), XID(), false, false));
  if (pTemplate && pTemplate->LoadLocalFromDocument(XID(RM_TYPE_PREFAB_RANDOM_GROUP, 1), document)) {
    WS_RandomResourceManager& manager = pWorld->GetRandomGenerator().GetResourceManager();
    WS_RandomResourceDef def;
    def.m_Filename = "Fuzz";
    WS_RandomResourceDatabase* pDatabase = manager.StoreGroup("Fuzz", def, pTemplate);
    pTemplate = nullptr;
    manager.LoadTheme("Fuzz", true);
    uint32_t uOut = 0;
    for (int i = 0; i < 4; ++i) {
      WS_SGNodePrefabRandom* pPiece = manager.CreateRandomNode("Fuzz", def, false, false, false);
      if (!pPiece) std::abort();
      ++uOut;
      if (!pPiece->PickNextVariant()) continue;
      std::map<uint32_t, int32_t> counts;
      const std::multimap<int32_t, uint32_t> order = manager.BuildVariantOrder(pPiece, counts);
      if (order.size() != counts.size()) std::abort();
      manager.SelectVariant(pPiece, static_cast<uint32_t>(i));
      manager.CheckPlacement(pPiece, nullptr);
      manager.OnNodePlaced(pPiece);
    }
    if (manager.GetPlacedCount() != uOut || pDatabase->m_iCurrentElement != static_cast<int32_t>(uOut)) std::abort();
    manager.ReleaseNode("Fuzz", def, manager.GetPlacedNodes().front());
    if (manager.GetPlacedCount() != uOut - 1) std::abort();
    manager.ClearPlacedNodes();
    if (manager.GetPlacedCount() != 0 || pDatabase->m_iCurrentElement != 0) std::abort();
  }
  delete pTemplate;
  WS_System::DestroyInstance();
  WSRM_System::DestroyInstance();
  return 0;
}
