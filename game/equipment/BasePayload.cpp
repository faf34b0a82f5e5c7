/*
 * Carries a payload through its life: set up once, dropped, updated on the logic tick, exploded,
 * and taken out of play until it is dropped again. Drop resets what the last shot left in m_Ld,
 * the block that goes into snapshots; LoadPayloadTweaks fills the kind's tuning beforehand.
 * PayloadLogicUpdate lets the physics move the payload and has the mesh follow, and
 * SpawnChainedPayloads releases further payloads through PayloadMan. The same code serves shot
 * simulations, which skip sound, mesh and effects and draw their random numbers from the payload's
 * own counter.
 */
#include "game/equipment/BasePayload.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "game/audio/SoundMan.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/netplay/ReplayMan.h"
#include "game/render/BaseMesh.h"
#include "game/effects/EffectsMan.h"
#include "game/effects/GibletMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/render/PostProcessor.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/Trackable.h"
#include "game/world/LandscapeMan.h"
#include "game/world/LegacyLandscape.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xapp/TaskManager.h"
#include "sys/base/SysThread.h"
#include "game/match/ActivityMan.h"

inline constexpr GUID CLSID_BasePayload = {0xD27ADBDA, 0xA603, 0x4B26, {0xAE, 0xD3, 0x3F, 0x56, 0xFD, 0xDD, 0xD4, 0x57}};

static const QebClassInfo s_BasePayloadInfo = {"BasePayload", 0, sizeof(BasePayload), &CLSID_BasePayload,
                                               &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BasePayload::c_class(&s_BasePayloadInfo, &PhysicsEntity::c_class, &QebCreateTracked<BasePayload>,
                                  kCategoryEntity, nullptr);

namespace BasePayloadLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("BasePayload", iLine, pszText); }
// Stands for no land contact so far. Explode tests for it by exact equality, so code that clears
// the contact must store this same constant.
constexpr float kNoContact = 3.4028235e38f;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr int32_t kTrailLayer = 3;
// A payload's own effects (damage, modes, shots): the game's effect layer.
constexpr int32_t kOwnEffectLayer = 16;
}  // namespace BasePayloadLocal

BasePayload::BasePayload() {
  // Zero is a usable animation index and would also read as a valid time since the drop, so the
  // fields whose empty state is not zero are set one by one below.
  std::memset(static_cast<void*>(&m_Ld), 0, sizeof(m_Ld));
  m_Ld.m_PayloadID = kPayload_Max;
  m_Ld.m_OwnerZarn = kNoZarn;
  m_Ld.m_OwnerTeam = kNoTeam;
  m_Ld.m_TimeSinceDrop = -1.0f;
  m_Ld.m_DropFacing = 2;
  m_Ld.m_Facing = 1;
  m_Ld.m_Anim1Id = -1;
  m_Ld.m_Anim2Id = -1;
  m_Ld.m_TrailEffect = -1;
  // The memset leaves every latch empty (not ready, value 0); assigning a
  // fresh latch would copy a temporary's padding bytes into the snapshot.
  m_Ld.m_LastLandContact[0] = m_Ld.m_LastLandContact[1] = BasePayloadLocal::kNoContact;
  EnableDeferredSuspend();
  SetSuspendPropagates();
}

BasePayload::~BasePayload() = default;

// The kind can be set once: kPayload_Max means not set yet, and a second call, or one that passes
// kPayload_Max, is reported and changes nothing. RestoreData relies on this when it compares a
// block's kind with the payload's.
void BasePayload::SetPayloadID(int32_t iKind) {
  if (m_Ld.m_PayloadID != kPayload_Max || iKind == kPayload_Max) {
    BasePayloadLocal::Report(__LINE__, "(m_Ld.m_PayloadID.Get() == kPayload_Max) && (PayloadID != kPayload_Max)");
    return;
  }
  m_Ld.m_PayloadID = iKind;
}

// To be called before Drop, which mixes the handle into the random draw counter. Activities and
// following effects also name the payload by this number and not by a pointer.
void BasePayload::SetHandle(uint32_t uHandle) {
  if (uHandle == 0) BasePayloadLocal::Report(__LINE__, "Handle != 0");
  m_Ld.m_Handle = uHandle;
}

// Two orders matter here: SetPayloadID has to come first, because the kind is copied as the
// explosion's cause, and LoadPayloadTweaks has to come later, because the chained kinds are
// emptied here.
void BasePayload::Initialize() {
  PhysicsEntity::Initialize();
  std::memset(m_Ld.m_ChainedKinds, 0, sizeof(m_Ld.m_ChainedKinds));
  m_Ld.m_ChainedKindCount = 0;
  m_Explosion.m_Cause = m_Ld.m_PayloadID;
}

// Kinds override this. GetTweakDatum looks up the equipment data by this number, so the override
// decides which data LoadPayloadTweaks reads.
int32_t BasePayload::GetEquipID() {
  BasePayloadLocal::Report(__LINE__, "!\"GetEquipID not overridden by the payload kind\"");
  return kEquip_Nothing;
}

// Leaves m_ChainedPowerVariance as it is; that value counts only when bFixedSpread is false.
void BasePayload::SetChainedSpread(uint32_t uCount, bool bFixedSpread, float fSprayAngle, float fDirection,
                                   float fPower) {
  // The spread order and the launch computation hold 32 entries: more are
  // reported and clamped so that no launch index leaves the order.
  if (uCount > kMaxChainedPayloads) {
    BasePayloadLocal::Report(__LINE__, "Reached chained payload limit!");
    uCount = kMaxChainedPayloads;
  }
  m_ChainedPayloads = uCount;
  m_FixedSpread = bFixedSpread;
  m_ChainedSprayAngle = fSprayAngle;
  m_ChainedDirection = fDirection;
  m_ChainedPower = fPower;
}

// An unfilled slot reads 0, the same value that an index out of range returns. HasChainedPayloads
// treats 0 as an empty slot too.
int32_t BasePayload::GetChainedPayloadID(uint32_t uIndex) const {
  if (uIndex >= kMaxChainedKinds) {
    BasePayloadLocal::Report(__LINE__, "index < kMaxChainedPayloadIDs");
    return 0;
  }
  return m_Ld.m_ChainedKinds[uIndex];
}

bool BasePayload::HasChainedPayloads() const {
  for (const int32_t iKind : m_Ld.m_ChainedKinds)
    if (iKind != 0) return true;
  return false;
}

// The exact comparison works because -1 is only ever stored, never reached by counting: the time
// starts at 0 in Drop and grows from there. Outside play the call is reported and still returns
// -1.
float BasePayload::GetTimeSinceDrop() const {
  if (m_Ld.m_TimeSinceDrop == -1.0f)
    BasePayloadLocal::Report(__LINE__, "!\"GetTimeSinceDrop - Invalid drop time on payload! (not in play?)\"");
  return m_Ld.m_TimeSinceDrop;
}

// The draw is looked up by a counter that Drop seeds and m_Ld keeps, so a payload restored from a
// snapshot goes on with the same sequence. Without a manager the result is 0, but the counter
// still moves on.
float BasePayload::GetNextRandom() {
  ++m_Ld.m_RandomDrawCounter;
  const PayloadMan* pMan = PayloadMan::GetInstance();
  return pMan != nullptr ? pMan->GetRandom(m_Ld.m_RandomDrawCounter) : 0.0f;
}

