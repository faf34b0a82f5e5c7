/*
 * Runs a walking payload that punches what comes near. Drop copies the tuning and the launcher's
 * identity into m_Minion, LogicUpdate counts its two timers down, and PunchCheck runs whenever the
 * hit timer stands at zero. A check that lands restarts that timer and adds one hit; once the hits
 * exceed the limit, the next update takes the minion out of play. The block is saved and restored
 * in front of the animal's data, while the effect and sound names stay outside it.
 */
#include "game/equipment/MinionPayload.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/render/PostProcessor.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/CrateMan.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_MinionPayload = {
    0x97DD95BE, 0xD382, 0x81A4, {0x7B, 0x15, 0x94, 0xA3, 0x9B, 0x9A, 0xBF, 0xE1}};

static const QebClassInfo s_MinionPayloadInfo = {"MinionPayload", 0, sizeof(MinionPayload), &CLSID_MinionPayload,
                                                 &g_GameUnit,     0, 0, 0, nullptr, nullptr};
XEntityClass MinionPayload::c_class(&s_MinionPayloadInfo, &AnimalPayload::c_class, &QebCreateTracked<MinionPayload>,
                                    kCategoryEntity, nullptr);

namespace MinionPayloadLocal {
// Reports a failed check; the callers then carry on with a fallback value.
void Report(int iLine, const char* pszText) { QebAssertFailed("MinionPayload", iLine, pszText); }
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// The range test comes first because shifting by a negative count or by 32 and more is undefined.
// Type 8 is in kZarnSet (0x13C has bit 8 set), type 10 is not.
bool InSet(uint32_t uSet, int32_t iType) { return iType >= 0 && iType < 32 && (uSet & (1u << iType)) != 0; }
}  // namespace MinionPayloadLocal

MinionPayload::MinionPayload() {
  // Clears the padding as well, so the saved bytes do not depend on what the memory held before.
  std::memset(&m_Minion, 0, sizeof(m_Minion));
  // Zero could be a real id or team, so -1 stands for none.
  m_Minion.m_LauncherID = -1;
  m_Minion.m_LauncherTeam = -1;
  m_ExtraCollideSet = kMinionCollideSet;
}

MinionPayload::~MinionPayload() = default;

// Each concrete minion kind has to override this; reaching this body is reported and answers no
// equipment.
int32_t MinionPayload::GetEquipID() {
  MinionPayloadLocal::Report(__LINE__, "0");
  return kEquip_Nothing;
}

void MinionPayload::Drop(const PayloadDrop& drop) {
  AnimalPayload::Drop(drop);
  MinionBlock& m = m_Minion;
  GetUIntParam("HitDamage", m.m_HitDamage);
  GetUIntParam("HitLimit", m.m_HitLimit);
  GetNumberParam("HitDelay", m.m_HitDelay);
  // Clamped before use, because this value later restarts the hit timer and sets the launcher's
  // grace time below.
  if (m.m_HitDelay < 0.0f) {
    MinionPayloadLocal::Report(__LINE__, "HitDelay >= 0 (clamped to 0)");
    m.m_HitDelay = 0.0f;
  }
  bool bUseExplosion = false;
  GetBoolParam("UseExplosion", bUseExplosion);
  m.m_UseExplosion = bUseExplosion ? 1 : 0;
  const QebScript::Datum* pDatum = GetTweakDatum();
  QebScript::ToString(pDatum, "?RemoveEffect", m_RemoveEffect);
  QebScript::ToString(pDatum, "?RemoveSound", m_RemoveSound);
  QebScript::ToString(pDatum, "?PunchParticleName", m_PunchParticle);
  QebScript::ToString(pDatum, "?PunchImpactSound", m_PunchSound);
  XVector2f size{0.0f, 0.0f}, offset{0.0f, 0.0f};
  QebScript::ToVector(pDatum, "TargetSize", size);
  QebScript::ToVector(pDatum, "TargetOffset", offset);
  m.m_TargetSize[0] = size.x;
  m.m_TargetSize[1] = size.y;
  m.m_TargetOffset[0] = offset.x;
  // The data counts y upwards and legacy positions count it downwards: an offset of 10 in the data
  // is stored as -10, above the target.
  m.m_TargetOffset[1] = -offset.y;
  m.m_Hits = 0;
  m.m_LauncherID = drop.m_Launcher;
  m.m_LauncherTeam = -1;
  // A launcher that is gone or is not of a type in kZarnSet leaves the team at -1, which switches
  // off the teammate test in PunchCheck.
  if (m_pPhysicsMan != nullptr && drop.m_Launcher >= 0)
    if (PhysicsEntity* pLauncher = m_pPhysicsMan->PeekEntity(static_cast<uint32_t>(drop.m_Launcher)))
      if (MinionPayloadLocal::InSet(kZarnSet, pLauncher->getTaskType())) m.m_LauncherTeam = pLauncher->GetTeamIndex();
  // With a HitDelay of 2, the first update may already punch others, but the launcher is spared
  // for 2 seconds.
  m.m_HitTimer = 0.0f;
  m.m_LauncherGraceTimer = m.m_HitDelay;
}

