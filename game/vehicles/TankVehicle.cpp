/*
 * Tilts the hull of a tracked vehicle to the land under its tracks. LogicUpdate lets the mobile
 * vehicle move first, then asks LandSeek about the front track and, failing that, the rear one,
 * and turns the hull by the rate it gets. Once the rate is zero or has changed sign too often, the
 * hull is settled and its tilt frozen until it has moved far enough from the stored position. The
 * parts must have been created in their fixed order, and the rates read by SetUpVehicle, before
 * this can work.
 */
#include "game/vehicles/TankVehicle.h"

#include <cmath>
#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/vehicles/WalkingVehiclePart.h"
#include "game/world/CollisionMasks.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

// The class record stays with the other kinds' (VehicleKinds.cpp), where the
// kinds' class ids are.

namespace TankVehicleLocal {

void Report(int iLine, const char* pszText) { QebAssertFailed("TankVehicle", iLine, pszText); }
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.57079632679f;
constexpr uint32_t kPartLeft = 0, kPartMiddle = 1, kPartRight = 2;

// Despite the name, a missing, unreadable or non-finite value is reported, and then read as 0. A
// "LandSeekMax" of 0, for example, means LandSeek never probes downwards and takes any unblocked
// track to be over an edge.
float ReadOptional(const QebScript::Datum* pDatum, const char* pszKey) {
  float f = 0.0f;
  if (pDatum == nullptr || FAILED(QebScript::ToNumber(pDatum, pszKey, f)) || !std::isfinite(f)) {
    Report(__LINE__, "XSUCCEEDED(Result)");
    return 0.0f;
  }
  return f;
}

bool MaskSize(int32_t iMask, float& w, float& h) {
  const CollisionMasks* pMasks = CollisionMasks::PeekInstance();
  const CollisionMask* pMask = pMasks != nullptr ? pMasks->GetMask(iMask) : nullptr;
  if (pMask == nullptr) return false;
  w = static_cast<float>(pMask->GetWidth());
  h = static_cast<float>(pMask->GetHeight());
  return true;
}

}  // namespace TankVehicleLocal

TankVehicle::TankVehicle() {
  // The block is registered as raw bytes, so its padding is cleared along with the fields.
  std::memset(&m_TankLd, 0, sizeof(m_TankLd));
  m_TankLd.m_Settled = 1;
}

void TankVehicle::GetPartMasks(int32_t& iSide, int32_t& iMiddle, int32_t& iBody) const {
  iSide = kMask_TracksSide;
  iMiddle = kMask_TracksMiddle;
  iBody = kMask_Body;
}

void TankVehicle::CreateParts() {
  using TankVehicleLocal::ReadOptional;
  if (GetNumParts() == 0) {
    const QebScript::Datum* pDatum = GetDatum();
    const float lx = ReadOptional(pDatum, "PartOffset_Left_X"),
                ly = ReadOptional(pDatum, "PartOffset_Left_Y");
    const float rx = ReadOptional(pDatum, "PartOffset_Right_X"),
                ry = ReadOptional(pDatum, "PartOffset_Right_Y");
    if (!(lx < rx)) TankVehicleLocal::Report(__LINE__, "PartOffset_Left_X < PartOffset_Right_X");
    int32_t iSide = 0, iMiddle = 0, iBody = 0;
    GetPartMasks(iSide, iMiddle, iBody);
    // The order fixes the part indices: left track 0, middle 1, right track 2, body 3. LogicUpdate
    // and GetPrimaryPartConst fetch parts by these numbers.
    AddPart(CLSID_VehiclePart, TaskType_Vehicle, iSide, lx, ly);
    AddPart(CLSID_WalkingVehiclePart, TaskType_Vehicle, iMiddle, 0.0f, 0.0f);
    AddPart(CLSID_VehiclePart, TaskType_Vehicle, iSide, rx, ry);
    AddPart(CLSID_VehiclePart, TaskType_Vehicle, iBody, 0.0f, 0.0f);
  }
  MobileVehicle::CreateParts();
}

VehiclePart* TankVehicle::GetPrimaryPartConst() { return GetPart(TankVehicleLocal::kPartMiddle); }

