// cVI2_2DScrollZone: an invisible container that scrolls its children
// vertically so that the focused item among them stays inside the zone.
// Each update in the game moves its offset a tenth of the way towards where
// the focused item would sit inside; the children are placed on whole
// units. In the editor's mode it does not scroll and draws a cyan frame.
// Main thread only.
#pragma once

#include "common/ui/cVI2_2DP.h"
#include "qeb/xmath/XVector3.h"

class cVI2_2DScrollZone : public cVI2_2DP {
 public:
  cVI2_2DScrollZone() { cVI2_2DScrollZone::Reset(); }
  ~cVI2_2DScrollZone() override { cVI2_2DScrollZone::Reset(); }

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_SCROLLZONE; }
  void Reset() override;
  void UpdateTransform(uint32_t uParentDirty, bool bParentActive, const XMatrix4f& parentWorld,
                       const cVI2_ColourSet& parentColours, float fValue1, float fValue2, bool bRecurse) override;
  void Render() override;

  const XVector3f& GetScrollOffset() const { return m_Offset; }

 private:
  void AutoScroll();

  XVector3f m_Offset{0.0f, 0.0f, 0.0f};
};
