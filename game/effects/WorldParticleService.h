// The particle service the world system's level particle nodes ask for
// emitter entities. Least form: the program has no particle library yet, so
// no effect file becomes an emitter; the nodes keep their lists, delays and
// responses and show nothing. Installed once at start-up. Main thread only.
#pragma once

#include "common/worldsystem/WS_ParticleService.h"

class WorldParticleService final : public ParticleService {
 public:
  static constexpr const char* kLeastFormLine =
      "ParticleService: least form, no particle library: level particle nodes get no emitters";

  // Installs the one instance as the world's particle service.
  static void Install();
  static void Uninstall();

  std::shared_ptr<XEmitterEntity> CreateEmitter(const std::string& strEffectFile, const char* pszPass) override;
};
