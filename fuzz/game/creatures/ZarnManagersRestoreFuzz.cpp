// The creature manager's, tracker's and speech manager's snapshot blocks
// come from replays and peers: any bytes must be refused whole or restored
// into counts, indices, buckets and flags that their next updates can use.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/RestoreOverlay.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/creatures/ZarnTracker.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

struct ZarnManagersRestoreFuzzSet {
  ZarnManagersRestoreFuzzSet() {
    QebAssertCapture capture;
    pZarns = new ZarnMan;
    pZarns->Initialize();  // no match: no creatures, an empty tracker
    pSpeech = new ZarnSpeechMan;
    pSpeech->Initialize();
  }
  QebPtr<ZarnMan> pZarns;
  QebPtr<ZarnSpeechMan> pSpeech;
};

ZarnManagersRestoreFuzzSet& ZarnManagersRestoreFuzzObjects() {
  static ZarnManagersRestoreFuzzSet* s_pSet = new ZarnManagersRestoreFuzzSet;
  return *s_pSet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  ZarnManagersRestoreFuzzSet& set = ZarnManagersRestoreFuzzObjects();
  ZarnTracker& tracker = *set.pZarns->GetTracker();
  std::vector<uint8_t> zarnsGood(set.pZarns->GetDataSize()), trackerGood(tracker.GetDataSize()),
      speechGood(set.pSpeech->GetDataSize());
  set.pZarns->SaveData(zarnsGood.data());
  tracker.SaveData(trackerGood.data());
  set.pSpeech->SaveData(speechGood.data());

  const uint8_t uWhich = uSize > 0 ? pData[0] % 3 : 0;
  const uint8_t* pBlock = uSize > 0 ? pData + 1 : pData;
  const size_t uBlock = uSize > 0 ? uSize - 1 : 0;
  if (uWhich == 0) FuzzRestoreOverlay(*set.pZarns, pBlock, uBlock, ZarnMan::kOwnDataSize);
  if (uWhich == 1) FuzzRestoreOverlay(tracker, pBlock, uBlock, ZarnTracker::kOwnDataSize);
  if (uWhich == 2) FuzzRestoreOverlay(*set.pSpeech, pBlock, uBlock, ZarnSpeechMan::kOwnDataSize);

  // What the restored managers do next must stay in range.
  const int32_t iCurrent = set.pZarns->GetCurrentZarn();
  if (iCurrent < -1 || iCurrent >= ZarnMan::kMaxZarns) std::abort();
  set.pZarns->GetCurrentZarnEntity();
  set.pZarns->FindNextDeadZarn();
  set.pZarns->HasAnyPendingDamage();
  set.pZarns->LogicUpdate(0.0f);
  tracker.LogicUpdate(0.0f);
  if (tracker.GetNumZarns() > ZarnTracker::kMaxZarnsPerRound) std::abort();
  set.pSpeech->OnTurnStart();
  set.pSpeech->LogicUpdate(0.0f);
  set.pSpeech->OnGadgetDeployed();
  set.pSpeech->OnAttackResolved();
  for (int32_t i = 0; i < 49; ++i) set.pSpeech->OnThrownIntoAir(i);
  ZarnSpeechMan::Line line;
  while (set.pSpeech->TakeLine(line)) {
  }

  set.pZarns->RestoreData(zarnsGood.data());
  tracker.RestoreData(trackerGood.data());
  set.pSpeech->RestoreData(speechGood.data());
  return 0;
}
