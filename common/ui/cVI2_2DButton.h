// The button: a textured item whose three looks ("NotFocused", "Focused",
// "Pressed") come from a named style of the style guide, with a title, a
// click sound on the press and a focus sound, a small press-and-release
// scale animation, and an activation on the release that refreshes its
// data and leaves the scene through the flow graph.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_TitledFrame.h"

struct cVI2_StyleState;

class cVI2_2DButton : public cVI2_TitledFrame {
 public:
  enum State : int32_t { kStateNotFocused = 0, kStateFocused = 1, kStatePressed = 2 };
  static constexpr float kPressedScale = 0.85f;
  // The scale snaps to its target once closer than this.
  static constexpr float kScaleSnap = 0.05f;
  static constexpr const char* kStateNames[3] = {"NotFocused", "Focused", "Pressed"};

  cVI2_2DButton();
  ~cVI2_2DButton() override;
  cVI2_2DButton(const cVI2_2DButton&) = delete;
  cVI2_2DButton& operator=(const cVI2_2DButton&) = delete;

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_BUTTON; }
  void Reset() override;
  // A focused look without the focus goes back to "NotFocused".
  void UpdateTransform(uint32_t uParentDirty, bool bParentActive, const XMatrix4f& parentWorld,
                       const cVI2_ColourSet& parentColours, float fValue1, float fValue2,
                       bool bRecurse) override;
  // Resolves the style, eases the scale, draws the state's picture and
  // (when the state shows it) the title.
  void Render() override;
  bool OnFocus() override;
  bool OnFocusLost() override;
  // Press: the pressed look and the click sound (not while a stored input
  // is replayed); release: back to the focused look and, unless the input
  // is intercepted, the activation. False on a press.
  bool OnAccept(bool bPressed, int32_t iUser) override;
  bool OnPointerAccept(float fX, float fY, bool bPressed) override;
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  void SetDataText(cVUZ_String text) override { m_DataText = text; }
  void SetExtraText(const cVUZ_String& text) override { m_UserText = text; }
  // A text beginning with "-" is no title.
  void SetTitleText(const char* pszText, bool bUtf8) override;
  // Red in bits 8 to 15, green 16 to 23, blue 24 to 31, alpha 0 to 7; the
  // states' font colours no longer apply until Reset.
  void SetColourFromData(uint32_t uPacked) override;

  // Nothing unless pending; false while the style, a state or a state's
  // texture is missing (tried again next frame).
  bool ResolveStyle();
  void DrawTitle(int32_t iLayer);

  int32_t GetState() const { return m_iState; }
  float GetTargetScale() const { return m_fTargetScale; }
  float GetCurrentScale() const { return m_fCurrentScale; }
  const cVI2_StyleState* GetStateRecord(int32_t i) const {
    return (i >= 0 && i < 3) ? m_apStates[i] : nullptr;
  }
  cRM_Texture* GetStateTexture(int32_t i) const { return (i >= 0 && i < 3) ? m_apTextures[i] : nullptr; }
  bool IsColourFromData() const { return m_bColourFromData; }
  const cVUZ_String& GetDataText() const { return m_DataText; }
  // The extra text its field gives it.
  cVUZ_String m_UserText;

 protected:
  bool BreaksTitleLines() const override { return true; }

 private:
  void ResetButton();
  // The state's scale when its record exists, else the fallback.
  float ScaleOf(int32_t iState, float fFallback) const;

  float m_fTargetScale = 1.0f;
  float m_fCurrentScale = 1.0f;
  int32_t m_iState = kStateNotFocused;
  cVI2_StyleState* m_apStates[3] = {nullptr, nullptr, nullptr};  // not owned
  cRM_Texture* m_apTextures[3] = {nullptr, nullptr, nullptr};    // not owned
  bool m_bColourFromData = false;
  cVUZ_String m_DataText;
};
