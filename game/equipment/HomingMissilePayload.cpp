/*
 * Flies a missile through three phases driven by two countdowns: unguided, steering towards a
 * marked point, then unguided again. Drop fills the timers and the target, LogicUpdate picks the
 * phase on each update, and Steer bends the velocity while homing. The phase flags, timers and
 * steering vector sit in m_H, which is saved, checked and restored in front of the missile's own
 * block; sound and mesh clips stay outside it and are skipped in simulation.
 */
#include "game/equipment/HomingMissilePayload.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/world/DestructibleEntity.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_HomingMissilePayload = {
    0x3C8A51E7, 0x6B20, 0x4D9F, {0x91, 0x4E, 0x0A, 0x7B, 0xD2, 0x35, 0xE8, 0x16}};
inline constexpr GUID CLSID_HomingClustilePayload = {
    0xB7E2049D, 0x15F3, 0x4C6A, {0x83, 0xA1, 0x6F, 0x2C, 0x98, 0x4B, 0x0E, 0x57}};

static const QebClassInfo s_HomingMissilePayloadInfo = {"HomingMissilePayload", 0, sizeof(HomingMissilePayload),
                                                        &CLSID_HomingMissilePayload, &g_GameUnit, 0, 0, 0, nullptr,
                                                        nullptr};
XEntityClass HomingMissilePayload::c_class(&s_HomingMissilePayloadInfo, &MissilePayload::c_class,
                                           &QebCreateTracked<HomingMissilePayload>, kCategoryEntity, nullptr);
static const QebClassInfo s_HomingClustilePayloadInfo = {"HomingClustilePayload", 0, sizeof(HomingClustilePayload),
                                                         &CLSID_HomingClustilePayload, &g_GameUnit, 0, 0, 0, nullptr,
                                                         nullptr};
XEntityClass HomingClustilePayload::c_class(&s_HomingClustilePayloadInfo, &HomingMissilePayload::c_class,
                                            &QebCreateTracked<HomingClustilePayload>, kCategoryEntity, nullptr);

namespace HomingMissilePayloadLocal {
// The timers count fixed steps, not the time passed to LogicUpdate, so one second is 60 updates.
constexpr float kTick = 1.0f / 60.0f;
// Ends on exactly 0, which LogicUpdate needs because it compares the timers with == 0.0f. A timer
// at 0.01 becomes 0, not a small negative number.
void CountDown(float& fTimer) { fTimer = fTimer > kTick ? fTimer - kTick : 0.0f; }
void Report(int32_t iLine, const char* pszExpr) { QebAssertFailed("HomingMissilePayload", iLine, pszExpr); }
}  // namespace HomingMissilePayloadLocal

HomingMissilePayload::HomingMissilePayload() {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_BounceMode = 1;
  m_ExplodeMode = 0;
  m_M.m_RotationMode = 1;
  m_CollisionOnlySet = 0;
  m_M.m_ImpactSet = kImpactSet;
  // Clears the padding too: the checksum text covers all 32 bytes, so stray padding would make
  // equal missiles differ.
  std::memset(&m_H, 0, sizeof(m_H));
}

HomingMissilePayload::~HomingMissilePayload() = default;

void HomingMissilePayload::Initialize() {
  MissilePayload::Initialize();
  // The null test keeps a second Initialize from creating another sound. In simulation the pointer
  // stays null, which is why its users test it.
  if (!IsInSimulation() && m_pFlightSound == nullptr) m_pFlightSound = BaseSound::Create("", this).Get();
}

void HomingMissilePayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  HomingBlock& h = m_H;
  h.m_SteeringTaken = h.m_Locked = h.m_Dud = 0;
  h.m_Target[0] = drop.m_Target[0];
  // Legacy y runs opposite to the y of the drop's target: 50 is stored as -50, so Steer can
  // subtract the legacy position directly.
  h.m_Target[1] = -drop.m_Target[1];
  PlayPayloadAnim("Go", true, false);
  if (!IsInSimulation() && m_pFlightSound != nullptr) {
    XString strSound;
    GetTextParam("TrailSound", strSound);
    m_pFlightSound->SetSoundID(strSound.c_str());
  }
  float fDelay = 0.0f, fPeriod = 0.0f;
  GetNumberParam("HomingDelay", fDelay);
  GetNumberParam("HomingPeriod", fPeriod);
  // The negated test also catches NaN, which a plain < 0 would let through into the timers.
  if (!(fDelay >= 0.0f)) {
    HomingMissilePayloadLocal::Report(__LINE__, "HomingDelay >= 0");
    fDelay = 0.0f;
  }
  // A bad period counts as 0 below. Both timers then run out in the same update and the missile
  // goes straight to its dud phase without steering.
  if (!(fPeriod > 0.0f)) HomingMissilePayloadLocal::Report(__LINE__, "HomingPeriod > 0");
  h.m_DelayTimer = fDelay;
  // Both timers start at launch, so this one includes the delay: a delay of 0.5 and a period of 3
  // give 3.5, and steering lasts from 0.5 to 3.5 seconds.
  h.m_HomingTimer = fDelay + (fPeriod > 0.0f ? fPeriod : 0.0f);
  // These three limits live outside m_H, so they are not part of the saved block.
  GetNumberParam("HomingMaxSpeed", m_fMaxSpeed);
  GetNumberParam("HomingSeekFactor", m_fSeekFactor);
  GetNumberParam("HomingDistIgnore", m_fIgnoreDistance);
  SetHomingLook(false);
}

