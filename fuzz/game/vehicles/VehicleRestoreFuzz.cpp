// A vehicle's and a vehicle part's blocks come from replays, peers and
// checkpoints: any bytes must be refused whole or give an occupant, kind,
// pool index, facing, damage level, explosion table, animation channels
// (clip -1 or an index, finite times, no negative length) and effect
// handles (the effects manager's range, counts that match) that the
// vehicle's queries and its graphical update can use. The first input byte chooses the block (even: the
// vehicle's, odd: the part's); the rest overwrites its start.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/RestoreOverlay.h"
#include "game/effects/EffectsMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleKinds.h"
#include "game/vehicles/VehiclePart.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

TankVehicle& VehicleRestoreFuzzVehicle() {
  static TankVehicle* s_p = [] {
    TankVehicle* p = new TankVehicle;
    p->AddRef();
    p->SetVehicleID(kVehicle_Tank);
    p->SetVehicleIndex(3);
    return p;
  }();
  return *s_p;
}

VehiclePart& VehicleRestoreFuzzPart() {
  static VehiclePart* s_p = [] {
    VehiclePart* p = new VehiclePart;
    p->AddRef();
    return p;
  }();
  return *s_p;
}

void VehicleRestoreFuzzCheck(const BaseVehicle::Data& d) {
  if (d.m_Occupant < -1 || d.m_Occupant >= BaseVehicle::kMaxZarnsPerRound) std::abort();
  if (d.m_VehicleID < kVehicle_None || d.m_VehicleID > kVehicleTypeCount) std::abort();
  if (d.m_VehicleIndex < -1 || d.m_VehicleIndex >= BaseVehicle::kMaxVehiclesCreated) std::abort();
  if (d.m_MeshIndex < 0 || d.m_MeshIndex >= BaseVehicle::kMeshCount) std::abort();
  if (d.m_Facing < BaseVehicle::kFacing_Left || d.m_Facing > BaseVehicle::kFacing_None) std::abort();
  for (float w : d.m_ExplosionWeights)
    if (!std::isfinite(w) || w < 0.0f) std::abort();
  if (!d.m_HitHistory.IsValid()) std::abort();
  for (const BaseVehicle::AnimChannel& c : d.m_Channels) {
    if (c.m_Anim < -1 || !std::isfinite(c.m_Time) || !std::isfinite(c.m_Weight) || !std::isfinite(c.m_Speed))
      std::abort();
    if (!(c.m_Duration >= 0.0f)) std::abort();
  }
  const auto checkState = [](const BaseVehicle::EffectSlotState& state) {
    int32_t iLive = 0;
    for (const int32_t h : state.m_Handles) {
      if (h < -1 || h >= EffectsMan::kMaxEffects) std::abort();
      iLive += h != -1 ? 1 : 0;
    }
    if (iLive != state.m_Live || state.m_Waiting < 0 || state.m_Waiting > BaseVehicle::kMaxSlotEffects) std::abort();
  };
  for (const BaseVehicle::EffectSlotState& slot : d.m_EffectSlots) checkState(slot);
  for (const auto& mesh : d.m_MeshParticles)
    for (const BaseVehicle::EffectSlotState& state : mesh) checkState(state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  if (uSize == 0) return 0;
  if ((pData[0] & 1u) == 0) {
    TankVehicle& vehicle = VehicleRestoreFuzzVehicle();
    const std::vector<uint8_t> good = FuzzRestoreOverlay(vehicle, pData + 1, uSize - 1);
    VehicleRestoreFuzzCheck(vehicle.GetVehicleData());
    // The queries that index with the block's values.
    (void)vehicle.GetName();
    (void)vehicle.IsOutOfPlay();
    (void)vehicle.GetHealthFactor(vehicle.GetMeshIndex());
    (void)vehicle.GetMeshParticleState(vehicle.GetMeshIndex(), 0);
    vehicle.GraphicalUpdate(0.0f);
    vehicle.RestoreData(good.data());
  } else {
    VehiclePart& part = VehicleRestoreFuzzPart();
    const std::vector<uint8_t> good = FuzzRestoreOverlay(part, pData + 1, uSize - 1);
    if (!VehiclePart::IsValidData(part.GetPartData())) std::abort();
    part.RestoreData(good.data());
  }
  return 0;
}
