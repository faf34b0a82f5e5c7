/*
 * Runs the particle simulation of an emitter: it prepares the state, then on each frame ages,
 * moves and restyles the particles, kills the spent ones and gives birth to new ones. An Init
 * function has to come first, as it sizes the per-slot arrays that the Frame functions walk. One
 * slot index names the same particle in the energies, the velocities and the drawn arrays; a size
 * of 0 marks the slot as free, and nLastActive bounds the loops. The drawn arrays belong to the
 * definition's particle set. Random draws come from one table that the emitters share.
 */
#include "qeb/xspx/EmitterState.h"

#include <algorithm>
#include <cmath>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xspx/XEmitterEntity.h"
#include "qeb/xspx/XParticleEmitter.h"

// --- EmitterRnd -------------------------------------------------------------------------

namespace {

// An additive lagged generator: a draw adds the entries at j and k, stores the sum at j and steps
// both round the 55 entries. With k 31 places ahead of j, the sum joins the values from 55 and 24
// draws ago. The table is global and has no lock, and one draw more or less changes what later
// draws return.
struct RndTable {
  uint32_t t[55];
  uint32_t j = 0;
  uint32_t k = 31;
  bool bSeeded = false;
};
RndTable g_Rnd;

// Entries are cut to 30 bits, so the sum of two needs at most 31 bits and cannot wrap a uint32_t.
constexpr uint32_t kMask30 = 0x3FFFFFFFu;

// Fills the table as a Fibonacci sequence that starts with the seed and 1: seed 5 gives 5, 1, 6,
// 7, 13 and so on. j and k go back to their start too, or the same seed would give different draws
// depending on what was drawn before.
void SeedTable(uint32_t uSeed) {
  g_Rnd.j = 0;
  g_Rnd.k = 31;
  g_Rnd.t[0] = uSeed & kMask30;
  g_Rnd.t[1] = 1;
  for (uint32_t i = 2; i < 55; ++i) g_Rnd.t[i] = (g_Rnd.t[i - 2] + g_Rnd.t[i - 1]) & kMask30;
  g_Rnd.bSeeded = true;
}

}  // namespace

void EmitterRnd::Seed(uint32_t uSeed) { SeedTable(uSeed); }

uint32_t EmitterRnd::Next() {
  // A first draw without a seed takes the clock, so such a run does not repeat. Call Seed first
  // where it must.
  if (!g_Rnd.bSeeded) SeedTable(static_cast<uint32_t>(QebGetTimeMs()));
  const uint32_t v = (g_Rnd.t[g_Rnd.k] + g_Rnd.t[g_Rnd.j]) & kMask30;
  g_Rnd.t[g_Rnd.j] = v;
  g_Rnd.j = g_Rnd.j + 1 == 55 ? 0 : g_Rnd.j + 1;
  g_Rnd.k = g_Rnd.k + 1 == 55 ? 0 : g_Rnd.k + 1;
  return v;
}

// The shift leaves 24 bits, which a float holds exactly. 0 gives -1, 8388607 gives 0 and the
// largest value, 16777215, gives about 1, so both ends can occur.
float EmitterRnd::Signed() { return static_cast<float>(Next() >> 6) / 8388607.0f - 1.0f; }
// Both 0 and 1 can occur, so a draw scaled by a count can equal that count.
float EmitterRnd::Unit() { return static_cast<float>(Next() >> 6) / 16777215.0f; }

// --- state ------------------------------------------------------------------------------

BaseEmitterState::BaseEmitterState() = default;
BaseEmitterState::~BaseEmitterState() = default;

namespace {

constexpr float kPi = 3.14159265358979f;
// Ranges of zero are raised to this before they are divided by, which keeps the quotients finite.
constexpr float kTiny = 1.0e-9f;

float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

float SizeDraw(const XParticleEmitter* pDef);

// 0 normal, 1 additive, 2 subtractive: the enumeration's value below 4, else
// the material flags say.
int32_t BlendModeOf(const XParticleEmitter* pDef) {
  return pDef->m_BlendMode < 4 ? pDef->m_BlendMode : (pDef->m_MatAdd ? 1 : (pDef->m_MatSub ? 2 : 0));
}

// A static direction counts as rotating here: its particles still get an angle at birth, though
// Spin never turns them.
bool Rotates(const XBasicEmitter* pDef) { return pDef->m_RotationDirection != kRotationDirectionNone; }
bool HasVelocityCopies(const XBasicEmitter* pDef) {
  return pDef->m_VelocityStretchEnabled != 0 || pDef->m_RotationLockMode == 2;  // RLM_VELOCITY
}

// One of the set's arrays made uCount elements long: the elements it gains
// take the fill value (what a fresh slot holds), the ones it keeps their
// values. Within the array's capacity nothing is allocated. A view of its
// floats, empty when the size cannot be had.
template <class T>
EmitterSlots<float> SizeArray(QebArray*& rMember, size_t uCount, float fFill) {
  // The old count must be read before the resize, as the fill starts there; on a shrink the loop
  // does nothing. A slot that is cut off and later regained is filled again, so its position has
  // size 0 and reads as free.
  const uint32_t uOld = XArrayCount<T>(rMember);
  const XArrayView<T> v = XArrayResize<T>(rMember, static_cast<uint32_t>(uCount));
  if (v.pData == nullptr) return {};
  constexpr size_t kFloats = sizeof(T) / sizeof(float);
  float* p = reinterpret_cast<float*>(v.pData);
  for (size_t i = uOld * kFloats; i < uCount * kFloats; ++i) p[i] = fFill;
  return {p, uCount * kFloats};
}

// Every drawn array follows nLastActive + 1 (or the count asked for). The
// colours are drawn only with a colour change; the set's offsets are made
// of the sway when the frame is given to the set.
void SizeSet(BaseEmitterState* pState, size_t uCount) {
  EmitterParticleSet& set = pState->m_Set;
  XPsParticleSet* pTarget = set.m_pTarget.Get();
  // Three floats a slot, held by the state itself: the offset now, the offset aimed at (0 for
  // none) and the steps left to reach it. MoveParticles eases the first towards the second.
  set.m_Sway.resize(uCount * 3, 0.0f);
  if (pTarget == nullptr) uCount = 0;
  const EmitterSlots<float> positions =
      pTarget ? SizeArray<XCoord4f>(pTarget->m_PositionSize, uCount, 0.0f) : EmitterSlots<float>{};
  // Four floats are read as one Position of x, y, z and size, so that type has to keep exactly
  // this layout.
  set.m_Positions = {reinterpret_cast<EmitterParticleSet::Position*>(positions.p), positions.n / 4};
  if (pTarget == nullptr) {
    set.m_Alphas = set.m_Colours = set.m_Frames = set.m_Rotations = set.m_VelocityCopies = {};
    return;
  }
  set.m_Alphas = SizeArray<float>(pTarget->m_Alpha, uCount, 0.0f);
  set.m_Colours = SizeArray<XColor4f>(pTarget->m_Color, set.m_bHasColours ? uCount : 0, 1.0f);
  set.m_Frames = SizeArray<float>(pTarget->m_Frame, uCount, 0.0f);
  set.m_Rotations = SizeArray<float>(pTarget->m_Rotation, uCount, 0.0f);
  set.m_VelocityCopies = SizeArray<XVector3f>(pTarget->m_Velocity, uCount, 0.0f);
  // A size that could not be had leaves every array empty, and no slot.
  const bool bWhole = set.m_Positions.size() == uCount && set.m_Alphas.size() == uCount &&
                      set.m_Frames.size() == uCount && set.m_Rotations.size() == uCount &&
                      set.m_VelocityCopies.size() == uCount * 3 &&
                      set.m_Colours.size() == (set.m_bHasColours ? uCount * 4 : 0);
  // The target is dropped before the inner call, which therefore takes the null path, empties the
  // views and recurses no further. The counters return to those of an empty emitter, since the old
  // indices would point past the arrays.
  if (!bWhole) {
    QEB_ASSERT(0 && "the particle set's arrays could not be sized");
    set.m_pTarget.Release();
    SizeSet(pState, 0);
    pState->nLastActive = -1;
    pState->nActiveCount = 0;
    pState->nFreeHint = -1;
  }
}

// The emitter's particle set, whose arrays the state writes: the
// definition's own, or a new one the definition takes (a state made without
// an entity). Its arrays are given room for every slot once, so that no
// frame allocates.
void BindSet(XParticleEmitter* pDef, BaseEmitterState* pState) {
  // A held container of another class is released and replaced. If no set can be made, the target
  // stays null, the views stay empty and SpawnWith gives no births.
  XContainer* pHeld = pDef->m_ParticleSet;
  XPsParticleSet* pSet = pHeld != nullptr && pHeld->GetClass()->IsKindOf(&XPsParticleSet::c_class)
                             ? static_cast<XPsParticleSet*>(pHeld)
                             : nullptr;
  if (pSet == nullptr) {
    pSet = XSNewContainer<XPsParticleSet>();  // the definition takes the reference
    if (pSet != nullptr) {
      if (pHeld != nullptr) pHeld->Release();
      pDef->m_ParticleSet = pSet;
      pSet->m_pEmitter = pDef;
    }
  }
  pState->m_Set.m_pTarget = pSet;
  // The colours get their room here because SizeSet keeps them at zero length while m_bHasColours
  // is false, and InitBasicOn sets that flag only after this has run.
  if (pSet != nullptr) XArrayResize<XColor4f>(pSet->m_Color, pDef->m_MaxParticles);
  SizeSet(pState, pDef->m_MaxParticles);
}

// nLastActive is an index, -1 when nothing lives: 4 gives 5 slots. The count includes free slots
// between live ones, so loops over it meet dead particles too.
size_t SlotCount(const BaseEmitterState* pState) {
  return pState->nLastActive >= 0 ? static_cast<size_t>(pState->nLastActive) + 1 : 0;
}

}  // namespace

