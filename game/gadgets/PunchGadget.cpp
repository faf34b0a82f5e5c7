/*
 * Runs a melee gadget as a small state machine: ready, wind-up, punching, back flip, completing,
 * done. UpdateGadget advances the states, and Punch applies a blast to each accepted entity inside
 * a target box placed by GetTargetCentre. Punch and UpdateFanfare play no sound themselves; they
 * leave due flags and a position in m_PunchLd, which LogicUpdate later plays and clears. That
 * block is also what gets validated, restored and checksummed, so it holds the state that must
 * survive a snapshot. Inside a simulation the blows are still worked out, but sounds, effects,
 * land damage and turn bookkeeping are skipped.
 */
#include "game/gadgets/PunchGadget.h"

#include <cmath>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/GadgetDebugDraw.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/render/BaseMesh.h"
#include "game/render/PostProcessor.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xmath/XTranscendental.h"

static const GUID CLSID_PunchGadget = {0xFDB85462, 0x6411, 0x43BA, {0xA9, 0xAD, 0xD7, 0xC3, 0xD5, 0x28, 0x27, 0xF9}};
static const QebClassInfo s_PunchGadgetInfo = {"PunchGadget", 0, sizeof(PunchGadget), &CLSID_PunchGadget,
                                               &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass PunchGadget::c_class(&s_PunchGadgetInfo, &BaseGadget::c_class, &QebCreateTracked<PunchGadget>,
                                  kCategoryEntity, nullptr);

namespace PunchGadgetLocal {
constexpr float kPi = 3.14159265358979323846f;
}  // namespace PunchGadgetLocal

PunchGadget::PunchGadget() {
  // Zeroes the block as a whole, since it is validated, restored and checksummed by its bytes.
  // Zero would be a legal creature index, so "no creature" has to be set apart as -1.
  std::memset(&m_PunchLd, 0, sizeof(m_PunchLd));
  m_PunchLd.m_FanfareCreature = -1;
}

void PunchGadget::Initialize() {
  BaseGadget::Initialize();
  PunchData& d = m_PunchLd;
  d.m_FanfareCreature = -1;
  m_vTargetSize = {0.0f, 0.0f};
  m_fObjectHeightOffset = 0.0f;
  d.m_SwingSoundDue = d.m_ImpactSoundDue = d.m_FanfareDue = 0;
  d.m_SoundX = d.m_SoundY = 0.0f;
  // A simulation gets no mesh, and creation may also fail with just a report, so other methods
  // must test m_pSecondaryMesh before using it. The null test here keeps a repeated Initialize
  // from adding a second child.
  if (!IsInSimulation() && m_pSecondaryMesh == nullptr) {
    QebPtr<BaseMesh> pMesh = BaseMesh::CreateChild(this, "PunchGadget secondary mesh");
    if (pMesh == nullptr) {
      Report(__LINE__, "m_pSecondaryMesh");
    } else {
      // Placed each frame from where the owner is drawn: not logical.
      pMesh->DisableLogicalData();
      m_pSecondaryMesh = pMesh.Get();
    }
  }
}

void PunchGadget::SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) {
  BaseGadget::SetUp(iEquip, pEquipDatum);
  ReadTweakBool("CanPunchSelf", m_bCanPunchSelf);
  ReadTweakBool("CanPunchMoving", m_bCanPunchMoving);
  ReadTweakVector("TargetOffset", m_TargetOffset);
  ReadTweakVector("TargetSize", m_vTargetSize);
  ReadTweakValue("ObjectHeightOffset_Punch", m_fObjectHeightOffset);
  ReadTweakBool("TargetOutwardForce", m_bTargetOutwardForce);
  // The logical block stores the flag as a byte, so it goes through a local bool and comes back as
  // exactly 0 or 1, the values IsValidData accepts. The local starts from the current value as its
  // default.
  bool bFanfare = m_PunchLd.m_PlaysFanfare != 0;
  ReadTweakBool("PlaysFanfare", bFanfare);
  m_PunchLd.m_PlaysFanfare = bFanfare ? 1 : 0;
  ReadTweakValue("PrePunchLength", m_fPrePunchLength);
  ReadTweakValue("BackFlipLength", m_fBackFlipLength);
  ReadTweakText("SwingSound", m_strSwingSound);
  ReadTweakText("PunchImpactSound", m_strImpactSound);
  ReadTweakText("FanfareSound", m_strFanfareSound);
  ReadTweakText("ExplosionParticleName", m_strExplosionParticle);
  ReadTweakVector("ExplosionParticleOffset", m_ExplosionParticleOffset);
  ReadTweakVector("DropRadialOffset", m_DropRadialOffset);
  ReadTweakVector("DropOriginOffset", m_DropOriginOffset);
  m_PunchLd.m_FanfareCreature = -1;
  m_PunchLd.m_SwingSoundDue = m_PunchLd.m_ImpactSoundDue = 0;
}