float BasePayload::DrawRandomFloat() { return IsInSimulation() ? GetNextRandom() : QebLogicalRandomFloat(); }

bool BasePayload::FillLatch(XRandomLatch& latch) {
  // As DrawRandomFloat: a shot simulation runs as a job, on any of the job
  // threads, and must neither read nor advance the match's stream (jobs on
  // several threads would race on it, and its order would depend on how
  // many simulations ran); it fills its latches from its own draws.
  if (latch.IsReady()) return false;
  if (IsInSimulation())
    latch.Fill(GetNextRandom());
  else
    latch.Update();
  return true;
}

// FillLatch returns false for a latch that still holds its draw, and the loop ends there. That is
// enough after Drop's shuffle, which takes latches from the front and so leaves the empty ones
// ahead of the full ones.
void BasePayload::RefillLatches() {
  for (XRandomLatch& latch : m_Ld.m_Latches)
    if (!FillLatch(latch)) break;
}

// Payloads are used again, so whatever an earlier shot left behind has to be reset here before
// AddToPlay. A kind's own Drop calls this one first and then changes what it set, as the barrel
// does with its health and activity flag.
void BasePayload::Drop(const PayloadDrop& drop) {
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(drop.m_Position[0], drop.m_Position[1]);
  // Read before the channel is freed further down; the mesh code near the end needs it to know
  // whether an old animation must be reset.
  const bool bAnim1Held = m_Ld.m_Anim1Id != -1;
  m_Ld.m_LastLandContact[0] = m_Ld.m_LastLandContact[1] = BasePayloadLocal::kNoContact;
  SetUp();
  if (drop.m_SpawnTime < 0.0f)
    BasePayloadLocal::Report(__LINE__, "Spawn time must be set in PayloadDrop because its used to determine the "
                                       "oldest payload to replace");
  m_Ld.m_DropTime = m_Ld.m_LastUpdateTime = drop.m_SpawnTime;
  m_Ld.m_DropWorldPosition[0] = world.x;
  m_Ld.m_DropWorldPosition[1] = world.y;
  m_Ld.m_TimeSinceDrop = 0.0f;
  m_Ld.m_DropFacing = drop.m_Facing;
  m_Ld.m_Chained = drop.m_Chained;
  m_Ld.m_AltFire = drop.m_AltFire;
  m_bTrackingExempt = drop.m_TrackingExempt != 0;
  m_Ld.m_OwnerZarn = drop.m_OwnerZarn;
  m_Ld.m_OwnerTeam = drop.m_OwnerTeam;
  m_Ld.m_ExplodeRequested = m_Ld.m_Anim1Stop = m_Ld.m_PreEmptSpeechDone = 0;
  m_Ld.m_Anim1StartPending = m_Ld.m_Anim2StartPending = m_Ld.m_Anim2Stop = m_Ld.m_Anim1RandomStart = 0;
  // Every drop frees the first animation channel (the second is freed only
  // by its own stop request).
  m_Ld.m_Anim1Id = -1;
  m_Ld.m_LauncherCollisionID = drop.m_Launcher;
  // Both coordinate systems are set together. Later updates derive the world position from the
  // legacy one, but the first LogicUpdate reads the world position for the drop sound before that
  // happens.
  SetLegacyPositionXY(drop.m_Position[0], drop.m_Position[1]);
  SetVelocityXY(drop.m_Velocity[0], drop.m_Velocity[1]);
  SetPositionXY(world.x, world.y);
  const PayloadMan* pMan = PayloadMan::GetInstance();
  // The handle gives payloads of one round different starting points, and the round's word changes
  // them from round to round. It has to be set before RefillLatches, which in a simulation already
  // draws from this counter.
  m_Ld.m_RandomDrawCounter = m_Ld.m_Handle ^ (pMan != nullptr ? pMan->GetRoundRandomWord() : 0u);
  // The latches are refilled in order up to the first still holding a draw
  // (only a simulation's shuffle takes them).
  RefillLatches();
  // With a single chained kind the choice is settled here. With several, the kind's own code has
  // to set m_CurrentChainedKind before the release, since SpawnChainedPayloads reads nothing else
  // to pick the kind.
  if (m_Ld.m_ChainedKindCount == 1) m_Ld.m_CurrentChainedKind = m_Ld.m_ChainedKinds[0];
  for (uint32_t i = 0; i < kMaxChainedPayloads; ++i) m_Ld.m_SpreadOrder[i] = static_cast<int32_t>(i);
  // A shot simulation tries the chained payloads in another order each
  // time; the real game always releases them in order.
  if (IsInSimulation()) {
    uint32_t uLatch = 0;
    // Shuffles from the back: entry i changes places with one of entries 0 to i, at a cost of one
    // latch. Five payloads need four latches, for i = 4, 3, 2 and 1; when the latches run out, the
    // remaining entries stay as they are. The test for zero payloads keeps the unsigned start
    // value from wrapping round.
    for (uint32_t i = m_ChainedPayloads > 0 ? m_ChainedPayloads - 1 : 0; i >= 1; --i) {
      if (uLatch >= kNumLatches || !m_Ld.m_Latches[uLatch].IsReady()) break;
      uint32_t j = m_Ld.m_Latches[uLatch++].TakeIndex(i + 1);
      // Keeps the partner within the part still to be shuffled, whatever TakeIndex returns.
      if (j > i) j = i;
      std::swap(m_Ld.m_SpreadOrder[i], m_Ld.m_SpreadOrder[j]);
    }
  }
  AddToPlay();
  // The drop sound plays at the first update in play (where the payload is
  // by then); an AI simulation plays nothing.
  m_Ld.m_DropSoundPending = IsInSimulation() ? 0 : 1;
  // The mesh: one that has its resource shows again (it must be the kind's),
  // a kind with a mesh name gives it now; both are shown where the payload
  // is. Channel 1 restarts with the kind's basic animation.
  if (!IsInSimulation() && m_pPayloadMesh != nullptr) {
    const char* pszMesh = GetPayloadMeshName();
    bool bShow = false;
    // Bit 0 says that the mesh has its resource. IsMeshReady wants bit 1, the layer, as well.
    if ((m_pPayloadMesh->GetLogicalData().m_StateFlags & 1u) != 0) {
      if (std::strcmp(m_pPayloadMesh->GetLogicalData().m_Resource, pszMesh) != 0)
        BasePayloadLocal::Report(__LINE__, "QebStrcmp(currentResName, GetPayloadMeshName())==0");
      bShow = true;
    } else if (pszMesh[0] != '\0') {
      GiveMeshResource();
      bShow = true;
    }
    if (bShow) {
      m_pPayloadMesh->SetVisible(true);
      m_pPayloadMesh->SetPosition(world.x, world.y, m_PayloadZ);
      m_pPayloadMesh->Resume();
    }
    if (bAnim1Held) m_pPayloadMesh->ResetAnimations();
    // The animation is only noted here; UpdatePayloadMesh starts it once the mesh is ready, which
    // may be some ticks later.
    if (!m_strPayloadBasicAnim.empty()) {
      const int32_t iAnim = m_pPayloadMesh->FindDescriptorAnimation(m_strPayloadBasicAnim.c_str());
      if (iAnim >= 0) {
        m_Ld.m_Anim1Id = iAnim;
        m_Ld.m_Anim1Mode = kAnimMode_Loop;
        m_Ld.m_Anim1StartPending = 1;
        m_Ld.m_Anim1RandomStart = 0;
      }
    }
  }
  // The camera follows the payload: its activity holds the flow until the
  // payload leaves play or its kind lets the activity go (an offscreen
  // interest is registered without holding anything; none adds nothing).
  if (!IsInSimulation()) {
    const int32_t iInterest = GetActivityInterest();
    if (iInterest != Interest::kInterest_None) {
      AddActivity();
      SetActivityInterest(iInterest);
      if (iInterest != Interest::kInterest_Offscreen) SetActivityFlag(true);
    }
    if (PayloadMan* pMan = PayloadMan::GetInstance()) pMan->NoteDrop(GetActivityFlag());
  }
  // The current creature's line for the drop.
  if (!IsInSimulation())
    if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr) {
      pSpeech->SetPayloadSpeech(m_strDeploymentSays.c_str(), nullptr);
      pSpeech->OnPayloadDropped();
    }
}

