/*
 * Moves a vehicle part that walks and jumps, as a state machine stepped once per PartUpdate. The
 * vehicle stores a drive value and calls the jump functions; these only note forces and change the
 * state, except for the double jump, which pushes at once. On the ground UpdateWalking turns the
 * drive into speed, follows the land and measures its slope, while in the air physics carries the
 * part and the drive adds a sideways push. Collisions can end a flight between updates. Positions
 * are legacy ones with y down, so y is negated for MakeDynamic and SetPositionXY.
 */
#include "game/vehicles/WalkingVehiclePart.h"

#include <cmath>
#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_WalkingVehiclePartInfo = {"WalkingVehiclePart", 0, sizeof(WalkingVehiclePart),
                                                      &CLSID_WalkingVehiclePart, &g_GameUnit, 0, 0, 0, nullptr,
                                                      nullptr};
XEntityClass WalkingVehiclePart::c_class(&s_WalkingVehiclePartInfo, &VehiclePart::c_class,
                                         &QebCreateTracked<WalkingVehiclePart>, kCategoryEntity, nullptr);

// Starts as Falling so that the first updates find the ground. The timer's -1 means no jump is
// pending, and (0, -1) keeps the ground direction a unit vector until a slope has been measured.
WalkingVehiclePart::WalkingVehiclePart() {
  std::memset(&m_WalkLd, 0, sizeof(m_WalkLd));
  m_WalkLd.m_State = kWalkerState_Falling;
  m_WalkLd.m_PreJumpTimer = -1.0f;
  m_WalkLd.m_GroundDirection[1] = -1.0f;
  m_WalkLd.m_DoubleJumpAvailable = 1;
}

namespace WalkingVehiclePartLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("WalkingVehiclePart", iLine, pszText); }
// Stricter than the base part's reader: a number that is not finite is refused too. On failure
// fOut keeps its value.
void ReadFloat(const QebScript::Datum* pDatum, const char* pszKey, float& fOut) {
  float f = 0.0f;
  if (pDatum == nullptr || FAILED(QebScript::ToNumber(pDatum, pszKey, f)) || !std::isfinite(f)) {
    Report(__LINE__, "XSUCCEEDED(Result)");
    return;
  }
  fOut = f;
}
constexpr float kHalfPi = 1.57079632679f;
}  // namespace WalkingVehiclePartLocal

void WalkingVehiclePart::SetUp() {
  using WalkingVehiclePartLocal::ReadFloat;
  // The base goes first: it reads the shared tweaks and places the part.
  VehiclePart::SetUp();
  const QebScript::Datum* pDatum = m_pVehicle != nullptr ? m_pVehicle->GetDatum() : nullptr;
  ReadFloat(pDatum, "JumpForwardUpForce", m_fJumpForwardUpForce);
  ReadFloat(pDatum, "JumpForwardAheadForce", m_fJumpForwardAheadForce);
  ReadFloat(pDatum, "JumpUpForce", m_fJumpUpForce);
  ReadFloat(pDatum, "JumpForwardAftertouchForce", m_fJumpForwardAftertouchForce);
  ReadFloat(pDatum, "JumpUpAftertouchForce", m_fJumpUpAftertouchForce);
  ReadFloat(pDatum, "DriveAccel", m_fDriveAccel);
  // The two times are divisors in UpdateWalking. A value of 0 becomes 0.01, which gives a nearly
  // instant change of speed instead of a division by zero.
  if (std::fabs(m_fDriveAccel) < 1e-9f) m_fDriveAccel = 0.01f;
  ReadFloat(pDatum, "DriveDecel", m_fDriveDecel);
  if (std::fabs(m_fDriveDecel) < 1e-9f) m_fDriveDecel = 0.01f;
  ReadFloat(pDatum, "DriveMaxSpeed", m_fDriveMaxSpeed);
  int32_t iHeight = 0;
  if (pDatum == nullptr || FAILED(QebScript::ToNumber(pDatum, "DriveHeight", iHeight)))
    WalkingVehiclePartLocal::Report(__LINE__, "XSUCCEEDED(Result)");
  // A step larger than any mask is no step: the search stays bounded.
  m_iDriveHeight = iHeight < 0 ? 0 : (iHeight > 64 ? 64 : iHeight);
  ReadFloat(pDatum, "DoubleJumpUpForce", m_fDoubleJumpUpForce);
  ReadFloat(pDatum, "DoubleJumpAheadForce", m_fDoubleJumpAheadForce);
  // Back to the constructor's state, so that setting the part up again carries nothing over from
  // earlier play.
  WalkerData& d = m_WalkLd;
  d.m_State = kWalkerState_Falling;
  d.m_Speed = d.m_BlockedSpeed = 0.0f;
  d.m_PreJumpTimer = -1.0f;
  d.m_JumpForce[0] = d.m_JumpForce[1] = 0.0f;
  d.m_AftertouchForce = d.m_AftertouchPush = 0.0f;
  d.m_GroundDirection[0] = 0.0f;
  d.m_GroundDirection[1] = -1.0f;
  d.m_DoubleJumpAvailable = 1;
}

