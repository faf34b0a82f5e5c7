// The vehicle's camera interest: its activity's level and lock by what the
// vehicle does this tick, and the settle watch.
#include <cstdlib>

#include "game/app/GameOptions.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/GadgetMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehiclePart.h"
#include "qeb/xbase/QebAssert.h"

namespace BaseVehicleCameraLocal {
constexpr const char* kLevelKeys[BaseVehicle::kCameraLevelCount] = {
    "VehicleCurrentMoving", "VehicleNotCurrentMoving", "VehicleDeployingGadget", "VehicleRetreat",
    "VehicleRetreatMoving", "VehicleDying",            "VehicleDrowning"};
// The level a gadget's use is watched at when it asks for no use interest.
constexpr int32_t kPlainUseLevel = Interest::kInterest_NotInteresting;
constexpr int32_t kAimingLevel = Interest::kInterest_ZarnAiming;
// Request bit 21 of the gadget parameters: the gadget's camera interest.
constexpr int32_t kRequest_CameraInterest = 21;
}  // namespace BaseVehicleCameraLocal

void BaseVehicle::ReadCameraLevels() {
  // Integers of the interest scale; an option that is missing or outside it
  // leaves the vehicle at no interest.
  for (int32_t i = 0; i < kCameraLevelCount; ++i) {
    int32_t iLevel = Interest::kInterest_None;
    if (GameOptions::GetInt(BaseVehicleCameraLocal::kLevelKeys[i], iLevel) != S_OK || iLevel < 0 ||
        iLevel >= Interest::kInterest_Max)
      iLevel = Interest::kInterest_None;
    m_CameraLevels[i] = iLevel;
  }
}

void BaseVehicle::UpdateCameraInterest() {
  using namespace BaseVehicleCameraLocal;
  const bool bWatched = GetFlag(kFlag_Watched) && !GetFlag(kFlag_SettledAfterWatch);
  const bool bWeapon = GetFlag(kFlag_WeaponActive);
  VehiclePart* pPrimary = GetNumParts() > 0 ? GetPrimaryPartConst() : nullptr;
  bool bWanted = false;
  int32_t iLevel = Interest::kInterest_None;
  if (IsDeathScheduled()) {
    bWanted = true;
    iLevel = m_CameraLevels[kCamera_Dying];
  } else if (IsSinking()) {
    bWanted = false;
  } else if (IsFiring()) {
    bWanted = true;
    iLevel = m_CameraLevels[kCamera_CurrentMoving];
  } else if (const bool bGround = pPrimary != nullptr && pPrimary->IsOnGround(false); !IsSettled() || !bGround) {
    if (HasOccupantZarn()) {
      bWanted = (bWeapon && !GetFlag(kFlag_SettledAfterWatch)) || bWatched || !bGround;
      iLevel = m_CameraLevels[bWeapon ? kCamera_CurrentMoving : kCamera_NotCurrentMoving];
    }
  } else if (bWeapon) {
    const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    GadgetMan* pGadgets = GetOwnGadgetMan();
    const BaseGadget* pGadget = pGadgets != nullptr ? pGadgets->GetCurrentGadget() : nullptr;
    const GadgetParams& params = m_VLd.m_GadgetParams;
    if (pStats != nullptr && pStats->IsGadgetBusy() && pStats->IsEquipInUse()) {
      bWanted = true;
      iLevel = pGadget != nullptr && pGadget->RequiresUseInterest() ? m_CameraLevels[kCamera_DeployingGadget]
                                                                    : kPlainUseLevel;
    } else if (params.m_RequestFlags.Get(kRequest_CameraInterest)) {
      bWanted = params.m_OutState == kAimingLevel && pGadget != nullptr && pGadget->RequiresAimInterest();
      iLevel = kAimingLevel;
    }
  }

  // The settle watch: a watched vehicle that stays within SettleMaxDist for
  // SettleMaxSecs is let go until the next turn.
  if (bWanted && GetFlag(kFlag_Watched) && !IsDeathScheduled()) {
    const CollisionVec2 at = GetPosition();
    float& fTimer = m_VLd.m_SettleTimer;
    if (fTimer > 0.0f) {
      const float dx = at.x - m_VLd.m_SettleStart[0], dy = at.y - m_VLd.m_SettleStart[1];
      if (dx * dx + dy * dy > m_SettleMaxDistSq) {
        MarkLogicalDataWritten();
        fTimer = m_SettleMaxSecs;
        m_VLd.m_SettleStart[0] = at.x;
        m_VLd.m_SettleStart[1] = at.y;
      }
    } else if (fTimer == 0.0f) {
      MarkLogicalDataWritten();
      fTimer = -1.0f;
      SetFlag(kFlag_Watched, false);
      SetFlag(kFlag_SettledAfterWatch, true);
      bWanted = false;
    } else {
      MarkLogicalDataWritten();
      fTimer = m_SettleMaxSecs;
      m_VLd.m_SettleStart[0] = at.x;
      m_VLd.m_SettleStart[1] = at.y;
    }
  }

  if (!HasActivity()) return;
  // (The level the activity holds: a new activity starts at none.)
  const int32_t iCurrent = DestructibleEntity::GetActivityInterest();
  const bool bCurrent = iCurrent != Interest::kInterest_None;
  if (bWanted == bCurrent) {
    if (bWanted) {
      if (iLevel != iCurrent) SetActivityInterest(iLevel);
    } else if (GetActivityFlag()) {
      QebAssertFailed("BaseVehicle", __LINE__, "Vehicle ended up with unexpected activity lock! Unlocking.");
      SetActivityFlag(false);
    }
  } else if (bWanted) {
    if (iLevel != Interest::kInterest_None) SetActivityFlag(true);
    SetActivityInterest(iLevel);
  } else {
    SetActivityFlag(false);
    SetActivityInterest(Interest::kInterest_None);
  }
}
