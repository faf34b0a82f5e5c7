#include "tools/content/ContentTextures.h"

#include <algorithm>
#include <cmath>

#include "qeb/xmath/XMath.h"

namespace Content {

namespace {

using XMath::kPi;

// A small generator of our own, so that a seed paints the same bytes on
// every machine and library.
class Dice {
 public:
  explicit Dice(uint32_t uSeed) : m_u(uSeed * 2654435761u + 0x9E3779B9u) {}
  uint32_t Next() {
    m_u ^= m_u << 13;
    m_u ^= m_u >> 17;
    m_u ^= m_u << 5;
    return m_u;
  }
  // [0, 1)
  float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }
  // [lo, hi]
  int32_t Between(int32_t iLow, int32_t iHigh) {
    return iLow + static_cast<int32_t>(Next() % static_cast<uint32_t>(iHigh - iLow + 1));
  }

 private:
  uint32_t m_u;
};

class Picture {
 public:
  Picture(int32_t iWidth, int32_t iHeight)
      : m_iWidth(iWidth),
        m_iHeight(iHeight),
        m_rgba(static_cast<size_t>(iWidth) * static_cast<size_t>(iHeight) * 4, 255) {}
  // x wraps round, so that the picture tiles side by side; a row outside is
  // left alone.
  void Put(int32_t x, int32_t y, const Colour& c) {
    if (y < 0 || y >= m_iHeight) return;
    x = ((x % m_iWidth) + m_iWidth) % m_iWidth;
    uint8_t* p =
        &m_rgba[(static_cast<size_t>(y) * static_cast<size_t>(m_iWidth) + static_cast<size_t>(x)) * 4];
    p[0] = Byte(c.r);
    p[1] = Byte(c.g);
    p[2] = Byte(c.b);
  }
  // The alpha plane, for the few pictures that are not opaque.
  void PutAlpha(int32_t x, int32_t y, uint8_t uAlpha) {
    if (y < 0 || y >= m_iHeight) return;
    x = ((x % m_iWidth) + m_iWidth) % m_iWidth;
    m_rgba[(static_cast<size_t>(y) * static_cast<size_t>(m_iWidth) + static_cast<size_t>(x)) * 4 + 3] = uAlpha;
  }
  std::vector<uint8_t> Take() { return std::move(m_rgba); }