// Makes the state that of an empty emitter at time fNow and sizes the slot arrays from
// m_MaxParticles, so a cut of that count has to come earlier. A kind with its own state type must
// set it before calling this; otherwise a plain BaseEmitterState is made here and the kind's cast
// would be wrong.
void XSPx::InitCommonState(XParticleEmitter* pDef, float fNow) {
  if (pDef == nullptr) {
    QEB_ASSERT(0 && "pCtr != 0");
    return;
  }
  if (pDef->GetState() == nullptr) pDef->SetState(std::make_unique<BaseEmitterState>());
  BaseEmitterState* s = pDef->GetState();
  s->nActiveCount = 0;
  s->nPeakCount = 0;
  s->nLastActive = -1;
  s->nFreeHint = -1;
  s->fEmitCarry = 0.0f;
  s->fAltRatePhase = 0.0f;
  s->bHasSway = (pDef->m_OffsetPhyToRend[0] != 0.0f || pDef->m_OffsetPhyToRend[1] != 0.0f ||
                 pDef->m_OffsetPhyToRend[2] != 0.0f)
                    ? 1
                    : 0;
  // A life span of -1 means endless. The 0 stored then is no real time, so UpdateEmissionWith and
  // SwitchLight test the life span itself before they use the expiry.
  s->fExpiryTime = pDef->m_LifeSpan == -1.0f ? 0.0f : pDef->m_LifeSpan + fNow;
  s->fLastEmitTime = pDef->m_Rate > 0.0f ? fNow - 1.0f / pDef->m_Rate : fNow;
  s->fLastTime = fNow;
  s->fDeltaTime = 0.0f;
  s->fElapsed = 0.0f;
  s->fRateJitter = 0.0f;
  s->bExpired = 0;
  s->fSizeFactorPerSec = std::pow(pDef->m_FinalSizeFactor, 1.0f / pDef->m_InitialEnergy);
  // Scales an angle so that 180 degrees becomes 1 and 360 becomes 2. InitParticle subtracts the
  // result from 1 to get the upward part of the direction, so 360 reaches straight down at -1.
  s->fMinSpread = pDef->m_MinSpreadAngle * 0.5f / 90.0f;
  s->fMaxSpread = pDef->m_MaxSpreadAngle * 0.5f / 90.0f;
  const size_t uMax = pDef->m_MaxParticles;
  s->Velocities.resize(uMax * 4, 0.0f);
  s->GustVelocities.assign(uMax * 4, 0.0f);
  // -1 in the fourth float says that no velocity from before a gust is stored; MoveParticles then
  // uses the plain velocity.
  for (size_t i = 0; i < uMax; ++i) s->GustVelocities[i * 4 + 3] = -1.0f;
  s->Energies.resize(uMax, 0.0f);
  // This makes room for entities but creates none, so code that uses a slot first tests the
  // vector's size and the pointer.
  if (pDef->GetSecondaryTemplate() != nullptr) {
    s->SecondaryEmitters.resize(uMax);
    QEB_ASSERT(pDef->m_EmitterUsesWorldSpace &&
               "pCtr->GetEmitterUsesWorldSpace() == true && \"Local-space particles can't have secondary emitters!\"");
  }
  if (pDef->GetDeathTemplate() != nullptr) {
    s->DeathEmitters.resize(uMax);
    QEB_ASSERT(pDef->m_EmitterUsesWorldSpace &&
               "pCtr->GetEmitterUsesWorldSpace() == true && \"Local-space particles can't have particle death "
               "emitters!\"");
  }
  BindSet(pDef, s);
  // BindSet has just sized the arrays for all slots. Going back to length 0 leaves nothing to draw
  // until the first birth.
  SizeSet(s, 0);
}

namespace {

// The terms the basic and the trail kinds share past their base and spin.
int32_t SharedBytesPerParticle(const XBasicEmitter* pDef) {
  // Fixed charges for the memory budget, not measured sizes: 16 for four colour floats, and 4 each
  // for a frame, a secondary emitter, a death emitter and an initial size.
  int32_t iBytes = 0;
  if (pDef->m_ColourChange != kColourChangeNone) iBytes += 16;
  if (pDef->m_NumFrames > 1) iBytes += 4;
  if (pDef->GetSecondaryTemplate() != nullptr) iBytes += 4;
  if (pDef->GetDeathTemplate() != nullptr) iBytes += 4;
  if (pDef->m_InitialSizeDeviation != 0.0f) iBytes += 4;
  return iBytes;
}

void InitBasicOn(XBasicEmitter* pDef, BasicEmitterState* s, float fNow, int32_t iTotalMemory, int32_t iBytesPerParticle);

}  // namespace

// A coloured, spinning particle with nothing else costs 40 + 8 + 16 = 64 bytes, so 1000 of them
// count as 64000.
int32_t XSPx::EstimateBytesPerParticle(const XBasicEmitter* pDef) {
  return 40 + (Rotates(pDef) ? 8 : 0) + SharedBytesPerParticle(pDef);
}

int32_t XSPx::EstimateTrailBytesPerParticle(const XMissileTrailEmitter* pDef) {
  return 44 + (Rotates(pDef) ? 4 : 0) + SharedBytesPerParticle(pDef);
}

// A state that is already there is reused and cast, so it has to be a BasicEmitterState or a type
// derived from it.
void XSPx::InitBasicState(XBasicEmitter* pDef, float fNow, int32_t iTotalMemory) {
  if (pDef->GetState() == nullptr) pDef->SetState(std::make_unique<BasicEmitterState>());
  InitBasicOn(pDef, static_cast<BasicEmitterState*>(pDef->GetState()), fNow, iTotalMemory,
              EstimateBytesPerParticle(pDef));
}

// Each call replaces the state, and the particles of the old one go with it. The trail's own
// arrays are sized after InitBasicOn, because that may cut m_MaxParticles to 0.
void XSPx::InitMissileTrailState(XMissileTrailEmitter* pDef, float fNow, int32_t iTotalMemory) {
  pDef->SetState(std::make_unique<MissileTrailEmitterState>());
  auto* s = static_cast<MissileTrailEmitterState*>(pDef->GetState());
  InitBasicOn(pDef, s, fNow, iTotalMemory, EstimateTrailBytesPerParticle(pDef));
  // Births follow the path, not a rate: the rate only has to let them
  // through on every frame.
  pDef->m_Rate = 10000.0f;
  pDef->m_RateDeviation = 0.0f;
  // The path starts where the emitter stands. A start at the origin reads as "never set" in
  // SpawnTrail, which then takes the first place it sees.
  std::copy(pDef->GetTranslation(), pDef->GetTranslation() + 3, s->vLastEmitPos);
  s->RotationRates.assign(pDef->m_MaxParticles, 0.0f);
  s->InitialSizes.assign(pDef->m_InitialSizeDeviation != 0.0f ? pDef->m_MaxParticles : 0, 0.0f);
}

// Snow takes no part in the memory budget: nothing is checked against it and its use is given as 0
// bytes.
void XSPx::InitSnowState(XSnowEmitter* pDef, float fNow) {
  pDef->SetState(std::make_unique<SnowEmitterState>());
  auto* s = static_cast<SnowEmitterState*>(pDef->GetState());
  InitCommonState(pDef, fNow);
  s->nMemoryBytes = 0;
  // SnowFrame overwrites the definition's radii on each frame. It computes them from these saved
  // values, so the narrowing does not build up from frame to frame.
  s->fMaxRadiusBase = pDef->m_MaxEmitterRadius;
  s->fMinRadiusBase = pDef->m_MinEmitterRadius;
  s->fSpeedFactorPerSec = 1.0f;
  s->vLastCameraPos[0] = s->vLastCameraPos[1] = s->vLastCameraPos[2] = 0.0f;
  s->DisturbMarks.assign(pDef->m_MaxParticles, 0.0f);
  // Drawn as the other kinds are: in its blend mode, where its births put it.
  EmitterParticleSet& set = s->m_Set;
  set.m_BlendMode = BlendModeOf(pDef);
  set.m_bInWorldSpace = pDef->m_EmitterUsesWorldSpace != 0;
}

