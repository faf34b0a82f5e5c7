// A creature's snapshot block comes from replays and peers: any bytes must be
// refused whole or restored into states, indices and counts the creature can
// use.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/game/creatures/ZarnFuzzSupport.h"
#include "fuzz/support/RestoreOverlay.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

Zarn& ZarnRestoreFuzzCreature() {
  static Zarn* s_pZarn = ZarnFuzzMakeCreature();
  return *s_pZarn;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  Zarn& z = ZarnRestoreFuzzCreature();
  const std::vector<uint8_t> good = FuzzRestoreOverlay(z, pData, uSize, Zarn::kOwnDataSize);
  if (!Zarn::IsValidData(z.GetZarnData())) std::abort();
  // What a restored creature does next must stay in range.
  z.GetDebugDescription();
  z.GetName();
  z.LogicUpdate(0.0f);
  z.JobStep(0.0f);
  z.GetThreadedRand();
  z.RestoreData(good.data());
  return 0;
}
