/*
 * Runs one particle emitter by binding three things: the definition, which also owns the
 * simulation state, a particle set, and an optional resource instance whose shape draws that set.
 * Init builds the set and graphics first, then the state, and only a completed Init lets Update
 * run. Each Update advances the clock values, runs the frame function of the emitter's kind, moves
 * the bounds and publishes draw settings into the set. Most setters write into the definition,
 * where the simulation finds them, so the definition must belong to this emitter alone. Once
 * expired, the entity ignores further updates and most steering and waits to be dropped.
 */
#include "qeb/xspx/XEmitterEntity.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xspx/EmitterState.h"
#include "qeb/xspx/ParticleService.h"
#include "qeb/xspx/XParticleEmitter.h"

XEmitterEntity::XEmitterEntity() = default;

XEmitterEntity::~XEmitterEntity() {
  // The instance goes first. The state is cleared explicitly because it hangs on the definition,
  // which is reference counted and can outlive this entity.
  m_pInstance.Release();
  if (m_pDefinition) m_pDefinition->ClearState();
}

HRESULT XEmitterEntity::QueryInterface(const GUID& /*iid*/, void** ppOut) {
  if (ppOut != nullptr) *ppOut = nullptr;
  return E_FAIL;
}

// Returns the count before the new reference, while Release returns the count left after. An
// entity is born with a count of 0, so the first holder brings it to 1.
uint32_t XEmitterEntity::AddRef() {
  QEB_ASSERT(m_uRefs != 0xffffffffu && "m_uRefs != 0xffffffff");
  return m_uRefs++;
}

uint32_t XEmitterEntity::Release() {
  const uint32_t uLeft = --m_uRefs;
  if (uLeft == 0) delete this;
  return uLeft;
}

// The state is reached through the definition on each call and not cached, because ClearState can
// remove it between frames; callers have to expect null.
BaseEmitterState* XEmitterEntity::GetState() const { return m_pDefinition ? m_pDefinition->GetState() : nullptr; }

const EmitterParticleSet* XEmitterEntity::GetParticleSet() const {
  const BaseEmitterState* pState = GetState();
  return pState ? &pState->m_Set : nullptr;
}

int32_t XEmitterEntity::GetMemoryBytes() const {
  const BaseEmitterState* pState = GetState();
  return pState ? pState->nMemoryBytes : 0;
}

// Can be called again: the old definition loses its state first. Any early return leaves
// m_bInitFlag false, and Update then refuses to run. The size floor rewrites the definition
// itself: with two-stage sizes, an initial size of 0.5 and a deviation of 0.6 would allow -0.1, so
// the deviation becomes 0.49 and the smallest size 0.01.
void XEmitterEntity::Init(XParticleEmitter* pDefinition, int32_t iId, const char* pszLayer, float fNow,
                          int32_t iTotalMemory) {
  if (m_pDefinition) m_pDefinition->ClearState();
  m_pDefinition = pDefinition;
  m_iId = iId;
  m_strLayer = pszLayer != nullptr ? pszLayer : "";
  m_eKind = kKindNone;
  m_bInitFlag = false;
  if (!m_pDefinition) {
    QEB_ASSERT(0 && "pCtr != 0");
    return;
  }
  XParticleEmitter* pDef = m_pDefinition.Get();
  // Has to come before the state is made: PublishParticleSet only accepts a state whose target is
  // the set created here. Running undrawn counts as success.
  if (!MakeGraphics(pszLayer)) return;
  // Size floor.
  if (pDef->m_InitialSize - pDef->m_InitialSizeDeviation < 0.01f &&
      (pDef->m_SizeChange == kSizeChangeTwoStage || pDef->m_InitialSize - 0.01f == 0.0f))
    pDef->m_InitialSizeDeviation = pDef->m_InitialSize - 0.01f;
  // The kind, by the definition's class: the trail before the basic kind it
  // derives from.
  if (pDef->IsKindOf(XMissileTrailEmitter::c_class)) {
    m_eKind = kKindMissileTrail;
    XSPx::InitMissileTrailState(static_cast<XMissileTrailEmitter*>(pDef), fNow, iTotalMemory);
  } else if (pDef->IsKindOf(XBasicEmitter::c_class)) {
    m_eKind = kKindBasic;
    XSPx::InitBasicState(static_cast<XBasicEmitter*>(pDef), fNow, iTotalMemory);
  } else if (pDef->IsKindOf(XSnowEmitter::c_class)) {
    m_eKind = kKindSnow;
    XSPx::InitSnowState(static_cast<XSnowEmitter*>(pDef), fNow);
  } else {
    // The kind stays kKindNone and there is no state, yet m_bInitFlag is still set below; Update
    // then stops at its own kind check.
    QEB_ASSERT(0 && "Need to provide an init function for this emitter type!");
  }
  PlaceBounds();
  m_bInitFlag = true;
}

