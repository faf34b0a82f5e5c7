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
    {"chip", XParticleSheet::Shape::kChip}, {"drop", XParticleSheet::Shape::kDrop},
    {"flame", XParticleSheet::Shape::kFlame},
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

// The style's ramp: the three bands a lit surface is shaded in.
constexpr float kBandLight = 1.0f, kBandMid = 0.82f, kBandDark = 0.6f;
// The style's ink, and the fire's colours (its White, Gold and Red).
constexpr float kInk[3] = {0.08f, 0.06f, 0.10f};
constexpr float kHot[3] = {1.0f, 1.0f, 0.86f};
constexpr float kGold[3] = {1.0f, 0.80f, 0.24f};
constexpr float kOrange[3] = {1.0f, 0.48f, 0.10f};
constexpr float kRed[3] = {0.86f, 0.18f, 0.08f};

// The band of a ball's surface at (u, v) (v downwards) lit by the style's
// light, from the upper left towards the viewer: the ramp's steps at 0.15
// and 0.6 of the light.
float BallBand(float u, float v, float fRadius) {
  const float fR = std::max(fRadius, 0.05f);
  const float x = u / fR, y = v / fR;
  const float z = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
  const float fLit = (-0.5f * x - 0.7f * y + 0.5f * z) / 0.99499f;
  return fLit > 0.6f ? kBandLight : (fLit > 0.15f ? kBandMid : kBandDark);
}

void SetColour(float rgb[3], const float afColour[3]) { std::copy(afColour, afColour + 3, rgb); }

// A fire's colour by its heat (0 cold .. 1 white hot), in four flat bands.
void FireColour(float fHeat, float rgb[3]) {
  SetColour(rgb, fHeat > 0.72f ? kHot : (fHeat > 0.5f ? kGold : (fHeat > 0.28f ? kOrange : kRed)));
}

// (u, v) turned by the angle.
void Turn(float& u, float& v, float fAngle) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  const float x = c * u - s * v, y = s * u + c * v;
  u = x;
  v = y;
}

// A ball with a lumpy edge and a cloudy inside, at (u, v) scaled by 1 /
// fScale, its cloud drifted by (du, dv): where the point lies in the ball,
// its cloud, its distance out through the lumps and its alpha.
struct LumpyBall {
  LumpyBall(const XParticleSheet::Cell& cell, uint32_t uSeed, float fU, float fV, float fScale, float du, float dv)
      : u(fU / fScale), v(fV / fScale), fCloud(Cloud(u + du, v + dv, uSeed)) {
    rLumpy = std::sqrt(u * u + v * v) * (1.0f + (fCloud - 0.5f) * 0.6f * cell.fGrain);
    fAlpha = SheetSmooth((1.0f - rLumpy) / std::max(cell.fSoftness, 0.02f)) *
             (1.0f - cell.fGrain * 0.6f + cell.fGrain * 0.6f * fCloud);
  }
  float u, v, fCloud;
  float rLumpy = 0.0f, fAlpha = 0.0f;
};

