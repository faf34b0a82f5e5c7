/*
 * Runs a single job from the per-frame hook: it waits for the match state, creates an instance of
 * the named model, walks its object graph for texture maps and has the drawing context make a
 * texture for each map that holds one. The instance lives only for that call, and the outcome goes
 * to the shell's log.
 */
#include "shell/QtShell_ModelUpload.h"

#include <unordered_set>
#include <vector>

#include "game/app/GameState.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "shell/QtShell_Logging.h"

namespace {

// Every texture map the graph below the root reaches, each once, in the
// order found. Pictures end the walk: nothing below them holds a map.
std::vector<XTextureMap*> ModelTextureMaps(XContainer* pRoot) {
  std::vector<XTextureMap*> maps;
  std::vector<XContainer*> todo = {pRoot};
  // Objects can be shared or refer back to each other; without this set a map could be listed
  // twice, or a cycle would never end.
  std::unordered_set<XContainer*> seen;
  std::vector<XSRefSlot> refSlots;
  while (!todo.empty()) {
    XContainer* p = todo.back();
    todo.pop_back();
    // Empty reference slots push null, which is dropped here.
    if (p == nullptr || !seen.insert(p).second || p->GetClass()->IsKindOf(&XImage::c_class)) continue;
    if (p->GetClass()->IsKindOf(&XTextureMap::c_class)) maps.push_back(static_cast<XTextureMap*>(p));
    refSlots.clear();
    XSCollectRefSlots(p, refSlots);
    for (const XSRefSlot& slot : refSlots) todo.push_back(XSGetRefSlot(p, slot));
  }
  return maps;
}

}  // namespace

void QtShell_ModelUpload::AfterFrame() {
  if (m_bDone || m_strModel.empty()) return;
  const GameState* pState = GameState::GetInstance();
  if (pState == nullptr || !pState->IsCurrentState(kGameState_InMatch)) return;
  // Set before the work, so a failed attempt is logged once and not retried each frame.
  m_bDone = true;
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  const char* pszModel = m_strModel.c_str();
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  XOglContext* pContext = pRender != nullptr ? pRender->GetContext() : nullptr;
  XGLWindows* pGl = XGLWindows::PeekInstance();
  if (pContext == nullptr || pGl == nullptr || pGl->GetContext() == nullptr) {
    pLog->Log40("QtShell_ModelUpload",
                "The model \"%s\" (/UPLOADMODEL:) is not uploaded: the run has no driver", pszModel);
    return;
  }
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  XResourceInstance* pInstance = nullptr;
  if (pGrm != nullptr) pGrm->CreateInstance(pszModel, pInstance, nullptr, true);
  auto* pMesh = dynamic_cast<XMeshInstance*>(pInstance);
  if (pMesh == nullptr || pMesh->GetRootGroup() == nullptr) {
    // The name may give an instance that is no mesh, or a mesh without a root group; it still has
    // to be released.
    if (pInstance != nullptr) pInstance->Release();
    pLog->Log40("QtShell_ModelUpload",
                "The model \"%s\" (/UPLOADMODEL:) is not a model of the loaded bundles", pszModel);
    return;
  }
  uint32_t uMade = 0, uRefused = 0;
  // These are borrowed pointers into the instance's graph, so the instance must be held until the
  // loop ends.
  const std::vector<XTextureMap*> maps = ModelTextureMaps(pMesh->GetRootGroup());
  for (XTextureMap* pMap : maps) {
    // Such maps count as neither made nor refused, but stay in the total: with five maps, one
    // empty and one refused, the log says 1 of 5.
    if (pMap->m_Texture == nullptr) continue;
    if (pContext->MakeMapTexture(pMap))
      ++uMade;
    else
      ++uRefused;
  }
  pInstance->Release();
  // One refusal is enough for level 40, which also raises an engine check while the engine is
  // marked as running.
  if (uRefused != 0)
    pLog->Log40("QtShell_ModelUpload", "The model \"%s\": %u of its %u texture map(s) could not be uploaded",
                pszModel, uRefused, static_cast<uint32_t>(maps.size()));
  else
    pLog->Log20("QtShell_ModelUpload", "The model \"%s\": %u texture map(s) uploaded", pszModel, uMade);
}