void MinionPayload::Explode(const CollisionVec2&) { RemoveFromPlay(); }

void MinionPayload::RemoveFromPlay() {
  // Tested before the base call ends play, so the effect and sound come once, and a simulated
  // minion shows none.
  if (!IsInSimulation() && IsInPlay(false, false)) {
    const CollisionVec2 at = GetLegacyPosition();
    const float afAt[2] = {at.x, -at.y};
    if (EffectsMan* pEffects = EffectsMan::GetInstance(); pEffects != nullptr && !m_RemoveEffect.IsEmpty())
      pEffects->SpawnTransientParticle(m_RemoveEffect.c_str(), 3, afAt, MinionPayloadLocal::kWhite);
    if (!m_RemoveSound.IsEmpty()) SoundMan::PlaySoundAt(m_RemoveSound.c_str(), GetSoundPoint());
  }
  AnimalPayload::RemoveFromPlay();
}

float MinionPayload::LogicUpdate(float fLogicalTime) {
  AnimalPayload::LogicUpdate(fLogicalTime);
  DecrementTimer(m_Minion.m_HitTimer);
  DecrementTimer(m_Minion.m_LauncherGraceTimer);
  // Asked after the base update, which may itself have ended play.
  if (IsInPlay(false, false)) {
    // The test is strict: with a HitLimit of 3 the minion lands a fourth punch and leaves on the
    // following update.
    if (m_Minion.m_Hits > m_Minion.m_HitLimit)
      RemoveFromPlay();
    else if (m_Minion.m_HitTimer == 0.0f)
      PunchCheck();
  }
  return TaskMan::kLogicStep;
}