// Fixed by the vehicle or landed under physics; either one ends a jump or a fall.
bool WalkingVehiclePart::IsPhysicsStatic() { return IsFixed() || GetPhysicsData().m_Landed == kLanded; }

// The base part's work (sinking, crates) comes first and runs even when the part is out of play;
// the walker itself then stops.
void WalkingVehiclePart::PartUpdate(float fTime) {
  VehiclePart::PartUpdate(fTime);
  if (!IsInPlay(false, false)) return;
  WalkerData& d = m_WalkLd;
  PhysicsEntity::DecrementTimer(d.m_PreJumpTimer);
  // The push counts for one update only; the airborne states below set it again.
  d.m_AftertouchPush = 0.0f;
  const float fDriveX = GetDriveVelocity().x;
  switch (d.m_State) {
    case kWalkerState_Standing:
    case kWalkerState_Walking:
    case kWalkerState_WalkBlocked:
      // Letting go of the drive ends the blocked state. While the drive is held, UpdateWalking
      // tries the step again on each update.
      if (d.m_State == kWalkerState_WalkBlocked && fDriveX == 0.0f) d.m_State = kWalkerState_Standing;
      UpdateWalking(fTime, fDriveX);
      // Being on the ground gives the double jump back.
      d.m_DoubleJumpAvailable = 1;
      break;
    case kWalkerState_PreJump: {
      SetVelocityXY(0.0f, 0.0f);
      d.m_Speed = 0.0f;
      // A blocked vehicle cancels the jump, and the part returns to Standing without having left
      // the ground.
      if (m_pVehicle != nullptr && m_pVehicle->GetFlag(BaseVehicle::kFlag_Blocked)) {
        d.m_State = kWalkerState_Standing;
        break;
      }
      // The pre-jump delay is always 0: the jump is made at once.
      if (d.m_PreJumpTimer == -1.0f) d.m_PreJumpTimer = 0.0f;
      if (d.m_PreJumpTimer != 0.0f) break;
      const CollisionVec2 at = GetLegacyPosition();
      // Frees the part and zeroes its velocity, so the jump starts from rest. Gravity has to be
      // turned on separately, otherwise the Jumping state would see no gravity and end the jump at
      // its next update.
      MakeDynamic({at.x, -at.y});
      EnableGravity(true);
      // World y up, legacy y down.
      ApplyImpulse(d.m_JumpForce[0], -d.m_JumpForce[1], 0.0f);
      d.m_State = kWalkerState_Jumping;
      d.m_PreJumpTimer = -1.0f;
      break;
    }
    case kWalkerState_Jumping:
    case kWalkerState_DoubleJumping:
      // A part without gravity cannot come down, so it counts as landed as well.
      if (IsPhysicsStatic() || !HasGravity()) {
        d.m_State = kWalkerState_Standing;
        break;
      }
      // Spent while the double jump is under way; for a kind that is not single use the flag stays
      // set and the jump can be repeated.
      if (d.m_State == kWalkerState_DoubleJumping && IsDoubleJumpSingleUse()) d.m_DoubleJumpAvailable = 0;
      // Written as a negated comparison so that a NaN is reported too.
      if (!(std::fabs(d.m_AftertouchForce) < 10000.0f))
        WalkingVehiclePartLocal::Report(__LINE__, "fabs(m_Ld.m_fAftertouchForce)<10000.0f");
      // Steering in the air: a force of 4 with the drive at -0.5 pushes by -2 on each update.
      // Without drive there is no push.
      d.m_AftertouchPush = d.m_AftertouchForce * fDriveX;
      if (d.m_AftertouchPush != 0.0f) ApplyImpulse(d.m_AftertouchPush, 0.0f, 0.0f);
      break;
    case kWalkerState_Falling:
      // Falling also asks for ground contact, since a part that walked off an edge may touch down
      // before physics marks it landed.
      if (IsPhysicsStatic() || !HasGravity() || IsOnGround(false)) d.m_State = kWalkerState_Landing;
      break;
    // Lasts until the next update, which gives other code a chance to see the landing.
    case kWalkerState_Landing:
      d.m_State = kWalkerState_Standing;
      break;
    default:
      WalkingVehiclePartLocal::Report(__LINE__, "WalkingVehiclePart::ProxyUpdate - unrecognised walker state");
      break;
  }
}

