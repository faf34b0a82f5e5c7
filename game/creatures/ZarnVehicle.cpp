// Zarn: a creature in a vehicle or at a static gun. The vehicle keeps the
// index of its occupant, the creature the index of its vehicle; entering
// and leaving keep both sides in step, and while inside the creature
// follows its vehicle.
#include <cstdio>

#include "game/ai/AISimulationManager.h"
#include "game/ai/AISimulationState.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetParams.h"
#include "game/match/BaseTurnStats.h"
#include "game/netplay/ReplayMan.h"
#include "game/progression/TallyMan.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "qeb/xbase/QebAssert.h"

namespace ZarnVehicleLocal {

// A report does not replace error handling: each caller decides afterwards whether to return or
// carry on.
void Report(int iLine, const char* pszText) { QebAssertFailed("Zarn", iLine, pszText); }

// Keeps entering and leaving from being tallied during a replay. Without a replay manager nothing
// counts as played back.
bool IsPlayingBack() {
  const ReplayMan* pReplay = ReplayMan::GetInstance();
  return pReplay != nullptr && pReplay->IsPlayingBack();
}

}  // namespace ZarnVehicleLocal

// Answers null when the creature has no vehicle or there is no vehicle manager, so callers test
// the result even when the index is set.
BaseVehicle* Zarn::GetVehicle() {
  const int32_t iIndex = m_ZarnLd.m_VehicleIndex;
  if (iIndex == kInvalidVehicleIndex) return nullptr;
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  if (pVehicles == nullptr) return nullptr;
  // A simulation copy asks for its own simulation's phantom.
  return pVehicles->GetVehicle(iIndex, IsSimulationCopy() ? GetSimulationID() : -1);
}

// For a simulation copy the state alone is not enough: SetSimVehicleIndex can clear the index and
// leave the state as it is.
bool Zarn::IsInVehicle() {
  return m_ZarnLd.m_State == ZarnState_InVehicle &&
         (!IsSimulationCopy() || m_ZarnLd.m_VehicleIndex != kInvalidVehicleIndex);
}

bool Zarn::IsUsingStaticGun() {
  // Goes by GetStateOrPending, whereas IsInVehicle reads m_State.
  return GetStateOrPending() == ZarnState_UsingStaticGun &&
         (!IsSimulationCopy() || m_ZarnLd.m_VehicleIndex != kInvalidVehicleIndex);
}

bool Zarn::IsInVehicleOfType(int32_t iKind) {
  if (GetStateOrPending() != ZarnState_InVehicle) return false;
  BaseVehicle* pVehicle = GetVehicle();
  return pVehicle != nullptr && pVehicle->GetVehicleID() == iKind;
}

bool Zarn::CanUseEquipInVehicle(int32_t iEquip) {
  // The vehicle restricts equipment just for a creature inside one or at a gun. Every other case,
  // including a vehicle that can't be found, answers true.
  if (m_ZarnLd.m_State != ZarnState_InVehicle && GetStateOrPending() != ZarnState_UsingStaticGun) return true;
  if (m_ZarnLd.m_VehicleIndex == kInvalidVehicleIndex) return true;
  BaseVehicle* pVehicle = GetVehicle();
  if (pVehicle == nullptr) return true;
  return EquipEnum::IsUsableInVehicleType(iEquip, pVehicle->GetVehicleID());
}

// Answers -1 when nothing may be entered. bAllowNotCurrent skips the turn, input and equipment
// tests, but not the tests for an existing vehicle and for the state.
int32_t Zarn::GetEnterableVehicleIndex(bool bAllowNotCurrent) {
  const Data& d = m_ZarnLd;
  if (d.m_VehicleIndex != kInvalidVehicleIndex) return -1;
  if (!bAllowNotCurrent) {
    if (!IsCurrent() || !d.m_GadgetParams.IsInputFlagSet(1)) return -1;
    if (!IsInSimulation()) {
      const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
      if (pStats != nullptr && pStats->IsEquipInUse()) return -1;
    }
  }
  switch (GetStateOrPending()) {
    case ZarnState_Standing:
    case ZarnState_Walking:
    case ZarnState_Aiming:
    case ZarnState_PreJump:
    case ZarnState_Jumping:
    case ZarnState_Landing:
    case ZarnState_Falling:
    case ZarnState_GadgetControl:
      // This is what RefreshNearbyVehicle last stored, and may itself be -1. States outside the
      // list, such as Roping or Sliding, rule out entering.
      return d.m_NearbyVehicle;
    default:
      return -1;
  }
}

