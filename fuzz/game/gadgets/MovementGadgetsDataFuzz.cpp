// The "Gadget" blocks of the movement tools and the girder are data files:
// any text must set up, select and run the girder, jet pack, parachute,
// ninja rope and teleport without a crash, a hang or an unbounded loop (the
// girder's angle steps and sizes, the delays, speeds and rates included).
#include <cstdint>
#include <string>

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

constexpr size_t kMovementDataFuzzMaxText = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // bad keys are reported, not fatal
  if (uSize == 0 || uSize > kMovementDataFuzzMaxText) return 0;
  static const bool s_bRegistered = (gadgettest::RegisterGadgetClasses(), true);
  (void)s_bRegistered;
  const uint8_t uWhich = pData[0] % 5;
  const std::string strText =
      "Equip = { Gadget = { " + std::string(reinterpret_cast<const char*>(pData + 1), uSize - 1) + " } }";
  QebPtr<QebScript::Datum> pDatum =
      QebScript::Datum::Parse("Equip.txt", strText.data(), strText.data() + strText.size());
  if (!pDatum) return 0;
  QebPtr<BaseGadget> pGadget;
  switch (uWhich) {
    case 0:
      pGadget = new GirderGadget;
      break;
    case 1:
      pGadget = new JetPackGadget;
      break;
    case 2:
      pGadget = new ParachuteGadget;
      break;
    case 3:
      pGadget = new NinjaRopeGadget;
      break;
    default:
      pGadget = new TeleportGadget;
      break;
  }
  // A simulation copy: no input links, sounds or effects, the same logic.
  pGadget->SetSimulationID(1);
  pGadget->Initialize();
  pGadget->SetUp(0, pDatum.Get());
  GadgetParams params;
  params.m_OwnerFlags.m_Bits = 0x101;
  params.m_Input.m_Facing = 1;
  params.m_VelY = 10.0f;
  pGadget->Select(&params);
  if (uWhich == 0) {
    // The girder's geometry and placement test over the data's sizes.
    auto* pGirder = static_cast<GirderGadget*>(pGadget.Get());
    pGirder->UpdateGeometry(10.0f, 20.0f);
    pGirder->TestPlacement(10.0f, 20.0f);
  }
  for (int i = 0; i < 8; ++i) {
    params.m_Time = static_cast<float>(i) * (1.0f / 60.0f);
    params.ResetOutput();
    pGadget->SetInputValue(BaseGadget::kInput_Fire, (i & 1) != 0 ? 0.0f : 1.0f);
    pGadget->SetInputValue(BaseGadget::kInput_Up, 1.0f);
    pGadget->UpdateGadget(params);
    params.m_OwnerFlags.m_Bits = 0x100;
  }
  pGadget->IsInUse();
  pGadget->GetStatusText();
  pGadget->Deselect(&params);
  pGadget->OnRemoved();
  return 0;
}
