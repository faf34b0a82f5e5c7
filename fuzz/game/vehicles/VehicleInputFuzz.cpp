// Logical input events reach a driven vehicle from the input feed, replays
// and peers: every 9 input bytes make one event (kind, channel as 32 bits,
// value as 32 bits). Any event must leave the six inputs finite and the
// block valid; channels outside the table are dropped before it is read.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/input/InputSystem.h"
#include "game/vehicles/TankVehicle.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

TankVehicle& VehicleInputFuzzTank() {
  static TankVehicle* s_p = [] {
    for (const char* psz :
         {"ZarnUp", "ZarnDown", "ZarnLeft", "ZarnRight", "ZarnJumpPrimary", "ZarnJumpSecondary"})
      if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
    TankVehicle* p = new TankVehicle;
    p->AddRef();
    p->SetVehicleID(kVehicle_Tank);
    p->SetVehicleIndex(1);
    return p;
  }();
  return *s_p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // dropped channels are reported, not fatal
  TankVehicle& tank = VehicleInputFuzzTank();
  tank.ResetInput();
  for (size_t i = 0; i + 9 <= uSize; i += 9) {
    LogicalGuiInput::Event e;
    // Kinds around the known ones (-2..18) and a few beyond.
    e.m_Kind = static_cast<int32_t>(pData[i] % 24) - 3;
    std::memcpy(&e.m_Channel, pData + i + 1, sizeof(e.m_Channel));
    std::memcpy(&e.m_Value, pData + i + 5, sizeof(e.m_Value));
    tank.HandleInputEvent(e);
    for (int32_t k = 0; k < MobileVehicle::kNumInputs; ++k)
      if (!std::isfinite(tank.GetInputValue(k))) std::abort();
    tank.UpdateDriving(0.0f);
    if (!MobileVehicle::IsValidData(tank.GetMobileData())) std::abort();
  }
  return 0;
}
