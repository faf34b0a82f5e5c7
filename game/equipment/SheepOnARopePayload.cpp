/*
 * Lets an animal payload shoot a rope, swing on it and let go, after which it collides as a
 * missile. Trigger events collect in m_Rope.m_Input; each LogicUpdate turns them into controls,
 * steps the NinjaRopePhysics child and derives animation, rotation, sounds and log lines from the
 * rope's state. Collide and Rebound read what that step left behind. Initialize must come first,
 * since it creates the child and the link id, and Drop then prepares both for play. The logical
 * state sits in m_Rope, which is checked as a whole before a snapshot overwrites it.
 */
#include "game/equipment/SheepOnARopePayload.h"

#include <cmath>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/audio/SoundMan.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/NinjaRopePhysics.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_SheepOnARopePayload = {
    0xD39AAFE2, 0xB65A, 0x0AF0, {0x1F, 0x2E, 0x11, 0xF5, 0x98, 0x6D, 0x17, 0x13}};

static const QebClassInfo s_SheepOnARopePayloadInfo = {
    "SheepOnARopePayload", 0, sizeof(SheepOnARopePayload), &CLSID_SheepOnARopePayload, &g_GameUnit, 0, 0, 0,
    nullptr, nullptr};
XEntityClass SheepOnARopePayload::c_class(&s_SheepOnARopePayloadInfo, &AnimalPayload::c_class,
                                          &QebCreateTracked<SheepOnARopePayload>, kCategoryEntity, nullptr);

namespace SheepOnARopePayloadLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("SheepOnARopePayload", iLine, pszText); }
// The order fixes the input indices: entries 0 to 3 become m_Controls in LogicUpdate and pair with
// the dead zones read in Drop, so reordering them would swap directions.
const char* const kInputNames[5] = {"ZarnLeft", "ZarnRight", "ZarnUp", "ZarnDown", "ZarnFireWeapon"};
GadgetChannelMap g_ChannelMap(kInputNames, 5);
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr double kTwoPi = 2.0 * AnimalPayload::kPi;
}  // namespace SheepOnARopePayloadLocal

SheepOnARopePayload::SheepOnARopePayload() {
  m_M.m_RotationMode = 3;
  // The fill gives unset members, the rope points among them, the same bytes in every new object.
  // As floats these bytes are finite, so IsValidBlock accepts a block whose rope was never used.
  std::memset(&m_Rope, 0xCD, sizeof(m_Rope));
  m_Rope.m_Input.Clear();
  m_Rope.m_LinkID = -1;
  m_Rope.m_RopeAnimOn = m_Rope.m_ImpactNoted = m_Rope.m_FireNoted = m_Rope.m_LetGoOnce = 0;
  for (int32_t& c : m_Rope.m_Controls) c = 0;
  m_Rope.m_Spin = m_Rope.m_SpinSpeed = 0.0f;
  m_Rope.m_RopeFlag = m_Rope.m_HasFireAnim = m_Rope.m_FireSoundPending = m_Rope.m_ImpactSoundPending = 0;
  m_Rope.m_SwishDirection = 0;
  m_Rope.m_SwishPending = 0;
  m_Rope.m_SoundPosition[0] = m_Rope.m_SoundPosition[1] = 0.0f;
}

SheepOnARopePayload::~SheepOnARopePayload() = default;

void SheepOnARopePayload::Initialize() {
  AnimalPayload::Initialize();
  // RestoreData compares this id with the one in a snapshot, so it has to be set before any
  // restore. Until here it is -1.
  m_Rope.m_LinkID = static_cast<int32_t>(GetHandle());
  m_Link.Register(kInputKey, GetHandle(), &PayloadTriggerHandler<SheepOnARopePayload>, this, IsInSimulation());
  m_Rope.m_RopeAnimOn = m_Rope.m_ImpactNoted = m_Rope.m_FireNoted = m_Rope.m_LetGoOnce = 0;
  m_Rope.m_RopeFlag = m_Rope.m_FireSoundPending = m_Rope.m_ImpactSoundPending = m_Rope.m_SwishPending = 0;
  m_Rope.m_Spin = 0.0f;
  CreateRopePhysics();
}

void SheepOnARopePayload::OnRemoved() {
  // The link was registered with this object as its target, so it goes before the base class takes
  // the object out.
  m_Link.Unregister();
  AnimalPayload::OnRemoved();
}

