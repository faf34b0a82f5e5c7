/*
 * Plays a particle effect as a set of emitters, split between a logic side and a graphics side.
 * Logic methods change the snapshot block m_Ld and mostly post bits in the atomic word m_Requests;
 * GraphicalUpdate takes those bits in a fixed order, creates, places, starts and stops the
 * emitters, and asks for their destruction once none is alive or pending. Init has to find the
 * effect's data before anything can be created, and the emitter arrays all share one index per
 * entry of that data. After a snapshot restore the emitters are rebuilt or kept by comparing the
 * restored definition id with the effect currently held.
 */
#include "game/effects/BaseParticleEffect.h"

#include <cstring>

#include "game/effects/EffectsData.h"
#include "game/effects/ParticleEmitterLibrary.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_BaseParticleEffectInfo = {"BaseParticleEffect", 0, sizeof(BaseParticleEffect),
                                                      &CLSID_BaseParticleEffect, &g_GameUnit, 0, 0, 0, nullptr,
                                                      nullptr};
XEntityClass BaseParticleEffect::c_class(&s_BaseParticleEffectInfo, &BaseEntity::c_class,
                                         &QebCreateTracked<BaseParticleEffect>, kCategoryEntity, nullptr);

// Answers whether a network game is running; in one a restore keeps the
// block so that the desync check sees the values from before it.
static bool BaseParticleEffectIsNetworkGame() { return TaskMan::IsNetworkGame(); }

// The flags are cleared here because Initialize tests one of them before it resets the block. A
// captured alpha of -1 means that none is known, which is why it isn't 0, a usable alpha.
BaseParticleEffect::BaseParticleEffect() {
  EnableDeferredSuspend();
  m_Ld.m_Flags = 0;
  ResetParentInfo();
  for (uint32_t i = 0; i < kMaxEmitters; ++i) {
    m_StartTime[i] = 0.0f;
    m_StartNow[i] = 0;
    m_Revive[i] = 0;
    m_CapturedAlpha[i] = -1.0f;
  }
}

BaseParticleEffect::~BaseParticleEffect() = default;

// Bits run from 0 to 31. The range is checked before the shift because shifting a 32-bit value by
// 32 or more is undefined in C++; such an index asserts and reads as not set.
bool BaseParticleEffect::IsFlagSet(uint32_t uBit) const {
  if (uBit >= 32) {
    QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "uIndex < sizeof(m_Flags) * 8");
    return false;
  }
  return (m_Ld.m_Flags & (1u << uBit)) != 0;
}

// Flag changes go through SetLogical, so callers that touch nothing but flags, such as Start and
// Stop, need no WatchLogical of their own. Bit 3, for example, ors in 8 and leaves the other bits
// alone.
void BaseParticleEffect::SetFlag(uint32_t uBit) { SetLogical(m_Ld.m_Flags, m_Ld.m_Flags | (1u << uBit)); }
void BaseParticleEffect::ClearFlag(uint32_t uBit) { SetLogical(m_Ld.m_Flags, m_Ld.m_Flags & ~(1u << uBit)); }

// A first handle word of -1 stands for no parent. The whole name field is zeroed, not just its
// first byte, so no remains of a longer earlier name stay in the block.
void BaseParticleEffect::ResetParentInfo() {
  const auto watch = WatchLogical(m_Ld);
  m_Ld.m_ParentInfo.m_ParentTrackableHandle[0] = -1;
  m_Ld.m_ParentInfo.m_ParentTrackableHandle[1] = 0;
  std::memset(m_Ld.m_ParentInfo.m_LocatorName, 0, sizeof(m_Ld.m_ParentInfo.m_LocatorName));
  m_Ld.m_ParentInfo.m_Angle = 0.0f;
  m_Ld.m_ParentInfo.m_Flip = 0;
}

// Puts the block back to its defaults and drops requests not yet handled, since they refer to the
// old state. The parent info is left as it is; Init and AttachToMesh reset that themselves. m_Name
// becomes a terminated string only in Init.
void BaseParticleEffect::ResetLogical() {
  const auto watch = WatchLogical(m_Ld);
  std::memset(m_Ld.m_Name, 0x43, sizeof(m_Ld.m_Name));
  m_Ld.m_Layer = kNoLayer;
  m_Ld.m_Fade = -1.0f;
  for (int i = 0; i < 3; ++i) m_Ld.m_Position[i] = m_Ld.m_Rotation[i] = 0.0f;
  for (float& f : m_Ld.m_Colour) f = 1.0f;
  // Indices 0, 4 and 8 are the diagonal of a 3 by 3 matrix, so this writes the identity.
  for (int i = 0; i < 9; ++i) m_Ld.m_Orientation[i] = (i % 4 == 0) ? 1.0f : 0.0f;
  m_Ld.m_Flags = kResetFlags;
  m_Ld.m_DefinitionId = 0;
  m_Ld.m_AlphaOverride = 1.0f;
  m_Ld.m_UseOverridePosition = 0;
  m_Requests.store(0);
}