// The flag is set before the simulation test, so in both cases PayloadLogicUpdate calls this once
// per drop, on the first update that finds the payload settled. Drop clears it.
void BasePayload::PlayPreEmptSpeech() {
  m_Ld.m_PreEmptSpeechDone = 1;
  if (IsInSimulation()) return;
  if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr) {
    const CollisionVec2 at = GetPosition();
    pSpeech->OnPayloadLanded(at.x, at.y, m_Explosion.m_LandGougeRadius, m_strPreEmptSpeech.c_str());
  }
}

float BasePayload::LogicUpdate(float fLogicalTime) {
  // The payload's job runs in place, on the logic thread.
  sys::SetFloatRoundToNearest();
  if (m_Ld.m_DropSoundPending != 0) {
    m_Ld.m_DropSoundPending = 0;
    if (!m_strDropSound.empty()) {
      const CollisionVec2 at = GetPosition();
      SoundMan::PlaySoundAt(m_strDropSound.c_str(), XVector2f{at.x, at.y});
    }
  }
  PayloadLogicUpdate(fLogicalTime);
  m_Ld.m_LastUpdateTime = fLogicalTime;
  // Counted after the payload's update, so code running inside the first update still sees 0. A
  // payload at -1 is not counted, which keeps that marker intact.
  if (m_Ld.m_TimeSinceDrop != -1.0f) m_Ld.m_TimeSinceDrop += TaskMan::kLogicStep;
  // How long the shot flew, for the turn's instant replay.
  if (m_Ld.m_TravelTimeReplayPending != 0) {
    // Explode only leaves a mark. The event is written here, at the end of the same tick when the
    // explosion came from this update, or of the next one when something else set it off. A
    // negative time is raised to 0, as the cast to unsigned would make it huge.
    m_Ld.m_TravelTimeReplayPending = 0;
    if (ReplayMan* pReplay = ReplayMan::GetInstance()) {
      const CollisionVec2 at = GetPosition();
      pReplay->AddEvent(ReplaySeg::kType_WeaponTravel, at.x, at.y, 0,
                        static_cast<uint32_t>(m_Ld.m_TravelTimeSeconds > 0 ? m_Ld.m_TravelTimeSeconds : 0));
    }
  }
  return TaskMan::kLogicStep;
}

float BasePayload::PayloadLogicUpdate(float fLogicalTime) {
  PhysicsEntity::LogicUpdate(fLogicalTime);
  // Asked after the physics step, because that step may have taken the payload out of play; its
  // position and mesh must then be left alone.
  if (!IsInPlay(false, false)) return TaskMan::kLogicStep;
  if (IsSettled() && !m_Ld.m_PreEmptSpeechDone) PlayPreEmptSpeech();
  const CollisionVec2 p = GetLegacyPosition();
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(p.x, p.y);
  SetPositionXY(world.x, world.y);
  if (!IsInSimulation()) UpdatePayloadMesh();
  return TaskMan::kLogicStep;
}

// Works out the start and velocity of one chained payload. The angle is measured from straight up
// and y grows downwards, so a power of p gives (0, -p) at 0 degrees and (p, 0) at 90. In the
// random case it uses up two draws per call.
void BasePayload::GetChainedPayloadLaunch(CollisionVec2& position, CollisionVec2& velocity,
                                          const CollisionVec2& origin, int32_t iIndex) {
  float fDir = m_ChainedDirection;
  // A negative direction means back against the larger part of the impact direction. For d = (0.2,
  // 0.9) the y part wins and is positive, so fDir is 0, straight up; for d = (0.9, 0.2) it is 270,
  // to the left. A tie goes to x.
  if (fDir < 0.0f) {
    const CollisionVec2 d = GetImpactDirection();
    const float ax = d.x < 0.0f ? -d.x : d.x;
    const float ay = d.y < 0.0f ? -d.y : d.y;
    if (ay > ax)
      fDir = d.y < 0.0f ? 180.0f : 0.0f;
    else
      fDir = d.x < 0.0f ? 90.0f : 270.0f;
  }
  float fPower = m_ChainedPower * 0.01f;
  float e;
  // With five payloads, indexes 0 to 4 give e = -1, -0.5, 0, 0.5 and 1, so a spray angle of 60
  // reaches from -60 to 60 degrees about the direction. The random case has e between -0.5 and
  // 0.5, and the same spray angle covers only -30 to 30.
  if (m_FixedSpread) {
    // One chained payload has no spread to divide: it flies straight.
    e = m_ChainedPayloads > 1
            ? (static_cast<float>(iIndex) / static_cast<float>(m_ChainedPayloads - 1) - 0.5f) * 2.0f
            : 0.0f;
  } else {
    // The variance is a percentage that can only lower the power. With ChainedPower 50 and a
    // variance of 20, fPower is 0.5 and v is 0.1, so the result lies between 0.4 and 0.5.
    const float v = m_ChainedPowerVariance * fPower * 0.01f;
    // The power is drawn before the angle; changing places would give other launches for the same
    // draws.
    const float r1 = DrawRandomFloat();
    const float r2 = DrawRandomFloat();
    fPower = r1 * v + (fPower - v);
    e = r2 - 0.5f;
  }
  const float fAngle = (m_ChainedSprayAngle / 360.0f * e + fDir / 360.0f) * BasePayloadLocal::kTwoPi;
  const float s = XMath::Sin(fAngle);
  const float c = XMath::Cos(fAngle);
  velocity = {s * fPower, -(c * fPower)};
  // Starts the payload away from the origin, on an ellipse: 20 units above it when fired straight
  // up, 8 units beside it when fired sideways.
  position = {origin.x + s * 8.0f, origin.y - c * 20.0f};
}

