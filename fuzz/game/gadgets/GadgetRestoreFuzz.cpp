// Gadget, skip-go, selection, helper and manager blocks come from replays and peers:
// any bytes must be refused whole or restored into counts, indices and
// states that the next updates can use.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/RestoreOverlay.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/FuseTimeHelper.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/SkipGoGadget.h"
#include "game/gadgets/TargetHelper.h"
#include "game/gadgets/ZarnSelectGadget.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// One set of objects serves every input, so whatever state a run leaves in them is what the next
// run starts from.
struct GadgetRestoreFuzzSet {
  GadgetRestoreFuzzSet() {
    QebAssertCapture capture;
    pSkip = new SkipGoGadget;
    pSelect = new ZarnSelectGadget;
    pHelper = new ZarnSelectHelper;
    pHelper->Initialize();
    // The gadget and the helper case share this one helper, so a block restored into the helper
    // for one input also affects later runs of the gadget.
    pSelect->SetZarnSelectHelper(pHelper.Get());
    pMan = new GadgetMan;
    pFuse = new FuseTimeHelper;
    // The simulation ID goes in ahead of Initialize, so the helper is already a simulation copy
    // when it is set up.
    pFuse->SetSimulationID(1);
    pFuse->Initialize();
    pAim = new AimAngleHelper;
    pAim->SetSimulationID(1);
    pAim->Initialize();
    pTarget = new TargetHelper;
    pTarget->SetSimulationID(1);
    pTarget->Initialize();
  }
  QebPtr<SkipGoGadget> pSkip;
  QebPtr<ZarnSelectGadget> pSelect;
  QebPtr<ZarnSelectHelper> pHelper;
  QebPtr<GadgetMan> pMan;
  QebPtr<FuseTimeHelper> pFuse;
  QebPtr<AimAngleHelper> pAim;
  QebPtr<TargetHelper> pTarget;
};

// The helpers' logic after a restore: every answer must stay in range.
class GadgetRestoreFuzzCallback : public TargetHelperCallback {
 public:
  // Splits the world at zero so that both answers can occur: 5.0 is accepted, while 0.0, negatives
  // and NaN are refused.
  bool IsValidTarget(float fX, float /*fY*/) override { return fX > 0.0f; }
};

GadgetRestoreFuzzSet& GadgetRestoreFuzzObjects() {
  // Built on the first call and never freed, so the references handed out stay valid for the whole
  // process.
  static GadgetRestoreFuzzSet* s_pSet = new GadgetRestoreFuzzSet;
  return *s_pSet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  GadgetRestoreFuzzSet& set = GadgetRestoreFuzzObjects();
  if (uSize == 0) return 0;
  // The first byte picks the object and the rest is its block, which may be empty. A byte of 10
  // gives 3, which has no case of its own and falls to the manager under default.
  const uint8_t uWhich = pData[0] % 7;
  ++pData;
  --uSize;
  GadgetParams params;
  params.m_OwnerFlags.m_Bits = 1;
  switch (uWhich) {
    case 0:
      FuzzRestoreOverlay(*set.pSkip, pData, uSize);
      set.pSkip->UpdateGadget(params);
      // Destroying comes before creating so that it meets the restored state directly, not a count
      // that a creation has just changed.
      set.pSkip->OnPayloadDestroyed(3);
      set.pSkip->OnPayloadCreated(3);
      set.pSkip->GetThreadedRand();
      break;
    case 1:
      FuzzRestoreOverlay(*set.pSelect, pData, uSize);
      set.pSelect->UpdateGadget(params);
      break;
    case 2:
      FuzzRestoreOverlay(*set.pHelper, pData, uSize);
      set.pHelper->Update();
      set.pHelper->SelectNext();
      break;
    case 4:
      FuzzRestoreOverlay(*set.pFuse, pData, uSize);
      set.pFuse->Update();
      set.pFuse->GetFuseTime();
      set.pFuse->SelectNearestFuseTime(2.5f);
      break;
    case 5: {
      FuzzRestoreOverlay(*set.pAim, pData, uSize);
      // Added to the owner bit set above, and in place before the aim input is processed.
      params.m_OwnerFlags.Set(15, true);
      set.pAim->SetInputValue(0, 1.0f);
      set.pAim->ProcessAimInput(params);
      const char* pszAnim = nullptr;
      float fFraction = 0.0f;
      set.pAim->GetAimAnimation(pszAnim, fFraction);
      set.pAim->AddAimAngle(0, 30.0f);
      break;
    }
    case 6: {
      FuzzRestoreOverlay(*set.pTarget, pData, uSize);
      // The callback dies at the end of this case but the helper lives on, so EndTargeting has to
      // stay the last call on it.
      GadgetRestoreFuzzCallback callback;
      set.pTarget->RestartTargeting();
      set.pTarget->StartTargeting(&callback, false, false);
      set.pTarget->UpdateTargeting();
      // The first update runs without a new select input, the second with it pressed, so both
      // paths start from the restored state.
      set.pTarget->SetInputValue(TargetHelper::kInput_Select, 1.0f);
      set.pTarget->UpdateTargeting();
      set.pTarget->EndTargeting();
      break;
    }
    default:
      FuzzRestoreOverlay(*set.pMan, pData, uSize);
      set.pMan->UpdateGadget(params);
      set.pMan->GetCurrentStatusText();
      break;
  }
  return 0;
}
