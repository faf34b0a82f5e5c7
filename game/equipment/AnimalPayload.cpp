/*
 * Runs a walking missile as a small state machine on top of MissilePayload. Drop resets the state;
 * each LogicUpdate then counts the timers down, runs the missile's update, shows the current
 * animation, tries a walk step, copies the legacy position to the world position and picks the
 * next animation. Collide and WalkStep refresh the walk timer that ChooseAnimation reads to tell
 * running from jumping. This class's share of the snapshot is m_Animal, while the tunables and
 * sounds stay outside it.
 */
#include "game/equipment/AnimalPayload.h"

#include <cmath>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/LogicalData.h"
#include "game/match/BaseTurnStats.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/CrateMan.h"
#include "game/world/CollisionMask.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"

inline constexpr GUID CLSID_AnimalPayload = {0x5D0E7A24, 0x91C3, 0x4F6B, {0xA8, 0x35, 0x0E, 0x62, 0xD1, 0x9B, 0x47, 0xC3}};

static const QebClassInfo s_AnimalPayloadInfo = {"AnimalPayload", 0, sizeof(AnimalPayload), &CLSID_AnimalPayload,
                                                 &g_GameUnit,     0, 0, 0, nullptr, nullptr};
XEntityClass AnimalPayload::c_class(&s_AnimalPayloadInfo, &MissilePayload::c_class, &QebCreateTracked<AnimalPayload>,
                                    kCategoryEntity, nullptr);

namespace AnimalPayloadLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("AnimalPayload", iLine, pszText); }
// The range is half open: -1 passes, 3600 does not, and NaN or infinity is refused.
bool IsTimer(float f) { return std::isfinite(f) && f >= -1.0f && f < 3600.0f; }
}  // namespace AnimalPayloadLocal

AnimalPayload::AnimalPayload() {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_BounceMode = 3;
  m_ExplodeMode = 0;
  m_M.m_RotationMode = 0;
  m_CollisionOnlySet = 0;
  m_M.m_ImpactSet = 0;
  // Clearing the whole block also zeroes m_Pad0, which travels in the snapshot with the other
  // bytes.
  std::memset(&m_Animal, 0, sizeof(m_Animal));
  m_Animal.m_Marker = kBlockMarker;
  m_Animal.m_Walking = 1;
  m_Animal.m_ShownAnim = kAnim_NotShown;
  m_Animal.m_HalfWidth = 1.0f;
}

AnimalPayload::~AnimalPayload() = default;

// Each kind that is really dropped needs its own override, since this one reports an assertion and
// answers kEquip_Nothing.
int32_t AnimalPayload::GetEquipID() {
  AnimalPayloadLocal::Report(__LINE__, "0");
  return kEquip_Nothing;
}

void AnimalPayload::Initialize() {
  MissilePayload::Initialize();
  ReadTunables();
  if (!IsInSimulation()) {
    if (m_pRunSoundLandscape == nullptr) m_pRunSoundLandscape = BaseSound::Create("", this).Get();
    if (m_pRunSoundVehicle == nullptr) m_pRunSoundVehicle = BaseSound::Create("", this).Get();
  }
}