bool Zarn::EnterVehicle(bool bAllowNotCurrent, int32_t iSimVehicleIndex) {
  using ZarnVehicleLocal::Report;
  Data& d = m_ZarnLd;
  // Reported but not refused: the entry goes ahead.
  if (!IsCurrent() && !bAllowNotCurrent) Report(__LINE__, "IsCurrent() || bAllowNotCurrent");
  VehicleMan* pVehicles = VehicleMan::GetInstance();
  int32_t iIndex = kInvalidVehicleIndex;
  BaseVehicle* pVehicle = nullptr;
  // With -1 the creature takes the live vehicle noted as nearby. Any other value names a vehicle
  // in the creature's own simulation.
  if (iSimVehicleIndex == -1) {
    iIndex = GetEnterableVehicleIndex(bAllowNotCurrent);
    if (iIndex > VehicleMan::kMaxVehiclesCreated - 1) {
      Report(__LINE__, "uVehicleIndex == kInvalidObjIndex");
      return false;
    }
    // A negative index just means that nothing is near enough to enter, so it is no error and is
    // not reported.
    if (iIndex < 0 || pVehicles == nullptr) return false;
    pVehicle = pVehicles->GetVehicle(iIndex, -1);
    if (pVehicle == nullptr) {
      Report(__LINE__, "Unexpected null vehicle (bad index?)");
      return false;
    }
  } else {
    iIndex = iSimVehicleIndex;
    if (iIndex < 0 || iIndex >= VehicleMan::kMaxVehiclesCreated || pVehicles == nullptr) return false;
    pVehicle = pVehicles->GetVehicle(iIndex, GetSimulationID());
    if (pVehicle == nullptr) return false;
  }
  // A phantom is let through whatever its in-play answer is.
  if (!pVehicle->IsInPlay(false, false) && !pVehicle->IsSimulationCopy()) {
    Report(__LINE__, "Unexpected not-in-play vehicle");
    return false;
  }
  // Decides whether the vehicle may be changed. A creature in a simulation that picked a live
  // vehicle above updates itself but leaves that vehicle's occupant alone.
  const bool bSameWorld = pVehicle->GetSimulationID() == GetSimulationID();
  const bool bMobile = VehicleEnum::IsMobileVehicle(pVehicle->GetVehicleID());
  d.m_VehicleIndex = iIndex;
  const int32_t iTarget = bMobile ? ZarnState_InVehicle : ZarnState_UsingStaticGun;
  // Skipped when the creature already has the wanted state or has it pending, so the state is not
  // entered twice.
  if (GetStateOrPending() != iTarget) SetState(iTarget);
  // Event 6 is an entry and 7 in LeaveVehicle an exit. Entries are tallied just for the current
  // creature, outside simulations and replays.
  if (!IsInSimulation() && IsCurrent() && !ZarnVehicleLocal::IsPlayingBack()) TallyVehicleEvent(6, pVehicle);
  if (!IsInSimulation()) {
    if (!bSameWorld) Report(__LINE__, "bCanAlterVehicle");
    const int32_t iOld = pVehicle->GetOccupantIndex();
    bool bHadOccupant = false;
    if (iOld != -1) {
      if (iOld == GetZarnIndex()) {
        Report(__LINE__, "Entering a vehicle we're already in?!");
      } else {
        // The old occupant is put out first.
        const ZarnMan* pZarns = ZarnMan::GetInstance();
        Zarn* pOld = pZarns != nullptr ? pZarns->GetZarnEntity(iOld) : nullptr;
        // This has to happen before SetOccupant below. LeaveVehicle frees the seat if the vehicle
        // still names the leaving creature; with the new index already stored it would report a
        // mismatch instead.
        const bool bExited = pOld != nullptr && pOld->LeaveVehicle(ZarnState_Standing);
        if (!bExited) Report(__LINE__, "bExitedVehicle == true");
        bHadOccupant = true;
      }
    }
    if (bMobile && m_pPoser) m_pPoser->SetAction(0);
    d.m_HadOccupant = bHadOccupant ? 1 : 0;
    // The speech event is raised for a creature entering of its own accord in the live game:
    // 0x1000 for a mobile vehicle, 0x2000 for a static gun.
    if (!bAllowNotCurrent && iSimVehicleIndex == -1) d.m_SpeechEvents |= bMobile ? 0x1000 : 0x2000;
  }
  if (bSameWorld) pVehicle->SetOccupant(GetZarnIndex());
  return true;
}