// Puts the per-selection state back to its start, so a gadget taken again begins with no punches
// thrown and no movement noted. The tweaks read here, rather than in SetUp, are looked up afresh
// at each selection.
void PunchGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  PunchData& d = m_PunchLd;
  d.m_State = kPunch_Ready;
  d.m_Moved = 0;
  uint32_t uPunches = d.m_PunchesAllowed;
  ReadTweakUInt("NumOfPunches", uPunches);
  d.m_PunchesAllowed = uPunches;
  d.m_PunchesThrown = 0;
  d.m_FanfareCreature = -1;
  // Done means no fanfare is outstanding. Punch sets it back to 0 when it strikes a creature that
  // may earn one.
  d.m_FanfareDone = 1;
  // These two default to false on each selection, whereas the punch count above takes its previous
  // value as the default.
  bool bDebug = false, bFixed = false;
  ReadTweakBool("DebugLines", bDebug);
  ReadTweakBool("FixedOffset", bFixed);
  d.m_DebugLines = bDebug ? 1 : 0;
  d.m_FixedOffset = bFixed ? 1 : 0;
  if (m_pAimAngleHelper != nullptr) {
    m_pAimAngleHelper->SetDropRadialOffset(m_DropRadialOffset);
    m_pAimAngleHelper->SetDropOriginOffset(m_DropOriginOffset);
  }
  // Cleared first, so that a mesh, locator or clip name from an earlier selection can't linger
  // when the present kind doesn't give one.
  m_strSecondaryMesh.clear();
  m_strSecondaryLocator.clear();
  m_strSecondaryAnim.clear();
  ReadTweakText("SecondaryMesh", m_strSecondaryMesh);
  ReadTweakText("SecondaryMeshLocator", m_strSecondaryLocator);
  ReadTweakText("SecondaryMeshAnim", m_strSecondaryAnim);
  if (!IsInSimulation() && m_pSecondaryMesh != nullptr && !m_strSecondaryMesh.empty() &&
      !m_strSecondaryLocator.empty()) {
    m_pSecondaryMesh->SetResourceName(m_strSecondaryMesh.c_str());
    m_pSecondaryMesh->SetLayer(kSecondaryMeshLayer);
    if (!m_strSecondaryAnim.empty()) {
      const int32_t iAnim =
          m_pSecondaryMesh->PlayAnimationByName(m_strSecondaryAnim.c_str(), 1.0f, true, false, 0.0f, 0, 0);
      if (iAnim != BaseMesh::kInvalidAnimID) m_pSecondaryMesh->RestartAnimation(iAnim);
    }
    // Starts hidden because it has no position yet; GraphicalUpdate places it and decides when it
    // shows.
    m_pSecondaryMesh->SetVisible(false);
  }
  if (pParams != nullptr) pParams->m_InputFlags.Set(GadgetParams::kIsBatting, false);
}

