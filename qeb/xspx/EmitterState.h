// The particle library's run-time core: each emitter's state, the
// emitters' own random source and the per-frame steps every kind shares
// (emission, slot allocation, birth on the emitter's shape, motion under
// drag, gravity and wind, ageing and the death pass) and the appearance of
// a particle over its life (size, alpha, colour, frames, spin, light).
//
// Times are seconds of the particle service's clock. A particle's energy is
// its remaining life; it dies when that reaches 0. A slot is free when the
// size in its position entry is exactly 0. Everything here is visual: no
// value reaches the game's logic, and the random source is the library's
// own. One thread (the one that updates the particle service).
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xs/XPsShape.h"

class XParticleEmitter;
class XBasicEmitter;
class XMissileTrailEmitter;
class XSnowEmitter;
class XEmitterEntity;
class XPsParticleSet;

// An additive lagged-Fibonacci generator of 30-bit values, seeded once from
// the millisecond clock (tests may seed it).
namespace EmitterRnd {
void Seed(uint32_t uSeed);
uint32_t Next();
// In [-1, 1].
float Signed();
// In [0, 1].
float Unit();
}  // namespace EmitterRnd

// A run of per-slot values the simulation writes in place: a view of one of
// the drawn particle set's arrays (see EmitterParticleSet).
template <class T>
struct EmitterSlots {
  T* p = nullptr;
  size_t n = 0;
  T& operator[](size_t i) { return p[i]; }
  const T& operator[](size_t i) const { return p[i]; }
  size_t size() const { return n; }
  bool empty() const { return n == 0; }
  T* begin() { return p; }
  T* end() { return p + n; }
  const T* begin() const { return p; }
  const T* end() const { return p + n; }
};

// What the renderer draws of one emitter. The per-slot arrays are those of
// the definition's particle set (`XPsParticleSet`), kept at nLastActive + 1
// entries: the simulation writes the drawn arrays themselves, and nothing
// is copied for the draw. The sway is the simulation's own (the set's
// offsets are made of it); the draw settings are copied from the
// definition at set-up and given to the set with each frame.
struct EmitterParticleSet {
  struct Position {
    float x, y, z, size;  // size 0: a free slot (the set's XCoord4f)
  };
  QebPtr<XPsParticleSet> m_pTarget;    // the set whose arrays these are
  EmitterSlots<Position> m_Positions;  // the set's positions and sizes
  EmitterSlots<float> m_Colours;       // 4 per slot (r, g, b, a); only with a colour change
  EmitterSlots<float> m_Alphas;        // 1 per slot
  EmitterSlots<float> m_Frames;        // 1 per slot
  EmitterSlots<float> m_Rotations;     // 1 per slot, radians
  EmitterSlots<float> m_VelocityCopies; // 3 per slot
  std::vector<float> m_Sway;           // 3 per slot: offset, target, steps
  int32_t m_BlendMode = 0;             // 0 normal, 1 additive, 2 subtractive
  bool m_bInWorldSpace = false;
  bool m_bHasColours = false;          // the colour array is in use
  int32_t m_RotationLockMode = 0;
  float m_StretchMul = 1.0f;
  bool m_bVelocityStretchEnabled = false;
  float m_StretchReferenceSpeed = 1.0f;
  uint16_t m_PageFrameWidth = 1;
  float m_FrameWidth = 1.0f;
  float m_FrameHeight = 1.0f;
  // The emitter's light: present, and lit this frame.
  bool m_bHasLight = false;
  bool m_bLightEnabled = false;
};

struct BaseEmitterState {
  BaseEmitterState();
  virtual ~BaseEmitterState();

  std::vector<float> Velocities;     // 4 per slot
  std::vector<float> GustVelocities; // 4 per slot; (0, 0, 0, -1) when empty
  std::vector<float> Energies;       // 1 per slot
  // The emitters particles carry along (one per slot, with a secondary
  // template) and the ones started where a particle dies (with a
  // particle-death template); null until the entity makes them.
  std::vector<QebPtr<XEmitterEntity>> SecondaryEmitters;
  std::vector<QebPtr<XEmitterEntity>> DeathEmitters;
  int32_t nActiveCount = 0;
  int32_t nPeakCount = 0;
  int32_t nMemoryBytes = 0;
  int32_t nLastActive = -1;
  int32_t nFreeHint = -1;
  float fExpiryTime = 0.0f;
  float fLastEmitTime = 0.0f;
  float fLastTime = 0.0f;
  float fDeltaTime = 0.0f;
  float fRateJitter = 0.0f;
  float fElapsed = 0.0f;
  float fEmitCarry = 0.0f;
  uint8_t bExpired = 0;
  float fMinSpread = 0.0f;
  float fMaxSpread = 0.0f;
  float fSizeFactorPerSec = 0.0f;
  float fAltRatePhase = 0.0f;
  uint8_t bHasSway = 0;
  uint8_t bGroundKill = 0;
  float fGroundHeight = 0.0f;
  float fWindRefStrength = 0.0f;
  uint8_t bWindLimit = 0;
  float fWindLimitSpeedSq = 0.0f;
  float fMaxEdgeSpeed = 0.0f;