// The definition holds its set as a plain container, so the class is checked before the cast; a
// set of another class gives null.
XPsParticleSet* XEmitterEntity::GetPsParticleSet() const {
  XContainer* pSet = m_pDefinition ? m_pDefinition->m_ParticleSet : nullptr;
  return pSet != nullptr && pSet->GetClass()->IsKindOf(&XPsParticleSet::c_class) ? static_cast<XPsParticleSet*>(pSet)
                                                                                  : nullptr;
}

// Returns false only when the set cannot be made or the instance creation fails. In the other
// cases without a usable shape it returns true with m_pShape null, and the emitter simulates
// without being drawn.
bool XEmitterEntity::MakeGraphics(const char* pszLayer) {
  XParticleEmitter* pDef = m_pDefinition.Get();
  // m_pShape points into the instance without a reference, so both are reset together.
  m_pInstance.Release();
  m_pShape = nullptr;
  XPsParticleSet* pSet = XSNewContainer<XPsParticleSet>();  // the definition takes the reference
  if (pSet == nullptr) return false;
  if (pDef->m_ParticleSet != nullptr) pDef->m_ParticleSet->Release();
  pDef->m_ParticleSet = pSet;
  pSet->m_DeferredLight = nullptr;
  pSet->m_pEmitter = pDef;
  // The emitter's light, which the renderer places and the frames switch.
  const auto* pBasic = pDef->IsKindOf(XBasicEmitter::c_class) ? static_cast<const XBasicEmitter*>(pDef) : nullptr;
  const XEmitterLightData* pLightData = pBasic != nullptr ? pBasic->m_DeferredLight : nullptr;
  if (pBasic != nullptr && pBasic->m_HasADeferredLight && pLightData != nullptr &&
      pLightData->m_DefLightMode != kDefLightModeNoLight) {
    if (XPsLight* pLight = XSNewContainer<XPsLight>()) {
      pLight->m_Name = (std::string(pDef->m_Name.c_str()) + "_Light").c_str();
      // Created switched off; PublishParticleSet sets it from the state's light flag after each
      // simulated frame.
      pLight->m_Enable = 0;
      pLight->m_isDirectional = 0;
      pLight->m_isBiDirectional = 0;
      pLight->m_hasAmbient = 0;
      pLight->m_Cutoff = -1.0f;
      pLight->m_Radius = pLightData->m_Radius;
      pLight->m_Colour = XColor3f{pLightData->m_Colour[0], pLightData->m_Colour[1], pLightData->m_Colour[2]};
      pSet->m_DeferredLight = pLight;  // the set takes the reference
    }
  }
  // Shader "Add" with texture "Smoke" gives "PS_Add_Smoke"; a name over 255 characters is cut. It
  // goes into a static of the service because the creation callbacks read it from there, so it
  // must be set before CreateInstance.
  char szShader[256];
  std::snprintf(szShader, sizeof(szShader), "PS_%s_%s", pDef->m_ShaderResource.c_str(),
                pDef->m_TextureResource.c_str());
  ParticleService::SetCurrentShaderName(szShader);
  // Headless, or before the bundle that has the resource: run undrawn.
  XGraphicalResourceManager* pResources = XGraphicalResourceManager::c_pTheInstance;
  if (pResources == nullptr || !pResources->IsInitialised()) return true;
  if (pResources->FindDescriptor("ParticleInstance") == nullptr) {
    // Shared by all emitters, so the log gets this line once per run and not once per emitter.
    static bool s_bSaid = false;
    if (!s_bSaid)
      ParticleService::Log("ParticleService: an emitter was made without the \"ParticleInstance\" resource: it runs "
                           "undrawn");
    s_bSaid = true;
    return true;
  }
  XResourceInstance* pCreated = nullptr;
  const HRESULT hRes = pResources->CreateInstance("ParticleInstance", pCreated, pszLayer, true);
  QEB_ASSERT(hRes == S_OK && "hRes==S_OK");
  // Takes the new set back out of the definition and clears the pointer, so nothing later finds a
  // released set.
  if (FAILED(hRes)) {
    if (pCreated != nullptr) pCreated->Release();
    pDef->m_ParticleSet->Release();
    pDef->m_ParticleSet = nullptr;
    return false;
  }
  if (pCreated == nullptr) {
    QEB_ASSERT(0 && "pCustomInst");
    return true;
  }
  // The type is checked before the static_cast below; an instance of another type is given back
  // and the emitter runs undrawn.
  if (pCreated->GetResourceType() != XCustomInstance::GetStaticResourceType()) {
    QEB_ASSERT(0 && "RequiredInterface::GetStaticResourceType() == pOriginalInstance->GetResourceType()");
    pCreated->Release();
    return true;
  }
  // The smart pointer takes its own reference before the one from the creation is dropped; the
  // other way round, the instance could be destroyed in between.
  m_pInstance = static_cast<XCustomInstance*>(pCreated);
  pCreated->Release();
  // The instance's group holds its copy of "PartServiceROOT", whose one
  // shape draws the set.
  XGroup* pRoot = m_pInstance->GetRootNode();
  XContainer* pGroup = pRoot != nullptr ? XSListEntry(pRoot->m_Children, 0) : nullptr;
  if (pGroup == nullptr || !pGroup->GetClass()->IsKindOf(&XInteriorNode::c_class)) return true;
  QebArray* pChildren = static_cast<XInteriorNode*>(pGroup)->m_Children;
  // Exactly one child is accepted. With none or several, the instance is kept but the set is
  // attached to no shape.
  XContainer* pChild = XSListCount(pChildren) == 1 ? XSListEntry(pChildren, 0) : nullptr;
  if (pChild == nullptr || !pChild->GetClass()->IsKindOf(&XPsShape::c_class)) return true;
  m_pShape = static_cast<XPsShape*>(pChild);
  // The shape gives up its former geometry and takes a second reference to the set, beside the
  // definition's. The set therefore lives until both have let go.
  if (m_pShape->m_pGeometry != nullptr) m_pShape->m_pGeometry->Release();
  pSet->AddRef();
  m_pShape->m_pGeometry = pSet;
  return true;
}

