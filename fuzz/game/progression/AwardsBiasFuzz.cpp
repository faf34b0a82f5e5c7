// The awards file: any bytes either fail to parse or give biases that the
// awards are then ranked with; NaN, infinite and huge biases weigh every
// value without a crash or an undefined conversion.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/progression/StatsMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // missing blocks are reported, not fatal
  const char* pText = reinterpret_cast<const char*>(pData);
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("Awards.txt", pText, pText + uSize);
  for (uint32_t k = 0; k < StatsMan::kNumTeamStats; ++k) StatsMan::SetAwardBias(k, 1.0f);
  const uint32_t uRead = StatsMan::LoadAwardBiases(pTree.Get());
  if (uRead > StatsMan::kNumTeamStats) std::abort();
  static constexpr uint32_t kValues[] = {0u, 1u, 7u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
  for (uint32_t k = 0; k < StatsMan::kNumTeamStats; ++k)
    for (uint32_t uValue : kValues) {
      const uint32_t uWeighted = StatsMan::WeightValue(uValue, StatsMan::GetAwardBias(k));
      if (uValue == 0xFFFFFFFEu && uWeighted != uValue) std::abort();
    }
  return 0;
}
