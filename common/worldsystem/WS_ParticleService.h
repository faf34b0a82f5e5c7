// The world system's door to the game's particle service: level particle
// nodes ask it for emitter entities made from effect files. The game
// installs its service at start-up; without one no emitter is made.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "qeb/xmath/XVector3.h"

// One emitter of particles placed in the world.
class XEmitterEntity {
 public:
  virtual ~XEmitterEntity() = default;
  // Switches emission; clearing empties the live particles.
  virtual void SetEmitting(bool bOn, bool bClearParticles) = 0;
  virtual void SetPosition(const XVector3f& position) = 0;
  virtual void SetExternalForce(const XVector3f& force) = 0;
  // A finished emitter is no longer updated.
  virtual void SetFinished(bool bFinished) = 0;
};

class ParticleService {
 public:
  virtual ~ParticleService() = default;
  // The installed service, or null.
  static ParticleService* GetInstance() { return c_pInstance; }
  static void SetInstance(ParticleService* pService) { c_pInstance = pService; }
  // An emitter (persistent: not retired at the end of its lifetime) made
  // from the effect file ("particles:/" + name) in the render pass; null
  // when the file cannot be loaded as an emitter definition.
  virtual std::shared_ptr<XEmitterEntity> CreateEmitter(const std::string& strEffectFile, const char* pszPass) = 0;

 private:
  static inline ParticleService* c_pInstance = nullptr;
};
