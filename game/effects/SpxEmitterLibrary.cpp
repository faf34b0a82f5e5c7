/*
 * Keeps the loaded emitter definitions and the shader library, and makes emitters through the
 * particle service. Definitions sit in a vector at the index the caller chose, and CreateEmitter
 * takes that same index. Each emitter is returned as a SpxEffectEmitter, which holds a reference
 * to its engine entity and forwards the effect's calls to it. The service may be absent: loading
 * still works then, and CreateEmitter answers null until a service exists.
 */
#include "game/effects/SpxEmitterLibrary.h"

#include <cmath>

#include "game/effects/EffectsLog.h"
#include "game/render/SceneScriptMan.h"
#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xspx/EmitterState.h"
#include "qeb/xspx/ParticleService.h"
#include "qeb/xspx/XEmitterEntity.h"
#include "qeb/xspx/XParticleEmitter.h"

namespace {

// One emitter of the particle service, held by the effect that made it.
class SpxEffectEmitter final : public EffectEmitter {
 public:
  explicit SpxEffectEmitter(QebPtr<XEmitterEntity> pEntity) : m_pEntity(std::move(pEntity)) {}

  // The second argument is true only when emission is turned off and the live particles are not to
  // be kept; turning emission on never sets it.
  void SetEmission(bool bOn, bool bKeepLive) override { m_pEntity->SetActive(bOn, !bOn && !bKeepLive); }
  // An emitter that has stopped emitting still counts as alive until its last particle is gone.
  bool IsAlive() override { return m_pEntity->IsActive() || m_pEntity->GetParticleCount() > 0; }
  bool IsListed() override { return m_pEntity->IsListed(); }
  bool GetFilled(bool* pbFilled) override {
    const BaseEmitterState* pState = m_pEntity->GetState();
    const auto* pBasic = dynamic_cast<const BasicEmitterState*>(pState);
    // Without a run-time state the answer is unknown, so the call fails and *pbFilled stays
    // unwritten. A state of another kind than BasicEmitterState succeeds and reads as not filled.
    if (pState == nullptr) return false;
    if (pbFilled != nullptr) *pbFilled = pBasic != nullptr && pBasic->bLastSlotReached != 0;
    return true;
  }
  void MarkFinished() override { m_pEntity->SetFinished(); }
  void EndLifeSpan() override {
    const ParticleService* pService = ParticleService::GetInstance();
    // A span of zero seconds counted from the service's present clock, so the life is over as of
    // now.
    m_pEntity->SetLifeSpan(0.0f, pService != nullptr ? pService->GetClock() : 0.0f);
  }
  void SetTransform(const float afPosition[3], const float afRotation[3]) override {
    m_pEntity->SetPosition(afPosition);
    m_pEntity->SetRotation(afRotation);
  }
  void SetColour(const float afColour[4]) override { m_pEntity->SetTint(afColour); }
  bool GetTargetAlpha(float* pfAlpha) override {
    const XParticleEmitter* pDef = m_pEntity->GetDefinition();
    if (pDef == nullptr) return false;
    if (pfAlpha != nullptr) *pfAlpha = pDef->m_TargetAlpha;
    return true;
  }
  void SetTargetAlpha(float fAlpha) override {
    if (XParticleEmitter* pDef = m_pEntity->GetDefinition()) pDef->m_TargetAlpha = fAlpha;
  }
  void SetWindVector(const float afWind[3]) override { m_pEntity->SetWindVector(afWind); }
  void SetWindLimits(float fStrength, float fMaxSideways) override {
    // The limits need a run-time state (the kinds without one ignore them).
    if (m_pEntity->GetState() != nullptr) m_pEntity->EnableWindLimit(fStrength, fMaxSideways);
  }
  void SetEdges(int32_t iEdges) override { m_pEntity->SetEdges(iEdges); }
  void ApplyWind() override { m_pEntity->ApplyWindGust(); }

  XEmitterEntity* GetEntity() const { return m_pEntity.Get(); }

 private:
  QebPtr<XEmitterEntity> m_pEntity;
};

}  // namespace

// Defined here, where the full types are included, because the header only forward-declares the
// classes its QebPtr members point to.
SpxEmitterLibrary::SpxEmitterLibrary() = default;
SpxEmitterLibrary::~SpxEmitterLibrary() = default;

bool SpxEmitterLibrary::LoadDefinition(const char* pszPath, uint32_t uIndex) {
  QebPtr<IXUnknown> pLoaded;
  if (pszPath == nullptr || QebLoadObjectXml(pszPath, pLoaded.GetAddressOf()) < 0 || !pLoaded) return false;
  XParticleEmitter* pRead = XParticleEmitter::FromObject(pLoaded.Get());
  if (pRead == nullptr) {
    EffectsLog::Line("ParticleMan: %s holds no emitter definition", pszPath);
    return false;
  }
  // The object is checked before the table is touched, so a refused file leaves the slot as it
  // was.
  if (!XParticleEmitter::AcceptLoaded(pRead, pszPath)) {
    EffectsLog::Line("ParticleMan: %s is refused: its InitialEnergy is not above 0 or a field is no number",
                     pszPath);
    return false;
  }
  // Slots skipped over stay null: storing index 5 in a table of 3 makes it 6 long with 3 and 4
  // empty. GetDefinition answers null for those.
  if (uIndex >= m_Definitions.size()) m_Definitions.resize(uIndex + 1u);
  m_Definitions[uIndex] = pRead;
  return true;
}

