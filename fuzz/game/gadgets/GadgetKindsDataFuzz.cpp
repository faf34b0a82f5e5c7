// The "Gadget" blocks of the launchers, tosses, melee and hit-scan gadgets
// are data files: any text must set up, select and run the gadgets without a
// crash, a hang or an unbounded allocation (bullet times, the multi-toss
// payloads and velocities, offsets and sizes included).
#include <cstdint>
#include <string>

#include "game/gadgets/DirectFireGadget.h"
#include "game/gadgets/MagnetTossGadget.h"
#include "game/gadgets/MultiTossGadget.h"
#include "game/gadgets/ProjectileGadget.h"
#include "game/gadgets/PunchGadget.h"
#include "game/gadgets/TimedDirectFireGadget.h"
#include "game/gadgets/TossGadget.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

constexpr size_t kGadgetKindsDataFuzzMaxText = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // bad keys are reported, not fatal
  if (uSize == 0 || uSize > kGadgetKindsDataFuzzMaxText) return 0;
  const uint8_t uWhich = pData[0] % 7;
  const std::string strText =
      "Equip = { Gadget = { " + std::string(reinterpret_cast<const char*>(pData + 1), uSize - 1) + " } }";
  QebPtr<QebScript::Datum> pDatum = QebScript::Datum::Parse("Equip.txt", strText.data(), strText.data() + strText.size());
  if (!pDatum) return 0;
  QebPtr<BaseGadget> pGadget;
  switch (uWhich) {
    case 0: pGadget = new ProjectileGadget; break;
    case 1: pGadget = new TossGadget; break;
    case 2: pGadget = new MagnetTossGadget; break;
    case 3: pGadget = new MultiTossGadget; break;
    case 4: pGadget = new PunchGadget; break;
    case 5: pGadget = new DirectFireGadget; break;
    default: pGadget = new TimedDirectFireGadget; break;
  }
  // A simulation copy: no input links, sounds or effects, the same logic.
  pGadget->SetSimulationID(1);
  pGadget->SetUp(0, pDatum.Get());
  GadgetParams params;
  params.m_OwnerFlags.m_Bits = 0x101;
  params.m_Input.m_Facing = 1;
  pGadget->Select(&params);
  for (int i = 0; i < 8; ++i) {
    params.m_Time = static_cast<float>(i) * (1.0f / 60.0f);
    params.ResetOutput();
    pGadget->SetInputValue(BaseGadget::kInput_Fire, (i & 1) != 0 ? 0.0f : 1.0f);
    pGadget->UpdateGadget(params);
  }
  pGadget->GetShotsRemaining();
  pGadget->Deselect(&params);
  return 0;
}