namespace {

void InitBasicOn(XBasicEmitter* pDef, BasicEmitterState* s, float fNow, int32_t iTotalMemory, int32_t iBytesPerParticle) {
  // The budget: 64-bit so that a huge particle count cannot wrap.
  int64_t iEstimate = static_cast<int64_t>(iBytesPerParticle) * pDef->m_MaxParticles;
  // An emitter that would pass the budget gets no slots at all, not a smaller number. This has to
  // be settled before InitCommonState sizes the arrays. The definition itself is changed, so its
  // count stays 0 afterwards.
  if (static_cast<int64_t>(iTotalMemory) + iEstimate > XSPx::kParticleMemoryBudget) {
    pDef->m_MaxParticles = 0;
    iEstimate = 0;
  }
  XSPx::InitCommonState(pDef, fNow);
  s->nMemoryBytes = static_cast<int32_t>(iEstimate);
  // The part of the speed kept after one second, chosen so that a whole life ends at
  // m_FinalSpeedFactor. A final factor of 0.25 over an energy of 2 gives 0.5 a second, and 0.5 *
  // 0.5 = 0.25.
  s->fSpeedFactorPerSec = std::pow(pDef->m_FinalSpeedFactor, 1.0f / pDef->m_InitialEnergy);
  s->bLastSlotReached = 0;
  if (pDef->m_SizeChange == kSizeChangeTwoStage && pDef->m_TargetSizeFactor < kTiny) pDef->m_TargetSizeFactor = kTiny;
  if (pDef->m_SizeChange != kSizeChangeNone && pDef->m_FinalSizeFactor < kTiny) pDef->m_FinalSizeFactor = kTiny;
  s->RotationRates.assign(Rotates(pDef) ? pDef->m_MaxParticles : 0, 0.0f);
  // An empty array means that sizes do not vary: SpawnParticle then stores nothing and
  // SizeChangeTwoStage uses m_InitialSize.
  s->InitialSizes.assign(pDef->m_InitialSizeDeviation != 0.0f ? pDef->m_MaxParticles : 0, 0.0f);
  // The particle set's render settings.
  EmitterParticleSet& set = s->m_Set;
  set.m_BlendMode = BlendModeOf(pDef);
  set.m_bInWorldSpace = pDef->m_EmitterUsesWorldSpace != 0;
  set.m_bHasColours = pDef->m_ColourChange != kColourChangeNone;
  set.m_RotationLockMode = pDef->m_RotationLockMode;
  set.m_StretchMul = pDef->m_VelocityStretchEnabled ? pDef->m_VelocityStretchMultiplier : 1.0f;
  set.m_bHasLight = pDef->m_HasADeferredLight && pDef->m_DeferredLight != nullptr &&
                    pDef->m_DeferredLight->m_DefLightMode != kDefLightModeNoLight;
  set.m_bLightEnabled = false;
}

}  // namespace

// --- emission ------------------------------------------------------------------------

namespace {

// Expiry, the death pass and the births of this frame for any kind; births
// (count) runs when the definition is active and there is room.
template <class Births>
void UpdateEmissionWith(XParticleEmitter* pDef, BaseEmitterState* s, float fRevive, Births births) {
  // The caller must have put this frame's time and length into fLastTime and fDeltaTime.
  const float fNow = s->fLastTime;
  const bool bFinite = pDef->m_LifeSpan != -1.0f;
  // 1. An inactive emitter's life does not run.
  if (bFinite && !pDef->m_Active && fNow <= s->fExpiryTime) s->fExpiryTime += s->fDeltaTime;
  // 2. Expiry.
  if (bFinite && s->fExpiryTime < fNow) {
    // Expiry stops the births, while living particles use up their energy through the steps below.
    // The emitter is marked expired once none is left, unless the definition asks for it to stay
    // alive.
    pDef->m_Active = 0;
    if (s->nActiveCount == 0 && !pDef->m_EmitterStaysAliveWhenExpired && s->bExpired == 0) {
      s->bExpired = 1;
      return;
    }
  }
  // 3. The death pass.
  XSPx::KillParticles(pDef, s, fRevive);
  // 4. The amount of this frame.
  float fAmount = 0.0f;
  bool bAlt = false;
  if (pDef->m_UseAltRate) {
    // The alternate rate holds in the last part of each cycle: with a span of 4 seconds and
    // m_AltRateS0 at 0.75, from second 3 to second 4. A span of 0 or less leaves the normal rate
    // in force.
    if (pDef->m_FlatAltTimeSpan > 0.0f && pDef->m_AltRateS0 <= s->fAltRatePhase / pDef->m_FlatAltTimeSpan) {
      fAmount = (pDef->m_AltRate + EmitterRnd::Signed() * pDef->m_AltRateDeviation) * s->fDeltaTime + s->fEmitCarry;
      bAlt = true;
    }
    s->fAltRatePhase =
        pDef->m_FlatAltTimeSpan > 0.0f ? std::fmod(s->fAltRatePhase + s->fDeltaTime, pDef->m_FlatAltTimeSpan) : 0.0f;
  }
  if (!bAlt) {
    // The jitter applied was drawn on an earlier frame; it is 0 on the first frame after the
    // set-up.
    fAmount = (pDef->m_Rate * pDef->m_RateModifier + s->fRateJitter) * s->fDeltaTime + s->fEmitCarry;
    s->fRateJitter = EmitterRnd::Signed() * pDef->m_RateDeviation;
  }
  // 5. Whole particles now, the rest carried.
  if (!(fAmount >= 0.0f)) fAmount = 0.0f;
  // The limit of a million keeps the conversion to int32_t below within range. Without the carried
  // rest, a rate of 20 at 60 frames a second would never reach a whole particle.
  const float fWhole = std::floor(std::min(fAmount, 1.0e6f));
  s->fEmitCarry = std::min(fAmount, 1.0e6f) - fWhole;
  int32_t n = static_cast<int32_t>(fWhole);
  // 6. Births.
  const int32_t iMax = static_cast<int32_t>(pDef->m_MaxParticles);
  if (n > 0 && s->nActiveCount < iMax) {
    // Births that find no room are dropped; the carry holds just the fraction.
    n = std::min(n, iMax - s->nActiveCount);
    if (pDef->m_Active)
      births(n);
    else
      s->fLastEmitTime = pDef->m_Rate > 0.0f ? fNow - 1.0f / pDef->m_Rate : fNow;
  }
}

// The time of one run through the frames: 16 frames at 8 a second give 2. A frame rate of 0 gives
// 0, and a particle revived with that dies in the same pass.
float FrameReviveEnergy(const XBasicEmitter* pDef) {
  return pDef->m_AnimationFrameRate != 0.0f ? static_cast<float>(pDef->m_NumFrames) / pDef->m_AnimationFrameRate
                                            : 0.0f;
}

}  // namespace

void XSPx::UpdateEmission(XBasicEmitter* pDef, BasicEmitterState* s) {
  UpdateEmissionWith(pDef, s, FrameReviveEnergy(pDef), [&](int32_t n) { SpawnParticles(pDef, s, n); });
}

void XSPx::UpdateEmission(XMissileTrailEmitter* pDef, MissileTrailEmitterState* s) {
  // The trail lays what its path asks for, whatever the count.
  UpdateEmissionWith(pDef, s, FrameReviveEnergy(pDef), [&](int32_t) { SpawnTrail(pDef, s); });
}

void XSPx::UpdateEmission(XSnowEmitter* pDef, SnowEmitterState* s) {
  UpdateEmissionWith(pDef, s, 0.01f, [&](int32_t n) { SpawnParticles(pDef, s, n); });
}