void TankVehicle::SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth,
                               int32_t iMaxHealth) {
  MarkLogicalDataWritten();
  using TankVehicleLocal::kPi;
  using TankVehicleLocal::ReadOptional;
  MobileVehicle::SetUpVehicle(position, iFacing, iHealth, iMaxHealth);
  const QebScript::Datum* pDatum = GetDatum();
  const float dt = TaskMan::kLogicStep;
  // Degrees per second become radians per update here, so LogicUpdate can add a rate to the tilt
  // without a time step. The edge tip speed below is not scaled: it is used as radians per update
  // just as it is read.
  m_fTurnRateMin = ReadOptional(pDatum, "PartTurnRate_DegsPerSec_Min") * kPi / 180.0f * dt;
  m_fTurnRateMax = ReadOptional(pDatum, "PartTurnRate_DegsPerSec_Max") * kPi / 180.0f * dt;
  m_fSelfRighting = ReadOptional(pDatum, "SelfRightingRotateRate") * dt;
  m_fEdgeTipSpeed = ReadOptional(pDatum, "EdgeTipSpeed");
  m_fLandSeekMax = ReadOptional(pDatum, "LandSeekMax");
  bool bFront = false;
  if (pDatum == nullptr || FAILED(QebScript::ToBool(pDatum, "ApplyGravityOnFront", bFront)))
    TankVehicleLocal::Report(__LINE__, "XSUCCEEDED(Result)");
  m_bApplyGravityOnFront = bFront;
  TankData& d = m_TankLd;
  // The hull probes come from the masks when the tilt is first worked out:
  // a vehicle parked in the pool before the masks are loaded keeps the same
  // block as one parked after.
  d.m_LeftProbe[0] = d.m_LeftProbe[1] = d.m_RightProbe[0] = d.m_RightProbe[1] = 0.0f;
  d.m_TiltRate = 0.0f;
  // The starting place is the reference for the distance that later wakes the tilt, so a newly
  // placed tank keeps its tilt until it has moved.
  const CollisionVec2 at = GetPosition();
  d.m_LastPos[0] = at.x;
  d.m_LastPos[1] = at.y;
  d.m_Settled = 1;
  d.m_Reversals = 0;
}

void TankVehicle::UpdateHullProbes() {
  float wh = 0.0f, hh = 0.0f, wm = 0.0f, hm = 0.0f;
  int32_t iSide = 0, iMiddle = 0, iBody = 0;
  GetPartMasks(iSide, iMiddle, iBody);
  // If a mask is not available the probes stay zero, and LogicUpdate tries again on its next
  // unsettled update.
  if (!TankVehicleLocal::MaskSize(kMask_BodyHalf, wh, hh) || !TankVehicleLocal::MaskSize(iMiddle, wm, hm))
    return;
  TankData& d = m_TankLd;
  // Both probes are offsets from the middle part, mirrored in x and equal in y. A half-body mask
  // of 40 by 20 with a middle mask of 60 by 10 gives (-10, 15) on the left and (10, 15) on the
  // right.
  d.m_LeftProbe[0] = (wh - wm) * 0.5f;
  d.m_LeftProbe[1] = (hh + hm) * 0.5f;
  d.m_RightProbe[0] = (wm - wh) * 0.5f;
  d.m_RightProbe[1] = (hh + hm) * 0.5f;
}

bool TankVehicle::IsSettled() { return MobileVehicle::IsSettled() && m_TankLd.m_Settled != 0; }

// Setting the yaw also stops any tilting in progress and makes the present position the new
// reference.
void TankVehicle::SetMeshYaw(float fYaw) {
  MobileVehicle::SetMeshYaw(fYaw);
  const CollisionVec2 at = GetPosition();
  m_TankLd.m_TiltRate = 0.0f;
  m_TankLd.m_LastPos[0] = at.x;
  m_TankLd.m_LastPos[1] = at.y;
  m_TankLd.m_Settled = 1;
}

float TankVehicle::LandSeek(VehiclePart* pTrack, bool bFree, bool& bEdge) {
  bEdge = false;
  if (GetFlag(kFlag_PartJumping)) return 0.0f;
  const CollisionVec2 at = pTrack->GetLegacyPosition();
  const uint32_t uFlags = static_cast<uint32_t>(VehiclePart::kDynamicFlags);
  float fRate = 0.0f;
  // A track already inside something asks for a negative rate. LogicUpdate uses only its sign, to
  // tell this case from a track with no land below it, which gives 0 and sets bEdge.
  if (pTrack->IsBlockedAtTypes(at.x, at.y, uFlags, false)) {
    fRate = -m_fTurnRateMax;
  } else {
    bool bHit = false;
    // Steps down 8 units at a time (y grows downwards in legacy positions) until something blocks
    // the track. The further the land, the faster the turn: with a seek limit of 32, land found at
    // 8 gives the minimum rate plus a quarter of the span up to the maximum. The limit itself is
    // not probed, and 4096 bounds the loop for a huge setting.
    for (float g = 8.0f; m_fLandSeekMax > g && g < 4096.0f; g += 8.0f) {
      if (!pTrack->IsBlockedAtTypes(at.x, at.y + g, uFlags, false)) continue;
      fRate = m_fTurnRateMin + (m_fTurnRateMax - m_fTurnRateMin) * g / m_fLandSeekMax;
      bHit = true;
      break;
    }
    if (!bHit) bEdge = true;
  }
  // A free hull end overrides the rate from the probe, but bEdge still reports what the probe
  // found.
  return bFree ? m_fEdgeTipSpeed : fRate;
}

