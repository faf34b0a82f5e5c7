/*
 * Runs a package that waits a number of turns and then explodes, with a separate explosion for
 * each turn waited. Drop places it, fixes the fuse in turns and loads the explosions. At a turn's
 * end HoldsTurnEnd raises m_Counting, and LogicUpdate then works out the turns passed and either
 * counts the shown number down and goes back to waiting, or calls Explode. The two flags
 * m_Counting and m_SwitchPending carry that cycle, and they sit with the rest of the logical state
 * in m_Bomb, which IsValidBlock checks.
 */
#include "game/equipment/TimeBombPayload.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadKindData.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/render/BaseMesh.h"
#include "game/render/PostProcessor.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/CollisionMask.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

inline constexpr GUID CLSID_TimeBombPayload = {
    0x71B4E8D2, 0x3C95, 0x4A60, {0x9F, 0x27, 0x0D, 0x6E, 0xA3, 0x58, 0xC1, 0x4B}};
inline constexpr GUID CLSID_ReallyUnwantedPresentPayload = {
    0xE5A03F61, 0xD28C, 0x47B9, {0x86, 0x4E, 0x2F, 0x91, 0x7B, 0xC0, 0x35, 0xDA}};

static const QebClassInfo s_TimeBombPayloadInfo = {"TimeBombPayload", 0, sizeof(TimeBombPayload),
                                                   &CLSID_TimeBombPayload, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass TimeBombPayload::c_class(&s_TimeBombPayloadInfo, &BasePayload::c_class,
                                      &QebCreateTracked<TimeBombPayload>, kCategoryEntity, nullptr);
static const QebClassInfo s_ReallyUnwantedPresentPayloadInfo = {
    "ReallyUnwantedPresentPayload", 0, sizeof(ReallyUnwantedPresentPayload), &CLSID_ReallyUnwantedPresentPayload,
    &g_GameUnit, 0, 0, 0, nullptr, nullptr};
// The parent record is TimeBombPayload's, not BasePayload's, in line with the C++ base class.
XEntityClass ReallyUnwantedPresentPayload::c_class(&s_ReallyUnwantedPresentPayloadInfo, &TimeBombPayload::c_class,
                                                   &QebCreateTracked<ReallyUnwantedPresentPayload>, kCategoryEntity,
                                                   nullptr);

namespace TimeBombPayloadLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("TimeBombPayload", iLine, pszText); }
// A physics key that must not be negative: reported and held at 0.
float NonNegative(float f, const char* pszReport) {
  // Written so that a NaN fails the test too and becomes 0.
  if (f >= 0.0f) return f;
  Report(__LINE__, pszReport);
  return 0.0f;
}
bool IsNumber(float f) { return std::isfinite(f); }
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr int32_t kEffectLayer = 16;
}  // namespace TimeBombPayloadLocal

TimeBombPayload::TimeBombPayload() {
  SetTaskTypeAndMask(TaskType_Mine, 27);
  // Clears the padding along with the fields. It also wipes the explosions' own defaults, which is
  // why the loop below has to put them back.
  std::memset(static_cast<void*>(&m_Bomb), 0, sizeof(m_Bomb));
  for (ExplosionDesc& e : m_Bomb.m_Explosions) e = ExplosionDesc();
  // -1 differs from the 0 that HoldsTurnEnd uses when there are no turn stats, so the first turn
  // is not mistaken for one already seen.
  m_Bomb.m_SeenTurn = -1;
  m_Bomb.m_Spare[0] = 20.0f;
  m_Bomb.m_Spare[1] = 0.1f;
  // ~0u stands for a switch not yet worked out; 0 would mean that the drop turn itself had ended.
  m_Bomb.m_TurnsPassed = ~0u;
  m_Bomb.m_SwitchTurn = ~0u;
  m_Bomb.m_SpareMarker = -1;
  m_LoseInterestDelay = 1.0f;
}

TimeBombPayload::~TimeBombPayload() = default;

void TimeBombPayload::Initialize() {
  BasePayload::Initialize();
  LoadPayloadTweaks();
  // The fuse's sound, a child of the package (none in an AI simulation).
  if (!IsInSimulation() && m_pFuseSound == nullptr) m_pFuseSound = BaseSound::Create("", this).Get();
}

const char* TimeBombPayload::GetNumberWord(uint32_t n) {
  static const char* const kWords[kMaxTurns] = {"One", "Two", "Three", "Four", "Five"};
  // Words exist for 1 to 5 only. Callers check the range first, because anything else is reported
  // and gives an empty word.
  if (n >= 1 && n <= kMaxTurns) return kWords[n - 1];
  TimeBombPayloadLocal::Report(__LINE__, "NotHandled!");
  return "";
}