// Dropping all the state bits also drops kGfx_StartRecorded, so a later GraphicalUpdate records a
// new start time once the logic side has run.
void BaseParticleEffect::ResetGraphicsState() {
  m_GraphicsState = 0;
  m_GraphicalStartTime = 0.0f;
}

// -- Logic side -------------------------------------------------------------------

bool BaseParticleEffect::Init(const char* pszName, int32_t iLayer, const float afColour[4]) {
  const auto watch = WatchLogical(m_Ld);
  // Takes effect only once: a later call on an initialised effect ignores its arguments and just
  // reports whether data is held. A failed lookup leaves the flag clear, so Init can be tried
  // again with another name.
  if (!IsFlagSet(kFlag_Initialised)) {
    const char* pszSafe = pszName != nullptr ? pszName : "";
    const size_t uLength = std::strlen(pszSafe);
    if (uLength >= sizeof(m_Ld.m_Name))
      QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "ZadStrlen( pszName ) < sizeof( m_Name )");
    // One byte is kept for the terminator: a name that is too long is cut to sizeof(m_Name) - 1
    // characters, and a null name counts as empty.
    const size_t uCopy = uLength < sizeof(m_Ld.m_Name) ? uLength : sizeof(m_Ld.m_Name) - 1;
    std::memcpy(m_Ld.m_Name, pszSafe, uCopy);
    m_Ld.m_Name[uCopy] = '\0';
    ResetParentInfo();
    for (int i = 0; i < 4; ++i) m_Ld.m_Colour[i] = afColour[i];
    m_Ld.m_Layer = iLayer;
    const ParticleMan* pParticles = ParticleMan::GetInstance();
    // The lookup uses the stored copy of the name, so a name that was cut is searched for in its
    // cut form.
    SetEffectData(pParticles != nullptr ? pParticles->FindEffect(m_Ld.m_Name) : nullptr);
    if (m_EffectData == nullptr) QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "m_EffectData");
    m_bReleasePending = 0;
    // Emitters aren't created here; the request leaves that to GraphicalUpdate. The hash goes into
    // the block because a pointer would mean nothing after a restore; PostRestoreSnapshot finds
    // the effect again by it.
    if (m_EffectData != nullptr) {
      m_Requests.fetch_or(kEffectRequest_CreateEmitters);
      SetFlag(kFlag_Initialised);
      m_Ld.m_DefinitionId = m_EffectData->m_Hash;
    }
  }
  return m_EffectData != nullptr;
}

// With bEmittersEnabled false the effect becomes active but gets no emitters: GraphicalUpdate then
// drops a create request without creating. SetEmittersEnabled with a non-zero value posts a new
// one.
void BaseParticleEffect::Start(bool bEmittersEnabled) {
  SetFlag(kFlag_Active);
  m_bEmittersEnabled = bEmittersEnabled ? 1 : 0;
  if (bEmittersEnabled) m_Requests.fetch_or(kEffectRequest_StartTiming);
}

// Emission ends when GraphicalUpdate handles the request. Without kEffectRequest_LetFinish the
// emitters are told not to keep their live particles.
void BaseParticleEffect::Stop() {
  m_Requests.fetch_or(kEffectRequest_Stop);
  ClearFlag(kFlag_Active);
}

// Any fade is cancelled first, then both bits are posted in one atomic step, so the graphics side
// can't see the stop without the permission to finish.
void BaseParticleEffect::StopLettingFinish() {
  const auto watch = WatchLogical(m_Ld);
  m_Ld.m_Fade = -1.0f;
  ClearFlag(kFlag_Fading);
  m_Requests.fetch_or(kEffectRequest_Stop | kEffectRequest_LetFinish);
  ClearFlag(kFlag_Active);
}

