#include "common/worldsystem/WS_RandomTable.h"

#include <memory>
#include <new>

#include "qeb/xbase/XRandomService.h"

WS_RandomTable::WS_RandomTable() { m_Generator.SeedFromClock(); }

WS_RandomTable* WS_RandomTable::GetInstance() {
  static const std::unique_ptr<WS_RandomTable> s_pTable(new (std::nothrow) WS_RandomTable());
  return s_pTable.get();
}

void WS_RandomTable::Fill(uint32_t uSeed) {
  const XRandomServiceModeScope mode(XRandomService::kMode_SeededFill);
  m_Generator.Seed(uSeed);
  for (uint32_t& uValue : m_Values) uValue = m_Generator.Draw();
  m_uPosition = 0;
}

uint32_t WS_RandomTable::Next() {
  const uint32_t uValue = m_Values[m_uPosition];
  m_uPosition = m_uPosition + 1 < kValueCount ? m_uPosition + 1 : 0;
  return uValue;
}

bool WS_RandomChance(float fProbability) {
  WS_RandomTable* pTable = WS_RandomTable::GetInstance();
  const uint32_t uValue = pTable ? pTable->Next() : 0u;
  // The draw is taken whatever the probability, so that the sequence stays
  // the same; out-of-range probabilities (NaN among them) never pass or
  // always do.
  const float fPercent = fProbability * 100.0f;
  if (!(fPercent > 0.0f)) return false;
  if (fPercent >= 100.0f) return true;
  return uValue % 100u < static_cast<uint32_t>(fPercent);
}
