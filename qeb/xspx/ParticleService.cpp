#include "qeb/xspx/ParticleService.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/xapp/Message.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "qeb/xspx/EmitterState.h"
#include "qeb/xspx/XEmitterEntity.h"
#include "qeb/xspx/XParticleEmitter.h"
#include "qeb/xspx/XParticleSheet.h"
#include "qeb/xspx/XSPxClassIds.h"
#include "qeb/xspx/XSPxUnit.h"

static const QebClassInfo s_ParticleServiceInfo = {
    "ParticleService", 0, sizeof(ParticleService), &CLSID_ParticleService, &g_XSPxUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass ParticleService::c_class(&s_ParticleServiceInfo, &Service::c_class, &QebCreateTracked<ParticleService>,
                                       kCategoryService, nullptr);

ParticleService::ParticleService() { c_pInstance = this; }

ParticleService::~ParticleService() {
  m_Active.clear();
  if (c_pInstance == this) c_pInstance = nullptr;
}

QebPtr<XParticleEmitter> ParticleService::CloneDefinition(const XParticleEmitter* pDefinition) {
  if (pDefinition == nullptr) return nullptr;
  XContainer* pCloneObject = pDefinition->Clone();
  QebPtr<XContainer> pHeld = pCloneObject;  // a new clone comes without a reference
  return XParticleEmitter::FromObject(pCloneObject);
}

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
  pEntity->Init(pClone.Get(), m_iNextEmitterId++, pszLayer, m_fClock, m_iParticleMemory);
  m_iParticleMemory += pEntity->GetMemoryBytes();
  if (BaseEmitterState* pState = pClone->GetState()) {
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

void ParticleService::FinishAll() {
  for (Entry& entry : m_Active)
    if (entry.m_pEmitter) entry.m_pEmitter->SetFinished();
}

void ParticleService::SetRateModifier(float fRate) {
  if (fRate == m_fEmitterRateModifier) return;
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
    Entry& entry = m_Active[i];
    if (!entry.m_bDone && entry.m_pEmitter) {
      QebPtr<XEmitterEntity> pEntity = entry.m_pEmitter;
      if (!m_bPaused) pEntity->Update(fNow, false);
      if (pEntity->IsExpired() || pEntity->IsFinished()) m_Active[i].m_bDone = true;
      continue;
    }
    if (entry.m_pEmitter) {
      entry.m_pEmitter->SetListed(false);
      m_iParticleMemory -= entry.m_pEmitter->GetMemoryBytes();
    }
    m_Active.erase(m_Active.begin() + static_cast<std::ptrdiff_t>(i));
    --m_iActiveCount;
  }
  const int32_t iLive = GetTotalParticleCount();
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
  if (!m_bPaused) m_fClock += fTime - m_fLastLogicalTime;
  m_fLastLogicalTime = fTime;
  return kLogicUpdateDelay;
}

float ParticleService::GraphicalUpdate(float /*fTime*/) {
  Update(m_fClock);
  Draw();
  return kUpdateNextFrame;
}

HRESULT ParticleService::OnMessage(Message* pMsg) {
  if (pMsg != nullptr && pMsg->GetType() == kMsgTaskBirth) {
    const HRESULT hr = Service::OnMessage(pMsg);
    if (hr < 0) return hr;
    m_bPaused = false;
    m_Active.clear();
    m_iActiveCount = 0;
    m_iParticleMemory = 0;
    m_iNextEmitterId = 0;
    m_iPeakParticles = 0;
    m_strDefinitionDirectory.clear();
    return hr;
  }
  if (pMsg != nullptr && pMsg->GetType() == kMsgTaskDeath && c_pInstance == this) c_pInstance = nullptr;
  return Service::OnMessage(pMsg);
}

const SceneLayer* ParticleService::FindDrawLayer(const std::string& strLayer) {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  const SceneScript* pScript = pRenderManager != nullptr ? pRenderManager->GetSceneScript() : nullptr;
  const SceneLayer* pLayer = pScript != nullptr && !strLayer.empty() ? pScript->FindLayer(strLayer.c_str()) : nullptr;
  // Its primitive layer is made at the first record.
  return pLayer;
}

uint32_t ParticleService::Draw() {
  m_uDrawnLastFrame = 0;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  if (pRenderManager == nullptr || pRenderManager->GetSceneScript() == nullptr) return 0;
  XPrimitiveSystem& primitives = pRenderManager->GetPrimitiveSystem();
  XParticleSheet& sheet = XParticleSheet::Get();
  const uint32_t uSheet = sheet.GetTexture();
  for (const Entry& entry : m_Active) {
    const XEmitterEntity* pEntity = entry.m_pEmitter.Get();
    if (entry.m_bDone || pEntity == nullptr) continue;
    const EmitterParticleSet* pSet = pEntity->GetParticleSet();
    if (pSet == nullptr || pSet->m_Positions.empty()) continue;
    const SceneLayer* pLayer = FindDrawLayer(pEntity->GetLayer());
    if (pLayer == nullptr) continue;
    float afOrigin[3] = {0.0f, 0.0f, 0.0f};
    if (!pSet->m_bInWorldSpace) const_cast<XEmitterEntity*>(pEntity)->GetPosition(afOrigin);
    // The emitter's picture on the particle sheet; a plain square without.
    const XParticleEmitter* pDef = pEntity->GetDefinition();
    const int32_t iCell = uSheet != 0 && pDef != nullptr ? sheet.FindCell(pDef->m_TextureResource.c_str()) : -1;
    float afUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (iCell >= 0) XParticleSheet::CellRect(static_cast<uint32_t>(iCell), sheet.GetCellCount(), afUV);
    const uint32_t uBlend = pSet->m_BlendMode == 1   ? XPrimitive::kFlagAdditive
                            : pSet->m_BlendMode == 2 ? XPrimitive::kFlagReverseSubtract
                                                     : 0u;
    const float* pTint = pEntity->GetTint();
    for (size_t i = 0; i < pSet->m_Positions.size(); ++i) {
      const EmitterParticleSet::Position& p = pSet->m_Positions[i];
      if (!(p.size > 0.0f)) continue;
      float afColour[4] = {pTint[0], pTint[1], pTint[2], pTint[3] * pSet->m_Alphas[i]};
      if (pSet->m_bHasColours)
        for (int k = 0; k < 3; ++k) afColour[k] *= pSet->m_Colours[i * 4 + k];
      const float x = afOrigin[0] + p.x + pSet->m_Sway[i * 3];
      const float y = afOrigin[1] + p.y;
      const float fDegrees = pSet->m_Rotations[i] * (180.0f / 3.14159265358979f);
      const float fLeft = x - p.size * 0.5f, fTop = y + p.size * 0.5f;
      XPrimitive* pDrawn =
          iCell >= 0 ? primitives.AddTexturedRectUV(pLayer->GetIndex(), uSheet, afUV, fLeft, fTop, p.size, p.size,
                                                    fDegrees, 0, afColour, uBlend)
                     : primitives.AddRect(pLayer->GetIndex(), fLeft, fTop, p.size, p.size, fDegrees, 0, afColour,
                                          uBlend);
      if (pDrawn == nullptr) break;  // the layer is full this frame
      ++m_uDrawnLastFrame;
    }
  }
  return m_uDrawnLastFrame;
}

QebPtr<XParticleEmitter> ParticleService::LoadDefinition(const char* pszName) const {
  const std::string strPath = m_strDefinitionDirectory + "/" + (pszName != nullptr ? pszName : "");
  QebPtr<IXUnknown> pLoaded;
  const HRESULT hRes = QebLoadObjectXml(strPath.c_str(), pLoaded.GetAddressOf());
  if (hRes < 0 || !pLoaded) {
    QEB_ASSERT(0 && "((HRESULT)(hRes) >= 0)");
    return nullptr;
  }
  XParticleEmitter* pDefinition = XParticleEmitter::FromObject(pLoaded.Get());
  if (pDefinition == nullptr || !XParticleEmitter::AcceptLoaded(pDefinition, strPath.c_str())) return nullptr;
  return pDefinition;
}

void ParticleService::PreloadDefinitions(const uint8_t* pCodes, uint32_t uCount) {
  for (uint32_t i = 0; pCodes != nullptr && i < uCount; ++i) {
    const std::string strName = std::to_string(static_cast<int>(static_cast<int8_t>(pCodes[i])));
    m_NamedDefinitions[strName] = LoadDefinition(strName.c_str());
  }
}

QebPtr<XParticleEmitter> ParticleService::FindDefinition(const char* pszName) const {
  const auto it = m_NamedDefinitions.find(pszName != nullptr ? pszName : "");
  if (it == m_NamedDefinitions.end() || !it->second) return nullptr;
  return CloneDefinition(it->second.Get());
}