void BasePayload::Explode(const CollisionVec2& point) {
  ExplosionMan* pExplosions = IsInSimulation() ? nullptr : ExplosionMan::GetInstance();
  // Compared again after the physics explosion: exactly one more means that this payload's own
  // blast is the latest one, so the note about team and equipment goes to the right explosion.
  // With any other count nothing is noted.
  const uint32_t uStartedBefore = pExplosions != nullptr ? pExplosions->GetStartedCount() : 0u;
  PhysicsEntity::Explode(point);
  if (IsInSimulation()) return;
  if (m_bTravelTimeReplay && m_Ld.m_TimeSinceDrop != -1.0f) {
    m_Ld.m_TravelTimeReplayPending = 1;
    // The cast drops the fraction, so 3.9 is kept as 3.
    m_Ld.m_TravelTimeSeconds = static_cast<int32_t>(m_Ld.m_TimeSinceDrop);
  }
  // A team's payload that went off: the log names it with the damage it does.
  if (pExplosions != nullptr && pExplosions->GetStartedCount() == uStartedBefore + 1u && m_Ld.m_OwnerTeam >= 0 &&
      m_Ld.m_OwnerTeam < kNoTeam)
    pExplosions->NoteLastExplosionSource(m_Ld.m_OwnerTeam, GetEquipID(), m_Ld.m_Chained != 0);
  const CollisionVec2 d = GetImpactDirection();
  const float afPosition[2] = {point.x, point.y};
  const float afDirection[2] = {d.x, d.y};
  if (GibletMan* pGiblets = GibletMan::GetInstance(); pGiblets != nullptr && !m_strGibletName.empty())
    pGiblets->RequestGiblets(m_strGibletName.c_str(), afPosition, afDirection, 1.0f);
  // Land debris only when the payload went off near the land it last hit.
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(point.x, point.y);
  // The blast point was converted because the contact is kept in world coordinates. Squares save
  // the root: with r = 50 and a contact 30 across and 40 down, 900 + 1600 = 2500 equals r * r and
  // still counts.
  const float dx = world.x - m_Ld.m_LastLandContact[0];
  const float dy = world.y - m_Ld.m_LastLandContact[1];
  const float r = m_Explosion.m_LandGougeRadius;
  if (m_Ld.m_LastLandContact[0] != BasePayloadLocal::kNoContact && dx * dx + dy * dy <= r * r)
    if (LandscapeMan* pLand = LandscapeMan::GetInstance())
      pLand->SpawnGiblets(point, d, m_Explosion.m_GibletFrequencyScale);
  // The kind's screen effects start with the next frame's effect step.
  if (PostProcessor* pPost = PostProcessor::PeekInstance()) pPost->LoadExplosionEffects(m_pPostProcessDatum);
}

// The mesh is hidden, not destroyed, and waits for the next Drop. A simulation skips all of the
// display work and goes straight to the base call.
void BasePayload::RemoveFromPlay() {
  if (!IsInSimulation()) {
    if (m_pPayloadMesh != nullptr) {
      if (m_Ld.m_Anim1Id != -1) m_pPayloadMesh->ResetAnimations();
      m_pPayloadMesh->SetVisible(false);
      if ((m_pPayloadMesh->GetLogicalData().m_StateFlags & 1u) == 0) m_pPayloadMesh->RecreateMeshInstance();
    }
    // Freed after the mesh was reset, so that the next Drop does not find the channel held and
    // reset the mesh again.
    m_Ld.m_Anim1Id = -1;
    StopTrail();
    // Every playing instance of the drop sound stops with the payload.
    if (!m_strDropSound.empty()) SoundMan::MuteSoundEvent(m_strDropSound.c_str());
  }
  PhysicsEntity::RemoveFromPlay();
}

ActivityOwner BasePayload::GetActivityOwner() { return ActivityOwner::Of(kActivitySource_Payload, m_Ld.m_Handle); }

// Answers for the payload's trail offset, three-part position and rotation; other codes, such as
// the Pos2 that UpdateTrailEffect asks for, go on to the physics entity.
void BasePayload::Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) {
  if (uFourCC == FourCC("Off2")) {
    query.SetVector2(m_TrailOffset[0], m_TrailOffset[1]);
    return;
  }
  if (uFourCC == FourCC("Pos3")) {
    float afAt[3];
    GetPosition3(afAt);
    query.SetVector3(afAt[0], afAt[1], afAt[2]);
    return;
  }
  if (uFourCC == FourCC("Rot3")) {
    float afRotation[3];
    GetTrailRotation(afRotation);
    query.SetVector3(afRotation[0], afRotation[1], afRotation[2]);
    return;
  }
  PhysicsEntity::Peek(uFourCC, query, uArgument);
}

int32_t BasePayload::GetActivityInterest() { return Interest::FromShortName(m_strInterest.c_str()); }

void BasePayload::GetPosition3(float afOut[3]) {
  const CollisionVec2 at = GetPosition();
  afOut[0] = at.x;
  afOut[1] = at.y;
  afOut[2] = 0.0f;
}

// Creates the trail on the first call and starts it again at the payload's position on later ones.
// While a handle is held the name is ignored, so StopTrail has to run before another effect can
// take over. Returns the handle, or -1 when there is none.
int32_t BasePayload::UpdateTrailEffect(const char* pszEffect) {
  if (IsInSimulation() || !IsInPlay(false, false)) return m_Ld.m_TrailEffect;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (pEffects == nullptr) return m_Ld.m_TrailEffect;
  if (m_Ld.m_TrailEffect == -1 && pszEffect != nullptr && pszEffect[0] != '\0') {
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // -1 when every handle is taken: the next call tries again.
    m_Ld.m_TrailEffect = pEffects->CreateParticleEffect(pszEffect, BasePayloadLocal::kTrailLayer, kWhite);
  }
  if (m_Ld.m_TrailEffect == -1) return -1;
  TrackableQuery query;
  float afAt[2] = {0.0f, 0.0f};
  if (query.PeekObject(this, 0, FourCC("Pos2"))) query.GetVector2(afAt[0], afAt[1]);
  pEffects->StartParticleEffectAt(m_Ld.m_TrailEffect, afAt, true);
  pEffects->FollowLogical(m_Ld.m_TrailEffect, EffectsMan::kFollowSource_Payload, static_cast<int32_t>(m_Ld.m_Handle),
                          0, m_OrientTrailWithObject);
  return m_Ld.m_TrailEffect;
}

// Works like the trail, but the handle belongs to the caller: pass -1 to have an effect created,
// keep the result, and give it to ReleaseEffectHandle later. The name is not looked at while the
// handle is in use. Unlike the trail, it does not ask whether the payload is in play.
void BasePayload::StartFollowingEffect(const char* pszName, int32_t& rHandle) {
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (IsInSimulation() || pEffects == nullptr) return;
  if (rHandle == -1 && pszName != nullptr && pszName[0] != '\0') {
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    rHandle = pEffects->CreateParticleEffect(pszName, BasePayloadLocal::kOwnEffectLayer, kWhite);
  }
  if (rHandle == -1) return;
  TrackableQuery query;
  float afAt[2] = {0.0f, 0.0f};
  if (query.PeekObject(this, 0, FourCC("Pos2"))) query.GetVector2(afAt[0], afAt[1]);
  pEffects->StartParticleEffectAt(rHandle, afAt, true);
  pEffects->FollowLogical(rHandle, EffectsMan::kFollowSource_Payload, static_cast<int32_t>(m_Ld.m_Handle), 0, true);
}

// The handle is set to -1 even when there is no effects manager, so a second call does nothing.
void BasePayload::ReleaseEffectHandle(int32_t& rHandle) {
  if (IsInSimulation() || rHandle == -1) return;
  if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
    pEffects->StopParticleEffect(rHandle, false);
    pEffects->DestroyParticleEffect(rHandle);
  }
  rHandle = -1;
}