// Follows the owner's locator with the secondary mesh. Without a mesh instance, a poser or a
// locator position the mesh is hidden, so it isn't left drawn at a stale place. When all are
// found, it shows just while the poser is in its holding phase.
float PunchGadget::GraphicalUpdate(float fGraphicalTime) {
  const float fDelay = BaseGadget::GraphicalUpdate(fGraphicalTime);
  if (IsInSimulation() || m_pSecondaryMesh == nullptr) return fDelay;
  ZarnPoser* pPoser = m_pSecondaryMesh->HasMeshInstance() ? GetOwnerPoser() : nullptr;
  float afAt[3] = {0.0f, 0.0f, 0.0f};
  if (pPoser == nullptr || !GetOwnerLocatorPosition(m_strSecondaryLocator.c_str(), afAt)) {
    m_pSecondaryMesh->SetVisible(false);
    return fDelay;
  }
  m_pSecondaryMesh->SetPosition(afAt[0], afAt[1], afAt[2]);
  m_pSecondaryMesh->SetVisible(pPoser->IsHoldingPhase());
  return fDelay;
}

// The secondary mesh is what can delay suspension here; with no mesh, or in a simulation, there is
// nothing to wait for.
bool PunchGadget::IsReadyToSuspend() {
  if (IsInSimulation() || m_pSecondaryMesh == nullptr) return true;
  return m_pSecondaryMesh->IsReadyToSuspend();
}

void PunchGadget::Deselect(GadgetParams* pParams) {
  ResetOwnerPose();
  BaseGadget::Deselect(pParams);
  // Forgetting the creature makes UpdateFanfare return early, so a target that leaves the world
  // after the gadget is put away brings no late fanfare.
  m_PunchLd.m_FanfareCreature = -1;
  m_PunchLd.m_Moved = 0;
  // Put away, the secondary mesh starts afresh (its clip from the start)
  // when the next melee kind is taken.
  if (!IsInSimulation() && m_pSecondaryMesh != nullptr) m_pSecondaryMesh->RecreateMeshInstance();
  if (pParams != nullptr) pParams->m_InputFlags.Set(GadgetParams::kIsBatting, false);
}

// Places the centre of the target box around P, in coordinates where y grows upwards. The offset
// is mirrored by facing and, unless it is zero, fixed or without an aim helper, swings round with
// the aim. Example facing right with offset (10, 0): an aim y of 0 gives theta 0 and the centre
// (P.x + 10, P.y); an aim y of 1 gives phi = pi, theta = -pi/2 and the centre (P.x, P.y + 10).
XVector2f PunchGadget::GetTargetCentre(const XVector2f& P, int32_t iFacing) const {
  const float b = m_TargetOffset.x;
  const float dd = m_TargetOffset.y;
  const bool bRight = iFacing == 1;
  const XVector2f plain{bRight ? P.x + b : P.x - b, P.y + dd};
  if ((b == 0.0f && dd == 0.0f) || m_PunchLd.m_FixedOffset != 0 || m_pAimAngleHelper == nullptr) return plain;
  XVector2f a{0.0f, 1.0f};
  m_pAimAngleHelper->GetAimVector(iFacing, &a);
  // Rounding can leave a unit vector's component slightly outside -1 to 1, where the arc cosine
  // has no value; the clamp keeps a NaN out of the target position.
  const float fCos = -a.y < -1.0f ? -1.0f : (-a.y > 1.0f ? 1.0f : -a.y);
  const float phi = XMath::Acos(fCos);
  // The angle is measured from level aim and has opposite signs for the two facings, which matches
  // the mirrored formulas below. Changing one sign without its partner would tilt the box the
  // wrong way on one side.
  const float theta = bRight ? PunchGadgetLocal::kPi / 2.0f - phi : phi - PunchGadgetLocal::kPi / 2.0f;
  float s = 0.0f, c = 1.0f;
  XMath::SinCos(theta, &s, &c);
  // These signs hold as written, also for a vertical offset.
  if (bRight) return {P.x + c * b + s * dd, P.y - c * dd - s * b};
  return {P.x - c * b - s * dd, P.y + c * dd + s * b};
}

