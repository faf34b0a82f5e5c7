// Reads arbitrary text as a prefab document in the runtime mode, as a
// building prefab's raw data is read: the document parses or is refused,
// the header takes its defaults for what is missing, and the prefab's own
// id is named when its nodes miss resources.
#include <json/json.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  Json::Value document;
  if (!WS_Json::Parse(reinterpret_cast<const char*>(pData), uSize, document)) return 0;
  WS_System* pWorld = WS_System::GetInstance();
  pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
  WSRM_System::GetInstance()->InitialiseTables(2, "/base", false, false);
  const XID prefabID(RM_TYPE_PREFAB_BUILDING, 1);
  WS_SceneGraph graph;
  WS_System::PrefabHeader header;
  std::vector<XID> missing;
  XID loadID = prefabID;
  const bool bRead = pWorld->SerialiseInPrefab(prefabID, header, &loadID, &missing, &graph, document);
  if (bRead && !missing.empty()) std::abort();
  if (!bRead && !missing.empty() && std::find(missing.begin(), missing.end(), prefabID) == missing.end()) std::abort();
  WS_System::DestroyInstance();
  WSRM_System::DestroyInstance();
  return 0;
}