float TimeBombPayload::PlayNumberClip(const XString& strFormat, uint32_t uNumber, bool bRestart) {
  char szClip[128];
  // The clip name is itself a printf format and may hold one %s at most, filled with the number's
  // word: "Idle%s" with 3 gives "IdleThree". A name over 127 characters is cut.
  std::snprintf(szClip, sizeof(szClip), strFormat.c_str(), GetNumberWord(uNumber));
  if (bRestart) StopPayloadAnim();
  PlayPayloadAnim(szClip, true, false);
  const BaseMesh* pMesh = GetPayloadMesh();
  const float fLength = pMesh != nullptr ? pMesh->GetDescriptorAnimationLength(szClip) : 0.0f;
  // Without a mesh or a usable length the result is 0, so a caller that adds it to the time waits
  // no longer than the next update.
  return std::isfinite(fLength) && fLength > 0.0f ? fLength : 0.0f;
}

void TimeBombPayload::DropCameraInterest() {
  SetActivityFlag(false);
  SetActivityInterest(Interest::kInterest_None);
}

void TimeBombPayload::LoadTurnExplosions() {
  const QebScript::Datum* pDatum = GetTweakDatum();
  for (uint32_t i = 0; i < kMaxTurns; ++i) {
    ExplosionDesc& e = m_Bomb.m_Explosions[i];
    // Each slot starts from defaults, so nothing of an earlier drop stays behind when the tweak
    // data has no such block.
    e = ExplosionDesc();
    e.m_Interest = Interest::kInterest_High;
    m_Bomb.m_EpicentreOffsets[i][0] = m_Bomb.m_EpicentreOffsets[i][1] = 0.0f;
    if (pDatum == nullptr) continue;
    char szBlock[16];
    std::snprintf(szBlock, sizeof(szBlock), "Turn%u", i + 1);
    // Ranges, damage and forces differ by turn and come from the children Turn1 to Turn5; the
    // values read after this block are shared by all five.
    if (const QebScript::Datum* pTurn = pDatum->FindChild(szBlock, nullptr)) {
      QebScript::ToNumber(pTurn, "?EpicentreOffsetX", m_Bomb.m_EpicentreOffsets[i][0]);
      QebScript::ToNumber(pTurn, "?EpicentreOffsetY", m_Bomb.m_EpicentreOffsets[i][1]);
      QebScript::ToNumber(pTurn, "?PushYOffset", e.m_PushYOffset);
      QebScript::ToNumber(pTurn, "?LandGougeRadius", e.m_LandGougeRadius);
      QebScript::ToNumber(pTurn, "?ShockRangeMin", e.m_ShockRangeMin);
      QebScript::ToNumber(pTurn, "?ShockRangeMax", e.m_ShockRangeMax);
      QebScript::ToNumber(pTurn, "?ShockDamageMin", e.m_ShockDamageMin);
      QebScript::ToNumber(pTurn, "?ShockDamageMax", e.m_ShockDamageMax);
      QebScript::ToNumber(pTurn, "?PushRangeMin", e.m_PushRangeMin);
      QebScript::ToNumber(pTurn, "?PushRangeMax", e.m_PushRangeMax);
      QebScript::ToNumber(pTurn, "?PushForceMin", e.m_PushForceMin);
      QebScript::ToNumber(pTurn, "?PushForceMax", e.m_PushForceMax);
    }
    QebScript::ToNumber(pDatum, "?RepeatHitTimer", e.m_RepeatHitTimer);
    QebScript::ToNumber(pDatum, "?MaxRepeatDamage", e.m_MaxRepeatDamage);
    QebScript::ToBool(pDatum, "?LimitDamage", e.m_LimitDamage);
    QebScript::ToBool(pDatum, "?DegradeDamage", e.m_DegradeDamage);
    const char* pszSound = "";
    const char* pszParticle = "";
    QebScript::AsText(pDatum, "?ExplosionSoundName", pszSound);
    QebScript::AsText(pDatum, "?ExplosionParticleName", pszParticle);
    e.SetSoundName(pszSound);
    e.SetParticleName(pszParticle);
    e.m_Cause = GetPayloadID();
  }
}

