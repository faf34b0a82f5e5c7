/*
 * Runs a magnet that pulls or pushes other entities. Initialize reads the tuning, which Drop needs
 * to set up the body, the mode and the turn of expiry. From then on AddForce answers for a given
 * world point as long as the active flag stands, and OnTurnStart clears that flag when the life
 * span is over, without taking the magnet out of play. Damage is queued by AddPendingDamage and
 * applied by LogicUpdate, which also schedules the death. Mode, flags, expiry and effect handles
 * share one logical block, while the sound objects are kept outside it.
 */
#include "game/equipment/ElectromagnetPayload.h"

#include <cmath>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/audio/BaseSound.h"
#include "game/equipment/PayloadKindData.h"
#include "game/gadgets/GadgetDebugDraw.h"
#include "game/render/BaseMesh.h"
#include "qeb/qebscript/DatumAccess.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyLandscape.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_ElectromagnetPayload = {
    0x5C2E97A1, 0x3B64, 0x4D0F, {0xA8, 0x15, 0x6E, 0x90, 0x2D, 0xC7, 0x41, 0xB3}};
inline constexpr GUID CLSID_IndustrialElectromagnetPayload = {
    0x9F07B3D4, 0x28A1, 0x47C6, {0x83, 0x5D, 0xE2, 0x4A, 0x19, 0x6B, 0xF0, 0x7C}};

static const QebClassInfo s_ElectromagnetPayloadInfo = {"ElectromagnetPayload",
                                                        0,
                                                        sizeof(ElectromagnetPayload),
                                                        &CLSID_ElectromagnetPayload,
                                                        &g_GameUnit,
                                                        0,
                                                        0,
                                                        0,
                                                        nullptr,
                                                        nullptr};
XEntityClass ElectromagnetPayload::c_class(&s_ElectromagnetPayloadInfo, &BasePayload::c_class,
                                           &QebCreateTracked<ElectromagnetPayload>, kCategoryEntity, nullptr);

static const QebClassInfo s_IndustrialElectromagnetPayloadInfo = {"IndustrialElectromagnetPayload",
                                                                  0,
                                                                  sizeof(IndustrialElectromagnetPayload),
                                                                  &CLSID_IndustrialElectromagnetPayload,
                                                                  &g_GameUnit,
                                                                  0,
                                                                  0,
                                                                  0,
                                                                  nullptr,
                                                                  nullptr};
XEntityClass IndustrialElectromagnetPayload::c_class(&s_IndustrialElectromagnetPayloadInfo,
                                                     &ElectromagnetPayload::c_class,
                                                     &QebCreateTracked<IndustrialElectromagnetPayload>,
                                                     kCategoryEntity, nullptr);

namespace ElectromagnetPayloadLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("ElectromagnetPayload", iLine, pszText); }

// Without a round the count is 0, so a magnet dropped then expires at its bare life span.
uint32_t TurnsPlayed() {
  const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  return pRound != nullptr ? pRound->GetNumTurnsPlayed() : 0u;
}
}  // namespace ElectromagnetPayloadLocal

ElectromagnetPayload::ElectromagnetPayload() {
  std::memset(static_cast<void*>(&m_Magnet), 0, sizeof(m_Magnet));
  // This has to follow the memset, which would wipe out the -1 that stands for no effect.
  m_Magnet.m_DamageEffect = m_Magnet.m_AttractEffect = m_Magnet.m_RepelEffect = -1;
  // Filed under its own type from the start, so that the physics step's
  // magnet pass finds it.
  SetTaskTypeAndMask(TaskType_Electromagnet, 29);
}

ElectromagnetPayload::~ElectromagnetPayload() = default;

