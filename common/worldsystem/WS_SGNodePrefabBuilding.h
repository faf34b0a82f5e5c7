// A prefab that forms one building: the baker hands it a building id the
// first time it draws the building's land, and the destruction manager
// keeps the building's region under it.
#pragma once

#include <cstdint>

#include "common/worldsystem/WS_SGNodePrefab.h"

class WS_SGNodePrefabBuilding : public WS_SGNodePrefab {
 public:
  WS_SGNodePrefabBuilding();

  // A new building with no id, then the prefab's copy.
  XIDBase* Clone() const override;
  // The prefab's read ("WS_SGNodePrefab: Problem Loading Base Node
  // Information [%s][%d]" when it fails); the kind's own object is not read.
  bool SerialiserIn(const Json::Value& value) override;
  // The prefab's write, then {"WS_SGNodePrefabBuilding": {"nothing_here_yet": 0}}.
  bool SerialiserOut(Json::Value& value) const override;
  // The prefab's reset; the building id goes back to 0.
  void ResetToDefaults() override;
  // The prefab's copy (the id is not copied; nothing when given itself).
  void Assign(const WS_SGNodePrefabBuilding& other);

  // 0: none handed out yet.
  uint8_t GetBuildingID() const { return m_uBuildingID; }
  void SetBuildingID(uint8_t uID) { m_uBuildingID = uID; }

 private:
  uint8_t m_uBuildingID = 0;
};
