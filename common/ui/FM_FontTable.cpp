/*
 * Keeps glyphs in a flat array indexed by code unit, and beside it a list that records the order
 * in which they were made. Initialise has to run before GetGlyph answers: it empties the table,
 * then makes the default characters. A lookup tries the special font's table, then this array,
 * then creates the glyph. GetGlyph gives up on a code whose creation failed until Clear runs or a
 * glyph is stored for it by other means.
 */
#include "common/ui/FM_FontTable.h"

#include <algorithm>

#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/FM_Glyph.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"

const char16_t FM_FontTable::kDefaultCharacters[] =
    u" \u00A3abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789|\\/?#~@';:[]{}!\"$%^&*()_+=-<>";
// The one extra element is the terminating zero, which Initialise's loop must not reach: code 0
// makes no glyph.
static_assert(std::size(FM_FontTable::kDefaultCharacters) == FM_FontTable::kNumDefaultCharacters + 1);

FM_FontTable::FM_FontTable() : m_pGlyphs(QebAllocateZeroed<FM_Glyph*>(65536)), m_Failed(65536, false) {}

FM_FontTable::~FM_FontTable() {
  FM_FontTable::Clear();
}

bool FM_FontTable::Initialise(FM_Font* pFont) {
  if (m_bInitialised) return true;
  QEB_ASSERT(pFont != nullptr && "pParentFont != NULL");
  m_pFont = pFont;
  // Clear lowers m_bInitialised, so the flag can be raised only after it.
  Clear();
  m_bInitialised = true;
  // A default character that cannot be made is only marked as failed; the result stays true.
  if (pFont && !pFont->IsSpecial())
    for (uint32_t i = 0; i < kNumDefaultCharacters; ++i)
      if (!m_pGlyphs[kDefaultCharacters[i]]) MakeGlyph(kDefaultCharacters[i]);
  return true;
}

void FM_FontTable::Clear() {
  // Every glyph of the table is in the list (Store puts it in both), so a
  // table with an empty list holds none and is not swept; a sweep writes
  // only the codes that hold a glyph.
  if (!m_GlyphList.empty())
    for (uint32_t c = 0; c < 65536; ++c)
      if (FM_Glyph* pGlyph = m_pGlyphs[c]) {
        delete pGlyph;
        m_pGlyphs[c] = nullptr;
      }
  m_GlyphList.clear();
  m_Failed.assign(65536, false);
  m_bInitialised = false;
}

// Takes ownership and overwrites the slot without deleting, so a glyph already held there has to
// be removed first.
FM_Glyph* FM_FontTable::Store(uint16_t c, FM_Glyph* pGlyph) {
  m_pGlyphs[c] = pGlyph;
  m_GlyphList.push_back(pGlyph);
  return pGlyph;
}

FM_Glyph* FM_FontTable::GetGlyph(uint16_t c) {
  if (!m_bInitialised) return nullptr;
  if (FM_Font* pSpecial = FM_FontManager::GetInstance()->GetSpecialFont()) {
    // Peeking makes no glyph in the special table. When this is the special table itself, the
    // lookup goes on to its own array below.
    if (pSpecial->GetTable() && pSpecial->GetTable() != this)
      if (FM_Glyph* pGlyph = pSpecial->GetTable()->PeekGlyph(c)) return pGlyph;
  }
  if (m_pGlyphs[c]) return m_pGlyphs[c];
  // A code whose creation failed once is not tried again on every draw:
  // that would warn and grow the glyph list each frame.
  if (m_Failed[c]) return nullptr;
  return MakeGlyph(c);
}

// Consults neither the special font's table nor m_Failed.
FM_Glyph* FM_FontTable::FindGlyph(uint16_t c) {
  if (m_pGlyphs[c] || (m_pFont && m_pFont->IsSpecial())) return m_pGlyphs[c];
  return MakeGlyph(c);
}

FM_Glyph* FM_FontTable::MakeGlyph(uint16_t c) {
  auto pGlyph = std::make_unique<FM_Glyph>();
  if (!pGlyph->Initialise(m_pFont, c)) {
    VUZ_Warning("FM_Glyph::__MakeGlyph --> Problem Initialising Glyph for Font[%s] unicode [%x]",
                m_pFont ? m_pFont->GetName() : "", static_cast<unsigned>(c));
    m_Failed[c] = true;
    m_GlyphList.push_back(nullptr);
    return nullptr;
  }
  return Store(c, pGlyph.release());
}

void FM_FontTable::RemoveGlyph(uint16_t c) {
  FM_Glyph* pOld = m_pGlyphs[c];
  if (!pOld) return;
  const auto it = std::find(m_GlyphList.begin(), m_GlyphList.end(), pOld);
  if (it != m_GlyphList.end()) m_GlyphList.erase(it);
  delete pOld;
  m_pGlyphs[c] = nullptr;
}

FM_Glyph* FM_FontTable::AdoptGlyph(uint16_t c, std::unique_ptr<FM_Glyph> pGlyph) {
  if (!m_bInitialised || !pGlyph) return nullptr;
  RemoveGlyph(c);
  return Store(c, pGlyph.release());
}

FM_Glyph* FM_FontTable::AddImageGlyph(uint16_t c, const XImage* pImage) {
  if (!m_bInitialised) return nullptr;
  // The old glyph goes before the image is tried, so a failure leaves the code without a glyph.
  RemoveGlyph(c);
  auto pGlyph = std::make_unique<FM_Glyph>();
  if (!pGlyph->InitialiseFromImage(m_pFont, c, pImage)) {
    VUZ_Warning("FM_Glyph::__MakeGlyph --> Problem making glyph for unicode [%x] from XImage", static_cast<unsigned>(c));
    return nullptr;
  }
  return Store(c, pGlyph.release());
}
