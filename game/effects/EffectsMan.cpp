/*
 * Hands out handles to a fixed pool of particle effects and carries out what callers ask of them,
 * partly at once and partly through a queue. Start, stop and spawn requests are copied into
 * commands, which the logical update runs in the order they arrived; creating, destroying,
 * following and discarding act on the logical block during the call. Destroying a handle only
 * marks it, and creation passes over marked handles until the next logical update has released
 * them. The stop-all request is the exception among the commands: the graphical update looks for
 * it in the queue. Follow targets are peeked for position, offset and rotation on each logical
 * update, through a trackable handle or an installed resolver.
 */
#include "game/effects/EffectsMan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "game/effects/BaseParticleEffect.h"
#include "game/effects/EffectsData.h"
#include "game/effects/EffectsLog.h"
#include "game/effects/TransientParticleEffect.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/Trackable.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"

static const QebClassInfo s_EffectsManInfo = {
    "EffectsMan", 0, sizeof(EffectsMan), &CLSID_EffectsMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass EffectsMan::c_class(&s_EffectsManInfo, &BaseEntity::c_class, &QebCreateTracked<EffectsMan>,
                                 kCategoryEntity, nullptr);

namespace EffectsManTags {
// The first character lands in the lowest byte, so 'P','o','s','2' gives 0x32736F50. The step
// through uint8_t keeps a negative char from sign-extending over the higher bytes.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}
// The three questions FollowPass puts to a followed object: Pos2 and Off2 are read back as two
// floats, Rot3 as three.
constexpr uint32_t kPos2 = FourCC('P', 'o', 's', '2');
constexpr uint32_t kOff2 = FourCC('O', 'f', 'f', '2');
constexpr uint32_t kRot3 = FourCC('R', 'o', 't', '3');
// The colour a command has until QueueSpawn overwrites it; start and stop commands keep it unused.
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace EffectsManTags

EffectsMan::EffectsMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("EffectsMan.cpp", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  // Marked handles lie in 0..255 and DestroyParticleEffect adds none twice, so this capacity is
  // enough and marking does not reallocate.
  m_MarkedList.reserve(kMaxEffects);
  // Only the two words are set here: the flag and the padding keep the
  // allocation fill until a follow writes the record, as peers expect.
  for (FollowInfo& info : m_Ld.m_FollowInfo) {
    info.m_Trackable[0] = -1;
    info.m_Trackable[1] = 0;
  }
  m_Ld.m_ParticleEffectCount = 0;
}

// The pointer is cleared only if it still names this object, so destroying an older manager leaves
// a newer one registered.
EffectsMan::~EffectsMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// -1 is what a failed CreateParticleEffect returns, so callers may pass it on and nothing is
// reported. Of the rest, 255 is the last handle accepted and 256 is reported.
bool EffectsMan::IsValidHandle(int32_t iHandle, bool bReport) {
  if (iHandle == -1) return false;
  if (iHandle < 0 || iHandle >= kMaxEffects) {
    if (bReport) QebAssertFailed("EffectsMan.cpp", __LINE__, "!\"Invalid Particle Handle\"");
    return false;
  }
  return true;
}

// Only the range is checked. A handle in range yields its pooled object even if no effect is
// initialised in it, and null before Initialize has filled the pool.
BaseParticleEffect* EffectsMan::Checked(int32_t iHandle, bool bReport) const {
  return IsValidHandle(iHandle, bReport) ? m_Effects[iHandle].Get() : nullptr;
}

// The same lookup without a report, for handles read back from lists and commands rather than
// passed in by a caller.
BaseParticleEffect* EffectsMan::GetEffect(int32_t iHandle) const {
  return iHandle >= 0 && iHandle < kMaxEffects ? m_Effects[iHandle].Get() : nullptr;
}

TransientParticleEffect* EffectsMan::GetTransient(int32_t iSlot) const {
  return iSlot >= 0 && iSlot < kMaxTransients ? m_Transients[iSlot].Get() : nullptr;
}

size_t EffectsMan::GetQueuedCount() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  return m_Queue.size();
}

size_t EffectsMan::GetMarkedCount() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  return m_MarkedList.size();
}

// Takes no lock, unlike the two counts above, so while other threads work on the pool the result
// is only a momentary figure.
int32_t EffectsMan::CountBusyTransients() const {
  int32_t n = 0;
  for (const auto& p : m_Transients) n += (p && p->IsBusy()) ? 1 : 0;
  return n;
}