// Entries 0 to 8 of EmitterXForm are the axes and 9 to 11 the place. Does nothing without a shape,
// which is the normal case for a headless run.
void XEmitterEntity::PlaceBounds() {
  if (m_pShape == nullptr || !m_pDefinition) return;
  const XParticleEmitter* pDef = m_pDefinition.Get();
  // World space: about the emitter's place, which moves; local space: about
  // the instance's own origin, which carries the particles.
  const XVector3f centre = pDef->m_EmitterUsesWorldSpace
                               ? XVector3f{pDef->m_EmitterXForm[9], pDef->m_EmitterXForm[10], pDef->m_EmitterXForm[11]}
                               : XVector3f{0.0f, 0.0f, 0.0f};
  m_pShape->m_Bounds.Set(centre, pDef->m_BoundsSphereRadius);
  m_pShape->m_BoundMode = kUpdateModeStatic;
}

// Only stored here; it reaches the particle set with the next PublishParticleSet, so a change made
// while paused shows after the pause.
void XEmitterEntity::SetTint(const float afColour[4]) {
  for (int i = 0; i < 4; ++i) m_afTint[i] = afColour[i];
}

void XEmitterEntity::PublishParticleSet() {
  XPsParticleSet* pSet = GetPsParticleSet();
  const BaseEmitterState* pState = GetState();
  if (pSet == nullptr || pState == nullptr) return;
  const EmitterParticleSet& src = pState->m_Set;
  // The simulation wrote the set's particle arrays in place; what is left
  // is made of the frame's settings.
  if (src.m_pTarget.Get() != pSet) return;
  // The sway array has three floats per particle and only the first is an offset: particle 2 reads
  // m_Sway[6]. With 4 particles it needs at least 12 floats; if it is shorter, or sway is off, the
  // offsets are emptied.
  const uint32_t n = static_cast<uint32_t>(src.m_Positions.size());
  // The sway moves a particle sideways: its offset along the quad's x.
  auto offsets = XArrayResize<XVector3f>(pSet->m_Offsets, pState->bHasSway && src.m_Sway.size() >= n * 3u ? n : 0u);
  for (uint32_t i = 0; i < offsets.uCount; ++i) offsets[i] = XVector3f{src.m_Sway[i * 3u], 0.0f, 0.0f};
  // The emitter's tint (its effect's colour) is the draw's: the shapes of
  // one library entry share their shader.
  for (int k = 0; k < 4; ++k) pSet->m_aTint[k] = m_afTint[k];
  pSet->m_blendMode = src.m_BlendMode;
  pSet->m_ParticlesInWorldSpace = src.m_bInWorldSpace ? 1 : 0;
  pSet->m_RotationLockMode = src.m_RotationLockMode;
  pSet->m_StretchMul = src.m_StretchMul;
  pSet->m_VelocityStretchEnabled = src.m_bVelocityStretchEnabled ? 1 : 0;
  pSet->m_InitialSpeed = src.m_StretchReferenceSpeed;
  pSet->m_PageFrameWidth = src.m_PageFrameWidth;
  pSet->m_FrameWidth = src.m_FrameWidth;
  pSet->m_FrameHeight = src.m_FrameHeight;
  if (pSet->m_DeferredLight != nullptr) pSet->m_DeferredLight->m_Enable = src.m_bLightEnabled ? 1 : 0;
  pSet->SetChanged();
}

