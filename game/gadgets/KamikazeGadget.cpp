/*
 * Flies the owner along a straight line fixed at the fire press, blasts entities and cuts land on
 * the way, and kills the creature at the end. UpdateReady stores direction, step length, end time
 * and start centre. Each UpdateFlying then tests entities and land, decides whether the flight is
 * over and writes the next move as requests. Finish follows one update after the end. The path is
 * kept in m_PosX and m_PosY, apart from the owner's real position. World y grows upwards and the
 * owner's y downwards, hence the many sign changes.
 */
#include "game/gadgets/KamikazeGadget.h"

#include <cmath>
#include <cstring>

#include "common/worldsystem/WS_System.h"
#include "game/audio/BaseSound.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/GadgetDebugDraw.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/progression/StatsMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xmath/XTranscendental.h"

static const GUID CLSID_KamikazeGadget = {0xE930AB48, 0x3F35, 0x437E, {0xA3, 0x77, 0xBB, 0xE8, 0xE1, 0x20, 0xE7, 0xF2}};
static const QebClassInfo s_KamikazeGadgetInfo = {"KamikazeGadget", 0, sizeof(KamikazeGadget), &CLSID_KamikazeGadget,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass KamikazeGadget::c_class(&s_KamikazeGadgetInfo, &PunchGadget::c_class, &QebCreateTracked<KamikazeGadget>,
                                     kCategoryEntity, nullptr);

namespace KamikazeGadgetLocal {
constexpr float kDegToRad = 3.1415927f / 180.0f;
// A tick moves the area by a step, a few samples at most; a previous centre
// from a bad restore must not make the sweeps unbounded.
constexpr float kMaxSamples = 64.0f;
// The count is cut to a whole number: a distance of 25 at a spacing of 10 gives 2. A spacing that
// is zero, negative or NaN gives 0, so there is no division by it.
int32_t SampleCount(float fDist, float fSpacing) {
  if (!(fSpacing > 0.0f)) return 0;
  const float f = fDist / fSpacing;
  return static_cast<int32_t>(f < kMaxSamples ? f : kMaxSamples);
}
}  // namespace KamikazeGadgetLocal

KamikazeGadget::KamikazeGadget() {
  std::memset(&m_KamLd, 0, sizeof(m_KamLd));
  // -1 stands for no creature; the zero left by memset would be a valid index.
  m_KamLd.m_CreatureIndex = -1;
}

void KamikazeGadget::Initialize() {
  PunchGadget::Initialize();
  if (!IsInSimulation() && m_pTorchSound == nullptr) m_pTorchSound = BaseSound::Create("", this).Get();
}

void KamikazeGadget::Select(GadgetParams* pParams) {
  PunchGadget::Select(pParams);
  KamikazeData& d = m_KamLd;
  d.m_State = kKamikaze_Ready;
  float fDegrees = 0.0f;
  ReadTweakValue("VehicleStopAngle", fDegrees);
  // Kept in radians, because UpdateFlying compares it with an arc cosine.
  d.m_VehicleStopAngle = fDegrees * KamikazeGadgetLocal::kDegToRad;
  d.m_CreatureIndex = -1;
  LoadScreenEffects("ExplosionEffect");
  // The land-indestructible option of the match, as the explosion manager
  // holds it for this round.
  const ExplosionMan* pExplosions = ExplosionMan::GetInstance();
  // Read once per use. While it is set, TestLandAndGouge treats any land it finds as hard, which
  // ends the flight on contact.
  m_bLandIndestructible = pExplosions != nullptr && pExplosions->IsAllLandIndestructible();
  m_uLastBlasts = 0;
  m_uGouges = 0;
}

void KamikazeGadget::StopTorchSound() {
  if (!IsInSimulation() && m_pTorchSound != nullptr && m_pTorchSound->IsPlaying()) m_pTorchSound->Stop(1);
}

void KamikazeGadget::Deselect(GadgetParams* pParams) {
  PunchGadget::Deselect(pParams);
  StopTorchSound();
}

void KamikazeGadget::UpdateGadget(GadgetParams& rParams) {
  // The call names BaseGadget and so bypasses any update in PunchGadget; the states below do the
  // work instead.
  BaseGadget::UpdateGadget(rParams);
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->ProcessAimInput(rParams);
  switch (m_KamLd.m_State) {
    case kKamikaze_Ready:
      UpdateReady(rParams);
      UpdateOwnerPose(rParams);
      break;
    case kKamikaze_Flying:
      UpdateFlying(rParams);
      UpdateOwnerPose(rParams);
      break;
    // Ending lasts a single update. UpdateFlying sets it and returns, and the next update resets
    // the pose before Finish moves on to Done.
    case kKamikaze_Ending:
      ResetOwnerPose();
      Finish(rParams);
      break;
    case kKamikaze_Done:
      break;
    default:
      Report(__LINE__, "0 && \"Invalid KamikazeGadget state\"");
      break;
  }
}

void KamikazeGadget::UpdateReady(GadgetParams& rParams) {
  KamikazeData& d = m_KamLd;
  // No deployment test: the fire edge alone starts the flight.
  if (!TakeAimedFireEdge(rParams)) return;
  StartBurn(rParams, m_pTorchSound);
  const float t = rParams.m_Time;
  float fPrePunch = 0.0f, fDuration = 0.0f, fBurnSpeed = 0.0f;
  bool bDebug = false;
  ReadTweakValue("PrePunchLength", fPrePunch);
  ReadTweakValue("Duration", fDuration);
  ReadTweakValue("BurnSpeed", fBurnSpeed);
  ReadTweakBool("DebugLines", bDebug);
  // From the ground a wind-up comes first and is added to the flight time; in the air the flight
  // starts at once. With t at 10, PrePunchLength 0.5 and Duration 2, the end time is 12.5 from the
  // ground and 12 in the air.
  d.m_WindUpEnd = t + fPrePunch;
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround)) {
    d.m_FlightEnd = t + fDuration + fPrePunch;
    StartOwnerPose4();
    d.m_WindUpPending = 1;
  } else {
    rParams.m_InputFlags.Set(GadgetParams::kIsKamikazing, true);
    d.m_WindUpPending = 0;
    d.m_FlightEnd = t + fDuration;
  }
  // The speed becomes a fixed distance per logic step, so the path depends on the number of ticks
  // and not on measured time.
  d.m_StepLength = fBurnSpeed * TaskMan::kLogicStep;
  d.m_DebugLines = bDebug ? 1 : 0;
  d.m_PosX = rParams.m_PosX;
  d.m_PosY = rParams.m_PosY;
  d.m_State = kKamikaze_Flying;
  if (!IsInSimulation()) {
    if (StatsMan* pStats = StatsMan::GetInstance()) pStats->StartDigTimer();
    d.m_TickCounter = 0;
  }
  d.m_CreatureIndex = rParams.m_CreatureIndex;
  // Without an aim helper the flight goes straight up. The aim vector is in world axes and the
  // stored direction in the owner's, so y changes sign. The angle arrives in degrees and is stored
  // in radians.
  XVector2f u{0.0f, 1.0f};
  const float fAim = m_pAimAngleHelper != nullptr ? m_pAimAngleHelper->GetAimVector(rParams.m_Input.m_Facing, &u) : 0.0f;
  d.m_DirX = u.x;
  d.m_DirY = -u.y;
  d.m_BodyRotation = -fAim * KamikazeGadgetLocal::kDegToRad;
  // With the mark at 0, the pose test in UpdateFlying succeeds on the first flying tick once the
  // time is past 0.55, and then again after each further 0.55 seconds.
  d.m_PoseMark = 0.0f;
  // The explosion of this flight keeps one handle, so that the explosion's
  // repeat-hit limits see every tick's blast as the same explosion.
  const XVector2f c = GetTargetCentreFor(rParams, d.m_PosX, d.m_PosY);
  SetupExplosionDesc(c.x, c.y, true);
  // Starting from the current centre keeps the first flying tick from sweeping in from where an
  // earlier flight ended.
  d.m_PrevCentreX = c.x;
  d.m_PrevCentreY = c.y;
  m_uGouges = 0;
}