ExplosionDesc TimeBombPayload::GetTurnExplosion() {
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const uint32_t uTurn = pTurn != nullptr ? static_cast<uint32_t>(pTurn->GetTurnCount()) : m_Bomb.m_DropTurn;
  // Turns passed less one: dropped in turn 4 and going off in turn 7 gives 2, the Turn3 explosion.
  // In the drop turn itself the unsigned result wraps to ~0u, which is also what happens without
  // turn stats, since uTurn is then the drop turn.
  uint32_t uIndex = uTurn - m_Bomb.m_DropTurn - 1u;
  if (uIndex == ~0u) TimeBombPayloadLocal::Report(__LINE__, "index != ~0u && \"ERROR: Bad index! Has there been a change to logic?\"");
  if (uIndex > kMaxTurns - 1) {
    if (uIndex != ~0u) TimeBombPayloadLocal::Report(__LINE__, "index < 5");
    // Never past the table: the nearest explosion it has.
    uIndex = uIndex == ~0u ? 0u : kMaxTurns - 1;
  }
  // A simulation uses the middle entry, Turn3, whatever the turn.
  if (IsInSimulation()) uIndex = 2;
  ExplosionDesc desc = m_Bomb.m_Explosions[uIndex];
  const CollisionVec2 at = GetLegacyPosition();
  // Offsets in the data point upwards while legacy y grows downwards, so y is subtracted: an
  // offset of 10 at y 300 gives 290. The push offset changes sign for the same reason.
  desc.SetPosition(at.x + m_Bomb.m_EpicentreOffsets[uIndex][0], at.y - m_Bomb.m_EpicentreOffsets[uIndex][1]);
  desc.m_PushYOffset = -desc.m_PushYOffset;
  desc.SetSimulationID(GetSimulationID());
  desc.CalculateRange();
  desc.m_DamageGroup = GetLauncherCollisionID();
  return desc;
}

void TimeBombPayload::PlaceAtDrop(const PayloadDrop& drop) {
  const float x = drop.m_Position[0], y = drop.m_Position[1];
  CollisionVec2 chosen{x, y};
  // The drop point is taken if it is free. Otherwise the search below runs back along the throw,
  // and if that finds nothing the package is put at the drop point anyway.
  if (!MoveIfFreeXY(x, y)) {
    const float vx = drop.m_Velocity[0], vy = drop.m_Velocity[1];
    const float fLenSq = vx * vx + vy * vy;
    bool bFound = false;
    // Without a velocity there is no direction to search in, and the division below would be by
    // zero.
    if (fLenSq == 0.0f) {
      TimeBombPayloadLocal::Report(__LINE__, "x * x + y * y != 0.0f");
    } else {
      const float fLen = std::sqrt(fLenSq);
      const float dx = vx / fLen, dy = vy / fLen;
      const CollisionMask* pMask = GetCollisionMask();
      const float w = pMask != nullptr ? static_cast<float>(pMask->GetWidth()) : 0.0f;
      const float h = pMask != nullptr ? static_cast<float>(pMask->GetHeight()) : 0.0f;
      // The reach is the mask's diagonal times the square root of two: a 16 by 16 mask gives 2 *
      // 512 = 1024, so 32 units. Without a mask it is 0 and no spot away from the drop point
      // qualifies.
      const float fReachSq = 2.0f * (w * w + h * h);
      // The search starts at the drop point less the launch offset, so a larger offset than the
      // reach ends it at once.
      float px = x - drop.m_LaunchOffset[0], py = y - drop.m_LaunchOffset[1];
      // Back along the throw, one unit at a time, no farther than the reach.
      for (int32_t i = 0; i < 4096; ++i) {
        const float ox = px - x, oy = py - y;
        if (ox * ox + oy * oy > fReachSq) break;
        if (MoveIfFreeXY(px, py)) {
          chosen = {px, py};
          bFound = true;
          break;
        }
        px -= dx;
        py -= dy;
      }
    }
    if (!bFound) SetLegacyPositionXY(x, y);
  }
  // The world position follows the legacy spot finally chosen, so that the two describe the same
  // place.
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(chosen.x, chosen.y);
  SetPositionXY(world.x, world.y);
}

