#include "qeb/xspx/XParticleSheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>


namespace {

constexpr struct {
  const char* pszName;
  XParticleSheet::Shape eShape;
} kShapes[] = {
    {"puff", XParticleSheet::Shape::kPuff}, {"fire", XParticleSheet::Shape::kFire},
    {"glow", XParticleSheet::Shape::kGlow}, {"star", XParticleSheet::Shape::kStar},
    {"beam", XParticleSheet::Shape::kBeam}, {"flake", XParticleSheet::Shape::kFlake},
};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The next word of [p, pEnd), or an empty one.
std::string_view NextWord(const char*& p, const char* pEnd) {
  while (p < pEnd && IsSpace(*p)) ++p;
  const char* pStart = p;
  while (p < pEnd && !IsSpace(*p)) ++p;
  return std::string_view(pStart, static_cast<size_t>(p - pStart));
}

bool ReadFraction(std::string_view word, float& rOut) {
  float f = 0.0f;
  const auto result = std::from_chars(word.data(), word.data() + word.size(), f);
  if (result.ec != std::errc() || result.ptr != word.data() + word.size() || !(f >= 0.0f && f <= 1.0f)) return false;
  rOut = f;
  return true;
}

float SheetClamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
float SheetSmooth(float t) {
  t = SheetClamp01(t);
  return t * t * (3.0f - 2.0f * t);
}

// A value in [0, 1] of the lattice point, the same on every run.
float SheetHash(int32_t x, int32_t y, uint32_t uSeed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + uSeed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFFu) / 16777215.0f;
}

