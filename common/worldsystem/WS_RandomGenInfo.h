// The random generator's generation context: the start node being grown,
// its branch and placement tolerances, the random group of the current
// step, the chain's direction and the step's largest random turn. One
// process-wide record, built at start-up and used only by the generating
// thread; each generation starts from Reset. With it goes the render
// priority of the next origin piece.
#pragma once

#include <cstdint>

class WS_SGNodeRandomStart;
struct WS_RandomResourceDef;

struct WS_RandomGenInfo {
  static constexpr float kDefaultTolerance = 0.8f;
  static constexpr int32_t kFirstOriginRenderPriority = 3;

  WS_SGNodeRandomStart* m_pStartNode = nullptr;
  float m_fBranchTolerance = kDefaultTolerance;
  float m_fPlacementTolerance = kDefaultTolerance;
  const WS_RandomResourceDef* m_pRandomResource = nullptr;
  float m_vDirection[2] = {0.0f, 0.0f};
  int32_t m_iMaxAngleVariation = 0;

  // The process-wide record and the next origin's render priority.
  static WS_RandomGenInfo& Current();
  static int32_t& OriginRenderPriority();
  // Both back to their start-up values.
  static void Reset();
};