// The old emitters go at once, while the new ones wait for the next GraphicalUpdate. With bStart
// false, the active flag and the enabled state stay as they were, so an effect that was running
// resumes with fresh emitters.
void BaseParticleEffect::Restart(bool bStart) {
  const auto watch = WatchLogical(m_Ld);
  if (!IsFlagSet(kFlag_Initialised))
    QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "m_Ld.m_Flags.IsSet(kFlag_Initialised)");
  DestroyEmitters(true, true);
  m_Requests.fetch_or(kEffectRequest_CreateEmitters);
  SetFlag(kFlag_Restarted);
  if (bStart) {
    SetFlag(kFlag_Active);
    m_bEmittersEnabled = 1;
    m_Requests.fetch_or(kEffectRequest_StartTiming);
  }
}

// Only marks the graphics as due for release. The effect data and emitters stay until
// ReleaseGraphics drops them, which also clears the mark, as Init does.
void BaseParticleEffect::ResetForReuse() {
  ResetLogical();
  ResetGraphicsState();
  m_bReleasePending = 1;
}

void BaseParticleEffect::SetPosition(const float afPosition[3]) {
  const auto watch = WatchLogical(m_Ld);
  for (int i = 0; i < 3; ++i) m_Ld.m_Position[i] = afPosition[i];
}

void BaseParticleEffect::SetRotation(const float afRotation[3]) {
  const auto watch = WatchLogical(m_Ld);
  for (int i = 0; i < 3; ++i) m_Ld.m_Rotation[i] = afRotation[i];
}

// This position lies outside m_Ld, so it needs no WatchLogical. UpdateTransform uses it in place
// of m_Ld.m_Position only while m_UseOverridePosition is set.
void BaseParticleEffect::SetOverridePosition(const float afPosition[3]) {
  for (int i = 0; i < 3; ++i) m_OverridePosition[i] = afPosition[i];
}

void BaseParticleEffect::AttachToMesh(BaseEntity* pMesh, const char* pszLocator, float fDegrees, uint8_t uFlip,
                                      uint8_t uHierarchical) {
  const auto watch = WatchLogical(m_Ld);
  if (pMesh == nullptr) QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "MeshToAttachTo");
  if (pszLocator == nullptr) QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "LocatorName");
  if (pMesh == nullptr || pszLocator == nullptr) return;
  // Everything is cleared before the new values go in, so a shorter locator name leaves no tail of
  // the previous one.
  ResetParentInfo();
  ParentInfo& parent = m_Ld.m_ParentInfo;
  // The parent is kept as a handle, not a pointer, so it can live in the snapshot block;
  // FindParent resolves it at each use.
  parent.m_ParentTrackableHandle[0] = static_cast<int32_t>(pMesh->GetHandle());
  parent.m_ParentTrackableHandle[1] = 0;
  if (parent.m_ParentTrackableHandle[0] == -1)
    QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "parentInfo.m_ParentTrackableHandle.IsValid()");
  // Degrees come in and radians are stored: 90 becomes about 1.5708.
  parent.m_Angle = fDegrees * 3.1415927f / 180.0f;
  // A name of 64 characters or more is cut to 63 so that the field always
  // holds a terminated string.
  const size_t uLength = std::strlen(pszLocator);
  const size_t uCopy = uLength < sizeof(parent.m_LocatorName) ? uLength : sizeof(parent.m_LocatorName) - 1;
  std::memcpy(parent.m_LocatorName, pszLocator, uCopy);
  parent.m_LocatorName[uCopy] = '\0';
  parent.m_Flip = uFlip;
  // The request drives the graphics side now; the flag records the kind of attachment in the
  // block, so that PostRestoreSnapshot can post the matching request again.
  if (uHierarchical != 0) {
    m_Requests.fetch_or(kEffectRequest_AttachHierarchical);
    SetFlag(kFlag_AttachHierarchical);
  } else {
    m_Requests.fetch_or(kEffectRequest_Attach);
    ClearFlag(kFlag_AttachHierarchical);
  }
}

// The low 16 bits of the handle are the index, checked against the table size before the lookup.
// The result is null for an index out of range and for a trackable that isn't a BaseEntity, so
// callers have to test it.
BaseEntity* BaseParticleEffect::FindParent() {
  const uint32_t uHandle = static_cast<uint32_t>(m_Ld.m_ParentInfo.m_ParentTrackableHandle[0]);
  if ((uHandle & 0xFFFFu) >= Trackable::kMaxTrackables) return nullptr;
  return dynamic_cast<BaseEntity*>(Trackable::GetByIndex(uHandle));
}

void BaseParticleEffect::RefreshParentMesh() {
  if (!HasParent()) return;
  // The mesh looks its locators up again when it is asked for one; nothing
  // is cached here.
  if (FindParent() == nullptr) QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "pBaseMesh");
}