void TimeBombPayload::Drop(const PayloadDrop& drop) {
  using TimeBombPayloadLocal::NonNegative;
  BasePayload::Drop(drop);
  StopPayloadAnim();
  StartTrail();
  m_Bomb.m_DropPosition[0] = drop.m_Position[0];
  m_Bomb.m_DropPosition[1] = drop.m_Position[1];
  m_Bomb.m_DropVelocity[0] = drop.m_Velocity[0];
  m_Bomb.m_DropVelocity[1] = drop.m_Velocity[1];
  SetPhysicsEnabled(true);
  if (!IsCollisionActive()) SetCollisionActive(true);
  SetRotation(0.0f);
  // Land alone while the place is looked for; the flight types are set only after the package has
  // been positioned and given its physics.
  SetCollisionTypeMask(1 << TaskType_Land);
  PlaceAtDrop(drop);

  // These values hold when the payload has no tweak data.
  float fMass = 1.0f, fAirFriction = 1.0f, fWind = 0.0f, fGravity = 1.0f, fBounceX = 0.0f, fBounceY = 0.0f,
        fFriction = 0.0f, fLaunchForce = 1.0f;
  uint32_t uMaxTurnDelay = kMaxTurns;
  m_PayloadDeathDelay = 0.0f;
  m_UprightSpeed = 0.0f;
  m_Bomb.m_ImpactAirTime = 0.0f;
  if (GetTweakDatum() != nullptr) {
    GetNumberParam("Mass", fMass);
    GetNumberParam("AirFriction", fAirFriction);
    GetNumberParam("WindResponse", fWind);
    GetNumberParam("GravityResponse", fGravity);
    GetNumberParam("BounceLevel_X", fBounceX);
    GetNumberParam("BounceLevel_Y", fBounceY);
    GetNumberParam("BounceFriction", fFriction);
    GetNumberParam("LaunchForce", fLaunchForce);
    GetTextParam("ImpactEffect", m_ImpactEffect);
    GetTextParam("ImpactSound", m_ImpactSound);
    GetNumberParam("ImpactAirTime", m_Bomb.m_ImpactAirTime);
    GetNumberParam("PayloadDeathDelay", m_PayloadDeathDelay);
    GetNumberParam("UprightSpeed", m_UprightSpeed);
    if (!IsInSimulation()) {
      GetTextParam("UnwrapSound", m_UnwrapSound);
      GetTextParam("FuseSound", m_FuseSoundID);
      GetNumberParam("LoseInterestTime", m_LoseInterestDelay);
      // The camera is held no longer than the retreat lasts: a delay of 5 with a retreat time of 3
      // becomes 3.
      if (const BaseTurnStats* pTurn = BaseTurnStats::GetInstance(); pTurn != nullptr)
        m_LoseInterestDelay = std::fmin(m_LoseInterestDelay, pTurn->GetRetreatTime());
    }
    GetUIntParam("MaxTurnDelay", uMaxTurnDelay);
    GetTextParam("IdleAnimName", m_IdleAnimName);
    GetTextParam("ExplosionAnimName", m_ExplosionAnimName);
    GetTextParam("SwitchEffect", m_SwitchEffect);
  }
  fMass = NonNegative(fMass, "Mass >= 0.0f");
  if (!(fAirFriction >= 0.0f && fAirFriction <= 1.0f)) {
    TimeBombPayloadLocal::Report(__LINE__, "AirFriction >= 0.0f && AirFriction <= 1.0f");
    // A finite value goes to the nearer end, 1.3 to 1 and -0.2 to 0; a NaN or an infinity becomes
    // 1.
    fAirFriction = std::isfinite(fAirFriction) ? std::fmin(std::fmax(fAirFriction, 0.0f), 1.0f) : 1.0f;
  }
  fWind = NonNegative(fWind, "WindResponse >= 0.0f");
  fGravity = NonNegative(fGravity, "GravityResponse >= 0.0f");
  fBounceX = NonNegative(fBounceX, "BounceLevel_X >= 0.0f");
  fBounceY = NonNegative(fBounceY, "BounceLevel_Y >= 0.0f");
  fFriction = NonNegative(fFriction, "BounceFriction >= 0.0f");
  fLaunchForce = NonNegative(fLaunchForce, "LaunchForce >= 0.0f");
  SetMass(fMass);
  SetAirFriction(fAirFriction);
  // Too high a value is cut without a report, wind at 1 and gravity at 2; only negative ones are
  // reported above.
  SetWindResponse(std::fmin(fWind, 1.0f));
  SetGravityResponse(std::fmin(fGravity, 2.0f));
  SetBounceX(fBounceX);
  SetBounceY(fBounceY);
  const float fWorldFriction = m_pPhysicsMan != nullptr ? m_pPhysicsMan->GetData().WorldFriction : 1.0f;
  SetLandDrag(fFriction * fWorldFriction);
  const float e = (drop.m_Position[0] + drop.m_Position[1]) / 256.0f;
  // Between 0.80 and 0.85, taken from the drop point instead of a random draw, so the same drop
  // always sinks alike: 300 + 340 gives 2.5, a fraction of 0.5 and a drag of 0.825.
  SetSeaDrag(0.8f + (e - std::floor(e)) / 20.0f);
  SetVelocityXY(drop.m_Velocity[0] * fLaunchForce, drop.m_Velocity[1] * fLaunchForce);
  SetCollisionTypeMask(static_cast<int32_t>(kFlightCollisionTypes));
  SetClimbsSteps(false);
  SaveLastMotion();

  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const uint32_t uTurn = pTurn != nullptr ? static_cast<uint32_t>(pTurn->GetTurnCount()) : 0u;
  m_Bomb.m_DropTurn = uTurn;
  // Held to 5, the number of explosions and number words there are.
  m_Bomb.m_MaxTurnDelay = uMaxTurnDelay < kMaxTurns ? uMaxTurnDelay : kMaxTurns;
  // A fuse override in whole turns when it is within the greatest delay; no
  // override (or a negative one) gives the greatest delay.
  const float fOverride = drop.m_FuseTime;
  // The cast drops fractions. With a greatest delay of 5, an override of 2.7 gives 2 turns and 7
  // gives 5; a NaN fails both tests and gives 5 as well.
  m_Bomb.m_FuseTurns = fOverride >= 0.0f && fOverride <= static_cast<float>(m_Bomb.m_MaxTurnDelay)
                           ? static_cast<uint32_t>(fOverride)
                           : m_Bomb.m_MaxTurnDelay;
  m_Bomb.m_BounceTimer = 0.0f;
  m_Bomb.m_TurnsPassed = ~0u;
  m_Bomb.m_InSea = 0;
  m_Bomb.m_Counting = 0;
  m_Bomb.m_SeenTurn = -1;
  // Pending but not counting is the waiting state: nothing switches until HoldsTurnEnd starts the
  // count.
  m_Bomb.m_SwitchPending = 1;
  m_Bomb.m_SwitchTurn = uTurn;
  // A fuse of 0 has no number word and would be reported.
  if (m_Bomb.m_FuseTurns >= 1) PlayNumberClip(m_IdleAnimName, m_Bomb.m_FuseTurns, false);
  if (!IsInSimulation() && m_pFuseSound != nullptr && !m_FuseSoundID.IsEmpty()) {
    const CollisionVec2 at = GetPosition();
    // A fuse sound still running is moved to the new place instead of being started a second time.
    if (m_pFuseSound->IsPlaying()) {
      m_pFuseSound->SetPosition(XVector2f{at.x, at.y});
    } else {
      m_pFuseSound->SetSoundID(m_FuseSoundID.c_str());
      m_pFuseSound->PlayAt(XVector2f{at.x, at.y}, 0);
    }
  }
  LoadTurnExplosions();
  // Counted from the spawn here, then moved on by LogicUpdate for as long as the package is in
  // motion.
  m_Bomb.m_LoseInterestTime = m_LoseInterestDelay + drop.m_SpawnTime;
}

