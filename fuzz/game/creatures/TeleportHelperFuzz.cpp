// "scripts:/scripts/TeleportInHelper.txt" is data a player may edit: any
// text must give the placer clocks it can run, and set up its target cursor
// without harm.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "game/creatures/BaseZarnPlacerLogic.h"
#include "game/gadgets/TargetHelper.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // parse and read failures are reported, not fatal
  static TargetHelper* s_pHelper = [] {
    auto* p = new TargetHelper;
    p->AddRef();
    p->SetSimulationID(0);  // no input tree, HUD or camera
    p->Initialize();
    return p;
  }();
  const char* pBegin = reinterpret_cast<const char*>(pData);
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("TeleportInHelper.txt", pBegin, pBegin + uSize);
  const BaseZarnPlacerLogic::HelperTimes t = BaseZarnPlacerLogic::ReadHelperTimes(pTree.Get());
  for (const float f : {t.m_HotSeat, t.m_Allowed})
    if (!std::isfinite(f) || f < 0.0f || f > BaseZarnPlacerLogic::kMaxHelperTime) std::abort();
  s_pHelper->SetUp(pTree.Get(), 0.0f, 0.0f);
  s_pHelper->StartTargeting(nullptr, false, false);
  s_pHelper->UpdateTargeting();
  s_pHelper->EndTargeting();
  s_pHelper->SetUp(nullptr, 0.0f, 0.0f);
  return 0;
}