XVector2f PunchGadget::GetTargetCentreFor(const GadgetParams& rParams) const {
  // The gadget parameters hold y with the opposite sign to world positions, so it is negated here:
  // m_PosY = 50 becomes -50.
  return GetTargetCentre(XVector2f{rParams.m_PosX, -rParams.m_PosY}, rParams.m_Input.m_Facing);
}

// For a caller that supplies its own position in place of the one in rParams. It must be in the
// same legacy coordinates, as y is negated here too; the facing still comes from rParams.
XVector2f PunchGadget::GetTargetCentreFor(const GadgetParams& rParams, float fLegacyX, float fLegacyY) const {
  return GetTargetCentre(XVector2f{fLegacyX, -fLegacyY}, rParams.m_Input.m_Facing);
}

void PunchGadget::DrawTargetCross(bool bDebugLines, const XVector2f& c, float fWidth, const char* pszLayer) {
  if (!bDebugLines || IsInSimulation()) return;
  GadgetDebugDraw::Cross(pszLayer, c.x, c.y, m_vTargetSize.x, m_vTargetSize.y, fWidth, GadgetDebugDraw::kRed);
}

XVector2f PunchGadget::GetTargetSize() const {
  // Compares the squared length, so the limit corresponds to a size of about 0.00003. Written as a
  // negated "greater than", the test also catches NaN. It reports but doesn't stop: the size is
  // returned as it is.
  if (!(m_vTargetSize.x * m_vTargetSize.x + m_vTargetSize.y * m_vTargetSize.y > 1.0e-9f))
    Report(__LINE__, "m_vTargetSize.MagnitudeSquared() > (1.0e-9f) && \"Punch gadget with zero target size (SetUp not called?)\"");
  return m_vTargetSize;
}

// Movement is remembered: one update with the owner walking, jumping or falling sets m_Moved, and
// it stays set until Select or Deselect clears it. Standing still again therefore doesn't bring
// the batting flag back.
void PunchGadget::ApplyMovedRule(GadgetParams& rParams) {
  const GadgetBoolSet& o = rParams.m_OwnerFlags;
  if (o.Get(GadgetParams::kOwner_Walking) || o.Get(GadgetParams::kOwner_Jumping) || o.Get(GadgetParams::kOwner_Falling))
    m_PunchLd.m_Moved = 1;
  rParams.m_InputFlags.Set(GadgetParams::kIsBatting, m_PunchLd.m_Moved == 0);
}