// Disabling destroys the emitters at once, whereas enabling only posts a request. The new value is
// stored first because GraphicalUpdate reads it when it handles that request.
void BaseParticleEffect::SetEmittersEnabled(uint8_t uEnabled) {
  m_bEmittersEnabled = uEnabled;
  if (uEnabled == 0)
    DestroyEmitters(true, true);
  else
    m_Requests.fetch_or(kEffectRequest_CreateEmitters);
}

void BaseParticleEffect::SetTargetAlphaOverride(float fAlpha) {
  const auto watch = WatchLogical(m_Ld);
  m_Ld.m_AlphaOverride = fAlpha;
  SetFlag(kFlag_AlphaOverride);
}

void BaseParticleEffect::ClearTargetAlphaOverride() { ClearFlag(kFlag_AlphaOverride); }

void BaseParticleEffect::SetWindVector(const float afWind[3]) {
  for (auto& pEmitter : m_pEmitterList)
    if (pEmitter) pEmitter->SetWindVector(afWind);
}

void BaseParticleEffect::SetWindLimits(float fStrength, float fMaxSideways) {
  for (auto& pEmitter : m_pEmitterList)
    if (pEmitter) pEmitter->SetWindLimits(fStrength, fMaxSideways);
}

// Returns 0 if at least one emitter took the edges and -1 if there was none to take them, for
// instance before the create request has been handled.
int32_t BaseParticleEffect::SetEmitterEdges(int32_t iEdges) {
  bool bAny = false;
  for (auto& pEmitter : m_pEmitterList)
    if (pEmitter) {
      pEmitter->SetEdges(iEdges);
      bAny = true;
    }
  return bAny ? 0 : -1;
}

void BaseParticleEffect::ApplyWind() {
  for (auto& pEmitter : m_pEmitterList)
    if (pEmitter) pEmitter->ApplyWind();
}

bool BaseParticleEffect::IsAlive() {
  if (m_EffectData == nullptr) return false;
  for (uint32_t n = 0; n < m_EffectData->m_EntryCount && n < kMaxEmitters; ++n)
    if (m_pEmitterList[n] && m_pEmitterList[n]->IsAlive()) return true;
  return false;
}

// Empty slots and emitters whose GetFilled gives no answer don't count against the result. An
// effect with data but no emitters therefore answers true, and one without data false.
bool BaseParticleEffect::HaveAllEmittersFilled() {
  if (m_EffectData == nullptr) return false;
  bool bAll = true;
  for (auto& pEmitter : m_pEmitterList) {
    bool bFilled = false;
    if (pEmitter && pEmitter->GetFilled(&bFilled)) bAll = bAll && bFilled;
  }
  return bAll;
}

// -- Graphics side ------------------------------------------------------------------

void BaseParticleEffect::StopEmitters(bool bKeepLive) {
  for (auto& pEmitter : m_pEmitterList)
    if (pEmitter) pEmitter->SetEmission(false, bKeepLive);
}

void BaseParticleEffect::DestroyEmitters(bool bKill, bool bAll) {
  // Without bAll only the slots of the current effect's entries are covered: two entries mean
  // slots 0 and 1, and no effect data means none. Use bAll when the emitters may come from a
  // different effect than the one now held.
  const uint32_t uEnd = bAll ? kMaxEmitters : (m_EffectData != nullptr ? m_EffectData->m_EntryCount : 0u);
  for (uint32_t n = 0; n < uEnd && n < kMaxEmitters; ++n) {
    if (!m_pEmitterList[n]) continue;
    // Killing marks the emitter as finished, otherwise its life span is ended. Either must come
    // before the reset, which gives up this object's hold on it.
    if (bKill)
      m_pEmitterList[n]->MarkFinished();
    else
      m_pEmitterList[n]->EndLifeSpan();
    m_pEmitterList[n].reset();
    // The per-slot timing goes with the emitter, so that a new one in the same slot doesn't
    // inherit a start time or a pending revive.
    m_StartNow[n] = 0;
    m_Revive[n] = 0;
    m_StartTime[n] = 0.0f;
    m_CapturedAlpha[n] = -1.0f;
  }
}