// For a kind whose mesh name changes after the mesh got its resource. A mesh without a resource is
// left for Drop to fill, and an unchanged name costs only the comparison.
void BasePayload::RenewPayloadMesh() {
  if (IsInSimulation() || m_pPayloadMesh == nullptr) return;
  const char* pszMesh = GetPayloadMeshName();
  if ((m_pPayloadMesh->GetLogicalData().m_StateFlags & 1u) == 0 || pszMesh[0] == '\0') return;
  if (std::strcmp(m_pPayloadMesh->GetLogicalData().m_Resource, pszMesh) != 0) GiveMeshResource();
}

// Works only while m_iSpawnSearchLauncher holds a collision ID. Once it is back at -1, the payload
// can collide with its launcher like with other entities.
bool BasePayload::IgnoresCollisionWith(PhysicsEntity* pOther) {
  return m_iSpawnSearchLauncher != -1 && pOther != nullptr && pOther->GetCollisionID(0) == m_iSpawnSearchLauncher;
}

void BasePayload::StartTrail() {
  if (!IsInSimulation()) UpdateTrailEffect(m_strTrailEffect.c_str());
}

// The kind's setting picks whether the effect is destroyed or discarded. In both cases the handle
// is given up, so UpdateTrailEffect creates a new effect the next time.
void BasePayload::StopTrail() {
  if (IsInSimulation() || m_Ld.m_TrailEffect == -1) return;
  if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
    pEffects->StopParticleEffect(m_Ld.m_TrailEffect, true);
    if (m_DestroyTrailOnRemove)
      pEffects->DestroyParticleEffect(m_Ld.m_TrailEffect);
    else
      pEffects->DiscardParticleEffect(m_Ld.m_TrailEffect);
  }
  m_Ld.m_TrailEffect = -1;
}

// A quarter turn, 0.25, becomes about 1.571 radians. The offset added to it is already in radians,
// as SetTrailSettings converts it once from degrees.
void BasePayload::GetTrailRotation(float afRotation[3]) {
  afRotation[0] = afRotation[1] = afRotation[2] = 0.0f;
  if (!m_OrientTrailWithObject || m_Ld.m_TrailEffect == -1) return;
  // The mesh turns about z by the payload's rotation (in turns).
  afRotation[2] = m_Ld.m_Rotation * BasePayloadLocal::kTwoPi + m_TrailRotationOffset;
}

// A null effect name is stored as an empty one, which UpdateTrailEffect takes as no trail.
// afOffset must point to two floats.
void BasePayload::SetTrailSettings(const char* pszEffect, const float afOffset[2], bool bDestroyOnRemove,
                                   bool bOrient, float fRotationOffsetDegrees) {
  m_strTrailEffect = pszEffect != nullptr ? pszEffect : "";
  m_TrailOffset[0] = afOffset[0];
  m_TrailOffset[1] = afOffset[1];
  m_DestroyTrailOnRemove = bDestroyOnRemove;
  m_OrientTrailWithObject = bOrient;
  m_TrailRotationOffset = fRotationOffsetDegrees * 3.1415927f / 180.0f;
}

// Turns a handle, as given to the effects manager, back into the payload. Callers have to expect
// null, which is the answer when there is no payload manager.
Trackable* BasePayload::FindFollowedPayload(uint32_t uHandle) {
  PayloadMan* pMan = PayloadMan::GetInstance();
  return pMan != nullptr ? pMan->GetPayloadByHandle(uHandle) : nullptr;
}

// Works on a copy, so m_Explosion stays usable as the template for the next blast. The template's
// own m_X and m_Y act as an offset from the given position. The launcher's collision ID becomes
// the damage group.
bool BasePayload::GetExplosionDesc(ExplosionDesc& desc, const CollisionVec2& position) {
  desc = m_Explosion;
  desc.m_DamageGroup = m_Ld.m_LauncherCollisionID;
  desc.SetPosition(desc.m_X + position.x, desc.m_Y + position.y);
  desc.CalculateRange();
  return true;
}

float BasePayload::GetExplosionRange() const {
  return m_Explosion.m_ShockRangeMax > m_Explosion.m_PushRangeMax ? m_Explosion.m_ShockRangeMax
                                                                  : m_Explosion.m_PushRangeMax;
}

const QebScript::Datum* BasePayload::GetTweakDatum() { return EquipData::GetDatum(GetEquipID()); }

namespace BasePayloadLocal {
// Reports a failed read with the key's name and tells the caller whether the read succeeded. The
// keys with a leading question mark are read directly through QebScript and so cause no report
// here.
bool Checked(HRESULT hr, const char* pszKey) {
  if (SUCCEEDED(hr)) return true;
  const std::string strText = std::string("XSUCCEEDED(Result) (") + pszKey + ")";
  Report(__LINE__, strText.c_str());
  return false;
}
}  // namespace BasePayloadLocal

bool BasePayload::GetNumberParam(const char* pszKey, float& fOut) {
  return BasePayloadLocal::Checked(QebScript::ToNumber(GetTweakDatum(), pszKey, fOut), pszKey);
}

bool BasePayload::GetUIntParam(const char* pszKey, uint32_t& uOut) {
  return BasePayloadLocal::Checked(QebScript::ToNumber(GetTweakDatum(), pszKey, uOut), pszKey);
}

bool BasePayload::GetBoolParam(const char* pszKey, bool& bOut) {
  return BasePayloadLocal::Checked(QebScript::ToBool(GetTweakDatum(), pszKey, bOut), pszKey);
}

bool BasePayload::GetTextParam(const char* pszKey, XString& strOut) {
  return BasePayloadLocal::Checked(QebScript::ToString(GetTweakDatum(), pszKey, strOut), pszKey);
}

