/*
 * Flies a vehicle part on a two-axis thrust held in one small block of state, m_HoverLd. Each tick
 * PartUpdate caps the speed, has UpdateThrust turn the drive vector into thrust and pick the
 * flight state, counts the ticks at rest, and then lands the part, lifts it off or pushes it with
 * an impulse. CollideAsPart and ApplyExplosion change the same block, and the next update acts on
 * what they leave there. SetUp has to come first, because the thrust limits and rates are zero
 * until it reads them. Saving and restoring treat the block as raw bytes, so its layout matters.
 */
#include "game/vehicles/HoverVehiclePart.h"

#include <cmath>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/world/LandscapeMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_HoverVehiclePartInfo = {"HoverVehiclePart",
                                                    0,
                                                    sizeof(HoverVehiclePart),
                                                    &CLSID_HoverVehiclePart,
                                                    &g_GameUnit,
                                                    0,
                                                    0,
                                                    0,
                                                    nullptr,
                                                    nullptr};
XEntityClass HoverVehiclePart::c_class(&s_HoverVehiclePartInfo, &VehiclePart::c_class,
                                       &QebCreateTracked<HoverVehiclePart>, kCategoryEntity, nullptr);

namespace HoverVehiclePartLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("HoverVehiclePart", iLine, pszText); }
// A missing datum, a failed lookup and an infinite or NaN number are all reported and read as 0,
// so no NaN can reach the thrust sums through a tuning value.
float Read(const QebScript::Datum* pDatum, const char* pszKey) {
  float f = 0.0f;
  if (pDatum == nullptr || FAILED(QebScript::ToNumber(pDatum, pszKey, f)) || !std::isfinite(f)) {
    Report(__LINE__, "XSUCCEEDED(Result)");
    return 0.0f;
  }
  return f;
}
float Clamp(float f, float lo, float hi) { return f < lo ? lo : (f > hi ? hi : f); }
// Towards 0 by r without passing it.
float Decay(float f, float r) { return f > r ? f - r : (f < -r ? f + r : 0.0f); }
}  // namespace HoverVehiclePartLocal

HoverVehiclePart::HoverVehiclePart() {
  // Zeroes the padding too, as the whole block is registered as logical data. The timer then needs
  // its own off value: 0 would mean a landing that has just run out.
  std::memset(&m_HoverLd, 0, sizeof(m_HoverLd));
  m_HoverLd.m_State = kHoverState_Falling;
  m_HoverLd.m_LandTimer = -1.0f;
}

void HoverVehiclePart::SetUp() {
  using HoverVehiclePartLocal::Read;
  VehiclePart::SetUp();
  const QebScript::Datum* pDatum = m_pVehicle != nullptr ? m_pVehicle->GetDatum() : nullptr;
  // The data gives rates per second, while UpdateThrust adds them once a tick. With a step of
  // 0.05, a rate of 40 would become 2 per tick.
  const float dt = TaskMan::kLogicStep;
  m_fMaxThrust[0] = Read(pDatum, "FlyMaxThrust_X");
  m_fMaxThrust[1] = Read(pDatum, "FlyMaxThrust_Y");
  m_fIncRate[0] = Read(pDatum, "FlyThrustIncRate_X") * dt;
  m_fIncRate[1] = Read(pDatum, "FlyThrustIncRate_Y") * dt;
  m_fDecRate[0] = Read(pDatum, "FlyThrustDecRate_X") * dt;
  m_fDecRate[1] = Read(pDatum, "FlyThrustDecRate_Y") * dt;
  m_fLandingDecRateX = Read(pDatum, "FlyThrustLandingDecRate_X") * dt;
  m_fMaxSpeed = Read(pDatum, "FlyMaxSpeed");
  // Kept squared so that PartUpdate can compare speeds without a square root.
  m_fMaxSpeedSq = m_fMaxSpeed * m_fMaxSpeed;
  m_fCollisionChangeLR = Read(pDatum, "CollsionThrustChangeLR");
  m_fCollisionChangeUp = Read(pDatum, "CollsionThrustChangeUP");
  m_fLandTimeoutSecs = Read(pDatum, "LandTimeoutSecs");
  // The margins are taken as a pair: if the option is missing or either number is not finite, both
  // keep their earlier values, zero at first.
  float afMargin[2] = {0.0f, 0.0f};
  if (SUCCEEDED(GameOptions::GetVector2("?AdditionalVehicleBounds", afMargin)) &&
      std::isfinite(afMargin[0]) && std::isfinite(afMargin[1])) {
    m_afBoundsMargin[0] = afMargin[0];
    m_afBoundsMargin[1] = afMargin[1];
  }
  m_HoverLd.m_GroundCount = 0;
  m_HoverLd.m_Thrust[0] = m_HoverLd.m_Thrust[1] = 0.0f;
}

