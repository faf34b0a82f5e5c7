// Gadget, skip-go, selection and manager blocks come from replays and peers:
// any bytes must be refused whole or restored into counts, indices and
// states that the next updates can use.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/SkipGoGadget.h"
#include "game/gadgets/ZarnSelectGadget.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

struct GadgetRestoreFuzzSet {
  GadgetRestoreFuzzSet() {
    QebAssertCapture capture;
    pSkip = new SkipGoGadget;
    pSelect = new ZarnSelectGadget;
    pHelper = new ZarnSelectHelper;
    pHelper->Initialize();
    pSelect->SetZarnSelectHelper(pHelper.Get());
    pMan = new GadgetMan;
  }
  QebPtr<SkipGoGadget> pSkip;
  QebPtr<ZarnSelectGadget> pSelect;
  QebPtr<ZarnSelectHelper> pHelper;
  QebPtr<GadgetMan> pMan;
};

GadgetRestoreFuzzSet& GadgetRestoreFuzzObjects() {
  static GadgetRestoreFuzzSet* s_pSet = new GadgetRestoreFuzzSet;
  return *s_pSet;
}

// Overlays the input (from an offset) on the object's own data and restores
// it; the whole data must be taken, refused or not.
template <class T>
void GadgetRestoreFuzzInto(T& object, const uint8_t* pData, size_t uSize) {
  std::vector<uint8_t> block(object.GetDataSize());
  object.SaveData(block.data());
  std::memcpy(block.data(), pData, uSize < block.size() ? uSize : block.size());
  if (object.RestoreData(block.data()) != block.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  GadgetRestoreFuzzSet& set = GadgetRestoreFuzzObjects();
  if (uSize == 0) return 0;
  const uint8_t uWhich = pData[0] % 4;
  ++pData;
  --uSize;
  GadgetParams params;
  params.m_OwnerFlags.m_Bits = 1;
  switch (uWhich) {
    case 0:
      GadgetRestoreFuzzInto(*set.pSkip, pData, uSize);
      set.pSkip->UpdateGadget(params);
      set.pSkip->OnPayloadDestroyed(3);
      set.pSkip->OnPayloadCreated(3);
      set.pSkip->GetThreadedRand();
      break;
    case 1:
      GadgetRestoreFuzzInto(*set.pSelect, pData, uSize);
      set.pSelect->UpdateGadget(params);
      break;
    case 2:
      GadgetRestoreFuzzInto(*set.pHelper, pData, uSize);
      set.pHelper->Update();
      set.pHelper->SelectNext();
      break;
    default:
      GadgetRestoreFuzzInto(*set.pMan, pData, uSize);
      set.pMan->UpdateGadget(params);
      set.pMan->GetCurrentStatusText();
      break;
  }
  return 0;
}
