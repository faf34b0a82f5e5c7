// The blocks of the launchers, tosses, melee and hit-scan gadgets come from
// replays and peers: any bytes must be refused whole or restored into
// states, counts and indices that the next updates can use.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/RestoreOverlay.h"
#include "game/gadgets/DirectFireGadget.h"
#include "game/gadgets/MagnetTossGadget.h"
#include "game/gadgets/MultiTossGadget.h"
#include "game/gadgets/ProjectileGadget.h"
#include "game/gadgets/PunchGadget.h"
#include "game/gadgets/TimedDirectFireGadget.h"
#include "game/gadgets/TossGadget.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

struct GadgetKindsRestoreFuzzSet {
  GadgetKindsRestoreFuzzSet() {
    QebAssertCapture capture;
    apGadgets[0] = new ProjectileGadget;
    apGadgets[1] = new TossGadget;
    apGadgets[2] = new MagnetTossGadget;
    apGadgets[3] = new MultiTossGadget;
    apGadgets[4] = new PunchGadget;
    apGadgets[5] = new DirectFireGadget;
    apGadgets[6] = new TimedDirectFireGadget;
  }
  static constexpr int kCount = 7;
  QebPtr<BaseGadget> apGadgets[kCount];
};

GadgetKindsRestoreFuzzSet& GadgetKindsRestoreFuzzObjects() {
  static GadgetKindsRestoreFuzzSet* s_pSet = new GadgetKindsRestoreFuzzSet;
  return *s_pSet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  GadgetKindsRestoreFuzzSet& set = GadgetKindsRestoreFuzzObjects();
  if (uSize == 0) return 0;
  BaseGadget& gadget = *set.apGadgets[pData[0] % GadgetKindsRestoreFuzzSet::kCount];
  ++pData;
  --uSize;
  FuzzRestoreOverlay(gadget, pData, uSize);
  // Whatever was restored drives the next ticks.
  GadgetParams params;
  params.m_OwnerFlags.m_Bits = 0x101;
  params.m_Input.m_Facing = 1;
  for (int i = 0; i < 3; ++i) {
    params.m_Time = static_cast<float>(i) * (1.0f / 60.0f);
    params.ResetOutput();
    gadget.UpdateGadget(params);
    gadget.LogicUpdate(params.m_Time);
  }
  gadget.GetShotsRemaining();
  gadget.OnTurnEnding();
  return 0;
}
