// What the button and the tick box share on top of the list frame: an
// activation flag, an integer data value, a title drawn with a UI font
// (measured, localised once from a token) and its colour, and the
// textured quad of their pictures.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_PCListFrame.h"
#include "common/ui/cVUZ_String.h"

class FM_Font;
class cRM_Texture;
struct cVI2_StyleState;
struct XPrimitive;

class cVI2_TitledFrame : public cVI2_PCListFrame {
 public:
  // The font index below which a stored id names no font of the data's
  // own (the default font is used).
  static constexpr uint32_t kFirstOwnFontIndex = 1000;

  ~cVI2_TitledFrame() override;

  int32_t* GetIntValue() override { return &m_iDataValue; }
  void SetIntValue(int32_t iValue) override { m_iDataValue = iValue; }
  void SetTitleToken(const char* pszToken) override;
  bool IsActivated() const override { return m_bActivated != 0; }
  void AfterRefresh() override { m_bActivated = 0; }
  void SetActivated(bool b) override { m_bActivated = b ? 1 : 0; }

  // The title (a button turns backslash-n pairs into line breaks); a
  // non-empty one is measured with the font, and the UTF-8 bit follows.
  void SetTitle(const char* pszText, bool bUtf8);
  // A title from data: one beginning with "-" is no title and is left out.
  void SetDataTitle(const char* pszText, bool bUtf8) {
    if (!pszText || pszText[0] != '-') SetTitle(pszText, bUtf8);
  }
  void SetFont(uint32_t uFontID);
  // The font of m_FontID; either half zero: the default font, whose id
  // m_FontID takes.
  FM_Font* ResolveFont();
  const cVUZ_String& GetTitle() const { return m_Title; }
  const cVUZ_String& GetTitleToken() const { return m_LocaliseTitleToken; }
  uint32_t GetFontID() const { return m_FontID; }
  FM_Font* GetFont() const { return m_pFont; }
  float GetTitleWidth() const { return m_TitleWidth; }
  bool IsTitleUtf8() const { return (m_Flags & kFlagItem25) != 0; }
  const float* GetTextColour() const { return m_afTextColour; }

 protected:
  cVI2_TitledFrame() = default;
  virtual bool BreaksTitleLines() const = 0;
  void CopyTitledFrom(const cVI2_TitledFrame& other);
  // The shared fields to the item's defaults (the title as given).
  void ResetTitled(const char* pszTitle, const float (&afColour)[4]);
  // The font, then the token localised once; false when there is no font
  // or no title to draw.
  bool PrepareTitle();
  // An accept's release tells the data of the item's choice: it becomes the
  // latest writer of its dirty action group, is marked activated and its
  // data is refreshed.
  void TellObservers();
  // A quad of the texture over the item's box on the item's render layer
  // at sort key iOrder; null (reported) when the layer is full.
  XPrimitive* AddTexturedQuad(const cRM_Texture& texture, int32_t iOrder) const;
  // The font id read from data: a low index gives the default font's id.
  static uint32_t LoadedFontID(uint32_t uStored);
  void SaveTitleJSON(Json::Value& block) const;
  void LoadTitleJSON(const Json::Value& block);
  // The sound by name through the 2-D system's audio (nothing for an
  // empty name).
  static void PlayNamedSound(const cVUZ_String& name);
  // The item's style for its type, its n states by name with their
  // pictures prepared, and empty sounds filled from the style; with every
  // picture there the item takes the first state's size and the pending
  // bit (dirty bit 7) is cleared. True at once unless pending; false while
  // the style, a state or a picture is missing (tried again next frame).
  bool ResolveStyleStates(const char* const* apszNames, int iCount, cVI2_StyleState** apStates,
                          cRM_Texture** apTextures);
  // The current scale a step of the frames drawn towards the target,
  // snapped once closer than fSnap; the item's x and y scale follow.
  void EaseScale(float& rfCurrent, float fTarget, float fSnap);

  uint8_t m_bActivated = 0;
  cVUZ_String m_Title;
  cVUZ_String m_LocaliseTitleToken;
  uint32_t m_FontID = 0;
  FM_Font* m_pFont = nullptr;  // not owned
  float m_TitleWidth = 0.0f;
  // m_TextColourR, G, B, A.
  float m_afTextColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  int32_t m_iDataValue = 1;
};
