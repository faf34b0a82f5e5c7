/*
 * Keeps the one pointer through which effects reach the particle library; it starts at a null
 * library whose loads fail and whose CreateEmitter returns null, so callers must accept a missing
 * emitter.
 */
#include "game/effects/ParticleEmitterLibrary.h"

namespace {

class NullParticleEmitterLibrary final : public ParticleEmitterLibrary {
 public:
  const char* GetLeastFormNote() const override {
    return "ParticleEmitterLibrary: least form, no particle library: emitter definitions are not loaded and "
           "effects draw no emitters";
  }
  bool LoadDefinition(const char*, uint32_t) override { return false; }
  void SetDefinitionRateModifier(uint32_t, float) override {}
  void SetRateModifier(float) override {}
  bool LoadShaderLibrary(const char*) override { return false; }
  std::unique_ptr<EffectEmitter> CreateEmitter(uint32_t, int32_t) override { return nullptr; }
  void RestartEmitter(EffectEmitter*) override {}
};

NullParticleEmitterLibrary g_ParticleEmitterLibraryNull;
ParticleEmitterLibrary* g_pParticleEmitterLibrary = &g_ParticleEmitterLibraryNull;

}  // namespace

ParticleEmitterLibrary& ParticleEmitterLibrary::Get() { return *g_pParticleEmitterLibrary; }

void ParticleEmitterLibrary::Install(ParticleEmitterLibrary* pLibrary) {
  // Only the address is kept, so an installed library must stay alive until another, or null, is
  // installed in its place.
  g_pParticleEmitterLibrary = pLibrary != nullptr ? pLibrary : &g_ParticleEmitterLibraryNull;
}
