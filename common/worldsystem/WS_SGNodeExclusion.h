// An area the random resource manager keeps random content out of; shown
// as a flat rectangle in its colour while random information is shown.
#pragma once

#include "common/worldsystem/WS_IRandomInformationProvider.h"
#include "common/worldsystem/WS_SGNodeBase.h"

class WSRM_Texture;

class WS_SGNodeExclusion : public WS_SGNodeBase, public WS_NoRandomGroups {
 public:
  WS_SGNodeExclusion();
  XIDBase* Clone() const override;
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;
  void ResetToDefaults() override;
  bool Render() override;
  bool IsAvailable() const override { return true; }
  bool RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) override;
  void Assign(const WS_SGNodeExclusion& other);

 private:
  WSRM_Texture* m_pIconResource = nullptr;
};
