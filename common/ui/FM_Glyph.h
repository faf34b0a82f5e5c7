// FM_Glyph: one character of one font: its bitmap (8-bit coverage rendered
// once by FreeType, or RGBA copied from an image for special characters),
// its metrics and its place on a texture page.
#pragma once

#include <cstdint>
#include <vector>

class FM_Font;
class XImage;
struct FM_FontTreeNode;

class FM_Glyph {
 public:
  static constexpr uint32_t kRenderKindFreeType = 6;
  static constexpr uint32_t kRenderKindImage = 2;
  // Drawn where a face lacks a character: the white vertical rectangle.
  static constexpr uint16_t kMissingGlyph = 0x25AF;

  FM_Glyph() = default;
  virtual ~FM_Glyph() = default;
  FM_Glyph(const FM_Glyph&) = delete;
  FM_Glyph& operator=(const FM_Glyph&) = delete;

  // Renders the code with the font's face; space and no-break space take
  // the metrics of "l" with a blank bitmap. False for an empty bitmap or a
  // FreeType error (said once).
  bool Initialise(FM_Font* pFont, uint16_t uUnicode);
  // Copies the image's pixels as RGBA (3-byte pixels gain an opaque alpha);
  // advance 2 and bearings 0 until the caller sets them.
  bool InitialiseFromImage(FM_Font* pFont, uint16_t uUnicode, const XImage* pImage);
  virtual void Reset();

  bool IsImageGlyph() const { return m_bImage; }
  FM_Font* GetFont() const { return m_pFont; }
  uint16_t GetUnicode() const { return m_uUnicode; }
  const float* GetTexRect() const { return m_afTexRect; }
  void SetTexRect(float fU0, float fV0, float fU1, float fV1) {
    m_afTexRect[0] = fU0;
    m_afTexRect[1] = fV0;
    m_afTexRect[2] = fU1;
    m_afTexRect[3] = fV1;
  }
  float GetWidth() const { return m_fWidth; }
  float GetHeight() const { return m_fHeight; }
  float GetBearingX() const { return m_fBearingX; }
  float GetBearingY() const { return m_fBearingY; }
  float GetAdvance() const { return m_fAdvance; }
  void SetBearingX(float f) { m_fBearingX = f; }
  void SetBearingY(float f) { m_fBearingY = f; }
  void SetAdvance(float f) { m_fAdvance = f; }
  // The metrics of a special-character icon: its width as advance, its top
  // at three quarters of its height.
  void SetIconMetrics(float fWidth, float fHeight) {
    m_fAdvance = fWidth;
    m_fBearingX = 0.0f;
    m_fBearingY = fHeight * 0.75f;
  }
  // Test and tool support: a blank glyph of the size without a face.
  void SetBlank(FM_Font* pFont, uint16_t uUnicode, float fWidth, float fHeight, float fAdvance);
  const std::vector<uint8_t>& GetPixels() const { return m_Pixels; }
  FM_FontTreeNode* GetPageNode() const { return m_pNode; }
  void SetPageNode(FM_FontTreeNode* pNode) { m_pNode = pNode; }
  // Quads point at this field, so a rebuilt page is picked up at once.
  const uint32_t* GetTexturePtr() const { return &m_uTexture; }
  uint32_t GetTexture() const { return m_uTexture; }
  void SetTexture(uint32_t uTexture) { m_uTexture = uTexture; }
  uint32_t GetRenderKind() const { return m_uRenderKind; }
  uint32_t GetGlyphIndex() const { return m_uGlyphIndex; }

 private:
  bool m_bImage = false;
  FM_Font* m_pFont = nullptr;
  uint16_t m_uUnicode = 0;
  float m_afTexRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  float m_fWidth = 0.0f;
  float m_fHeight = 0.0f;
  float m_fBearingX = 0.0f;
  float m_fBearingY = 0.0f;
  float m_fAdvance = 0.0f;
  std::vector<uint8_t> m_Pixels;
  FM_FontTreeNode* m_pNode = nullptr;
  uint32_t m_uTexture = 0;
  uint32_t m_uRenderKind = kRenderKindFreeType;
  uint32_t m_uGlyphIndex = 0;
};