// Gives up the emitters without ending them first, so ReleaseGraphics calls StopEmitters and
// DestroyEmitters before it. With the data gone and the requests cleared, IsReadyToSuspend can
// answer true.
void BaseParticleEffect::ReleaseEmitters() {
  for (uint32_t n = 0; n < kMaxEmitters; ++n) {
    m_pEmitterList[n].reset();
    m_StartNow[n] = 0;
    m_Revive[n] = 0;
    m_StartTime[n] = 0.0f;
    m_CapturedAlpha[n] = -1.0f;
  }
  SetEffectData(nullptr);
  m_Requests.store(0);
  m_bHasLogicalData = 1;
  MarkLogicalDataWritten();
}

// Pointer and serial have to change together, because PostRestoreSnapshot tells effects apart by
// serial. Serial 0 stands for no effect.
void BaseParticleEffect::SetEffectData(const ParticleMan::Effect* pEffect) {
  m_EffectData = pEffect;
  m_EffectSerial = pEffect != nullptr ? pEffect->m_Serial : 0u;
}

void BaseParticleEffect::CreateEmitters() {
  if (m_EffectData == nullptr) {
    QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "GetEffectData()");
    return;
  }
  ParticleEmitterLibrary& library = ParticleEmitterLibrary::Get();
  // Without a particle library there is nothing to create (said once at
  // start-up).
  if (library.GetLeastFormNote() != nullptr) return;
  const ParticleMan* pParticles = ParticleMan::GetInstance();
  // The first entry that can't be created ends the loop; emitters made for earlier entries stay in
  // their slots, and users of the list skip the empty ones.
  for (uint32_t i = 0; i < m_EffectData->m_EntryCount && i < kMaxEmitters; ++i) {
    const uint32_t uDefinition = m_EffectData->m_Entries[i].m_Definition;
    if (pParticles == nullptr || pParticles->GetEmitterDefinition(uDefinition) == nullptr) {
      QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "partEmitter");
      return;
    }
    m_pEmitterList[i] = library.CreateEmitter(uDefinition, m_Ld.m_Layer);
    if (!m_pEmitterList[i]) {
      QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "!\"Failed to create an emitter.\"");
      return;
    }
    // New emitters start with emission off. StartEmitterTiming and the pending checks in
    // GraphicalUpdate decide when each is switched on.
    m_pEmitterList[i]->SetEmission(false, false);
    m_pEmitterList[i]->SetColour(m_Ld.m_Colour);
  }
}

void BaseParticleEffect::StartEmitterTiming() {
  // The request is cleared here and not in GraphicalUpdate because PostRestoreSnapshot also calls
  // this directly.
  m_Requests.fetch_and(~kEffectRequest_StartTiming);
  if (m_EffectData == nullptr) return;
  if (m_EffectData->m_EntryCount == 0)
    QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "GetEffectData()->m_NumEmitters>0");
  for (uint32_t n = 0; n < m_EffectData->m_EntryCount && n < kMaxEmitters; ++n) {
    if (!m_pEmitterList[n]) {
      m_StartTime[n] = 0.0f;
      continue;
    }
    // An emitter that is no longer listed is marked for RestartEmitter, which GraphicalUpdate
    // calls before it switches emission on.
    if (!m_pEmitterList[n]->IsListed()) m_Revive[n] = 1;
    // Delays are kept in milliseconds; the graphical clock counts seconds.
    const float fDelay = static_cast<float>(static_cast<uint32_t>(m_EffectData->m_Entries[n].m_DelayMs)) / 1000.0f;
    // With a start recorded at 2.0 seconds and a delay of 250 ms the emitter is due at 2.25.
    const float fStart = m_GraphicalStartTime + fDelay;
    // The smallest positive time keeps an emitter due at time 0 pending.
    m_StartTime[n] = fStart > 0.0f ? fStart : 1.0e-30f;
  }
}