void ElectromagnetPayload::Initialize() {
  BasePayload::Initialize();
  LoadPayloadTweaks();
  // Without tuning data the tuning members keep what they held and neither sound is created.
  if (GetTweakDatum() == nullptr) return;
  Tuning& t = m_Tuning;
  GetUIntParam("MaxHealth", t.m_MaxHealth);
  GetNumberParam("ExplodeDelay", t.m_ExplodeDelay);
  GetNumberParam("Mass", t.m_Mass);
  GetNumberParam("BounceLevel", t.m_BounceLevel);
  GetNumberParam("BounceFriction", t.m_BounceFriction);
  GetNumberParam("AirFriction", t.m_AirFriction);
  GetNumberParam("WindResponse", t.m_WindResponse);
  GetNumberParam("MaxRange", t.m_MaxRange);
  GetNumberParam("ForceAtMaxRange", t.m_ForceAtMaxRange);
  GetNumberParam("MinRange", t.m_MinRange);
  GetNumberParam("ForceAtMinRange", t.m_ForceAtMinRange);
  GetNumberParam("Tolerance", t.m_Tolerance);
  GetNumberParam("DamageHealthFactor", t.m_DamageHealthFactor);
  GetUIntParam("TurnLifeSpan", t.m_TurnLifeSpan);
  // A mass of 0 or less would divide every push by nothing.
  if (!(t.m_Mass > 0.0f)) t.m_Mass = 1.0f;
  // The first row belongs to attracting, the second to repelling; the loop below relies on that
  // order.
  static const char* const kColourKeys[2][3] = {{"AttractColour.Red", "AttractColour.Green", "AttractColour.Blue"},
                                               {"RepelColour.Red", "RepelColour.Green", "RepelColour.Blue"}};
  for (int i = 0; i < 3; ++i) {
    GetNumberParam(kColourKeys[0][i], t.m_AttractColour[i]);
    GetNumberParam(kColourKeys[1][i], t.m_RepelColour[i]);
  }
  const QebScript::Datum* pDatum = GetTweakDatum();
  // The order fixes the indices used elsewhere: AddPendingDamage starts effect 0, Drop starts 1
  // when attracting and 2 when repelling.
  static const char* const kEffectKeys[3] = {"?DamageParticle", "?AttractParticle", "?RepelParticle"};
  for (int i = 0; i < 3; ++i) QebScript::ToString(pDatum, kEffectKeys[i], m_strEffects[i]);
  QebScript::ToString(pDatum, "?PayloadMeshNameRepel", m_strRepelMesh);
  // An empty or missing sound name makes no sound object.
  if (!IsInSimulation()) {
    XString strSound;
    // The null test keeps a second Initialize from creating another sound over the one already
    // held.
    if (m_pAttractSound == nullptr && QebScript::ToString(pDatum, "?AttractSound", strSound) >= 0 &&
        !strSound.IsEmpty())
      m_pAttractSound = BaseSound::Create(strSound.c_str(), this).Get();
    // Emptied so that a failed lookup of the repelling sound cannot leave the attracting one's
    // name in use.
    strSound = "";
    if (m_pRepelSound == nullptr && QebScript::ToString(pDatum, "?RepelSound", strSound) >= 0 && !strSound.IsEmpty())
      m_pRepelSound = BaseSound::Create(strSound.c_str(), this).Get();
  }
  bool bDebug = false;
  m_bDebug = SUCCEEDED(GameOptions::GetBool("LandscapeObjectDebug", bDebug)) && bDebug;
}

// The name follows the mode at the time of the call, so the mode must be set before a mesh is
// chosen.
const char* ElectromagnetPayload::GetPayloadMeshName() {
  return IsAttract() ? BasePayload::GetPayloadMeshName() : m_strRepelMesh.c_str();
}

void ElectromagnetPayload::GetModeColour(float afOut[4]) const {
  const float* pColour = IsAttract() ? m_Tuning.m_AttractColour : m_Tuning.m_RepelColour;
  for (int i = 0; i < 3; ++i) afOut[i] = pColour[i];
  afOut[3] = 1.0f;
}

void ElectromagnetPayload::StopSounds() {
  if (IsInSimulation()) return;
  for (BaseSound* pSound : {m_pAttractSound, m_pRepelSound})
    if (pSound != nullptr) pSound->Stop(1);
}

// Shared by Drop, RemoveFromPlay and OnTurnStart. The effect handles are released in a simulation
// as well; only the sounds are left alone there.
void ElectromagnetPayload::StopEffectsAndSounds() {
  ReleaseEffectHandle(m_Magnet.m_DamageEffect);
  ReleaseEffectHandle(m_Magnet.m_AttractEffect);
  ReleaseEffectHandle(m_Magnet.m_RepelEffect);
  StopSounds();
}

void ElectromagnetPayload::RemoveFromPlay() {
  BasePayload::RemoveFromPlay();
  StopEffectsAndSounds();
}

void ElectromagnetPayload::OnRemoved() {
  BasePayload::OnRemoved();
  // Once cleared, the null tests in StopSounds and LogicUpdate skip the sounds, and a later
  // Initialize can create them again.
  m_pAttractSound = m_pRepelSound = nullptr;
}