bool TimeBombPayload::HoldsTurnEnd() {
  if (!IsInPlay(false, false)) return false;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const int32_t iTurn = pTurn != nullptr ? pTurn->GetTurnCount() : 0;
  // True once for each turn count: the first call in turn 6 starts the count, and further calls in
  // turn 6 return false while LogicUpdate carries it out.
  if (iTurn == m_Bomb.m_SeenTurn) return false;
  m_Bomb.m_SeenTurn = iTurn;
  if (!IsInSimulation() && m_pFuseSound != nullptr && !m_FuseSoundID.IsEmpty()) {
    const CollisionVec2 at = GetPosition();
    if (m_pFuseSound->IsPlaying()) {
      m_pFuseSound->SetPosition(XVector2f{at.x, at.y});
      // The parameter is the number of turns since the drop, so 2 for a package dropped in turn 4
      // and asked in turn 6.
      m_pFuseSound->SetParameter("Turn Time", static_cast<float>(static_cast<uint32_t>(iTurn) - m_Bomb.m_DropTurn));
    } else {
      m_pFuseSound->SetSoundID(m_FuseSoundID.c_str());
      m_pFuseSound->PlayAt(XVector2f{at.x, at.y}, 0);
    }
  }
  // Hands over to LogicUpdate, which clears this flag again when the package goes back to waiting.
  m_Bomb.m_Counting = 1;
  SetActivityInterest(Interest::kInterest_VeryHigh);
  SetActivityFlag(true);
  if (!IsInSimulation() && m_Bomb.m_UnwrapPending != 0) {
    if (!m_UnwrapSound.IsEmpty())
      SoundMan::PlaySoundAt(m_UnwrapSound.c_str(), XVector2f{m_Bomb.m_EventPoint[0], m_Bomb.m_EventPoint[1]});
    m_Bomb.m_UnwrapPending = 0;
  }
  return true;
}

