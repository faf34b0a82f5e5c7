// The HUD's input block and a damage number's block come from replays and
// peers: any bytes must be refused whole or restored into an input and a
// number that the next ticks can run: a number always ends within its 100
// ticks or stays idle, and the input only ever cycles the panel mode 0..3.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/RestoreOverlay.h"
#include "game/frontend/ZarnHUDDamage.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/input/LogicalGuiInput.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

ZarnHUDMan& ZarnHUDRestoreFuzzHud() {
  static ZarnHUDMan* s_pHud = [] {
    QebAssertCapture capture;
    LogicalGuiInput::Shutdown();
    ZarnHUDMan* p = new ZarnHUDMan;
    p->AddRef();
    p->Initialize();
    return p;
  }();
  return *s_pHud;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;
  ZarnHUDMan& hud = ZarnHUDRestoreFuzzHud();
  FuzzRestoreOverlay(hud, pData, uSize, ZarnHUDMan::kOwnDataSize);
  for (int i = 0; i < 3; ++i) hud.LogicUpdate(static_cast<float>(i) / 60.0f);
  if (hud.GetPanelMode() > 3 || hud.GetChosenMode() > 3) std::abort();
  ZarnHUDDamage* pDamage = hud.GetDamageNumber(0);
  const size_t uRest = uSize > ZarnHUDMan::kOwnDataSize ? uSize - ZarnHUDMan::kOwnDataSize : 0;
  FuzzRestoreOverlay(*pDamage, pData + (uSize - uRest), uRest, ZarnHUDDamage::kOwnDataSize);
  // Whatever was restored finishes within its rise: the match flow waits
  // for it.
  for (int i = 0; i < 101 && !pDamage->IsIdle(); ++i) pDamage->LogicUpdate(0.0f);
  if (!pDamage->IsIdle()) std::abort();
  pDamage->Start(0.0f, 0.0f, 0.0f, 1, 0);
  for (int i = 0; i < 100; ++i) pDamage->LogicUpdate(0.0f);
  if (!pDamage->IsIdle()) std::abort();
  return 0;
}