void KamikazeGadget::UpdateFlying(GadgetParams& rParams) {
  KamikazeData& d = m_KamLd;
  const float t = rParams.m_Time;
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->SetReticleVisible(false);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, false);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, false);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, false);
  // During the wind-up the tick returns before any blast, land test or position request. The
  // stored path position and the tick counter stand still as well.
  if (d.m_WindUpPending != 0) {
    if (d.m_WindUpEnd > t) return;
    d.m_WindUpPending = 0;
  }
  rParams.m_InputFlags.Set(GadgetParams::kIsKamikazing, true);
  ++d.m_TickCounter;
  if (t - d.m_PoseMark > 0.55f) {
    StartOwnerPose4();
    d.m_PoseMark = t;
  }
  StartOwnerFirePose();
  UpdateTrailEffect(rParams);
  rParams.m_InputFlags.Set(4, false);
  SetOwnerBodyRotation(d.m_BodyRotation);
  m_uLastBlasts = 0;

  // The flying creature: the main game's (a simulation has no phantom of
  // its own here, and reads only its mask).
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pFlyer = pZarns != nullptr ? pZarns->GetZarnEntity(d.m_CreatureIndex) : nullptr;
  const XVector2f c = GetTargetCentreFor(rParams, d.m_PosX, d.m_PosY);
  const XVector2f step{d.m_DirX * d.m_StepLength, d.m_DirY * d.m_StepLength};
  const XVector2f size = m_vTargetSize;
  DrawTargetCross(d.m_DebugLines != 0, c, 2.0f, GadgetDebugDraw::kDebugLayer);
  const ExplosionDesc e = SetupExplosionDesc(c.x, c.y, false);

  // Sample points between the previous centre and this one.
  const XVector2f delta{c.x - d.m_PrevCentreX, c.y - d.m_PrevCentreY};
  const float fDist = std::sqrt(delta.x * delta.x + delta.y * delta.y);
  const int32_t iFacing = rParams.m_Input.m_Facing;
  const float fSigma = iFacing == 0 ? -1.0f : (iFacing == 1 ? 1.0f : 0.0f);
  // Samples lie about half the larger side apart. A target size of 20 by 12 gives a spacing of 10,
  // so a move of 25 is tested at two points and a move of 15 at one.
  const float fHalfSize = 0.5f * std::fmax(size.x, size.y);
  int32_t n = KamikazeGadgetLocal::SampleCount(fDist, fHalfSize);
  if (n < 2) n = 1;
  // Sample 0 is the current centre itself, so a count of 1 tests just that point.
  const auto sample = [&](int32_t i, int32_t iCount) {
    const float f = static_cast<float>(i) * fSigma / static_cast<float>(iCount);
    return XVector2f{c.x - f * delta.x, c.y - f * delta.y};
  };
  // A zero vector is reported and handed back unchanged, which avoids the division by zero.
  // Callers can therefore receive a vector of length 0.
  const auto unit = [&](float x, float y) {
    const float fLenSq = x * x + y * y;
    if (!(fLenSq != 0.0f)) {
      Report(__LINE__, "x * x + y * y != 0.0f");
      return XVector2f{x, y};
    }
    const float fLen = std::sqrt(fLenSq);
    return XVector2f{x / fLen, y / fLen};
  };

  bool bHit = false;
  PhysicsMan* pPhysics = GetOwnerPhysicsMan();
  const uint32_t uCount = pPhysics != nullptr ? pPhysics->GetNumEntities() : 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    PhysicsEntity* pEntity = pPhysics->PeekEntity(i);
    if (pEntity == nullptr) continue;
    const int32_t iType = pEntity->getTaskType();
    if (!GadgetEntityScan::IsMeleeCandidate(iType)) continue;
    if (!m_bCanPunchSelf && GadgetEntityScan::IsOwnEntity(pEntity, rParams.m_CreatureIndex, -1, false)) continue;
    const CollisionVec2 lp = pEntity->GetLegacyPosition();
    const XVector2f p{lp.x, -lp.y};
    int32_t iAt = -1;
    // The search ends at the first sample whose box holds the entity, so an entity takes at most
    // one blast per tick however many samples cover it. The size counts to each side: a width of
    // 20 reaches from -20 to 20 around the sample.
    for (int32_t k = 0; k < n && iAt < 0; ++k) {
      const XVector2f s = sample(k, n);
      if (std::fabs(p.x - s.x) < size.x && std::fabs(p.y - s.y) < size.y) iAt = k;
    }
    if (iAt < 0) continue;
    // The crate is offered to the creature first and still takes the blast below.
    if (iType == TaskType_Crate) GadgetEntityScan::OfferCrate(pEntity, rParams.m_CreatureIndex, GetSimulationID());
    const XVector2f s = sample(iAt, n);
    const XVector2f sl{s.x, -s.y};
    if (iType == TaskType_StaticGun || iType == TaskType_Vehicle) {
      const XVector2f v = unit(lp.x - rParams.m_PosX, lp.y - rParams.m_PosY);
      float fDot = d.m_DirX * v.x + d.m_DirY * v.y;
      // Rounding can push the product of two unit vectors slightly past 1, where the arc cosine is
      // undefined.
      fDot = fDot < -1.0f ? -1.0f : (fDot > 1.0f ? 1.0f : fDot);
      // The angle lies between the flight direction and the line from the owner to the entity.
      // With a stop angle of 45 degrees and a flight along (1, 0), an entity at offset (10, 5) is
      // at about 27 degrees and stops the flight; one at (5, 10) is at about 63 degrees and is
      // blasted instead. Entities earlier in the list have already taken their blasts by then.
      if (XMath::Acos(fDot) < d.m_VehicleStopAngle) {
        // Met head-on: the flight stops here, and the vehicle is not blasted.
        d.m_State = kKamikaze_Ending;
        if (!IsInSimulation())
          if (StatsMan* pStats = StatsMan::GetInstance()) pStats->StopDigTimer();
        return;
      }
    }
    XVector2f w = unit(lp.x - sl.x, lp.y - sl.y);
    // The blast is set one unit from the entity and, after this flip, never above it. For an
    // offset of (3, 4) from the sample, w is (0.6, 0.8) and becomes (-0.6, -0.8), so the centre
    // moves to (0.6, 0.8) from the entity, which is below it in the owner's axes.
    if (w.y > 0.0f) w = {-w.x, -w.y};
    ExplosionDesc blast = e;
    blast.SetPosition(lp.x - w.x, lp.y - w.y);
    blast.CalculateRange();
    blast.m_DamageGroup = rParams.m_OwnerCollisionID;
    pEntity->ApplyExplosion(blast);
    ++m_uLastBlasts;
    bHit = true;
  }

  // Not final yet: hard land found below sets this too, whatever the time.
  bool bEnded = t > d.m_FlightEnd;
  // The land along the path.
  const CollisionMask* pMask = pFlyer != nullptr ? pFlyer->GetCollisionMask() : nullptr;
  if (pMask == nullptr || pPhysics == nullptr) {
    Report(__LINE__,
           "pZarnMask!=NULL && pPhysicsMan!=NULL && pLegacyLandscape!=NULL && \"ERROR: Some of these things don't "
           "exist yet\"");
  } else {
    const int32_t iW = pMask->GetWidth(), iH = pMask->GetHeight();
    const float r = e.m_RangeSet ? e.m_Range : 0.0f;
    // Land samples lie half the explosion range apart, so neighbouring blasts overlap: a range of
    // 16 and a move of 40 give 5 samples. If the range is not set, the count is 0 and the single
    // test at the current centre remains.
    const int32_t m = KamikazeGadgetLocal::SampleCount(fDist, 0.5f * r);
    const auto test = [&](const ExplosionDesc& x) {
      const int32_t iAnswer = TestLandAndGouge(x, iW, iH);
      // The comparison counts hard land as a hit too, which relies on kLand_Hard ranking above
      // kLand_Land.
      if (iAnswer >= kLand_Land) bHit = true;
      if (iAnswer == kLand_Hard) bEnded = true;
    };
    if (m >= 2) {
      for (int32_t j = 0; j < m; ++j) {
        const XVector2f at = sample(j, m);
        ExplosionDesc x = e;
        x.SetPosition(at.x, -at.y);
        x.CalculateRange();
        test(x);
      }
    }
    test(e);
  }
  // Replaced only after the entity and land sweeps have used the old centre.
  d.m_PrevCentreX = c.x;
  d.m_PrevCentreY = c.y;

  // After the flight end objects of the land list stop the flight too.
  if (!bHit && !bEnded && pMask != nullptr && pPhysics != nullptr) {
    const CollisionVec2 vNone{0.0f, 0.0f};
    const uint32_t uLand = pPhysics->GetTypeListCount(TaskType_Land);
    for (uint32_t k = 0; k < uLand && !bHit; ++k) {
      PhysicsEntity* pObject = pPhysics->GetTypeListEntity(TaskType_Land, k);
      if (pObject == nullptr || pObject->getTaskType() == TaskType_Land) continue;
      const CollisionMask* pOther = pObject->GetCollisionMask();
      if (pOther == nullptr) {
        Report(__LINE__, "pMask2");
        continue;
      }
      const CollisionVec2 op = pObject->GetLegacyPosition();
      if (pMask->Overlaps(c.x, -c.y, *pOther, op.x, op.y, vNone, pObject->GetVelocity())) bHit = true;
    }
  }
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  const bool bOutOfWorld = c.x < world.left || c.x > world.right || c.y < world.bottom || c.y > world.top;

  // Running out of time is not enough: the flight goes on through open air until it hits something
  // or its centre leaves the world. Hits before the end time let it continue, while hard land sets
  // both flags and stops it at once.
  if (bEnded && (bHit || bOutOfWorld)) {
    // Bit 6 is the velocity request, as in the jet pack. Asking for zero keeps the owner from
    // carrying on with the last step.
    rParams.m_RequestFlags.Set(6, true);
    rParams.m_OutVelX = rParams.m_OutVelY = 0.0f;
    d.m_State = kKamikaze_Ending;
    if (!IsInSimulation())
      if (StatsMan* pStats = StatsMan::GetInstance()) pStats->StopDigTimer();
    StopTrailEffect(false);
    StopTorchSound();
    return;
  }
  rParams.m_RequestFlags.Set(6, true);
  // The velocity leads from the owner's real position to the next path point, so any drift is made
  // up. With the path at (100, 50), the owner at (98, 50) and a step of (5, 0), the request is
  // velocity (7, 0) and position (100, 50), and the path then moves on to (105, 50).
  rParams.m_OutVelX = d.m_PosX + step.x - rParams.m_PosX;
  rParams.m_OutVelY = d.m_PosY + step.y - rParams.m_PosY;
  rParams.m_RequestFlags.Set(7, true);
  rParams.m_OutPosX = d.m_PosX;
  rParams.m_OutPosY = d.m_PosY;
  rParams.m_RequestFlags.Set(8, true);
  rParams.m_RequestFlags.Set(9, false);
  d.m_PosX += step.x;
  d.m_PosY += step.y;
  if (!IsInSimulation() && m_pTorchSound != nullptr && m_pTorchSound->IsPlaying())
    m_pTorchSound->SetPosition(XVector2f{rParams.m_PosX, -rParams.m_PosY});
}