float TimeBombPayload::LogicUpdate(float fLogicalTime) {
  BasePayload::LogicUpdate(fLogicalTime);
  if (!IsInPlay(false, false)) return TaskMan::kLogicStep;
  DecrementTimer(m_Bomb.m_BounceTimer);
  const float t = fLogicalTime, s = TaskMan::kLogicStep;
  // m_InSea makes this happen once per drop. From then on only the ocean type collides, and the
  // camera lets go; the turn count is not touched.
  if (IsInSea() && m_Bomb.m_InSea == 0) {
    SetCollisionTypeMask(static_cast<int32_t>(kOceanOnly));
    m_Bomb.m_InSea = 1;
    if (HasActivity()) DropCameraInterest();
  }
  // Collide only notes the contact and its place; the sound is played here, in the next update.
  if (m_Bomb.m_ImpactPending != 0) {
    if (!m_ImpactSound.IsEmpty())
      SoundMan::PlaySoundAt(m_ImpactSound.c_str(), XVector2f{m_Bomb.m_EventPoint[0], m_Bomb.m_EventPoint[1]});
    m_Bomb.m_ImpactPending = 0;
  }
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const uint32_t uTurn = pTurn != nullptr ? static_cast<uint32_t>(pTurn->GetTurnCount()) : m_Bomb.m_DropTurn;
  if (m_Bomb.m_Counting != 0) {
    // The first update of a count works out the turns passed and an end time. Later updates take
    // the other branches and wait for that time.
    if (m_Bomb.m_SwitchPending != 0) {
      m_Bomb.m_SwitchPending = 0;
      // Three turns of fuse dropped in turn 4: turn 5 gives 1, turn 6 gives 2, both countdowns,
      // and turn 7 gives 3, which equals the fuse and sets it off.
      m_Bomb.m_TurnsPassed = uTurn - m_Bomb.m_DropTurn;
      if (m_Bomb.m_TurnsPassed == 0) {
        m_Bomb.m_SwitchEndTime = 0.0f;
      } else if (m_Bomb.m_TurnsPassed == ~0u || m_Bomb.m_TurnsPassed == m_Bomb.m_FuseTurns) {
        // The last turn has no switching clip; the delay before the explosion is the payload's
        // death delay.
        m_Bomb.m_SwitchEndTime = t + m_PayloadDeathDelay;
      } else {
        m_Bomb.m_SwitchTurn = uTurn;
        m_Bomb.m_SpareMarker = -1;
        m_Bomb.m_SwitchEndTime = 0.0f;
        if (HasChainedPayloads()) SpawnChainedPayloads(t, GetLegacyPosition(), -1);
        // The number switches down: its clip replaces the idle one.
        const uint32_t uShown = m_Bomb.m_FuseTurns - m_Bomb.m_TurnsPassed + 1u;
        // The clip shows the number being left: fuse 3 with 1 turn passed plays "Three", and the
        // idle clip that follows shows 2. If more turns have passed than the fuse has, uShown is 0
        // or wraps, no clip is played and the end time is now.
        const float fLength =
            uShown >= 1 && uShown <= kMaxTurns ? PlayNumberClip(m_ExplosionAnimName, uShown, true) : 0.0f;
        m_Bomb.m_SwitchEndTime = t + fLength;
        if (!IsInSimulation()) {
          MatchFlowLog("TimeBombPayload: team %d's %s counts down at turn %u's end: %u turn(s) to go", GetOwnerTeam(),
                       GetName().c_str(), uTurn, uShown - 1u);
          const CollisionVec2 at = GetPosition();
          m_Bomb.m_UnwrapPending = 1;
          m_Bomb.m_EventPoint[0] = at.x;
          m_Bomb.m_EventPoint[1] = at.y;
          if (EffectsMan* pEffects = EffectsMan::GetInstance(); pEffects != nullptr && !m_SwitchEffect.IsEmpty()) {
            const float afAt[2] = {at.x, at.y};
            pEffects->SpawnTransientParticle(m_SwitchEffect.c_str(), TimeBombPayloadLocal::kEffectLayer, afAt,
                                             TimeBombPayloadLocal::kWhite);
          }
        }
      }
    } else if (m_Bomb.m_TurnsPassed != 0) {
      if (m_Bomb.m_FuseTurns > m_Bomb.m_TurnsPassed && t >= m_Bomb.m_SwitchEndTime) {
        // Back to waiting: both flags return to their values after the drop, so the next turn's
        // end starts another switch.
        m_Bomb.m_SwitchPending = 1;
        m_Bomb.m_Counting = 0;
        DropCameraInterest();
        const uint32_t uLeft = m_Bomb.m_FuseTurns - m_Bomb.m_TurnsPassed;
        if (uLeft >= 1 && uLeft <= kMaxTurns) PlayNumberClip(m_IdleAnimName, uLeft, true);
      } else if (m_Bomb.m_FuseTurns <= m_Bomb.m_TurnsPassed && t >= m_Bomb.m_SwitchEndTime) {
        // The looked-for end of the fuse: its sound has to stop here, as the return below skips
        // the update of its position.
        if (!IsInSimulation() && m_pFuseSound != nullptr) m_pFuseSound->Stop(1);
        Explode(GetLegacyPosition());
        // Explode has taken the package out of play and reset the block, so nothing further may
        // act on it.
        return TaskMan::kLogicStep;
      }
    } else if (m_Bomb.m_FuseTurns > 0) {
      // The drop turn's own end costs no fuse turn; the package simply goes back to waiting.
      m_Bomb.m_SwitchPending = 1;
      m_Bomb.m_Counting = 0;
      DropCameraInterest();
    }
  } else {
    const CollisionVec2 v = GetVelocity();
    // The squared speed is compared, so rest means slower than 0.01.
    if (v.x * v.x + v.y * v.y < 0.0001f) {
      StopTrail();
      // The package rights itself at rest.
      float r = GetRotation();
      // Rotation is in turns and is brought to -0.5 to 0.5, so the package rights itself the short
      // way: 1.75 becomes 0.75 and then -0.25.
      if (std::fabs(r) > 1.0f) r -= std::trunc(r);
      if (r > 0.5f) r -= 1.0f;
      if (r < -0.5f) r += 1.0f;
      // The part of the tilt left after one update. If speed times step is 0.1, a tilt of 0.25
      // becomes 0.225, then 0.2025. The clamp stops a high speed from swinging it past upright.
      float k = 1.0f - m_UprightSpeed * s;
      k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
      SetRotation(r * k);
      if (m_Bomb.m_LoseInterestTime > 0.0f && t > m_Bomb.m_LoseInterestTime) DropCameraInterest();
    } else {
      SetRotation(GetAngle());
      // Movement keeps putting the deadline off, so the delay runs from the moment the package
      // comes to rest.
      m_Bomb.m_LoseInterestTime = m_LoseInterestDelay + t;
    }
  }
  if (!IsInSimulation() && m_pFuseSound != nullptr && m_pFuseSound->IsPlaying()) {
    const CollisionVec2 at = GetPosition();
    m_pFuseSound->SetPosition(XVector2f{at.x, at.y});
  }
  return TaskMan::kLogicStep;
}