 private:
  static uint8_t Byte(float f) {
    return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
  }
  int32_t m_iWidth, m_iHeight;
  std::vector<uint8_t> m_rgba;
};

Colour Scaled(const Colour& c, float f) { return {c.r * f, c.g * f, c.b * f}; }
Colour Mixed(const Colour& a, const Colour& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The style's band for a surface facing (nx, ny up, nz towards the viewer).
float BandOf(const Style& style, float nx, float ny, float nz) {
  const float fLength = std::sqrt(nx * nx + ny * ny + nz * nz);
  const float fLit = fLength > 0.0f
                         ? (nx * style.afLight[0] + ny * style.afLight[1] + nz * style.afLight[2]) / fLength
                         : 0.0f;
  return fLit < style.fLow ? style.fDark : fLit < style.fHigh ? style.fMid : style.fLight;
}

Colour InkOf(const Style& style) {
  const Colour* p = style.Find("Outline");
  return p != nullptr ? *p : Colour{0.08f, 0.06f, 0.10f};
}

// A tiling wobble of whole waves across the width.
float Wobble(int32_t x, int32_t iWidth, float fPhase) {
  const float t = 2.0f * kPi * static_cast<float>(x) / static_cast<float>(iWidth);
  return 2.5f * std::sin(3.0f * t + fPhase) + 1.5f * std::sin(7.0f * t + 2.0f * fPhase);
}

void PaintGround(const Style& style, const TextureEntry& e, Picture& picture) {
  Dice dice(e.uSeed);
  const Colour ink = InkOf(style);
  const int32_t w = e.iWidth, h = e.iHeight;
  const float fPhase = dice.Unit() * 2.0f * kPi;
  // Where the grass ends in each column: its depth, wobbling, with tufts
  // hanging below it.
  std::vector<int32_t> grass(static_cast<size_t>(w));
  for (int32_t x = 0; x < w; ++x)
    grass[static_cast<size_t>(x)] =
        std::max(3, e.iDepth + static_cast<int32_t>(std::lround(Wobble(x, w, fPhase))));
  for (int32_t x = dice.Between(0, 5); x < w; x += dice.Between(6, 13)) {
    const int32_t iLength = dice.Between(2, 7), iHalf = dice.Between(2, 4);
    for (int32_t i = -iHalf; i <= iHalf; ++i) {
      const int32_t iColumn = ((x + i) % w + w) % w;
      const int32_t iDrop = iLength * (iHalf + 1 - std::abs(i)) / (iHalf + 1);
      int32_t& g = grass[static_cast<size_t>(iColumn)];
      g = std::max(g,
                   std::min(h, e.iDepth + iDrop + static_cast<int32_t>(std::lround(Wobble(x, w, fPhase)))));
    }
  }
  const float fStrataPhase = dice.Unit() * 2.0f * kPi;
  for (int32_t x = 0; x < w; ++x) {
    const int32_t g = grass[static_cast<size_t>(x)];
    for (int32_t y = 0; y < h; ++y) {
      if (y < g) {
        // Grass: lit on top, in shade where it hangs over the earth.
        const float fBand = y < 3 ? style.fLight : y >= g - 4 ? style.fDark : style.fMid;
        picture.Put(x, y, Scaled(e.a, fBand));
      } else if (y < g + 2) {
        picture.Put(x, y, ink);
      } else {
        // Earth in wavy strata, a dark line between them, darker at depth.
        const float fWave =
            4.0f * std::sin(2.0f * kPi * 2.0f * static_cast<float>(x) / static_cast<float>(w) + fStrataPhase +
                            static_cast<float>(y) * 0.05f);
        const int32_t iStratum = static_cast<int32_t>(std::floor((static_cast<float>(y) + fWave) / 30.0f));
        const float fIn = static_cast<float>(y) + fWave - static_cast<float>(iStratum) * 30.0f;
        const bool bDeep = y > g + (h - g) * 2 / 3;
        const float fBand = fIn < 2.0f ? style.fDark * 0.85f : bDeep ? style.fDark : style.fMid;
        picture.Put(x, y, Scaled(e.b, fBand));
      }
    }
  }
  // Outlined pebbles lit in the style's bands, in the earth only.
  const int32_t iPebbles = std::max(1, w * (h - e.iDepth) / 1100);
  for (int32_t i = 0; i < iPebbles; ++i) {
    const float fRx = static_cast<float>(dice.Between(4, 10)), fRy = static_cast<float>(dice.Between(3, 7));
    const int32_t cx = dice.Between(0, w - 1);
    const int32_t iTop = e.iDepth + 10 + static_cast<int32_t>(fRy);
    if (iTop >= h) break;
    const int32_t cy = dice.Between(iTop, std::max(iTop, h - 2));
    const int32_t iRx = static_cast<int32_t>(fRx) + 1, iRy = static_cast<int32_t>(fRy) + 1;
    for (int32_t dy = -iRy; dy <= iRy; ++dy)
      for (int32_t dx = -iRx; dx <= iRx; ++dx) {
        const float u = static_cast<float>(dx) / fRx, v = static_cast<float>(dy) / fRy;
        const float r2 = u * u + v * v;
        if (r2 > 1.0f) continue;
        const float fEdge = 1.0f - 1.2f / std::min(fRx, fRy);
        if (r2 > fEdge * fEdge)
          picture.Put(cx + dx, cy + dy, ink);
        else
          picture.Put(cx + dx, cy + dy, Scaled(e.c, BandOf(style, u, -v, std::sqrt(1.0f - r2))));
      }
  }
}

void PaintRock(const Style& style, const TextureEntry& e, Picture& picture) {
  Dice dice(e.uSeed);
  const Colour ink = InkOf(style);
  struct Face {
    float x, y;
    float fBand;
  };
  std::vector<Face> faces;
  for (int32_t i = 0; i < e.iCount; ++i) {
    const float x = dice.Unit() * static_cast<float>(e.iWidth),
                y = dice.Unit() * static_cast<float>(e.iHeight);
    const float nx = dice.Unit() * 2.0f - 1.0f, ny = dice.Unit() * 2.0f - 1.0f;
    faces.push_back({x, y, BandOf(style, nx, ny, 0.9f)});
  }
  const float fWidth = static_cast<float>(e.iWidth);
  // Towards the light on the picture (rows run down).
  const float fLightX = style.afLight[0], fLightY = -style.afLight[1];
  for (int32_t y = 0; y < e.iHeight; ++y)
    for (int32_t x = 0; x < e.iWidth; ++x) {
      // The nearest two faces (side to side the picture tiles), as offsets
      // from the pixel.
      float d1 = 1e30f, d2 = 1e30f, ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
      const Face* pNear = &faces.front();
      for (const Face& f : faces) {
        float dx = f.x - static_cast<float>(x);
        if (dx > fWidth * 0.5f) dx -= fWidth;
        if (dx < -fWidth * 0.5f) dx += fWidth;
        const float dy = f.y - static_cast<float>(y);
        const float d = dx * dx + dy * dy;
        if (d < d1) {
          d2 = d1, bx = ax, by = ay;
          d1 = d, ax = dx, ay = dy;
          pNear = &f;
        } else if (d < d2) {
          d2 = d, bx = dx, by = dy;
        }
      }
      // How far the pixel lies inside its face from the edge it shares with
      // the next: ink on the edge, a lit rim where the neighbour lies
      // towards the light, a shaded one (the crack colour) where it lies
      // away from it.
      const float ex = bx - ax, ey = by - ay;
      const float fSpan = std::sqrt(ex * ex + ey * ey);
      const float fInside = fSpan > 0.0f ? ((d2 - d1) * 0.5f) / fSpan : 1e30f;
      if (fInside < 1.0f)
        picture.Put(x, y, ink);
      else if (fInside < 3.0f)
        picture.Put(x, y,
                    ex * fLightX + ey * fLightY > 0.0f ? Scaled(e.a, style.fLight) : Scaled(e.b, style.fMid));
      else
        picture.Put(x, y, Scaled(e.a, pNear->fBand));
    }
}

// The sea's height and slopes at a pixel: whole waves across the picture,
// so that it tiles both ways.
struct Ripples {
  struct Wave {
    float kx, ky, fPhase, fAmplitude;
  };
  std::vector<Wave> waves;
  float fTotal = 0.0f;
  Ripples(const TextureEntry& e) {
    Dice dice(e.uSeed);
    for (int32_t i = 0; i < e.iCount; ++i) {
      int32_t kx = 0, ky = 0;
      while (kx == 0 && ky == 0) kx = dice.Between(-3, 3), ky = dice.Between(-3, 3);
      const float fAmplitude = 1.0f / std::sqrt(static_cast<float>(kx * kx + ky * ky));
      waves.push_back({static_cast<float>(kx), static_cast<float>(ky), dice.Unit() * 2.0f * kPi, fAmplitude});
      fTotal += fAmplitude;
    }
  }
  // Height in [-1, 1], slopes per picture width.
  void At(const TextureEntry& e, int32_t x, int32_t y, float& h, float& gx, float& gy) const {
    h = gx = gy = 0.0f;
    const float u = static_cast<float>(x) / static_cast<float>(e.iWidth);
    const float v = static_cast<float>(y) / static_cast<float>(e.iHeight);
    for (const Wave& w : waves) {
      const float a = 2.0f * kPi * (w.kx * u + w.ky * v) + w.fPhase;
      h += w.fAmplitude * std::sin(a);
      gx += w.fAmplitude * 2.0f * kPi * w.kx * std::cos(a);
      gy += w.fAmplitude * 2.0f * kPi * w.ky * std::cos(a);
    }
    h /= fTotal;
    gx /= fTotal * 2.0f * kPi * 3.0f;
    gy /= fTotal * 2.0f * kPi * 3.0f;
  }
};

void PaintWater(const TextureEntry& e, Picture& picture) {
  const Ripples ripples(e);
  for (int32_t y = 0; y < e.iHeight; ++y)
    for (int32_t x = 0; x < e.iWidth; ++x) {
      float h = 0.0f, gx = 0.0f, gy = 0.0f;
      ripples.At(e, x, y, h, gx, gy);
      if (e.ePaint == Paint::kBump) {
        picture.Put(x, y, {0.5f + 0.5f * gx, 0.5f + 0.5f * gy, 0.5f + 0.5f * h});
      } else {
        const float fLength = std::sqrt(gx * gx + gy * gy + 1.0f);
        picture.Put(x, y, {0.5f - 0.5f * gx / fLength, 0.5f - 0.5f * gy / fLength, 0.5f + 0.5f / fLength});
      }
    }
}

// Along its longer side: a tall ramp runs down the rows (the ambient
// maps, from the ground up), a wide one across the columns.
void PaintRamp(const TextureEntry& e, Picture& picture) {
  const bool bDown = e.iHeight > e.iWidth;
  const int32_t iLength = bDown ? e.iHeight : e.iWidth, iAcross = bDown ? e.iWidth : e.iHeight;
  for (int32_t i = 0; i < iLength; ++i) {
    const float t = iLength > 1 ? static_cast<float>(i) / static_cast<float>(iLength - 1) : 0.0f;
    const int32_t iBand = std::min(e.iCount - 1, static_cast<int32_t>(t * static_cast<float>(e.iCount)));
    const float fStep = e.iCount > 1 ? static_cast<float>(iBand) / static_cast<float>(e.iCount - 1) : 0.0f;
    for (int32_t j = 0; j < iAcross; ++j) {
      if (bDown)
        picture.Put(j, i, Mixed(e.a, e.b, fStep));
      else
        picture.Put(i, j, Mixed(e.a, e.b, fStep));
    }
  }
}

// A girder seen from the front (Girder) or from above (Girth): a flange
// along the top and the bottom, lit, with a rivet in the middle of every
// half bay, and the web between them. The front's web is a lattice of
// struts, two crossing in every bay, with clear gaps between them (what the
// girder's collision and drawing cut out); the top's is a row of rounded
// ribs, the first half of each bay lit, the second in shade.
void PaintGirder(const Style& style, const TextureEntry& e, Picture& picture) {
  const int32_t w = e.iWidth, h = e.iHeight, f = e.iDepth;
  const int32_t iBay = std::max(1, w / std::max(1, e.iCount)), iHalf = std::max(1, iBay / 2);
  const int32_t iStrut = std::min(e.iStrut, iBay);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t u = x % iBay;
      if (y < f || y >= h - f) {
        const bool bRivet = (y == f / 2 || y == h - 1 - f / 2) && x % iHalf == iHalf / 2;
        picture.Put(x, y, bRivet ? e.b : Scaled(e.a, style.fLight));
        continue;
      }
      if (e.ePaint == Paint::kGirder) {
        const int32_t i = y - f;
        const bool bStrut = (u - i % iBay + iBay) % iBay < iStrut || (u + i) % iBay < iStrut;
        picture.Put(x, y, Scaled(e.a, style.fMid));
        if (!bStrut) picture.PutAlpha(x, y, 0);
      } else {
        const float fRound = std::sin(kPi * (static_cast<float>(u % iHalf) + 0.5f) / static_cast<float>(iHalf));
        const float fBand = u < iHalf ? style.fMid : style.fDark;
        picture.Put(x, y, Scaled(e.a, fBand * (0.88f + 0.12f * fRound)));
      }
    }
}

// The laser strike's shadow: its fill, fading in over the top and bottom
// rows (the first row at 1 / (Fade + 1) of full), whole across.
void PaintShadow(const TextureEntry& e, Picture& picture) {
  const int32_t h = e.iHeight, iFade = e.iDepth;
  const auto edge = [iFade](int32_t r) { return r < iFade ? 255 * (r + 1) / (iFade + 1) : 255; };
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t uAlpha = static_cast<uint8_t>(std::min(edge(y), edge(h - 1 - y)));
    for (int32_t x = 0; x < e.iWidth; ++x) {
      picture.Put(x, y, e.a);
      picture.PutAlpha(x, y, uAlpha);
    }
  }
}

