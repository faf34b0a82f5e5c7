/*
 * Paints flat colours into RGBA byte pictures and turns table fields into ids, colours and
 * letters. Blend does the pixel work: Over and DrawLetters hand it one pixel at a time, so
 * clipping and alpha are settled in one place. Colours are stored straight, not multiplied by
 * alpha, and stay floats until ToByte rounds them. IdOf, ColourOf and LettersField throw a Fault
 * on a bad value, so their caller must catch it. The glyph table decides both what DrawLetters can
 * draw and which letters the readers accept.
 */
#include "tools/icons/IconPaint.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace Icons {

using Content::Colour;
using QebScript::Datum;

namespace {

// The lettering: 5 x 7 glyphs, a row a byte, the leftmost column the
// highest of five bits.
struct Glyph {
  char c;
  uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
};

// A linear search that is case-sensitive: lower case and spaces give null, and HasGlyphs refuses
// what is not found here.
const Glyph* GlyphOf(char c) {
  for (const Glyph& glyph : kGlyphs)
    if (glyph.c == c) return &glyph;
  return nullptr;
}

}  // namespace

// Clamped before the cast, since a value outside 0 to 255 would not fit the byte. 0.5 gives 127.5,
// rounded to 128.
uint8_t ToByte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

Image Blank(int32_t iWidth, int32_t iHeight) {
  Image image;
  image.iWidth = iWidth;
  image.iHeight = iHeight;
  // The cast comes first so that the whole product is worked out in size_t. Zero in all four
  // channels is a fully clear pixel.
  image.rgba.assign(static_cast<size_t>(iWidth) * iHeight * 4, 0);
  return image;
}

// Source-over of a colour at a coverage onto one pixel.
void Blend(Image& rImage, int32_t x, int32_t y, const Colour& colour, float fAlpha) {
  // Points outside are dropped, so shapes and letter rings may run over the picture's edge.
  if (x < 0 || y < 0 || x >= rImage.iWidth || y >= rImage.iHeight || fAlpha <= 0.0f) return;
  uint8_t* p = rImage.At(x, y);
  const float fDstA = p[3] / 255.0f;
  // At 0.5 over an opaque pixel this gives 0.5 + 1 * 0.5 = 1 and an even mix of the colours. At
  // 0.5 over a clear pixel it gives 0.5, and the division below brings back the full source
  // colour, so soft edges do not darken.
  const float fOutA = fAlpha + fDstA * (1.0f - fAlpha);
  const float src[3] = {colour.r, colour.g, colour.b};
  for (int c = 0; c < 3; ++c) {
    const float fDst = p[c] / 255.0f;
    p[c] = ToByte(fOutA > 0.0f ? (src[c] * fAlpha + fDst * fDstA * (1.0f - fAlpha)) / fOutA : 0.0f);
  }
  p[3] = ToByte(fOutA);
}

// Draws one image over another at (x, y).
void Over(Image& rDst, const Image& src, int32_t iX, int32_t iY) {
  for (int32_t y = 0; y < src.iHeight; ++y)
    for (int32_t x = 0; x < src.iWidth; ++x) {
      const uint8_t* p = src.At(x, y);
      Blend(rDst, iX + x, iY + y, Colour{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f}, p[3] / 255.0f);
    }
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  // How far along the segment the nearest point lies, held to its two ends. The ends must differ,
  // as their squared distance is the divisor.
  const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Inside a rounded rectangle of corners (x0, y0) .. (x1, y1).
bool InRoundedRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
  // A reversed rectangle holds no point and leaves here, so the clamps below get their bounds in
  // order.
  if (!(x >= x0 && x <= x1 && y >= y0 && y <= y1)) return false;
  // A corner no rounder than the rectangle is wide or tall.
  r = std::clamp(std::min(r, std::min(x1 - x0, y1 - y0) * 0.5f), 0.0f, 1e6f);
  // The nearest point of the rectangle shrunk by r; only in the corners can it be further off than
  // r. In a box of 0 to 10 with r 3, (0.5, 0.5) is 3.54 from (3, 3) and falls outside.
  const float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
  return std::hypot(x - cx, y - cy) <= r;
}

// A palette without "Outline" gets a near-black, so callers need no check of their own.
const Colour& OutlineOf(const Content::Style& style) {
  static const Colour kInk{0.08f, 0.06f, 0.10f};
  const Colour* p = style.Find("Outline");
  return p != nullptr ? *p : kInk;
}