// Reads the kind's tuning from its equipment data. An early return, for want of data or because of
// an unknown chained kind, leaves everything after it as it was: no mesh is made and m_Explosion
// is not filled. An override that needs these values has to read its own keys after this call, as
// the barrel does.
void BasePayload::LoadPayloadTweaks() {
  const QebScript::Datum* pDatum = GetTweakDatum();
  if (pDatum == nullptr) {
    // Without equipment data the kind keeps its constructor values.
    BasePayloadLocal::Report(__LINE__, "XSUCCEEDED(Result) (no equipment data)");
    return;
  }
  std::memset(m_Ld.m_ChainedKinds, 0, sizeof(m_Ld.m_ChainedKinds));
  m_Ld.m_ChainedKindCount = 0;
  m_pPostProcessDatum = pDatum->FindChild("PostProcess", nullptr);
  const char* pszChained = nullptr;
  // A single name under ChainedPayloadID takes precedence over the list. The list is read by
  // numbered keys from 1 up to the first gap, so entries 1, 2 and 4 give two kinds; it also ends
  // when the array of kinds is full.
  if (SUCCEEDED(QebScript::AsText(pDatum, "ChainedPayloadID", pszChained)) && pszChained != nullptr &&
      pszChained[0] != '\0') {
    m_Ld.m_ChainedKinds[0] = PayloadEnum::FindPayloadID(pszChained);
    m_Ld.m_ChainedKindCount = 1;
  } else {
    const QebScript::Datum* pList = pDatum->FindChild("PayloadIDs", nullptr);
    for (uint32_t n = 1; pList != nullptr && m_Ld.m_ChainedKindCount < kMaxChainedKinds; ++n) {
      char szKey[32];
      std::snprintf(szKey, sizeof(szKey), "ChainedPayloadID%u", n);
      const char* pszKind = nullptr;
      if (FAILED(QebScript::AsText(pList, szKey, pszKind)) || pszKind == nullptr) break;
      m_Ld.m_ChainedKinds[m_Ld.m_ChainedKindCount++] = PayloadEnum::FindPayloadID(pszKind);
    }
    if (m_Ld.m_ChainedKindCount == 0) BasePayloadLocal::Report(__LINE__, "index != 0");
  }
  // A name that could not be looked up shows as a kind of kPayload_Max or above, which must not
  // reach SpawnPayload.
  for (uint32_t i = 0; i < m_Ld.m_ChainedKindCount; ++i)
    if (m_Ld.m_ChainedKinds[i] >= kPayload_Max) {
      BasePayloadLocal::Report(__LINE__, "!\"Failed to look up chained payload type\"");
      return;
    }
  // Read into a local and passed through SetChainedSpread, so that a count above the limit is
  // clamped before it reaches the member that drives the release loop.
  uint32_t uChained = m_ChainedPayloads;
  GetUIntParam("ChainedPayloads", uChained);
  GetNumberParam("ChainedPower", m_ChainedPower);
  GetNumberParam("ChainedPowerVariance", m_ChainedPowerVariance);
  GetNumberParam("ChainedSprayAngle", m_ChainedSprayAngle);
  GetNumberParam("ChainedDirection", m_ChainedDirection);
  GetBoolParam("FixedSpread", m_FixedSpread);
  SetChainedSpread(uChained, m_FixedSpread, m_ChainedSprayAngle, m_ChainedDirection, m_ChainedPower);
  GetBoolParam("HasVision", m_HasVision);
  // How electromagnets move the payload: a pull factor and the time over
  // which the pull wears off; without either it is not magnetic.
  float fLifespan = 0.0f, fStrength = 0.0f;
  bool bMagnetic = false;
  QebScript::ToNumber(pDatum, "?MagnetEffectedLifespan", fLifespan);
  QebScript::ToNumber(pDatum, "?MagnetEffectedStrength", fStrength);
  QebScript::ToBool(pDatum, "?Magnetic", bMagnetic);
  SetMagnetDecayTime(fLifespan);
  SetMagnetFactor(fStrength);
  SetMagnetic(bMagnetic && fLifespan != 0.0f && fStrength != 0.0f);
  auto text = [pDatum](const char* pszPath) {
    const char* psz = nullptr;
    return SUCCEEDED(QebScript::AsText(pDatum, pszPath, psz)) && psz != nullptr ? std::string(psz) : std::string();
  };
  m_strDeploymentSays = text("?PayloadDeploymentZarnSays");
  m_strPreEmptSpeech = text("?PreEmptSpeech");
  m_strDropSound = text("?DropSound");
  m_strInterest = text("?PayloadInterest");
  // The trail: its effect, where it sits on the payload and how it ends.
  XVector2f offset{0.0f, 0.0f};
  QebScript::ToVector(pDatum, "?TrailOffset", offset);
  bool bDestroy = false, bOrient = false;
  float fRotationOffset = 0.0f;
  QebScript::ToBool(pDatum, "?DestroyTrailOnRemove", bDestroy);
  QebScript::ToBool(pDatum, "?OrientTrailWithObject", bOrient);
  QebScript::ToNumber(pDatum, "?TrailRotationOffset", fRotationOffset);
  const float afOffset[2] = {offset.x, offset.y};
  SetTrailSettings(text("?TrailEffect").c_str(), afOffset, bDestroy, bOrient, fRotationOffset);
  // The mesh: its resource, layer, basic animation, depth and x scale.
  m_strPayloadMeshName = text("?PayloadMeshName");
  m_strPayloadMeshLayer = text("?PayloadMeshLayer");
  m_strPayloadBasicAnim = text("?PayloadBasicAnim");
  float fZ = 0.0f;
  QebScript::ToNumber(pDatum, "?PayloadZ", fZ);
  // The data gives the depth in hundredths: 250 becomes 2.5.
  m_PayloadZ = fZ * 0.01f;
  QebScript::ToNumber(pDatum, "?PayloadXScale", m_PayloadXScale);
  QebScript::ToBool(pDatum, "?TravelTimeReplay", m_bTravelTimeReplay);
  // The kind's giblet pool is made (once) as the kind is set up.
  m_strGibletName = text("?GibletName");
  if (!m_strGibletName.empty() && !IsInSimulation())
    if (GibletMan* pGiblets = GibletMan::GetInstance()) pGiblets->CreateGibletPool(m_strGibletName.c_str());
  // Outside an AI simulation the payload owns its mesh for the whole match,
  // named after the payload's class. A kind that names no mesh never sets
  // it up: that mesh keeps no block in the snapshots.
  if (!IsInSimulation() && m_pPayloadMesh == nullptr) {
    QebPtr<BaseMesh> pMesh(static_cast<BaseMesh*>(static_cast<IXSerializable*>(QebCreateTracked<BaseMesh>())));
    if (pMesh) {
      if (m_strPayloadMeshName.empty()) pMesh->DisableLogicalData();
      AddChild(pMesh.Get());
      pMesh->SetOwnerName(GetClass()->GetName());
      pMesh->SetVisible(false);
      // It follows the payload's suspension from here on.
      if (!(pMesh->GetFlags() & kSuspended)) pMesh->Suspend();
      m_pPayloadMesh = pMesh.Get();
    }
  }
  m_Explosion.ConstructFromDatum(pDatum, 0.0f, 0.0f);
  // Set again although Initialize did so, because ConstructFromDatum has just filled the same
  // description.
  m_Explosion.m_Cause = m_Ld.m_PayloadID;
}

bool BasePayload::IsMeshReady() const {
  // Set up for display: a resource and a layer.
  return m_pPayloadMesh != nullptr && (m_pPayloadMesh->GetLogicalData().m_StateFlags & 3u) == 3u;
}

// The layer name has to fit the mesh's array with its closing zero: for an array of 32 bytes, 31
// characters pass and 32 are refused. After a refusal the mesh gets neither resource nor layer.
// The mesh pointer is not tested here, so callers must do that first.
void BasePayload::GiveMeshResource() {
  // The layer must name a layer a mesh can be drawn in.
  if (m_strPayloadMeshLayer.empty() || m_strPayloadMeshLayer.size() >= sizeof(BaseMeshLd::m_Layer)) {
    BasePayloadLocal::Report(__LINE__, "!\"Payload layer name not valid\"");
    return;
  }
  m_pPayloadMesh->SetResourceName(GetPayloadMeshName());
  m_pPayloadMesh->SetLayer(m_strPayloadMeshLayer.c_str());
}

// Gives the mesh its resource ahead of the first drop and keeps it hidden. Drop then finds the
// resource in place and only has to show it.
void BasePayload::SetUpPayloadMesh() {
  if (m_pPayloadMesh == nullptr || GetPayloadMeshName()[0] == '\0') return;
  GiveMeshResource();
  // (Giving the layer asks for the instance.)
  m_pPayloadMesh->SetVisible(false);
}