void AnimalPayload::ReadTunables() {
  const QebScript::Datum* pDatum = GetTweakDatum();
  // Without equipment data the tunables keep what they hold: the zero defaults, or whatever
  // SetTunables put there.
  if (pDatum == nullptr) return;
  Tunables& t = m_Tun;
  const struct {
    const char* pszKey;
    int32_t* pValue;
  } kInts[] = {{"?WalkSpeed", &t.m_WalkSpeed},         {"?WalkHeight", &t.m_WalkHeight},
               {"?CliffHeight", &t.m_CliffHeight},     {"?JumpDownAngle", &t.m_JumpDownAngle},
               {"?JumpDownSpeed", &t.m_JumpDownSpeed}, {"?JumpClearAngle", &t.m_JumpClearAngle},
               {"?JumpClearSpeed", &t.m_JumpClearSpeed}};
  for (const auto& k : kInts) QebScript::ToNumber(pDatum, k.pszKey, *k.pValue);
  QebScript::ToNumber(pDatum, "?WalkSpriteYOffset", t.m_WalkSpriteYOffset);
  QebScript::ToNumber(pDatum, "?RoofProximityDist", t.m_RoofProximityDist);
  QebScript::ToNumber(pDatum, "?JumpSteepDist", t.m_JumpSteepDist);
  QebScript::ToBool(pDatum, "?CanMoveWhenDeployed", t.m_CanMoveWhenDeployed);
  const struct {
    const char* pszKey;
    float* pValue;
  } kVectors[] = {{"?JumpBlock1", t.m_JumpBlock1}, {"?JumpBlock2", t.m_JumpBlock2},
                  {"?CrateCollectSize", t.m_CrateCollectSize}};
  // Each pair is read into a local and copied back only on success, so a failed read leaves both
  // numbers as they were.
  for (const auto& k : kVectors) {
    XVector2f v{k.pValue[0], k.pValue[1]};
    if (QebScript::ToVector(pDatum, k.pszKey, v) >= 0) {
      k.pValue[0] = v.x;
      k.pValue[1] = v.y;
    }
  }
  // A negative height would turn the walk's searches inside out: the
  // heights are clamped to 0, with one report for the data.
  bool bClamped = false;
  for (int32_t* p : {&t.m_WalkHeight, &t.m_CliffHeight})
    if (*p < 0) {
      *p = 0;
      bClamped = true;
    }
  if (bClamped) AnimalPayloadLocal::Report(__LINE__, "WalkHeight >= 0 && CliffHeight >= 0 (clamped to 0)");
}

void AnimalPayload::SetUp() {
  MissilePayload::SetUp();
  XString strSound;
  // The sound pointers are null in an AI simulation, so these tests cover that case too. A name
  // that can't be read leaves the sound's ID unchanged.
  if (m_pRunSoundLandscape != nullptr && QebScript::ToString(GetTweakDatum(), "?RunSoundLandscape", strSound) >= 0)
    m_pRunSoundLandscape->SetSoundID(strSound.c_str());
  if (m_pRunSoundVehicle != nullptr && QebScript::ToString(GetTweakDatum(), "?RunSoundVehicle", strSound) >= 0)
    m_pRunSoundVehicle->SetSoundID(strSound.c_str());
}

void AnimalPayload::StopRunSounds() {
  if (IsInSimulation()) return;
  for (BaseSound* p : {m_pRunSoundLandscape, m_pRunSoundVehicle})
    if (p != nullptr) p->Stop(1);
}

void AnimalPayload::RemoveFromPlay() {
  StopRunSounds();
  StopPayloadAnim();
  MissilePayload::RemoveFromPlay();
}

// The legacy y axis points down, so y changes sign: legacy (100, 250) becomes (100, -250).
XVector2f AnimalPayload::GetSoundPoint() {
  const CollisionVec2 at = GetLegacyPosition();
  return XVector2f{at.x, -at.y};
}

void AnimalPayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  // Written as a negated comparison so that NaN is reported as well as zero. The drop still goes
  // on, and a zero direction then faces 1, because 0 < 0 is false.
  if (!(std::fabs(drop.m_Velocity[0]) > 1.0e-9f))
    AnimalPayloadLocal::Report(__LINE__,
                               "fabs(pDrop->m_Init.dir.x) > (1.0e-9f) && \"Zero dir value passed to AnimalPayload::Drop!\"");
  SetFacing(drop.m_Velocity[0] < 0.0f ? 0 : 1);
  SetBounceY(0.0f);
  m_PhysLd.land_drag = 0.0f;
  SetCollisionTypeMask(static_cast<int32_t>(m_M.m_ImpactSet | m_ExtraCollideSet));
  m_Animal.m_WalkTimer = m_Animal.m_AttackTimer = m_Animal.m_AttackDuration = 0.0f;
  // Drop leaves the duration at 0 in an AI simulation or when the mesh has no Attack animation. An
  // attack started then gives way at the next state change.
  if (!IsInSimulation() && m_pPayloadMesh != nullptr && m_pPayloadMesh->FindDescriptorAnimation("Attack") >= 0)
    m_Animal.m_AttackDuration = m_pPayloadMesh->GetDescriptorAnimationLength("Attack");
  m_Animal.m_CurrentAnim = m_Animal.m_NextAnim = kAnim_Run;
  // A shown state that differs from the current one makes the first AnimationStep treat Run as new
  // and start it.
  m_Animal.m_ShownAnim = kAnim_NotShown;
  m_Animal.m_OnRope = m_Animal.m_RopeFiring = 0;
  const CollisionMask* pMask = GetCollisionMask();
  // Collide probes this far to either side: a mask 24 wide gives 12, and a missing mask gives 1.
  m_Animal.m_HalfWidth = pMask != nullptr ? static_cast<float>(pMask->GetWidth()) * 0.5f : 1.0f;
}

