// The game's effects over the engine particle library (qeb/xspx): emitter
// definitions read from the effect files the particle catalogue names,
// emitters made by the particle service from clones of them on the scene
// layer an effect names, and the emitter operations the effects use.
//
// The particle shader library ("ParticleShaders.qeb", a group of particle
// shapes) is handed to the particle service, whose emitters' instances draw
// their particle sets with its shapes; without it emitters run undrawn.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/effects/ParticleEmitterLibrary.h"
#include "qeb/xbase/QebPtr.h"

class XInteriorNode;
class XParticleEmitter;

class SpxEmitterLibrary final : public ParticleEmitterLibrary {
 public:
  SpxEmitterLibrary();
  ~SpxEmitterLibrary() override;

  const char* GetLeastFormNote() const override { return nullptr; }
  // Reads the object archive; the definition must pass
  // XParticleEmitter::AcceptLoaded.
  bool LoadDefinition(const char* pszPath, uint32_t uIndex) override;
  void SetDefinitionRateModifier(uint32_t uIndex, float fRate) override;
  void SetRateModifier(float fRate) override;
  // Reads the shader library's archive; its root's children are the groups.
  bool LoadShaderLibrary(const char* pszPath) override;
  uint32_t GetShaderGroupCount() const override { return m_uShaderGroups; }
  // Also the particle service's.
  void ReleaseShaderLibrary() override;
  std::unique_ptr<EffectEmitter> CreateEmitter(uint32_t uDefinition, int32_t iLayer) override;
  void RestartEmitter(EffectEmitter* pEmitter) override;

  // Lets every definition and the shader library go: at the program's
  // shutdown, while the engine's container classes still run (a definition
  // let go by a static destructor after them would free lists they no
  // longer know).
  void Clear();

  // Definitions loaded (slots that hold one).
  uint32_t GetDefinitionCount() const;
  XParticleEmitter* GetDefinition(uint32_t uIndex) const;

 private:
  std::vector<QebPtr<XParticleEmitter>> m_Definitions;
  uint32_t m_uShaderGroups = 0;
  QebPtr<XInteriorNode> m_pShaderLibrary;  // the particle service's shader library
};
