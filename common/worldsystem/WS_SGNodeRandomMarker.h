// What the marker kinds that hold random groups share (branch, dressing and
// decal nodes): the groups, read and written under the kind's own object,
// the editor icon shown only while random information is shown, and the
// tinted drawing. Each kind gives its name, its icon and whether the node
// takes the icon's size, and its own defaults and priority.
#pragma once

#include "common/worldsystem/WS_IRandomInformationProvider.h"
#include "common/worldsystem/WS_SGNodeBase.h"

class WSRM_Texture;

class WS_SGNodeRandomMarker : public WS_SGNodeBase, public WS_RandomGroups {
 public:
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;
  void ResetToDefaults() override;
  bool Render() override;
  bool IsAvailable() const override { return true; }
  bool RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) override;

 protected:
  // bAnswerDrawn: Render answers whether the icon was drawn (else true).
  WS_SGNodeRandomMarker(const char* pszKind, uint16_t uIcon, bool bSizeFromIcon, bool bAnswerDrawn)
      : m_pszKind(pszKind), m_uIcon(uIcon), m_bSizeFromIcon(bSizeFromIcon), m_bAnswerDrawn(bAnswerDrawn) {}
  // The base part, the icon and the groups.
  void AssignMarker(const WS_SGNodeRandomMarker& other);

 private:
  const char* m_pszKind;
  uint16_t m_uIcon;
  bool m_bSizeFromIcon;
  bool m_bAnswerDrawn;
  WSRM_Texture* m_pIconResource = nullptr;
};