// Works in three stages: new speed from the drive, a step along the land scaled by the tilt, then
// the resulting state and slope. The speed is stored even if the step fails.
void WalkingVehiclePart::UpdateWalking(float, float fDriveX) {
  WalkerData& d = m_WalkLd;
  // In the sea the drive is ignored, so the speed runs down as if it had been released.
  if (IsInSea()) fDriveX = 0.0f;
  const CollisionVec2 start = GetLegacyPosition();
  float px = start.x, py = start.y;
  const float fMax = m_fDriveMaxSpeed;
  const float dt = TaskMan::kLogicStep;
  float fSpeed = d.m_Speed;
  if (fDriveX != 0.0f) {
    // Turning away from an obstacle drops the speed built up against it, so the part does not
    // first have to brake before it can leave.
    if (d.m_BlockedSpeed != 0.0f && (d.m_BlockedSpeed > 0.0f) != (fDriveX > 0.0f)) {
      fSpeed = 0.0f;
      d.m_BlockedSpeed = 0.0f;
    } else {
      // The acceleration tweak is the time to reach full speed at full drive: with a maximum of 3
      // and a tweak of 0.5, each step adds 6 * dt, which reaches 3 after 0.5. The clamp holds both
      // directions.
      fSpeed = std::fmin(fMax, std::fmax(-fMax, fSpeed + fDriveX * fMax * dt / m_fDriveAccel));
    }
  } else {
    const float fDecel = fMax * dt / m_fDriveDecel;
    // Stops exactly at zero and cannot swing to the other side: 0.2 with a deceleration of 0.3
    // gives 0, not -0.1.
    fSpeed = fSpeed > 0.0f ? std::fmax(0.0f, fSpeed - fDecel) : std::fmin(0.0f, fSpeed + fDecel);
  }
  // Uphill (the tilt's sign is the speed's) the step shrinks, never below a
  // tenth; tipped past upright it crawls at a tenth.
  float fStep = fSpeed;
  if (fSpeed != 0.0f) {
    const float a = m_pVehicle != nullptr ? m_pVehicle->GetTiltAngle() : 0.0f;
    if (std::fabs(a) > WalkingVehiclePartLocal::kHalfPi) {
      fStep = 0.1f * fSpeed;
    } else if (a * fSpeed > 0.0f) {
      const float a2 = a * a;
      // The polynomial approximates the cosine of the tilt. At 1 radian the factor is about 0.54;
      // at 1.5 it would be about 0.07 and is held at 0.1, so a steep slope does not bring the part
      // to a halt.
      fStep = fSpeed * std::fmax(0.1f, 1.0f - 0.4967f * a2 + 0.03705f * a2 * a2);
    }
  }
  bool bMoved = false;
  if (fStep != 0.0f) {
    bool bGoOn = true;
    // Tests the current place again before each step. If it is refused, the part is put back at
    // its ideal position, or where it stands if there is none, and this update makes no step.
    if (!MakeDynamic({start.x, -start.y})) {
      WalkingVehiclePartLocal::Report(__LINE__, "Vehicle part couldn't be made dynamic to walk! Is it stuck in land?");
      CollisionVec2 anchor;
      if (!GetIdealPosition(anchor)) anchor = {start.x, -start.y};
      MakeDynamic(anchor);
      bGoOn = false;
    }
    if (bGoOn) {
      const bool bVehicleBlocked = m_pVehicle != nullptr && m_pVehicle->GetFlag(BaseVehicle::kFlag_Blocked);
      if (m_bLandWalking && !bVehicleBlocked) {
        const float fHeight = static_cast<float>(m_iDriveHeight);
        // px and py are advanced along the ground, climbing or dropping at most the drive height.
        // Below, -1 is treated as lost ground and 0 as no way forward.
        const int32_t r = StepAlongGround(px, py, fStep, fHeight, fHeight, true);
        if (r == -1) {
          d.m_State = kWalkerState_Falling;
          // The fall starts with the distance the step covered as its velocity, so the part leaves
          // the edge at walking pace.
          SetVelocityXY(px - start.x, py - start.y);
          EnableGravity(true);
          bGoOn = false;
        } else if (r == 0) {
          bGoOn = false;
          PhysicsMan* pPhysics = GetPhysicsMan();
          // A failed step counts as blocked only if something is found one drive length to the
          // side. Otherwise the state is settled further down, and the part stands.
          if (pPhysics != nullptr && pPhysics->GetEntityAtPoint({start.x + fDriveX, -start.y}, 0xFFFFFFFFu) != nullptr) {
            d.m_BlockedSpeed = fSpeed;
            d.m_State = kWalkerState_WalkBlocked;
          }
        }
      }
      if (bGoOn) {
        // The first update out of Standing changes only the state; the stepped position is written
        // from the next update on.
        if (d.m_State == kWalkerState_Standing) {
          d.m_State = kWalkerState_Walking;
          bMoved = true;
        } else {
          bMoved = MoveIfFreeXY(px, py);
          if (bMoved) {
            SetPositionXY(px, -py);
            d.m_State = kWalkerState_Walking;
          }
        }
      }
    }
  }
  // No step was made and the state is not one that must survive: the part stands. bMoved turns
  // true if it was not standing before, so the slope is measured once more at the stopping place.
  if (!bMoved && d.m_State != kWalkerState_Falling && d.m_State != kWalkerState_DoubleJumping &&
      d.m_State != kWalkerState_WalkBlocked) {
    bMoved = d.m_State != kWalkerState_Standing;
    d.m_State = kWalkerState_Standing;
  }
  d.m_Speed = fSpeed;
  if (bMoved) {
    CollisionVec2 sumCount;
    MeasureGroundSlope(px, py, static_cast<float>(m_iDriveHeight), sumCount);
    const float x = sumCount.x, y = sumCount.y;
    // A zero vector has no direction; the last ground direction stays instead of being divided by
    // zero.
    if (x * x + y * y == 0.0f) {
      WalkingVehiclePartLocal::Report(__LINE__, "x * x + y * y != 0.0f");
    } else {
      const float fLen = std::sqrt(x * x + y * y);
      d.m_GroundDirection[0] = x / fLen;
      d.m_GroundDirection[1] = y / fLen;
    }
  }
}