// Answers false if the creature is in no vehicle or is locked in, and then changes nothing.
// Callers that accept a creature on foot must test for that first, as SimPlaceUnit does.
bool Zarn::LeaveVehicle(int32_t iNewState) {
  using ZarnVehicleLocal::Report;
  Data& d = m_ZarnLd;
  if (d.m_VehicleIndex == kInvalidVehicleIndex) return false;
  const int32_t iIndex = d.m_VehicleIndex;
  BaseVehicle* pVehicle = GetVehicle();
  if (pVehicle == nullptr) Report(__LINE__, "Leaving null vehicle?!");
  // A lock holds a live creature unless the vehicle is drowning or a blast throws the creature
  // out. A creature in a simulation, or one whose vehicle can't be found, may always leave.
  const bool bMayLeave = IsInSimulation() || pVehicle == nullptr || !pVehicle->IsOccupantLocked() ||
                         pVehicle->IsDrowning() || iNewState == ZarnState_Blasted;
  if (!bMayLeave) return false;
  // From here GetVehicle answers null, which is why the vehicle pointer and the index were saved
  // above for the velocity, the tally and the occupant.
  d.m_VehicleIndex = kInvalidVehicleIndex;
  SetState(iNewState);
  if (iNewState != ZarnState_Blasted && pVehicle != nullptr) {
    // Any exit but a blast takes the vehicle's velocity with it.
    const CollisionVec2 v = pVehicle->GetWorldVelocity();
    SetVelocityXY(v.x * TaskMan::kLogicStep, -v.y * TaskMan::kLogicStep);
  }
  const bool bSameWorld = pVehicle != nullptr && pVehicle->GetSimulationID() == GetSimulationID();
  if (!IsInSimulation() && !bSameWorld) Report(__LINE__, "bCanAlterVehicle");
  if (!IsInSimulation() && !ZarnVehicleLocal::IsPlayingBack() && pVehicle != nullptr)
    TallyVehicleEvent(7, pVehicle, iIndex);
  if (bSameWorld) {
    // The seat is cleared only if the vehicle still names this creature, so another occupant is
    // not thrown out. A mismatch is reported for a live vehicle and ignored for a phantom.
    if (pVehicle->GetOccupantIndex() == GetZarnIndex())
      pVehicle->RemoveOccupant();
    else if (!pVehicle->IsSimulationCopy())
      Report(__LINE__, "Trying to leave invalid vehicle!");
  }
  return true;
}