int32_t KamikazeGadget::TestLandAndGouge(const ExplosionDesc& desc, int32_t iWidth, int32_t iHeight) {
  bool bHard = false, bLand = false;
  // In the first two flying ticks neither flag can be set, so land around the take-off point does
  // not count as a hit. The cutting below is not held back by this.
  if (m_KamLd.m_TickCounter >= 3) {
    const XVector2f at = desc.GetWorldPosition();
    if (WS_System* pWorld = WS_System::PeekInstance())
      bHard = pWorld->GetCollisionManager().TestRect(GadgetEntityScan::WholeUnit(at.x), GadgetEntityScan::WholeUnit(at.y),
                                                     iWidth, iHeight, 4, &bLand);
    if (m_bLandIndestructible && bLand) bHard = true;
  }
  // A simulation's description cuts nothing.
  if (ExplosionMan* pExplosions = ExplosionMan::GetInstance(); pExplosions != nullptr && desc.GougesLand()) {
    // The land is cut after the test above, so this blast cannot remove the land that the test has
    // to find.
    pExplosions->DamageLand(desc, false);
    if (desc.m_SimulationID == ExplosionDesc::kInvalidSimID) ++m_uGouges;
  }
  return bHard ? kLand_Hard : (bLand ? kLand_Land : kLand_None);
}