// Works out one position and rotation for all emitters, from the parent's locator, the pose frozen
// at detaching, or the block's own values. Attach and detach requests are handled after that, so a
// detach can freeze the pose of this very frame.
void BaseParticleEffect::UpdateTransform() {
  if (m_EffectData == nullptr) {
    QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "m_EffectData");
    return;
  }
  float afPosition[3], afRotation[3];
  for (int i = 0; i < 3; ++i) {
    afPosition[i] = m_Ld.m_UseOverridePosition ? m_OverridePosition[i] : m_Ld.m_Position[i];
    afRotation[i] = m_Ld.m_Rotation[i];
  }
  BaseEntity* pParent = nullptr;
  if (HasParent()) {
    pParent = FindParent();
    if (pParent == nullptr) QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "pTrackable");
  }
  const bool bHierarchical = IsFlagSet(kFlag_AttachHierarchical);
  if ((m_GraphicsState & kGfx_Attached) && !bHierarchical) {
    if (pParent == nullptr) {
      QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "pParentMesh");
      return;
    }
    float afLocator[3], afAxisAngle[4];
    // Without a locator pose the emitters keep their last transform. Returning here also leaves a
    // pending detach request set, so it is tried again next frame.
    if (c_pfnLocatorQuery == nullptr ||
        !c_pfnLocatorQuery(pParent, m_Ld.m_ParentInfo.m_LocatorName, afLocator, afAxisAngle))
      return;
    // The z part of the axis times the angle gives a signed turn about z. For a z of -1 and an
    // angle of 0.5 it is -0.5; with m_Angle 0 the rotation becomes about 1.07, or about 2.07 when
    // flipped.
    const float fTurn = afAxisAngle[2] * afAxisAngle[3];
    for (int i = 0; i < 3; ++i) afPosition[i] = afLocator[i];
    afRotation[2] = m_Ld.m_ParentInfo.m_Angle + 1.5707964f + (m_Ld.m_ParentInfo.m_Flip ? -fTurn : fTurn);
  } else if (m_GraphicsState & kGfx_Detached) {
    for (int i = 0; i < 3; ++i) {
      afPosition[i] = m_DetachPosition[i];
      afRotation[i] = m_DetachRotation[i];
    }
  }
  if (m_GraphicsState & kGfx_AttachRequest) {
    m_GraphicsState = static_cast<uint8_t>((m_GraphicsState | kGfx_Attached) & ~(kGfx_AttachRequest | kGfx_Detached));
    if (bHierarchical && pParent == nullptr) {
      QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "pParentMesh");
      return;
    }
  } else if (m_GraphicsState & kGfx_DetachRequest) {
    m_GraphicsState = static_cast<uint8_t>((m_GraphicsState | kGfx_Detached) & ~(kGfx_Attached | kGfx_DetachRequest));
    // Later frames take the kGfx_Detached branch above and read these values back, so the effect
    // stays where it was let go even if the parent moves on or disappears.
    for (int i = 0; i < 3; ++i) {
      m_DetachPosition[i] = afPosition[i];
      m_DetachRotation[i] = afRotation[i];
    }
    if (bHierarchical && pParent == nullptr) {
      QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "pParentMesh");
      return;
    }
  }
  // While a hierarchical attachment holds, the computed pose isn't passed to the emitters.
  if (bHierarchical && (m_GraphicsState & kGfx_Attached)) return;
  for (auto& pEmitter : m_pEmitterList)
    if (pEmitter) pEmitter->SetTransform(afPosition, afRotation);
}

void BaseParticleEffect::UpdateAlphaOverride() {
  if (m_EffectData == nullptr) {
    QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "m_EffectData");
    return;
  }
  // The emitters' own target alphas are read before any override is written, as afterwards the
  // reading would return the override. An emitter that reports none keeps -1 and is skipped below.
  if (!(m_GraphicsState & kGfx_AlphaCaptured)) {
    for (uint32_t n = 0; n < kMaxEmitters; ++n) {
      float fAlpha = -1.0f;
      if (m_pEmitterList[n] && !m_pEmitterList[n]->GetTargetAlpha(&fAlpha)) fAlpha = -1.0f;
      if (m_pEmitterList[n]) m_CapturedAlpha[n] = fAlpha;
    }
    m_GraphicsState |= kGfx_AlphaCaptured;
  }
  if (!IsFlagSet(kFlag_AlphaOverride)) return;
  for (uint32_t n = 0; n < kMaxEmitters; ++n)
    if (m_pEmitterList[n] && m_CapturedAlpha[n] >= 0.0f) m_pEmitterList[n]->SetTargetAlpha(m_Ld.m_AlphaOverride);
}

