// The "Gadget" blocks of the strikes and the homing launcher are data files:
// any text must set up, select and run them without a crash, a hang or an
// unbounded allocation (bomb counts and payload names, meteor counts and
// delays, beam sizes, bullet counts and the strike heights included).
#include <cstdint>
#include <string>

#include "game/gadgets/BombDropGadget.h"
#include "game/gadgets/BulletStrikeGadget.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/HomingGadget.h"
#include "game/gadgets/LaserStrikeGadget.h"
#include "game/gadgets/RandomStrikeGadget.h"
#include "game/gadgets/TargetHelper.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/gadgets/GadgetClassList.h"

namespace {

constexpr size_t kStrikeDataFuzzMaxText = 64 * 1024;

// An AI simulation's manager: its gadgets and helpers run the same logic
// without input links, meshes, sounds or effects.
GadgetMan& StrikeDataFuzzManager() {
  static GadgetMan* s_pMan = [] {
    QebAssertCapture capture;
    gadgettest::RegisterGadgetClasses();
    auto* pMan = new GadgetMan;
    pMan->AddRef();
    pMan->SetSimulationID(1);
    pMan->Initialize();
    return pMan;
  }();
  return *s_pMan;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // bad keys are reported, not fatal
  if (uSize == 0 || uSize > kStrikeDataFuzzMaxText) return 0;
  static const int32_t kKinds[5] = {GadgetMan::kGadget_BombDrop, GadgetMan::kGadget_Homing,
                                    GadgetMan::kGadget_RandomStrike, GadgetMan::kGadget_LaserStrike,
                                    GadgetMan::kGadget_BulletStrike};
  GadgetMan& man = StrikeDataFuzzManager();
  BaseGadget* pGadget = man.GetGadget(kKinds[pData[0] % 5]);
  if (pGadget == nullptr) return 0;
  const std::string strText =
      "Equip = { Gadget = { " + std::string(reinterpret_cast<const char*>(pData + 1), uSize - 1) + " } }";
  QebPtr<QebScript::Datum> pDatum = QebScript::Datum::Parse("Equip.txt", strText.data(), strText.data() + strText.size());
  if (!pDatum) return 0;
  pGadget->SetUp(20, pDatum.Get());
  GadgetParams params;
  params.m_OwnerFlags.m_Bits = 0x101;
  params.m_Input.m_Facing = 1;
  pGadget->Select(&params);
  if (auto* pRandom = pGadget->GetClass()->IsKindOf(&RandomStrikeGadget::c_class)
                          ? static_cast<RandomStrikeGadget*>(pGadget)
                          : nullptr)
    pRandom->Advance(0.0f);
  TargetHelper* pHelper = man.GetTargetHelper();
  for (int i = 0; i < 40; ++i) {
    params.m_Time = static_cast<float>(i) * (1.0f / 60.0f);
    params.ResetOutput();
    pGadget->SetInputValue(BaseGadget::kInput_Fire, (i & 1) != 0 ? 0.0f : 1.0f);
    pHelper->SetInputValue(TargetHelper::kInput_Select, (i & 1) != 0 ? 0.0f : 1.0f);
    pGadget->UpdateGadget(params);
    pGadget->LogicUpdate(params.m_Time);
  }
  pGadget->Deselect(&params);
  return 0;
}
