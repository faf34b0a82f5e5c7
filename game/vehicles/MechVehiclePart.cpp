/*
 * Adds gliding and surface-angle tracking on top of a walking part. SetUp copies the tuning values
 * out of the owning vehicle's datum, and PartUpdate uses them after the base update has run. On
 * each update in play it decides afresh whether the part glides, then either applies the glide
 * responses or restores the normal ones, and finally samples the ground angle. The timer, last
 * sampled position and glide flag sit in one plain block that is registered as a logical range and
 * restored ahead of the base's data.
 */
#include "game/vehicles/MechVehiclePart.h"

#include <cmath>
#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/MechVehicle.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_MechVehiclePartInfo = {"MechVehiclePart", 0, sizeof(MechVehiclePart),
                                                   &CLSID_MechVehiclePart, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass MechVehiclePart::c_class(&s_MechVehiclePartInfo, &WalkingVehiclePart::c_class,
                                      &QebCreateTracked<MechVehiclePart>, kCategoryEntity, nullptr);

namespace MechVehiclePartLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("MechVehiclePart", iLine, pszText); }
// With no datum fOut is not touched, so the member's initialiser from the header stays in force
// after the report.
void ReadFloat(const QebScript::Datum* pDatum, const char* pszKey, float& fOut) {
  if (pDatum == nullptr || FAILED(QebScript::ToNumber(pDatum, pszKey, fOut))) Report(__LINE__, "XSUCCEEDED(Result)");
}
}  // namespace MechVehiclePartLocal

MechVehiclePart::MechVehiclePart() {
  std::memset(&m_MechPartLd, 0, sizeof(m_MechPartLd));
  // Zero would mean an expired countdown, so the "off" value has to be written after the clear.
  m_MechPartLd.m_LandAngleTimer = -1.0f;
}

void MechVehiclePart::Initialize() {
  WalkingVehiclePart::Initialize();
  m_MechPartLd.m_LandAngleTimer = -1.0f;
}

void MechVehiclePart::SetUp() {
  using MechVehiclePartLocal::ReadFloat;
  WalkingVehiclePart::SetUp();
  const QebScript::Datum* pDatum = m_pVehicle != nullptr ? m_pVehicle->GetDatum() : nullptr;
  ReadFloat(pDatum, "GlideControl", m_fGlideControl);
  ReadFloat(pDatum, "GlideDrag", m_fGlideDrag);
  ReadFloat(pDatum, "GlideWindFactor", m_fGlideWindFactor);
  ReadFloat(pDatum, "GlideGravityFactor", m_fGlideGravityFactor);
  // The negated test also catches NaN, which fails every comparison.
  if (!(m_fGlideGravityFactor > 1e-9f)) {
    MechVehiclePartLocal::Report(__LINE__, "Glide gravity factor of 0 not supported!");
    m_fGlideGravityFactor = 0.1f;
  }
  ReadFloat(pDatum, "LandAngleUpdatePeriodSecs", m_fLandAnglePeriod);
  if (!(m_fLandAnglePeriod > 0.0f)) {
    MechVehiclePartLocal::Report(__LINE__, "m_tLandAngleUpdatePeriodSecs > 0.0f");
    m_fLandAnglePeriod = 1.0f;
  }
  MechPartData& d = m_MechPartLd;
  d.m_LastLandAnglePos[0] = d.m_LastLandAnglePos[1] = 0.0f;
  d.m_LandAngleTimer = -1.0f;
  d.m_Gliding = 0;
}