// The order of the steps matters: stop and destroy come before create, create before timing, and
// timing before the check for due emitters, so a create request can lead to a started emitter
// within one frame.
float BaseParticleEffect::GraphicalUpdate(float fTime) {
  if (IsFlagSet(kFlag_LogicUpdated) && !(m_GraphicsState & kGfx_StartRecorded)) {
    m_GraphicalStartTime = fTime;
    m_GraphicsState |= kGfx_StartRecorded;
  }
  // Each request is taken off the word as it is handled, so that one the
  // logic side posts meanwhile waits for the next frame.
  auto Take = [this](uint32_t uBit) { return (m_Requests.fetch_and(~uBit) & uBit) != 0; };
  if (Take(kEffectRequest_AttachedClear)) m_GraphicsState &= static_cast<uint8_t>(~kGfx_Attached);
  if (Take(kEffectRequest_Detach)) m_GraphicsState |= kGfx_DetachRequest;
  if (Take(kEffectRequest_Attach)) m_GraphicsState |= kGfx_Attached;
  if (Take(kEffectRequest_AttachHierarchical)) m_GraphicsState |= kGfx_AttachRequest;
  if (m_Requests.load() & kEffectRequest_Stop) {
    m_GraphicsState &= static_cast<uint8_t>(~kGfx_Attached);
    // LetFinish only qualifies a stop, so it is read before both bits are cleared together.
    const bool bKeepLive = (m_Requests.load() & kEffectRequest_LetFinish) != 0;
    StopEmitters(bKeepLive);
    m_Requests.fetch_and(~(kEffectRequest_Stop | kEffectRequest_LetFinish));
  }
  if (Take(kEffectRequest_DestroyEmitters)) DestroyEmitters(true, true);
  // Without effect data the request stays posted. Old emitters are stopped and destroyed first, so
  // that a rebuild never leaves two sets running.
  if ((m_Requests.load() & kEffectRequest_CreateEmitters) && m_EffectData != nullptr) {
    StopEmitters(false);
    DestroyEmitters(true, true);
    if (m_bEmittersEnabled) {
      CreateEmitters();
      m_Requests.fetch_or(kEffectRequest_StartTiming);
    }
    m_Requests.fetch_and(~kEffectRequest_CreateEmitters);
  }
  if (m_Requests.load() & kEffectRequest_StartTiming) StartEmitterTiming();
  const bool bActive = IsFlagSet(kFlag_Active);
  if (!(m_Requests.load() & kEffectRequest_CreateEmitters) && bActive && m_EffectData != nullptr) {
    uint32_t uPresent = 0, uPending = 0;
    for (uint32_t n = 0; n < m_EffectData->m_EntryCount && n < kMaxEmitters; ++n) {
      if (!m_pEmitterList[n]) continue;
      ++uPresent;
      // A due emitter moves from m_StartTime to m_StartNow and still counts as pending, because it
      // isn't alive until the loop below switches it on. Without that count, an effect whose
      // emitters are all delayed would be destroyed before it began.
      if (m_StartTime[n] > 0.0f) {
        ++uPending;
        if (fTime >= m_StartTime[n]) {
          m_StartNow[n] = 1;
          m_StartTime[n] = 0.0f;
        }
      } else if (m_StartNow[n]) {
        ++uPending;
      }
    }
    // The destroy request was already checked earlier in this call, so one posted here takes
    // effect on the next frame.
    if (uPending == 0 && uPresent != 0 && !IsAlive()) m_Requests.fetch_or(kEffectRequest_DestroyEmitters);
  }
  if (m_EffectData != nullptr && bActive) {
    // Transform and alpha are updated before emission is switched on below, so that an emitter
    // doesn't begin with a stale pose.
    UpdateTransform();
    UpdateAlphaOverride();
    ParticleEmitterLibrary& library = ParticleEmitterLibrary::Get();
    for (uint32_t n = 0; n < kMaxEmitters; ++n) {
      if (!m_pEmitterList[n]) continue;
      if (m_Revive[n]) {
        library.RestartEmitter(m_pEmitterList[n].get());
        m_Revive[n] = 0;
      }
      if (m_StartNow[n]) {
        m_StartNow[n] = 0;
        m_pEmitterList[n]->SetEmission(true, true);
      }
    }
  }
  TaskObject::GraphicalUpdate(fTime);
  return 0.0f;
}

void BaseParticleEffect::ReleaseGraphics() {
  // ReleaseEmitters comes last because it drops the effect data and clears the request word,
  // including whatever was still posted.
  StopEmitters(false);
  DestroyEmitters(true, true);
  ResetGraphicsState();
  ReleaseEmitters();
  m_bReleasePending = 0;
  BaseEntity::ReleaseGraphics();
}

// -- Task object ------------------------------------------------------------------

void BaseParticleEffect::Initialize() {
  const auto watch = WatchLogical(m_Ld);
  if (IsFlagSet(kFlag_DoubleInit))
    QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "!m_Ld.m_Flags.IsSet(kFlag_DoubleInit)");
  // ReleaseEmitters follows the reset so that a reused object starts with no emitters, no effect
  // data and no requests; Init then supplies the effect.
  ResetLogical();
  for (uint32_t n = 0; n < kMaxEmitters; ++n) m_StartNow[n] = m_Revive[n] = 0;
  ReleaseEmitters();
}