void SheepOnARopePayload::CreateRopePhysics() { MakeRopePhysics(CLSID_NinjaRopePhysics); }

void SheepOnARopePayload::MakeRopePhysics(const GUID& clsid) {
  // A second call replaces the rope: the old child is removed first, so the gun-like pair of two
  // ropes on one payload cannot arise.
  if (m_pRopePhysics != nullptr) {
    TaskMan::RemoveChild(this, m_pRopePhysics);
    m_pRopePhysics = nullptr;
  }
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(clsid, "NinjaRopePhysics");
  // On failure m_pRopePhysics stays null. The other methods test for that, and the payload then
  // runs as an animal without a rope.
  if (!pObject || !pObject->GetClass()->IsKindOf(&NinjaRopePhysics::c_class)) {
    SheepOnARopePayloadLocal::Report(__LINE__, "pRopePhysics != 0");
    return;
  }
  // pObject keeps its hold until the function returns, so the object is still alive when AddChild
  // takes it as a child.
  m_pRopePhysics = static_cast<NinjaRopePhysics*>(pObject.Get());
  m_pRopePhysics->Initialize();
  AddChild(m_pRopePhysics);
}

void SheepOnARopePayload::OnTriggerEvent(const LogicalGuiInput::Event& rEvent) {
  m_Rope.m_Input.OnEvent(rEvent, SheepOnARopePayloadLocal::g_ChannelMap, kInputKey,
                         "Channel < LOGICAL_GUI_INPUT_LIMIT");
}

int32_t SheepOnARopePayload::GetRopeState() const {
  // Without a rope the answer is 0, so callers need no null test of their own.
  return m_pRopePhysics != nullptr ? m_pRopePhysics->GetState() : 0;
}

void SheepOnARopePayload::Drop(const PayloadDrop& drop) {
  AnimalPayload::Drop(drop);
  m_Rope.m_Input.Reset();
  // Marks fire as used before the first tick, just as LogicUpdate does after each press it acts
  // on.
  m_Rope.m_Input.Consume(kInput_Fire);
  if (m_pRopePhysics != nullptr) {
    m_pRopePhysics->ResetRope();
    m_pRopePhysics->SetRoper(this);
    m_pRopePhysics->SetState(NinjaRopePhysics::kState_Idle);
    m_pRopePhysics->ReadSettings(GetTweakDatum());
    float fAngle = 90.0f;
    GetNumberParam("RopeFireAngle", fAngle);
    // The aim is set after the state and the settings. It stays at 90 unless the data supply
    // RopeFireAngle.
    m_pRopePhysics->SetAim(fAngle);
  }
  const QebScript::Datum* pDatum = GetTweakDatum();
  QebScript::ToNumber(pDatum, "?SpinSpeed", m_Rope.m_SpinSpeed);
  QebScript::ToString(pDatum, "?NinjaRopeFireSound", m_FireSound);
  QebScript::ToString(pDatum, "?NinjaRopeImpactSound", m_ImpactSound);
  QebScript::ToString(pDatum, "?NinjaRopeImpactEffect", m_ImpactEffect);
  QebScript::ToString(pDatum, "?SheepSwishSound", m_SwishSound);
  bool bFireAnim = false;
  QebScript::ToBool(pDatum, "?HasFireAnim", bFireAnim);
  m_Rope.m_HasFireAnim = bFireAnim ? 1 : 0;
  m_Link.Join(IsInSimulation());
  m_Rope.m_ImpactNoted = m_Rope.m_FireNoted = m_Rope.m_LetGoOnce = 0;
  // The log starts from Idle, so a rope that is still idle on the first tick writes no line.
  m_iLoggedRopeState = NinjaRopePhysics::kState_Idle;
  const char* const kZones[4] = {"ControlDeadZones.NinjaRopeLeft", "ControlDeadZones.NinjaRopeRight",
                                 "ControlDeadZones.NinjaRopeUp", "ControlDeadZones.NinjaRopeDown"};
  for (int32_t i = 0; i < 4; ++i) {
    // Zero is the fallback when the option gives no value; any input other than zero then counts
    // as pressed.
    m_DeadZones[i] = 0.0f;
    GameOptions::GetFloat(kZones[i], m_DeadZones[i]);
  }
}