// Outside an attack the new state takes over at once, and entering Attack loads its timer. During
// an attack the request is only remembered in m_NextAnim until the timer has reached exactly 0, so
// DecrementTimer must stop at 0 for the attack to end.
void AnimalPayload::SetAnimState(int32_t iState) {
  AnimalBlock& a = m_Animal;
  if (a.m_CurrentAnim != kAnim_Attack) {
    if (iState == kAnim_Attack) a.m_AttackTimer = a.m_AttackDuration;
    a.m_CurrentAnim = a.m_NextAnim = iState;
    return;
  }
  a.m_NextAnim = iState;
  if (a.m_AttackTimer == 0.0f) a.m_CurrentAnim = iState;
}

float AnimalPayload::LogicUpdate(float fLogicalTime) {
  AnimalBlock& a = m_Animal;
  ++a.m_TickCount;
  DecrementTimer(a.m_WalkTimer);
  DecrementTimer(a.m_AttackTimer);
  const float fAnswer = MissilePayload::LogicUpdate(fLogicalTime);
  // Sink has to be set before AnimationStep, because ChooseAnimation overwrites it at the end of
  // the tick. While the animal is in the sea it is set again on each update, so the step sees Sink
  // unless an attack is still holding.
  if (IsInSea()) {
    if (a.m_CurrentAnim != kAnim_Attack) a.m_CurrentAnim = kAnim_Sink;
    a.m_NextAnim = kAnim_Sink;
  }
  if (!IsInSimulation()) AnimationStep();
  if (IsInPlay(false, false) && !IsInSea() && a.m_Walking == 1) WalkStep();
  // The missile update and the walk work on the legacy position, so the world position is
  // refreshed only after both. Moving this above WalkStep would leave the world position and the
  // run sounds one step behind.
  const CollisionVec2 legacy = GetLegacyPosition();
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(legacy.x, legacy.y);
  SetPositionXY(world.x, world.y);
  if (!IsInSimulation()) CollectCrates();
  for (BaseSound* p : {m_pRunSoundLandscape, m_pRunSoundVehicle})
    if (p != nullptr && p->IsPlaying()) p->SetPosition(XVector2f{world.x, world.y});
  ChooseAnimation();
  return fAnswer;
}

void AnimalPayload::ChooseAnimation() {
  AnimalBlock& a = m_Animal;
  // The first match wins: firing from the rope, hanging on the rope, then jump or run. A walk
  // timer of 0 means neither a walk step nor a contact has refreshed it for 0.1 seconds, so the
  // animal counts as airborne.
  const int32_t iState = a.m_RopeFiring != 0 ? kAnim_RopeFire
                         : a.m_OnRope != 0   ? kAnim_Rope
                         : a.m_WalkTimer == 0.0f ? kAnim_Jump
                                                 : kAnim_Run;
  if (a.m_CurrentAnim != kAnim_Attack) a.m_CurrentAnim = iState;
  a.m_NextAnim = iState;
  // The two states can differ here only during an attack, as the line above the assignment has
  // made them equal otherwise. SetAnimState then ends the attack if its timer has run out.
  if ((iState == kAnim_Jump || iState == kAnim_Run) && a.m_NextAnim != a.m_CurrentAnim) SetAnimState(a.m_NextAnim);
}

