// Logical input events (from the local GUI and from network frames, whose
// channels run up to 126) into a gadget, the skip-go gadget, the creature
// selection and the fuse, aim and target helpers: any event must be dropped or recorded without reading past a
// channel table.
#include <cstdint>
#include <cstring>

#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/FuseTimeHelper.h"
#include "game/gadgets/GadgetParams.h"
#include "game/gadgets/SkipGoGadget.h"
#include "game/gadgets/TargetHelper.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/gadgets/GadgetClassList.h"

namespace {

struct GadgetInputFuzzSet {
  GadgetInputFuzzSet() {
    QebAssertCapture capture;
    gadgettest::AddGadgetChannels();
    pSkip = new SkipGoGadget;
    pHelper = new ZarnSelectHelper;
    pFuse = new FuseTimeHelper;
    pAim = new AimAngleHelper;
    pTarget = new TargetHelper;
  }
  QebPtr<SkipGoGadget> pSkip;
  QebPtr<ZarnSelectHelper> pHelper;
  QebPtr<FuseTimeHelper> pFuse;
  QebPtr<AimAngleHelper> pAim;
  QebPtr<TargetHelper> pTarget;
};

GadgetInputFuzzSet& GadgetInputFuzzObjects() {
  static GadgetInputFuzzSet* s_pSet = new GadgetInputFuzzSet;
  return *s_pSet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // bad channels are reported, not fatal
  GadgetInputFuzzSet& set = GadgetInputFuzzObjects();
  // Each event: kind, channel (one byte each, signed), value (4 bytes).
  for (size_t i = 0; i + 6 <= uSize; i += 6) {
    LogicalGuiInput::Event e;
    e.m_Kind = static_cast<int8_t>(pData[i]);
    e.m_Channel = static_cast<int8_t>(pData[i + 1]);
    std::memcpy(&e.m_Value, pData + i + 2, 4);
    set.pSkip->BaseGadget::OnGuiInput(e);
    set.pSkip->OnGuiInput(e);
    set.pHelper->OnGuiInput(e);
    set.pFuse->OnGuiInput(e);
    set.pAim->OnGuiInput(e);
    set.pTarget->OnGuiInput(e);
    for (int32_t k = -1; k <= BaseGadget::kNumInputs; ++k) set.pSkip->GetInputState(k);
  }
  // The helpers act on what the events left.
  set.pFuse->Update();
  GadgetParams params;
  params.m_OwnerFlags.Set(15, true);
  set.pAim->ProcessAimInput(params);
  return 0;
}
