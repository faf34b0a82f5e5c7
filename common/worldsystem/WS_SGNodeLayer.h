// A layer node of the level: a depth value and a collision switch that the
// editor sets and the world keeps and saves; drawn as icon 1001.
#pragma once

#include "common/worldsystem/WS_SGNodeBase.h"

class WSRM_Texture;

class WS_SGNodeLayer : public WS_SGNodeBase {
 public:
  WS_SGNodeLayer();
  XIDBase* Clone() const override;
  // False when the base part or the "WS_SGNodeLayer" object is missing.
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;
  void ResetToDefaults() override;
  bool Render() override;
  bool IsAvailable() const override { return true; }
  bool RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) override;
  void Assign(const WS_SGNodeLayer& other);

  float m_DepthLevel = 0.0f;
  bool m_bCollidable = false;

 private:
  WSRM_Texture* m_pIconResource = nullptr;
};
