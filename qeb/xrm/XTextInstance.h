// The instance of a text resource: one string drawn with the resource's
// font, each character a sprite of a multi-page sprite set whose frame is
// the glyph (page x 256 + image). The glyphs are laid out on one line from
// the font's metrics with kerning, horizontal and vertical alignment, an
// optional drop shadow (a second copy of every glyph, offset, in the
// background colour, drawn first), one colour or a colour per glyph, an
// optional vertical gradient and a scrolling mode for text wider than its
// box.
//
// With the shadow off the sprite set holds n sprites for n characters; with
// it on 2n: the shadow copies first, then the characters.
//
// Main thread only (the manager's pending-free list is the one locked
// structure it touches).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qeb/xbase/XString.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xrm/XGraphBasedInstance.h"

class XPsMultiTexFont;
class XMultiPageSpriteSet;
class XPsShape;
class XTextDescriptor;
struct XCoord3f;

class XTextInstance : public XGraphBasedInstance {
 public:
  // Layout flags: bits 0-1 the vertical mode, bits 2-3 the horizontal one.
  enum : uint32_t {
    kVertical_Centre = 0,
    kVertical_Top = 1,  // the line hangs below y = 0.5
    kVertical_Bottom = 2,
    kHorizontal_Centre = 0,
    kHorizontal_Left = 4,  // starts at x = 0
    kHorizontal_Right = 8,  // ends at x = 0
    kHorizontal_LeftToo = 12,
  };

  XTextInstance();
  ~XTextInstance() override;

  int32_t GetResourceType() const override { return kRDT_Text; }
  const char* GetTypeName() const override { return "XTextInstance"; }
  // Builds the root group, the sprite set and the shape copy (sharing the
  // descriptor's font, or with a private copy of its pages and their
  // uniforms when the descriptor clones shaders) and joins the layers.
  // E_FAIL without a loaded text descriptor holding a shape and a font.
  HRESULT Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames, bool bRealtime) override;
  HRESULT Update(float) override { return 0; }
  uint8_t GetSectionId() const override;
  // A move of less than half a unit in every axis is ignored unless forced
  // (the first placement after the pool was built always applies).
  HRESULT SetPosition(const XVector3f& v, bool bForce) override;
  HRESULT FreeToPool() override;
  uint32_t GetLayoutFlags() const { return m_uLayoutFlags; }

  // UTF-8 text; the same text again does nothing unless forced.
  HRESULT SetText(const char* pszText, bool bForce);
  HRESULT SetTextWide(const char16_t* pText);
  const XString& GetText() const { return m_Text; }
  // Appends the glyphs of UTF-8 [pBegin, pEnd) at the pen (moved on), each
  // scaled and in the colour; the shadow is not considered. The number
  // appended goes to *puAdded when asked.
  HRESULT AppendText(const char* pBegin, const char* pEnd, XCoord3f& rPen, const XVector2f& scale,
                     const XColor4ub& colour, uint32_t* puAdded);
  // Lays the glyphs out again.
  HRESULT RebuildGlyphs();
  HRESULT SetLayoutFlags(uint32_t uFlags);
  HRESULT SetShadow(bool bOn);
  bool HasShadow() const { return (m_uStateBits & kStateShadow) != 0; }
  HRESULT SetColour(const XColor4ub& colour);
  // E_FAIL with the shadow off.
  HRESULT SetShadowColour(const XColor4ub& colour);
  // Writable colours of the shadow half (null with the shadow off) and of
  // the character half; *puCount gets the character count.
  XColor4ub* GetShadowColours(uint32_t* puCount);
  XColor4ub* GetTextColours(uint32_t* puCount);
  // Null leaves that end of the gradient off.
  HRESULT SetGradient(const XColor4ub* pTop, const XColor4ub* pBottom);
  // The "colour0" and "colour1" uniforms of every page (instances with
  // their own page copies only).
  HRESULT SetTwoColours(const XColor4ub& colour0, const XColor4ub& colour1);
  // Renames every program reference of every page's prototype after its
  // kind ("<name>.Frag", ".Vert" for both vertex kinds, ".Geo", ".Export")
  // and drops its resolved program so that the new name is looked up;
  // references of another kind keep their names.
  HRESULT SetProgramNames(const char* pszName);

  float GetWidth() const;
  float GetUnscaledWidth() const;
  float GetRangeWidth(uint32_t uFirst, uint32_t uCount) const;
  // E_FAIL past the laid-out glyphs.
  HRESULT GetGlyphRect(uint32_t uIndex, XVector2f& rPosition, XVector2f& rSize) const;
  uint32_t GetCharIndexAt(float x) const;
  float GetHeight() const;
  // Scrolls a text wider than a box of the width; the new offset, or -1
  // when there is nothing to scroll.
  float UpdateScroll(float fOffset, float fWidth);
  // Private font copies with the descriptor's shared depth-test or Z-write
  // state on every page.
  HRESULT SetDepthTestOnCopy(bool bLessEqual);
  HRESULT SetZWriteOnCopy(bool bEnable);
  // Bits 1 and 2 of the shape's flags become the two bits of the value.
  void SetShapeFlagBits(uint32_t uValue);

  // Groups of names split at ";" and at ",", each name with its index in
  // the table (-1, reported, when missing). An empty last piece is dropped.
  using NameGroups = std::vector<std::vector<std::pair<std::string, int32_t>>>;
  static NameGroups ParseNameGroups(const char* pszText, const std::vector<std::string>& table);

  // What is laid out (tests, tools; no reference added).
  const std::vector<uint16_t>& GetGlyphs() const { return m_Glyphs; }
  const std::vector<XVector2f>& GetGlyphPositions() const { return m_GlyphPositions; }
  const std::vector<XVector2f>& GetGlyphSizes() const { return m_GlyphSizes; }
  XMultiPageSpriteSet* GetSpriteSet() const { return m_pMultiPageSpriteSet; }
  XPsMultiTexFont* GetFont() const { return m_pFont; }
  XPsShape* GetShape() const { return m_pShape; }
  bool HasTwoColourUniforms() const { return m_bHasTwoColourUniforms; }

  static uint32_t GetConstructedCount() { return c_uConstructed; }
  static uint32_t GetInitialisedCount() { return c_uInitialised; }

 protected:
  HRESULT OnFinalRelease() override;

 private:
  enum : uint8_t { kStateShadow = 0x02 };

  XTextDescriptor* TextDescriptor() const;
  void ReleaseParts();
  // A private copy of the font, made the shape's shader; null without one.
  XPsMultiTexFont* CopyFont();
  void MarkGeometryChanged();
  uint32_t SpriteCount() const;

  XPsMultiTexFont* m_pFont = nullptr;                   // counted
  XMultiPageSpriteSet* m_pMultiPageSpriteSet = nullptr;  // counted
  XPsShape* m_pShape = nullptr;                          // counted
  std::vector<uint16_t> m_Glyphs;
  XString m_Text;
  uint32_t m_uLayoutFlags = 0;
  bool m_bHasTwoColourUniforms = false;
  bool m_bFirstPosition = true;
  bool m_bInitialised = false;
  uint8_t m_uStateBits = 0;
  std::vector<XVector2f> m_GlyphPositions;
  std::vector<XVector2f> m_GlyphSizes;
  static inline uint32_t c_uConstructed = 0;
  static inline uint32_t c_uInitialised = 0;
};
