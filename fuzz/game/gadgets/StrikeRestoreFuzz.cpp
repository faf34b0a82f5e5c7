// The strikes' blocks (bombs, the submarine's five bombs, meteors and
// fakes, beam hits and occluders, bullets) and the homing launcher's come from replays and peers: any bytes
// must be refused whole or restored into counts, indices and states that
// the next updates can use.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/RestoreOverlay.h"
#include "game/gadgets/BombDropGadget.h"
#include "game/gadgets/BulletStrikeGadget.h"
#include "game/gadgets/DelayedBombDropGadget.h"
#include "game/gadgets/HomingGadget.h"
#include "game/gadgets/LaserStrikeGadget.h"
#include "game/gadgets/RandomStrikeGadget.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

struct StrikeRestoreFuzzSet {
  StrikeRestoreFuzzSet() {
    QebAssertCapture capture;
    apGadgets[0] = new BombDropGadget;
    apGadgets[1] = new HomingGadget;
    apGadgets[2] = new RandomStrikeGadget;
    apGadgets[3] = new LaserStrikeGadget;
    apGadgets[4] = new BulletStrikeGadget;
    apGadgets[5] = new DelayedBombDropGadget;
    for (QebPtr<BaseGadget>& p : apGadgets) p->SetSimulationID(1);
  }
  static constexpr int kCount = 6;
  QebPtr<BaseGadget> apGadgets[kCount];
};

StrikeRestoreFuzzSet& StrikeRestoreFuzzObjects() {
  static StrikeRestoreFuzzSet* s_pSet = new StrikeRestoreFuzzSet;
  return *s_pSet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  if (uSize == 0) return 0;
  BaseGadget& gadget = *StrikeRestoreFuzzObjects().apGadgets[pData[0] % StrikeRestoreFuzzSet::kCount];
  FuzzRestoreOverlay(gadget, pData + 1, uSize - 1);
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
  gadget.OnTurnEnding();
  gadget.CancelHelpers();
  return 0;
}