void PunchGadget::UpdateGadget(GadgetParams& rParams) {
  BaseGadget::UpdateGadget(rParams);
  PunchData& d = m_PunchLd;
  // Overrides the state before the switch, so the completing step runs in this same update instead
  // of waiting for a timer.
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea)) d.m_State = kPunch_Completing;
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->ProcessAimInput(rParams);
  UpdateFanfare(rParams);
  const float t = rParams.m_Time;
  switch (d.m_State) {
    case kPunch_Ready:
      UpdateOwnerPose(rParams);
      if ((GetInputState(kInput_Fire) & 0xA0) != 0) {
        // Consumed before CanDeploy is asked, so a press that is refused is used up as well.
        m_Ld.m_Input.Consume(kInput_Fire);
        if (CanDeploy(rParams)) {
          d.m_State = kPunch_WindUp;
          // The timer holds an end time, not a remaining length: at time 10 with a length of 0.25,
          // the wind-up ends on the first update at or after 10.25.
          d.m_Timer = t + m_fPrePunchLength;
        }
      }
      DrawTargetCross(d.m_DebugLines != 0, GetTargetCentreFor(rParams), 4.0f, GadgetDebugDraw::kDebugLayer);
      rParams.m_InputFlags.Set(GadgetParams::kIsBatting, false);
      break;
    case kPunch_WindUp:
      // The first punch is thrown here by the timer, without a further press. The deployment is
      // booked once at this point; later punches in the punching state don't book it again.
      if (t >= d.m_Timer) {
        OnDeployed();
        TallyDeployment();
        if (!IsInSimulation())
          if (BaseTurnStats* pTurn = BaseTurnStats::GetInstance()) pTurn->SetTurnTimerRunning(true);
        const XVector2f c = GetTargetCentreFor(rParams);
        SetupExplosionDesc(c.x, c.y, true);
        d.m_State = kPunch_Punching;
        StartOwnerFirePose();
        Punch(rParams, false);
      }
      break;
    case kPunch_Punching:
      // Checked on the update after a punch, since the count rises at the end of Punch. With one
      // punch allowed, the wind-up punch brings the count to 1, and the next update finds 1 >= 1
      // and starts the back flip.
      if (static_cast<uint32_t>(d.m_PunchesThrown) >= d.m_PunchesAllowed) {
        d.m_State = kPunch_BackFlip;
        d.m_Timer = t + m_fBackFlipLength;
      }
      if ((GetInputState(kInput_Fire) & 0xA0) != 0) {
        m_Ld.m_Input.Consume(kInput_Fire);
        // Follow-up punches ask CanDeployInMotion rather than the CanDeploy used for the first
        // one.
        if (CanDeployInMotion(rParams)) {
          const XVector2f c = GetTargetCentreFor(rParams);
          SetupExplosionDesc(c.x, c.y, true);
          StartOwnerFirePose();
          Punch(rParams, false);
        }
      }
      if (m_pWatcher != nullptr) m_pWatcher->OnCompleted();
      ApplyMovedRule(rParams);
      break;
    case kPunch_BackFlip:
      if (t >= d.m_Timer) d.m_State = kPunch_Completing;
      break;
    case kPunch_Completing:
      if (!IsInSimulation()) {
        if (BaseTurnStats* pTurn = BaseTurnStats::GetInstance()) {
          pTurn->SetGadgetBusy(true);
          pTurn->SetTurnTimerRunning(true);
        }
      }
      OnCompletion();
      d.m_State = kPunch_Done;
      ApplyMovedRule(rParams);
      break;
    case kPunch_Done:
      ApplyMovedRule(rParams);
      break;
    default:
      Report(__LINE__, "0 && \"Invalid PunchGadget state\"");
      break;
  }
  // Set after the switch, so it reflects the state just entered: the update that completes the
  // gadget already clears it. The range test depends on the numeric order of the states, so a new
  // state must be placed with care.
  rParams.m_StateFlags.Set(6, d.m_State >= kPunch_WindUp && d.m_State <= kPunch_Completing);
}

// Filters by task type first, then leaves out the owner's own entities unless the gadget may punch
// its owner.
bool PunchGadget::IsPunchCandidate(PhysicsEntity* pEntity, const GadgetParams& rParams) const {
  if (!GadgetEntityScan::IsMeleeCandidate(pEntity->getTaskType())) return false;
  return m_bCanPunchSelf ||
         !GadgetEntityScan::IsOwnEntity(pEntity, rParams.m_CreatureIndex, rParams.m_VehicleIndex, false);
}

// Shows the reticle and applies aim input on each call, whether or not fire was pressed. A fire
// input is consumed as it is reported, so one press gives one true result.
bool PunchGadget::TakeAimedFireEdge(GadgetParams& rParams) {
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->SetReticleVisible(true);
  ApplyAimInput(rParams, 0.0f, false);
  if ((GetInputState(kInput_Fire) & 0xA0) == 0) return false;
  m_Ld.m_Input.Consume(kInput_Fire);
  return true;
}

// OnDeployed and the tally run in a simulation too; the turn statistics are touched just outside
// one, so that an AI trial can't start the real turn timer.
void PunchGadget::BookDeployment() {
  OnDeployed();
  TallyDeployment();
  if (IsInSimulation()) return;
  if (BaseTurnStats* pTurn = BaseTurnStats::GetInstance()) {
    pTurn->SetWeaponSelectAllowed(true);
    pTurn->SetTurnTimerRunning(true);
  }
}

