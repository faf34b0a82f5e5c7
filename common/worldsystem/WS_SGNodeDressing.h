// A place for a random dressing prefab, picked from its groups. Shown as
// icon 1006 (the node takes the icon's size when it loads) only while
// random information is shown; drawn last (priority 20).
#pragma once

#include "common/worldsystem/WS_SGNodeRandomMarker.h"

class WS_SGNodeDressing : public WS_SGNodeRandomMarker {
 public:
  WS_SGNodeDressing();
  XIDBase* Clone() const override;
  void ResetToDefaults() override;
  void Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
              float fParentAngle) override;
  void Assign(const WS_SGNodeDressing& other);
};
