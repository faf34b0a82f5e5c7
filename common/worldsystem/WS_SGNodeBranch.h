// A point where a chain of random prefabs may continue: the random generator
// picks one of its groups (prefab files) to attach there. Shown as icon 1001
// only while random information is shown; magenta; drawn last (priority 20).
#pragma once

#include "common/worldsystem/WS_SGNodeRandomMarker.h"

class WS_SGNodeBranch : public WS_SGNodeRandomMarker {
 public:
  WS_SGNodeBranch();
  XIDBase* Clone() const override;
  void ResetToDefaults() override;
  void Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
              float fParentAngle) override;
  void Assign(const WS_SGNodeBranch& other);
};
