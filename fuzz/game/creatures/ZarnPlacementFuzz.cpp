// The placer takes each creature's match set-up as it comes: any placement
// mode, any position (NaN and huge values included) and any health, one
// creature after another on the shared physics world, by the static
// placement and by the teleport's automatic placement (the landscape search
// finds nothing here, so the random method with its hole blasting runs).
// Every call must end, and a creature is either placed or left waiting.
#include <cstdint>
#include <cstring>

#include "fuzz/game/creatures/ZarnFuzzSupport.h"
#include "game/creatures/BaseZarnPlacerLogic.h"
#include "game/match/BaseTurnStats.h"
#include "qeb/xmath/XVector2.h"

namespace {

struct ZarnPlacementFuzzSet {
  ZarnPlacementFuzzSet() {
    QebAssertCapture capture;
    pZarn = ZarnFuzzMakeCreature();
    pStats = new BaseTurnStats;
    pStats->AddRef();
    pPlacer = new BaseZarnPlacerLogic;
    pPlacer->AddRef();
  }
  Zarn* pZarn;
  BaseTurnStats* pStats;
  BaseZarnPlacerLogic* pPlacer;
};

ZarnPlacementFuzzSet& ZarnPlacementFuzzObjects() {
  static ZarnPlacementFuzzSet* s_pSet = new ZarnPlacementFuzzSet;
  return *s_pSet;
}

}  // namespace

// Each record is 13 bytes: mode (uint8; bit 7 says a creature before could
// not be placed), x, y (float) and health (int32).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals and bad set-ups are reported, not fatal
  ZarnPlacementFuzzSet& set = ZarnPlacementFuzzObjects();
  Zarn& z = *set.pZarn;
  for (size_t i = 0; i + 13 <= uSize && i < 13 * 16; i += 13) {
    float x = 0.0f, y = 0.0f;
    int32_t iHealth = 0;
    std::memcpy(&x, pData + i + 1, 4);
    std::memcpy(&y, pData + i + 5, 4);
    std::memcpy(&iHealth, pData + i + 9, 4);
    z.Resume();
    z.SetUp(0, 0, 0, 200.0f, 0.0f);
    z.SetHealth(iHealth);
    bool bStopped = (pData[i] & 0x80) != 0;
    const uint32_t uMode = pData[i] & 0x7F;
    set.pPlacer->PlaceStatic(z, uMode, XVector2f{x, y}, bStopped);
    if (uMode == BaseZarnPlacerLogic::kMode_Teleport) {
      CollisionVec2 spot{0.0f, 0.0f};
      set.pPlacer->PlaceZarn(z, true, false, spot);
    }
  }
  return 0;
}
