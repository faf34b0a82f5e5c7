// Fonts: shaders that also describe their glyphs. XTexFont keeps one
// texture coordinate and size per character; XMultiTexFont spreads its
// glyphs over pages, each page a shader with its own texture.
#pragma once

#include <cstdint>

#include "qeb/xmath/XVector2.h"
#include "qeb/xs/XShader.h"

class QebArray;
class XTextureStage;

class XTexFont : public XSimpleShader {
  XCTR_DECLARE_CONTAINER(XTexFont)
 public:
  QebArray* m_CharCoords = nullptr;  // Coord2f per character
  QebArray* m_CharSizes = nullptr;   // Vector2f per character
};

class XMultiTexFont : public XShader {
  XCTR_DECLARE_CONTAINER(XMultiTexFont)
 public:
  QebArray* m_Attributes = nullptr;  // render state for every page
  QebArray* m_FontPages = nullptr;   // pages numbered from 0
  // Element i is the glyph of character index i, as page * 256 + glyph;
  // element 0 holds no character.
  QebArray* m_CharacterMap = nullptr;
  XVector2f m_DesignScale{0.0f, 0.0f};
  float m_Ascent = 0.0f;
  float m_Descent = 0.0f;
  QebArray* m_Kerning = nullptr;  // triples: previous glyph, next glyph, amount in 1/256
};

class XMultiTexFontPage : public XShader {
  XCTR_DECLARE_CONTAINER(XMultiTexFontPage)
 public:
  XTextureStage* m_Texture = nullptr;
  uint8_t m_IgnoreRecoloring = 0;
  // Parallel per-glyph lists: entry k of each describes glyph image k.
  QebArray* m_CharacterMap = nullptr;
  QebArray* m_GlyphCoords = nullptr;
  QebArray* m_GlyphSizes = nullptr;
  QebArray* m_Bearings = nullptr;
  QebArray* m_Advances = nullptr;
};