void AnimalPayload::AnimationStep() {
  if (!IsInPlay(false, false)) return;
  AnimalBlock& a = m_Animal;
  // The state is already on show, so its animation is requested again on each step.
  if (a.m_CurrentAnim == a.m_ShownAnim) {
    switch (a.m_CurrentAnim) {
      case kAnim_None:
        StopPayloadAnim();
        break;
      case kAnim_Run:
        PlayPayloadAnim("Run", true, false);
        break;
      case kAnim_Jump:
        PlayPayloadAnim("Jump", true, false);
        break;
      case kAnim_Sink:
        PlayPayloadAnim("Sink", true, false);
        break;
      case kAnim_FlySuper:
        PlayPayloadAnimMode4("FlySuper");
        PlayPayloadOverlayAnim("CapeFlap", true);
        break;
      case kAnim_FlyAqua:
        PlayPayloadAnimMode4("FlyAqua");
        PlayPayloadOverlayAnim("CapeFlap", true);
        break;
      case kAnim_FallSuper:
        PlayPayloadAnim("FallSuper", true, false);
        break;
      case kAnim_Attack:
        PlayPayloadAnim("Attack", true, false);
        break;
      case kAnim_Rope:
        PlayPayloadAnim("Rope", true, false);
        break;
      case kAnim_RopeFire:
        PlayPayloadAnim("RopeFire", true, false);
        break;
      default:
        break;
    }
    return;
  }
  // On a change the old animation stops and the new state is recorded. Run starts at once, while
  // the others start on the next step through the switch above. Jump to FallSuper and Rope also
  // silence the run sounds; Attack and RopeFire leave them alone.
  StopPayloadAnim();
  a.m_ShownAnim = a.m_CurrentAnim;
  if (a.m_CurrentAnim == kAnim_Run)
    PlayPayloadAnim("Run", true, false);
  else if ((a.m_CurrentAnim >= kAnim_Jump && a.m_CurrentAnim <= kAnim_FallSuper) || a.m_CurrentAnim == kAnim_Rope)
    StopRunSounds();
}

