// The tick box: an on/off box drawn from three fixed pictures (normal,
// focused, tick) whose ticked value an accept toggles, with a title beside,
// above or below it.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_TitledFrame.h"

class cVI2_2DTickBox : public cVI2_TitledFrame {
 public:
  static constexpr const char* kFocusTextureName = "FE_CheckBox_02.png";
  static constexpr const char* kNormalTextureName = "FE_CheckBox_01.png";
  static constexpr const char* kTickTextureName = "FE_CheckBox_03.png";
  // Where the title goes.
  enum TitlePos : int32_t { kTitleLeft = 0, kTitleRight = 1, kTitleAbove = 2, kTitleBelow = 3 };
  // Units between the box and its title.
  static constexpr float kTitleGap = 10.0f;

  cVI2_2DTickBox();
  ~cVI2_2DTickBox() override;
  cVI2_2DTickBox(const cVI2_2DTickBox&) = delete;
  cVI2_2DTickBox& operator=(const cVI2_2DTickBox&) = delete;

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_TICKBOX; }
  void Reset() override;
  void Render() override;
  bool OnFocus() override;
  bool OnFocusLost() override;
  // Press: the click sound. Release: the value toggles (1 for 0, else 0)
  // and the data is refreshed. True.
  bool OnAccept(bool bPressed, int32_t iUser) override;
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  void SetTitleText(const char* pszText, bool bUtf8) override { SetTitle(pszText, bUtf8); }

  // The title's moved world matrix and the alignment it is drawn with.
  void PlaceTitle(float (&afMatrix)[16], int32_t& riAlign) const;
  int32_t GetTicked() const { return m_iDataValue; }
  bool HasTextures() const { return m_pFocusTexture && m_pNormalTexture && m_pTickTexture; }

  int32_t m_TitlePos = kTitleRight;

 protected:
  bool BreaksTitleLines() const override { return false; }

 private:
  void ResetTickBox();
  void FindTextures();
  void DrawTitle(int32_t iLayer);

  cRM_Texture* m_pFocusTexture = nullptr;   // not owned
  cRM_Texture* m_pNormalTexture = nullptr;  // not owned
  cRM_Texture* m_pTickTexture = nullptr;    // not owned
};