// Frees the slots whose energy has run out. Death is written as size 0, and the test for a size
// above 0 lets each particle die just once, which keeps nActiveCount right. Afterwards nLastActive
// names a live slot or is -1, and nFreeHint names a free slot below it or is -1.
void XSPx::KillParticles(XParticleEmitter* pDef, BaseEmitterState* s, float fReviveEnergy) {
  EmitterParticleSet& set = s->m_Set;
  const int32_t iStartLast = s->nLastActive;
  const bool bRect = pDef->m_EmitterShape == kEmitterShapeXYRect || pDef->m_EmitterShape == kEmitterShapeXYRect_Edges;
  for (int32_t i = 0; i <= iStartLast && i < static_cast<int32_t>(set.m_Positions.size()); ++i) {
    EmitterParticleSet::Position& p = set.m_Positions[i];
    float& e = s->Energies[i];
    if (bRect) {
      // Rectangle emitters keep the particles that stay inside alive.
      const bool bInside =
          std::fabs(p.x) <= pDef->m_MinEmitterRadius && std::fabs(p.y) <= pDef->m_MaxEmitterRadius;
      if (bInside && e <= 0.0f)
        e = fReviveEnergy;
      else if (!bInside && e > 0.0f)
        e = 0.0f;
    }
    // The ground test follows the revival, so a particle under the ground dies even when it is
    // inside the rectangle.
    if (s->bGroundKill && p.y < s->fGroundHeight) e = 0.0f;
    if (e <= 0.0f && p.size > 0.0f) {
      p.size = 0.0f;
      --s->nActiveCount;
      if (static_cast<size_t>(i) < s->SecondaryEmitters.size() && s->SecondaryEmitters[i]) {
        XEmitterEntity* pSecondary = s->SecondaryEmitters[i].Get();
        pSecondary->SetActive(false, false);
        if (BaseEmitterState* pOther = pSecondary->GetState()) pOther->nPeakCount = 0;
      }
      // The death emitter starts where the particle ended; just the size has been cleared, so x, y
      // and z still hold. InitParticle turns it off again when the slot is reused.
      if (static_cast<size_t>(i) < s->DeathEmitters.size() && s->DeathEmitters[i]) {
        const float afAt[3] = {p.x, p.y, p.z};
        s->DeathEmitters[i]->SetActive(true, false);
        s->DeathEmitters[i]->SetPosition(afAt);
      }
      // The end moves down past free slots: if 0 and 1 live, 2 and 3 are free and 4 dies,
      // nLastActive goes from 4 to 1. A hint above the new end would name a slot outside the
      // range, so it moves down to the next free one or to -1.
      if (i == s->nLastActive) {
        while (s->nLastActive >= 0 && set.m_Positions[s->nLastActive].size == 0.0f) --s->nLastActive;
        if (s->nLastActive < s->nFreeHint) {
          s->nFreeHint = s->nLastActive;
          while (s->nFreeHint >= 0 && set.m_Positions[s->nFreeHint].size != 0.0f) --s->nFreeHint;
        }
      } else {
        // Any gap below the end serves as the hint, so the one found last simply replaces the one
        // before.
        s->nFreeHint = i;
      }
    }
  }
  // The arrays are cut after the loop, as the loop holds references into them.
  if (s->nLastActive != iStartLast) SizeSet(s, SlotCount(s));
}

namespace {

// Finds a slot for each of up to iCount births and gives birth in it.
template <class Birth>
void SpawnWith(XParticleEmitter* pDef, BaseEmitterState* s, int32_t iCount, Birth birth) {
  const int32_t iMax = static_cast<int32_t>(pDef->m_MaxParticles);
  // All slots are opened before the births, so that a birth can write past the old end without a
  // resize in between. The call at the end cuts the arrays back to the slots in use.
  SizeSet(s, static_cast<size_t>(iMax));
  EmitterParticleSet& set = s->m_Set;
  if (set.m_Positions.size() < static_cast<size_t>(iMax)) return;  // no room had
  for (int32_t n = 0; n < iCount && s->nActiveCount < iMax; ++n) {
    int32_t iSlot;
    // -1 means that there is no gap below the end, so the birth takes a new slot after it.
    // Otherwise it fills the gap.
    if (s->nFreeHint == -1) {
      if (s->nLastActive + 1 >= iMax) {
        QEB_ASSERT(0 && "pState->nLastActive < (int32)(pCtr->GetMaxParticles())");
        break;
      }
      iSlot = ++s->nLastActive;
    } else {
      iSlot = s->nFreeHint;
      s->nFreeHint = -1;
      // Looks for another gap only if one is left after this birth: with nLastActive 4 and 3 live,
      // 3 + 1 <= 4, so one of the five slots stays free. The slot being filled still has size 0
      // and is left out of both scans; the end slot is live and needs no test.
      if (s->nActiveCount + 1 <= s->nLastActive) {
        for (int32_t i = iSlot - 1; i >= 0 && s->nFreeHint == -1; --i)
          if (set.m_Positions[i].size == 0.0f) s->nFreeHint = i;
        for (int32_t i = s->nLastActive - 1; i > iSlot && s->nFreeHint == -1; --i)
          if (set.m_Positions[i].size == 0.0f) s->nFreeHint = i;
      }
    }
    // The birth must leave a size above 0. Otherwise the slot would read as free while
    // nActiveCount counts it.
    birth(iSlot);
    ++s->nActiveCount;
    s->fLastEmitTime = s->fLastTime;
  }
  SizeSet(s, SlotCount(s));
}

}  // namespace

void XSPx::SpawnParticles(XBasicEmitter* pDef, BasicEmitterState* s, int32_t iCount) {
  SpawnWith(pDef, s, iCount, [&](int32_t iSlot) { SpawnParticle(pDef, s, iSlot); });
}

void XSPx::SpawnParticles(XSnowEmitter* pDef, SnowEmitterState* s, int32_t iCount) {
  // Snow is born anywhere in the rectangle around the emitter (its radii
  // are its half width and half height), with the size draw; its kick mark
  // starts at its birth energy, so that the first kick comes one interval
  // after birth.
  SpawnWith(pDef, s, iCount, [&](int32_t iSlot) {
    InitParticle(pDef, s, iSlot);
    EmitterParticleSet::Position& p = s->m_Set.m_Positions[iSlot];
    p.x = EmitterRnd::Signed() * pDef->m_MinEmitterRadius;
    p.y = EmitterRnd::Signed() * pDef->m_MaxEmitterRadius;
    p.z = 0.0f;
    p.size = SizeDraw(pDef);
    if (!(p.size > 0.0f)) p.size = 0.001f;
    if (pDef->m_EmitterUsesWorldSpace) {
      const float* t = pDef->GetTranslation();
      p.x += t[0];
      p.y += t[1];
      p.z += t[2];
    }
    s->DisturbMarks[iSlot] = s->Energies[iSlot];
  });
}

// Sets what the kinds share at a birth: alpha, energy and velocity. Place and size are left to the
// caller. The unused z draw still moves the shared random table on, so taking it out would change
// the draws that follow.
void XSPx::InitParticle(XParticleEmitter* pDef, BaseEmitterState* s, int32_t iSlot) {
  s->m_Set.m_Alphas[iSlot] = pDef->m_InitialAlpha;
  s->Energies[iSlot] = pDef->m_InitialEnergy + EmitterRnd::Signed() * pDef->m_EnergyDeviation;
  // y runs from 1 - fMaxSpread to 1 - fMinSpread, and x takes a random share of what is left up to
  // 1. Angles of 0 and 180 degrees give y from 0 to 1, the upper half. The pair is then brought to
  // length 1, so that the speed drawn below is the real speed.
  float y = (1.0f - s->fMaxSpread) + EmitterRnd::Unit() * (s->fMaxSpread - s->fMinSpread);
  float x = EmitterRnd::Signed() * (1.0f - std::fabs(y));
  (void)EmitterRnd::Signed();  // the direction's z draw, not used
  const float fLength = std::sqrt(x * x + y * y);
  if (fLength > 0.0f) {
    x /= fLength;
    y /= fLength;
  }
  const float fSpeed = pDef->m_InitialSpeed + EmitterRnd::Signed() * pDef->m_InitialSpeedDeviation;
  float vx = fSpeed * x, vy = fSpeed * y;
  if (pDef->m_EmitterUsesWorldSpace) {
    const float* m = pDef->m_EmitterXForm;
    const float rx = vx * m[0] + vy * m[3];
    const float ry = vx * m[1] + vy * m[4];
    vx = rx;
    vy = ry;
  }
  // The angle is in degrees, and 90 turns (1, 0) into (0, 1). The results go through rx and ry
  // because both lines need the old vx and vy.
  if (pDef->m_EmitterRotation != 0.0f) {
    const float a = pDef->m_EmitterRotation * kPi / 180.0f;
    const float c = std::cos(a), sn = std::sin(a);
    const float rx = vx * c - vy * sn;
    const float ry = vx * sn + vy * c;
    vx = rx;
    vy = ry;
  }
  // A linear velocity that does not recur is added once, here. A recurring one is added by
  // MoveParticles on each step, so adding it here too would count it twice.
  if (!pDef->m_RecurringLinearVelocityUpdate) {
    vx += pDef->m_LinearVelocity[0];
    vy += pDef->m_LinearVelocity[1];
  }
  float* v = &s->Velocities[static_cast<size_t>(iSlot) * 4];
  v[0] = vx;
  v[1] = vy;
  v[2] = 0.0f;
  v[3] = 0.0f;
  const size_t uSlot = static_cast<size_t>(iSlot);
  if (uSlot < s->SecondaryEmitters.size() && s->SecondaryEmitters[uSlot]) s->SecondaryEmitters[uSlot]->SetActive(true, false);
  if (uSlot < s->DeathEmitters.size() && s->DeathEmitters[uSlot]) s->DeathEmitters[uSlot]->SetActive(false, false);
}

