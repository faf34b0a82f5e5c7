// The rope's points as the physics might leave them after a fault: the
// first byte is the table's count (beyond the table's size too), the rest
// the points' raw floats (NaN, infinities, huge values, repeats and
// reversals all reachable). The ribbon walk must stay within its vertex
// sets, make at most its quads, and leave every vertex it draws finite, or
// the target aborts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/render/RopePoints.h"
#include "game/render/RopeRibbon.h"

namespace {

void RopeRibbonFuzzCheck(bool bOk) {
  if (!bOk) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static auto s_pRibbon = std::make_unique<RopeRibbon>();
  static auto s_pIndices = std::make_unique<uint16_t[]>(RopeRibbon::kMaxIndices);
  if (uSize < 1) return 0;
  RopePoints points;
  const size_t uFloats = (uSize - 1) / sizeof(float);
  for (size_t i = 0; i < uFloats && i < 2 * RopePoints::kMaxRopePoints; ++i)
    std::memcpy(&points.m_Points[i / 2][i % 2], pData + 1 + i * sizeof(float), sizeof(float));
  points.m_Count = pData[0];
  RopeRibbon& ribbon = *s_pRibbon;
  ribbon.ResetTexCoords();
  const bool bDrawn = ribbon.Walk(points);
  RopeRibbonFuzzCheck(bDrawn == (ribbon.m_QuadCount > 0));
  RopeRibbonFuzzCheck(ribbon.m_QuadCount <= RopeRibbon::kMaxQuads);
  RopeRibbonFuzzCheck(ribbon.m_FoldCount <= RopeRibbon::kMaxFolds);
  RopeRibbonFuzzCheck(ribbon.GetTriangleCount() == 2 * ribbon.m_QuadCount);
  // The triangles drawn use only vertices the walk wrote, all finite.
  RopeRibbon::FillIndices(s_pIndices.get());
  for (uint32_t i = 0; i < 3 * ribbon.GetTriangleCount(); ++i) {
    const uint16_t uVertex = s_pIndices[i];
    RopeRibbonFuzzCheck(uVertex < 4 * ribbon.m_QuadCount && uVertex < RopeRibbon::kMaxVertices);
    for (float f : ribbon.m_Positions[uVertex]) RopeRibbonFuzzCheck(std::isfinite(f));
    for (float f : ribbon.m_TexCoords[uVertex]) RopeRibbonFuzzCheck(std::isfinite(f));
  }
  if (bDrawn) {
    for (float f : ribbon.m_Grapple) RopeRibbonFuzzCheck(std::isfinite(f));
    RopeRibbonFuzzCheck(std::isfinite(ribbon.m_GrappleAngle));
  }
  return 0;
}