// -- Queued operations ----------------------------------------------------------

std::unique_ptr<EffectsMan::EffectCommand> EffectsMan::MakeCommand(int32_t iKind, int32_t iHandle) {
  // The nothrow form turns a failed allocation into null, which the callers test; the request is
  // then dropped, or answered with a failure code by QueueSpawn.
  std::unique_ptr<EffectCommand> p(new (std::nothrow) EffectCommand);
  if (!p) return nullptr;
  p->m_DefinitionId = 0;
  p->m_Layer = 0;
  // The struct has no default initialisers, so every plain field is set here. Callers fill in only
  // x and y of the position, which leaves z at the 0 written here.
  for (int i = 0; i < 3; ++i) p->m_Position[i] = p->m_Rotation[i] = 0.0f;
  for (int i = 0; i < 4; ++i) p->m_Colour[i] = EffectsManTags::kWhite[i];
  p->m_Handle = iHandle;
  p->m_Kind = iKind;
  p->m_LetFinish = 0;
  p->m_Start = 1;
  return p;
}

// Takes ownership of the command. Appending at the back keeps the order of the calls, so a start
// followed by a stop of the same handle runs as start, then stop.
void EffectsMan::Queue(std::unique_ptr<EffectCommand> pCommand) {
  if (!pCommand) return;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  m_Queue.push_back(std::move(pCommand));
}

// The values are copied, so the caller's arrays need not outlive the call. The effect itself is
// untouched until RunCommands reaches the command.
void EffectsMan::StartParticleEffectRotated(int32_t iHandle, const float afPosition[2], const float afRotation[3],
                                            bool bStart) {
  if (!IsValidHandle(iHandle)) return;
  std::unique_ptr<EffectCommand> p = MakeCommand(kEffectCommand_Start, iHandle);
  if (!p) return;
  p->m_Position[0] = afPosition[0];
  p->m_Position[1] = afPosition[1];
  for (int i = 0; i < 3; ++i) p->m_Rotation[i] = afRotation[i];
  p->m_Start = bStart ? 1 : 0;
  Queue(std::move(p));
}

void EffectsMan::StartParticleEffectAt(int32_t iHandle, const float afPosition[2], bool bStart) {
  static const float kNoRotation[3] = {0.0f, 0.0f, 0.0f};
  StartParticleEffectRotated(iHandle, afPosition, kNoRotation, bStart);
}

// The queued start still carries position (0, 0) and no rotation, and RunCommands applies both; a
// position set directly between this call and the update is overwritten.
void EffectsMan::StartParticleEffect(int32_t iHandle, bool bStart) {
  static const float kOrigin[2] = {0.0f, 0.0f};
  StartParticleEffectAt(iHandle, kOrigin, bStart);
}

// The choice between finishing and stopping outright travels in the command. When it runs, the
// effect also leaves the follow list, in both cases.
void EffectsMan::StopParticleEffect(int32_t iHandle, bool bLetFinish) {
  if (!IsValidHandle(iHandle)) return;
  std::unique_ptr<EffectCommand> p = MakeCommand(kEffectCommand_Stop, iHandle);
  if (!p) return;
  p->m_LetFinish = bLetFinish ? 1 : 0;
  Queue(std::move(p));
}

// A result of 0 means queued, not spawned: the definition is looked up and a slot sought only when
// the command runs. A non-zero id takes precedence over the name, so an id of 0 means a lookup by
// name.
int32_t EffectsMan::QueueSpawn(const char* pszName, int32_t iId, int32_t iLayer, const float afPosition[2],
                               const float afColour[4]) {
  std::unique_ptr<EffectCommand> p = MakeCommand(kEffectCommand_SpawnTransient, -1);
  if (!p) return static_cast<int32_t>(0x80004005u);
  // Building a std::string from a null pointer is undefined, and SpawnTransientParticleById passes
  // null here.
  p->m_Name = pszName != nullptr ? pszName : "";
  p->m_DefinitionId = iId;
  p->m_Layer = iLayer;
  p->m_Position[0] = afPosition[0];
  p->m_Position[1] = afPosition[1];
  for (int i = 0; i < 4; ++i) p->m_Colour[i] = afColour[i];
  Queue(std::move(p));
  return 0;
}

int32_t EffectsMan::SpawnTransientParticle(const char* pszName, int32_t iLayer, const float afPosition[2],
                                           const float afColour[4]) {
  return QueueSpawn(pszName, 0, iLayer, afPosition, afColour);
}

