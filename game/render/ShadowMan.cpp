#include "game/render/ShadowMan.h"

#include "game/tasktree/GameUnit.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

static const QebClassInfo s_ShadowManInfo = {
    "ShadowMan", 0, sizeof(ShadowMan), &CLSID_ShadowMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass ShadowMan::c_class(&s_ShadowManInfo, &Service::c_class, &QebCreateTracked<ShadowMan>,
                                 kCategoryService, nullptr);

ShadowMan::ShadowMan() {
  QEB_ASSERT(c_pTheInstance == NULL);
  c_pTheInstance = this;
}

ShadowMan::~ShadowMan() {
  m_pCameraB.Release();
  m_pCameraA.Release();
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void ShadowMan::LocateLight(const char* pszFirstLayer, const char* pszSecondLayer) {
  // The light locator lives in the layers' scene graphs, which this build's
  // render manager does not keep: the light direction stays as it is.
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  IXUnknown* pFirst =
      (pRenderManager && pszFirstLayer) ? pRenderManager->FindLayerCamera(pszFirstLayer) : nullptr;
  IXUnknown* pSecond =
      (pRenderManager && pszSecondLayer) ? pRenderManager->FindLayerCamera(pszSecondLayer) : nullptr;
  m_pCameraB = pFirst;
  m_pCameraA = pSecond;
}

void ShadowMan::SetSceneBoxes(const Box& boxA, const Box& boxB) {
  m_BoxA = boxA;
  m_BoxB = boxB;
}

float ShadowMan::GraphicalUpdate(float) { return kUpdateNever; }