// The mode and the flag are set before the early return, so a missile in simulation or without a
// mesh keeps the same logical state as a shown one.
void HomingMissilePayload::SetHomingLook(bool bHoming) {
  m_M.m_RotationMode = bHoming ? 2 : 1;
  m_H.m_HomingLook = bHoming ? 1 : 0;
  // Flying, the mesh plays "Red"; homing (facing its flight), "Blue".
  BaseMesh* pMesh = GetPayloadMesh();
  if (pMesh == nullptr || IsInSimulation()) return;
  const int32_t iShown = pMesh->PlayAnimationByName(bHoming ? "Blue" : "Red", 1.0f, true, false, 0.0f, 0, 0);
  if (iShown != BaseMesh::kInvalidAnimID) pMesh->RestartAnimation(iShown);
  // Looked up first, so a mesh whose descriptor lacks the other clip is not asked to stop it.
  if (pMesh->FindDescriptorAnimation(bHoming ? "Red" : "Blue") != BaseMesh::kInvalidAnimID)
    pMesh->StopAnimationByName(bHoming ? "Red" : "Blue");
}

void HomingMissilePayload::StartTrail() {
  BasePayload::StartTrail();
  if (!IsInSimulation() && m_pFlightSound != nullptr) m_pFlightSound->Play(0);
}

void HomingMissilePayload::StopTrail() {
  BasePayload::StopTrail();
  if (!IsInSimulation() && m_pFlightSound != nullptr) m_pFlightSound->Stop(1);
}

float HomingMissilePayload::LogicUpdate(float fLogicalTime) {
  MissilePayload::LogicUpdate(fLogicalTime);
  if (!IsInPlay(false, false)) return HomingMissilePayloadLocal::kTick;
  HomingBlock& h = m_H;
  HomingMissilePayloadLocal::CountDown(h.m_DelayTimer);
  HomingMissilePayloadLocal::CountDown(h.m_HomingTimer);
  const CollisionVec2 at = GetLegacyPosition();
  // While the delay runs neither branch is taken. The first branch homes, and the second runs
  // once, when the homing time is used up.
  if (h.m_DelayTimer == 0.0f && h.m_HomingTimer != 0.0f) {
    // The lock sound and the trail belong to the first homing update; m_Locked keeps later ones
    // from starting them again.
    if (h.m_Locked == 0) {
      XString strSound;
      if (!IsInSimulation() && GetTextParam("LockSound", strSound) && !strSound.IsEmpty())
        SoundMan::PlaySoundAt(strSound.c_str(), XVector2f{at.x, -at.y});
      StartTrail();
      h.m_Locked = 1;
    }
    Steer();
  } else if (h.m_HomingTimer == 0.0f && h.m_Dud == 0) {
    StopTrail();
    XString strSound;
    if (!IsInSimulation() && GetTextParam("DudSound", strSound) && !strSound.IsEmpty())
      SoundMan::PlaySoundAt(strSound.c_str(), XVector2f{at.x, -at.y});
    h.m_Dud = 1;
    SetHomingLook(false);
  }
  return HomingMissilePayloadLocal::kTick;
}