void Zarn::TallyVehicleEvent(int32_t iKind, BaseVehicle* pVehicle, int32_t iIndex) {
  TallyMan* pTally = TallyMan::GetInstance();
  if (pTally == nullptr || pVehicle == nullptr) return;
  ZarnEventInfo info;
  info.m_infoType = iKind;
  info.m_Zarn = static_cast<uint32_t>(GetZarnIndex());
  info.m_Team = static_cast<uint32_t>(GetTeamIndex());
  // An index of -1 means the vehicle's own. LeaveVehicle passes the index it saved before clearing
  // the creature's.
  info.m_Vehicle = static_cast<uint32_t>(iIndex != -1 ? iIndex : pVehicle->GetVehicleIndex());
  info.m_VehicleType = static_cast<uint32_t>(pVehicle->GetVehicleID());
  pTally->TallyZarnEvent(info);
}

void Zarn::UpdateInVehicle() {
  using ZarnVehicleLocal::Report;
  const int32_t s = GetStateOrPending();
  // State and index are tested separately, since either can be set without the other. On a
  // mismatch the creature stays where it was.
  if (s != ZarnState_InVehicle && s != ZarnState_UsingStaticGun) {
    Report(__LINE__, "UpdateInVehicle in invalid zarn state");
    return;
  }
  if (m_ZarnLd.m_VehicleIndex == kInvalidVehicleIndex) {
    Report(__LINE__, "UpdateInVehicle with no current vehicle");
    return;
  }
  BaseVehicle* pVehicle = GetVehicle();
  if (pVehicle == nullptr) {
    Report(__LINE__, "Unexpected null vehicle");
    return;
  }
  const CollisionVec2 at = pVehicle->GetPosition();
  const CollisionVec2 off = pVehicle->GetOccupantOffset();
  // The place is set afresh from the vehicle and not added to the old one, so no error builds up.
  // A vehicle at (100, 50) with offset (0, 12) puts the creature at (100, 62).
  SetPositionXY(at.x + off.x, at.y + off.y);
  const int32_t iFacing = pVehicle->GetFacingDir();
  // Any other facing of the vehicle leaves the creature's as it was.
  if (iFacing == BaseVehicle::kFacing_Left) m_ZarnLd.m_Facing = -1;
  else if (iFacing == BaseVehicle::kFacing_Right) m_ZarnLd.m_Facing = 1;
}

void Zarn::RefreshNearbyVehicle(float, bool bForce) {
  Data& d = m_ZarnLd;
  // Unforced, the search runs for the current creature while it has no vehicle. When it is
  // skipped, m_NearbyVehicle keeps its old value.
  if (!bForce && (!IsCurrent() || d.m_VehicleIndex != kInvalidVehicleIndex)) return;
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  BaseVehicle* pVehicle =
      pVehicles != nullptr ? pVehicles->FindVehicleToEnter(GetPosition(), d.m_Facing > 0 ? 1 : 0) : nullptr;
  // A vehicle that is not in play is stored as -1, so that EnterVehicle is not offered it.
  d.m_NearbyVehicle = pVehicle != nullptr && pVehicle->IsInPlay(false, false) ? pVehicle->GetVehicleIndex() : -1;
}

// Changes the index alone, not the state or the vehicle's occupant. A live creature is ignored,
// and an index with no vehicle in this simulation becomes -1.
void Zarn::SetSimVehicleIndex(int32_t iIndex) {
  if (!IsSimulationCopy()) return;
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  const bool bKnown = iIndex == -1 || (pVehicles != nullptr && iIndex >= 0 &&
                                       iIndex < VehicleMan::kMaxVehiclesCreated &&
                                       pVehicles->GetVehicle(iIndex, GetSimulationID()) != nullptr);
  m_ZarnLd.m_VehicleIndex = bKnown ? iIndex : -1;
}