int32_t EffectsMan::SpawnTransientParticleById(int32_t iId, int32_t iLayer, const float afPosition[2],
                                               const float afColour[4]) {
  return QueueSpawn(nullptr, iId, iLayer, afPosition, afColour);
}

// The command carries handle -1, so the purge in DestroyParticleEffect cannot match it.
// RunCommands passes over it; GraphicalUpdate acts on it.
void EffectsMan::StopAllTransientParticles() {
  std::unique_ptr<EffectCommand> p = MakeCommand(kEffectCommand_StopAllTransients, -1);
  if (!p) return;
  p->m_LetFinish = 1;
  Queue(std::move(p));
}

// -- Immediate operations ----------------------------------------------------------

int32_t EffectsMan::CreateParticleEffect(const char* pszName, int32_t iLayer, const float afColour[4]) {
  MarkLogicalDataWritten();
  if (pszName == nullptr || pszName[0] == '\0')
    QebAssertFailed("EffectsMan.cpp", __LINE__, "! (XString(pszName ).IsEmpty() )");
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // Searching upward from 0 makes the choice depend on the pool's state alone. With 0 and 1 in use
  // and 2 marked for release, the answer is 3.
  for (int32_t i = 0; i < kMaxEffects; ++i) {
    BaseParticleEffect* pEffect = m_Effects[i].Get();
    if (pEffect == nullptr) {
      QebAssertFailed("EffectsMan.cpp", __LINE__, "pParticle");
      continue;
    }
    if (pEffect->IsFlagSet(BaseParticleEffect::kFlag_Initialised) ||
        pEffect->IsFlagSet(BaseParticleEffect::kFlag_Restarted))
      continue;
    // A marked slot may already look unused, but ReleaseMarked has yet to stop its emitters and
    // release its graphics. Reusing it now would let that release hit the new effect.
    if (std::find(m_MarkedList.begin(), m_MarkedList.end(), i) != m_MarkedList.end()) continue;
    pEffect->Resume();
    // A failed Init ends the search; the remaining slots are not tried with the same name.
    if (!pEffect->Init(pszName, iLayer, afColour)) {
      QebAssertFailed("EffectsMan.cpp", __LINE__, "bOK");
      ++m_uRefused;
      return -1;
    }
    // Counted only after Init succeeds, to balance the decrement in DestroyParticleEffect.
    ++m_Ld.m_ParticleEffectCount;
    ++m_uCreated;
    return i;
  }
  ++m_uRefused;
  return -1;
}