// A blast's rim, spread over the blast and its scorched band: how much the
// scorch shows (the red channel weighs it). A disc with a wavering edge
// that fades out over three pixels, in streaks round its middle, each lit
// in one of the style's bands; nothing beyond the edge.
void PaintRim(const Style& style, const TextureEntry& e, Picture& picture) {
  Dice dice(e.uSeed);
  const float fPhase1 = dice.Unit() * 2.0f * kPi, fPhase2 = dice.Unit() * 2.0f * kPi;
  const float afBands[3] = {style.fDark, style.fMid, style.fLight};
  std::vector<float> streaks(static_cast<size_t>(e.iCount));
  for (float& f : streaks) f = afBands[dice.Between(0, 2)];
  const float cx = 0.5f * static_cast<float>(e.iWidth), cy = 0.5f * static_cast<float>(e.iHeight);
  // The edge fades out over the picture's outer sixteenth: the scorched
  // band round a blast is drawn with that part.
  const float fRadius = 0.47f * static_cast<float>(std::min(e.iWidth, e.iHeight));
  for (int32_t y = 0; y < e.iHeight; ++y)
    for (int32_t x = 0; x < e.iWidth; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
      const float fAngle = std::atan2(dy, dx);
      const float fEdge = fRadius * (1.0f + 0.03f * std::sin(3.0f * fAngle + fPhase1) +
                                     0.02f * std::sin(5.0f * fAngle + fPhase2));
      const float fIn = std::clamp((fEdge - std::sqrt(dx * dx + dy * dy)) / 3.0f, 0.0f, 1.0f);
      // Between the two nearest streaks' bands, so that they blur into
      // one another towards the middle.
      const float fAt = (fAngle + kPi) / (2.0f * kPi) * static_cast<float>(e.iCount);
      const int32_t i = static_cast<int32_t>(std::floor(fAt)) % e.iCount;
      const float t = fAt - std::floor(fAt);
      const float fBand = streaks[static_cast<size_t>(i)] * (1.0f - t) +
                          streaks[static_cast<size_t>((i + 1) % e.iCount)] * t;
      picture.Put(x, y, Scaled(e.a, fBand * fIn));
    }
}

