// cVI2_PrimitiveSink: where front-end items put the primitives they draw.
// Least form of the engine's primitive layers for the UI: records are taken
// per UI layer from a fixed pool and counted, and each render pass starts
// the pool afresh; nothing is drawn on screen. A full layer answers null,
// which the items report and skip.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xsogl/XPrimitiveSystem.h"

class cVI2_PrimitiveSink {
 public:
  // Primitive layers a UI layer-table entry can name.
  static constexpr uint32_t kMaxLayers = 64;
  static constexpr uint32_t kDefaultCapacity = 4096;

  cVI2_PrimitiveSink();
  // Says once that nothing reaches the screen.
  static void AnnounceLeastForm();
  // A cleared record of the layer; null for a layer beyond the table or a
  // full layer.
  XPrimitive* AddPrimitive(uint32_t uLayer);
  void AddLine(uint32_t uLayer, const float afFrom[2], const float afTo[2], float fWidth, const float afColour[4]);
  // Starts a new frame: every layer empty.
  void Clear();
  void SetCapacity(uint32_t uRecords);
  uint32_t GetCount(uint32_t uLayer) const;
  const XPrimitive* GetRecord(uint32_t uLayer, uint32_t uIndex) const;
  uint32_t GetLineCount() const { return m_uLines; }
  uint32_t GetTotal() const;

 private:
  std::vector<XPrimitive> m_Records[kMaxLayers];
  uint32_t m_uCounts[kMaxLayers] = {};
  uint32_t m_uCapacity = kDefaultCapacity;
  uint32_t m_uLines = 0;
};
