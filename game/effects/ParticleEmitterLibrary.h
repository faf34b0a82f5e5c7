// The door from the game's effects to the engine particle library: loading
// emitter definitions, creating emitters from them and the operations the
// effects use on a live emitter.
//
// Effects reach emitters only through this interface, so that the logic
// side (handles, definition ids, logical blocks) works the same whether a
// particle library is installed or not. The program installs the library
// over the engine particle library (SpxEmitterLibrary); until one is
// installed the null one serves: it loads no definition and creates no
// emitter, and says so once at start-up.
// Main thread only, except the rate modifier (set from the options).
#pragma once

#include <cstdint>
#include <memory>

// One engine emitter. Owned by the effect that created it.
class EffectEmitter {
 public:
  virtual ~EffectEmitter() = default;
  // Emission on or off; when switched off, live particles are cleared
  // unless bKeepLive.
  virtual void SetEmission(bool bOn, bool bKeepLive) = 0;
  // Emitting or holding live particles.
  virtual bool IsAlive() = 0;
  // In the particle service's active list.
  virtual bool IsListed() = 0;
  // False without a run-time state; else its last-slot-reached flag in
  // *pbFilled.
  virtual bool GetFilled(bool* pbFilled) = 0;
  // The entity is finished (it dies with its particles) or its life span
  // ends now.
  virtual void MarkFinished() = 0;
  virtual void EndLifeSpan() = 0;
  virtual void SetTransform(const float afPosition[3], const float afRotation[3]) = 0;
  // "ParticlecolourColor" of every shader instance of the emitter.
  virtual void SetColour(const float afColour[4]) = 0;
  // False when the emitter has no definition.
  virtual bool GetTargetAlpha(float* pfAlpha) = 0;
  virtual void SetTargetAlpha(float fAlpha) = 0;
  virtual void SetWindVector(const float afWind[3]) = 0;
  virtual void SetWindLimits(float fStrength, float fMaxSideways) = 0;
  virtual void SetEdges(int32_t iEdges) = 0;
  virtual void ApplyWind() = 0;
};

class ParticleEmitterLibrary {
 public:
  virtual ~ParticleEmitterLibrary() = default;
  // The start-up log line of a least form, or null for a real library.
  virtual const char* GetLeastFormNote() const = 0;
  // Loads the emitter definition file into the definition slot; false when
  // nothing was loaded.
  virtual bool LoadDefinition(const char* pszPath, uint32_t uIndex) = 0;
  virtual void SetDefinitionRateModifier(uint32_t uIndex, float fRate) = 0;
  // The particle service's own rate modifier.
  virtual void SetRateModifier(float fRate) = 0;
  // False when the shader library could not be loaded.
  virtual bool LoadShaderLibrary(const char* pszPath) = 0;
  // The groups of the loaded shader library.
  virtual uint32_t GetShaderGroupCount() const { return 0; }
  // Lets the shader library go (the particle catalogue's end).
  virtual void ReleaseShaderLibrary() {}
  // An emitter of the definition in the scene layer (0..26), or null.
  virtual std::unique_ptr<EffectEmitter> CreateEmitter(uint32_t uDefinition, int32_t iLayer) = 0;
  // Puts the emitter back into the service's active list.
  virtual void RestartEmitter(EffectEmitter* pEmitter) = 0;

  // The installed library; the null library unless one was installed.
  static ParticleEmitterLibrary& Get();
  // Installs a library (not owned; null restores the null library).
  static void Install(ParticleEmitterLibrary* pLibrary);
};