namespace BasePayloadLocal {
// A channel's fields in the payload's block.
struct AnimChannel {
  // These are references into m_Ld, so StartChannelAnim writes straight into the payload's block
  // and the struct must not outlive the call.
  int32_t& iAnim;
  int32_t& iMode;
  uint8_t& uStartPending;
  uint8_t* pRandomStart;  // channel 1 only
};
// A free channel takes the mesh's animation by name, to start at the next
// update.
bool StartChannelAnim(BaseMesh* pMesh, AnimChannel channel, const char* pszAnim, int32_t iMode, bool bRandomStart) {
  if (pMesh == nullptr) {
    Report(__LINE__, "m_PayloadMesh != NULL");
    return false;
  }
  // Only a free channel, marked by -1, takes an animation. A busy one keeps what it has and the
  // caller gets false, so a change needs the channel to be stopped first.
  if (channel.iAnim != -1) return false;
  const int32_t iAnim = pMesh->FindDescriptorAnimation(pszAnim);
  if (iAnim < 0) return false;
  channel.iAnim = iAnim;
  channel.iMode = iMode;
  // Nothing plays yet: UpdatePayloadMesh acts on this mark and clears it once the mesh is ready.
  channel.uStartPending = 1;
  if (channel.pRandomStart != nullptr) *channel.pRandomStart = bRandomStart ? 1 : 0;
  return true;
}
}  // namespace BasePayloadLocal

// A simulation makes no mesh, so the call answers true there and a kind's logic goes the same way
// as in the match.
bool BasePayload::PlayPayloadAnim(const char* pszAnim, bool bLoop, bool bRandomStart) {
  if (IsInSimulation()) return true;
  return BasePayloadLocal::StartChannelAnim(
      m_pPayloadMesh, {m_Ld.m_Anim1Id, m_Ld.m_Anim1Mode, m_Ld.m_Anim1StartPending, &m_Ld.m_Anim1RandomStart}, pszAnim,
      bLoop ? kAnimMode_Loop : kAnimMode_Once, bRandomStart);
}

// Posed mode affects more than the animation: while m_Anim1Mode has this value, UpdatePayloadMesh
// turns the mesh about its vertical axis.
bool BasePayload::PlayPayloadAnimMode4(const char* pszAnim) {
  return BasePayloadLocal::StartChannelAnim(
      m_pPayloadMesh, {m_Ld.m_Anim1Id, m_Ld.m_Anim1Mode, m_Ld.m_Anim1StartPending, &m_Ld.m_Anim1RandomStart}, pszAnim,
      kAnimMode_Posed, false);
}

bool BasePayload::PlayPayloadOverlayAnim(const char* pszAnim, bool bLoop) {
  if (IsInSimulation()) return true;
  return BasePayloadLocal::StartChannelAnim(m_pPayloadMesh,
                                            {m_Ld.m_Anim2Id, m_Ld.m_Anim2Mode, m_Ld.m_Anim2StartPending, nullptr},
                                            pszAnim, bLoop ? kAnimMode_Loop : kAnimMode_Once, false);
}

// Acts at once, unlike m_Anim1Stop, which waits for the next mesh update. False means that there
// was no mesh or nothing to stop.
bool BasePayload::StopPayloadAnim() {
  if (IsInSimulation()) return true;
  if (m_pPayloadMesh == nullptr) {
    BasePayloadLocal::Report(__LINE__, "m_PayloadMesh != NULL");
    return false;
  }
  if (m_Ld.m_Anim1Id == -1) return false;
  m_pPayloadMesh->ResetAnimations();
  m_Ld.m_Anim1Id = -1;
  return true;
}

// Brings the mesh in line with the payload's block and carries out the requests that other methods
// left in it. PayloadLogicUpdate calls it after the world position is set and only outside
// simulations.
void BasePayload::UpdatePayloadMesh() {
  if (m_pPayloadMesh == nullptr) return;
  const CollisionVec2 world = GetPosition();
  m_pPayloadMesh->SetPosition(world.x, world.y, m_PayloadZ);
  float fAngle = m_Ld.m_Rotation * BasePayloadLocal::kTwoPi;
  if (m_Ld.m_Anim1Mode != kAnimMode_Posed) {
    m_pPayloadMesh->SetRotation(0.0f, 0.0f, fAngle);
  } else {
    // Posed: the mesh turns about its vertical axis instead.
    if (m_Ld.m_Facing == 1) fAngle = -fAngle;
    // Half a turn is added to the angle. A rotation of 0.25 gives -90 + 180 = 90 degrees with
    // facing 1, and 90 + 180 = 270 with the other facing.
    m_pPayloadMesh->SetRotation(0.0f, fAngle + 0.5f * BasePayloadLocal::kTwoPi, 0.0f);
  }
  const float s = GetMeshScale();
  // The facing sign goes into the x scale alone, so a negative sign mirrors the mesh without
  // turning it.
  m_pPayloadMesh->SetScale(GetFacingSign() * m_PayloadXScale * s, s, 0.01f);
  // Position, rotation and scale are already set by now, so the mesh is in the right place when it
  // becomes ready. Start and stop requests stay pending until then.
  if (!IsMeshReady()) return;
  struct Channel {
    int32_t& iAnim;
    uint8_t& uStartPending;
    uint8_t& uStop;
    int32_t iMode;
    bool bRandomStart;
    bool bFirst;
  };
  // The first three members refer to m_Ld, so the loop below clears requests and frees channels in
  // the block itself. Mode and random start are copies, as the loop only reads them.
  Channel channels[2] = {
      {m_Ld.m_Anim1Id, m_Ld.m_Anim1StartPending, m_Ld.m_Anim1Stop, m_Ld.m_Anim1Mode, m_Ld.m_Anim1RandomStart != 0, true},
      {m_Ld.m_Anim2Id, m_Ld.m_Anim2StartPending, m_Ld.m_Anim2Stop, m_Ld.m_Anim2Mode, false, false}};
  for (Channel& c : channels) {
    if (c.iAnim == -1) continue;
    if (c.uStartPending != 0) {
      // Takes a number from the match's stream only when a random start was asked for, since an
      // extra draw would shift the draws that follow.
      const float fStart = c.bRandomStart ? QebLogicalRandomFloat() : 0.0f;
      if (c.iMode == kAnimMode_Posed)
        m_pPayloadMesh->PlayAnimation(c.iAnim, 0.0f, false, false, fStart, kAnimMode_Posed, 0);
      else
        m_pPayloadMesh->PlayAnimation(c.iAnim, 1.0f, c.iMode == kAnimMode_Loop, false, fStart, kAnimMode_Once, 0);
      m_pPayloadMesh->RestartAnimation(c.iAnim);
      if (c.bFirst) m_pPayloadMesh->SetAnimationTime(fStart, false, c.iAnim);
      c.uStartPending = 0;
    }
    // Handled after the start, so when both are requested in the same update the animation is
    // started, stopped, and its channel freed.
    if (c.uStop != 0) {
      m_pPayloadMesh->StopAnimation(c.iAnim);
      c.iAnim = -1;
      c.uStop = 0;
    } else if (!m_pPayloadMesh->IsAnyAnimationPlaying()) {
      m_pPayloadMesh->PlayAnimation(c.iAnim, 1.0f, true, false, 0.0f, kAnimMode_Once, 0);
    }
  }
}