float TankVehicle::LogicUpdate(float fLogicalTime) {
  using TankVehicleLocal::kHalfPi;
  const float fStep = MobileVehicle::LogicUpdate(fLogicalTime);
  TankData& d = m_TankLd;
  const float a = GetTiltAngle();
  const CollisionVec2 pos = GetPosition();
  int32_t iFacing = GetFacingDir();
  const float dx = pos.x - d.m_LastPos[0], dy = pos.y - d.m_LastPos[1];
  // While settled, the last position is not updated, so this measures the whole distance from the
  // resting place: 10 across and 10 up is 200 and stays frozen, 12 and 10 is 244 and wakes the
  // tilt. While unsettled it measures a single update's movement.
  if (dx * dx + dy * dy >= kUnsettleDistSq) {
    d.m_TiltRate = 0.0f;
    d.m_Settled = 0;
  }
  const float fPrev = d.m_TiltRate;
  if (d.m_Settled != 0) return fStep;
  if (iFacing == kFacing_None) {
    TankVehicleLocal::Report(__LINE__, "Tank in invalid state (kFacing_None)!");
    iFacing = kFacing_Right;
  }
  const bool bRight = iFacing == kFacing_Right;
  VehiclePart* pFront = GetPart(bRight ? TankVehicleLocal::kPartRight : TankVehicleLocal::kPartLeft);
  VehiclePart* pRear = GetPart(bRight ? TankVehicleLocal::kPartLeft : TankVehicleLocal::kPartRight);
  VehiclePart* pMiddle = GetPart(TankVehicleLocal::kPartMiddle);
  if (pFront == nullptr) TankVehicleLocal::Report(__LINE__, "pFrontPart != 0");
  if (pRear == nullptr) TankVehicleLocal::Report(__LINE__, "pRearPart != 0");
  if (pFront == nullptr || pRear == nullptr || pMiddle == nullptr) return fStep;
  // Lowering the front is a negative turn when facing right and a positive one when facing left;
  // the rear uses the opposite sign.
  const float fSign = bRight ? -1.0f : 1.0f;
  // A zero y in both probes marks them as not yet worked out.
  if (HasHullProbes() && d.m_LeftProbe[1] == 0.0f && d.m_RightProbe[1] == 0.0f) UpdateHullProbes();
  float fRate = 0.0f;
  if (GetFlag(kFlag_PartJumping)) {
    // Turns back by a share of the tilt, so righting slows as the hull levels: a tilt of 0.5 with
    // a factor of 0.1 gives -0.05. Below 0.01 the whole remainder goes in one step, or it would
    // only shrink without reaching zero.
    if (GetFlag(kFlag_JustJumped)) fRate = std::fabs(a) < 0.01f ? -a : m_fSelfRighting * -a;
  } else {
    bool bFrontFree = false, bRearFree = false;
    PhysicsMan* pPhysics = pMiddle->GetPhysicsMan();
    if (m_bApplyGravityOnFront && pPhysics != nullptr) {
      const CollisionVec2 m = pMiddle->GetLegacyPosition();
      const float* pfFront = bRight ? d.m_RightProbe : d.m_LeftProbe;
      const float* pfRear = bRight ? d.m_LeftProbe : d.m_RightProbe;
      const uint32_t uLand = 1u << TaskType_Land;
      // An end is free when the half-body mask placed at its probe overlaps no land; other kinds
      // of entity do not count.
      bFrontFree = pPhysics->FindEntityOverlappingMask(kMask_BodyHalf, m.x + pfFront[0], m.y + pfFront[1],
                                                       uLand) == nullptr;
      bRearFree = pPhysics->FindEntityOverlappingMask(kMask_BodyHalf, m.x + pfRear[0], m.y + pfRear[1],
                                                      uLand) == nullptr;
      // Over a gap at both ends neither end tips the hull.
      if (bFrontFree && bRearFree) bFrontFree = bRearFree = false;
    }
    bool bFrontEdge = false, bRearEdge = false;
    const float fr = LandSeek(pFront, bFrontFree, bFrontEdge);
    // The front track has priority: the rear is asked only when the front does not need to sink.
    if (fr > 0.0f) {
      fRate = fr * fSign;
    } else {
      const float rr = LandSeek(pRear, bRearFree, bRearEdge);
      if (rr > 0.0f) {
        // Also reached when the front is blocked and the rear hangs over an edge, in the branch
        // below, which turns the hull the same way.
        fRate = -rr * fSign;
      } else if (fr < 0.0f && bRearEdge) {
        fRate = -fSign;
      }
    }
  }
  d.m_LastPos[0] = pos.x;
  d.m_LastPos[1] = pos.y;
  d.m_TiltRate = fRate;
  if (fRate == 0.0f) {
    d.m_Settled = 1;
    d.m_Reversals = 0;
  } else if (fRate * fPrev < 0.0f) {
    if (++d.m_Reversals > 2) {
      d.m_Settled = 1;
      d.m_Reversals = 0;
    }
  } else {
    SetTiltAngle(std::fmin(kHalfPi, std::fmax(-kHalfPi, a + fRate)));
  }
  // Removes the last trace of tilt, so a tank on flat land comes to rest exactly level.
  if (d.m_Settled != 0 && std::fabs(GetTiltAngle()) < 0.01f) SetTiltAngle(0.0f);
  return fStep;
}