// Not clamped: a factor over 1 may take a channel past 1, and ToByte cuts it when the colour is
// blended.
Colour Scaled(const Colour& c, float f) { return Colour{c.r * f, c.g * f, c.b * f}; }

// The letters, white with a dark ring, their top-left corner at (x, y),
// glyphs at twice their size.
void DrawLetters(Image& rImage, const std::string& strLetters, int32_t iX, int32_t iY, const Colour& ink) {
  constexpr int kScale = 2;
  // Calls plot for each set pixel of the doubled glyphs, so the ring and the letters are sure to
  // cover the same places.
  auto each = [&](auto&& plot) {
    for (size_t i = 0; i < strLetters.size(); ++i) {
      const Glyph* pGlyph = GlyphOf(strLetters[i]);
      // A character without a glyph is left out but keeps its space, as the position comes from i.
      if (pGlyph == nullptr) continue;
      // A letter takes 12 pixels: 10 of glyph and 2 of gap, room for the rings of both neighbours.
      const int32_t iLeft = iX + static_cast<int32_t>(i) * 6 * kScale;
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (pGlyph->rows[row] & (0x10 >> col))
            for (int sy = 0; sy < kScale; ++sy)
              for (int sx = 0; sx < kScale; ++sx) plot(iLeft + col * kScale + sx, iY + row * kScale + sy);
    }
  };
  // The whole ring goes first. Ringing and whitening pixel by pixel would let the ring of one
  // pixel darken the white of the one before.
  each([&](int32_t x, int32_t y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) Blend(rImage, x + dx, y + dy, ink, 1.0f);
  });
  each([&](int32_t x, int32_t y) { Blend(rImage, x, y, Colour{1.0f, 1.0f, 0.98f}, 1.0f); });
}

uint16_t IdOf(const Datum* pField, bool bZeroAllowed) {
  const char* psz = pField->GetValueText();
  char* pEnd = nullptr;
  const long l = psz != nullptr ? std::strtol(psz, &pEnd, 10) : -1;
  // The null test must stand first, as pEnd is only set when there is text. "12a" fails on its
  // tail, text without digits on pEnd, and a number too big for long comes back as the largest or
  // smallest long, out of range.
  if (psz == nullptr || pEnd == psz || *pEnd != '\0' || l < (bZeroAllowed ? 0 : 1) || l > 65535)
    throw Fault{pField->GetLine(), std::string("\"") + pField->GetNameText() + "\" is " +
                                       (psz != nullptr ? psz : "empty") + ", not an id of " +
                                       (bZeroAllowed ? "0" : "1") + " to 65535"};
  return static_cast<uint16_t>(l);
}

// A field without a value reads as empty text, which the callers then judge; a string must not be
// built from null.
std::string TextOf(const Datum* pField) {
  const char* psz = pField->GetValueText();
  return psz != nullptr ? psz : "";
}

Colour ColourOf(const Datum* pField, const Content::Style& style) {
  const std::string strName = TextOf(pField);
  if (const Colour* p = style.Find(strName)) return *p;
  throw Fault{pField->GetLine(), "the colour \"" + strName + "\" is not in the palette"};
}

std::string LettersField(const Datum* pField) {
  const std::string strLetters = TextOf(pField);
  // The empty test is needed, since HasGlyphs accepts an empty text.
  if (strLetters.empty() || strLetters.size() > kMaxLetters || !HasGlyphs(strLetters))
    throw Fault{pField->GetLine(), "the letters \"" + strLetters + "\" are not 1 to 3 of A-Z and 0-9"};
  return strLetters;
}

std::string LettersOf(const std::string& strName) {
  std::string strLetters;
  // "AssaultRifle2" gives "AR" and "Gun2" gives "G2"; capitals and digits after the second are
  // passed over.
  for (char c : strName)
    if ((std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))) &&
        strLetters.size() < 2)
      strLetters += c;
  // A name with neither, such as "pistol", gives its first character as a capital: "P".
  if (strLetters.empty() && !strName.empty())
    strLetters += static_cast<char>(std::toupper(static_cast<unsigned char>(strName[0])));
  // Gives an empty text rather than letters DrawLetters would skip, as for a name like "_x".
  return HasGlyphs(strLetters) ? strLetters : std::string();
}

bool HasGlyphs(const std::string& strLetters) {
  return std::all_of(strLetters.begin(), strLetters.end(), [](char c) { return GlyphOf(c) != nullptr; });
}

}  // namespace Icons