void SheepOnARopePayload::RemoveFromPlay() {
  // Input is cut off first, then the rope is reset and the on-rope state left, all before the base
  // class removes the payload.
  m_Link.Leave(IsInSimulation());
  if (m_pRopePhysics != nullptr) m_pRopePhysics->ResetRope();
  if (IsOnRope()) LeaveRope();
  AnimalPayload::RemoveFromPlay();
}

float SheepOnARopePayload::GraphicalUpdate(float fGraphicalTime) {
  const float f = PhysicsEntity::GraphicalUpdate(fGraphicalTime);
  // The rope's graphics end by asking its roper for its own: this call.
  if (m_bInGraphicalStep || m_pRopePhysics == nullptr || (GetFlags() & kLogicSuspended) != 0) return f;
  // UpdateGraphics calls back into this method. The flag makes that inner call return after the
  // PhysicsEntity part; without it the two would call each other without end.
  m_bInGraphicalStep = true;
  m_pRopePhysics->UpdateGraphics();
  m_bInGraphicalStep = false;
  return f;
}

float SheepOnARopePayload::PayloadLogicUpdate(float fLogicalTime) {
  const float f = AnimalPayload::PayloadLogicUpdate(fLogicalTime);
  if (IsInPlay(false, false) && m_pPayloadMesh != nullptr && !IsInSimulation()) {
    // Runs after the base update, so this position replaces one set there. The y sign flips
    // between physics and mesh coordinates, as it does for the sound positions below.
    const CollisionVec2 at = GetTwoTicksAgoPosition();
    m_pPayloadMesh->SetPosition(at.x, -at.y);
  }
  return f;
}

void SheepOnARopePayload::HandleGadgetInput(PayloadInputQuery& rQuery) {
  // While the payload hangs or has let go, movement is withheld from the querying gadget; in the
  // other states the first three permissions are granted.
  const int32_t iState = GetRopeState();
  if (iState == NinjaRopePhysics::kState_Attached || iState == NinjaRopePhysics::kState_Released)
    WithholdMovement(rQuery);
  else
    for (int32_t i = 0; i < 3; ++i) rQuery.m_Allow[i] = 1;
}