// A press makes a forward jump from the ground or a double jump in the air; a release turns
// DoubleJumping back into Jumping. The answer says whether the state changed.
bool WalkingVehiclePart::StartJump(bool bStart, int32_t iFacing) {
  WalkerData& d = m_WalkLd;
  if (!bStart) {
    if (d.m_State != kWalkerState_DoubleJumping) return false;
    d.m_State = kWalkerState_Jumping;
    return true;
  }
  // Ahead forces are stored without a side: a force of 5 becomes -5 when facing left.
  const float fSide = iFacing == BaseVehicle::kFacing_Left ? -1.0f : 1.0f;
  if (d.m_State == kWalkerState_Standing || d.m_State == kWalkerState_Walking) {
    d.m_JumpForce[0] = m_fJumpForwardAheadForce * fSide;
    d.m_JumpForce[1] = m_fJumpForwardUpForce;
    d.m_AftertouchForce = m_fJumpForwardAftertouchForce;
    d.m_State = kWalkerState_PreJump;
    return true;
  }
  // Only Jumping qualifies, so holding a double jump does not start another one; it has to be
  // released first.
  if (d.m_State == kWalkerState_Jumping && d.m_DoubleJumpAvailable != 0) {
    d.m_AftertouchForce = m_fJumpForwardAftertouchForce;
    const float fx = m_fDoubleJumpAheadForce * fSide, fy = m_fDoubleJumpUpForce;
    if (fx * fx + fy * fy > 1e-9f) {
      const CollisionVec2 at = GetLegacyPosition();
      // Read before MakeDynamic, which zeroes the velocity. It is set again below so that the
      // second push adds to the flight.
      const CollisionVec2 v = GetVelocity();
      if (IsFixed()) MakeDynamic({at.x, -at.y});
      SetVelocityXY(v.x, v.y);
      EnableGravity(true);
      ApplyImpulse(fx, -fy, 0.0f);
    }
    d.m_State = kWalkerState_DoubleJumping;
    return true;
  }
  return false;
}