int32_t KamikazeGadget::UpdateTrailEffect(const GadgetParams& rParams) {
  const int32_t iTrail = BaseGadget::UpdateTrailEffect(rParams);
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (iTrail == -1 || pEffects == nullptr) return iTrail;
  // The trail streams out behind the flight: turned with the aim, its offset
  // turned a quarter less, from the flight's own position.
  const float fTheta = TurnTrailWithAim(iTrail, rParams);
  const float ox = -m_fTrailOffsetX;
  const float oy = rParams.m_Input.m_Facing == 1 ? -m_fTrailOffsetY : m_fTrailOffsetY;
  // The offset is rotated by fPhi around the path position. With fTheta at a quarter turn, fPhi is
  // 0 and the trail sits at the plain offset (ox, oy).
  const float fPhi = fTheta - 1.5707964f;
  const float c = XMath::Cos(fPhi), s = XMath::Sin(fPhi);
  const float afAt[2] = {m_KamLd.m_PosX + c * ox - s * oy, -m_KamLd.m_PosY + s * ox + c * oy};
  pEffects->SetPosition2D(iTrail, afAt);
  return iTrail;
}

void KamikazeGadget::Finish(GadgetParams& rParams) {
  KamikazeData& d = m_KamLd;
  rParams.m_InputFlags.Set(4, false);
  StopTrailEffect(false);
  OnCompletion();
  // Set before the early return below, so a simulation also reaches Done.
  d.m_State = kKamikaze_Done;
  StopScreenEffects();
  SetOwnerBodyRotation(0.0f);
  // The creature dies with its own explosion. Inside an AI simulation the
  // real creature is never touched: the simulation only learns the turn is
  // over.
  if (IsInSimulation()) return;
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pZarn = pZarns != nullptr ? pZarns->GetZarnEntity(rParams.m_CreatureIndex) : nullptr;
  // If the creature is already gone, the gadget is complete all the same and no death follows.
  if (pZarn == nullptr) return;
  pZarn->SetHealth(0);
  pZarn->KamikazeDeath();
}