float ElectromagnetPayload::GraphicalUpdate(float fGraphicalTime) {
  const float fStep = BasePayload::GraphicalUpdate(fGraphicalTime);
  if (!m_bDebug || IsInSimulation() || !IsInPlay(false, false)) return fStep;
  m_iDebugCircles = 0;
  float afColour[4];
  GetModeColour(afColour);
  const CollisionVec2 w = GetPosition();
  GadgetDebugDraw::Circle(GadgetDebugDraw::kDebugLayer, w.x, w.y, kDebugDepth, m_Tuning.m_MaxRange,
                          kDebugCircleSegments, 1.0f, afColour);
  ++m_iDebugCircles;
  // Only an attracting magnet has an inner limit in AddForce, so only it gets the second circle.
  if (IsAttract()) {
    GadgetDebugDraw::Circle(GadgetDebugDraw::kDebugLayer, w.x, w.y, kDebugDepth, m_Tuning.m_MinRange,
                            kDebugCircleSegments, 1.0f, afColour);
    ++m_iDebugCircles;
  }
  return fStep;
}

void ElectromagnetPayload::Drop(const PayloadDrop& drop) {
  // The mode is taken before the base drop, which chooses the mesh.
  m_Magnet.m_Attract = drop.m_MagnetByte1 != 0 ? 1 : 0;
  m_Magnet.m_DropPosition[0] = drop.m_Position[0];
  m_Magnet.m_DropPosition[1] = drop.m_Position[1];
  m_Magnet.m_DropVelocity[0] = drop.m_Velocity[0];
  m_Magnet.m_DropVelocity[1] = drop.m_Velocity[1];
  // A pooled magnet dropped in the other mode shows the other mode's mesh.
  RenewPayloadMesh();
  BasePayload::Drop(drop);
  SetActivityInterest(Interest::kInterest_None);
  SetActivityFlag(false);
  // Clearing the two marks lets a reused magnet react to the sea and show its damage effect again
  // in its new life.
  m_Magnet.m_Flags =
      static_cast<uint8_t>((m_Magnet.m_Flags & ~(kFlag_InSea | kFlag_DamageShown)) | kFlag_Active);
  SetTaskTypeAndMask(TaskType_Electromagnet, 29);
  SetPhysicsEnabled(true);
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(drop.m_Position[0], drop.m_Position[1]);
  // The point before the launch offset was added: a drop at x 100 with an offset of 10 gives 90,
  // which is then converted to world units.
  const CollisionVec2 before = LegacyLandscape::LegacyToWorld(drop.m_Position[0] - drop.m_LaunchOffset[0],
                                                              drop.m_Position[1] - drop.m_LaunchOffset[1]);
  PlaceClearOfLand(world, kMagnetCollisionTypes, before);
  SetRotation(0.0f);
  SetVelocityXY(drop.m_Velocity[0], drop.m_Velocity[1]);
  // This also undoes the ocean-only mask that LogicUpdate sets when a magnet enters the sea.
  SetCollisionTypeMask(static_cast<int32_t>(GetDropCollisionTypes()));
  SetSkimFactor(0.8f);
  SetBounceX(m_Tuning.m_BounceLevel);
  SetBounceY(m_Tuning.m_BounceLevel);
  SetLandFriction(m_Tuning.m_BounceFriction);
  SetAirFriction(m_Tuning.m_AirFriction);
  SetWindResponse(m_Tuning.m_WindResponse);
  SetMass(m_Tuning.m_Mass);
  SetClimbsSteps(false);
  SetPushedByExplosions(true);
  CheckStillLanded();
  if (!IsCollisionActive()) SetCollisionActive(true);
  SaveLastMotion();
  // Health is refilled at each drop, so a reused magnet does not carry over earlier damage.
  SetMaxHealth(static_cast<int32_t>(m_Tuning.m_MaxHealth));
  SetHealth(static_cast<int32_t>(m_Tuning.m_MaxHealth));
  if (!IsInSimulation()) {
    // Effects of an earlier life must go before new ones start, because the calls below write into
    // the same handles.
    StopEffectsAndSounds();
    if (BaseMesh* pMesh = GetPayloadMesh()) {
      float afColour[4];
      GetModeColour(afColour);
      pMesh->SetColour(afColour[0], afColour[1], afColour[2], afColour[3]);
    }
    BaseSound* pSound = nullptr;
    if (IsAttract()) {
      StartFollowingEffect(m_strEffects[1].c_str(), m_Magnet.m_AttractEffect);
      pSound = m_pAttractSound;
    } else {
      StartFollowingEffect(m_strEffects[2].c_str(), m_Magnet.m_RepelEffect);
      pSound = m_pRepelSound;
    }
    if (pSound != nullptr) pSound->PlayAt(XVector2f{world.x, world.y}, 0);
    MatchFlowLog("ElectromagnetPayload: magnet %u %s from (%.0f, %.0f) as %s", GetHandle(),
                 IsAttract() ? "attracts" : "repels", static_cast<double>(world.x), static_cast<double>(world.y),
                 GetPayloadMeshName());
  }
  // A non-zero second magnet byte makes the magnet everlasting. Otherwise the life span is added
  // to the turns already played: dropped after 7 turns with a span of 3, it expires at the first
  // turn start where the count is 10 or more.
  m_Magnet.m_ExpiryTurn = drop.m_MagnetByte2 != 0
                              ? kNeverExpires
                              : ElectromagnetPayloadLocal::TurnsPlayed() + m_Tuning.m_TurnLifeSpan;
}