// One update is enough: it sets the flag that GraphicalUpdate waits for before recording the start
// time, then asks to be suspended.
float BaseParticleEffect::LogicUpdate(float) {
  SetFlag(kFlag_LogicUpdated);
  Suspend();
  return TaskMan::kLogicStep;
}

// Ready only once every request has been handled and the effect data dropped, as ReleaseEmitters
// does. Until then the graphics side still has work to do.
bool BaseParticleEffect::IsReadyToSuspend() {
  return m_Requests.load() == 0 && m_EffectData == nullptr && !IsAlive();
}

void BaseParticleEffect::PreRestoreSnapshot() {
  BaseEntity::PreRestoreSnapshot();
  // Requests posted before the restore belong to the state being replaced; PostRestoreSnapshot
  // posts those that suit the restored block.
  m_Requests.store(0);
  m_bReleasePending = 0;
  m_bHasLogicalData = 1;
  MarkLogicalDataWritten();
  if (!BaseParticleEffectIsNetworkGame()) ResetLogical();
  ResetGraphicsState();
}

void BaseParticleEffect::PostRestoreSnapshot() {
  const auto watch = WatchLogical(m_Ld);
  LogicalBlock copy;
  // The block is copied byte for byte, padding included, so that the memcmp at the end compares
  // like with like.
  std::memcpy(&copy, &m_Ld, sizeof(copy));
  m_Requests.store(0);
  if (GetFlags() & kSuspended) {
    Resume();
    Suspend();
  }
  if (IsFlagSet(kFlag_Initialised)) {
    const ParticleMan* pParticles = ParticleMan::GetInstance();
    const ParticleMan::Effect* pFound =
        pParticles != nullptr ? pParticles->FindEffectByHash(m_Ld.m_DefinitionId) : nullptr;
    bool bChanged = false;
    // By serial, not by address: the record held may belong to a catalogue
    // freed since, and a new record can sit at its address.
    if ((pFound != nullptr ? pFound->m_Serial : 0u) != m_EffectSerial) {
      ClearFlag(kFlag_Restarted);
      m_Requests.fetch_or(kEffectRequest_DestroyEmitters);
      SetEffectData(pFound);
      bChanged = true;
    }
    if (m_EffectData == nullptr) QebAssertFailed("BaseParticleEffect.cpp", __LINE__, "m_EffectData");
    if (m_EffectData != nullptr) {
      // If the same effect is still alive its emitters are kept and a stop is posted; otherwise
      // they are rebuilt.
      if (IsAlive() && !bChanged)
        m_Requests.fetch_or(kEffectRequest_Stop);
      else
        m_Requests.fetch_or(kEffectRequest_CreateEmitters);
      if (IsFlagSet(kFlag_Active) && m_bEmittersEnabled) {
        StartEmitterTiming();
        // An active effect withdraws the stop posted just above, so live emitters of an unchanged
        // effect carry on through the restore with their timing set again.
        m_Requests.fetch_and(~kEffectRequest_Stop);
      }
      // The attach request was lost when the word was cleared and the graphics state was reset, so
      // it is posted again, with the flag in the block choosing its kind.
      if (HasParent())
        m_Requests.fetch_or(IsFlagSet(kFlag_AttachHierarchical) ? kEffectRequest_AttachHierarchical
                                                               : kEffectRequest_Attach);
    }
  } else {
    m_Requests.fetch_or(kEffectRequest_DestroyEmitters);
  }
  if (std::memcmp(&copy, &m_Ld, kVerifiedSize) != 0)
    QebAssertFailed("BaseParticleEffect.cpp", __LINE__,
                    "verify_diff == 0 && \"Logical data has changed within a PostRestoreSnapshot\"");
}

// -- Logical data ---------------------------------------------------------------------

EFFECTS_DATA_DEFINE(BaseParticleEffect, BaseEntity, m_Ld)

bool BaseParticleEffect::IsBlockValid(const LogicalBlock& block) {
  // kNoLayer itself is accepted because ResetLogical stores it. The locator name must hold a
  // terminator within its field, since the locator query receives it as a plain C string.
  return block.m_Layer >= 0 && block.m_Layer <= kNoLayer &&
         std::memchr(block.m_ParentInfo.m_LocatorName, 0, sizeof(block.m_ParentInfo.m_LocatorName)) != nullptr;
}