void EffectsMan::DestroyParticleEffect(int32_t iHandle) {
  MarkLogicalDataWritten();
  BaseParticleEffect* pEffect = Checked(iHandle);
  if (pEffect == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // An effect that was not initialised was not counted either, so leaving here keeps the count
  // from falling for it.
  if (!pEffect->IsFlagSet(BaseParticleEffect::kFlag_Initialised)) return;
  pEffect->Suspend();
  pEffect->ResetForReuse();
  if (std::find(m_MarkedList.begin(), m_MarkedList.end(), iHandle) != m_MarkedList.end())
    QebAssertFailed("EffectsMan.cpp", __LINE__, "bAlreadyMarked == false");
  else
    m_MarkedList.push_back(iHandle);
  pEffect->StopLettingFinish();
  --m_Ld.m_ParticleEffectCount;
  // Without this the next owner of the handle would inherit the old target and be moved along with
  // it.
  Unfollow(iHandle);
  for (auto it = m_Queue.begin(); it != m_Queue.end(); ++it)
    if ((*it)->m_Handle == iHandle) {
      m_Queue.erase(it);
      break;
    }
  if (m_Ld.m_ParticleEffectCount < 0)
    QebAssertFailed("EffectsMan.cpp", __LINE__,
                    "(m_Ld.m_ParticleEffectCount>=0) && \"Too many particle effects have been destroyed compared "
                    "with how many have been created\"");
}

// Puts the handle on a timed list that DiscardPass works through. The delay runs from this call,
// not from the moment the effect stops: discarded at 12.0, it may go once the time is past 17.0,
// and if it is still active then, it goes on the first pass that finds it inactive.
void EffectsMan::DiscardParticleEffect(int32_t iHandle) {
  MarkLogicalDataWritten();
  if (iHandle == -1) return;
  if (iHandle < 0 || iHandle >= kMaxEffects) {
    QebAssertFailed("EffectsMan.cpp", __LINE__, "0 && \"Invalid Particle Handle\"");
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  if (m_Ld.m_DiscardCount >= kMaxEffects) {
    QebAssertFailed("EffectsMan.cpp", __LINE__, "0 && \"No space in discard list for particle handle\"");
    return;
  }
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  const float fNow = pTaskMan != nullptr ? pTaskMan->GetLogicalTime() : 0.0f;
  m_Ld.m_DiscardHandles[m_Ld.m_DiscardCount] = iHandle;
  m_Ld.m_DiscardTimes[m_Ld.m_DiscardCount] = fNow + kDiscardDelay;
  ++m_Ld.m_DiscardCount;
}

void EffectsMan::FollowTrackable(int32_t iHandle, int32_t iTrackable, int32_t iWord, bool bRotateOffset) {
  Follow(iHandle, kFollowSource_Trackable, iTrackable, iWord, bRotateOffset);
}

// The source is checked because it later indexes the resolver table. A negative index is refused
// because the resolver takes an unsigned value, in which -1 would become 0xFFFFFFFF.
void EffectsMan::FollowLogical(int32_t iHandle, FollowSource eSource, int32_t iIndex, int32_t iWord,
                               bool bRotateOffset) {
  if (eSource >= kNumFollowSources || iIndex < 0) {
    QebAssertFailed("EffectsMan.cpp", __LINE__, "0 && \"Invalid follow reference\"");
    return;
  }
  Follow(iHandle, eSource, iIndex, iWord, bRotateOffset);
}

// The table is static, so a resolver serves whichever manager exists and outlives it. While a
// source has none, effects following it stay where they are. An entry set for
// kFollowSource_Trackable is not consulted, as FollowPass resolves that source itself.
void EffectsMan::SetFollowResolver(FollowSource eSource, FollowResolver pfnResolver) {
  if (eSource < kNumFollowSources) c_apfnResolvers[eSource] = pfnResolver;
}

void EffectsMan::Follow(int32_t iHandle, uint8_t uSource, int32_t iFirst, int32_t iWord, bool bRotateOffset) {
  MarkLogicalDataWritten();
  BaseParticleEffect* pEffect = Checked(iHandle);
  if (pEffect == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  FollowInfo& info = m_Ld.m_FollowInfo[iHandle];
  info.m_Trackable[0] = iFirst;
  info.m_Trackable[1] = iWord;
  info.m_RotateOffset = bRotateOffset ? 1 : 0;
  info.m_Source = uSource;
  // The clamp keeps the loop and the append inside the 256 entries whatever the block holds. A
  // handle already listed only has its record replaced: it returns from the loop, so it is neither
  // listed nor tallied twice.
  const int32_t iCount = std::clamp(m_Ld.m_FollowCount, 0, kMaxEffects);
  for (int32_t i = 0; i < iCount; ++i)
    if (m_Ld.m_FollowList[i] == iHandle) return;
  if (iCount >= kMaxEffects) return;
  m_Ld.m_FollowList[iCount] = iHandle;
  m_Ld.m_FollowCount = iCount + 1;
  if (uSource == kFollowSource_Payload) ++m_uPayloadFollows;
  if (!pEffect->IsInSimulation()) pEffect->ClearFollowableFlag();
}

// The last entry fills the gap, so order is not kept: removing 4 from {4, 9, 7} leaves {7, 9, -1}
// with a count of 2. The record in m_FollowInfo stays, since the list alone decides what is
// followed. A handle not listed changes nothing on its effect.
void EffectsMan::Unfollow(int32_t iHandle) {
  MarkLogicalDataWritten();
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  const int32_t iCount = std::clamp(m_Ld.m_FollowCount, 0, kMaxEffects);
  int32_t iAt = -1;
  for (int32_t i = 0; i < iCount; ++i)
    if (m_Ld.m_FollowList[i] == iHandle) iAt = i;
  if (iAt < 0) return;
  m_Ld.m_FollowList[iAt] = m_Ld.m_FollowList[iCount - 1];
  m_Ld.m_FollowList[iCount - 1] = -1;
  m_Ld.m_FollowCount = iCount - 1;
  if (BaseParticleEffect* pEffect = GetEffect(iHandle)) pEffect->RequestAttachedClear();
}

// From here on the calls go straight to the pooled effect, with neither the queue nor the lock. A
// refused handle makes them do nothing.
void EffectsMan::AttachToMesh(int32_t iHandle, BaseEntity* pMesh, const char* pszLocator, float fDegrees, bool bFlip,
                              bool bHierarchical) {
  if (BaseParticleEffect* p = Checked(iHandle))
    p->AttachToMesh(pMesh, pszLocator, fDegrees, bFlip ? 1 : 0, bHierarchical ? 1 : 0);
}

void EffectsMan::DetachFromMesh(int32_t iHandle) {
  if (BaseParticleEffect* p = Checked(iHandle)) p->RequestDetach();
}

void EffectsMan::RefreshParentMesh(int32_t iHandle) {
  if (BaseParticleEffect* p = Checked(iHandle)) p->RefreshParentMesh();
}

void EffectsMan::SetPosition(int32_t iHandle, const float afPosition[3]) {
  if (BaseParticleEffect* p = Checked(iHandle)) p->SetPosition(afPosition);
}

void EffectsMan::SetPosition2D(int32_t iHandle, const float afPosition[2]) {
  const float afPoint[3] = {afPosition[0], afPosition[1], 0.0f};
  SetPosition(iHandle, afPoint);
}

void EffectsMan::SetRotation(int32_t iHandle, const float afRotation[3]) {
  if (BaseParticleEffect* p = Checked(iHandle)) p->SetRotation(afRotation);
}

void EffectsMan::SetTargetAlphaOverride(int32_t iHandle, float fAlpha) {
  if (BaseParticleEffect* p = Checked(iHandle)) p->SetTargetAlphaOverride(fAlpha);
}

void EffectsMan::ClearTargetAlphaOverride(int32_t iHandle) {
  if (BaseParticleEffect* p = Checked(iHandle)) p->ClearTargetAlphaOverride();
}

// Passes false, so a handle out of range is ignored without the report its neighbours make.
void EffectsMan::ExcludeFromSnapshot(int32_t iHandle) {
  if (BaseParticleEffect* p = Checked(iHandle, false)) p->ExcludeFromSnapshot();
}

void EffectsMan::SetEmittersEnabled(int32_t iHandle, bool bEnabled) {
  if (BaseParticleEffect* p = Checked(iHandle)) p->SetEmittersEnabled(bEnabled ? 1 : 0);
}

void EffectsMan::SetWindVector(int32_t iHandle, const float afWind[3]) {
  if (BaseParticleEffect* p = Checked(iHandle)) p->SetWindVector(afWind);
}

void EffectsMan::SetWindLimits(int32_t iHandle, float fStrength, float fMaxSideways) {
  if (BaseParticleEffect* p = Checked(iHandle)) p->SetWindLimits(fStrength, fMaxSideways);
}

int32_t EffectsMan::SetEmitterEdges(int32_t iHandle, int32_t iEdges) {
  BaseParticleEffect* p = Checked(iHandle);
  return p != nullptr ? p->SetEmitterEdges(iEdges) : -1;
}

void EffectsMan::ApplyWind(int32_t iHandle) {
  if (BaseParticleEffect* p = Checked(iHandle)) p->ApplyWind();
}

void EffectsMan::RestartEmission(int32_t iHandle) {
  if (BaseParticleEffect* p = Checked(iHandle)) p->RestartEmission();
}

// A refused handle answers false here and in the two queries below, just as an effect that does
// not meet the condition does.
bool EffectsMan::AreEmittersEnabled(int32_t iHandle) {
  const BaseParticleEffect* p = Checked(iHandle);
  return p != nullptr && p->AreEmittersEnabled();
}

bool EffectsMan::IsParticleEffectAlive(int32_t iHandle) {
  BaseParticleEffect* p = Checked(iHandle);
  return p != nullptr && p->IsAlive();
}

bool EffectsMan::HaveAllEmittersFilled(int32_t iHandle) {
  BaseParticleEffect* p = Checked(iHandle);
  return p != nullptr && p->HaveAllEmittersFilled();
}

// -- Whole pool ------------------------------------------------------------------

void EffectsMan::ReleaseAllGraphics() {
  for (auto& p : m_Effects)
    if (p) p->ReleaseGraphics();
}

// Acts during the call, where StopAllTransientParticles waits for the graphical update. Spawn
// commands already queued are left and can still start transients afterwards.
void EffectsMan::KillAllTransientParticles() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  for (auto& p : m_Transients)
    if (p) p->ReleaseEffect();
}

// -- Updates ---------------------------------------------------------------------

void EffectsMan::ReleaseMarked() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  for (const int32_t iHandle : m_MarkedList) {
    BaseParticleEffect* pEffect = GetEffect(iHandle);
    if (pEffect == nullptr) continue;
    pEffect->StopEmitters(true);
    if (pEffect->IsReleasePending()) pEffect->ReleaseGraphics();
  }
  // This is what frees the handles for CreateParticleEffect. It happens under the same lock as the
  // loop, so no thread can take a handle that is only half released.
  m_MarkedList.clear();
}

// The caller holds the lock. Only listed effects that are active are moved, and none while the
// manager is in simulation.
void EffectsMan::FollowPass() {
  const int32_t iCount = std::clamp(m_Ld.m_FollowCount, 0, kMaxEffects);
  for (int32_t i = 0; i < iCount; ++i) {
    if (IsInSimulation()) continue;
    const int32_t h = m_Ld.m_FollowList[i];
    if (h < 0 || h >= kMaxEffects) continue;
    BaseParticleEffect* pEffect = m_Effects[h].Get();
    if (pEffect == nullptr) {
      QebAssertFailed("EffectsMan.cpp", __LINE__, "pEffect != nullptr");
      continue;
    }
    if (!pEffect->IsFlagSet(BaseParticleEffect::kFlag_Active)) continue;
    const FollowInfo& info = m_Ld.m_FollowInfo[h];
    const uint32_t uWord = static_cast<uint32_t>(info.m_Trackable[1]);
    // A logical reference is looked up through its source; a trackable
    // handle directly.
    Trackable* pObject = nullptr;
    if (info.m_Source == kFollowSource_Trackable) {
      const uint32_t uTrackable = static_cast<uint32_t>(info.m_Trackable[0]);
      // The low 16 bits are checked against the table size before the whole handle is passed on.
      pObject = (uTrackable & 0xFFFFu) < Trackable::kMaxTrackables ? Trackable::GetByIndex(uTrackable) : nullptr;
    } else if (info.m_Source < kNumFollowSources && c_apfnResolvers[info.m_Source] != nullptr) {
      pObject = c_apfnResolvers[info.m_Source](static_cast<uint32_t>(info.m_Trackable[0]));
    }
    // An object that is gone, or no longer answers, leaves the effect where
    // it is.
    if (pObject == nullptr) continue;
    TrackableQuery query;
    float afPos[2] = {0.0f, 0.0f}, afOff[2] = {0.0f, 0.0f}, afRot[3] = {0.0f, 0.0f, 0.0f};
    // The position is required: without an answer the effect is left alone. Offset and rotation
    // are optional, and their zeros stand when the object does not answer.
    if (!query.PeekObject(pObject, uWord, EffectsManTags::kPos2)) continue;
    query.GetVector2(afPos[0], afPos[1]);
    if (query.PeekObject(pObject, uWord, EffectsManTags::kOff2)) query.GetVector2(afOff[0], afOff[1]);
    if (query.PeekObject(pObject, uWord, EffectsManTags::kRot3)) query.GetVector3(afRot[0], afRot[1], afRot[2]);
    float afPosition[3] = {afPos[0], afPos[1], 0.0f};
    if (afOff[0] != 0.0f || afOff[1] != 0.0f) {
      // The rotation reaches the effect only on this path, so with a zero offset, or without the
      // flag, the effect keeps the one it has.
      if (info.m_RotateOffset) {
        pEffect->SetRotation(afRot);
        float s = 0.0f, c = 1.0f;
        XMath::SinCos(afRot[2], &s, &c);
        // Turns the offset about z before adding it. With s = 1 and c = 0, offset (2, 0) at
        // position (10, 5) gives (10, 7); the unrotated branch would give (12, 5).
        afPosition[0] = c * afOff[0] - s * afOff[1] + afPos[0];
        afPosition[1] = c * afOff[1] + s * afOff[0] + afPos[1];
      } else {
        afPosition[0] = afPos[0] + afOff[0];
        afPosition[1] = afPos[1] + afOff[1];
      }
    }
    pEffect->SetPosition(afPosition);
  }
}

// Runs with the lock held. An entry goes only when its effect is inactive and its time has passed;
// a slot without an effect counts as inactive.
void EffectsMan::DiscardPass(float fTime) {
  int32_t i = 0;
  // The count is read again on each turn because the body shrinks it.
  while (i < std::clamp(m_Ld.m_DiscardCount, 0, kMaxEffects)) {
    const int32_t h = m_Ld.m_DiscardHandles[i];
    BaseParticleEffect* pEffect = GetEffect(h);
    const bool bActive = pEffect != nullptr && pEffect->IsFlagSet(BaseParticleEffect::kFlag_Active);
    if (!bActive && fTime > m_Ld.m_DiscardTimes[i]) {
      // This takes the lock a second time on the same thread, which is why the mutex is recursive.
      // ReleaseMarked has already run in this update, so the handle becomes free in the next one.
      DestroyParticleEffect(h);
      const int32_t iLast = m_Ld.m_DiscardCount - 1;
      // The last entry moves into the gap and i stays put, so the moved entry is examined too.
      // With three entries and the first expiring, entry 2 becomes entry 0 and the count drops to
      // 2.
      m_Ld.m_DiscardHandles[i] = m_Ld.m_DiscardHandles[iLast];
      m_Ld.m_DiscardTimes[i] = m_Ld.m_DiscardTimes[iLast];
      m_Ld.m_DiscardHandles[iLast] = -1;
      m_Ld.m_DiscardTimes[iLast] = 0.0f;
      --m_Ld.m_DiscardCount;
    } else {
      ++i;
    }
  }
}

// The caller holds the lock and empties the queue afterwards. Nothing called from this loop may
// add to or erase from m_Queue, since that would invalidate the iteration.
void EffectsMan::RunCommands() {
  for (const std::unique_ptr<EffectCommand>& p : m_Queue) {
    const EffectCommand& command = *p;
    switch (command.m_Kind) {
      case kEffectCommand_Start:
        if (BaseParticleEffect* pEffect = GetEffect(command.m_Handle)) {
          // Placed before Start, so that the effect does not begin at the position its slot had
          // before.
          pEffect->SetPosition(command.m_Position);
          pEffect->SetRotation(command.m_Rotation);
          pEffect->Start(command.m_Start != 0);
        }
        break;
      case kEffectCommand_Stop:
        if (BaseParticleEffect* pEffect = GetEffect(command.m_Handle)) {
          if (command.m_LetFinish)
            pEffect->StopLettingFinish();
          else
            pEffect->Stop();
          // Also done when the effect is left to finish: it then plays out where it is instead of
          // moving with its target.
          Unfollow(command.m_Handle);
        }
        break;
      case kEffectCommand_SpawnTransient: {
        // The command is not kept for later; it goes when the queue is cleared.
        if (IsInSimulation()) break;
        for (int32_t i = 0; i < kMaxTransients; ++i) {
          TransientParticleEffect* pTransient = m_Transients[i].Get();
          if (pTransient == nullptr) {
            QebAssertFailed("EffectsMan.cpp", __LINE__, "pEffect != NULL");
            continue;
          }
          // The first idle slot is taken. If all 128 are busy the loop runs out and the spawn is
          // dropped.
          if (pTransient->IsBusy()) continue;
          const bool bOK = command.m_DefinitionId != 0
                               ? pTransient->InitById(command.m_DefinitionId, command.m_Layer, command.m_Colour)
                               : pTransient->InitByName(command.m_Name.c_str(), command.m_Layer, command.m_Colour);
          if (bOK) {
            pTransient->SetPosition(command.m_Position);
            pTransient->Resume();
            pTransient->StartTiming();
          }
          // Leaves the slot loop whether or not the initialisation worked, so a definition that
          // fails is tried in one slot only.
          break;
        }
        break;
      }
      default:
        break;  // stop-all is the graphical update's
    }
  }
}

// The order matters: handles are released before anything can reuse them, and commands run after
// FollowPass, so an effect started here keeps its command's position until a later update moves
// it.
float EffectsMan::LogicUpdate(float fLogicalTime) {
  // Handles destroyed since the last update are released now, at a
  // tick-aligned point, and are free from here on.
  ReleaseMarked();
  {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    FollowPass();
  }
  BaseEntity::LogicUpdate(fLogicalTime);
  // The lock was let go for the base update. From here it is held through the clear, so a command
  // from another thread lands either before RunCommands or after the clear, not between them where
  // it would be lost.
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  DiscardPass(fLogicalTime);
  RunCommands();
  m_Queue.clear();
  return TaskMan::kLogicStep;
}

// Reads the queue without removing anything, so a waiting stop-all acts again on each graphical
// update until a logical update clears the queue.
float EffectsMan::GraphicalUpdate(float fGraphicalTime) {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  for (const std::unique_ptr<EffectCommand>& p : m_Queue)
    if (p->m_Kind == kEffectCommand_StopAllTransients)
      for (auto& pTransient : m_Transients)
        if (pTransient) pTransient->ReleaseEffect();
  // Transients that have ended by themselves give up their effect here and stay in the pool for
  // the next spawn.
  for (auto& pTransient : m_Transients)
    if (pTransient && !pTransient->IsBusy()) pTransient->ReleaseEffect();
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  return TaskMan::kLogicStep;
}

// -- Task object ------------------------------------------------------------------

void EffectsMan::Initialize() {
  MarkLogicalDataWritten();
  BaseEntity::Initialize();
  m_Ld.m_ParticleEffectCount = 0;
  // Setting the count to 0 is enough to empty the follow list, as its entries are read only up to
  // the count.
  m_Ld.m_FollowCount = 0;
  m_Ld.m_DiscardCount = 0;
  for (int32_t i = 0; i < kMaxEffects; ++i) {
    m_Ld.m_DiscardHandles[i] = -1;
    m_Ld.m_DiscardTimes[i] = 0.0f;
  }
  // The pools are made once; a second initialisation keeps them.
  if (m_Effects[0]) return;
  for (int32_t i = 0; i < kMaxEffects; ++i) {
    QebPtr<BaseParticleEffect> pEffect(
        static_cast<BaseParticleEffect*>(QebCreateTracked<BaseParticleEffect>()));
    pEffect->Initialize();
    TaskMan::LinkChild(this, pEffect.Get());
    // Pooled effects wait suspended until CreateParticleEffect resumes them. The transients below
    // are not suspended here.
    pEffect->Suspend();
    m_Effects[i] = pEffect;
  }
  for (int32_t i = 0; i < kMaxTransients; ++i) {
    QebPtr<TransientParticleEffect> pTransient(
        static_cast<TransientParticleEffect*>(QebCreateTracked<TransientParticleEffect>()));
    pTransient->Initialize();
    TaskMan::LinkChild(this, pTransient.Get());
    m_Transients[i] = pTransient;
  }
}

void EffectsMan::OnRemoved() {
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  m_Queue.clear();
  EffectsLog::Line("EffectsMan: the round made %u particle effects, %u of them following payloads; %u refused",
                   m_uCreated, m_uPayloadFollows, m_uRefused);
}

void EffectsMan::PostRestoreSnapshot() {
  BaseEntity::PostRestoreSnapshot();
  std::lock_guard<std::recursive_mutex> lock(m_Lock);
  // Transients have no entry in the logical block, so the restored state says nothing of those
  // still playing; they are asked to end.
  for (auto& p : m_Transients)
    if (p && p->IsBusy()) p->RequestKill();
  // Commands still waiting for the next update came from the state left
  // behind: the restored one carries on without them.
  m_Queue.clear();
}

// -- Logical data ---------------------------------------------------------------------

EFFECTS_DATA_DEFINE(EffectsMan, BaseEntity, m_Ld)

bool EffectsMan::IsBlockValid(const LogicalBlock& block) {
  // Both ends are included, so counts may reach 256 while handles stop at 255.
  auto InRange = [](int32_t i, int32_t iLow, int32_t iHigh) { return i >= iLow && i <= iHigh; };
  if (!InRange(block.m_ParticleEffectCount, 0, kMaxEffects) || !InRange(block.m_FollowCount, 0, kMaxEffects) ||
      !InRange(block.m_DiscardCount, 0, kMaxEffects))
    return false;
  // The counts were checked first because they bound these loops, and each handle is checked
  // before it indexes m_FollowInfo. Entries past the count are not looked at, so the -1 left there
  // by Unfollow does not make a block invalid.
  for (int32_t i = 0; i < block.m_FollowCount; ++i) {
    if (!InRange(block.m_FollowList[i], 0, kMaxEffects - 1)) return false;
    if (block.m_FollowInfo[block.m_FollowList[i]].m_Source >= kNumFollowSources) return false;
  }
  for (int32_t i = 0; i < block.m_DiscardCount; ++i)
    if (!InRange(block.m_DiscardHandles[i], 0, kMaxEffects - 1)) return false;
  return true;
}