// Punches all eligible targets in reach in one go and answers their number, yet counts a single
// hit against HitLimit.
uint32_t MinionPayload::PunchCheck() {
  using MinionPayloadLocal::InSet;
  MinionBlock& m = m_Minion;
  if (m_pPhysicsMan == nullptr) return 0;
  const CollisionVec2 at = GetLegacyPosition();
  const int32_t iOwnID = GetCollisionID(0);
  uint32_t uPunched = 0;
  CollisionVec2 lastHit{0.0f, 0.0f};
  // The punchable entities in contact play are in the physics manager's
  // lists of their types: those (at most 8 lists of 128) within reach are
  // taken in the order of registration, as a walk of the whole table would
  // meet them, without touching the thousands of others.
  PhysicsEntity* apNear[8 * PhysicsMan::kTypeListCapacity];
  // The array has room for eight full lists, matching the eight bits of kPunchableSet; adding a
  // type to that set needs a larger array, or the surplus is dropped.
  uint32_t uNear = 0;
  for (int32_t iList = 0; iList < PhysicsMan::kNumTypeLists && iList < 32; ++iList) {
    if (!InSet(kPunchableSet, iList)) continue;
    const uint32_t uCount = m_pPhysicsMan->GetTypeListCount(iList);
    for (uint32_t s = 0; s < uCount && uNear < std::size(apNear); ++s) {
      PhysicsEntity* p = m_pPhysicsMan->GetTypeListEntity(iList, s);
      if (p == nullptr) continue;
      const CollisionVec2 c = p->GetLegacyPosition();
      // TargetSize is a half extent with its edge included: 40 reaches 40 units to either side, 80
      // across.
      if (std::fabs(c.x - at.x) <= m.m_TargetSize[0] && std::fabs(c.y - at.y) <= m.m_TargetSize[1]) apNear[uNear++] = p;
    }
  }
  // Punches can affect later targets, so the order must not depend on which type list an entity
  // came from.
  std::sort(apNear, apNear + uNear,
            [](PhysicsEntity* a, PhysicsEntity* b) { return a->GetCollisionID(0) < b->GetCollisionID(0); });
  for (uint32_t i = 0; i < uNear; ++i) {
    PhysicsEntity* p = apNear[i];
    // The sort has brought repeated entries of one entity together, so comparing with the previous
    // one is enough.
    if (i > 0 && p == apNear[i - 1]) continue;
    const int32_t iType = p->getTaskType();
    // Type and reach are tested again because an earlier punch in this loop may have changed or
    // moved this entity.
    if (!InSet(kPunchableSet, iType) || p->GetCollisionID(0) == iOwnID) continue;
    if (InSet(kZarnSet, iType) && m.m_LauncherTeam != -1 && p->GetTeamIndex() == m.m_LauncherTeam) continue;
    if (p->OwnsCollisionID(m.m_LauncherID) && m.m_LauncherGraceTimer > 0.0f) continue;
    const CollisionVec2 c = p->GetLegacyPosition();
    if (!(std::fabs(c.x - at.x) <= m.m_TargetSize[0] && std::fabs(c.y - at.y) <= m.m_TargetSize[1])) continue;
    // A collected crate is not a punch: it costs no hit and starts no delay. One that cannot be
    // collected is punched like the rest.
    if (iType == TaskType_Crate)
      if (CrateMan* pCrates = CrateMan::GetInstance())
        if (pCrates->TryCollectCrate(GetOwnerCreature(), p, true)) continue;
    if (m.m_UseExplosion != 0) {
      const float fFace = GetFacingSign();
      ExplosionDesc desc;
      // The horizontal offset is mirrored by the facing: an offset of 5 with a facing of -1 puts
      // the epicentre at c.x - 5.
      GetExplosionDesc(desc, {c.x + m.m_TargetOffset[0] * fFace, c.y + m.m_TargetOffset[1]});
      desc.SetSimulationID(GetSimulationID());
      p->ApplyExplosion(desc);
    } else {
      p->TakeDamage(static_cast<int32_t>(m.m_HitDamage), 0, GetSimulationID());
    }
    lastHit = {c.x, -c.y};
    ++uPunched;
  }
  // The hit timer is left at zero here, so the next update looks again at once.
  if (uPunched == 0) return 0;
  // However many targets were hit, one effect and one sound are played, at the last of them.
  if (!IsInSimulation()) {
    if (PostProcessor* pPost = PostProcessor::PeekInstance()) pPost->LoadExplosionEffects(GetPostProcessDatum());
    const float afAt[2] = {lastHit.x, lastHit.y};
    if (EffectsMan* pEffects = EffectsMan::GetInstance(); pEffects != nullptr && !m_PunchParticle.IsEmpty())
      pEffects->SpawnTransientParticle(m_PunchParticle.c_str(), 3, afAt, MinionPayloadLocal::kWhite);
    if (!m_PunchSound.IsEmpty()) SoundMan::PlaySoundAt(m_PunchSound.c_str(), XVector2f{lastHit.x, lastHit.y});
  }
  ++m.m_Hits;
  m.m_HitTimer = m.m_HitDelay;
  SetAnimState(kAnim_Attack);
  return uPunched;
}

// Checks a block before it is used: timers must lie from -1 to below 3600, ids and teams may be -1
// for none, and the animal's data behind it must pass too. The copy avoids reading through a
// pointer that may not be aligned.
bool MinionPayload::IsValidBlock(const uint8_t* pBlock) {
  MinionBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  const auto timer = [](float f) { return std::isfinite(f) && f >= -1.0f && f < 3600.0f; };
  for (const float f : {b.m_TargetSize[0], b.m_TargetSize[1], b.m_TargetOffset[0], b.m_TargetOffset[1]})
    if (!std::isfinite(f)) return false;
  return timer(b.m_HitDelay) && timer(b.m_HitTimer) && timer(b.m_LauncherGraceTimer) && b.m_LauncherID >= -1 &&
         b.m_LauncherTeam >= -1 && b.m_LauncherTeam < 6 && b.m_UseExplosion <= 1 &&
         AnimalPayload::IsValidChain(pBlock + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(MinionPayload, AnimalPayload, m_Minion)
FLOW_DATA_DEFINE_NAMES(MinionPayload, AnimalPayload, m_Minion)

uint32_t MinionPayload::RestoreData(const uint8_t* pIn) {
  if (!IsValidBlock(pIn)) {
    MinionPayloadLocal::Report(__LINE__, "0 && \"restored MinionPayload block refused\"");
    // Nothing is restored, the animal's part included, but the full size is answered so that the
    // caller can step over the data.
    return MinionPayload::GetDataSize();
  }
  FlowData::Restore(this, "MinionPayload", &m_Minion, pIn, kOwnDataSize);
  return kOwnDataSize + AnimalPayload::RestoreData(pIn + kOwnDataSize);
}