// The booking comes before the simulation test, so a simulated burn still counts as deployed but
// starts no screen effects or sound. A null pTorchSound simply means a silent burn.
void PunchGadget::StartBurn(GadgetParams& rParams, BaseSound* pTorchSound) {
  rParams.m_InputFlags.Set(4, false);
  BookDeployment();
  if (IsInSimulation()) return;
  StartScreenEffects();
  if (pTorchSound != nullptr) {
    std::string strTorch;
    ReadTweakText("TorchSound", strTorch);
    pTorchSound->SetSoundID(strTorch.c_str());
    pTorchSound->PlayAt(XVector2f{rParams.m_PosX, -rParams.m_PosY}, 0);
  }
}

// Strikes the accepted entities in the target box, then cuts land and raises effects outside a
// simulation. bOwnerParticle asks for the impact effect beside the owner even if nothing was hit.
void PunchGadget::Punch(GadgetParams& rParams, bool bOwnerParticle) {
  PunchData& d = m_PunchLd;
  if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
  const XVector2f owner{rParams.m_PosX, -rParams.m_PosY};
  if (!IsInSimulation()) {
    d.m_SwingSoundDue = 1;
    d.m_SoundX = owner.x;
    d.m_SoundY = owner.y;
  }
  // Reset before the early return, so a punch with nothing to scan doesn't leave the previous
  // punch's hit count standing.
  m_uLastHits = 0;
  PhysicsMan* pPhysics = GetOwnerPhysicsMan();
  if (pPhysics == nullptr || pPhysics->GetNumEntities() == 0) return;
  const XVector2f c = GetTargetCentreFor(rParams);
  XVector2f aim{0.0f, 1.0f};
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->GetAimVector(rParams.m_Input.m_Facing, &aim);
  bool bHit = false;
  XVector2f hitPos{0.0f, 0.0f};
  const CollisionRect area = GetPunchArea(c);
  GadgetEntityScan::WorldRectScan rects;
  for (uint32_t i = 0; i < pPhysics->GetNumEntities(); ++i) {
    PhysicsEntity* e = pPhysics->PeekEntity(i);
    if (e == nullptr) continue;
    // The cheap tests first: most entities are far from the fist.
    const int32_t iType = e->getTaskType();
    if (!GadgetEntityScan::IsMeleeCandidate(iType)) continue;
    CollisionRect r;
    if (!rects.Get(e, r) || !IsInPunchArea(r, area, owner.y)) continue;
    if (!IsPunchCandidate(e, rParams)) continue;
    if (!m_bCanPunchMoving && e->IsMoving(kMovingEpsilon)) continue;
    const CollisionVec2 lp = e->GetLegacyPosition();
    const XVector2f ep{lp.x, -lp.y};
    // Chooses the blast centre that sets the push. Normally it lies one aim vector back from the
    // entity, so the entity is on the aim side of it: an entity at (100, 50) with aim (1, 0) gets
    // a centre at (99, 50). With outward force, the entities share the box centre instead.
    const XVector2f push = m_bTargetOutwardForce ? c : XVector2f{ep.x - aim.x, ep.y - aim.y};
    ExplosionDesc desc = GetExplosionDescAt(push.x, push.y);
    desc.m_DamageGroup = rParams.m_OwnerCollisionID;
    e->ApplyExplosion(desc);
    // Inside an AI simulation the blow changes nothing: the AI notes it.
    if (IsInSimulation()) GadgetEntityScan::RecordSimulationHit(e, desc);
    ++m_uLastHits;
    bHit = true;
    // Overwritten by each hit, so when several entities are struck the effect and impact sound go
    // to the last one. The fanfare creature below is likewise the last one that qualifies.
    hitPos = ep;
    if (d.m_PlaysFanfare != 0 && GadgetEntityScan::IsCreatureType(iType) && e->GetClass()->IsKindOf(&Zarn::c_class)) {
      d.m_FanfareCreature = static_cast<Zarn*>(e)->GetZarnIndex();
      d.m_FanfareDone = 0;
    }
  }
  // The land gouge is cut at the target centre; a simulation cuts nothing.
  // A gouge or a hit loads the screen effects (once).
  bool bGouged = false;
  if (!IsInSimulation()) {
    const ExplosionDesc gouge = GetExplosionDescAt(c.x, c.y);
    if (gouge.GougesLand()) {
      if (ExplosionMan* pExplosions = ExplosionMan::GetInstance()) pExplosions->DamageLand(gouge, false);
      bGouged = true;
    }
  }
  // A simulation has no impact, however many entities it hit, so the code below needs no further
  // simulation test.
  const bool bImpact = !IsInSimulation() && (bHit || bOwnerParticle);
  if (bGouged || bImpact) LoadPostProcessEffects();
  if (bImpact) {
    XVector2f at = hitPos;
    // The owner's effect takes precedence over the hit position, and its x offset is mirrored by
    // facing.
    if (bOwnerParticle)
      at = {rParams.m_Input.m_Facing == 1 ? owner.x + m_ExplosionParticleOffset.x : owner.x - m_ExplosionParticleOffset.x,
            owner.y + m_ExplosionParticleOffset.y};
    if (EffectsMan* pEffects = EffectsMan::GetInstance(); pEffects != nullptr && !m_strExplosionParticle.empty()) {
      const float afPos[2] = {at.x, at.y};
      const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      pEffects->SpawnTransientParticle(m_strExplosionParticle.c_str(), 3, afPos, afColour);
    }
    d.m_ImpactSoundDue = 1;
    // The swing, impact and fanfare sounds share this one position. Writing it here moves the
    // pending swing sound to the impact point as well.
    d.m_SoundX = at.x;
    d.m_SoundY = at.y;
  }
  // Reached after a miss as well as a hit, so swinging at empty air uses up one of the allowed
  // punches.
  ++d.m_PunchesThrown;
}

