/*
 * Supplies the emitters that record their calls, the entity that answers follow queries and the
 * tree in which the effects tests run. An emitter writes into a record that it shares with the
 * library's list, so a test can read the record after the emitter is gone. The tree creates the
 * task managers, the catalogue and the effects manager in that order, and Tick moves them on by
 * one logic step.
 */
#include "tests/game/effects/EffectsTestSupport.h"

#include "game/tasktree/Trackable.h"

namespace effectstest {

namespace {

class RecordingEmitter final : public EffectEmitter {
 public:
  explicit RecordingEmitter(std::shared_ptr<EmitterRecord> pRecord) : m_pRecord(std::move(pRecord)) {}
  ~RecordingEmitter() override { m_pRecord->m_bDestroyed = true; }
  void SetEmission(bool bOn, bool) override { m_pRecord->m_bEmitting = bOn; }
  // Through m_bAlive a test can keep an emitter alive after its emission has stopped.
  bool IsAlive() override { return m_pRecord->m_bEmitting || m_pRecord->m_bAlive; }
  bool IsListed() override { return true; }
  bool GetFilled(bool* pbFilled) override {
    *pbFilled = false;
    return true;
  }
  void MarkFinished() override { m_pRecord->m_bFinished = true; }
  void EndLifeSpan() override {}
  void SetTransform(const float afPosition[3], const float[3]) override {
    for (int i = 0; i < 3; ++i) m_pRecord->m_Position[i] = afPosition[i];
  }
  void SetColour(const float afColour[4]) override {
    for (int i = 0; i < 4; ++i) m_pRecord->m_Colour[i] = afColour[i];
  }
  bool GetTargetAlpha(float* pfAlpha) override {
    *pfAlpha = 1.0f;
    return true;
  }
  void SetTargetAlpha(float) override {}
  void SetWindVector(const float[3]) override {}
  void SetWindLimits(float, float) override {}
  void SetEdges(int32_t) override {}
  void ApplyWind() override {}

 private:
  std::shared_ptr<EmitterRecord> m_pRecord;
};

// The first character goes into the lowest byte, so "Pos2" becomes 0x32736F50.
constexpr uint32_t EffectsTestFourCC(const char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::unique_ptr<EffectEmitter> RecordingLibrary::CreateEmitter(uint32_t uDefinition, int32_t iLayer) {
  auto pRecord = std::make_shared<EmitterRecord>();
  pRecord->m_Definition = uDefinition;
  pRecord->m_Layer = iLayer;
  m_Emitters.push_back(pRecord);
  return std::make_unique<RecordingEmitter>(pRecord);
}

void FollowedEntity::Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t) {
  if (uFourCC == EffectsTestFourCC("Pos2"))
    query.SetVector2(m_Pos[0], m_Pos[1]);
  else if (uFourCC == EffectsTestFourCC("Off2"))
    query.SetVector2(m_Off[0], m_Off[1]);
  else if (uFourCC == EffectsTestFourCC("Rot3"))
    query.SetVector3(m_Rot[0], m_Rot[1], m_Rot[2]);
  else
    query.SetNoComment();
}

EffectsTree::EffectsTree(const std::vector<std::pair<std::string, std::string>>& effects) {
  m_pEngine = new TaskManager;
  m_pTaskMan = new TaskMan;
  m_pTaskMan->OnTaskBirth();
  m_pParticles = new ParticleMan;
  for (const auto& effect : effects) m_pParticles->BuildEffect(effect.first.c_str(), effect.second.c_str());
  m_pRoot = new BaseEntity;
  m_pTaskMan->SetRoot(m_pRoot.Get());
  m_pEffects = new EffectsMan;
  m_pRoot->AddChild(m_pEffects.Get());
}

EffectsTree::~EffectsTree() {
  // The root is detached while the task manager still exists; the members are then released in the
  // reverse of the order in which they were created.
  m_pTaskMan->RemoveRoot();
  m_pEffects = nullptr;
  m_pRoot = nullptr;
  m_pParticles = nullptr;
  m_pTaskMan = nullptr;
  m_pEngine = nullptr;
}

void EffectsTree::Tick(bool bDraw) {
  m_fTime += TaskMan::kLogicStep;
  // Both passes receive the running total and not the step, so a frame draws the same moment that
  // the logic has just computed.
  m_pTaskMan->LogicalUpdate(m_fTime);
  if (bDraw) m_pTaskMan->GraphicalUpdate(m_fTime);
}

}  // namespace effectstest