void HomingMissilePayload::Steer() {
  HomingBlock& h = m_H;
  if (h.m_HomingLook == 0) SetHomingLook(true);
  const CollisionVec2 p = GetLegacyPosition();
  // The vector is taken from the real velocity once and then carried in m_Steering. Whatever else
  // changes the velocity while homing is overwritten by the next steering step.
  if (h.m_SteeringTaken == 0) {
    const CollisionVec2 v = GetVelocity();
    h.m_Steering[0] = v.x;
    h.m_Steering[1] = v.y;
    h.m_SteeringTaken = 1;
  }
  const float dx = h.m_Target[0] - p.x, dy = h.m_Target[1] - p.y;
  const float fDist = std::sqrt(dx * dx + dy * dy);
  // Close to the target the missile keeps its velocity (and may fly past).
  if (m_fIgnoreDistance > fDist) return;
  // Reached only with an ignore distance of 0 or less; it guards the divisions by fDist below.
  if (fDist == 0.0f) {
    // On the target itself there is no way to steer.
    HomingMissilePayloadLocal::Report(__LINE__, "x * x + y * y != 0.0f");
    return;
  }
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  const float w = world.right - world.left;
  // The seek force: full at the target, a quarter from 0.75 of the world's
  // width on.
  const float k = w > 0.0f ? std::max(0.25f * w, std::min(w, w - fDist)) / w : 1.0f;
  // In a world 1000 wide, a target 400 away gives k = 0.6 and one 900 away gives 0.25, not 0.1.
  // With a seek factor of 1.5 and the target straight along x at 400, the x part grows by 0.9 per
  // update.
  h.m_Steering[0] += dx / fDist * k * m_fSeekFactor;
  h.m_Steering[1] += dy / fDist * k * m_fSeekFactor;
  const float fSpeed = std::sqrt(h.m_Steering[0] * h.m_Steering[0] + h.m_Steering[1] * h.m_Steering[1]);
  // Both parts shrink by the same ratio, which keeps the direction: (30, 40) under a limit of 25
  // becomes (15, 20). Slower vectors are left alone.
  if (fSpeed > m_fMaxSpeed && fSpeed > 0.0f) {
    h.m_Steering[0] *= m_fMaxSpeed / fSpeed;
    h.m_Steering[1] *= m_fMaxSpeed / fSpeed;
  }
  SetVelocityXY(h.m_Steering[0], h.m_Steering[1]);
}

// ---- logical data ----

bool HomingMissilePayload::IsValidBlock(const uint8_t* pBlock) {
  HomingBlock b;
  // Copied out because the byte pointer need not be aligned for the struct.
  std::memcpy(&b, pBlock, sizeof(b));
  for (uint8_t u : {b.m_SteeringTaken, b.m_Locked, b.m_Dud, b.m_HomingLook})
    if (u > 1) return false;
  for (float f : {b.m_Target[0], b.m_Target[1], b.m_Steering[0], b.m_Steering[1]})
    if (!std::isfinite(f)) return false;
  // The limit of 3600 applies to delay and period together, since m_HomingTimer starts as their
  // sum.
  for (float f : {b.m_DelayTimer, b.m_HomingTimer})
    if (!std::isfinite(f) || f < 0.0f || f >= 3600.0f) return false;
  return MissilePayload::IsValidBlock(pBlock + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(HomingMissilePayload, MissilePayload, m_H)

uint32_t HomingMissilePayload::RestoreData(const uint8_t* pIn) {
  // A bad homing or missile block is refused whole, with a report.
  if (!IsValidBlock(pIn)) {
    // Nothing has been written yet, and the full size is still returned so the caller can step
    // over the refused block.
    HomingMissilePayloadLocal::Report(__LINE__, "0 && \"restored HomingMissilePayload block refused\"");
    return GetDataSize();
  }
  // The order of own block, then missile block, is shared with the checksum text and the member
  // names; change them together.
  FlowData::Restore(this, "HomingMissilePayload", &m_H, pIn, kOwnDataSize);
  return kOwnDataSize + MissilePayload::RestoreData(pIn + kOwnDataSize);
}

std::string HomingMissilePayload::GetDataMemberName(uint32_t uOffset) {
  // Offset 31 is still in this block; 32 becomes offset 0 of the missile's.
  if (uOffset < kOwnDataSize) return "HomingMissilePayload";
  return MissilePayload::GetDataMemberName(uOffset - kOwnDataSize);
}

void HomingMissilePayload::GetChecksumText(std::string& strOut) {
  std::string strBase;
  MissilePayload::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_H, kOwnDataSize) + strBase;
}

void HomingMissilePayload::RegisterLogicalRanges() {
  MissilePayload::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_H, &m_H + 1);
}

// Overrides the 0 that the homing missile's constructor has just stored.
HomingClustilePayload::HomingClustilePayload() { m_ExplodeMode = 1; }
HomingClustilePayload::~HomingClustilePayload() = default;
