/*
 * Hands out primitive records per UI layer and counts lines for one frame. AddPrimitive takes a
 * layer's next record while its count is below the capacity, one limit applied to each layer
 * separately. Clear zeroes the counts but keeps the vectors, so later frames reuse their storage,
 * and the readers go by the counts, not the vector sizes.
 */
#include "common/ui/cVI2_PrimitiveSink.h"

#include "common/ui/cVUZ_Report.h"

cVI2_PrimitiveSink::cVI2_PrimitiveSink() = default;

void cVI2_PrimitiveSink::AnnounceLeastForm() {
  static bool s_bSaid = false;
  if (s_bSaid) return;
  s_bSaid = true;
  VUZ_Print("cVI2_PrimitiveSink: least form, front-end items are recorded but not drawn on screen");
}

XPrimitive* cVI2_PrimitiveSink::AddPrimitive(uint32_t uLayer) {
  if (uLayer >= kMaxLayers || m_uCounts[uLayer] >= m_uCapacity) return nullptr;
  std::vector<XPrimitive>& records = m_Records[uLayer];
  // The pool grows once to the capacity and is reused frame after frame.
  if (records.size() <= m_uCounts[uLayer]) records.resize(m_uCounts[uLayer] + 1);
  // The pointer holds until the next AddPrimitive on this layer, whose resize may move the
  // records.
  XPrimitive* pRecord = &records[m_uCounts[uLayer]++];
  *pRecord = XPrimitive{};
  return pRecord;
}

void cVI2_PrimitiveSink::AddLine(uint32_t uLayer, const float[2], const float[2], float, const float[4]) {
  if (uLayer < kMaxLayers) ++m_uLines;
}

void cVI2_PrimitiveSink::Clear() {
  for (uint32_t& uCount : m_uCounts) uCount = 0;
  m_uLines = 0;
}

void cVI2_PrimitiveSink::SetCapacity(uint32_t uRecords) { m_uCapacity = uRecords; }

uint32_t cVI2_PrimitiveSink::GetCount(uint32_t uLayer) const { return uLayer < kMaxLayers ? m_uCounts[uLayer] : 0; }

const XPrimitive* cVI2_PrimitiveSink::GetRecord(uint32_t uLayer, uint32_t uIndex) const {
  if (uLayer >= kMaxLayers || uIndex >= m_uCounts[uLayer]) return nullptr;
  return &m_Records[uLayer][uIndex];
}

uint32_t cVI2_PrimitiveSink::GetTotal() const {
  uint32_t uTotal = 0;
  for (uint32_t uCount : m_uCounts) uTotal += uCount;
  return uTotal;
}