void SpxEmitterLibrary::SetDefinitionRateModifier(uint32_t uIndex, float fRate) {
  if (XParticleEmitter* pDef = GetDefinition(uIndex)) pDef->m_RateModifier = fRate;
}

void SpxEmitterLibrary::SetRateModifier(float fRate) {
  if (ParticleService* pService = ParticleService::GetInstance()) pService->SetRateModifier(fRate);
}

bool SpxEmitterLibrary::LoadShaderLibrary(const char* pszPath) {
  // The old library and its count are dropped first, so after a failed load this object holds none
  // and reports 0 groups.
  m_uShaderGroups = 0;
  m_pShaderLibrary.Release();
  QebPtr<IXUnknown> pLoaded;
  if (pszPath == nullptr || FAILED(QebLoadObject(pszPath, pLoaded.GetAddressOf(), nullptr)) || !pLoaded) {
    EffectsLog::Line("ParticleMan: the particle shader library %s cannot be read: emitters are not drawn",
                     pszPath != nullptr ? pszPath : "(none)");
    return false;
  }
  XContainer* pRoot = XContainerFromUnknown(pLoaded.Get());
  // The class is checked at run time because the static_cast below does not check it.
  if (pRoot == nullptr || !pRoot->GetClass()->IsKindOf(&XInteriorNode::c_class)) {
    EffectsLog::Line("ParticleMan: %s holds no particle shader library: emitters are not drawn", pszPath);
    return false;
  }
  m_pShaderLibrary = static_cast<XInteriorNode*>(pRoot);
  m_uShaderGroups = XSListCount(m_pShaderLibrary->m_Children);
  if (ParticleService* pService = ParticleService::GetInstance()) pService->SetShaderLibrary(m_pShaderLibrary.Get());
  return true;
}

void SpxEmitterLibrary::ReleaseShaderLibrary() {
  ParticleService* pService = ParticleService::GetInstance();
  // The service lets go only if it uses this very library; one set by someone else is left alone.
  // This must run before the release below clears the pointer being compared.
  if (pService != nullptr && pService->GetShaderLibrary() == m_pShaderLibrary.Get()) pService->SetShaderLibrary(nullptr);
  m_pShaderLibrary.Release();
  m_uShaderGroups = 0;
}

std::unique_ptr<EffectEmitter> SpxEmitterLibrary::CreateEmitter(uint32_t uDefinition, int32_t iLayer) {
  ParticleService* pService = ParticleService::GetInstance();
  XParticleEmitter* pDef = GetDefinition(uDefinition);
  // Null covers a missing service, an index with no loaded definition and a layer outside the name
  // table. iLayer is signed, so the lower bound needs its own test before it indexes
  // SceneLayerNames.
  if (pService == nullptr || pDef == nullptr || iLayer < 0 || iLayer >= static_cast<int32_t>(kSceneLayerNameCount))
    return nullptr;
  // A service started after the library was read gets it now.
  if (pService->GetShaderLibrary() == nullptr && m_pShaderLibrary) pService->SetShaderLibrary(m_pShaderLibrary.Get());
  QebPtr<XEmitterEntity> pEntity = pService->CreateEmitter(pDef, SceneLayerNames[iLayer]);
  if (!pEntity) return nullptr;
  return std::make_unique<SpxEffectEmitter>(std::move(pEntity));
}

void SpxEmitterLibrary::RestartEmitter(EffectEmitter* pEmitter) {
  // The cast gives null for a null pointer and for an emitter of another implementation, and both
  // are then ignored.
  auto* pOwn = dynamic_cast<SpxEffectEmitter*>(pEmitter);
  ParticleService* pService = ParticleService::GetInstance();
  if (pOwn != nullptr && pService != nullptr) pService->RestartEmitter(pOwn->GetEntity());
}

void SpxEmitterLibrary::Clear() {
  // Goes first, while m_pShaderLibrary can still be compared with the service's library.
  ReleaseShaderLibrary();
  m_Definitions.clear();
}

uint32_t SpxEmitterLibrary::GetDefinitionCount() const {
  uint32_t uCount = 0;
  // Counts filled slots, which can be fewer than the vector's size.
  for (const QebPtr<XParticleEmitter>& pDef : m_Definitions) uCount += pDef ? 1u : 0u;
  return uCount;
}

XParticleEmitter* SpxEmitterLibrary::GetDefinition(uint32_t uIndex) const {
  return uIndex < m_Definitions.size() ? m_Definitions[uIndex].Get() : nullptr;
}