// Called on every update, but a filled first slot means the work is done. The emitters come from
// the service, so they are listed and updated there like any other.
void XEmitterEntity::MakeCarriedEmitters(std::vector<QebPtr<XEmitterEntity>>& emitters, XParticleEmitter* pTemplate) {
  ParticleService* pService = ParticleService::GetInstance();
  if (emitters.empty() || emitters[0] || pTemplate == nullptr || pService == nullptr) return;
  for (QebPtr<XEmitterEntity>& pSlot : emitters) {
    pSlot = pService->CreateEmitter(pTemplate, kCarriedEmitterLayer, false);
    if (!pSlot) continue;
    // Keeps the carried emitter from ending while its slot waits for a particle. Expire clears the
    // flag again when the parent finishes.
    if (XParticleEmitter* pDef = pSlot->GetDefinition()) pDef->m_EmitterStaysAliveWhenExpired = 1;
    pSlot->SetActive(false, false);
  }
}

// Sets both flags even without a state: m_bEmitterExpired shuts off updates and steering,
// m_bFinished tells the service it may drop the entity.
void XEmitterEntity::Expire() {
  m_bEmitterExpired = true;
  m_bFinished = true;
  BaseEmitterState* s = GetState();
  if (s == nullptr) return;
  ParticleService* pService = ParticleService::GetInstance();
  const float fClock = pService != nullptr ? pService->GetClock() : 0.0f;
  // What the particles carried goes with their last frame.
  for (std::vector<QebPtr<XEmitterEntity>>* pList : {&s->SecondaryEmitters, &s->DeathEmitters})
    for (QebPtr<XEmitterEntity>& pCarried : *pList) {
      XParticleEmitter* pDef = pCarried ? pCarried->GetDefinition() : nullptr;
      if (pDef == nullptr) continue;
      // Carried emitters are not cut off here. They lose their stay-alive flag and get the current
      // clock as expiry time, so they end through their own updates. The life span of 0 also keeps
      // a later SetActive(true) from extending them.
      pDef->m_EmitterStaysAliveWhenExpired = 0;
      if (pCarried->IsExpired()) continue;
      pDef->m_LifeSpan = 0.0f;
      if (BaseEmitterState* pOther = pDef->GetState()) pOther->fExpiryTime = fClock;
    }
}