  EmitterParticleSet m_Set;
};

struct BasicEmitterState : BaseEmitterState {
  std::vector<float> RotationRates;  // radians per second; only when rotating
  std::vector<float> InitialSizes;   // only with a size deviation
  float fSpeedFactorPerSec = 1.0f;
  uint8_t bLastSlotReached = 0;
};

// A trail follows a moving object and lays particles along the path it
// travelled since the last frame.
struct MissileTrailEmitterState : BasicEmitterState {
  float vLastEmitPos[3] = {0.0f, 0.0f, 0.0f};  // where the last segment ended
  float vInstancePos[3] = {0.0f, 0.0f, 0.0f};  // the emitter's own place (local space)
};

// Snow rides above the camera; its cloud is shifted when the camera jumps.
struct SnowEmitterState : BaseEmitterState {
  std::vector<float> DisturbMarks;  // the energy at the slot's last kick
  float vLastCameraPos[3] = {0.0f, 0.0f, 0.0f};
  float fMaxRadiusBase = 0.0f;
  float fMinRadiusBase = 0.0f;
  float fSpeedFactorPerSec = 1.0f;  // no drag
};

namespace XSPx {

// The particle memory every emitter together may use.
inline constexpr int32_t kParticleMemoryBudget = 4194304;

// (Re)initialises the shared state; creates a plain state when there is
// none.
void InitCommonState(XParticleEmitter* pDef, float fNow);
// Creates or reuses the basic kind's state, applies the memory budget
// (uTotalMemory: what the other emitters already use), then the common and
// the basic set-up.
void InitBasicState(XBasicEmitter* pDef, float fNow, int32_t iTotalMemory);
// The bytes one particle of the definition costs (basic and trail kinds).
int32_t EstimateBytesPerParticle(const XBasicEmitter* pDef);
int32_t EstimateTrailBytesPerParticle(const XMissileTrailEmitter* pDef);
// The trail kind: a new state, the basic set-up, births on every frame
// (they follow the path, not a rate) and the path's start.
void InitMissileTrailState(XMissileTrailEmitter* pDef, float fNow, int32_t iTotalMemory);
// The snow kind: a new state without a memory estimate.
void InitSnowState(XSnowEmitter* pDef, float fNow);

// One frame of the basic kind after the entity's prologue: ageing, motion,
// appearance, then emission.
void BasicFrame(XBasicEmitter* pDef, BasicEmitterState* pState);
// The trail kind's frame: appearance, then births along the path. fInstance:
// the emitter's own place (used in local space).
void MissileTrailFrame(XMissileTrailEmitter* pDef, MissileTrailEmitterState* pState, const float afInstance[3]);
// The snow kind's frame: follow the camera, age, move (or shift the cloud
// after a cut), size, fade out, kicks, births, then the radii.
void SnowFrame(XSnowEmitter* pDef, SnowEmitterState* pState);

// Expiry, the death pass and this frame's births, one per kind.
void UpdateEmission(XBasicEmitter* pDef, BasicEmitterState* pState);
void UpdateEmission(XMissileTrailEmitter* pDef, MissileTrailEmitterState* pState);
void UpdateEmission(XSnowEmitter* pDef, SnowEmitterState* pState);
void KillParticles(XParticleEmitter* pDef, BaseEmitterState* pState, float fReviveEnergy);
void SpawnParticles(XBasicEmitter* pDef, BasicEmitterState* pState, int32_t iCount);
void SpawnParticles(XSnowEmitter* pDef, SnowEmitterState* pState, int32_t iCount);
// The trail's births: particles laid at an even spacing from the last end
// point to the emitter's place.
void SpawnTrail(XMissileTrailEmitter* pDef, MissileTrailEmitterState* pState);
void InitParticle(XParticleEmitter* pDef, BaseEmitterState* pState, int32_t iSlot);
void SpawnParticle(XBasicEmitter* pDef, BasicEmitterState* pState, int32_t iSlot);
void MoveParticles(XParticleEmitter* pDef, BaseEmitterState* pState, float fSpeedFactorPerSec);
void AgeParticles(BaseEmitterState* pState);
void Lerp4(float* pOut, const float* pA, const float* pB, float fPercentage);

// Appearance over life.
void SizeChangeSingleStage(XParticleEmitter* pDef, BaseEmitterState* pState);
void SizeChangeTwoStage(XBasicEmitter* pDef, BasicEmitterState* pState);
void Fade(XParticleEmitter* pDef, BaseEmitterState* pState);
// The fade-out rule whatever the definition's FadeMode (the snow kind).
void FadeOut(XParticleEmitter* pDef, BaseEmitterState* pState);
void ColourChange(XBasicEmitter* pDef, BaseEmitterState* pState);
void AnimateFrames(XBasicEmitter* pDef, BaseEmitterState* pState);
void Spin(XBasicEmitter* pDef, BasicEmitterState* pState);
void CopyVelocities(XBasicEmitter* pDef, BaseEmitterState* pState);
void SwitchLight(XBasicEmitter* pDef, BaseEmitterState* pState);

}  // namespace XSPx
