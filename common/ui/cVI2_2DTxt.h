// The text item: a box of text drawn with one of the font manager's fonts,
// on one line or word-wrapped, optionally looked up from a localisation
// token before it is drawn. The shadow values are kept and saved for the
// editor; nothing draws them.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVUZ_String.h"

class FM_Font;

class cVI2_2DTxt : public cVI2_2DP {
 public:
  static constexpr float kDefaultWidth = 200.0f;
  static constexpr float kDefaultHeight = 30.0f;

  cVI2_2DTxt();
  ~cVI2_2DTxt() override;
  cVI2_2DTxt(const cVI2_2DTxt&) = delete;
  // Copies as Clone does; an item assigned to itself keeps its base part.
  cVI2_2DTxt& operator=(const cVI2_2DTxt& other);

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_TEXT; }
  void Reset() override;
  // Nothing for an empty text or an inactive item; the token is looked up
  // once after each SetTitleToken.
  void Render() override;
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  uint8_t* GetByteValue() override;
  void SetTitleToken(const char* pszToken) override;
  void SetTitleText(const char* pszText, bool bUtf8) override { SetText(pszText, bUtf8); }
  void SetItemText(const char* pszText, int32_t) override { SetText(pszText, false); }
  void SetLocaliseToken(const char* pszToken) override { SetTitleToken(pszToken); }
  bool IsActivated() const override { return m_bSetGet != 0; }
  void AfterRefresh() override { m_bSetGet = 0; }
  void SetActivated(bool b) override { m_bSetGet = b ? 1 : 0; }

  // A different text is taken (a wrappable item turns each backslash-n
  // pair into a line feed) and the item redrawn; the UTF-8 bit follows
  // bUtf8 in every case.
  void SetText(const char* pszText, bool bUtf8);
  const cVUZ_String& GetText() const { return m_string; }
  const cVUZ_String& GetLocaliseToken() const { return m_LocaliseToken; }
  FM_Font* GetFont() const { return m_pFont; }
  void SetFont(FM_Font* pFont) { m_pFont = pFont; }
  bool IsUtf8() const { return (m_Flags & kFlagItem25) != 0; }

  uint8_t m_wrappable = 0;
  uint8_t m_shadow = 0;
  uint8_t m_bSetGet = 0;
  uint8_t m_bVerticalAlignment = 0;
  int32_t m_Align = 0;
  float m_shadow_colour_r = 0.0f;
  float m_shadow_colour_g = 0.0f;
  float m_shadow_colour_b = 0.0f;
  float m_shadow_colour_a = 1.0f;
  float m_shadow_offsetx = 3.0f;
  float m_shadow_offsety = 3.0f;
  int32_t m_nLineSpace = 0;

 private:
  void CopyTxtFrom(const cVI2_2DTxt& other);
  void ResetTxt();

  cVUZ_String m_string;
  cVUZ_String m_LocaliseToken;
  FM_Font* m_pFont = nullptr;  // not owned
};
