// The driven vehicles' blocks (the mobile vehicle's, the tank's, the car's
// byte in front of it, the helicopter's and its hover part's, the static
// guns' take-over count, the sniper's sway and the static part's state) come from replays, peers and
// checkpoints: the first input byte picks the kind, the rest overwrites the start of its saved data. Any
// bytes must be refused whole or give inputs, jump states, facings and a tilt state that the next drive steps
// can use.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/RestoreOverlay.h"
#include "game/vehicles/BrumballCarVehicle.h"
#include "game/vehicles/HelicopterVehicle.h"
#include "game/vehicles/HoverVehiclePart.h"
#include "game/vehicles/StaticGun.h"
#include "game/vehicles/StaticVehiclePart.h"
#include "game/vehicles/TankVehicle.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

template <class T>
T& DrivenRestoreFuzzVehicle(int32_t iKind, int32_t iIndex) {
  static T* s_p = [&] {
    T* p = new T;
    p->AddRef();
    p->SetVehicleID(iKind);
    p->SetVehicleIndex(iIndex);
    return p;
  }();
  return *s_p;
}

void DrivenRestoreFuzzCheck(MobileVehicle& vehicle) {
  if (!MobileVehicle::IsValidData(vehicle.GetMobileData())) std::abort();
  // The drive step on what was restored: a vehicle without parts drives
  // nothing, but reads every input and state of the block.
  vehicle.UpdateDriving(0.0f);
  for (int32_t i = 0; i < MobileVehicle::kNumInputs; ++i)
    if (!std::isfinite(vehicle.GetInputValue(i))) std::abort();
  if (!MobileVehicle::IsValidData(vehicle.GetMobileData())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  if (uSize == 0) return 0;
  switch (pData[0] % 7) {
    case 5: {
      StaticSniper& v = DrivenRestoreFuzzVehicle<StaticSniper>(kVehicle_StaticSniper, 42);
      const std::vector<uint8_t> good = FuzzRestoreOverlay(v, pData + 1, uSize - 1);
      if (v.GetTakeOverCount() < 0 || v.GetTakeOverCount() > StaticGun::kTakeOverUpdates + 1) std::abort();
      (void)v.StepSway(1.0f);
      (void)v.UpdateFiringFlash(1.0f);
      if (v.RestoreData(good.data()) != good.size()) std::abort();
      break;
    }
    case 6: {
      static StaticVehiclePart* s_pStatic = [] {
        auto* p = new StaticVehiclePart;
        p->AddRef();
        return p;
      }();
      const std::vector<uint8_t> good = FuzzRestoreOverlay(*s_pStatic, pData + 1, uSize - 1);
      if (s_pStatic->GetStaticState() < 0 ||
          s_pStatic->GetStaticState() >= StaticVehiclePart::kStaticState_Max)
        std::abort();
      if (s_pStatic->RestoreData(good.data()) != good.size()) std::abort();
      break;
    }
    case 3: {
      HelicopterVehicle& v = DrivenRestoreFuzzVehicle<HelicopterVehicle>(kVehicle_Helicopter, 7);
      const std::vector<uint8_t> good = FuzzRestoreOverlay(v, pData + 1, uSize - 1);
      if (!HelicopterVehicle::IsValidData(v.GetHeliData())) std::abort();
      DrivenRestoreFuzzCheck(v);
      (void)v.GetEngineSoundParamValue();
      if (v.RestoreData(good.data()) != good.size()) std::abort();
      break;
    }
    case 4: {
      static HoverVehiclePart* s_pPart = [] {
        auto* p = new HoverVehiclePart;
        p->AddRef();
        return p;
      }();
      const std::vector<uint8_t> good = FuzzRestoreOverlay(*s_pPart, pData + 1, uSize - 1);
      if (!HoverVehiclePart::IsValidData(s_pPart->GetHoverData())) std::abort();
      (void)s_pPart->GetStateName();
      if (s_pPart->RestoreData(good.data()) != good.size()) std::abort();
      break;
    }
    case 0: {
      MobileVehicle& v = DrivenRestoreFuzzVehicle<MobileVehicle>(kVehicle_Helicopter, 6);
      const std::vector<uint8_t> good = FuzzRestoreOverlay(v, pData + 1, uSize - 1);
      DrivenRestoreFuzzCheck(v);
      if (v.RestoreData(good.data()) != good.size()) std::abort();
      break;
    }
    case 1: {
      TankVehicle& v = DrivenRestoreFuzzVehicle<TankVehicle>(kVehicle_Tank, 0);
      const std::vector<uint8_t> good = FuzzRestoreOverlay(v, pData + 1, uSize - 1);
      if (!TankVehicle::IsValidData(v.GetTankData())) std::abort();
      DrivenRestoreFuzzCheck(v);
      if (v.RestoreData(good.data()) != good.size()) std::abort();
      break;
    }
    default: {
      BrumballCarVehicle& v = DrivenRestoreFuzzVehicle<BrumballCarVehicle>(kVehicle_BrumballCar, 48);
      const std::vector<uint8_t> good = FuzzRestoreOverlay(v, pData + 1, uSize - 1);
      if (!TankVehicle::IsValidData(v.GetTankData())) std::abort();
      DrivenRestoreFuzzCheck(v);
      if (v.RestoreData(good.data()) != good.size()) std::abort();
      break;
    }
  }
  return 0;
}