void MechVehiclePart::PartUpdate(float fTime) {
  WalkingVehiclePart::PartUpdate(fTime);
  if (!IsInPlay(false, false)) return;
  MechPartData& d = m_MechPartLd;
  // -1 marks "off", so a running countdown is clamped at 0 and cannot drift below it.
  if (d.m_LandAngleTimer != -1.0f)
    d.m_LandAngleTimer = std::fmax(0.0f, d.m_LandAngleTimer - TaskMan::kLogicStep);
  d.m_Gliding = 0;
  // Up held while coming down (or level) in the air glides.
  const CollisionVec2 drive = GetDriveVelocity();
  // The two y axes are opposed: drive.y is positive for up, while velocity.y is positive when
  // falling.
  if (drive.y > 0.0f && !IsFixed() && GetVelocity().y >= 0.0f && !IsOnGround(false)) {
    d.m_Gliding = 1;
    SetWalkerState(kWalkerState_DoubleJumping);
  }
  // A slam stops the glide at once.
  if (d.m_Gliding != 0 && m_pVehicle != nullptr && m_pVehicle->GetClass()->IsKindOf(&MechVehicle::c_class) &&
      static_cast<MechVehicle*>(m_pVehicle)->IsSlamming()) {
    // Clearing the flag before the branch below sends this same tick through the reset path.
    d.m_Gliding = 0;
    StopWalking();
  }
  if (d.m_Gliding != 0) {
    const PhysicsMan* pPhysics = GetPhysicsMan();
    const float g = pPhysics != nullptr ? pPhysics->GetData().WorldGravity : 0.0f;
    // With gravity 10, control 0.4 and full left (-1) the push is 10 * 0.5 * 0.4 * -1 = -2.
    // Without a physics manager it is 0.
    ApplyWorldImpulse(CollisionVec2{g * 0.5f * m_fGlideControl * drive.x, 0.0f}, 0.0f);
    SetAirFrictionValue(m_fGlideDrag);
    SetWindResponse(m_fGlideWindFactor);
    SetGravityResponse(m_fGlideGravityFactor);
    if (m_pVehicle != nullptr && !m_pVehicle->GetFlag(BaseVehicle::kFlag_PartJumping))
      m_pVehicle->SetFlag(BaseVehicle::kFlag_PartJumping, true);
  } else {
    ResetAirFriction();
    ResetWindResponse();
    // A response of 0 is left alone, so gravity that was switched off stays off. SetUp keeps the
    // glide factor above 0, so gliding itself does not look like that case.
    if (GetGravityResponse() != 0.0f) EnableGravity(true);
  }
  // The land's angle, at most once a period and only after a move.
  if (!IsJumping() && IsOnGround(false)) {
    if (d.m_LandAngleTimer == -1.0f || d.m_LandAngleTimer == 0.0f) {
      const CollisionVec2 at = GetLegacyPosition();
      const float dx = at.x - d.m_LastLandAnglePos[0], dy = -at.y - d.m_LastLandAnglePos[1];
      // -1 means the part has just landed, which forces a sample. The y is stored negated, so at.y
      // = 50 is kept as -50 and an unmoved part gives dy = 0.
      if (d.m_LandAngleTimer == -1.0f || dx * dx + dy * dy > 1e-9f) {
        UpdateSurfaceAngle();
        d.m_LastLandAnglePos[0] = at.x;
        d.m_LastLandAnglePos[1] = -at.y;
      }
      d.m_LandAngleTimer = m_fLandAnglePeriod;
    }
  } else {
    // Leaving the ground drops the countdown, so the next landing samples at once.
    d.m_LandAngleTimer = -1.0f;
  }
}

void MechVehiclePart::RefineCollisionDirection(PhysicsEntity* pCollidee, int32_t& iDirection) {
  if (pCollidee == nullptr) return;
  const CollisionVec2 p = GetLegacyPosition();
  // Left, right, above, below: the side the collidee lies on is opposite
  // the one free point.
  const float afDx[4] = {-1.0f, 1.0f, 0.0f, 0.0f};
  const float afDy[4] = {0.0f, 0.0f, -1.0f, 1.0f};
  const int32_t aiSide[4] = {2, 4, 3, 1};
  int32_t iHeld = 0, iFree = -1;
  for (int32_t i = 0; i < 4; ++i) {
    if (QueryCollisionAt(p.x + afDx[i], p.y + afDy[i]) == pCollidee)
      ++iHeld;
    else
      iFree = i;
  }
  // If only the left point is free, the collidee lies to the right and the result is 2. Any other
  // count of held points leaves iDirection as the caller set it.
  if (iHeld == 3 && iFree >= 0) iDirection = aiSide[iFree];
}

void MechVehiclePart::RegisterLogicalRanges() {
  WalkingVehiclePart::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_MechPartLd, reinterpret_cast<const uint8_t*>(&m_MechPartLd) + sizeof(m_MechPartLd));
}

bool MechVehiclePart::IsValidData(const MechPartData& d) {
  // A timer of -0.5 or NaN fails both halves of the timer test.
  return std::isfinite(d.m_LastLandAnglePos[0]) && std::isfinite(d.m_LastLandAnglePos[1]) &&
         (d.m_LandAngleTimer == -1.0f || (d.m_LandAngleTimer >= 0.0f && d.m_LandAngleTimer < 1.0e6f)) &&
         d.m_Gliding <= 1;
}

FLOW_DATA_DEFINE_CHAIN(MechVehiclePart, WalkingVehiclePart, m_MechPartLd)
FLOW_DATA_DEFINE_NAMES(MechVehiclePart, WalkingVehiclePart, m_MechPartLd)

uint32_t MechVehiclePart::RestoreData(const uint8_t* pIn) {
  MechPartData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  // Both blocks are checked before either is written. A refusal still returns the full size, so
  // the caller steps past the whole record.
  if (!IsValidData(own) || !WalkingVehiclePart::IsValidChain(pIn + kOwnDataSize)) return GetDataSize();
  FlowData::Restore(this, "MechVehiclePart", &m_MechPartLd, pIn, kOwnDataSize);
  return kOwnDataSize + WalkingVehiclePart::RestoreData(pIn + kOwnDataSize);
}