namespace {

// A deviation greater than the size can give a draw of 0 or less, which is replaced by one from
// the upper side. Size 1 with deviation 3 draws from -2 to 4, and the second draw lies between 1
// and 2.5.
float SizeDraw(const XParticleEmitter* pDef) {
  float fSize = pDef->m_InitialSize + EmitterRnd::Signed() * pDef->m_InitialSizeDeviation;
  if (fSize <= 0.0f) fSize = pDef->m_InitialSize + EmitterRnd::Unit() * pDef->m_InitialSizeDeviation * 0.5f;
  return fSize;
}

float RadiusDraw(const XParticleEmitter* pDef) {
  // A minimum below 0 is taken as 0.
  if (pDef->m_MinEmitterRadius <= 0.0f) return EmitterRnd::Unit() * pDef->m_MaxEmitterRadius;
  return pDef->m_MinEmitterRadius + EmitterRnd::Unit() * (pDef->m_MaxEmitterRadius - pDef->m_MinEmitterRadius);
}

// The four sides of a rectangle emitter, each with its bit of Edges.
enum EdgeSide : uint32_t { kEdgeRight = 0, kEdgeLeft, kEdgeTop, kEdgeBottom, kMaxEdges };

// For rectangles the two radii are the half width W and the half height H. Until the last slot has
// been used once, births spread over the whole area, which fills it at the start; after that they
// come in at the sides.
void PlaceOnEdge(XBasicEmitter* pDef, BasicEmitterState* s, EmitterParticleSet::Position& p) {
  const float W = pDef->m_MinEmitterRadius, H = pDef->m_MaxEmitterRadius;
  if (!s->bLastSlotReached) {
    p.y = EmitterRnd::Signed() * H;
    p.x = EmitterRnd::Signed() * W;
    return;
  }
  // A draw at either end gives 4, which the mask brings back to 0. The loop then takes the first
  // permitted side from there round. With right and top permitted and a start at 3, bottom is
  // refused and right is taken; with no bit set, top remains.
  const uint32_t uFirst = static_cast<uint32_t>(std::fabs(EmitterRnd::Signed() * 4.0f)) & 3u;
  uint32_t uSide = kEdgeTop;
  for (uint32_t k = 0; k < kMaxEdges; ++k) {
    const uint32_t uTry = (uFirst + k) % kMaxEdges;
    if ((static_cast<uint32_t>(pDef->m_Edges) >> uTry) & 1u) {
      uSide = uTry;
      break;
    }
  }
  switch (uSide) {
    case kEdgeRight:
      // The births fall in a band from 0.6 W to W, and the left side mirrors it.
      p.x = W - std::fabs(EmitterRnd::Signed()) * W * 0.4f;
      p.y = EmitterRnd::Signed() * H;
      break;
    case kEdgeLeft:
      p.x = std::fabs(EmitterRnd::Signed()) * W * 0.4f - W;
      p.y = EmitterRnd::Signed() * H;
      break;
    case kEdgeTop:
      p.x = EmitterRnd::Signed() * W;
      p.y = H - std::fabs(EmitterRnd::Signed()) * W * 0.1f;
      break;
    default:
      p.x = EmitterRnd::Signed() * W;
      p.y = -H;
      break;
  }
}

}  // namespace

// Gives a slot its particle, in an order that matters: InitParticle comes first because the sphere
// reads its velocity and the edge shape replaces it. The shape then sets the place relative to the
// emitter, the translation is added, and the particle's own emitter is moved to the finished
// place.
void XSPx::SpawnParticle(XBasicEmitter* pDef, BasicEmitterState* s, int32_t iSlot) {
  InitParticle(pDef, s, iSlot);
  // The flag is set before the shape is handled, so the birth in the last slot is itself already
  // placed at a side.
  if (iSlot == static_cast<int32_t>(pDef->m_MaxParticles) - 1) s->bLastSlotReached = 1;
  EmitterParticleSet& set = s->m_Set;
  EmitterParticleSet::Position& p = set.m_Positions[iSlot];
  float* v = &s->Velocities[static_cast<size_t>(iSlot) * 4];
  // The slot may hold a dead particle's place, and most shapes set only some of the coordinates.
  p = {0.0f, 0.0f, 0.0f, 0.0f};
  switch (pDef->m_EmitterShape) {
    case kEmitterShapePoint:
      p.size = pDef->m_InitialSize + EmitterRnd::Signed() * pDef->m_InitialSizeDeviation;
      break;
    case kEmitterShapeDisc:
    case kEmitterShapeCylinder: {
      const float r = RadiusDraw(pDef);
      const float a = EmitterRnd::Signed() * kPi;
      p.x = r * std::cos(a);
      p.z = r * std::sin(a);
      if (pDef->m_EmitterShape == kEmitterShapeCylinder) {
        const float fMin = pDef->m_CylinderEmitterMinHeight, fMax = pDef->m_CylinderEmitterMaxHeight;
        // A minimum height above 0 leaves a gap in the middle: with 1 and 3, h lies between -2 and
        // 2, and y ends between 1 and 3 or between -3 and -1.
        if (fMin <= 0.0f) {
          p.y = EmitterRnd::Signed() * fMax;
        } else {
          const float h = EmitterRnd::Signed() * (fMax - fMin);
          p.y = h >= 0.0f ? h + fMin : h - fMin;
        }
      }
      p.size = SizeDraw(pDef);
      break;
    }
    case kEmitterShapeSphere: {
      // The place lies along the line of flight, so particles move straight out from the centre. A
      // velocity near zero has no direction, and a random one is drawn instead.
      float d[3] = {v[0], v[1], v[2]};
      if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= 1.0e-18f) {
        d[0] = EmitterRnd::Signed();
        d[1] = EmitterRnd::Signed();
        d[2] = EmitterRnd::Signed();
      }
      // A negative speed has already turned the velocity round. Turning it back puts the particle
      // on the side it was aimed at, from where it flies inwards.
      if (pDef->m_InitialSpeed < 0.0f)
        for (float& c : d) c = -c;
      const float fLength = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const float r = RadiusDraw(pDef);
      if (fLength > 0.0f) {
        p.x = r * d[0] / fLength;
        p.y = r * d[1] / fLength;
        p.z = r * d[2] / fLength;
      }
      p.size = SizeDraw(pDef);
      break;
    }
    case kEmitterShapeXLine:
      p.x = EmitterRnd::Signed() * pDef->m_MaxEmitterRadius;
      p.size = SizeDraw(pDef);
      break;
    case kEmitterShapeXYRect:
      p.x = EmitterRnd::Signed() * pDef->m_MinEmitterRadius;
      p.y = EmitterRnd::Signed() * pDef->m_MaxEmitterRadius;
      p.size = SizeDraw(pDef);
      break;
    case kEmitterShapeXYRect_Edges: {
      PlaceOnEdge(pDef, s, p);
      p.size = SizeDraw(pDef);
      const float w = pDef->m_WindVector[0];
      // The sideways speed is 1 to 11 times the wind's x, limited to fMaxEdgeSpeed with its sign
      // kept. It replaces the velocity InitParticle drew.
      float vx = w * std::fabs(EmitterRnd::Signed()) * 10.0f + w;
      if (std::fabs(vx) > s->fMaxEdgeSpeed) vx = vx < 0.0f ? -s->fMaxEdgeSpeed : s->fMaxEdgeSpeed;
      v[0] = vx;
      v[1] = (EmitterRnd::Signed() * 0.1f + 1.0f) * pDef->m_WindVector[1];
      break;
    }
    default:
      QEB_ASSERT(0);
      break;
  }
  // Births lie in the emitter's own xy plane: the z that the disc, cylinder and sphere computed is
  // dropped, before the translation is added.
  if (pDef->m_EmitterShape != kEmitterShapePoint) p.z = 0.0f;
  // A live particle always has a size above 0.
  if (!(p.size > 0.0f)) p.size = 0.001f;
  // Sway.
  float* sway = &set.m_Sway[static_cast<size_t>(iSlot) * 3];
  sway[0] = sway[1] = sway[2] = 0.0f;
  // The offset starts between 0 and the definition's x offset. With a wind limit it also scales
  // with the wind: at half the reference strength it is halved.
  if (s->bHasSway) {
    sway[0] = EmitterRnd::Unit() * pDef->m_OffsetPhyToRend[0];
    if (s->bWindLimit && s->fWindRefStrength > 0.0f) {
      const float* w = pDef->m_WindVector;
      sway[0] *= std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) / s->fWindRefStrength;
    }
  }
  if (pDef->m_EmitterUsesWorldSpace) {
    const float* t = pDef->GetTranslation();
    p.x += t[0];
    p.y += t[1];
    p.z += t[2];
  }
  if (static_cast<size_t>(iSlot) < s->SecondaryEmitters.size() && s->SecondaryEmitters[iSlot]) {
    const float afAt[3] = {p.x, p.y, p.z};
    s->SecondaryEmitters[iSlot]->SetPosition(afAt);
  }
  if (!s->InitialSizes.empty()) s->InitialSizes[iSlot] = p.size;
  // Spin.
  if (Rotates(pDef)) {
    float r1 = pDef->m_MinRotationRate, r2 = pDef->m_MaxRotationRate;
    // Equal rates would make the range 0. The counter-clockwise rate would then be a negative
    // zero, which passes the >= 0 test below and would turn the wrong way.
    if (r1 == r2) r2 += 0.001f;
    float fRate;
    switch (pDef->m_RotationDirection) {
      case kRotationDirectionClockwise:
        fRate = EmitterRnd::Unit() * (r2 - r1);
        break;
      case kRotationDirectionCounterClockwise:
        fRate = -(EmitterRnd::Unit() * (r2 - r1));
        break;
      default:
        fRate = EmitterRnd::Signed() * (r2 - r1);
        break;
    }
    // Adds the minimum away from zero: with 10 and 30 counter-clockwise, a draw of 0.5 gives -10
    // and then -20 degrees a second, stored as about -0.349 radians.
    fRate = fRate >= 0.0f ? fRate + r1 : fRate - r1;
    s->RotationRates[iSlot] = fRate * 0.017453292f;
    // The starting angle is the rate's own value. For the static direction this is also the final
    // angle, as Spin skips it.
    set.m_Rotations[iSlot] = s->RotationRates[iSlot];
  }
  // Velocity copies, colour and frames.
  if (HasVelocityCopies(pDef)) {
    // Births come after the frame's own CopyVelocities call, so without this a new particle would
    // be drawn with a stale or zero velocity.
    CopyVelocities(pDef, s);
    set.m_bVelocityStretchEnabled = pDef->m_VelocityStretchEnabled != 0;
    set.m_StretchReferenceSpeed = pDef->m_InitialSpeed != 0.0f ? pDef->m_InitialSpeed : 1.0f;
  }
  if (pDef->m_ColourChange != kColourChangeNone)
    std::copy(pDef->m_InitialColour, pDef->m_InitialColour + 4, &set.m_Colours[static_cast<size_t>(iSlot) * 4]);
  set.m_PageFrameWidth = pDef->m_PageFrameWidth;
  if (pDef->m_NumFrames >= 2) {
    set.m_Frames[iSlot] =
        pDef->m_RandomStartFrame ? EmitterRnd::Unit() * static_cast<float>(pDef->m_NumFrames) : 0.0f;
    // A page 4 frames wide gives 0.25, used for the height as well as the width.
    const float f = pDef->m_PageFrameWidth >= 1 ? 1.0f / static_cast<float>(pDef->m_PageFrameWidth) : 1.0f;
    set.m_FrameWidth = set.m_FrameHeight = f;
  } else {
    set.m_FrameWidth = set.m_FrameHeight = 1.0f;
  }
}

