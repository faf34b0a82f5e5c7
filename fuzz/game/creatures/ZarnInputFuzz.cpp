// Logical input events reach the current creature from the input tree (and,
// in network games, from peers): any kind, any channel and any value, NaN
// and huge ones included, must leave the creature's block in range and its
// walk and jump bounded. The first byte picks the legacy weapon the creature
// holds (any legacy index), so that fire presses and releases run its firing
// sequences.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/game/creatures/ZarnFuzzSupport.h"
#include "game/input/InputSystem.h"

namespace {

Zarn& ZarnInputFuzzCreature() {
  static Zarn* s_pZarn = [] {
    for (const char* psz : {"ZarnLeft", "ZarnRight", "ZarnJumpPrimary", "ZarnJumpSecondary", "ZarnUp", "ZarnDown",
                            "ZarnFireWeapon", "ZarnEnterExitVehicle"})
      if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
    LegacyWeaponData::GetInstance()->Initialize();
    Zarn* p = ZarnFuzzMakeCreature();
    p->SetCurrent(true);
    return p;
  }();
  return *s_pZarn;
}

}  // namespace

// Each event is 9 bytes: kind (int8), channel (int32), value (float).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // bad channels are reported, not fatal
  Zarn& z = ZarnInputFuzzCreature();
  const CollisionVec2 start = z.GetLegacyPosition();
  float fTime = 0.0f;
  if (uSize > 0) {
    z.SelectLegacyWeapon(static_cast<int32_t>(pData[0] % LegacyWeaponData::kNumTypes));
    ++pData;
    --uSize;
  }
  for (size_t i = 0; i + 9 <= uSize && i < 9 * 256; i += 9) {
    LogicalGuiInput::Event e;
    e.m_Kind = static_cast<int8_t>(pData[i]);
    std::memcpy(&e.m_Channel, pData + i + 1, 4);
    std::memcpy(&e.m_Value, pData + i + 5, 4);
    z.HandleInputMessage(e);
    z.ProcessInput();
    z.JobStep(fTime);
    // The state the job asked for, as the next logic update carries it out.
    if (z.GetPendingState() != ZarnState_MAX) z.SetState(z.GetPendingState());
    fTime += 1.0f / 60.0f;
    if (!Zarn::IsValidData(z.GetZarnData())) std::abort();
  }
  // The creature is put back for the next input.
  z.SetLegacyPositionXY(start.x, start.y);
  z.SetVelocityXY(0.0f, 0.0f);
  z.SetState(ZarnState_Standing);
  z.DropLegacyWeapon();
  LogicalGuiInput::Event reset;
  reset.m_Kind = -2;
  z.HandleInputMessage(reset);
  return 0;
}
