/*
 * Adds a building id to the prefab node and leaves copying, reading and writing to the prefab; the
 * id lives in memory alone, as neither the read nor the write touches it.
 */
#include "common/worldsystem/WS_SGNodePrefabBuilding.h"

#include <json/json.h>

#include "common/worldsystem/WSRM_System.h"

// The reset is called by its qualified name because a virtual call made during construction would
// not reach a further derived class anyway.
WS_SGNodePrefabBuilding::WS_SGNodePrefabBuilding() { WS_SGNodePrefabBuilding::ResetToDefaults(); }

XIDBase* WS_SGNodePrefabBuilding::Clone() const {
  auto* pNode = new WS_SGNodePrefabBuilding();
  pNode->WS_SGNodePrefab::Assign(*this);
  return pNode;
}

void WS_SGNodePrefabBuilding::Assign(const WS_SGNodePrefabBuilding& other) {
  // Only the prefab part is copied below, so the target keeps whatever building id it already had.
  if (&other == this) return;
  WS_SGNodePrefab::Assign(other);
}

void WS_SGNodePrefabBuilding::ResetToDefaults() {
  WS_SGNodePrefab::ResetToDefaults();
  m_uBuildingID = 0;
}

bool WS_SGNodePrefabBuilding::SerialiserIn(const Json::Value& value) {
  if (!WS_SGNodePrefab::SerialiserIn(value)) {
    WSRM_InternalWarn("WS_SGNodePrefab: Problem Loading Base Node Information [%s][%d]", GetName(),
                      static_cast<int>(GetID().Index));
    return false;
  }
  return true;
}

bool WS_SGNodePrefabBuilding::SerialiserOut(Json::Value& value) const {
  if (!WS_SGNodePrefab::SerialiserOut(value)) {
    WSRM_InternalWarn("Problem Saving out [%s][%d]", GetName(), static_cast<int>(GetID().Index));
    return false;
  }
  value["WS_SGNodePrefabBuilding"]["nothing_here_yet"] = 0;
  return true;
}