float ValueNoise(float x, float y, uint32_t uSeed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  const float tx = SheetSmooth(x - fx), ty = SheetSmooth(y - fy);
  const float a = SheetHash(ix, iy, uSeed), b = SheetHash(ix + 1, iy, uSeed);
  const float c = SheetHash(ix, iy + 1, uSeed), d = SheetHash(ix + 1, iy + 1, uSeed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Three octaves, in [0, 1].
float Cloud(float u, float v, uint32_t uSeed) {
  return (ValueNoise(u * 3.0f, v * 3.0f, uSeed) * 0.55f + ValueNoise(u * 6.0f, v * 6.0f, uSeed + 1) * 0.3f +
          ValueNoise(u * 12.0f, v * 12.0f, uSeed + 2) * 0.15f);
}

// One pixel of a cell at (u, v) in [-1, 1]: RGBA in [0, 1].
void Shade(const XParticleSheet::Cell& cell, uint32_t uSeed, float u, float v, float afOut[4]) {
  const float r = std::sqrt(u * u + v * v);
  const float s = std::max(cell.fSoftness, 0.02f);
  float rgb[3] = {1.0f, 1.0f, 1.0f};
  float a = 0.0f;
  switch (cell.eShape) {
    case XParticleSheet::Shape::kPuff:
    case XParticleSheet::Shape::kFire: {
      // A lumpy edge and a cloudy inside.
      const float fCloud = Cloud(u, v, uSeed);
      const float rLumpy = r * (1.0f + (fCloud - 0.5f) * 0.6f * cell.fGrain);
      a = SheetSmooth((1.0f - rLumpy) / s) * (1.0f - cell.fGrain * 0.6f + cell.fGrain * 0.6f * fCloud);
      if (cell.eShape == XParticleSheet::Shape::kFire) {
        rgb[1] = SheetClamp01(1.0f - 0.55f * r - 0.2f * fCloud);
        rgb[2] = SheetClamp01(0.85f - 1.2f * r);
      }
      break;
    }
    case XParticleSheet::Shape::kGlow: {
      const float fSigma = 0.15f + 0.5f * s;
      a = std::exp(-(r * r) / (fSigma * fSigma)) * SheetClamp01((1.0f - r) * 4.0f);
      break;
    }
    case XParticleSheet::Shape::kStar: {
      const float fSigma = 0.1f + 0.4f * s;
      const float fGlow = std::exp(-(r * r) / (fSigma * fSigma));
      const float fRayX = std::exp(-std::fabs(v) * 30.0f) * SheetClamp01(1.0f - std::fabs(u));
      const float fRayY = std::exp(-std::fabs(u) * 30.0f) * SheetClamp01(1.0f - std::fabs(v));
      a = std::max(fGlow, std::max(fRayX, fRayY)) * SheetClamp01((1.0f - r) * 6.0f + 0.5f);
      break;
    }
    case XParticleSheet::Shape::kBeam: {
      const float fHalfWidth = 0.1f + 0.4f * s;
      a = std::exp(-(u * u) / (fHalfWidth * fHalfWidth)) * SheetSmooth((1.0f - std::fabs(v)) * 3.0f);
      break;
    }
    case XParticleSheet::Shape::kFlake: {
      // Six arms: the distance to the nearest of three lines through the centre.
      const float kPi = 3.14159265f;
      float fNearest = 1.0f;
      for (int k = 0; k < 3; ++k) {
        const float fAngle = static_cast<float>(k) * kPi / 3.0f;
        fNearest = std::min(fNearest, std::fabs(-std::sin(fAngle) * u + std::cos(fAngle) * v));
      }
      const float fWidth = 0.03f + 0.1f * s;
      a = std::exp(-(fNearest * fNearest) / (fWidth * fWidth)) * SheetSmooth((0.9f - r) * 6.0f);
      a = std::max(a, std::exp(-(r * r) / 0.02f));
      break;
    }
  }
  afOut[0] = rgb[0];
  afOut[1] = rgb[1];
  afOut[2] = rgb[2];
  afOut[3] = SheetClamp01(a);
}

}  // namespace

bool XParticleSheet::Parse(const char* pText, size_t uLength, std::vector<Cell>& rCells, std::string& rError) {
  rCells.clear();
  rError.clear();
  if (pText == nullptr) uLength = 0;
  if (uLength > kMaxSourceBytes) {
    rError = "the sheet's source is longer than " + std::to_string(kMaxSourceBytes) + " bytes";
    return false;
  }
  const char* p = pText;
  const char* const pEnd = pText + uLength;
  uint32_t uLine = 0;
  while (p < pEnd) {
    const char* pLineEnd = p;
    while (pLineEnd < pEnd && *pLineEnd != '\n') ++pLineEnd;
    ++uLine;
    const char* q = p;
    const char* qEnd = pLineEnd > p && pLineEnd[-1] == '\r' ? pLineEnd - 1 : pLineEnd;
    p = pLineEnd < pEnd ? pLineEnd + 1 : pEnd;
    const std::string_view name = NextWord(q, qEnd);
    if (name.empty() || name.substr(0, 2) == "//") continue;
    const std::string_view shape = NextWord(q, qEnd);
    const std::string_view softness = NextWord(q, qEnd);
    const std::string_view grain = NextWord(q, qEnd);
    const std::string_view rest = NextWord(q, qEnd);
    const std::string strAt = "line " + std::to_string(uLine) + ": ";
    Cell cell;
    cell.strName.assign(name.data(), name.size());
    bool bShape = false;
    for (const auto& known : kShapes)
      if (shape == known.pszName) {
        cell.eShape = known.eShape;
        bShape = true;
      }
    if (name.size() > kMaxNameLength || !bShape || !ReadFraction(softness, cell.fSoftness) ||
        !ReadFraction(grain, cell.fGrain) || !rest.empty()) {
      rError = strAt + "not \"<name> <puff|fire|glow|star|beam|flake> <softness 0..1> <grain 0..1>\"";
      return false;
    }
    for (unsigned char c : cell.strName)
      if (c < 0x21 || c > 0x7E) {
        rError = strAt + "a name of printable characters is wanted";
        return false;
      }
    for (const Cell& other : rCells)
      if (other.strName == cell.strName) {
        rError = strAt + "the name " + cell.strName + " is given twice";
        return false;
      }
    if (rCells.size() >= kMaxCells) {
      rError = strAt + "a sheet holds at most " + std::to_string(kMaxCells) + " cells";
      return false;
    }
    rCells.push_back(std::move(cell));
  }
  return true;
}

void XParticleSheet::Paint(const std::vector<Cell>& cells, std::vector<uint8_t>& rRgba, uint32_t& ruWidth,
                           uint32_t& ruHeight) {
  const uint32_t uCount = std::max<uint32_t>(1u, static_cast<uint32_t>(std::min<size_t>(cells.size(), kMaxCells)));
  const uint32_t uRows = (uCount + kColumns - 1) / kColumns;
  ruWidth = kColumns * kCellSize;
  ruHeight = uRows * kCellSize;
  rRgba.assign(static_cast<size_t>(ruWidth) * ruHeight * 4u, 0);
  for (uint32_t i = 0; i < cells.size() && i < kMaxCells; ++i) {
    const uint32_t x0 = (i % kColumns) * kCellSize, y0 = (i / kColumns) * kCellSize;
    for (uint32_t y = 0; y < kCellSize; ++y)
      for (uint32_t x = 0; x < kCellSize; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / (kCellSize * 0.5f) - 1.0f;
        const float v = (static_cast<float>(y) + 0.5f) / (kCellSize * 0.5f) - 1.0f;
        float afPixel[4];
        Shade(cells[i], i + 1u, u, v, afPixel);
        uint8_t* pOut = &rRgba[((static_cast<size_t>(y0) + y) * ruWidth + x0 + x) * 4u];
        for (int c = 0; c < 4; ++c) pOut[c] = static_cast<uint8_t>(std::lround(afPixel[c] * 255.0f));
      }
  }
}

void XParticleSheet::CellRect(uint32_t uCell, uint32_t uCellCount, float afUV[4]) {
  const uint32_t uRows = std::max<uint32_t>(1u, (uCellCount + kColumns - 1) / kColumns);
  const float fW = 1.0f / static_cast<float>(kColumns), fH = 1.0f / static_cast<float>(uRows);
  // Texture rows count from the picture's last row up.
  afUV[0] = static_cast<float>(uCell % kColumns) * fW;
  afUV[1] = 1.0f - static_cast<float>(uCell / kColumns) * fH;
  afUV[2] = afUV[0] + fW;
  afUV[3] = afUV[1] - fH;
}