// --- motion ----------------------------------------------------------------------------

void XSPx::Lerp4(float* pOut, const float* pA, const float* pB, float fPercentage) {
  QEB_ASSERT(fPercentage >= 0 && "percentage >= 0");
  QEB_ASSERT(fPercentage <= 1 && "percentage <= 1");
  for (int i = 0; i < 4; ++i) pOut[i] = pA[i] * (1.0f - fPercentage) + pB[i] * fPercentage;
}

// Energy is the life left, in the units of the frame time. Free slots are aged too, which does not
// matter since InitParticle sets the energy anew at a birth.
void XSPx::AgeParticles(BaseEmitterState* s) {
  for (size_t i = 0; i < SlotCount(s); ++i) s->Energies[i] -= s->fDeltaTime;
}

// k is the part of the speed kept per second, and raising it to the frame time makes the slowing
// independent of the frame rate. Places move before gravity and wind are added, so a frame's
// forces first show in the next frame's step.
void XSPx::MoveParticles(XParticleEmitter* pDef, BaseEmitterState* s, float k) {
  const float dt = s->fDeltaTime;
  const bool bDragFree = !(std::fabs(k - 1.0f) > kTiny);
  const float fFactor = bDragFree ? 1.0f : std::pow(k, dt);
  float g[3] = {0.0f, -pDef->m_Gravity * dt, 0.0f};
  // Particles in local space turn with the emitter, so the downward step is taken through the
  // gravity matrix to keep its direction.
  if (!pDef->m_EmitterUsesWorldSpace) {
    const float* m = pDef->m_GravityMatrix;
    const float fStep = -pDef->m_Gravity * dt;
    g[0] = fStep * m[3];
    g[1] = fStep * m[4];
    g[2] = fStep * m[5];
  }
  const bool bLinear = pDef->m_RecurringLinearVelocityUpdate != 0;
  const float L[3] = {bLinear ? pDef->m_LinearVelocity[0] : 0.0f, bLinear ? pDef->m_LinearVelocity[1] : 0.0f,
                      bLinear ? pDef->m_LinearVelocity[2] : 0.0f};
  EmitterParticleSet& set = s->m_Set;
  const size_t uCount = SlotCount(s);
  // Particles that carry their own emitters take them along.
  const bool bCarrying = !s->SecondaryEmitters.empty() && uCount <= s->SecondaryEmitters.size();
  for (size_t i = 0; i < uCount; ++i) {
    EmitterParticleSet::Position& p = set.m_Positions[i];
    float* v = &s->Velocities[i * 4];
    // Moves just as the last branch does and then places the particle's emitter. Neither of the
    // two plays the gust blend.
    if (bCarrying) {
      for (int c = 0; c < 3; ++c) v[c] *= fFactor;
      p.x += (v[0] + L[0]) * dt;
      p.y += (v[1] + L[1]) * dt;
      p.z += (v[2] + L[2]) * dt;
      if (s->SecondaryEmitters[i]) {
        const float afAt[3] = {p.x, p.y, p.z};
        s->SecondaryEmitters[i]->SetPosition(afAt);
      }
    } else if (bDragFree && !bLinear) {
      // The gust blend: from the velocity before the gust to the new one
      // over 60 frames.
      float* G = &s->GustVelocities[i * 4];
      // The steps left drive the blend: at 60 the particle still moves with the old velocity G, at
      // 15 with a quarter of G and three quarters of v. The clamp covers counts above 60, since
      // Lerp4 asserts a share from 0 to 1. With no steps left, G is marked as unused again.
      const float fSteps = set.m_Sway[i * 3 + 2];
      float mv[4] = {v[0], v[1], v[2], v[3]};
      if (s->bHasSway && fSteps > 0.0f && G[3] != -1.0f) {
        Lerp4(mv, G, v, Clamp01(1.0f - fSteps / 60.0f));
      } else {
        G[0] = G[1] = G[2] = 0.0f;
        G[3] = -1.0f;
      }
      p.x += mv[0] * dt;
      p.y += mv[1] * dt;
      p.z += mv[2] * dt;
    } else {
      for (int c = 0; c < 3; ++c) v[c] *= fFactor;
      p.x += (v[0] + L[0]) * dt;
      p.y += (v[1] + L[1]) * dt;
      p.z += (v[2] + L[2]) * dt;
    }
  }
  // Forces on x and y only.
  const float* w = pDef->m_WindVector;
  for (size_t i = 0; i < uCount; ++i) {
    float* v = &s->Velocities[i * 4];
    // A particle already faster than the limit in x and y gets no more wind but still gets
    // gravity.
    const bool bWithheld = s->bWindLimit && dt > 0.0f && v[0] * v[0] + v[1] * v[1] > s->fWindLimitSpeedSq;
    v[0] += g[0] + (bWithheld ? 0.0f : w[0] * dt);
    v[1] += g[1] + (bWithheld ? 0.0f : w[1] * dt);
  }
  if (s->bHasSway) {
    for (size_t i = 0; i < uCount; ++i) {
      float* sw = &set.m_Sway[i * 3];
      // A target of 0 means that no change is running. Otherwise the offset closes an equal part
      // of the gap at each step: from 0 to 6 with 3 steps left it goes 2, 4, 6. Steps are counted
      // in calls, not in seconds.
      if (sw[1] == 0.0f) continue;
      if (sw[2] > 0.0f) sw[0] += (sw[1] - sw[0]) / sw[2];
      sw[2] -= 1.0f;
      if (sw[2] <= 0.0f) {
        sw[0] = sw[1];
        sw[1] = 0.0f;
      }
    }
  }
}

// --- appearance ----------------------------------------------------------------------

void XSPx::SizeChangeSingleStage(XParticleEmitter* pDef, BaseEmitterState* s) {
  // Sizes are computed from m_InitialSize alone, so a size drawn with a deviation would be lost on
  // the first frame.
  QEB_ASSERT(pDef->m_InitialSizeDeviation == 0 && "pCtr->GetInitialSizeDeviation() == 0");
  const float E = pDef->m_InitialEnergy;
  if (!(E > kTiny)) {
    QEB_ASSERT(0 && "fInitialEnergy > (1.0e-9f) && \"Initial energy is zero!\"");
    return;
  }
  for (size_t i = 0; i < SlotCount(s); ++i) {
    float& size = s->m_Set.m_Positions[i].size;
    if (!(size > 0.0f)) {
      size = 0.0f;
      continue;
    }
    const float fAge = E - s->Energies[i];
    // Size follows age in a straight line: an initial size of 2 and a final factor of 3 give 2 +
    // 0.5 * 2 * 2 = 4 at half the life. The floor matters because a size of 0 would mark a live
    // particle's slot as free.
    size = std::max(0.0001f,
                    pDef->m_InitialSize + fAge / E * (pDef->m_FinalSizeFactor - 1.0f) * pDef->m_InitialSize);
  }
}