bool HoverVehiclePart::ApplyExplosion(const ExplosionDesc& desc) {
  if (!VehiclePart::ApplyExplosion(desc)) return false;
  // A real push wakes a landed part. The cleared count makes it rest through the full number of
  // ticks again before it can land, and the flag is handed to the next tick's ground test.
  if (desc.m_PushForceMax > 1e-9f && m_HoverLd.m_State == kHoverState_Landed) {
    m_HoverLd.m_State = kHoverState_Falling;
    m_HoverLd.m_ForceGroundTest = 1;
    m_HoverLd.m_GroundCount = 0;
  }
  return true;
}

void HoverVehiclePart::PartUpdate(float fTime) {
  VehiclePart::PartUpdate(fTime);
  if (!IsInPlay(false, false)) return;
  HoverData& d = m_HoverLd;
  // The timer stops at exactly 0, which the Landing case below tests with ==. The -1 that means
  // off is left alone.
  if (d.m_LandTimer != -1.0f) d.m_LandTimer = std::fmax(0.0f, d.m_LandTimer - TaskMan::kLogicStep);
  if (m_pVehicle == nullptr || !m_pVehicle->IsSettling()) {
    const CollisionVec2 v = GetVelocity();
    // The test uses the length, but the clamp works on each axis. With a maximum of 10, (12, 3)
    // becomes (10, 3), while (8, 8) passes the test and stays as it is.
    if (v.x * v.x + v.y * v.y > m_fMaxSpeedSq)
      SetVelocityXY(HoverVehiclePartLocal::Clamp(v.x, -m_fMaxSpeed, m_fMaxSpeed),
                    HoverVehiclePartLocal::Clamp(v.y, -m_fMaxSpeed, m_fMaxSpeed));
  }
  // Comes before the ground count and the switch, since both use this tick's thrust and state.
  UpdateThrust();
  const bool bGround = IsOnGround(d.m_ForceGroundTest != 0);
  const float tx = d.m_Thrust[0], ty = d.m_Thrust[1];
  if (bGround && tx * tx + ty * ty <= 1e-9f) {
    // Stops at the largest value, as wrapping to 0 would make a part at rest look newly touched
    // down.
    if (d.m_GroundCount != 0xFFFFFFFFu) ++d.m_GroundCount;
  } else {
    d.m_GroundCount = 0;
  }
  d.m_ForceGroundTest = 0;
  switch (d.m_State) {
    case kHoverState_Landing:
      // An expired landing goes back to Falling and on into the next case, so it can still become
      // Landed in this same tick.
      if (d.m_LandTimer == 0.0f) {
        d.m_LandTimer = -1.0f;
        d.m_State = kHoverState_Falling;
      }
      [[fallthrough]];
    case kHoverState_Falling:
      // A fixed or weightless part lands at once. Others need a count above 10, so the eleventh
      // tick in a row on the ground without thrust.
      if (IsFixed() || GetGravityResponse() == 0.0f || d.m_GroundCount > kLandedAfterTicks) {
        d.m_State = kHoverState_Landed;
        d.m_LandTimer = -1.0f;
        UpdateSurfaceAngle();
      }
      break;
    case kHoverState_Landed:
      break;
    case kHoverState_TakingOff:
    case kHoverState_Flying: {
      if (IsFixed()) MakeDynamic({GetLegacyPosition().x, -GetLegacyPosition().y});
      if (d.m_State == kHoverState_TakingOff) {
        const CollisionVec2 at = GetLegacyPosition();
        // Tries the present spot first. From (50, 80) the search then goes to (52, 78), (48, 76)
        // and so on up to (48, 60). The part becomes Flying even if none is free.
        if (!MoveIfFreeXY(at.x, at.y)) {
          // Two units higher each try, two units right and left in turn.
          for (int32_t i = 0; i < kTakeOffTries; ++i) {
            const float x = at.x + (i % 2 == 0 ? 2.0f : -2.0f);
            if (MoveIfFreeXY(x, at.y - 2.0f * static_cast<float>(i + 1))) break;
          }
        }
        d.m_State = kHoverState_Flying;
      }
      const float dt = TaskMan::kLogicStep;
      // Thrust has y up, so y changes sign for the impulse. Multiplying by the step turns a force
      // into one tick's push.
      ApplyImpulse(d.m_Thrust[0] * dt, -d.m_Thrust[1] * dt, 0.0f);
      break;
    }
    default:
      HoverVehiclePartLocal::Report(__LINE__, "WalkingVehiclePart::LogicUpdate - unrecognised walker state");
      break;
  }
}