// Does one step of the walk and acts only when the animal is at rest and out of the sea.
// StepAlongGround's answer picks the branch: 1 takes the step, 0 is handled as a blocked way, and
// anything else as a drop governed by the JumpDown settings. The later checks can still ask for a
// jump, which comes last.
void AnimalPayload::WalkStep() {
  const Tunables& t = m_Tun;
  float fDir = GetFacingSign();
  if (IsInSea() || IsMoving(kMovingThreshold)) return;
  const CollisionVec2 at = GetLegacyPosition();
  const float x0 = at.x, y0 = at.y;
  const float ys = at.y - t.m_WalkSpriteYOffset;
  float x = at.x, y = ys;
  // A walk speed of 50 gives 50 * 2 / 100 = 1 unit per step, negative when the facing sign is -1.
  const float fStep = static_cast<float>(static_cast<double>(t.m_WalkSpeed) * 2.0 / 100.0) * fDir;
  const int32_t iWalk = StepAlongGround(x, y, fStep, static_cast<float>(t.m_WalkHeight),
                                        static_cast<float>(t.m_CliffHeight), true);
  bool bNeedJump = false;
  if (iWalk == 1) {
    TryMoveTo(x, y);
    m_Animal.m_WalkTimer = kWalkTimerSecs;
  } else if (iWalk == 0) {
    const CollisionVec2 last = GetTwoTicksAgoPosition();
    bool bSteppedDown = false;
    // Only an animal that has not moved for two ticks looks for a way down. With a cliff height of
    // 3 it tries ys, ys + 1 and ys + 2 one step ahead and takes the first free spot; a height of 0
    // tries nothing.
    if (last.x == x0 && last.y == y0) {
      for (int32_t i = 0; i < t.m_CliffHeight; ++i) {
        const float fy = ys + static_cast<float>(i);
        if (QueryCollisionAt(x + fStep, fy) == nullptr) {
          x += fStep;
          y = fy;
          TryMoveTo(x, y);
          m_Animal.m_WalkTimer = kWalkTimerSecs;
          bSteppedDown = true;
          break;
        }
      }
    }
    if (!bSteppedDown) {
      // The direction is read again after the turn because the probes below use it. A negative
      // clear angle skips the turn, since the animal goes off at the end of this step instead.
      if (t.m_JumpClearAngle >= 0) {
        TurnAround();
        fDir = GetFacingSign();
      }
      bNeedJump = true;
    }
  } else {
    // The sign of the down angle decides at a drop: negative goes off, positive jumps down. An
    // angle of 0, or a clear angle of exactly 1, falls through to the clearing jump instead.
    if (t.m_JumpDownAngle < 0) {
      RequestExplode();
      return;
    }
    if (t.m_JumpDownAngle > 0 && t.m_JumpClearAngle != 1) {
      Jump(t.m_JumpDownAngle, t.m_JumpDownSpeed);
      return;
    }
    bNeedJump = t.m_JumpClearAngle >= 0;
  }
  if (const BaseTurnStats* pStats = BaseTurnStats::GetInstance()) {
    const float w = pStats->GetWaterLevel(true);
    // With y growing downward, y >= w means at or below the surface. For a level of 600, a y of
    // 603 is pulled back to 599 and a jump is requested.
    if (y >= w) {
      y = w - 1.0f;
      bNeedJump = true;
    }
  }
  if (t.m_JumpClearAngle > 0) {
    // A steep step or a hit at either probe point asks for a jump. The x offsets follow the
    // facing: from (100, 200) with offsets (10, 5) and a facing sign of -1 the probe is at (90,
    // 195).
    if (std::fabs(y - ys) >= t.m_JumpSteepDist) bNeedJump = true;
    if (QueryCollisionAt(x + t.m_JumpBlock1[0] * fDir, y - t.m_JumpBlock1[1]) != nullptr) bNeedJump = true;
    if (QueryCollisionAt(x + t.m_JumpBlock2[0] * fDir, y - t.m_JumpBlock2[1]) != nullptr) bNeedJump = true;
    // A roof close above cancels the jump whatever asked for it, so this test must stay after the
    // others.
    if (bNeedJump && QueryCollisionAt(x, y - t.m_RoofProximityDist) != nullptr) bNeedJump = false;
  }
  // For this one move only land is in the collision mask. The full mask has to be restored
  // straight after, or the animal would lose its other contacts.
  const int32_t iTypes = GetCollisionTypeMask();
  SetCollisionTypeMask(1 << TaskType_Land);
  TryMoveTo(x, y);
  SetCollisionTypeMask(iTypes);
  // A clear angle of 0 means the animal never jumps clear, so the request is dropped and it walks
  // on.
  if (bNeedJump && t.m_JumpClearAngle != 0) {
    if (t.m_JumpClearAngle < 0)
      RequestExplode();
    else
      Jump(t.m_JumpClearAngle, t.m_JumpClearSpeed);
  }
}

void AnimalPayload::Jump(int32_t iAngleDegrees, int32_t iSpeed) {
  if (m_Animal.m_CurrentAnim != kAnim_Attack) m_Animal.m_CurrentAnim = kAnim_Jump;
  m_Animal.m_NextAnim = kAnim_Jump;
  const float r = GetNextRandom();
  // With r = 0.5 and speed 100, s is (1 + 5) * 100 / 100 = 6. At 30 degrees the impulse is 3 along
  // the facing and about -5.2 in y, which is upward. The random number is drawn before the
  // simulation test, so simulated jumps use one too.
  const float s = (r * 2.0f + 5.0f) * static_cast<float>(iSpeed) / 100.0f;
  const double a = static_cast<double>(iAngleDegrees) / 360.0 * 2.0 * kPi;
  const float fDir = GetFacingSign();
  ApplyImpulse(static_cast<float>(XMath::Sin(a)) * s * fDir, -static_cast<float>(XMath::Cos(a)) * s, 0.0f);
  if (IsInSimulation()) return;
  for (BaseSound* p : {m_pRunSoundLandscape, m_pRunSoundVehicle})
    if (p != nullptr && p->IsPlaying()) p->Stop(1);
  XString strJump;
  if (QebScript::ToString(GetTweakDatum(), "?JumpSound", strJump) >= 0 && !strJump.IsEmpty())
    SoundMan::PlaySoundAt(strJump.c_str(), GetSoundPoint());
}

