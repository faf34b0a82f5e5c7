/*
 * Looks up a scene layer by name and passes the line on to the render manager.
 */
#include "game/effects/WorldLines.h"

#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

bool WorldLines::Draw(const char* pszLayer, const float afA[3], const float afB[3], float fWidth,
                      const float afColour[4]) {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  const SceneScript* pScript = pRenderManager != nullptr ? pRenderManager->GetSceneScript() : nullptr;
  const SceneLayer* pLayer = pScript != nullptr && pszLayer != nullptr ? pScript->FindLayer(pszLayer) : nullptr;
  // Each lookup depends on the one before, so a layer that was found also proves the render
  // manager non-null.
  if (pLayer == nullptr) return false;
  return pRenderManager->AddLine(pLayer, afA, afB, fWidth, 0, afColour, 0);
}