// One pixel of a cell at (u, v) in [-1, 1] (v downwards), at its age
// fAge (0 at birth .. 1 at death; stills are painted at 0), a pixel being
// fPixelSize across: RGBA in [0, 1].
void Shade(const XParticleSheet::Cell& cell, uint32_t uSeed, float fAge, float fPixelSize, float u, float v,
           float afOut[4]) {
  const float u0 = u, v0 = v;
  const float kPi = 3.14159265f;
  const float t = fAge;
  const float s = std::max(cell.fSoftness, 0.02f);
  float rgb[3] = {1.0f, 1.0f, 1.0f};
  float a = 0.0f;
  switch (cell.eShape) {
    case XParticleSheet::Shape::kPuff: {
      // A lumpy ball that swells, churns and thins as it ages; lit in bands.
      const LumpyBall ball(cell, uSeed, u, v, 0.62f + 0.38f * t, 0.6f * t, -0.4f * t);
      const float uu = ball.u, vv = ball.v, fCloud = ball.fCloud;
      a = ball.fAlpha;
      // Older puffs tear into wisps.
      a *= SheetSmooth((fCloud - 0.55f * t * cell.fGrain + 0.15f) / 0.3f) * (1.0f - 0.35f * t);
      const float fBand = BallBand(uu, vv, 1.0f);
      rgb[0] = rgb[1] = rgb[2] = fBand;
      break;
    }
    case XParticleSheet::Shape::kFire: {
      // A ball of fire: white hot at its core, then gold, orange and red;
      // as it ages it cools from the outside in and tears apart.
      const LumpyBall ball(cell, uSeed, u, v, 0.72f + 0.28f * t, 0.5f * t, -0.8f * t);
      a = ball.fAlpha * SheetSmooth((ball.fCloud + 0.45f - t) / 0.2f);
      const float fHeat = (1.0f - 0.9f * ball.rLumpy) * (1.0f - 0.75f * t) + 0.25f * (ball.fCloud - 0.5f);
      FireColour(fHeat, rgb);
      break;
    }
    case XParticleSheet::Shape::kGlow: {
      const float r = std::sqrt(u * u + v * v);
      const float fSigma = (0.15f + 0.5f * s) * (1.0f - 0.5f * t);
      a = std::exp(-(r * r) / (fSigma * fSigma)) * SheetClamp01((1.0f - r) * 4.0f) * (1.0f - 0.3f * t);
      break;
    }
    case XParticleSheet::Shape::kStar: {
      Turn(u, v, t * kPi * 0.5f);
      const float r = std::sqrt(u * u + v * v);
      const float fSigma = 0.1f + 0.4f * s;
      const float fGlow = std::exp(-(r * r) / (fSigma * fSigma));
      const float fRayX = std::exp(-std::fabs(v) * 30.0f) * SheetClamp01(1.0f - std::fabs(u));
      const float fRayY = std::exp(-std::fabs(u) * 30.0f) * SheetClamp01(1.0f - std::fabs(v));
      a = std::max(fGlow, std::max(fRayX, fRayY)) * SheetClamp01((1.0f - r) * 6.0f + 0.5f);
      break;
    }
    case XParticleSheet::Shape::kBeam: {
      const float fHalfWidth = (0.1f + 0.4f * s) * (1.0f - 0.3f * std::fabs(std::sin(t * kPi * 3.0f)));
      a = std::exp(-(u * u) / (fHalfWidth * fHalfWidth)) * SheetSmooth((1.0f - std::fabs(v)) * 3.0f);
      break;
    }
    case XParticleSheet::Shape::kFlake: {
      Turn(u, v, t * kPi / 3.0f);
      const float r = std::sqrt(u * u + v * v);
      // Six arms: the distance to the nearest of three lines through the centre.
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
    case XParticleSheet::Shape::kChip: {
      // A lump of six corners, tumbling a turn over its life, lit in bands
      // with the ink round it; its emitter's colour is the ground's.
      const float fLight = -(u + v) * 0.70710678f;  // towards the light, before the turn
      Turn(u, v, t * 2.0f * kPi);
      const float r = std::sqrt(u * u + v * v);
      const float fAngle = std::atan2(v, u) + kPi;  // 0 .. 2 pi
      const float fCorner = fAngle / (kPi / 3.0f);
      const int32_t iCorner = static_cast<int32_t>(fCorner) % 6;
      const float fBetween = fCorner - std::floor(fCorner);
      const float r0 = 0.5f + 0.4f * SheetHash(iCorner, 0, uSeed) * (0.4f + cell.fGrain);
      const float r1 = 0.5f + 0.4f * SheetHash((iCorner + 1) % 6, 0, uSeed) * (0.4f + cell.fGrain);
      const float fEdge = r0 + (r1 - r0) * fBetween;
      const float fPixel = fPixelSize;
      a = SheetClamp01((fEdge - r) / fPixel + 0.5f);
      const float fInk = 0.9f * fPixel + 0.18f * s;
      if (r > fEdge - fInk) {
        SetColour(rgb, kInk);
      } else {
        const float fBand = fLight > 0.25f ? kBandLight : (fLight > -0.3f ? kBandMid : kBandDark);
        rgb[0] = rgb[1] = rgb[2] = fBand;
      }
      break;
    }
    case XParticleSheet::Shape::kDrop: {
      // A drop falling point up: a ball below and a cone to its tip above,
      // stretched and thinned with age; the light's spot at its upper left.
      const float fStretch = 1.0f + 0.35f * t;
      const float vv = v / fStretch;
      const float fBall = 0.42f, fBallY = 0.35f, fTipY = -0.85f;
      const float dy = vv - fBallY;
      float fInside = fBall - std::sqrt(u * u + dy * dy);
      if (vv < fBallY && vv > fTipY) {
        const float fHalf = fBall * (vv - fTipY) / (fBallY - fTipY);
        fInside = std::max(fInside, fHalf - std::fabs(u));
      }
      const float fPixel = fPixelSize;
      a = SheetClamp01(fInside / fPixel + 0.5f) * (0.9f - 0.35f * t);
      const float fSpot = std::sqrt((u + 0.15f) * (u + 0.15f) + (dy + 0.15f) * (dy + 0.15f));
      if (fInside < 0.8f * fPixel + 0.05f * s) {
        rgb[0] = rgb[1] = rgb[2] = kBandDark;
      } else if (fSpot < 0.14f) {
        rgb[0] = rgb[1] = rgb[2] = 1.0f;
        a = std::min(1.0f, a + 0.1f);
      } else {
        rgb[0] = rgb[1] = rgb[2] = BallBand(u, dy, fBall);
      }
      break;
    }
    case XParticleSheet::Shape::kFlame: {
      // A tongue of fire from a round foot (below) to its tip (above),
      // swaying and flickering over its life: a hot core, gold, orange and
      // a red rim.
      const float h = SheetClamp01((0.85f - v) / 1.7f);  // 0 at the foot .. 1 at the tip
      const float fSway = 0.18f * h * h * std::sin(h * 4.0f + t * 2.0f * kPi);
      const float fFlicker = Cloud(u * 0.8f, v * 0.6f + 1.7f * t, uSeed);
      const float fHalf = 0.52f * std::pow(1.0f - h, 0.7f) * SheetClamp01(h * 6.0f + 0.35f) *
                          (1.0f + (fFlicker - 0.5f) * 0.8f * cell.fGrain);
      const float x = std::fabs(u - fSway);
      const float fInside = v > 0.85f ? 0.0f : fHalf - x;
      a = SheetSmooth(fInside / (0.08f + 0.3f * s)) * (1.0f - 0.3f * t);
      const float fHeat = (1.0f - x / std::max(fHalf, 0.02f)) * (1.0f - 0.7f * h) + 0.15f;
      FireColour(fHeat, rgb);
      break;
    }
  }
  // The outermost pixel of every picture and frame is clear, so that a
  // frame drawn with linear filtering takes nothing from its neighbours.
  const float fBorder = 1.0f - std::max(std::fabs(u0), std::fabs(v0));
  if (fBorder < fPixelSize) a = 0.0f;
  afOut[0] = rgb[0];
  afOut[1] = rgb[1];
  afOut[2] = rgb[2];
  afOut[3] = SheetClamp01(a);
}

// The seed of a cell's grain: its name's FNV-1a hash.
uint32_t CellSeed(const std::string& strName) {
  uint32_t h = 2166136261u;
  for (unsigned char c : strName) h = (h ^ c) * 16777619u;
  return h;
}

// Where each cell's picture lies in the preview (left, top, size), and the
// preview's height: shelves kSheetWidth wide, filled left to right.
struct SheetPlace {
  uint32_t x = 0, y = 0, uSize = 0;
};
uint32_t PictureSize(const XParticleSheet::Cell& cell) {
  return cell.uFrames > 1 ? XParticleSheet::kSetColumns * XParticleSheet::kFrameSize : XParticleSheet::kCellSize;
}
std::vector<SheetPlace> Layout(const std::vector<XParticleSheet::Cell>& cells, uint32_t& ruHeight) {
  std::vector<SheetPlace> places;
  uint32_t x = 0, y = 0, uRow = 0;
  for (size_t i = 0; i < cells.size() && i < XParticleSheet::kMaxCells; ++i) {
    const uint32_t uSize = PictureSize(cells[i]);
    if (x + uSize > XParticleSheet::kSheetWidth) {
      y += uRow;
      x = 0;
      uRow = 0;
    }
    places.push_back({x, y, uSize});
    x += uSize;
    uRow = std::max(uRow, uSize);
  }
  ruHeight = std::max(y + uRow, XParticleSheet::kCellSize);
  return places;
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
    const std::string_view frames = NextWord(q, qEnd);
    const std::string_view rest = NextWord(q, qEnd);
    const std::string strAt = "line " + std::to_string(uLine) + ": ";
    Cell cell;
    cell.strName.assign(name.data(), name.size());
    cell.uFrames = frames == "16" ? kSetFrames : 1u;
    bool bShape = false;
    for (const auto& known : kShapes)
      if (shape == known.pszName) {
        cell.eShape = known.eShape;
        bShape = true;
      }
    if (name.size() > kMaxNameLength || !bShape || !ReadFraction(softness, cell.fSoftness) ||
        !ReadFraction(grain, cell.fGrain) || !(frames.empty() || frames == "1" || frames == "16") || !rest.empty()) {
      rError = strAt +
               "not \"<name> <puff|fire|glow|star|beam|flake|chip|drop|flame> <softness 0..1> <grain 0..1> "
               "[<frames 1|16>]\"";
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

void XParticleSheet::PaintCell(const Cell& cell, std::vector<uint8_t>& rRgba, uint32_t& ruWidth,
                               uint32_t& ruHeight) {
  const bool bSet = cell.uFrames > 1;
  const uint32_t uFrame = bSet ? kFrameSize : kCellSize;
  const uint32_t uColumns = bSet ? kSetColumns : 1u;
  const uint32_t uFrames = bSet ? kSetFrames : 1u;
  ruWidth = ruHeight = uColumns * uFrame;
  rRgba.assign(static_cast<size_t>(ruWidth) * ruHeight * 4u, 0);
  const uint32_t uSeed = CellSeed(cell.strName);
  for (uint32_t k = 0; k < uFrames; ++k) {
    const float fAge = bSet ? static_cast<float>(k) / static_cast<float>(uFrames - 1u) : 0.0f;
    const uint32_t x0 = (k % uColumns) * uFrame, y0 = (k / uColumns) * uFrame;
    for (uint32_t y = 0; y < uFrame; ++y)
      for (uint32_t x = 0; x < uFrame; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / (static_cast<float>(uFrame) * 0.5f) - 1.0f;
        const float v = (static_cast<float>(y) + 0.5f) / (static_cast<float>(uFrame) * 0.5f) - 1.0f;
        float afPixel[4];
        Shade(cell, uSeed, fAge, 2.0f / static_cast<float>(uFrame), u, v, afPixel);
        uint8_t* pOut = &rRgba[((static_cast<size_t>(y0) + y) * ruWidth + x0 + x) * 4u];
        for (int c = 0; c < 4; ++c) pOut[c] = static_cast<uint8_t>(std::lround(afPixel[c] * 255.0f));
      }
  }
}

void XParticleSheet::Paint(const std::vector<Cell>& cells, std::vector<uint8_t>& rRgba, uint32_t& ruWidth,
                           uint32_t& ruHeight) {
  const std::vector<SheetPlace> places = Layout(cells, ruHeight);
  ruWidth = kSheetWidth;
  rRgba.assign(static_cast<size_t>(ruWidth) * ruHeight * 4u, 0);
  std::vector<uint8_t> picture;
  for (size_t i = 0; i < places.size(); ++i) {
    uint32_t uWidth = 0, uHeight = 0;
    PaintCell(cells[i], picture, uWidth, uHeight);
    for (uint32_t y = 0; y < uHeight; ++y)
      std::memcpy(&rRgba[((static_cast<size_t>(places[i].y) + y) * ruWidth + places[i].x) * 4u],
                  &picture[static_cast<size_t>(y) * uWidth * 4u], static_cast<size_t>(uWidth) * 4u);
  }
}

void XParticleSheet::CellRect(const std::vector<Cell>& cells, uint32_t uCell, float afUV[4]) {
  uint32_t uHeight = 0;
  const std::vector<SheetPlace> places = Layout(cells, uHeight);
  if (uCell >= places.size()) {
    afUV[0] = afUV[1] = afUV[2] = afUV[3] = 0.0f;
    return;
  }
  const SheetPlace& place = places[uCell];
  const float fW = static_cast<float>(kSheetWidth), fH = static_cast<float>(uHeight);
  // Texture rows count from the picture's last row up.
  afUV[0] = static_cast<float>(place.x) / fW;
  afUV[1] = 1.0f - static_cast<float>(place.y) / fH;
  afUV[2] = static_cast<float>(place.x + place.uSize) / fW;
  afUV[3] = 1.0f - static_cast<float>(place.y + place.uSize) / fH;
}