void XSPx::SizeChangeTwoStage(XBasicEmitter* pDef, BasicEmitterState* s) {
  // The stages are given as energies, which count down, so each start must be greater than its
  // end.
  const float s1 = pDef->m_FirstSizeChangeStart, e1 = pDef->m_FirstSizeChangeEnd;
  const float s2 = pDef->m_SecondSizeChangeStart, e2 = pDef->m_SecondSizeChangeEnd;
  QEB_ASSERT(s1 - e1 > kTiny && "fStageOneEnergyRange > (1.0e-9f) && \"Stage one of particle size change has zero range.\"");
  QEB_ASSERT(s2 - e2 > kTiny && "fStageTwoEnergyRange > (1.0e-9f) && \"Stage two of particle size change has zero range.\"");
  const float r1 = std::max(s1 - e1, kTiny), r2 = std::max(s2 - e2, kTiny);
  for (size_t i = 0; i < SlotCount(s); ++i) {
    float& size = s->m_Set.m_Positions[i].size;
    if (!(size > kTiny)) continue;
    const float e = s->Energies[i];
    const float t1 = Clamp01((s1 - e) / r1), t2 = Clamp01((s2 - e) / r2);
    // B is the slot's own size at birth where sizes vary. With B 2, target factor 3 and final
    // factor 1, stage one goes from 2 to 6 and stage two back to 2.
    const float B = s->InitialSizes.empty() ? pDef->m_InitialSize : s->InitialSizes[i];
    size = std::max(0.0001f, B + t1 * (pDef->m_TargetSizeFactor - 1.0f) * B +
                                 t2 * (pDef->m_FinalSizeFactor - pDef->m_TargetSizeFactor) * B);
  }
}

// Computes alpha afresh from the energy left, so nothing builds up between frames. Fading in is
// complete when the energy has fallen to m_FadeInEnergy, and fading out starts at m_FadeOutEnergy.
// With E 4 and these at 3 and 1, fIn is 0.5 at energy 3.5 and fOut is 0.5 at energy 0.5. The two
// single modes run from the initial to the final alpha; just the combined mode passes through the
// target alpha.
void XSPx::Fade(XParticleEmitter* pDef, BaseEmitterState* s) {
  const float E = pDef->m_InitialEnergy;
  const float a0 = pDef->m_InitialAlpha, aT = pDef->m_TargetAlpha, a1 = pDef->m_FinalAlpha;
  float R = E - pDef->m_FadeInEnergy, F = pDef->m_FadeOutEnergy;
  switch (pDef->m_FadeMode) {
    case kFadeModeFadeIn:
      QEB_ASSERT(R > kTiny && "fFadeInRange > (1.0e-9f) && \"Particle fade in range is zero\"");
      break;
    case kFadeModeFadeOut:
      QEB_ASSERT(F > kTiny && "fFadeOutRange > (1.0e-9f) && \"Particle fade out range is zero\"");
      break;
    case kFadeModeFadeInOut:
      break;
    default:
      return;
  }
  // For the combined mode, which has no assertion, a range of zero becomes an almost instant step
  // instead of a division by zero.
  R = std::max(R, kTiny);
  F = std::max(F, kTiny);
  for (size_t i = 0; i < SlotCount(s); ++i) {
    const float e = s->Energies[i];
    const float fIn = std::min(1.0f, (E - e) / R);
    const float fOut = std::max(0.0f, 1.0f - e / F);
    float& a = s->m_Set.m_Alphas[i];
    if (pDef->m_FadeMode == kFadeModeFadeIn)
      a = a0 + fIn * (a1 - a0);
    else if (pDef->m_FadeMode == kFadeModeFadeOut)
      a = a0 + fOut * (a1 - a0);
    else
      a = a0 + fIn * (aT - a0) + fOut * (a1 - aT);
  }
}

// The same curve as the fade-out mode of Fade, but without a look at m_FadeMode; SnowFrame uses it
// directly.
void XSPx::FadeOut(XParticleEmitter* pDef, BaseEmitterState* s) {
  const float F = pDef->m_FadeOutEnergy;
  QEB_ASSERT(F > kTiny && "fFadeOutRange > (1.0e-9f) && \"Particle fade out range is zero\"");
  const float fRange = std::max(F, kTiny);
  for (size_t i = 0; i < SlotCount(s); ++i)
    s->m_Set.m_Alphas[i] =
        pDef->m_InitialAlpha + std::max(0.0f, 1.0f - s->Energies[i] / fRange) * (pDef->m_FinalAlpha - pDef->m_InitialAlpha);
}

void XSPx::ColourChange(XBasicEmitter* pDef, BaseEmitterState* s) {
  const float* c0 = pDef->m_InitialColour;
  const float* cT = pDef->m_TargetColour;
  const float* c1 = pDef->m_FinalColour;
  if (pDef->m_ColourChange == kColourChangeSingleStage) {
    const float E = pDef->m_InitialEnergy;
    if (!(E > kTiny)) {
      QEB_ASSERT(0 && "fInitialEnergy > (1.0e-9f) && \"Initial energy is zero!\"");
      return;
    }
    for (size_t i = 0; i < SlotCount(s); ++i) {
      const float h = 1.0f - s->Energies[i] / E;
      float* c = &s->m_Set.m_Colours[i * 4];
      for (int k = 0; k < 3; ++k) c[k] = c0[k] + h * (c1[k] - c0[k]);
      // The single stage replaces the colour's fourth value with the initial alpha. The two-stage
      // change leaves that value as it was set at birth.
      c[3] = pDef->m_InitialAlpha;
    }
  } else if (pDef->m_ColourChange == kColourChangeTwoStage) {
    const float a1 = pDef->m_FirstColourChangeStart, b1 = pDef->m_FirstColourChangeEnd;
    const float a2 = pDef->m_SecondColourChangeStart, b2 = pDef->m_SecondColourChangeEnd;
    QEB_ASSERT(a1 - b1 > kTiny &&
               "fFirstChangeEnergyRange > (1.0e-9f) && \"Stage one of particle colour change has zero range.\"");
    QEB_ASSERT(a2 - b2 > kTiny &&
               "fSecondChangeEnergyRange > (1.0e-9f) && \"Stage two of particle colour change has zero range.\"");
    const float r1 = std::max(a1 - b1, kTiny), r2 = std::max(a2 - b2, kTiny);
    for (size_t i = 0; i < SlotCount(s); ++i) {
      const float e = s->Energies[i];
      // Both shares run from 0 to 1 as the energy falls through their stage. With a first stage
      // from 4 to 2, energy 3 gives t1 = 0.5, halfway from the initial to the target colour.
      const float t1 = Clamp01((a1 - e) / r1), t2 = Clamp01((a2 - e) / r2);
      float* c = &s->m_Set.m_Colours[i * 4];
      for (int k = 0; k < 3; ++k) c[k] = c0[k] + t1 * (cT[k] - c0[k]) + t2 * (c1[k] - cT[k]);
    }
  }
}

void XSPx::AnimateFrames(XBasicEmitter* pDef, BaseEmitterState* s) {
  // Below one frame a second the frames stay as they were set at birth, a random start frame
  // included.
  if (pDef->m_NumFrames <= 1 || pDef->m_AnimationFrameRate < 1.0f) return;
  const float E = pDef->m_InitialEnergy;
  const float fNumFrames = static_cast<float>(pDef->m_NumFrames);
  for (size_t i = 0; i < SlotCount(s); ++i) {
    const float fAge = E - s->Energies[i];
    const float fRaw = fAge * pDef->m_AnimationFrameRate;
    // A negative age (extra energy at birth) counts from frame 0.
    const uint32_t uFrame = fRaw > 0.0f && fRaw < 4.0e9f ? static_cast<uint32_t>(fRaw) : 0u;
    float& f = s->m_Set.m_Frames[i];
    // The mask wraps the frame number as a remainder would when m_NumFrames is a power of two:
    // with 8 frames at 10 a second, an age of 1.25 gives 12, and 12 & 7 = 4.
    f = static_cast<float>(uFrame & (pDef->m_NumFrames - 1u));
    QEB_ASSERT(f < fNumFrames && "*pFrameArray < fNumFrames && \"Invalid frame number in particles.\"");
  }
}

void XSPx::Spin(XBasicEmitter* pDef, BasicEmitterState* s) {
  if (pDef->m_RotationDirection == kRotationDirectionNone || pDef->m_RotationDirection == kRotationDirectionStatic)
    return;
  for (size_t i = 0; i < SlotCount(s) && i < s->RotationRates.size(); ++i)
    s->m_Set.m_Rotations[i] += s->RotationRates[i] * s->fDeltaTime;
}

// Velocities take four floats a slot and the drawn copies three, hence the two different strides.
void XSPx::CopyVelocities(XBasicEmitter* pDef, BaseEmitterState* s) {
  if (!HasVelocityCopies(pDef)) return;
  for (size_t i = 0; i < SlotCount(s); ++i)
    for (int k = 0; k < 3; ++k) s->m_Set.m_VelocityCopies[i * 3 + k] = s->Velocities[i * 4 + k];
}

