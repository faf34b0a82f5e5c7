// The girder, jet pack, parachute, ninja rope and teleport blocks come from
// replays and peers: any bytes must be refused whole or restored into
// states, counts and indices that the next updates can use.
#include <cstdint>
#include <cstring>

#include "fuzz/support/RestoreOverlay.h"
#include "game/gadgets/GirderGadget.h"
#include "game/gadgets/JetPackGadget.h"
#include "game/gadgets/NinjaRopeGadget.h"
#include "game/gadgets/ParachuteGadget.h"
#include "game/gadgets/TeleportGadget.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/gadgets/GadgetClassList.h"

namespace {

struct MovementRestoreFuzzSet {
  MovementRestoreFuzzSet() {
    QebAssertCapture capture;
    gadgettest::RegisterGadgetClasses();
    static const char kText[] =
        "Equip = { Gadget = { Type = \"Normal\"; Height = 5.0; Width = 60.0; AltWidth = 30.0; Angles = 4; "
        "MaxJetpackSpeed = 4.0; FuelDecayRate = 10.0; GravityScale = 2.0; Falls = true; RiseSpeed = 1.0; } }";
    pDatum = QebScript::Datum::Parse("Equip.txt", kText, kText + sizeof(kText) - 1);
    apGadgets[0] = new GirderGadget;
    apGadgets[1] = new JetPackGadget;
    apGadgets[2] = new ParachuteGadget;
    apGadgets[3] = new NinjaRopeGadget;
    apGadgets[4] = new TeleportGadget;
    GadgetParams params;
    for (QebPtr<BaseGadget>& p : apGadgets) {
      p->SetSimulationID(1);
      p->Initialize();
      p->SetUp(0, pDatum.Get());
      p->Select(&params);
    }
  }
  QebPtr<QebScript::Datum> pDatum;
  QebPtr<BaseGadget> apGadgets[5];
};

MovementRestoreFuzzSet& MovementRestoreFuzzObjects() {
  static MovementRestoreFuzzSet* s_pSet = new MovementRestoreFuzzSet;
  return *s_pSet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  MovementRestoreFuzzSet& set = MovementRestoreFuzzObjects();
  if (uSize == 0) return 0;
  BaseGadget& gadget = *set.apGadgets[pData[0] % 5];
  const std::vector<uint8_t> good = FuzzRestoreOverlay(gadget, pData + 1, uSize - 1);
  GadgetParams params;
  for (int i = 0; i < 4; ++i) {
    params.m_OwnerFlags.m_Bits = i < 2 ? 0x101u : 0x300u;
    params.m_Time = static_cast<float>(i) * (1.0f / 60.0f);
    params.ResetOutput();
    gadget.UpdateGadget(params);
  }
  gadget.IsInUse();
  gadget.GetStatusText();
  // Back to the good block for the next input.
  if (gadget.RestoreData(good.data()) != good.size()) std::abort();
  return 0;
}