// The jump straight up: no force ahead, and its own aftertouch force. Unlike StartJump it has no
// effect in the air.
bool WalkingVehiclePart::RequestJump(bool bStart) {
  WalkerData& d = m_WalkLd;
  if (!bStart || (d.m_State != kWalkerState_Standing && d.m_State != kWalkerState_Walking)) return false;
  d.m_JumpForce[0] = 0.0f;
  d.m_JumpForce[1] = m_fJumpUpForce;
  d.m_AftertouchForce = m_fJumpUpAftertouchForce;
  d.m_State = kWalkerState_PreJump;
  return true;
}

// A part pushing against an obstacle counts as moving, and so does one about to jump.
bool WalkingVehiclePart::IsPartMoving() {
  return IsJumping() || m_WalkLd.m_State == kWalkerState_Walking || m_WalkLd.m_State == kWalkerState_WalkBlocked;
}

// Needs land under the part, so walking at top speed on another object does not count. The small
// margin absorbs rounding.
bool WalkingVehiclePart::IsAtFullSpeed() {
  return m_WalkLd.m_State == kWalkerState_Walking && GetLastGroundContact() == TaskType_Land &&
         std::fabs(m_WalkLd.m_Speed) >= m_fDriveMaxSpeed - 1e-9f;
}

// Skips the acceleration: a full drive of 1 or -1 gives top speed at once, while a partial drive
// such as 0.5 leaves the part standing.
void WalkingVehiclePart::StartMoving() {
  WalkerData& d = m_WalkLd;
  const float x = GetDriveVelocity().x;
  if (x >= 1.0f) {
    d.m_State = kWalkerState_Walking;
    d.m_Speed = m_fDriveMaxSpeed;
  } else if (x <= -1.0f) {
    d.m_State = kWalkerState_Walking;
    d.m_Speed = -m_fDriveMaxSpeed;
  } else {
    d.m_State = kWalkerState_Standing;
    d.m_Speed = 0.0f;
  }
  d.m_BlockedSpeed = 0.0f;
}

// Enters Jumping, not Falling, so steering in the air applies, and a double jump too while one is
// available.
void WalkingVehiclePart::StartFalling() {
  m_WalkLd.m_State = kWalkerState_Jumping;
  ResetGroundTestTimer();
}

bool WalkingVehiclePart::IsJumping() {
  const int32_t s = m_WalkLd.m_State;
  return s == kWalkerState_PreJump || s == kWalkerState_Jumping || s == kWalkerState_DoubleJumping;
}

const char* WalkingVehiclePart::GetStateName() {
  // Indexed by the state's value, so the order must follow the state constants. A new state needs
  // its name at the matching place.
  static const char* const kNames[kWalkerState_Max] = {"Standing", "Walking",       "WalkBlocked", "PreJump",
                                                       "Jumping",  "DoubleJumping", "Falling",     "Landing"};
  const int32_t s = m_WalkLd.m_State;
  return s >= 0 && s < kWalkerState_Max ? kNames[s] : "INVALID";
}