void PunchGadget::LoadScreenEffects(const char* pszList) {
  // Records are reset before the tests below, so a null list or a missing datum leaves them empty
  // rather than holding the previous effects.
  for (PostEffectDesc& r : m_aScreen) r.Reset();
  if (pszList == nullptr || IsInSimulation() || m_pPostProcessDatum == nullptr) return;
  if (PostProcessor* pPost = PostProcessor::GetInstance())
    pPost->LoadEffectRecords(m_pPostProcessDatum, pszList, m_aScreen);
}

void PunchGadget::StartScreenEffects() {
  if (IsInSimulation() || PostProcessor::PeekInstance() == nullptr) return;
  for (PostEffectDesc& r : m_aScreen) r.Start();
}

void PunchGadget::StopScreenEffects() {
  if (IsInSimulation() || PostProcessor::PeekInstance() == nullptr) return;
  for (PostEffectDesc& r : m_aScreen) r.Stop();
}


// Watches the creature that Punch noted and marks the fanfare due once it is outside the world
// bounds or in the sea. While it is inside and dry, nothing changes and the next update looks
// again. m_FanfareDone then stops a repeat, although the creature index stays set.
void PunchGadget::UpdateFanfare(GadgetParams& /*rParams*/) {
  PunchData& d = m_PunchLd;
  if (d.m_FanfareCreature == -1 || d.m_PlaysFanfare == 0) return;
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pZarn = pZarns != nullptr ? pZarns->GetZarnEntity(d.m_FanfareCreature) : nullptr;
  if (pZarn == nullptr) return;
  const CollisionVec2 lp = pZarn->GetLegacyPosition();
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  if (GadgetEntityScan::Contains(world, lp.x, -lp.y) && !pZarn->IsInSea()) return;
  if (d.m_FanfareDone != 0) return;
  if (!IsInSimulation()) {
    d.m_FanfareDue = 1;
    d.m_SoundX = lp.x;
    d.m_SoundY = -lp.y;
  }
  d.m_FanfareDone = 1;
}

