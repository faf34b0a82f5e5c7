// FM_FontTable: a font's glyphs by UTF-16 code unit, created on demand,
// and the list of them in creation order (pages are filled in that order;
// failed creations leave null entries).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qeb/xbase/QebZeroedBlock.h"

class FM_Font;
class FM_Glyph;
class XImage;

class FM_FontTable {
 public:
  // Precached by every font but the special one.
  static const char16_t kDefaultCharacters[];
  static constexpr uint32_t kNumDefaultCharacters = 93;

  FM_FontTable();
  virtual ~FM_FontTable();
  FM_FontTable(const FM_FontTable&) = delete;
  FM_FontTable& operator=(const FM_FontTable&) = delete;

  bool Initialise(FM_Font* pFont);
  virtual void Clear();
  bool IsInitialised() const { return m_bInitialised; }
  // The special font's glyph for the code when it has one, else this
  // table's, made on demand.
  FM_Glyph* GetGlyph(uint16_t c);
  // This table's glyph, made on demand except in the special font.
  FM_Glyph* FindGlyph(uint16_t c);
  // The glyph already made, without making one.
  FM_Glyph* PeekGlyph(uint16_t c) const { return m_pGlyphs[c]; }
  FM_Glyph* MakeGlyph(uint16_t c);
  FM_Glyph* AddImageGlyph(uint16_t c, const XImage* pImage);
  // Takes a glyph built by the caller (replacing one of the same code).
  FM_Glyph* AdoptGlyph(uint16_t c, std::unique_ptr<FM_Glyph> pGlyph);
  const std::vector<FM_Glyph*>& GetGlyphList() const { return m_GlyphList; }

 private:
  void RemoveGlyph(uint16_t c);
  FM_Glyph* Store(uint16_t c, FM_Glyph* pGlyph);

  bool m_bInitialised = false;
  std::vector<FM_Glyph*> m_GlyphList;
  // By code: made zeroed (512 KiB a table), so that only the pages of the
  // codes a run draws are ever touched.
  QebZeroedBlock<FM_Glyph*> m_pGlyphs;
  FM_Font* m_pFont = nullptr;
  std::vector<bool> m_Failed;
};