void XEmitterEntity::Update(float fNow, bool bPaused) {
  QEB_ASSERT(m_bInitFlag && "m_bInitFlag == true");
  if (!m_bInitFlag || m_bEmitterExpired) return;
  BaseEmitterState* pState = GetState();
  if (pState != nullptr) {
    // Done ahead of the frame function, so the slots are filled before particles are simulated,
    // and also when the emitter is paused.
    MakeCarriedEmitters(pState->SecondaryEmitters, m_pDefinition->GetSecondaryTemplate());
    MakeCarriedEmitters(pState->DeathEmitters, m_pDefinition->GetDeathTemplate());
    if (pState->bExpired) {
      Expire();
      return;
    }
  }
  if (m_eKind == kKindNone) {
    QEB_ASSERT(0 && "Invalid emitter type!");
    return;
  }
  XParticleEmitter* pDef = m_pDefinition.Get();
  // Restarting takes up this whole update; simulation resumes on the next one. The memory total is
  // passed as 0, so the other emitters' use is not counted here.
  if (pState == nullptr) {
    // The state was cleared: the kind starts again.
    if (m_eKind == kKindMissileTrail)
      XSPx::InitMissileTrailState(static_cast<XMissileTrailEmitter*>(pDef), fNow, 0);
    else if (m_eKind == kKindBasic)
      XSPx::InitBasicState(static_cast<XBasicEmitter*>(pDef), fNow, 0);
    else
      XSPx::InitSnowState(static_cast<XSnowEmitter*>(pDef), fNow);
    return;
  }
  BaseEmitterState* s = pState;
  // The time step is taken and fLastTime moved on before the pause check, so the first frame after
  // a pause does not see the whole pause as one step.
  s->fDeltaTime = fNow - s->fLastTime;
  s->fLastTime = fNow;
  if (m_eKind == kKindBasic) s->fElapsed += s->fDeltaTime;
  // The expiry time moves along with the clock: an emitter due to end at 10 that is paused for 2
  // seconds ends at 12.
  if (bPaused || m_bPaused) {
    // The emitter's life does not run while paused.
    s->fExpiryTime += s->fDeltaTime;
    // Keeps the last emission one interval back, 0.05 seconds at a rate of 20, so no backlog of
    // particles builds up during the pause. The test avoids dividing by a rate of 0.
    s->fLastEmitTime = pDef->m_Rate > 0.0f ? fNow - 1.0f / pDef->m_Rate : fNow;
    return;
  }
  // The casts rely on m_eKind, which Init chose from the definition's class and which also decided
  // the type of the state.
  switch (m_eKind) {
    case kKindBasic:
      XSPx::BasicFrame(static_cast<XBasicEmitter*>(pDef), static_cast<BasicEmitterState*>(s));
      break;
    case kKindMissileTrail:
      XSPx::MissileTrailFrame(static_cast<XMissileTrailEmitter*>(pDef), static_cast<MissileTrailEmitterState*>(s),
                              m_afPosition);
      break;
    default:
      XSPx::SnowFrame(static_cast<XSnowEmitter*>(pDef), static_cast<SnowEmitterState*>(s));
      break;
  }
  if (pDef->m_EmitterUsesWorldSpace) PlaceBounds();
  // Publishing comes before Expire, so the final frame's settings still reach the set.
  PublishParticleSet();
  if (s->bExpired) Expire();
  if (s->nActiveCount > s->nPeakCount) s->nPeakCount = s->nActiveCount;
}