void ElectromagnetPayload::OnTurnStart() {
  BasePayload::OnTurnStart();
  if (!IsActive()) return;
  // Unsigned: an everlasting magnet's expiry is never reached.
  if (ElectromagnetPayloadLocal::TurnsPlayed() < m_Magnet.m_ExpiryTurn) return;
  // The magnet stays in play as a plain object: AddForce now returns at once, and the active test
  // above makes later turn starts skip this part.
  m_Magnet.m_Flags = static_cast<uint8_t>(m_Magnet.m_Flags & ~kFlag_Active);
  StopEffectsAndSounds();
}

// Adds this magnet's share to the force passed in and never resets it, so several magnets can be
// summed over one point.
void ElectromagnetPayload::AddForce(const CollisionVec2& worldPoint, CollisionVec2& force) const {
  if (!IsActive()) return;
  // The force is measured from the magnet's previous position, not from its current one.
  const Vec2& prev = GetPrevPositionRef();
  const CollisionVec2 m = LegacyLandscape::LegacyToWorld(prev.x, prev.y);
  // The vector runs from the point to the magnet, so a positive strength pulls and a negative one
  // pushes. The distance stays squared, which spares a root for points that are out of range.
  const float dx = m.x - worldPoint.x;
  const float dy = m.y - worldPoint.y;
  const float q = dx * dx + dy * dy;
  const Tuning& t = m_Tuning;
  const bool bAttract = IsAttract();
  // Inside the minimum range an attracting magnet lets go, while a repelling one pushes right up
  // to its centre. A point exactly at the minimum range is still pulled; one exactly at the
  // maximum range gets nothing.
  if (bAttract && q < t.m_MinRange * t.m_MinRange) return;
  if (q >= t.m_MaxRange * t.m_MaxRange) return;
  // A point on the magnet itself has no direction: it gets no force.
  if (q == 0.0f) return;
  // The strength grows with the inverse square of the distance. With a maximum range of 200 and a
  // force of 10 there, a point 100 away gets 10 * 40000 / 10000 = 40, which a near limit of 30
  // cuts to 30. The sign is turned only after the cut, since a negative strength would slip under
  // the limit.
  float s = t.m_ForceAtMaxRange * (t.m_MaxRange * t.m_MaxRange) / q;
  if (s > t.m_ForceAtMinRange) s = t.m_ForceAtMinRange;
  if (!bAttract) s = -s;
  const float fInvLength = static_cast<float>(1.0 / std::sqrt(static_cast<double>(q)));
  force.x += dx * fInvLength * s;
  force.y += dy * fInvLength * s;
  if (!bAttract && std::fabs(dx) < t.m_Tolerance) {
    // Within the band straight above or below a repelling magnet the entity
    // is also pushed aside, hardest on the magnet's axis and fading to
    // nothing at the band's edge, away from the magnet's side it is on.
    const float fSide = dx > 0.0f ? -1.0f : 1.0f;
    // With a tolerance of 20, a strength of -30 and the magnet 5 to the right of the point, this
    // adds -1 * 15 * 30 = -450, a push to the left. Straight above or below, where dx is 0, the
    // side counts as positive and the push is 600 to the right.
    force.x += fSide * (t.m_Tolerance - std::fabs(dx)) * std::fabs(s);
  }
}