bool TimeBombPayload::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  // The timer is restarted below by each contact, so a package that rolls or rests stays quiet. An
  // impact shows only after m_ImpactAirTime without contact.
  if (!IsInSimulation() && m_Bomb.m_BounceTimer == 0.0f) {
    const CollisionVec2 at = GetPosition();
    m_Bomb.m_ImpactPending = 1;
    m_Bomb.m_EventPoint[0] = at.x;
    m_Bomb.m_EventPoint[1] = at.y;
    if (EffectsMan* pEffects = EffectsMan::GetInstance(); pEffects != nullptr && !m_ImpactEffect.IsEmpty()) {
      const float afAt[2] = {at.x, at.y};
      pEffects->SpawnTransientParticle(m_ImpactEffect.c_str(), TimeBombPayloadLocal::kEffectLayer, afAt,
                                       TimeBombPayloadLocal::kWhite);
    }
  }
  m_Bomb.m_BounceTimer = m_Bomb.m_ImpactAirTime;
  return BasePayload::Collide(pOther, iDirection);
}

bool TimeBombPayload::CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) {
  if (bPush) TimeBombPayloadLocal::Report(__LINE__, "!bOverriddenPush");
  // Creatures on foot do not push it.
  if (pMover != nullptr && pMover->getTaskType() >= TaskType_Zarn && pMover->getTaskType() <= TaskType_ZarnRoping)
    return false;
  // The mover may still be null here. The push argument is always false, since a push was only
  // reported above.
  return PhysicsEntity::CollideWithEntity(pMover, iDirection, false);
}

