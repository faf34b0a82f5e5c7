// A vehicle's and a vehicle part's blocks come from replays, peers and
// checkpoints: any bytes must be refused whole or give an occupant, kind,
// pool index, facing, damage level and explosion table that the vehicle's
// queries can use. The first input byte chooses the block (even: the
// vehicle's, odd: the part's); the rest overwrites its start.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/RestoreOverlay.h"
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
    vehicle.RestoreData(good.data());
  } else {
    VehiclePart& part = VehicleRestoreFuzzPart();
    const std::vector<uint8_t> good = FuzzRestoreOverlay(part, pData + 1, uSize - 1);
    if (!VehiclePart::IsValidData(part.GetPartData())) std::abort();
    part.RestoreData(good.data());
  }
  return 0;
}