float ElectromagnetPayload::LogicUpdate(float fLogicalTime) {
  BasePayload::LogicUpdate(fLogicalTime);
  if (!IsInPlay(false, false)) return TaskMan::kLogicStep;
  const CollisionVec2 legacy = GetLegacyPosition();
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(legacy.x, legacy.y);
  // Health is tested before the queued damage is applied, so a hit that empties it in this update
  // reaches ScheduleDeath here on the next one.
  if (!IsDeathScheduled()) {
    if (GetHealth() > 0)
      ApplyPendingDamage();
    else
      ScheduleDeath();
  }
  if (IsBelowWorld(legacy.y)) {
    // Asked again because the damage and death step has run since the test at the top.
    if (IsInPlay(false, false)) RemoveFromPlay();
    return TaskMan::kLogicStep;
  }
  // The flag makes this happen once per drop: from the first contact with the sea the magnet
  // collides by the ocean-only mask.
  if (IsInSea() && (m_Magnet.m_Flags & kFlag_InSea) == 0) {
    m_Magnet.m_Flags = static_cast<uint8_t>(m_Magnet.m_Flags | kFlag_InSea);
    SetCollisionTypeMask(static_cast<int32_t>(kOceanOnly));
  }
  if (!IsInSimulation()) {
    for (BaseSound* pSound : {m_pAttractSound, m_pRepelSound})
      if (pSound != nullptr && pSound->IsPlaying()) pSound->SetPosition(XVector2f{world.x, world.y});
  }
  // The world position is set from the legacy one read at the top; GraphicalUpdate centres its
  // circles on the entity's position.
  SetPositionXY(world.x, world.y);
  // A magnet never turns.
  SetRotation(0.0f);
  return TaskMan::kLogicStep;
}

void ElectromagnetPayload::AddPendingDamage(int32_t iDamage, int32_t iType) {
  BasePayload::AddPendingDamage(iDamage, iType);
  if ((m_Magnet.m_Flags & kFlag_DamageShown) != 0) return;
  // Read after the base call, so that the hit just queued is meant to count in the total.
  const int32_t iPending = GetTotalPendingDamage();
  const int32_t iMax = GetMaxHealth();
  if (iPending <= 0 || iMax <= 0) return;
  // Works on the health that will be left, so the effect need not wait for LogicUpdate to apply
  // the damage. With 60 of 100 health and 35 pending the share is 0.25, which starts the effect
  // for a factor of 0.3. The test above keeps a maximum of 0 out of the division.
  const float fLeft = static_cast<float>(GetHealth() - iPending) / static_cast<float>(iMax);
  // The bit keeps it to once per drop.
  if (m_Tuning.m_DamageHealthFactor >= fLeft) {
    StartFollowingEffect(m_strEffects[0].c_str(), m_Magnet.m_DamageEffect);
    m_Magnet.m_Flags = static_cast<uint8_t>(m_Magnet.m_Flags | kFlag_DamageShown);
  }
}

bool ElectromagnetPayload::CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) {
  // A push request is reported but not passed on: the base call below is given false whatever the
  // caller asked for.
  if (bPush) ElectromagnetPayloadLocal::Report(__LINE__, "!bOverriddenPush");
  // Creatures and what a magnet has moved meet it as a fixed obstacle.
  if (pMover == nullptr || pMover->IsMagnetAttracted()) return false;
  const int32_t iType = pMover->getTaskType();
  // The range test depends on the order of the task types: those from the first to the last named
  // here must stay together, and batting lies outside them, so it is tested by itself.
  if ((iType >= TaskType_Zarn && iType <= TaskType_ZarnInVehicle) || iType == TaskType_ZarnBatting)
    return false;
  return BasePayload::CollideWithEntity(pMover, iDirection, false);
}

bool ElectromagnetPayload::IsValidBlock(const uint8_t* pBlock) {
  MagnetBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  // A bit outside the three known flags refuses the block, as does a mode other than 0 or 1 or a
  // drop position or velocity that is not finite.
  return (b.m_Flags & ~(kFlag_InSea | kFlag_DamageShown | kFlag_Active)) == 0 && b.m_Attract <= 1 &&
         std::isfinite(b.m_DropPosition[0]) && std::isfinite(b.m_DropPosition[1]) &&
         std::isfinite(b.m_DropVelocity[0]) && std::isfinite(b.m_DropVelocity[1]);
}

PAYLOAD_KIND_DATA_DEFINE(ElectromagnetPayload, m_Magnet)