float SheepOnARopePayload::LogicUpdate(float fLogicalTime) {
  AnimalPayload::LogicUpdate(fLogicalTime);
  RopeBlock& r = m_Rope;
  // A control is on only if its mask bit is set and its size is strictly above the dead zone. With
  // a zone of 0.2, a value of -0.3 gives 1 and a value of 0.2 gives 0.
  for (int32_t i = 0; i < 4; ++i)
    r.m_Controls[i] = ((r.m_Input.m_Mask >> i) & 1u) != 0 && std::fabs(r.m_Input.GetValue(i)) > m_DeadZones[i] ? 1 : 0;
  const bool bFire = (r.m_Input.GetState(kInput_Fire) & 0xA0) != 0;
  // Consumed at once, so that one press does not fire or release the rope again on the next tick.
  if (bFire) r.m_Input.Consume(kInput_Fire);
  NinjaRopePhysics* pRope = m_pRopePhysics;
  if (pRope == nullptr) return TaskMan::kLogicStep;
  pRope->SetRoper(this);
  pRope->SetInputs(r.m_Controls[0] != 0, r.m_Controls[1] != 0, r.m_Controls[2] != 0, r.m_Controls[3] != 0, bFire,
                   GetFacing() == 1);
  pRope->Update();
  int32_t iState = pRope->GetState();
  // The sea breaks a flying or holding rope. The state is read again after Detach because
  // everything below depends on it.
  if ((iState == NinjaRopePhysics::kState_Firing || iState == NinjaRopePhysics::kState_Attached) && IsInSea()) {
    pRope->Detach();
    iState = pRope->GetState();
  }
  // With a fire animation, the flying rope and the hanging payload are shown as separate states
  // until the first release. Otherwise a flying rope already counts as being on the rope.
  if (r.m_HasFireAnim != 0 && r.m_LetGoOnce == 0) {
    SetRopeFiring(iState == NinjaRopePhysics::kState_Firing);
    SetOnRope(iState == NinjaRopePhysics::kState_Attached);
  } else {
    SetRopeFiring(false);
    SetOnRope(iState == NinjaRopePhysics::kState_Firing || iState == NinjaRopePhysics::kState_Attached);
  }
  const CollisionVec2 legacy = GetLegacyPosition();
  // m_FireNoted gives one sound per shot, however many ticks the rope flies. It stays set while
  // the rope is hooked and clears once the rope is neither firing nor hooked.
  if (pRope->IsFiring() && r.m_FireNoted == 0) {
    r.m_FireNoted = 1;
    r.m_FireSoundPending = 1;
    r.m_SoundPosition[0] = legacy.x;
    r.m_SoundPosition[1] = -legacy.y;
  } else if (!pRope->IsFiring() && !pRope->IsHooked()) {
    r.m_FireNoted = 0;
  }
  // The same latch for the hook. When the hold ends, both latches clear, so the next shot is heard
  // again. The sound and effect are placed at the hook, not at the payload.
  if (pRope->IsHooked() && r.m_ImpactNoted == 0) {
    r.m_ImpactNoted = 1;
    r.m_ImpactSoundPending = 1;
    const NinjaRopePhysics::Data& d = pRope->GetRopeData();
    r.m_SoundPosition[0] = d.m_HookX;
    r.m_SoundPosition[1] = -d.m_HookY;
    if (!IsInSimulation() && !m_ImpactEffect.IsEmpty())
      if (EffectsMan* pEffects = EffectsMan::GetInstance())
        pEffects->SpawnTransientParticle(m_ImpactEffect.c_str(), 3, r.m_SoundPosition,
                                         SheepOnARopePayloadLocal::kWhite);
  } else if (!pRope->IsHooked() && r.m_ImpactNoted != 0) {
    r.m_ImpactNoted = r.m_FireNoted = 0;
  }
  // Refreshed each tick; Rebound uses the flag up, so a swing earns at most one extra push per
  // tick.
  r.m_RopeFlag = pRope->GetRopeData().m_SwingApplied;
  if (iState == NinjaRopePhysics::kState_Attached) {
    // Left and right held together cancel out. A swish is due only when the direction changes:
    // holding left for ten ticks gives one at most.
    const bool bLeft = r.m_Controls[0] != 0 && r.m_Controls[1] == 0;
    const bool bRight = r.m_Controls[1] != 0 && r.m_Controls[0] == 0;
    if ((bLeft && r.m_SwishDirection != 0) || (bRight && r.m_SwishDirection != 1)) {
      r.m_SwishDirection = bLeft ? 0 : 1;
      r.m_SwishPending = 1;
      r.m_SoundPosition[0] = legacy.x;
      r.m_SoundPosition[1] = -legacy.y;
    }
  } else {
    // Off the rope the direction follows the facing, so a first swing the way the payload faces
    // makes no swish, while one the other way does.
    r.m_SwishDirection = GetFacing() == 1 ? 1 : 0;
  }
  // Called before the pending flags are cleared below, since the swish line depends on one of
  // them.
  LogRopeState(iState, r.m_SwishPending != 0);
  if (IsInPlay(false, false)) {
    if (iState == NinjaRopePhysics::kState_Idle) {
      r.m_Spin = 0.0f;
      SetRotation(0.0f);
    } else if (iState == NinjaRopePhysics::kState_Attached) {
      if (r.m_RopeAnimOn == 0) {
        PlayPayloadAnim("Rope", true, false);
        r.m_RopeAnimOn = 1;
      }
      // GetAngle counts in whole turns: 0.25 becomes about -1.571 radians.
      SetRotation(static_cast<float>(-SheepOnARopePayloadLocal::kTwoPi * static_cast<double>(GetAngle())));
    } else if (iState == NinjaRopePhysics::kState_Released) {
      if (r.m_RopeAnimOn != 0) {
        PlayPayloadAnim("Jump", true, false);
        r.m_RopeAnimOn = 0;
      }
      const CollisionVec2 v = GetVelocity();
      const float fSpeed = std::sqrt(v.x * v.x + v.y * v.y) * TaskMan::kLogicStep;
      // The spin grows with the distance covered and turns against the sign of x. At velocity (3,
      // 4) the speed is 5, so each tick subtracts 5 times kLogicStep.
      r.m_Spin += v.x >= 0.0f ? -fSpeed : fSpeed;
      SetRotation(r.m_Spin);
      // Stays set until the next Drop or Initialize, so later collisions are the missile's even if
      // the rope returns to Idle.
      r.m_LetGoOnce = 1;
    }
  }
  // One position serves all three sounds. If two fall due in the same tick, both play at the place
  // written last.
  const XVector2f at{r.m_SoundPosition[0], r.m_SoundPosition[1]};
  const bool bReal = !IsInSimulation();
  if (r.m_FireSoundPending != 0) {
    if (bReal && !m_FireSound.IsEmpty()) SoundMan::PlaySoundAt(m_FireSound.c_str(), at);
    // Cleared in a simulation too, although no sound plays there, so the logical block comes out
    // the same in both cases.
    r.m_FireSoundPending = 0;
  }
  if (r.m_ImpactSoundPending != 0) {
    if (bReal && !m_ImpactSound.IsEmpty()) SoundMan::PlaySoundAt(m_ImpactSound.c_str(), at);
    r.m_ImpactSoundPending = 0;
  }
  if (r.m_SwishPending != 0) {
    if (bReal && !m_SwishSound.IsEmpty()) SoundMan::PlaySoundAt(m_SwishSound.c_str(), at);
    ++m_uSwishes;
    r.m_SwishPending = 0;
  }
  return TaskMan::kLogicStep;
}

