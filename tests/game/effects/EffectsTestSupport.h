// Support for the effects tests: a particle library that records what the
// effects do with their emitters, and a task tree with a ready particle
// catalogue and effects manager, driven tick by tick as the program does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/effects/EffectsMan.h"
#include "game/effects/ParticleEmitterLibrary.h"
#include "game/effects/ParticleMan.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebPtr.h"

namespace effectstest {

using Catalogue = std::vector<std::pair<std::string, std::string>>;

struct EmitterRecord {
  uint32_t m_Definition = 0;
  int32_t m_Layer = 0;
  bool m_bEmitting = false;
  bool m_bAlive = false;  // set by a test: live particles remain
  bool m_bFinished = false;
  bool m_bDestroyed = false;
  float m_Position[3] = {0.0f, 0.0f, 0.0f};
  float m_Colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

class RecordingLibrary final : public ParticleEmitterLibrary {
 public:
  const char* GetLeastFormNote() const override { return nullptr; }
  bool LoadDefinition(const char* pszPath, uint32_t) override {
    m_Loaded.push_back(pszPath);
    return true;
  }
  void SetDefinitionRateModifier(uint32_t, float) override { ++m_uRateWrites; }
  void SetRateModifier(float) override {}
  bool LoadShaderLibrary(const char*) override { return true; }
  std::unique_ptr<EffectEmitter> CreateEmitter(uint32_t uDefinition, int32_t iLayer) override;
  void RestartEmitter(EffectEmitter*) override {}

  std::vector<std::string> m_Loaded;
  std::vector<std::shared_ptr<EmitterRecord>> m_Emitters;
  uint32_t m_uRateWrites = 0;
};

// Installs the library for the scope.
class ScopedLibrary {
 public:
  ScopedLibrary() { ParticleEmitterLibrary::Install(&m_Library); }
  ~ScopedLibrary() { ParticleEmitterLibrary::Install(nullptr); }
  RecordingLibrary m_Library;
};

// An entity that answers the follow tags.
class FollowedEntity : public BaseEntity {
 public:
  void Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  float m_Pos[2] = {0.0f, 0.0f};
  float m_Off[2] = {0.0f, 0.0f};
  float m_Rot[3] = {0.0f, 0.0f, 0.0f};
};

// The engine task manager, the game task manager with a root, the
// catalogue with the given effects (name, effect file text) and an
// effects manager under the root.
class EffectsTree {
 public:
  explicit EffectsTree(const std::vector<std::pair<std::string, std::string>>& effects);
  ~EffectsTree();
  // One logic tick; with bDraw, a graphical pass after it.
  void Tick(bool bDraw);
  EffectsMan& Effects() { return *m_pEffects; }
  TaskMan& Tasks() { return *m_pTaskMan; }

  QebPtr<TaskManager> m_pEngine;
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<ParticleMan> m_pParticles;
  QebPtr<BaseEntity> m_pRoot;
  QebPtr<EffectsMan> m_pEffects;
  float m_fTime = 0.0f;
};

}  // namespace effectstest