// An emitter whose life ran out while it was off gets a full new one when switched on: with a life
// span of 3, an expiry of 5 and a last update at 8, it now ends at 11.
void XEmitterEntity::SetActive(bool bActive, bool bReset) {
  if (m_bEmitterExpired || !m_pDefinition) return;
  XParticleEmitter* pDef = m_pDefinition.Get();
  pDef->m_Active = bActive ? 1 : 0;
  BaseEmitterState* s = pDef->GetState();
  if (s == nullptr) return;
  if (bActive && pDef->m_LifeSpan > 0.0f && s->fLastTime > s->fExpiryTime)
    s->fExpiryTime = s->fLastTime + pDef->m_LifeSpan;
  // A trail switched on after a move does not draw across the jump.
  if (m_eKind == kKindMissileTrail) GetPosition(static_cast<MissileTrailEmitterState*>(s)->vLastEmitPos);
  // nLastActive is an index and is included: 4 clears slots 0 to 4, while a negative value clears
  // nothing.
  if (bReset)
    for (int32_t i = 0; i <= s->nLastActive && i < static_cast<int32_t>(s->Energies.size()); ++i)
      s->Energies[i] = 0.0f;
}

void XEmitterEntity::SetPosition(const float afPosition[3]) {
  if (m_bEmitterExpired || !m_pDefinition) return;
  // In world space only the transform changes, and the bounds follow on the next unpaused update.
  // In local space the instance is moved at once and carries its bounds along.
  if (m_pDefinition->m_EmitterUsesWorldSpace) {
    for (int i = 0; i < 3; ++i) m_pDefinition->m_EmitterXForm[9 + i] = afPosition[i];
  } else {
    for (int i = 0; i < 3; ++i) m_afPosition[i] = afPosition[i];
    if (m_pInstance) m_pInstance->SetPosition(XVector3f{afPosition[0], afPosition[1], afPosition[2]}, false);
  }
}

void XEmitterEntity::SetRotation(const float afAngles[3]) {
  if (m_bEmitterExpired || !m_pDefinition) return;
  // The angles are kept in either space, since GetRotation returns these and does not work them
  // out from the matrix.
  for (int i = 0; i < 3; ++i) m_afRotation[i] = afAngles[i];
  if (!m_pDefinition->m_EmitterUsesWorldSpace) {
    if (m_pInstance) m_pInstance->SetRotation(XVector3f{afAngles[0], afAngles[1], afAngles[2]}, false);
    return;
  }
  // Euler angles in radians, applied x, then y, then z; rows are the axes.
  const float cx = std::cos(afAngles[0]), sx = std::sin(afAngles[0]);
  const float cy = std::cos(afAngles[1]), sy = std::sin(afAngles[1]);
  const float cz = std::cos(afAngles[2]), sz = std::sin(afAngles[2]);
  // A turn of 90 degrees about z alone gives the rows (0,1,0), (-1,0,0) and (0,0,1). Entries 9 to
  // 11, the place, are left as they are.
  float* m = m_pDefinition->m_EmitterXForm;
  m[0] = cy * cz;
  m[1] = cy * sz;
  m[2] = -sy;
  m[3] = sx * sy * cz - cx * sz;
  m[4] = sx * sy * sz + cx * cz;
  m[5] = sx * cy;
  m[6] = cx * sy * cz + sx * sz;
  m[7] = cx * sy * sz - sx * cz;
  m[8] = cx * cy;
}

void XEmitterEntity::SetWindVector(const float afWind[3]) {
  if (m_bEmitterExpired || !m_pDefinition) return;
  for (int i = 0; i < 3; ++i) m_pDefinition->m_WindVector[i] = afWind[i];
}

