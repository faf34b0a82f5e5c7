// The mech's and its part's blocks come from replays, peers and
// checkpoints: any bytes must be refused whole or give flags, a footstep
// clock, a glide state and a land-angle timer that the next updates can
// use. The first input byte chooses the block (even: the mech's, odd: its
// part's); the rest overwrites its start.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/RestoreOverlay.h"
#include "game/vehicles/MechVehicle.h"
#include "game/vehicles/MechVehiclePart.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

MechVehicle& MechRestoreFuzzVehicle() {
  static MechVehicle* s_p = [] {
    MechVehicle* p = new MechVehicle;
    p->AddRef();
    p->SetVehicleID(kVehicle_Mech);
    p->SetVehicleIndex(12);
    return p;
  }();
  return *s_p;
}

MechVehiclePart& MechRestoreFuzzPart() {
  static MechVehiclePart* s_p = [] {
    MechVehiclePart* p = new MechVehiclePart;
    p->AddRef();
    return p;
  }();
  return *s_p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  if (uSize == 0) return 0;
  if ((pData[0] & 1u) == 0) {
    MechVehicle& mech = MechRestoreFuzzVehicle();
    const std::vector<uint8_t> good = FuzzRestoreOverlay(mech, pData + 1, uSize - 1, MechVehicle::kOwnDataSize + 64);
    if (!MechVehicle::IsValidData(mech.GetMechData())) std::abort();
    // The clocks and flags the restored block drives.
    for (int i = 0; i < 3; ++i) {
      (void)mech.StepFootsteps(true, 1.0f, 1.0f);
      (void)mech.StepSlamSounds(i + 1);
    }
    (void)mech.IsSlamming();
    if (mech.RestoreData(good.data()) != good.size()) std::abort();
  } else {
    MechVehiclePart& part = MechRestoreFuzzPart();
    const std::vector<uint8_t> good = FuzzRestoreOverlay(part, pData + 1, uSize - 1);
    if (!MechVehiclePart::IsValidData(part.GetMechPartData())) std::abort();
    if (!WalkingVehiclePart::IsValidData(part.GetWalkerData())) std::abort();
    (void)part.GetStateName();
    if (part.RestoreData(good.data()) != good.size()) std::abort();
  }
  return 0;
}
