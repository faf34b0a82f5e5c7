// cVI2_2DTabButton: one tab of a tab bar, a styled, textured button with a
// title that belongs to a tab group and owns a page (usually a menu).
// Selecting it deselects the other tabs of its group, hides their pages and
// shows its own. Its look has four states: "NotSelected", "Selected",
// "FocusedNotSelected" and "FocusedSelected". The focus system selects the
// first tabs when a scene starts and switches tabs with the shoulder inputs
// in the group of a tab that uses them. Main thread only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_TitledFrame.h"

struct cVI2_StyleState;

class cVI2_2DTabButton : public cVI2_TitledFrame {
 public:
  enum State : int32_t { kNotSelected = 0, kSelected = 1, kFocusedNotSelected = 2, kFocusedSelected = 3 };
  static constexpr const char* kStateNames[4] = {"NotSelected", "Selected", "FocusedNotSelected",
                                                 "FocusedSelected"};
  static constexpr float kScaleSnap = 0.05f;
  static constexpr int32_t kEventActivate = 6;

  cVI2_2DTabButton();
  ~cVI2_2DTabButton() override;
  cVI2_2DTabButton(const cVI2_2DTabButton&) = delete;
  cVI2_2DTabButton& operator=(const cVI2_2DTabButton&) = delete;

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_TABBUTTON; }
  void Reset() override;
  void Render() override;
  bool OnFocus() override;
  bool OnFocusLost() override;
  // Press: the click sound (with visual feedback, unless already focused
  // and selected). Release: with visual feedback the focused-selected look;
  // with activation the tab is selected and its data refreshed. True.
  bool OnAccept(bool bPressed, int32_t iUser) override;
  bool OnPointerAccept(float fX, float fY, bool bPressed) override;
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  // A text beginning with "-" is no title.
  void SetTitleText(const char* pszText, bool bUtf8) override;
  void ReplaceID(XID oldID, XID newID, bool bKeepTree) override;
  // What the focus system asks of a tab.
  int32_t GetTabGroup() const override { return static_cast<int32_t>(m_TabButtonGroup); }
  bool IsCurrentTab() const override { return m_bUsesShoulderButtons; }
  cVI2_2DP* GetTabPage() const override;
  int32_t GetTabState() const override { return m_iState; }
  // Refreshed by the focus system: its data asked again.
  void RefreshTab() override;

  bool ResolveStyle() { return ResolveStyleStates(kStateNames, 4, m_apStates, m_apTextures); }
  void DrawTitle(int32_t iLayer);
  // The other tabs of the group deselected, the page shown, the selected
  // look; with m_bLoseFocusWhenClicked the focus is given up.
  void Select();
  void Deselect();
  // A scene's start: each group of tabs selects its tab marked
  // m_bFirstTab (the one of lowest index when several are; none when none
  // is), its page shown and its observers told as a press tells them; the
  // focus is left as it is.
  static void SelectFirstTabs(cVI2_2DScene& scene);

  int32_t GetState() const { return m_iState; }
  float GetTargetScale() const { return m_fTargetScale; }
  const cVI2_StyleState* GetStateRecord(int32_t i) const { return (i >= 0 && i < 4) ? m_apStates[i] : nullptr; }

  bool m_bUsesShoulderButtons = false;
  bool m_bLoseFocusWhenClicked = false;
  uint32_t m_TabButtonGroup = 0;
  uint32_t m_TabMenuID = 0;
  bool m_bFirstTab = false;

 protected:
  bool BreaksTitleLines() const override { return false; }

 private:
  void ResetTab();
  void SetState(int32_t iState);
  // The other tabs of the group deselected, the page shown, the selected look.
  void ShowOwnPage();

  int32_t m_iState = kNotSelected;
  cVI2_StyleState* m_apStates[4] = {nullptr, nullptr, nullptr, nullptr};  // not owned
  cRM_Texture* m_apTextures[4] = {nullptr, nullptr, nullptr, nullptr};    // not owned
  float m_fTargetScale = 1.0f;
  float m_fCurrentScale = 1.0f;
};
