// A marker the random generator uses as an attachment point; shown as icon
// 1000 only while random information is shown, and drawn after every node
// of lower priority (it moves itself to priority 20 in every update).
#pragma once

#include "common/worldsystem/WS_IRandomInformationProvider.h"
#include "common/worldsystem/WS_SGNodeBase.h"

class WSRM_Texture;

class WS_SGNodePlacement : public WS_SGNodeBase, public WS_NoRandomGroups {
 public:
  static constexpr int32_t kPlacementRenderPriority = 20;

  WS_SGNodePlacement();
  XIDBase* Clone() const override;
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;
  void ResetToDefaults() override;
  void Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
              float fParentAngle) override;
  bool Render() override;
  bool IsAvailable() const override { return true; }
  bool RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) override;
  void Assign(const WS_SGNodePlacement& other);

 private:
  WSRM_Texture* m_pIconResource = nullptr;
};