DestructibleEntity* AnimalPayload::GetOwnerCreature() {
  ZarnMan* pZarns = ZarnMan::GetInstance();
  return pZarns != nullptr ? pZarns->GetZarnEntity(GetOwnerZarnIndex()) : nullptr;
}

bool AnimalPayload::TouchCrateForOwner(PhysicsEntity* pOther) {
  if (IsInSimulation() || pOther == nullptr || pOther->getTaskType() != TaskType_Crate) return false;
  if (CrateMan::GetInstance() == nullptr) return false;
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pOwner = pZarns != nullptr ? pZarns->GetZarnEntity(GetOwnerZarnIndex()) : nullptr;
  return pOwner != nullptr && pOwner->TouchCrateQuiet(pOther);
}

void AnimalPayload::CollectCrates() {
  CrateMan* pCrates = CrateMan::GetInstance();
  if (pCrates == nullptr || m_pPhysicsMan == nullptr) return;
  const CollisionVec2 at = GetLegacyPosition();
  const int32_t iOwnID = GetCollisionID(0);
  const uint32_t n = m_pPhysicsMan->GetNumEntities();
  for (uint32_t i = 0; i < n; ++i) {
    PhysicsEntity* p = m_pPhysicsMan->PeekEntity(i);
    if (p == nullptr || p->getTaskType() != TaskType_Crate || p->GetCollisionID(0) == iOwnID) continue;
    const CollisionVec2 c = p->GetLegacyPosition();
    // The reach is a box with its edges included, not a circle: with sizes 20 and 10, a crate 15
    // across and 12 down is out of reach.
    if (std::fabs(c.x - at.x) <= m_Tun.m_CrateCollectSize[0] && std::fabs(c.y - at.y) <= m_Tun.m_CrateCollectSize[1])
      pCrates->TryCollectCrate(GetOwnerCreature(), p, true);
  }
}

bool AnimalPayload::IgnoresCollisionWith(PhysicsEntity* pOther) {
  if (IsInSimulation() && pOther != nullptr && pOther->getTaskType() == TaskType_Crate) return true;
  return MissilePayload::IgnoresCollisionWith(pOther);
}

bool AnimalPayload::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  // Set before anything can return, so even a contact that the base refuses keeps the animal in
  // Run rather than Jump for 0.1 seconds.
  m_Animal.m_WalkTimer = kWalkTimerSecs;
  // A crate collected for the owner ends the contact here, so it neither stops nor turns the
  // animal.
  if (TouchCrateForOwner(pOther)) return true;
  const bool r = MissilePayload::Collide(pOther, iDirection);
  if (!r) return r;
  const CollisionVec2 at = GetLegacyPosition();
  // Something one unit below means the animal has landed. Its velocity is cleared because WalkStep
  // does nothing while it is moving.
  if (QueryCollisionAt(at.x, at.y + 1.0f) != nullptr) {
    if (m_Animal.m_CurrentAnim != kAnim_Attack) m_Animal.m_CurrentAnim = kAnim_Run;
    m_Animal.m_NextAnim = kAnim_Run;
    SetVelocityXY(0.0f, 0.0f);
  } else if (m_Animal.m_Walking == 1) {
    const float fLeft = at.x - m_Animal.m_HalfWidth, fRight = at.x + m_Animal.m_HalfWidth;
    // Clear here means only that pOther is not at that edge; TryMoveTo still checks for other
    // obstacles. At x = 100 with half width 12 the edges are 88 and 112. If pOther is at 88, the
    // velocity is 0 and the facing is 0, the animal turns to 1 and tries to move to 112.
    const bool bLeftClear = QueryCollisionAt(fLeft, at.y) != pOther;
    const bool bRightClear = QueryCollisionAt(fRight, at.y) != pOther;
    if (!(bLeftClear && bRightClear)) {
      // Read after the base Collide, so facing follows the velocity that the contact has left
      // behind.
      const float vx = GetVelocity().x;
      if (vx == 0.0f) {
        if (GetFacing() == 0 && bRightClear) {
          SetFacing(1);
          TryMoveTo(fRight, at.y);
        } else if (GetFacing() == 1 && bLeftClear) {
          SetFacing(0);
          TryMoveTo(fLeft, at.y);
        }
      } else if (vx < 0.0f) {
        SetFacing(0);
        if (bLeftClear) TryMoveTo(fLeft, at.y);
      } else {
        SetFacing(1);
        if (bRightClear) TryMoveTo(fRight, at.y);
      }
    }
  }
  if (!IsInSimulation() && m_Animal.m_Walking == 1 && IsInPlay(false, false) && pOther != nullptr) {
    const int32_t iType = pOther->getTaskType();
    BaseSound* pSound =
        (iType == TaskType_Vehicle || iType == TaskType_StaticGun) ? m_pRunSoundVehicle : m_pRunSoundLandscape;
    // The playing test keeps repeated contacts from restarting the sound.
    if (pSound != nullptr && !pSound->IsPlaying()) pSound->PlayAt(GetSoundPoint(), 0);
  }
  return r;
}

