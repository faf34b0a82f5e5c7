// A text resource: a multi-page font prepared for drawing strings as
// sprites, with a template group and shape, default colours, a shadow offset
// and the Unicode map that turns a character code into a glyph (page x 256 +
// image). This is the descriptor's stored and loaded side; measuring and the
// text instances are not built yet (CreateInstance reports that and answers
// E_NOTIMPL).
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XResourceInstance.h"

class XPsShape;
class XPsMultiTexFont;

inline constexpr GUID CLSID_XTextDescriptor = {
    0xA6953B5D, 0x3893, 0x48F6, {0x94, 0xF1, 0xB5, 0xFB, 0xEF, 0xA1, 0xC3, 0x72}};

class XTextDescriptor : public XBaseResourceDescriptor {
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

  XTextDescriptor() = default;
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

  IXSerializable* m_pGroup = nullptr;         // one reference
  IXSerializable* m_pShape = nullptr;         // one reference
  IXSerializable* m_pMultiTexFont = nullptr;  // one reference
  std::vector<UnicodeMapEntry> m_UnicodeMap;
};
