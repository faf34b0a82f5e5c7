// The drone's block comes from replays and peers like any payload's: the
// bytes overwrite its own block and the missile's behind it. Any bytes must
// be refused whole or leave inputs, flags, the lift count and the carried
// entity's id in range, so that its update never reads outside the physics
// table or lifts it without end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/equipment/DronePayload.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace DroneRestoreFuzzLocal {

DronePayload& Drone() {
  static DronePayload* s_pDrone = [] {
    auto* p = new DronePayload;
    p->AddRef();
    p->Initialize();
    return p;
  }();
  return *s_pDrone;
}

}  // namespace DroneRestoreFuzzLocal

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  DronePayload& drone = DroneRestoreFuzzLocal::Drone();
  std::vector<uint8_t> good(drone.GetDataSize());
  drone.SaveData(good.data());
  std::vector<uint8_t> block = good;
  std::memcpy(block.data(), pData, uSize < block.size() ? uSize : block.size());
  if (drone.RestoreData(block.data()) != block.size()) std::abort();
  std::vector<uint8_t> now(drone.GetDataSize());
  drone.SaveData(now.data());
  if (!DronePayload::IsValidBlock(now.data())) std::abort();
  const DronePayload::DroneBlock& d = drone.GetDroneBlock();
  if (d.m_Carried < -1 || d.m_Lift > DronePayload::kMaxLift || d.m_Parked > 1) std::abort();
  if (!MissilePayload::IsValidBlock(now.data() + DronePayload::kOwnDataSize)) std::abort();
  if (!BasePayload::IsValidBlock(now.data() + DronePayload::kOwnDataSize + MissilePayload::kOwnDataSize))
    std::abort();
  drone.RestoreData(good.data());
  return 0;
}
