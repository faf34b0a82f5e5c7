/*
 * Shows a mesh and hands the light nodes in its scene graph to four scene layers. Start clears
 * what was there through Stop, makes the mesh, forces its instance into being and lets
 * AddLightsBelow walk the graph from the root. Layers are looked up by name at each use and
 * skipped when not found, so Start and Stop can run without a scene script.
 */
#include "game/effects/LandscapeLights.h"

#include "game/match/BaseFlowLogic.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XGraphBasedInstance.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"

static const QebClassInfo s_LandscapeLightsInfo = {"LandscapeLights", 0, sizeof(LandscapeLights),
                                                   &CLSID_LandscapeLights, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass LandscapeLights::c_class(&s_LandscapeLightsInfo, &BaseManager::c_class,
                                      &QebCreateTracked<LandscapeLights>, kCategoryEntity, nullptr);

const char* const LandscapeLights::kLitLayers[kLitLayerCount] = {"Main:Landscape", "Main:Zarns", "Main:FrontZarns",
                                                                 "MainBack:Background"};

namespace LandscapeLightsLocal {

SceneLayer* FindLayer(const char* pszName) {
  XGraphicalResourceManager* pResources = XGraphicalResourceManager::c_pTheInstance;
  SceneScript* pScript = pResources != nullptr ? pResources->GetSceneScript() : nullptr;
  return pScript != nullptr ? pScript->FindLayer(pszName) : nullptr;
}

// A scene graph deeper than this is not walked further (a reference cycle
// must not exhaust the stack).
constexpr uint32_t kMaxDepth = 256;

}  // namespace LandscapeLightsLocal

LandscapeLights::LandscapeLights() {
  if (c_pTheInstance != nullptr)
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

LandscapeLights::~LandscapeLights() {
  if (c_pTheInstance == nullptr)
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "c_pTheInstance != 0");
  // Only the registered instance clears the pointer; an older one leaves a newer one registered.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
  m_pMesh.Release();
}

// Walks the graph depth first, with the root at depth 0. A light ends its branch, as does any node
// that is neither a light nor an interior node.
void LandscapeLights::AddLightsBelow(XContainer* pNode, uint32_t uDepth) {
  if (pNode == nullptr || uDepth > LandscapeLightsLocal::kMaxDepth) return;
  if (pNode->GetClass()->IsKindOf(&XPsLight::c_class)) {
    // Counts lights, not handovers: three lights given to four layers count as 3, and a missing
    // layer does not change that.
    ++m_uLightsHanded;
    for (const char* pszLayer : kLitLayers)
      if (SceneLayer* pLayer = LandscapeLightsLocal::FindLayer(pszLayer)) pLayer->AddLight(pNode);
    return;
  }
  if (!pNode->GetClass()->IsKindOf(&XInteriorNode::c_class)) return;
  auto* pInterior = static_cast<XInteriorNode*>(pNode);
  for (uint32_t i = 0; i < XSListCount(pInterior->m_Children); ++i)
    AddLightsBelow(static_cast<XContainer*>(XSListEntry(pInterior->m_Children, i)), uDepth + 1);
}

void LandscapeLights::Start(const char* pszMeshName) {
  Stop();
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_BaseMesh, "The landscape lights' mesh");
  // A failure here leaves the layers unlit, since Stop has already cleared them.
  if (!pObject || !pObject->GetClass()->IsKindOf(&BaseMesh::c_class)) return;
  m_pMesh = static_cast<BaseMesh*>(pObject.Get());
  AddChild(m_pMesh.Get());
  m_pMesh->SetResourceName(pszMeshName);
  m_pMesh->SetLayer(kMeshLayer);
  m_pMesh->ResetAnimations();
  m_iClipId = m_pMesh->GetAnimID(kClip);
  // The mesh's instance now, so that its lights can be handed on.
  m_pMesh->GraphicalUpdate(0.0f);
  // The walk adds to this count, so it must start from zero for each mesh.
  m_uLightsHanded = 0;
  if (auto* pInstance = dynamic_cast<XGraphBasedInstance*>(m_pMesh->GetInstance()))
    AddLightsBelow(pInstance->GetRootNode(), 0);
}

// The layers are cleared even when there is no mesh, so Start begins with bare layers on its first
// call too.
void LandscapeLights::Stop() {
  if (m_pMesh) {
    m_pMesh->RecreateMeshInstance();
    m_pMesh.Release();
  }
  for (const char* pszLayer : kLitLayers)
    if (SceneLayer* pLayer = LandscapeLightsLocal::FindLayer(pszLayer)) pLayer->ClearLights();
}

void LandscapeLights::Restart() {
  // Only the stored id changes; the mesh and the lights already handed out stay as Start left
  // them.
  if (m_pMesh) m_iClipId = m_pMesh->GetAnimID(kClip);
}