// The new span counts from fNow and not from the emitter's birth: 3 seconds set at 12 end at 15.
// fNow must be on the same clock that Update is given.
void XEmitterEntity::SetLifeSpan(float fSeconds, float fNow) {
  if (m_bEmitterExpired || !m_pDefinition) return;
  m_pDefinition->m_LifeSpan = fSeconds;
  if (BaseEmitterState* s = m_pDefinition->GetState()) s->fExpiryTime = fNow + fSeconds;
}

void XEmitterEntity::SetEdges(int32_t iEdges) {
  if (m_bEmitterExpired || !m_pDefinition) return;
  m_pDefinition->m_Edges = iEdges;
}

void XEmitterEntity::EnableWindLimit(float fStrength, float fSpeed) {
  // The gust settings belong to the entity and are kept even without a state. The limit below is
  // written into the state, so it has to be set again after the state is replaced.
  m_fGustStrength = fStrength;
  m_bGustSway = true;
  BaseEmitterState* s = GetState();
  if (s == nullptr) {
    QEB_ASSERT(0 && "pState != 0");
    return;
  }
  s->fWindRefStrength = fStrength;
  s->bWindLimit = 1;
  s->fMaxEdgeSpeed = fSpeed;
  // The square is stored beside the speed, 25 for a speed of 5; change both together.
  s->fWindLimitSpeedSq = fSpeed * fSpeed;
}

void XEmitterEntity::ApplyWindGust() {
  BaseEmitterState* s = GetState();
  if (m_bEmitterExpired || s == nullptr) return;
  // d is the wind's length over the gust strength: wind (3,0,4) has length 5, so a strength of 2.5
  // gives 2. A strength of 0 gives 0 instead of a division by zero.
  const float* w = m_pDefinition->m_WindVector;
  const float d = m_bGustSway && m_fGustStrength != 0.0f
                      ? std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) / m_fGustStrength
                      : 0.0f;
  const float a = 10.0f * w[0];
  for (int32_t i = 0; i <= s->nLastActive; ++i) {
    float* v = &s->Velocities[static_cast<size_t>(i) * 4];
    float* G = &s->GustVelocities[static_cast<size_t>(i) * 4];
    // The velocity from before the gust is saved first, as the next step overwrites its x part.
    for (int k = 0; k < 4; ++k) G[k] = v[k];
    // The x speed is capped at ten times the wind's x and takes the wind's direction. With wind x
    // 0.3 the cap is 3: a velocity of 5 becomes 3, and -2 becomes 2. Without wind along x it
    // becomes 0. The y and z parts stay unchanged.
    if (std::fabs(v[0]) >= std::fabs(a))
      v[0] = a;
    else
      v[0] = a > 0.0f ? std::fabs(v[0]) : (a < 0.0f ? -std::fabs(v[0]) : 0.0f);
    if (m_bGustSway) {
      float* sw = &s->m_Set.m_Sway[static_cast<size_t>(i) * 3];
      sw[2] = 60.0f;
      sw[1] = sw[0] * d;
    }
  }
}

int32_t XEmitterEntity::GetParticleCount() const {
  // Tested before the state is fetched, so asking an expired emitter gives 0 and does not raise
  // the assertion.
  if (m_bEmitterExpired) return 0;
  const BaseEmitterState* s = GetState();
  QEB_ASSERT(s != nullptr && "pState != 0");
  return s ? s->nActiveCount : 0;
}

bool XEmitterEntity::IsActive() const { return !m_bEmitterExpired && m_pDefinition && m_pDefinition->m_Active; }

// Asking after expiry is reported, though the last known place is still written out.
void XEmitterEntity::GetPosition(float afOut[3]) const {
  QEB_ASSERT(!m_bEmitterExpired && "m_bEmitterExpired == false");
  for (int i = 0; i < 3; ++i)
    afOut[i] = m_pDefinition && m_pDefinition->m_EmitterUsesWorldSpace ? m_pDefinition->m_EmitterXForm[9 + i]
                                                                       : m_afPosition[i];
}

void XEmitterEntity::GetRotation(float afOut[3]) const {
  for (int i = 0; i < 3; ++i) afOut[i] = m_afRotation[i];
}