// The position passed in is not used; GetTurnExplosion takes the package's own.
void TimeBombPayload::Explode(const CollisionVec2&) {
  SetActivityFlag(true);
  SetActivityInterest(Interest::kInterest_High);
  if (ExplosionMan* pExplosions = ExplosionMan::GetInstance()) {
    // The count is compared afterwards to learn whether an explosion really started, so that the
    // log and the damage source are not tied to somebody else's.
    const uint32_t uStartedBefore = pExplosions->GetStartedCount();
    pExplosions->AddExplosion(GetTurnExplosion());
    // A team's package that went off: the log names it with the turns it
    // waited, and the explosion manager with the damage it does.
    if (!IsInSimulation() && pExplosions->GetStartedCount() == uStartedBefore + 1u && GetOwnerTeam() >= 0 &&
        GetOwnerTeam() < kNoTeam) {
      MatchFlowLog("TimeBombPayload: team %d's %s goes off after %u turn(s)", GetOwnerTeam(), GetName().c_str(),
                   m_Bomb.m_TurnsPassed);
      pExplosions->NoteLastExplosionSource(GetOwnerTeam(), GetEquipID(), IsChained());
    }
  }
  // Comes after the explosion and the log, because it resets m_TurnsPassed.
  RemoveFromPlay();
  if (!IsInSimulation())
    if (PostProcessor* pPost = PostProcessor::PeekInstance()) pPost->LoadExplosionEffects(GetPostProcessDatum());
}

void TimeBombPayload::RemoveFromPlay() {
  BasePayload::RemoveFromPlay();
  m_Bomb.m_BounceTimer = 0.0f;
  m_Bomb.m_SeenTurn = -1;
  m_Bomb.m_DropPosition[0] = m_Bomb.m_DropPosition[1] = 0.0f;
  // Back to the constructor's mark for no switch. The fuse, the drop turn and the explosion table
  // keep their values until the next drop.
  m_Bomb.m_TurnsPassed = ~0u;
  m_Bomb.m_SwitchTurn = ~0u;
  m_Bomb.m_MaxTurnDelay = 0;
  m_Bomb.m_SwitchEndTime = 0.0f;
  m_Bomb.m_SwitchPending = m_Bomb.m_Counting = 0;
  m_Bomb.m_UnwrapPending = m_Bomb.m_ImpactPending = 0;
  m_Bomb.m_InSea = 0;
  StopPayloadAnim();
}

bool TimeBombPayload::IsValidBlock(const uint8_t* pBlock) {
  using TimeBombPayloadLocal::IsNumber;
  TimeBombBlock b;
  // Works on a local copy, so the fields are read aligned and the snapshot is left as it is.
  std::memcpy(static_cast<void*>(&b), pBlock, sizeof(b));
  for (const uint8_t u : {b.m_InSea, b.m_SwitchPending, b.m_Counting, b.m_UnwrapPending, b.m_ImpactPending})
    if (u > 1) return false;
  if (b.m_FuseTurns > kMaxTurns || b.m_MaxTurnDelay > kMaxTurns || b.m_SeenTurn < -1) return false;
  // From 0 to 6, or the ~0u that the constructor, Drop and RemoveFromPlay set.
  if (b.m_TurnsPassed != ~0u && b.m_TurnsPassed > kMaxTurns + 1) return false;
  for (const float f : {b.m_DropPosition[0], b.m_DropPosition[1], b.m_DropVelocity[0], b.m_DropVelocity[1],
                        b.m_EventPoint[0], b.m_EventPoint[1]})
    if (!IsNumber(f)) return false;
  // Times have to be finite and between 0 and ten million; a NaN is turned away by IsNumber, as it
  // would pass both comparisons.
  for (const float f : {b.m_BounceTimer, b.m_ImpactAirTime, b.m_SwitchEndTime, b.m_LoseInterestTime})
    if (!IsNumber(f) || f < 0.0f || f > 1.0e7f) return false;
  for (uint32_t i = 0; i < kMaxTurns; ++i) {
    if (!IsNumber(b.m_EpicentreOffsets[i][0]) || !IsNumber(b.m_EpicentreOffsets[i][1])) return false;
    // The last byte must be the terminator, so that reading the name as text ends inside the
    // array.
    if (b.m_Explosions[i].m_SoundName[ExplosionDesc::kMaxNameLen] != '\0') return false;
  }
  return true;
}

PAYLOAD_KIND_DATA_DEFINE(TimeBombPayload, m_Bomb)

ReallyUnwantedPresentPayload::ReallyUnwantedPresentPayload() = default;
// Neither this nor the constructor above adds anything: the package starts with the block as
// TimeBombPayload's constructor fills it.
ReallyUnwantedPresentPayload::~ReallyUnwantedPresentPayload() = default;