void PunchGadget::PlayFanfare() {
  if (IsInSimulation() || m_PunchLd.m_FanfareDue == 0) return;
  if (!m_strFanfareSound.empty())
    SoundMan::PlaySoundAt(m_strFanfareSound.c_str(), XVector2f{m_PunchLd.m_SoundX, m_PunchLd.m_SoundY});
  // Cleared even when no sound is named, so the request doesn't stay pending in the logical data.
  m_PunchLd.m_FanfareDue = 0;
}

float PunchGadget::LogicUpdate(float fLogicalTime) {
  const float fDelay = BaseGadget::LogicUpdate(fLogicalTime);
  PunchData& d = m_PunchLd;
  if (!IsInSimulation()) {
    // Swing and impact flags raised by Punch are played here and then cleared together, including
    // any whose sound name is empty, so each request lasts for one logic update.
    const XVector2f at{d.m_SoundX, d.m_SoundY};
    if (d.m_SwingSoundDue != 0 && !m_strSwingSound.empty()) SoundMan::PlaySoundAt(m_strSwingSound.c_str(), at);
    if (d.m_ImpactSoundDue != 0 && !m_strImpactSound.empty()) SoundMan::PlaySoundAt(m_strImpactSound.c_str(), at);
    d.m_SwingSoundDue = d.m_ImpactSoundDue = 0;
  }
  PlayFanfare();
  return fDelay;
}

// ---- logical data ----

bool PunchGadget::IsValidData(const PunchData& d) {
  // Flags must be 0 or 1 and floats finite; the creature index runs from -1 to 47, so 48 is
  // refused. A negative punch count is refused too: cast to unsigned in UpdateGadget it would be
  // huge and end the punching at once.
  return d.m_State >= kPunch_Ready && d.m_State < kPunch_Max && d.m_PlaysFanfare <= 1 && d.m_FanfareDone <= 1 &&
         d.m_FanfareCreature >= -1 && d.m_FanfareCreature < 48 && d.m_DebugLines <= 1 && d.m_FixedOffset <= 1 &&
         d.m_PunchesThrown >= 0 && std::isfinite(d.m_Timer) && d.m_Moved <= 1 && d.m_SwingSoundDue <= 1 &&
         d.m_ImpactSoundDue <= 1 && d.m_FanfareDue <= 1 && std::isfinite(d.m_SoundX) && std::isfinite(d.m_SoundY);
}

bool PunchGadget::IsValidChain(const uint8_t* pIn) {
  // Copies into local structs rather than casting pIn, which may not be aligned for them. The
  // gadget's own block comes first and the base block follows directly, the layout RestoreData
  // reads.
  PunchData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  BaseGadget::GadgetData base;
  std::memcpy(&base, pIn + kOwnDataSize, BaseGadget::kOwnDataSize);
  return IsValidData(own) && BaseGadget::IsValidData(base);
}

FLOW_DATA_DEFINE_CHAIN(PunchGadget, BaseGadget, m_PunchLd)

uint32_t PunchGadget::RestoreData(const uint8_t* pIn) {
  // Both blocks are checked before either is written, so bad data can't leave the gadget half
  // restored. The full size is still returned, as it is after a good restore, so the caller can
  // step past the data.
  if (!IsValidChain(pIn)) return GetDataSize();
  FlowData::Restore(this, "PunchGadget", &m_PunchLd, pIn, kOwnDataSize);
  return kOwnDataSize + BaseGadget::RestoreData(pIn + kOwnDataSize);
}

std::string PunchGadget::GetDataMemberName(uint32_t uOffset) {
  // Offsets count through the own block and then the base's, so the base is asked with the own
  // size taken off: kOwnDataSize + 4 becomes offset 4 there.
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

void PunchGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseGadget::GetChecksumText(strBase);
  // Own block first, then the base, the same order as the stored data.
  strOut = FlowData::ChecksumText(&m_PunchLd, kOwnDataSize) + strBase;
}
