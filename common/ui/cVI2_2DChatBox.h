// cVI2_2DChatBox: the lobby chat, a box of word-wrapped messages read from
// the current chat store, newest at the bottom, scrolled by a scroll bar.
// Every message is measured once with the box's font (again when the font
// changes); while its bar's slider sits at the end the newest message stays
// in view, a bar scrolled up stays where it is. The shadow values are kept
// and saved for the editor; nothing draws them. Main thread only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_PCListFrame.h"

class FM_Font;
class cVI2_ChatStore;

class cVI2_2DChatBox : public cVI2_PCListFrame {
 public:
  static constexpr float kDefaultWidth = 200.0f;
  static constexpr float kDefaultHeight = 30.0f;

  cVI2_2DChatBox();
  ~cVI2_2DChatBox() override;
  cVI2_2DChatBox(const cVI2_2DChatBox&) = delete;
  cVI2_2DChatBox& operator=(const cVI2_2DChatBox&) = delete;

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_CHAT_BOX; }
  void Reset() override;
  // The base update, then every message not measured with this font is
  // measured, the rows and the line count set, and the bar kept at the end
  // when it was there.
  void UpdateTransform(uint32_t uParentDirty, bool bParentActive, const XMatrix4f& parentWorld,
                       const cVI2_ColourSet& parentColours, float fValue1, float fValue2,
                       bool bRecurse) override;
  // The messages that overlap the box, after the first update only.
  void Render() override;
  bool OnScrollAction7(bool bPressed, float fValue) override;
  bool OnScrollAction8(bool bPressed, float fValue) override;
  bool OnScrollAction9(bool bPressed, float fValue) override;
  bool OnScrollAction10(bool bPressed, float fValue) override;
  bool OnWheel(float fAmount) override;
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  bool HasNoValue() const override { return false; }
  bool IsActivated() const override { return m_bSetGet; }
  void AfterRefresh() override { m_bSetGet = false; }
  void SetActivated(bool b) override { m_bSetGet = b; }

  // The font's box from the item's rectangle, its alignment and centring.
  void LayoutFont();
  FM_Font* GetFont() const { return m_pFont; }
  // A new font measures every message again.
  void SetFont(FM_Font* pFont) { m_pFont = pFont; }
  bool IsLaidOut() const { return m_bLaidOut; }
  bool IsRelayoutPending() const { return m_bRelayoutPending; }
  int32_t GetMessageCountSeen() const { return m_iMessageCount; }
  // The messages drawn by the last render (their indices in the store).
  uint32_t GetDrawnFirst() const { return m_uDrawnFirst; }
  uint32_t GetDrawnCount() const { return m_uDrawnCount; }

  bool m_shadow = false;
  bool m_bSetGet = false;
  bool m_bVerticalAlignment = false;
  int32_t m_Align = 0;
  float m_shadow_colour_r = 0.0f;
  float m_shadow_colour_g = 0.0f;
  float m_shadow_colour_b = 0.0f;
  float m_shadow_colour_a = 1.0f;
  float m_shadow_offsetx = 3.0f;
  float m_shadow_offsety = 3.0f;
  int32_t m_nLineSpace = 0;

 private:
  void ResetChat();
  class cVI2_2DScrollBar* GetBar() const;

  bool m_bRelayoutPending = true;
  bool m_bLaidOut = false;
  FM_Font* m_pFont = nullptr;  // not owned
  int32_t m_iMessageCount = 0;
  uint32_t m_uDrawnFirst = 0;
  uint32_t m_uDrawnCount = 0;
};
