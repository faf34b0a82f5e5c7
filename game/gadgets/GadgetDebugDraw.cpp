/*
 * Builds circles and crosses from single straight lines, which all go through Line to
 * WorldLines::Draw. The shapes return how many of their lines were reported as drawn, so a caller
 * can tell a partial shape from a full one.
 */
#include "game/gadgets/GadgetDebugDraw.h"

#include <cmath>

#include "game/effects/WorldLines.h"

namespace GadgetDebugDrawLocal {
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr int32_t kMaxSegments = 256;
}  // namespace GadgetDebugDrawLocal

bool GadgetDebugDraw::Line(const char* pszLayer, const float afA[3], const float afB[3], float fWidth,
                           const float afColour[4]) {
  return WorldLines::Draw(pszLayer, afA, afB, fWidth, afColour);
}

int32_t GadgetDebugDraw::Circle(const char* pszLayer, float x, float y, float z, float fRadius, int32_t iSegments,
                                float fWidth, const float afColour[4]) {
  using namespace GadgetDebugDrawLocal;
  // Fewer than three segments enclose no area, and a NaN or infinite radius would spoil the
  // points; such calls draw nothing.
  if (iSegments < 3 || iSegments > kMaxSegments || !std::isfinite(fRadius)) return 0;
  int32_t iDrawn = 0;
  float afFrom[3] = {x, y + fRadius, z};
  for (int32_t i = 1; i <= iSegments; ++i) {
    // Sine on x and cosine on y start the ring at +y and turn towards +x: radius 2 with 4 segments
    // visits (0,2), (2,0), (0,-2), (-2,0).
    const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(iSegments);
    // The last point closes the ring exactly where it began.
    const float afTo[3] = {i == iSegments ? x : x + std::sin(a) * fRadius,
                           i == iSegments ? y + fRadius : y + std::cos(a) * fRadius, z};
    if (Line(pszLayer, afFrom, afTo, fWidth, afColour)) ++iDrawn;
    afFrom[0] = afTo[0];
    afFrom[1] = afTo[1];
  }
  return iDrawn;
}

int32_t GadgetDebugDraw::Cross(const char* pszLayer, float x, float y, float w, float h, float fWidth,
                               const float afColour[4]) {
  const float afLeft[3] = {x - w, y, 0.0f}, afRight[3] = {x + w, y, 0.0f};
  const float afTop[3] = {x, y + h, 0.0f}, afBottom[3] = {x, y - h, 0.0f};
  return (Line(pszLayer, afLeft, afRight, fWidth, afColour) ? 1 : 0) +
         (Line(pszLayer, afTop, afBottom, fWidth, afColour) ? 1 : 0);
}
