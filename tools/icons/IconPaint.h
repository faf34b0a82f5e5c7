// The small painter the weapon icons and the UI art share: RGBA pictures,
// soft-edged shapes blended over them, the 5 x 7 lettering, the style's
// ink, and the readers of a table's fields (ids, texts, colours, letters)
// that refuse a bad value with its line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "tools/content/ContentModel.h"

namespace Icons {

inline constexpr size_t kMaxLetters = 3;

struct Image {
  int32_t iWidth = 0, iHeight = 0;
  std::vector<uint8_t> rgba;  // rows top first
  uint8_t* At(int32_t x, int32_t y) { return &rgba[(static_cast<size_t>(y) * iWidth + x) * 4]; }
  const uint8_t* At(int32_t x, int32_t y) const { return &rgba[(static_cast<size_t>(y) * iWidth + x) * 4]; }
};

// A refused table entry: its line and why.
struct Fault {
  int32_t iLine;
  std::string strReason;
};

uint8_t ToByte(float f);
Content::Colour Scaled(const Content::Colour& c, float f);
// A clear picture.
Image Blank(int32_t iWidth, int32_t iHeight);
// Source-over of a colour at a coverage onto one pixel (nothing outside).
void Blend(Image& rImage, int32_t x, int32_t y, const Content::Colour& colour, float fAlpha);
// One picture over another with its top-left corner at (x, y).
void Over(Image& rDst, const Image& src, int32_t iX, int32_t iY);
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by);
// Inside a rounded rectangle of corners (x0, y0) .. (x1, y1).
bool InRoundedRect(float x, float y, float x0, float y0, float x1, float y1, float r);
// The style's "Outline" colour.
const Content::Colour& OutlineOf(const Content::Style& style);
// The letters, white with a ring of ink, their top-left corner at (x, y),
// glyphs at twice their size (12 pixels a letter, 14 tall).
void DrawLetters(Image& rImage, const std::string& strLetters, int32_t iX, int32_t iY, const Content::Colour& ink);
// The letters a name gives: its capitals and digits, at most two.
std::string LettersOf(const std::string& strName);
// Whether the lettering has a glyph for every character.
bool HasGlyphs(const std::string& strLetters);

// A shape filled at four samples a pixel, for soft edges.
template <typename Inside>
void FillShape(Image& rImage, const Content::Colour& colour, Inside inside) {
  for (int32_t y = 0; y < rImage.iHeight; ++y)
    for (int32_t x = 0; x < rImage.iWidth; ++x) {
      int iHits = 0;
      for (int s = 0; s < 4; ++s) iHits += inside(x + 0.25f + 0.5f * (s & 1), y + 0.25f + 0.5f * (s >> 1)) ? 1 : 0;
      if (iHits > 0) Blend(rImage, x, y, colour, iHits / 4.0f);
    }
}

// Table fields; each throws a Fault naming the field's line.
uint16_t IdOf(const QebScript::Datum* pField, bool bZeroAllowed);
std::string TextOf(const QebScript::Datum* pField);
Content::Colour ColourOf(const QebScript::Datum* pField, const Content::Style& style);
std::string LettersField(const QebScript::Datum* pField);

}  // namespace Icons