void HoverVehiclePart::UpdateThrust() {
  using HoverVehiclePartLocal::Clamp;
  using HoverVehiclePartLocal::Decay;
  HoverData& d = m_HoverLd;
  const CollisionVec2 drive = GetDriveVelocity();
  const float ix = m_fIncRate[0] * drive.x, iy = m_fIncRate[1] * drive.y;
  // While grounded, sideways and downward drive add no thrust; upward drive still does, which is
  // how a landed part gets off the ground.
  const bool bGrounded = d.m_State == kHoverState_Landing || d.m_State == kHoverState_Landed ||
                         d.m_State == kHoverState_TakingOff;
  float& tx = d.m_Thrust[0];
  float& ty = d.m_Thrust[1];
  if (std::fabs(ix) < 1e-9f || bGrounded)
    tx = Decay(tx, iy < -1e-9f ? m_fLandingDecRateX : m_fDecRate[0]);
  else
    tx = Clamp(tx + ix, -m_fMaxThrust[0], m_fMaxThrust[0]);
  if (iy == 0.0f || (bGrounded && iy < 0.0f))
    ty = Decay(ty, m_fDecRate[1]);
  else
    ty = Clamp(ty + iy, -m_fMaxThrust[1], m_fMaxThrust[1]);
  // Thrust this small is set to exactly zero, which CollideAsPart relies on when it compares with
  // 0. A landing or landed part keeps its state; others start to fall.
  if (tx * tx + ty * ty <= 1e-9f) {
    tx = ty = 0.0f;
    if (d.m_State != kHoverState_Landing && d.m_State != kHoverState_Landed) d.m_State = kHoverState_Falling;
  } else {
    // From Landed the part passes through TakingOff, so PartUpdate runs its search for a free
    // spot. From Falling or Landing it goes straight to Flying.
    d.m_State = d.m_State == kHoverState_Landed || d.m_State == kHoverState_TakingOff ? kHoverState_TakingOff
                                                                                      : kHoverState_Flying;
  }
  // Back into the world: these replace the thrust.
  if (const LandscapeMan* pLand = LandscapeMan::GetInstance(); pLand != nullptr) {
    float afBounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, top, right, bottom
    pLand->GetWorldBounds(afBounds);
    const CollisionVec2 at = GetPosition();
    // The state has been chosen by now, so a thrust set here affects it from the next tick. An
    // axis within its bounds keeps its own thrust.
    if (at.y >= afBounds[1] + m_afBoundsMargin[1]) ty = kBoundsThrustY;
    if (at.x >= afBounds[2] + m_afBoundsMargin[0]) tx = -kBoundsThrustX;
    if (at.x <= afBounds[0] - m_afBoundsMargin[0]) tx = kBoundsThrustX;
  }
}

bool HoverVehiclePart::CollideAsPart(bool bHitPart, PhysicsEntity* pOther, int32_t iDirection) {
  using HoverVehiclePartLocal::Clamp;
  HoverData& d = m_HoverLd;
  float& tx = d.m_Thrust[0];
  float& ty = d.m_Thrust[1];
  if (!bHitPart) {
    tx = ty = 0.0f;
  } else if (iDirection == 3) {
    // Touching down counts as a landing when there is no sideways thrust and none upward;
    // otherwise the part keeps flying along the ground.
    if (d.m_State != kHoverState_Landing && d.m_State != kHoverState_Landed && tx == 0.0f && ty <= 0.0f) {
      tx = ty = 0.0f;
      d.m_State = kHoverState_Landing;
    }
    if (d.m_State == kHoverState_Landing) {
      UpdateSurfaceAngle();
      // Each further contact from this side restarts the timeout, so it runs out after contact has
      // stopped.
      if (!IsInSimulation()) d.m_LandTimer = m_fLandTimeoutSecs;
    }
  } else if (iDirection == 2 || iDirection == 4) {
    // The factor comes from the data, and a negative one makes the part bounce: at -0.5, a thrust
    // of 8 becomes -4.
    if (tx != 0.0f) tx = Clamp(tx * m_fCollisionChangeLR, -m_fMaxThrust[0], m_fMaxThrust[0]);
  } else if (iDirection == 1) {
    if (ty != 0.0f) ty = Clamp(ty * m_fCollisionChangeUp, -m_fMaxThrust[1], m_fMaxThrust[1]);
    if (tx != 0.0f) tx = Clamp(tx * m_fCollisionChangeLR, -m_fMaxThrust[0], m_fMaxThrust[0]);
  } else {
    tx = ty = 0.0f;
  }
  return VehiclePart::CollideAsPart(bHitPart, pOther, iDirection);
}