float TankVehicle::GetEngineSoundParamValue() {
  using TankVehicleLocal::kHalfPi;
  if (!IsDriving()) return 0.0f;
  // Maps a tilt from -90 to 90 degrees onto 0 to 1. Level gives 0.5, and a tilt of 45 degrees
  // gives 0.75 facing right and 0.25 facing left.
  const float v = (std::fmin(kHalfPi, std::fmax(-kHalfPi, GetTiltAngle())) + kHalfPi) / TankVehicleLocal::kPi;
  return GetFacingDir() == kFacing_Left ? 1.0f - v : v;
}

void TankVehicle::RegisterLogicalRanges() {
  MobileVehicle::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_TankLd, reinterpret_cast<const uint8_t*>(&m_TankLd) + sizeof(m_TankLd));
}

bool TankVehicle::IsValidData(const TankData& d) {
  const float af[] = {d.m_TiltRate,     d.m_LastPos[0],    d.m_LastPos[1],   d.m_LeftProbe[0],
                      d.m_LeftProbe[1], d.m_RightProbe[0], d.m_RightProbe[1]};
  for (float f : af)
    if (!std::isfinite(f)) return false;
  return d.m_Settled <= 1 && d.m_Reversals <= 3;
}

bool TankVehicle::IsValidChain(const uint8_t* pIn) {
  TankData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  return IsValidData(own) && MobileVehicle::IsValidChain(pIn + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(TankVehicle, MobileVehicle, m_TankLd)
FLOW_DATA_DEFINE_NAMES(TankVehicle, MobileVehicle, m_TankLd)

uint32_t TankVehicle::RestoreData(const uint8_t* pIn) {
  // The whole chain is checked before the first write, so a refused block leaves both the tank's
  // and the mobile vehicle's data untouched.
  if (!IsValidChain(pIn)) {
    TankVehicleLocal::Report(__LINE__, "TankVehicle: a restored block out of range was refused");
    return GetDataSize();
  }
  FlowData::Restore(this, "TankVehicle", &m_TankLd, pIn, kOwnDataSize);
  return kOwnDataSize + MobileVehicle::RestoreData(pIn + kOwnDataSize);
}

void TankVehicle::UpdateFiringAnim(float) {
  if (GetCurrentMesh() == nullptr) return;
  const int32_t iFiring = GetBaseAnim(kAnim_Firing);
  if (iFiring < 0) return;
  const bool bFiring = GetGadgetParams().m_StateFlags.Get(6) && GetFlag(kFlag_TurnActive);
  // Only the update in which a shot was fired passes a start time of 0; the others pass -1, so a
  // burst restarts the clip with each shot.
  const bool bRestart = GetFlag(kFlag_TurnActive) && GetFlag(kFlag_FiredThisTick);
  PlayAnimOnChannel(kChannel_Firing, iFiring, bRestart ? 0.0f : -1.0f, bFiring ? 1.0f : 0.0f, 1.0f, false);
}
