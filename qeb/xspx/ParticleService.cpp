/*
 * Keeps the list of running particle emitters, each driven by its own clone of a definition, and
 * steps them once per graphical frame on a clock that stands still while the service is paused.
 * Definitions are loaded from XML by name, cached, and handed out as clones. CreateEmitter turns
 * one into a listed entity, charges its memory to a shared total and applies the current ground
 * level and rate modifier. Update later marks expired or finished entries, and a later call
 * removes them and gives the memory back. The descriptor and instance callbacks build the scene
 * node that carries an emitter's shader.
 */
#include "qeb/xspx/ParticleService.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/xapp/Message.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XResourceLog.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xspx/EmitterState.h"
#include "qeb/xspx/XEmitterEntity.h"
#include "qeb/xspx/XParticleEmitter.h"
#include "qeb/xspx/XSPxClassIds.h"
#include "qeb/xspx/XSPxUnit.h"

static const QebClassInfo s_ParticleServiceInfo = {
    "ParticleService", 0, sizeof(ParticleService), &CLSID_ParticleService, &g_XSPxUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass ParticleService::c_class(&s_ParticleServiceInfo, &Service::c_class, &QebCreateTracked<ParticleService>,
                                       kCategoryService, nullptr);

// The service built last becomes the instance, which is why the destructor clears the pointer only
// when it still names this object.
ParticleService::ParticleService() { c_pInstance = this; }

ParticleService::~ParticleService() {
  m_Active.clear();
  if (c_pInstance == this) c_pInstance = nullptr;
}

QebPtr<XParticleEmitter> ParticleService::CloneDefinition(const XParticleEmitter* pDefinition) {
  if (pDefinition == nullptr) return nullptr;
  XContainer* pCloneObject = pDefinition->Clone();
  // This takes the first reference, so the clone is released if FromObject yields null, and
  // otherwise lives until the returned pointer holds its own.
  QebPtr<XContainer> pHeld = pCloneObject;  // a new clone comes without a reference
  return XParticleEmitter::FromObject(pCloneObject);
}

// Works on a clone throughout, so the rate, ground settings and templates of one emitter don't
// touch the caller's definition. A null definition asserts and returns null before an id is used
// or memory is charged.
QebPtr<XEmitterEntity> ParticleService::CreateEmitter(XParticleEmitter* pDefinition, const char* pszLayer,
                                                      bool /*bFlag*/, XParticleEmitter* pSecondary,
                                                      XParticleEmitter* pDeath) {
  QebPtr<XParticleEmitter> pClone = CloneDefinition(pDefinition);
  if (!pClone) {
    QEB_ASSERT(0 && "pNewEntry->m_pEmitter != 0");
    return nullptr;
  }
  if (pSecondary != nullptr) pClone->SetSecondaryTemplate(CloneDefinition(pSecondary).Get());
  if (pDeath != nullptr) pClone->SetDeathTemplate(CloneDefinition(pDeath).Get());
  QebPtr<XEmitterEntity> pEntity = new XEmitterEntity;
  // The total passed in must not yet include this emitter, since Init takes it as what the others
  // use; its own bytes are added just after.
  pEntity->Init(pClone.Get(), m_iNextEmitterId++, pszLayer, m_fClock, m_iParticleMemory);
  m_iParticleMemory += pEntity->GetMemoryBytes();
  if (BaseEmitterState* pState = pClone->GetState()) {
    // Until SetGroundLevel has been called once, the state keeps the ground values it got at
    // set-up.
    if (m_bGroundLevelSet) {
      pState->bGroundKill = pClone->m_AllowGroundZero;
      pState->fGroundHeight = m_fGroundLevel;
    }
  }
  if (m_fEmitterRateModifier >= 0.0f)
    pClone->m_RateModifier = m_fEmitterRateModifier;
  else
    QEB_ASSERT(0 && "m_fEmitterRateModifier >= 0.0f");
  m_Active.push_back(Entry{pEntity, false});
  pEntity->SetListed(true);
  ++m_iActiveCount;
  return pEntity;
}

void ParticleService::RestartEmitter(XEmitterEntity* /*pEntity*/) { QEB_ASSERT(0 && "list"); }

// Entries stay listed here: Update marks those that report finished and drops them one call later,
// even while paused.
void ParticleService::FinishAll() {
  for (Entry& entry : m_Active)
    if (entry.m_pEmitter) entry.m_pEmitter->SetFinished();
}

void ParticleService::SetRateModifier(float fRate) {
  if (fRate == m_fEmitterRateModifier) return;
  // Written as a negated comparison so that NaN is caught along with negative rates; both become
  // 0.
  if (!(fRate >= 0.0f)) {
    QEB_ASSERT(0 && "fRateModifier >= 0.0f");
    fRate = 0.0f;
  }
  m_fEmitterRateModifier = fRate;
  for (Entry& entry : m_Active)
    if (entry.m_pEmitter && entry.m_pEmitter->GetDefinition())
      entry.m_pEmitter->GetDefinition()->m_RateModifier = fRate;
}

void ParticleService::SetGroundLevel(float fLevel) {
  for (Entry& entry : m_Active) {
    if (!entry.m_pEmitter) continue;
    XParticleEmitter* pDef = entry.m_pEmitter->GetDefinition();
    if (pDef != nullptr && pDef->GetState() != nullptr) {
      pDef->GetState()->bGroundKill = pDef->m_AllowGroundZero;
      pDef->GetState()->fGroundHeight = fLevel;
    }
  }
  // Remembered for emitters created later, which CreateEmitter sets up the same way as the loop
  // above does for the listed ones.
  m_bGroundLevelSet = true;
  m_fGroundLevel = fLevel;
}

int32_t ParticleService::GetTotalParticleCount() const {
  int32_t iTotal = 0;
  for (const Entry& entry : m_Active)
    if (entry.m_pEmitter && !entry.m_bDone && entry.m_pEmitter->GetState() != nullptr)
      iTotal += entry.m_pEmitter->GetParticleCount();
  return iTotal;
}

QebPtr<XEmitterEntity> ParticleService::FindEmitter(int32_t iId) const {
  for (const Entry& entry : m_Active)
    if (entry.m_pEmitter && entry.m_pEmitter->GetId() == iId) return entry.m_pEmitter;
  return nullptr;
}

float ParticleService::Update(float fNow) {
  // Newest first; done entries go on the frame after they were marked.
  // An update may add emitters (the ones particles carry): they join the
  // end of the list, past this walk, and may move the entries, so an entry
  // is found again by its index after each update.
  for (size_t i = m_Active.size(); i-- > 0;) {
    // With entries A, B, C, an emitter added while C updates lands at index 3; the walk goes on to
    // B and A, and the new one gets its first update on the next call.
    Entry& entry = m_Active[i];
    if (!entry.m_bDone && entry.m_pEmitter) {
      // Holds the entity through its own update, during which the list may reallocate and leave
      // the entry reference dangling.
      QebPtr<XEmitterEntity> pEntity = entry.m_pEmitter;
      if (!m_bPaused) pEntity->Update(fNow, false);
      // Tested even while paused, so finished emitters still leave the list.
      if (pEntity->IsExpired() || pEntity->IsFinished()) m_Active[i].m_bDone = true;
      continue;
    }
    if (entry.m_pEmitter) {
      entry.m_pEmitter->SetListed(false);
      // Balances the charge made in CreateEmitter, so an entity's byte count has to stay the same
      // while it is listed.
      m_iParticleMemory -= entry.m_pEmitter->GetMemoryBytes();
    }
    // Erasing moves only the entries behind this one, which the backward walk has already visited.
    m_Active.erase(m_Active.begin() + static_cast<std::ptrdiff_t>(i));
    --m_iActiveCount;
  }
  const int32_t iLive = GetTotalParticleCount();
  // The peak is still 0 only until particles first live, so the line is logged once per task
  // birth; the peak must therefore be raised after this test.
  if (iLive > 0 && m_iPeakParticles == 0 && s_pfnLogSink != nullptr) {
    char szLine[128];
    std::snprintf(szLine, sizeof(szLine), "ParticleService: the first particles live (%d in %d emitters)", iLive,
                  m_iActiveCount);
    s_pfnLogSink(szLine);
  }
  m_iPeakParticles = std::max(m_iPeakParticles, iLive);
  return kUpdateNextFrame;
}

float ParticleService::LogicalUpdate(float fTime) {
  // Adds elapsed time only while running, but the last time is stored either way, so resuming
  // causes no jump. With a last time of 10, a paused call at 12 adds nothing and a running call at
  // 12.5 adds 0.5.
  if (!m_bPaused) m_fClock += fTime - m_fLastLogicalTime;
  m_fLastLogicalTime = fTime;
  return kLogicUpdateDelay;
}

float ParticleService::GraphicalUpdate(float /*fTime*/) {
  // The emitters run on the service's own clock, not on the time passed in, because their birth
  // and expiry times were taken from it.
  Update(m_fClock);
  return kUpdateNextFrame;
}

HRESULT ParticleService::OnMessage(Message* pMsg) {
  if (pMsg != nullptr && pMsg->GetType() == kMsgTaskBirth) {
    const HRESULT hr = Service::OnMessage(pMsg);
    // If the base class refuses the birth, the lists and counters are left as they were.
    if (hr < 0) return hr;
    m_bPaused = false;
    m_Active.clear();
    m_iActiveCount = 0;
    m_iParticleMemory = 0;
    m_iNextEmitterId = 0;
    m_iPeakParticles = 0;
    // The directory has to be set again after each birth, before definitions are loaded. Cached
    // definitions, the ground level and the rate modifier are kept.
    m_strDefinitionDirectory.clear();
    return hr;
  }
  if (pMsg != nullptr && pMsg->GetType() == kMsgTaskDeath && c_pInstance == this) c_pInstance = nullptr;
  return Service::OnMessage(pMsg);
}

HRESULT ParticleService::CreateParticleDesc(IXUnknown* pTarget) {
  auto* pDescriptor = pTarget != nullptr ? static_cast<XBaseResourceDescriptor*>(
                                               static_cast<IXBaseResourceDescriptor*>(pTarget))
                                         : nullptr;
  if (pDescriptor == nullptr || !pDescriptor->GetClass()->IsKindOf(&XCustomDescriptor::c_class)) return E_FAIL;
  auto* pCustom = static_cast<XCustomDescriptor*>(pDescriptor);
  QebPtr<XGroup> pRoot;
  pRoot.Attach(XSNewContainer<XGroup>());
  if (!pRoot) return E_FAIL;
  pRoot->m_Name = "PartServiceROOT";
  pCustom->SetCustomObject(pRoot.Get());
  // Every emitter has a shape of its own below its copy of the group.
  pCustom->m_uFlags |= XCustomDescriptor::kFlagCopyPerInstance;
  return S_OK;
}

// Appends a clone of the shader node named by s_strCurrentShaderName to the first child of the
// instance's root, so that name must be set before the instance is created. A null target succeeds
// without doing anything; a missing group or an empty library fails.
HRESULT ParticleService::CreateParticleInst(IXUnknown* pTarget) {
  if (pTarget == nullptr) return S_OK;
  XCustomInstance* pInstance = XCustomInstance::FromCallbackTarget(pTarget);
  XGroup* pRoot = pInstance != nullptr ? pInstance->GetRootNode() : nullptr;
  XContainer* pFirst = pRoot != nullptr ? XSListEntry(pRoot->m_Children, 0) : nullptr;
  ParticleService* pService = GetInstance();
  XInteriorNode* pLibrary = pService != nullptr ? pService->m_pShaderLibrary : nullptr;
  const uint32_t uCount = pLibrary != nullptr ? XSListCount(pLibrary->m_Children) : 0;
  if (pFirst == nullptr || !pFirst->GetClass()->IsKindOf(&XGroup::c_class) || uCount == 0) {
    QEB_ASSERT(0 && "pCtr != 0");
    return E_FAIL;
  }
  XContainer* pChosen = XSListEntry(pLibrary->m_Children, 0);
  bool bFound = false;
  // Stops at the first match, so among children with the same name the earliest is used.
  for (uint32_t i = 0; i < uCount && !bFound; ++i) {
    XContainer* pChild = XSListEntry(pLibrary->m_Children, i);
    if (pChild != nullptr && pChild->GetClass()->IsKindOf(&XNode::c_class) &&
        s_strCurrentShaderName == static_cast<XNode*>(pChild)->m_Name.c_str()) {
      pChosen = pChild;
      bFound = true;
    }
  }
  // An emitter whose shader the library lacks is drawn with the first: the
  // resource log calls that shader missing.
  if (XResourceLog::IsOn())
    XResourceLog::Note("particles", "ParticleShader", s_strCurrentShaderName.c_str(),
                       bFound ? XResourceLog::State::kFound : XResourceLog::State::kMissing);
  QebPtr<XContainer> pClone = pChosen != nullptr ? pChosen->Clone() : nullptr;  // a clone comes without a reference
  if (!pClone) return E_FAIL;
  XMFImpl::AppendInterface(pFirst, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(pClone.Get()));
  return S_OK;
}

HRESULT ParticleService::DeleteParticleInstance(IXUnknown* /*pTarget*/) { return S_OK; }

QebPtr<XParticleEmitter> ParticleService::LoadDefinition(const char* pszName) const {
  const std::string strPath = m_strDefinitionDirectory + "/" + (pszName != nullptr ? pszName : "");
  QebPtr<IXUnknown> pLoaded;
  const HRESULT hRes = QebLoadObjectXml(strPath.c_str(), pLoaded.GetAddressOf());
  if (hRes < 0 || !pLoaded) {
    QEB_ASSERT(0 && "((HRESULT)(hRes) >= 0)");
    return nullptr;
  }
  // pLoaded keeps the object alive until the return value takes its own reference; on rejection it
  // lets the object go.
  XParticleEmitter* pDefinition = XParticleEmitter::FromObject(pLoaded.Get());
  if (pDefinition == nullptr || !XParticleEmitter::AcceptLoaded(pDefinition, strPath.c_str())) return nullptr;
  return pDefinition;
}

void ParticleService::PreloadDefinitions(const uint8_t* pCodes, uint32_t uCount) {
  for (uint32_t i = 0; pCodes != nullptr && i < uCount; ++i) {
    // Each byte is read as signed, so 5 gives the name "5" and 200 gives "-56".
    const std::string strName = std::to_string(static_cast<int>(static_cast<int8_t>(pCodes[i])));
    // A failed load stores null under the name, replacing an earlier entry; FindDefinition treats
    // that as not found.
    m_NamedDefinitions[strName] = LoadDefinition(strName.c_str());
  }
}

QebPtr<XParticleEmitter> ParticleService::FindDefinition(const char* pszName) const {
  const auto it = m_NamedDefinitions.find(pszName != nullptr ? pszName : "");
  if (it == m_NamedDefinitions.end() || !it->second) return nullptr;
  // Handing out a clone keeps the cached definition unchanged whatever the caller sets on its
  // copy.
  return CloneDefinition(it->second.Get());
}