// The damaged land's soil: every pixel its colour in one of the style's
// bands, a little darker or not; it tiles, as the scorch repeats it.
void PaintSoil(const Style& style, const TextureEntry& e, Picture& picture) {
  Dice dice(e.uSeed);
  const float afBands[3] = {style.fDark, style.fMid, style.fLight};
  for (int32_t y = 0; y < e.iHeight; ++y)
    for (int32_t x = 0; x < e.iWidth; ++x) {
      const float fBand = afBands[dice.Between(0, 2)];
      picture.Put(x, y, Scaled(e.a, fBand * (0.85f + 0.15f * dice.Unit())));
    }
}

// The laser's scorch, tiled over the land: streaks along the rows, each of
// its own weight, swelling and thinning in whole waves across, so that it
// tiles both ways.
void PaintStreaks(const TextureEntry& e, Picture& picture) {
  Dice dice(e.uSeed);
  for (int32_t y = 0; y < e.iHeight; ++y) {
    const float fWeight = 0.25f + 0.75f * dice.Unit();
    const float fWaves = static_cast<float>(dice.Between(1, 2)), fPhase = dice.Unit() * 2.0f * kPi;
    for (int32_t x = 0; x < e.iWidth; ++x) {
      const float a = 2.0f * kPi * fWaves * static_cast<float>(x) / static_cast<float>(e.iWidth) + fPhase;
      picture.Put(x, y, Scaled(e.a, fWeight * (0.8f + 0.2f * std::sin(a))));
    }
  }
}

}  // namespace

std::vector<uint8_t> PaintTexture(const Style& style, const TextureEntry& entry) {
  Picture picture(entry.iWidth, entry.iHeight);
  switch (entry.ePaint) {
    case Paint::kGround:
      PaintGround(style, entry, picture);
      break;
    case Paint::kRock:
      PaintRock(style, entry, picture);
      break;
    case Paint::kBump:
    case Paint::kNormal:
      PaintWater(entry, picture);
      break;
    case Paint::kRamp:
      PaintRamp(entry, picture);
      break;
    case Paint::kGirder:
    case Paint::kGirth:
      PaintGirder(style, entry, picture);
      break;
    case Paint::kShadow:
      PaintShadow(entry, picture);
      break;
    case Paint::kRim:
      PaintRim(style, entry, picture);
      break;
    case Paint::kSoil:
      PaintSoil(style, entry, picture);
      break;
    case Paint::kStreaks:
      PaintStreaks(entry, picture);
      break;
  }
  return picture.Take();
}

}  // namespace Content
