// A plain grouping node, drawn in the editor as an icon (system texture
// 1001, green tint).
#pragma once

#include "common/worldsystem/WS_SGNodeBase.h"

class WSRM_Texture;

class WS_SGNodeGroup : public WS_SGNodeBase {
 public:
  WS_SGNodeGroup();
  XIDBase* Clone() const override;
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;
  void ResetToDefaults() override;
  bool Render() override;
  bool IsAvailable() const override { return true; }
  bool RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) override;
  // Copies the base part and the icon (nothing for itself).
  void Assign(const WS_SGNodeGroup& other);
  WSRM_Texture* GetIconResource() const { return m_pIconResource; }

 private:
  WSRM_Texture* m_pIconResource = nullptr;  // a cache; not owned
};