// Launches m_ChainedPayloads payloads of the current kind from the origin; a count of 0 releases
// nothing. The whole list of kinds is checked first, so one unknown kind stops the release before
// anything is spawned.
void BasePayload::SpawnChainedPayloads(float fSpawnTime, const CollisionVec2& origin, int32_t iSimulationID) {
  for (uint32_t i = 0; i < m_Ld.m_ChainedKindCount; ++i)
    if (m_Ld.m_ChainedKinds[i] >= kPayload_Max) {
      BasePayloadLocal::Report(__LINE__, "!\"Failed to look up chained payload type\"");
      return;
    }
  PayloadMan* pMan = PayloadMan::GetInstance();
  if (pMan == nullptr) return;
  // Passing -1 means the payload's own simulation, so what a simulated shot releases does not end
  // up in the match.
  if (iSimulationID == -1) iSimulationID = GetSimulationID();
  for (uint32_t i = 0; i < m_ChainedPayloads; ++i) {
    CollisionVec2 position, velocity;
    // The spread order turns the release number into a launch index: with the order 2, 0, 1 the
    // first payload released takes launch 2.
    GetChainedPayloadLaunch(position, velocity, origin, m_Ld.m_SpreadOrder[i]);
    const int32_t iKind = m_Ld.m_CurrentChainedKind;
    if (iKind == PayloadEnum::kPayload_Poison) {
      // Moves poison further along its velocity, by twice the gouge radius times that velocity.
      // With a radius of 10 and a velocity of (0, -0.5) it starts 10 units higher.
      position.x += 2.0f * m_Explosion.m_LandGougeRadius * velocity.x;
      position.y += 2.0f * m_Explosion.m_LandGougeRadius * velocity.y;
    }
    const float afPosVel[4] = {position.x, position.y, velocity.x, velocity.y};
    PayloadDrop drop(iKind, afPosVel, iSimulationID);
    drop.m_OwnerZarn = m_Ld.m_OwnerZarn;
    drop.m_OwnerTeam = m_Ld.m_OwnerTeam;
    drop.m_Chained = 1;
    drop.m_TrackingExempt = 1;
    drop.m_SpawnTime = fSpawnTime;
    // The owner is passed on from the original shot, but the launcher is this payload itself; the
    // new payload uses that ID as its damage group.
    drop.m_Launcher = GetCollisionID(0);
    drop.m_AltFire = m_Ld.m_AltFire;
    pMan->SpawnPayload(drop);
  }
}

void BasePayload::RegisterLogicalRanges() { PhysicsEntity::RegisterLogicalRanges(); }

// Checks the raw bytes before RestoreData copies them in. Counts and indexes are the main concern,
// since m_ChainedKindCount and m_SpreadOrder later drive loops and launches without another test.
// The values are copied out because the buffer may not be aligned.
bool BasePayload::IsValidBlock(const uint8_t* pBlock) {
  const auto i32 = [pBlock](size_t uAt) {
    int32_t v;
    std::memcpy(&v, pBlock + uAt, 4);
    return v;
  };
  const int32_t iKind = i32(offsetof(LogicalBlock, m_PayloadID));
  // kPayload_Max itself passes, because it marks a payload whose kind is not set yet.
  if (iKind < 0 || iKind > kPayload_Max) return false;
  const uint32_t uHandle = static_cast<uint32_t>(i32(offsetof(LogicalBlock, m_Handle)));
  // The kind sits above the low 8 bits of the handle: 0x0503 >> 8 is 5, so that handle fits only
  // kind 5. A handle of 0 means none was given and is let through.
  if (uHandle != 0 && static_cast<int32_t>(uHandle >> 8) != iKind) return false;
  if (static_cast<uint32_t>(i32(offsetof(LogicalBlock, m_ChainedKindCount))) > kMaxChainedKinds) return false;
  for (uint32_t i = 0; i < kMaxChainedKinds; ++i) {
    const int32_t k = i32(offsetof(LogicalBlock, m_ChainedKinds) + 4 * i);
    if (k < 0 || k > kPayload_Max) return false;
  }
  for (uint32_t i = 0; i < kMaxChainedPayloads; ++i) {
    const int32_t k = i32(offsetof(LogicalBlock, m_SpreadOrder) + 4 * i);
    if (k < 0 || k >= static_cast<int32_t>(kMaxChainedPayloads)) return false;
  }
  const int32_t iCurrent = i32(offsetof(LogicalBlock, m_CurrentChainedKind));
  if (iCurrent < 0 || iCurrent > kPayload_Max) return false;
  for (const size_t uFlag :
       {offsetof(LogicalBlock, m_Chained), offsetof(LogicalBlock, m_AltFire), offsetof(LogicalBlock, m_ExplodeRequested),
        offsetof(LogicalBlock, m_Anim1Stop), offsetof(LogicalBlock, m_PreEmptSpeechDone),
        offsetof(LogicalBlock, m_Anim1StartPending), offsetof(LogicalBlock, m_Anim1RandomStart),
        offsetof(LogicalBlock, m_DropSoundPending), offsetof(LogicalBlock, m_Anim2StartPending),
        offsetof(LogicalBlock, m_Anim2Stop), offsetof(LogicalBlock, m_TravelTimeReplayPending)})
    if (pBlock[uFlag] > 1) return false;
  // A latch takes up 8 bytes, and the first of them must be 0 or 1; for latch 2 that is the byte
  // at offset 16 in the array.
  for (uint32_t i = 0; i < kNumLatches; ++i)
    if (pBlock[offsetof(LogicalBlock, m_Latches) + 8 * i] > 1) return false;
  return true;
}

FLOW_DATA_DEFINE_CHAIN(BasePayload, PhysicsEntity, m_Ld)

uint32_t BasePayload::SaveSummedData(uint8_t* pOut) {
  if (m_SimulationID != -1 || IsInPlay(true, false)) return SaveData(pOut);
  return SaveUnusedEntry(pOut, 0);
}

// Must decide by the same condition as SaveSummedData, or the streamed form and the saved form
// would describe different things.
void BasePayload::StreamSummedData(TickSums::Stream& rStream) {
  if (m_SimulationID != -1 || IsInPlay(true, false))
    StreamData(rStream);
  else
    StreamUnusedEntry(rStream, 0);
}

// The exact opposite of the condition in the two methods above: true just for a match payload that
// is out of play. The cast is there because IsInPlay is not a const method.
bool BasePayload::MarksLogicalWrites() const {
  return m_SimulationID == -1 && !const_cast<BasePayload*>(this)->IsInPlay(true, false);
}

uint32_t BasePayload::RestoreData(const uint8_t* pIn) {
  // The kind and handle never change once the pool set them: a block that
  // names another payload is refused with the rest of a bad block.
  int32_t iKind;
  uint32_t uHandle;
  std::memcpy(&iKind, pIn + offsetof(LogicalBlock, m_PayloadID), 4);
  std::memcpy(&uHandle, pIn + offsetof(LogicalBlock, m_Handle), 4);
  if (IsValidBlock(pIn) && iKind == m_Ld.m_PayloadID && uHandle == m_Ld.m_Handle)
    FlowData::Restore(this, "BasePayload", &m_Ld, pIn, kOwnDataSize);
  else
    BasePayloadLocal::Report(__LINE__, "0 && \"restored BasePayload block refused\"");
  // The physics part is restored even when this block was refused, and the size returned covers
  // both parts either way, so the reader stays in step with the data that follows.
  return kOwnDataSize + PhysicsEntity::RestoreData(pIn + kOwnDataSize);
}

// Offsets run through the chain with this block first: kOwnDataSize + 4 is passed on to the
// physics entity as 4.
std::string BasePayload::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "BasePayload";
  return PhysicsEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

// The base text is fetched first but put last, which matches the order of the blocks in the data.
void BasePayload::GetChecksumText(std::string& strOut) {
  std::string strBase;
  PhysicsEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
