// FeProgressBarImpl: a GUI grid item that shows a value within a range as
// the position of an animation of its child mesh "Mesh", with the caption
// "<value> / <maximum>" in its child text "Text" when it shows text. A new
// value is shown at once or eased towards over the fill time by a "Pump"
// item that asks for layout while the fill moves; a full bar overshoots to
// 1.5 on the moving fill (the mesh's animation goes on past full) while the
// shown fill stops at 1.0.
//
// Description data after the grid item's: show text (8 bits), the
// animation name's length (32 bits) and bytes, the fill time (float, at
// least kMinTimeToFill). Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiListItem.h"
#include "game/gui/GuiText.h"

class FeProgressBarImpl : public Gui::GridItemImpl {
  GUI_DECLARE_TYPE(FeProgressBarImpl, Gui::GridItemImpl)

 public:
  static constexpr float kMinTimeToFill = 0.1f;
  // The keys of the two parts it looks for among its children.
  static constexpr Gui::Hash g_MeshKey = Gui::Hash("Mesh");
  static constexpr Gui::Hash g_TextKey = Gui::Hash("Text");
  static constexpr float kOvershoot = 1.5f;
  // The longest animation name a description gives (a longer one is cut).
  static constexpr uint32_t kMaxNameBytes = 255;

  // Null: no description (the defaults, no children yet).
  explicit FeProgressBarImpl(Gui::Data* pReader);
  ~FeProgressBarImpl() override;
  // The GUI data's maker of the kind.
  static Gui::BaseItemImpl* Factory(Gui::Data* pReader);

  // The children first; then the mesh is posed at the moving fill along
  // its fill animation.
  int32_t Submit(int32_t iOrder, const Gui::Placement& placement) override;

  void SetRange(float fMin, float fMax) {
    m_RangeMin = fMin;
    m_RangeMax = fMax;
  }
  void SetValue(float fValue, bool bImmediate);
  void SetAnimationName(const Gui::Text& name) {
    m_AnimationName = name;
    m_AnimationIndex = -1;
  }
  void SetTimeToFill(float fSeconds);
  // One logic tick of easing (the pump's layout event); false once the
  // moving fill has reached its target.
  bool EaseStep();
  // The "Mesh" and "Text" children looked up again (after children were
  // added by code); a hidden caption's text is hidden.
  void LookUpChildren();

  bool m_ShowText = false;
  float m_TimeToFill = 1.0f;

  float GetShownFill() const { return m_ShownFill; }
  float GetMovingFill() const { return m_MovingFill; }
  float GetTargetFill() const { return m_TargetFill; }
  float GetValue() const { return m_CurrentValue; }
  int32_t GetAnimationIndex() const { return m_AnimationIndex; }
  const Gui::Text& GetAnimationName() const { return m_AnimationName; }
  const Gui::BaseItem& GetPump() const { return m_Pump; }

 private:
  void UpdateCaption();
  static bool PumpHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);

  Gui::Text m_AnimationName;
  int32_t m_AnimationIndex = -1;
  float m_RangeMin = 0.0f;
  float m_RangeMax = 100.0f;
  float m_CurrentValue = 0.0f;
  float m_ShownFill = 0.0f;
  float m_LastFraction = 0.0f;
  float m_MovingFill = 0.0f;
  float m_TargetFill = 0.0f;
  Gui::BaseItem m_Pump;
  int32_t m_MeshChild = -1;
  int32_t m_TextChild = -1;
};