void XSPx::SwitchLight(XBasicEmitter* pDef, BaseEmitterState* s) {
  if (!pDef->m_HasADeferredLight) return;
  const XEmitterLightData* pLight = pDef->m_DeferredLight;
  if (pLight == nullptr) {
    QEB_ASSERT(0 && "lightData");
    return;
  }
  if (!s->m_Set.m_bHasLight) return;
  // The time since the life began. The expiry moves on while the emitter is inactive, so that time
  // does not count. For an endless emitter the value means nothing, which is why the timed modes
  // below leave its light as it is.
  const float t = s->fLastTime - (s->fExpiryTime - pDef->m_LifeSpan);
  const bool bEndless = pDef->m_LifeSpan == -1.0f;
  switch (pLight->m_DefLightMode) {
    case kDefLightModeLightConstantOn:
      s->m_Set.m_bLightEnabled = true;
      break;
    case kDefLightModeLightTurnOn:
      if (!bEndless) s->m_Set.m_bLightEnabled = t >= pLight->m_TurnOn;
      break;
    case kDefLightModeLightTurnOff:
      if (!bEndless) s->m_Set.m_bLightEnabled = t < pLight->m_TurnOff;
      break;
    case kDefLightModeLightToggleOnOff:
      // The light is on from m_TurnOn up to, but not including, m_TurnOff: with 2 and 5 it is lit
      // at 2 and dark at 5.
      if (!bEndless) s->m_Set.m_bLightEnabled = pLight->m_TurnOn <= t && t < pLight->m_TurnOff;
      break;
    default:
      break;
  }
}

namespace {

// Size, fade, colour, frames and spin: the appearance steps the basic and
// the trail kinds share.
void ChangeAppearance(XBasicEmitter* pDef, BasicEmitterState* s) {
  if (pDef->m_SizeChange == kSizeChangeSingleStage)
    XSPx::SizeChangeSingleStage(pDef, s);
  else if (pDef->m_SizeChange == kSizeChangeTwoStage)
    XSPx::SizeChangeTwoStage(pDef, s);
  XSPx::Fade(pDef, s);
  XSPx::ColourChange(pDef, s);
  if (pDef->m_NumFrames > 1) XSPx::AnimateFrames(pDef, s);
  XSPx::Spin(pDef, s);
}

}  // namespace

// Emission comes last, so new particles are first shown with their birth values, and those whose
// energy ran out in this frame are killed before it ends. Velocities are copied after the move, so
// that the copies include this frame's forces.
void XSPx::BasicFrame(XBasicEmitter* pDef, BasicEmitterState* s) {
  AgeParticles(s);
  MoveParticles(pDef, s, s->fSpeedFactorPerSec);
  CopyVelocities(pDef, s);
  ChangeAppearance(pDef, s);
  SwitchLight(pDef, s);
  UpdateEmission(pDef, s);
}

// --- trail and snow --------------------------------------------------------------------

void XSPx::SpawnTrail(XMissileTrailEmitter* pDef, MissileTrailEmitterState* s) {
  const bool bWorld = pDef->m_EmitterUsesWorldSpace != 0;
  // The translation inside the matrix, which the loop below moves to each birth place in turn.
  float* t = pDef->m_EmitterXForm + 9;
  float P[3];
  std::copy(bWorld ? t : s->vInstancePos, (bWorld ? t : s->vInstancePos) + 3, P);
  const float* L = s->vLastEmitPos;
  const auto setLast = [&] { std::copy(P, P + 3, s->vLastEmitPos); };
  if (L[0] * L[0] + L[1] * L[1] + L[2] * L[2] <= 1.0e-18f) {
    setLast();  // never set: the trail starts here
    return;
  }
  const float D[3] = {P[0] - L[0], P[1] - L[1], P[2] - L[2]};
  const float d = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
  // No trail for a standstill or a jump (a NaN place lays none either).
  if (!(d >= 0.001f && d <= 1000.0f)) {
    setLast();
    return;
  }
  // A gap of 0 would divide by zero; the 1 is written into the definition and stays there.
  if (pDef->m_MaxParticleGap == 0.0f) pDef->m_MaxParticleGap = 1.0f;
  const float n = d / pDef->m_MaxParticleGap;
  // Less than a gap: the distance builds up over the next frames. (A
  // negative or NaN gap lays nothing.)
  if (!(n >= 1.0f)) return;
  // The distance is split into a whole number of equal steps: 10 units with a gap of 3 give n =
  // 3.33 and k = 3, with births at 0, 3.33 and 6.67 from the last place. None falls on P, where
  // the next stretch starts.
  float k = std::floor(n + 0.5f);
  const float fStep = 1.0f / k;
  float Q[3] = {L[0], L[1], L[2]};
  const float R = pDef->m_RandomParticleOffset;
  float r[3] = {EmitterRnd::Signed(), EmitterRnd::Signed(), EmitterRnd::Signed()};
  // The path is at most 1000 units long: k is bounded by 1000 / gap; a
  // full emitter lays no more.
  while (k > 1.0e-9f && s->nActiveCount < static_cast<int32_t>(pDef->m_MaxParticles)) {
    k -= 1.0f;
    if (bWorld)
      for (int c = 0; c < 3; ++c) t[c] = Q[c] + r[c] * R;
    SpawnParticles(pDef, s, 1);
    for (int c = 0; c < 3; ++c) Q[c] += D[c] * fStep;
    for (float& c : r) c = EmitterRnd::Signed();
  }
  // The emitter goes back to its true place, since the births have left the translation somewhere
  // along the path.
  if (bWorld) std::copy(P, P + 3, t);
  setLast();
}

// Trail particles are aged and restyled but not moved, so they stay where they were laid.
// vInstancePos must be set before the emission, because SpawnTrail measures the path of a
// local-space emitter from it.
void XSPx::MissileTrailFrame(XMissileTrailEmitter* pDef, MissileTrailEmitterState* s, const float afInstance[3]) {
  // While the emitter is inactive the last place follows it, so that switching it on again does
  // not lay a trail across the distance covered meanwhile.
  if (!pDef->m_Active) std::copy(pDef->GetTranslation(), pDef->GetTranslation() + 3, s->vLastEmitPos);
  AgeParticles(s);
  ChangeAppearance(pDef, s);
  std::copy(afInstance, afInstance + 3, s->vInstancePos);
  UpdateEmission(pDef, s);
}

void XSPx::SnowFrame(XSnowEmitter* pDef, SnowEmitterState* s) {
  // 1. Above the camera.
  float C[3] = {pDef->m_CameraMatrix[9], pDef->m_CameraMatrix[10] + pDef->m_HeightAboveCamera,
                pDef->m_CameraMatrix[11]};
  std::copy(C, C + 3, pDef->m_EmitterXForm + 9);
  // 2-3. A cut of 600 units or more shifts the cloud instead of moving it.
  AgeParticles(s);
  const float D[3] = {C[0] - s->vLastCameraPos[0], C[1] - s->vLastCameraPos[1], C[2] - s->vLastCameraPos[2]};
  // 360000 is 600 squared, which spares the square root. In a cut the particles keep their places
  // relative to the camera, so the snow does not stay behind.
  if (D[0] * D[0] + D[1] * D[1] + D[2] * D[2] >= 360000.0f) {
    for (size_t i = 0; i < SlotCount(s); ++i) {
      EmitterParticleSet::Position& p = s->m_Set.m_Positions[i];
      p.x += D[0];
      p.y += D[1];
      p.z += D[2];
    }
  } else {
    MoveParticles(pDef, s, s->fSpeedFactorPerSec);
  }
  // 4-5. Size and alpha by their single rules.
  SizeChangeSingleStage(pDef, s);
  FadeOut(pDef, s);
  // 6. Kicks.
  for (size_t i = 0; i < SlotCount(s) && i < s->DisturbMarks.size(); ++i) {
    // Energy falls, so the difference is the life used since the last kick. With an interval of
    // 0.5 and a mark of 3, energy 2.4 gives 0.6 and a kick, and the mark becomes 2.4. The kick
    // replaces the x and z velocities and leaves the fall in y alone.
    if (s->DisturbMarks[i] - s->Energies[i] > pDef->m_DisturbIntervalEnergy) {
      s->DisturbMarks[i] = s->Energies[i];
      s->Velocities[i * 4] = EmitterRnd::Signed() * pDef->m_MaxDisturbAmount;
      s->Velocities[i * 4 + 2] = EmitterRnd::Signed() * pDef->m_MaxDisturbAmount;
    }
  }
  // 7.
  UpdateEmission(pDef, s);
  // 8. Narrower when the camera looks up or down.
  const float f = std::fabs(pDef->m_CameraMatrix[7]);
  // With f at 0.6 the width falls to 0.4 of its base, but the height no lower than 0.5. Since this
  // follows the emission, it takes effect at the next frame's births.
  pDef->m_MinEmitterRadius = s->fMinRadiusBase * (1.0f - f);
  pDef->m_MaxEmitterRadius = s->fMaxRadiusBase * std::max(0.5f, 1.0f - f);
  // Saved with the height above the camera included, as C is compared with it on the next frame.
  std::copy(C, C + 3, s->vLastCameraPos);
}