void AnimalPayload::ReleaseGas(const XString& strSound) {
  SpawnChainedPayloads(TaskMan::kLogicStep, GetLegacyPosition(), -1);
  if (!IsInSimulation() && !strSound.IsEmpty()) SoundMan::PlaySoundAt(strSound.c_str(), GetSoundPoint());
}

void AnimalPayload::DropActivityInterest() {
  if (!HasActivity()) return;
  SetActivityInterest(Interest::kInterest_None);
  SetActivityFlag(false);
}

void AnimalPayload::WithholdMovement(PayloadInputQuery& rQuery) {
  const uint8_t uAllow = IsInPlay(false, false) ? 0 : 1;
  // The three permissions are written in both cases, 0 in play and 1 otherwise, so an earlier
  // answer in the query is overwritten.
  for (int32_t i = 0; i < 3; ++i) rQuery.m_Allow[i] = uAllow;
}

void AnimalPayload::HandleGadgetInput(PayloadInputQuery& rQuery) {
  if ((GetFlags() & kActive) == 0) AnimalPayloadLocal::Report(__LINE__, "IsActive()");
  if (!m_Tun.m_CanMoveWhenDeployed) WithholdMovement(rQuery);
}

bool AnimalPayload::IsValidBlock(const uint8_t* pBlock) {
  AnimalBlock b;
  // The bytes are copied into a local block because a raw snapshot pointer carries no promise of
  // alignment.
  std::memcpy(&b, pBlock, sizeof(b));
  using AnimalPayloadLocal::IsTimer;
  const auto state = [](int32_t s) { return s >= kAnim_None && s <= kAnim_NotShown; };
  return b.m_Marker == kBlockMarker && state(b.m_ShownAnim) && state(b.m_CurrentAnim) && state(b.m_NextAnim) &&
         IsTimer(b.m_WalkTimer) && IsTimer(b.m_AttackTimer) && IsTimer(b.m_AttackDuration) &&
         std::isfinite(b.m_HalfWidth) && b.m_HalfWidth >= 0.0f && b.m_HalfWidth < 4096.0f && b.m_Walking <= 1 &&
         b.m_OnRope <= 1 && b.m_RopeFiring <= 1;
}

bool AnimalPayload::IsValidChain(const uint8_t* pBlock) {
  // The missile's block starts 40 bytes in, right behind this one, and is looked at only when this
  // one passes.
  return IsValidBlock(pBlock) && MissilePayload::IsValidBlock(pBlock + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(AnimalPayload, MissilePayload, m_Animal)
FLOW_DATA_DEFINE_NAMES(AnimalPayload, MissilePayload, m_Animal)

uint32_t AnimalPayload::RestoreData(const uint8_t* pIn) {
  // A refused block leaves the whole payload as it was.
  if (!IsValidChain(pIn)) {
    // The refused block still counts as read: the size of the whole chain is returned, the same
    // span a successful restore covers.
    AnimalPayloadLocal::Report(__LINE__, "0 && \"restored AnimalPayload block refused\"");
    return AnimalPayload::GetDataSize();
  }
  // Both blocks were checked before this first write, so a bad missile block cannot leave the
  // animal half restored.
  FlowData::Restore(this, "AnimalPayload", &m_Animal, pIn, kOwnDataSize);
  return kOwnDataSize + MissilePayload::RestoreData(pIn + kOwnDataSize);
}
