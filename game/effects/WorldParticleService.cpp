#include "game/effects/WorldParticleService.h"

namespace {
WorldParticleService g_WorldParticleService;
}  // namespace

void WorldParticleService::Install() { ParticleService::SetInstance(&g_WorldParticleService); }

void WorldParticleService::Uninstall() {
  if (ParticleService::GetInstance() == &g_WorldParticleService) ParticleService::SetInstance(nullptr);
}

std::shared_ptr<XEmitterEntity> WorldParticleService::CreateEmitter(const std::string& /*strEffectFile*/,
                                                                    const char* /*pszPass*/) {
  // Without a particle library no definition can be loaded.
  return nullptr;
}