bool Zarn::SimEnterVehicle(const CollisionVec2& at, const CollisionVec2& velocity, int32_t iMoveKind, int32_t iFacing,
                           int32_t iVehicleIndex) {
  const int32_t iSimID = GetSimulationID();
  if (iSimID == -1) return false;
  // A creature already in the wanted vehicle stays in it; one in a different vehicle must get out
  // first, or the whole call fails.
  if (m_ZarnLd.m_VehicleIndex != kInvalidVehicleIndex && m_ZarnLd.m_VehicleIndex != iVehicleIndex &&
      !LeaveVehicle(ZarnState_Standing))
    return false;
  if (iVehicleIndex != -1 && IsSimulationCopy()) {
    // The simulation takes a phantom of the live vehicle first.
    AISimulationManager* pSims = AISimulationManager::GetInstance();
    const VehicleMan* pVehicles = VehicleMan::GetInstance();
    BaseVehicle* pReal = pVehicles != nullptr && iVehicleIndex >= 0 && iVehicleIndex < VehicleMan::kMaxVehiclesCreated
                             ? pVehicles->GetVehicle(iVehicleIndex, -1)
                             : nullptr;
    // Must come before EnterVehicle, which looks the vehicle up by simulation ID and fails if no
    // phantom is there.
    if (pSims != nullptr && pReal != nullptr) pSims->AddPhantomVehicle(pReal, iSimID);
  }
  const bool bEntered = EnterVehicle(true, iVehicleIndex);
  if (bEntered && m_ZarnLd.m_VehicleIndex != iVehicleIndex)
    ZarnVehicleLocal::Report(__LINE__, "GetVehicleIndex() == uVehicleIndex || !bProceeding");
  if (!bEntered) return false;
  ResetGadgetFlags();
  // The test for a phantom keeps a simulation from moving the live vehicle.
  if (BaseVehicle* pVehicle = GetVehicle(); pVehicle != nullptr && pVehicle->IsSimulationCopy())
    pVehicle->PlaceAt(at, velocity, iMoveKind, iFacing);
  OnVehicleChanged();
  return true;
}

bool Zarn::SimPlaceUnit(const CollisionVec2& at, const CollisionVec2& velocity, int32_t, int32_t iFacing,
                        int32_t iVehicleIndex, const CollisionVec2& vehicleAt, int32_t iVehicleFacing) {
  if (GetSimulationID() == -1) return false;
  // LeaveVehicle answers false for a creature on foot, which would end the call here, so that case
  // sets the state directly.
  if (m_ZarnLd.m_VehicleIndex == kInvalidVehicleIndex)
    SetState(ZarnState_Standing);
  else if (!LeaveVehicle(ZarnState_Standing))
    return false;
  if (iVehicleIndex != -1) {
    // Only a vehicle the simulation keeps a phantom of is put back; the
    // creature stays out of it. Move kind 24 is no move of the AI's.
    const AISimulationManager* pSims = AISimulationManager::GetInstance();
    AISimulationState* pState = pSims != nullptr ? pSims->GetSimState(GetSimulationID()) : nullptr;
    BaseVehicle* pPhantom = pState != nullptr ? pState->FindPhantomVehicle(iVehicleIndex) : nullptr;
    if (pPhantom != nullptr && pPhantom->IsSimulationCopy()) pPhantom->PlaceAt(vehicleAt, {}, 24, iVehicleFacing);
  }
  // Position and velocity are set after leaving, because LeaveVehicle gives the creature the
  // vehicle's velocity and that must be overwritten.
  SetPositionXY(at.x, at.y);
  SetVelocityXY(velocity.x, -velocity.y);
  // Facing 1 becomes 1 and 0 becomes -1; any other value keeps the present facing.
  if (iFacing == 0 || iFacing == 1) SetFacing(iFacing == 1 ? 1 : -1);
  ResetGadgetFlags();
  ::GadgetParams params;
  FillGadgetParams(params);
  ApplyGadgetRequests(params);
  OnVehicleChanged();
  return true;
}

void Zarn::SetWorldVelocity(const CollisionVec2& v) {
  // Inside a vehicle the velocity goes to the vehicle, and the creature follows through
  // UpdateInVehicle.
  if (BaseVehicle* pVehicle = GetVehicle(); pVehicle != nullptr) {
    pVehicle->SetWorldVelocity(v);
    return;
  }
  // The vertical sign is turned for the stored velocity: (3, 4) is passed on as (3, -4).
  SetVelocityXY(v.x, -v.y);
}