// What the rope does, once per change, in the match log: a person reading
// it (or a program test) sees the rope fired, held, swung and let go.
void SheepOnARopePayload::LogRopeState(int32_t iState, bool bSwished) {
  if (IsInSimulation()) return;
  const CollisionVec2 at = GetLegacyPosition();
  const double x = static_cast<double>(at.x), y = static_cast<double>(at.y);
  const char* pszName = EquipEnum::GetEquipName(GetEquipID());
  // Swings are logged ahead of the state test, because they happen while the state stays Attached.
  if (bSwished)
    MatchFlowLog("SheepOnARopePayload: team %d's %s swings %s on its rope at (%.0f, %.0f)", GetOwnerTeam(),
                 pszName, m_Rope.m_SwishDirection == 0 ? "left" : "right", x, y);
  if (iState == m_iLoggedRopeState) return;
  const int32_t iWas = m_iLoggedRopeState;
  m_iLoggedRopeState = iState;
  switch (iState) {
    case NinjaRopePhysics::kState_Firing:
      MatchFlowLog("SheepOnARopePayload: team %d's %s fires its rope to the %s from (%.0f, %.0f)", GetOwnerTeam(),
                   pszName, GetFacing() == 0 ? "left" : "right", x, y);
      break;
    case NinjaRopePhysics::kState_Attached: {
      const NinjaRopePhysics::Data& d = m_pRopePhysics->GetRopeData();
      MatchFlowLog("SheepOnARopePayload: team %d's %s hangs on its rope from (%.0f, %.0f)", GetOwnerTeam(),
                   pszName, static_cast<double>(d.m_HookX), static_cast<double>(d.m_HookY));
      break;
    }
    case NinjaRopePhysics::kState_Released:
      MatchFlowLog("SheepOnARopePayload: team %d's %s lets go of its rope at (%.0f, %.0f)", GetOwnerTeam(),
                   pszName, x, y);
      break;
    default:
      // Leaving Firing for a state without a case of its own means the rope caught nothing. Coming
      // here from Attached or Released writes no line.
      if (iWas == NinjaRopePhysics::kState_Firing)
        MatchFlowLog("SheepOnARopePayload: team %d's %s rope finds no hold", GetOwnerTeam(), pszName);
      break;
  }
}

bool SheepOnARopePayload::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  if (TouchCrateForOwner(pOther)) return true;
  const int32_t iState = GetRopeState();
  // Collide can see the release before LogicUpdate has recorded it, so it sets the latch as well.
  // From then on the missile's collision runs with the extra set as its impact set, bypassing
  // AnimalPayload.
  if (iState == NinjaRopePhysics::kState_Released || m_Rope.m_LetGoOnce != 0) {
    m_Rope.m_LetGoOnce = 1;
    m_M.m_ImpactSet = m_ExtraCollideSet;
    return MissilePayload::Collide(pOther, iDirection);
  }
  // Before the release nothing may count as an impact. An idle or firing payload collides as an
  // animal; a hanging one reports false here.
  m_M.m_ImpactSet = 0;
  if (iState == NinjaRopePhysics::kState_Idle || iState == NinjaRopePhysics::kState_Firing)
    return AnimalPayload::Collide(pOther, iDirection);
  return false;
}