bool HoverVehiclePart::IsPartMoving() {
  return m_HoverLd.m_State == kHoverState_TakingOff || m_HoverLd.m_State == kHoverState_Flying;
}

bool HoverVehiclePart::IsAtFullSpeed() {
  if (m_HoverLd.m_State != kHoverState_Flying) return false;
  const CollisionVec2 drive = GetDriveVelocity();
  const float af[2] = {drive.x, drive.y};
  // Compares the axes that are being driven, so with no drive at all a flying part counts as being
  // at full speed.
  for (int32_t i = 0; i < 2; ++i) {
    if (af[i] > 1e-9f && m_HoverLd.m_Thrust[i] < m_fMaxThrust[i] - 1e-9f) return false;
    if (af[i] < -1e-9f && m_HoverLd.m_Thrust[i] > -m_fMaxThrust[i] + 1e-9f) return false;
  }
  return true;
}

void HoverVehiclePart::StartMoving() {
  const CollisionVec2 drive = GetDriveVelocity();
  // Skips TakingOff and the gradual build-up: full thrust on each driven axis at once, with no
  // search for a free spot.
  m_HoverLd.m_State = kHoverState_Flying;
  const float af[2] = {drive.x, drive.y};
  for (int32_t i = 0; i < 2; ++i)
    m_HoverLd.m_Thrust[i] = af[i] > 1e-9f ? m_fMaxThrust[i] : (af[i] < -1e-9f ? -m_fMaxThrust[i] : 0.0f);
}

const char* HoverVehiclePart::GetStateName() {
  static const char* const kNames[kHoverState_Max] = {"Falling", "Landing", "Landed", "TakingOff", "Flying"};
  const int32_t s = m_HoverLd.m_State;
  // SetHoverState stores any number unchecked, so the index is tested before the table is read.
  return s >= 0 && s < kHoverState_Max ? kNames[s] : "INVALID";
}

void HoverVehiclePart::RegisterLogicalRanges() {
  VehiclePart::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_HoverLd,
                                 reinterpret_cast<const uint8_t*>(&m_HoverLd) + sizeof(m_HoverLd));
}

bool HoverVehiclePart::IsValidData(const HoverData& d) {
  // PartUpdate and CollideAsPart rely on these limits. The timer is either exactly -1 or a count
  // from 0 up, so -0.5 is refused.
  return d.m_State >= 0 && d.m_State < kHoverState_Max && std::isfinite(d.m_Thrust[0]) &&
         std::isfinite(d.m_Thrust[1]) &&
         (d.m_LandTimer == -1.0f || (d.m_LandTimer >= 0.0f && d.m_LandTimer < 1.0e6f)) &&
         d.m_ForceGroundTest <= 1;
}

FLOW_DATA_DEFINE_CHAIN(HoverVehiclePart, VehiclePart, m_HoverLd)
FLOW_DATA_DEFINE_NAMES(HoverVehiclePart, VehiclePart, m_HoverLd)

uint32_t HoverVehiclePart::RestoreData(const uint8_t* pIn) {
  HoverData own;
  // Copied out first, because the bytes at pIn need not be aligned for the struct.
  std::memcpy(&own, pIn, kOwnDataSize);
  VehiclePart::Data part;
  std::memcpy(&part, pIn + kOwnDataSize, VehiclePart::kOwnDataSize);
  // Both blocks are checked before either is written, so bad input leaves the part unchanged. The
  // full size is still returned.
  if (!IsValidData(own) || !VehiclePart::IsValidData(part)) return GetDataSize();
  FlowData::Restore(this, "HoverVehiclePart", &m_HoverLd, pIn, kOwnDataSize);
  return kOwnDataSize + VehiclePart::RestoreData(pIn + kOwnDataSize);
}
