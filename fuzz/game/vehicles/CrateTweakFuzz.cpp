// "scripts:/scripts/crates.txt" as any text: the crate manager reads what it
// can, keeps every content id, weight and range within the lists, and its
// drop draws from the lists without reading outside them.
#include <cstdint>
#include <cstdlib>

#include "game/vehicles/CrateContentList.h"
#include "game/vehicles/CrateMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    QebScript::Datum::InitSystem();
  }
  QebAssertCapture capture;  // asserts of bad data are reported, not fatal
  const char* pText = reinterpret_cast<const char*>(data);
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("crates", pText, pText + size);
  QebPtr<CrateMan> pMan = new CrateMan;
  pMan->ApplyTweakData(pTree.Get());
  QebLogicalRandomSeed(static_cast<uint32_t>(size));
  for (int32_t k = 0; k < CrateMan::kNumCrateTypes; ++k) {
    const CrateContentList& list = pMan->GetConfiguredContents(k);
    CrateContentList::ID id = -1;
    uint32_t uAmount = 0;
    list.Pick(id, uAmount);
    if (id < 0 || id >= CrateContentList::kCount) std::abort();
    uint32_t uMin = 0, uMax = 0;
    list.GetAmountRange(id, uMin, uMax);
    if (uMax > uMin && (uAmount < uMin || uAmount >= uMax)) std::abort();
    if (uMax <= uMin && uAmount != uMin) std::abort();
  }
  // Without land or a landscape manager nothing can drop.
  if (pMan->DropCratesForTurn() != 0) std::abort();
  return 0;
}