void SheepOnARopePayload::Rebound(PhysicsEntity* pOther) {
  if (TouchCrateForOwner(pOther)) return;
  PhysicsEntity::Rebound(pOther);
  const CollisionVec2 v = GetVelocity();
  // The test adds the two components rather than taking the length: (3, -4) counts as 7, not 5.
  // Clearing the flag stops repeated pushes from several contacts in one tick.
  if (GetRopeFlag() && std::fabs(v.x) + std::fabs(v.y) < kSlowRebound) {
    ApplyImpulse(v.x, v.y, 0.0f);
    SetRopeFlag(false);
  }
}

bool SheepOnARopePayload::IsValidBlock(const uint8_t* pBlock) {
  RopeBlock b;
  // Copied out because the snapshot bytes need not be aligned for a RopeBlock.
  std::memcpy(static_cast<void*>(&b), pBlock, sizeof(b));
  for (int32_t i = 0; i < 5; ++i)
    if (!std::isfinite(b.m_Input.m_Values[i]) || !std::isfinite(b.m_Input.m_RestValues[i])) return false;
  for (const RopePoint& p : b.m_Rope)
    if (!std::isfinite(p.m_Bend) || !std::isfinite(p.m_Angle)) {
      // A never-used block holds the fill bytes, which are finite.
      return false;
    }
  for (const int32_t c : b.m_Controls)
    if (c != 0 && c != 1) return false;
  for (const uint8_t u : {b.m_RopeAnimOn, b.m_ImpactNoted, b.m_FireNoted, b.m_LetGoOnce, b.m_RopeFlag, b.m_HasFireAnim,
                          b.m_FireSoundPending, b.m_ImpactSoundPending, b.m_SwishPending})
    if (u > 1) return false;
  // -1 is the link id of a payload that has not been initialised, so it is accepted here;
  // RestoreData makes the stricter comparison.
  return b.m_LinkID >= -1 && std::isfinite(b.m_Spin) && std::isfinite(b.m_SpinSpeed) &&
         (b.m_SwishDirection == 0 || b.m_SwishDirection == 1) && std::isfinite(b.m_SoundPosition[0]) &&
         std::isfinite(b.m_SoundPosition[1]);
}

bool SheepOnARopePayload::IsValidRestore(const uint8_t* pData) {
  if (!IsValidBlock(pData) || !AnimalPayload::IsValidChain(pData + kOwnDataSize)) return false;
  // The physics block comes last but for the destructible one: its rope
  // point count indexes this block's points.
  const uint32_t uPhysicsAt = SheepOnARopePayload::GetDataSize() - PhysicsEntity::GetDataSize();
  PhysicsEntity::Data d;
  std::memcpy(static_cast<void*>(&d), pData + uPhysicsAt, sizeof(d));
  // Zero points and exactly kMaxRopePoints are both allowed; beyond that the count would index
  // past m_Rope.
  return d.rope_count >= 0 && d.rope_count <= kMaxRopePoints;
}

FLOW_DATA_DEFINE_CHAIN(SheepOnARopePayload, AnimalPayload, m_Rope)
FLOW_DATA_DEFINE_NAMES(SheepOnARopePayload, AnimalPayload, m_Rope)

uint32_t SheepOnARopePayload::RestoreData(const uint8_t* pIn) {
  RopeBlock b;
  std::memcpy(static_cast<void*>(&b), pIn, sizeof(b));
  // Everything is checked before a byte is written, so a refused snapshot leaves the payload
  // unchanged. The full size is still returned, which lets the reader move past the refused data.
  if (!IsValidRestore(pIn) || b.m_LinkID != m_Rope.m_LinkID) {
    SheepOnARopePayloadLocal::Report(__LINE__, "0 && \"restored SheepOnARopePayload block refused\"");
    return SheepOnARopePayload::GetDataSize();
  }
  FlowData::Restore(this, "SheepOnARopePayload", &m_Rope, pIn, kOwnDataSize);
  return kOwnDataSize + AnimalPayload::RestoreData(pIn + kOwnDataSize);
}
