// The heavy melee gadgets' blocks (the fire punch, the mech slam, the
// kamikaze and the blow torch, each ahead of the melee block) come from
// replays and peers: any bytes must be refused whole or restored into
// states, counts and timers that the next updates can use without a hang.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/RestoreOverlay.h"
#include "game/gadgets/BlowTorchGadget.h"
#include "game/gadgets/FirePunchGadget.h"
#include "game/gadgets/KamikazeGadget.h"
#include "game/gadgets/MechSlamGadget.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

struct MeleeRestoreFuzzSet {
  MeleeRestoreFuzzSet() {
    QebAssertCapture capture;
    apGadgets[0] = new FirePunchGadget;
    apGadgets[1] = new MechSlamGadget;
    apGadgets[2] = new KamikazeGadget;
    apGadgets[3] = new BlowTorchGadget;
    for (QebPtr<BaseGadget>& p : apGadgets) p->SetSimulationID(1);
  }
  static constexpr int kCount = 4;
  QebPtr<BaseGadget> apGadgets[kCount];
};

MeleeRestoreFuzzSet& MeleeRestoreFuzzObjects() {
  static MeleeRestoreFuzzSet* s_pSet = new MeleeRestoreFuzzSet;
  return *s_pSet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  if (uSize == 0) return 0;
  BaseGadget& gadget = *MeleeRestoreFuzzObjects().apGadgets[pData[0] % MeleeRestoreFuzzSet::kCount];
  const std::vector<uint8_t> good = FuzzRestoreOverlay(gadget, pData + 1, uSize - 1);
  // Whatever was restored drives the next ticks, on the ground and in the air.
  GadgetParams params;
  params.m_Input.m_Facing = 1;
  for (int i = 0; i < 4; ++i) {
    params.m_OwnerFlags.m_Bits = (i & 1) != 0 ? 0x101u : 0x110u;
    params.m_Time = static_cast<float>(i) * (1.0f / 60.0f);
    params.ResetOutput();
    gadget.UpdateGadget(params);
    gadget.LogicUpdate(params.m_Time);
  }
  gadget.OnTurnEnding();
  // The next input starts from the object as it was.
  if (gadget.RestoreData(good.data()) != good.size()) std::abort();
  return 0;
}