float KamikazeGadget::LogicUpdate(float fLogicalTime) {
  PunchGadget::LogicUpdate(fLogicalTime);
  // The delay returned by PunchGadget is dropped, so the gadget asks to be run again after one
  // logic step whatever its parent would prefer.
  return TaskMan::kLogicStep;
}

// ---- logical data ----

bool KamikazeGadget::IsValidData(const KamikazeData& d) {
  const float afValues[] = {d.m_VehicleStopAngle, d.m_StepLength, d.m_BodyRotation, d.m_WindUpEnd,  d.m_FlightEnd,
                            d.m_PoseMark,         d.m_PosX,       d.m_PosY,         d.m_PrevCentreX, d.m_PrevCentreY,
                            d.m_DirX,             d.m_DirY};
  for (float f : afValues)
    if (!std::isfinite(f)) return false;
  // The creature index may be -1 for none or 0 to 47. The state has to be one that UpdateGadget
  // handles, otherwise its default branch would report an error on each update.
  return d.m_State >= kKamikaze_Ready && d.m_State < kKamikaze_Max && d.m_CreatureIndex >= -1 &&
         d.m_CreatureIndex < 48 && d.m_DebugLines <= 1 && d.m_WindUpPending <= 1;
}

FLOW_DATA_DEFINE_CHAIN(KamikazeGadget, PunchGadget, m_KamLd)
FLOW_DATA_DEFINE_NAMES(KamikazeGadget, PunchGadget, m_KamLd)

uint32_t KamikazeGadget::RestoreData(const uint8_t* pIn) {
  // Works on a copy, so m_KamLd keeps its old contents if a check fails. A failed check restores
  // nothing but still returns the size of the whole chain, the same span a good restore would
  // cover.
  KamikazeData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  // The whole chain is checked before any block is used.
  if (!IsValidData(own) || !PunchGadget::IsValidChain(pIn + kOwnDataSize)) return GetDataSize();
  FlowData::Restore(this, "KamikazeGadget", &m_KamLd, pIn, kOwnDataSize);
  return kOwnDataSize + PunchGadget::RestoreData(pIn + kOwnDataSize);
}
