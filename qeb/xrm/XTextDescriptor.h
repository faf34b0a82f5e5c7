// A text resource: a multi-page font prepared for drawing strings as
// sprites, with a template group and shape, default colours, a shadow offset
// and the Unicode map that turns a character code into a glyph (page x 256 +
// image). It measures strings in the font's units and owns the pool of text
// instances (XTextInstance), sized from "GRM.MaxText".
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xrm/XResourcePool.h"
#include "qeb/xrm/XSharedRenderStates.h"

class XPsShape;
class XPsMultiTexFont;

inline constexpr GUID CLSID_XTextDescriptor = {
    0xA6953B5D, 0x3893, 0x48F6, {0x94, 0xF1, 0xB5, 0xFB, 0xEF, 0xA1, 0xC3, 0x72}};

class XTextInstance;
extern template class XResourceKindPool<XTextInstance, kRDT_Text>;

class XTextDescriptor : public XBaseResourceDescriptor, public XResourceKindPool<XTextInstance, kRDT_Text> {
  QEB_DECLARE_CLASS(XTextDescriptor)
 public:
  static constexpr uint32_t kTextDescriptorVersion = 1;
  // Character codes are 16-bit: a larger map is taken for a corrupt count.
  static constexpr uint32_t kMaxChars = 0x10000;

  struct UnicodeMapEntry {
    uint16_t Unicode = 0;
    uint16_t MappedVal = 0;
    uint16_t Index = 0;
  };

  enum : uint16_t {
    kFlagZWrite = 0x01,
    kFlagDepthLessEqual = 0x02,
    kFlagAdditive = 0x10,
    kFlagShadow = 0x200,
    kFlagRenderHints = 0x400
  };

  XTextDescriptor();
  ~XTextDescriptor() override;

  // The base fields, "TextDescVersion", "TextGroup", "TextShape", "TextFont",
  // "NumChars", "SceneIndex" (always -1), "Flags", "ShadowX", "ShadowY",
  // "CloneShaders", "ForegroundColour", "BackgroundColour" (each R x 2^24 +
  // G x 2^16 + B x 2^8 + A), then per map entry "Index", "MappedVal",
  // "Unicode". A "NumChars" above kMaxChars is refused before anything is
  // allocated; the map grows only as entries are actually read.
  HRESULT SerialiseOut(IXObjectOutputStream* pStream) override;
  HRESULT SerialiseIn(IXObjectInputStream* pStream) override;
  // Marks loaded, copies the flags and takes the template shape (the group's
  // only child) and its font. E_FAIL (reported) when the group does not hold
  // exactly one shape whose shader is a multi-page font.
  HRESULT CopyFrom(XBaseResourceDescriptor* pOther) override;
  int32_t GetType() const override { return kRDT_Text; }
  const char* GetTypeName() const override { return "Text"; }
  HRESULT Load() override;
  HRESULT PostLoad() override;
  // Releases the shape, the font and the group; the map stays.
  HRESULT ReleaseData() override;
  HRESULT CreateInstance(XResourceInstance*& rpInstance, const char* pszLayerNames, bool bRealtime) override;
  HRESULT DestroyInstance(XResourceInstance* pInstance) override;
  int32_t GetFirstInstancePosition() const override;
  XResourceInstance* GetNextInstance(int32_t& rPos) const override;
  // The kind's pool comes from XResourceKindPool; asking for the size it
  // has already changes nothing here.
  static HRESULT SetMaxInstances(uint32_t uCount);

  // Measuring, in the font's units. The width of a text is the sum of its
  // glyphs' advances, each glyph kerned against the one before (the first
  // against glyph 0). A null end runs to the terminating zero.
  float MeasureWide(const char16_t* pText, const char16_t* pEnd) const;
  float MeasureUtf8(const char* pText, const char* pEnd) const;
  float MeasureGlyphs(const uint16_t* pFirst, const uint16_t* pLast) const;
  // How many characters of the text fit in the width when drawn at the
  // height: each takes its glyph's width x height / the height of glyph 0.
  // FitWide gives no width to glyphs from 0xF000 up; FitUtf8Bytes answers
  // the bytes of the characters that fit.
  uint32_t FitUtf8(const char* pText, float fMaxWidth, float fHeight) const;
  uint32_t FitWide(const char16_t* pText, float fMaxWidth, float fHeight) const;
  uint32_t FitUtf8Bytes(const char* pText, float fMaxWidth, float fHeight) const;
  // The render-state switches, on every page of the font.
  HRESULT SetZWrite(bool bEnable);
  HRESULT SetDepthTest(bool bLessEqual);
  HRESULT SetAdditiveBlend(bool bAdditive);
  bool GetZWrite() const { return (m_Flags & kFlagZWrite) != 0; }
  bool GetDepthTest() const { return (m_Flags & kFlagDepthLessEqual) != 0; }
  bool GetAdditiveBlend() const { return (m_Flags & kFlagAdditive) != 0; }
  // Rebuilds the Unicode map from the font's character maps, sorted by code.
  HRESULT BuildUnicodeMap();
  // The glyph of a character code: the code's, else "?"'s, else 0.
  uint16_t LookupGlyph(uint32_t uCode) const;
  // The kerning of the pair (first, second), in font units; 0 when none.
  float GetKerning(uint16_t uFirst, uint16_t uSecond) const;
  // A new polygon offset on every page of the font.
  HRESULT SetPolygonOffset(float fZOffset, float fZSlopeScale);
  static const XSharedRenderStates& GetSharedStates() { return c_States; }

  static uint32_t PackColour(const uint8_t aColour[4]);
  static void UnpackColour(uint32_t uPacked, uint8_t aColour[4]);

  // The held objects (the stream's objects as they came; the typed getters
  // answer null for an object of another class).
  IXSerializable* GetGroup() const { return m_pGroup; }
  XPsShape* GetShape() const;
  XPsMultiTexFont* GetFont() const;
  void SetGroup(IXSerializable* pGroup) { Hold(m_pGroup, pGroup); }
  void SetShape(IXSerializable* pShape) { Hold(m_pShape, pShape); }
  void SetFont(IXSerializable* pFont) { Hold(m_pMultiTexFont, pFont); }
  const std::vector<UnicodeMapEntry>& GetUnicodeMap() const { return m_UnicodeMap; }
  std::vector<UnicodeMapEntry>& GetUnicodeMap() { return m_UnicodeMap; }

  float m_ShadowX = 0.1f;
  float m_ShadowY = -0.1f;
  uint8_t m_ForegroundColour[4] = {255, 255, 255, 255};
  uint8_t m_BackgroundColour[4] = {0, 0, 0, 255};
  uint16_t m_Flags = 0;
  uint8_t m_CloneShaders = 0;
  uint32_t m_uTextDescVersion = kTextDescriptorVersion;

 private:
  static void Hold(IXSerializable*& rSlot, IXSerializable* pObject);
  // The advance of a glyph (0, reported, for a page or image the font lacks).
  float Advance(uint16_t uGlyph) const;
  // The width rule over glyphs handed out one by one.
  template <class TNext>
  float MeasureRun(TNext next) const;
  template <class TNext>
  uint32_t FitRun(TNext next, float fMaxWidth, float fHeight, bool bSkipPrivate) const;
  static inline XSharedRenderStates c_States;

  IXSerializable* m_pGroup = nullptr;         // one reference
  IXSerializable* m_pShape = nullptr;         // one reference
  IXSerializable* m_pMultiTexFont = nullptr;  // one reference
  std::vector<UnicodeMapEntry> m_UnicodeMap;
};
