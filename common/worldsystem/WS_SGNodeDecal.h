// A place for a random decal prefab, picked from its groups: always 64 x 64,
// olive. Shown as icon 1000 only while random information is shown; drawn
// just over its parent (priority 20 without one).
#pragma once

#include "common/worldsystem/WS_SGNodeRandomMarker.h"

class WS_SGNodeDecal : public WS_SGNodeRandomMarker {
 public:
  static constexpr float kDecalSize = 64.0f;

  WS_SGNodeDecal();
  XIDBase* Clone() const override;
  void ResetToDefaults() override;
  void Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
              float fParentAngle) override;
  void Assign(const WS_SGNodeDecal& other);
};