bool WalkingVehiclePart::CollideAsPart(bool bHitPart, PhysicsEntity* pOther, int32_t iDirection) {
  // May change the direction, and both the cases below and the base part use the refined one.
  RefineCollisionDirection(pOther, iDirection);
  WalkerData& d = m_WalkLd;
  const CollisionVec2 p = GetLegacyPosition();
  const CollisionVec2 v = GetVelocity();
  // Asks first whether the target is free, so a nudge out of contact does not push the part into
  // something else.
  auto moveIfFree = [this](float x, float y) {
    if (QueryCollisionAt(x, y) == nullptr) MoveIfFreeXY(x, y);
  };
  if (d.m_State == kWalkerState_Jumping || d.m_State == kWalkerState_Falling) {
    if (iDirection == 2 || iDirection == 4) {
      // Backs off one unit against the motion on both axes: a velocity of (3, -2) moves the part
      // by (-1, 1). A zero component counts as negative and gives +1.
      moveIfFree(p.x + (v.x > 0.0f ? -1.0f : 1.0f), p.y + (v.y > 0.0f ? -1.0f : 1.0f));
    } else if (iDirection == 3) {
      // The struck part lands, while a sibling told of the same hit goes on falling.
      d.m_State = bHitPart ? kWalkerState_Landing : kWalkerState_Falling;
      moveIfFree(p.x + (v.x > 0.0f ? -1.0f : 1.0f), p.y);
    } else {
      d.m_State = kWalkerState_Falling;
    }
  } else if (d.m_State == kWalkerState_DoubleJumping) {
    // Takes back the sideways motion and goes down by the vertical speed: at (50, 20) with
    // velocity (2, -3) the target is (48, 23). If that place is taken, the part has landed.
    const float tx = p.x - v.x, ty = p.y + std::fabs(v.y);
    if (QueryCollisionAt(tx, ty) != nullptr)
      d.m_State = kWalkerState_Landing;
    else
      MoveIfFreeXY(tx, ty);
  }
  return VehiclePart::CollideAsPart(bHitPart, pOther, iDirection);
}

void WalkingVehiclePart::RegisterLogicalRanges() {
  VehiclePart::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_WalkLd, reinterpret_cast<const uint8_t*>(&m_WalkLd) + sizeof(m_WalkLd));
}

bool WalkingVehiclePart::IsValidData(const WalkerData& d) {
  const float afValues[] = {d.m_Speed,           d.m_BlockedSpeed,       d.m_PreJumpTimer,      d.m_JumpForce[0],
                            d.m_JumpForce[1],    d.m_AftertouchForce,    d.m_AftertouchPush,    d.m_GroundDirection[0],
                            d.m_GroundDirection[1]};
  for (float f : afValues)
    if (!std::isfinite(f)) return false;
  // The state indexes the name table and drives the switch, so it must be one of the known values.
  return d.m_State >= 0 && d.m_State < kWalkerState_Max && d.m_DoubleJumpAvailable <= 1;
}

// Checks the first two blocks of the chain, the walker's and then the base part's. They are copied
// out because pIn need not be aligned.
bool WalkingVehiclePart::IsValidChain(const uint8_t* pIn) {
  WalkerData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  VehiclePart::Data part;
  std::memcpy(&part, pIn + kOwnDataSize, VehiclePart::kOwnDataSize);
  return IsValidData(own) && VehiclePart::IsValidData(part);
}

FLOW_DATA_DEFINE_CHAIN(WalkingVehiclePart, VehiclePart, m_WalkLd)
FLOW_DATA_DEFINE_NAMES(WalkingVehiclePart, VehiclePart, m_WalkLd)

uint32_t WalkingVehiclePart::RestoreData(const uint8_t* pIn) {
  // Nothing at all is restored if either block is bad, so walker and part cannot end up from
  // different snapshots. The full size is still returned, which keeps the caller's read position
  // right.
  if (!IsValidChain(pIn)) return GetDataSize();
  FlowData::Restore(this, "WalkingVehiclePart", &m_WalkLd, pIn, kOwnDataSize);
  return kOwnDataSize + VehiclePart::RestoreData(pIn + kOwnDataSize);
}
