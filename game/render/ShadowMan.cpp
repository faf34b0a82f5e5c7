/*
 * Turns a scene's light locator into the pose of two shadow cameras, then narrows each camera's
 * orthographic projection to the part of a scene box that its view camera covers. LocateLight does
 * the first half: it reads the direction, poses the application's cameras and keeps the two
 * layers' attachments as the view cameras. The fit methods do the second half from those
 * attachments and the boxes given to SetSceneBoxes. Both calls therefore come before a fit, and a
 * fit has to be repeated after a view camera or a box changes, because nothing here runs per
 * frame.
 */
#include "game/render/ShadowMan.h"

#include <algorithm>

#include "game/app/GameApp.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSearchAction.h"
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
  // An instance made later takes the pointer over, so an older one must not clear it when it is
  // destroyed.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void ShadowMan::LocateLight(const char* pszFirstLayer, const char* pszSecondLayer) {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
  SceneLayer* pFirst = (pScript && pszFirstLayer) ? pScript->FindLayer(pszFirstLayer) : nullptr;
  SceneLayer* pSecond = (pScript && pszSecondLayer) ? pScript->FindLayer(pszSecondLayer) : nullptr;

  // The first layer's root, then the second's.
  XContainer* pFound = nullptr;
  for (SceneLayer* pLayer : {pFirst, pSecond}) {
    // A null result overwrites pFound, which sends the loop on to the second layer; a hit in the
    // first ends it.
    if (pLayer && pLayer->GetRootNode()) pFound = XSearchAction::FindNamed(pLayer->GetRootNode(), "LightLocator");
    if (pFound) break;
  }
  // The node is found by its name, so its class is checked before the cast; a locator of another
  // class leaves the direction and the cameras as they were.
  if (pFound && pFound->GetClass()->IsKindOf(&XGroup::c_class)) ApplyLightDirection(static_cast<XGroup*>(pFound));

  // A missing layer stores null over the camera of an earlier call, and FitLayerCamera then
  // returns without touching the shadow camera.
  m_pCameraB = pFirst ? pFirst->GetAttachment() : nullptr;
  m_pCameraA = pSecond ? pSecond->GetAttachment() : nullptr;
}

void ShadowMan::ApplyLightDirection(XGroup* pLocator) {
  XCore* pCore = pLocator ? pLocator->m_pCore : nullptr;
  if (!pCore || !pCore->GetClass()->IsKindOf(&XMatrix::c_class)) return;
  // Rows: the rotation's three axes, then the translation.
  const XMatrix43f& m = static_cast<const XMatrix*>(pCore)->m_Matrix;
  // Stored before the application is looked up, so GetLightDirection has the new value even when
  // there is no GameApp.
  m_aLightDirection[0] = m.m21;
  m_aLightDirection[1] = m.m22;
  m_aLightDirection[2] = m.m23;
  const XVector3f direction{m.m21, m.m22, m.m23};
  // With the locator at (10, 500, 0) and the direction (0, -1, 0), the position becomes (10, 1500,
  // 0). The row is used as it stands, so a scaled matrix lengthens this step by its scale.
  const float d = kShadowCameraDistance;
  const XVector3f position{m.m41 - d * direction.x, m.m42 - d * direction.y, m.m43 - d * direction.z};
  const XVector3f lookAt{d * direction.x, d * direction.y, d * direction.z};
  GameApp* pApp = GameApp::GetInstance();
  if (!pApp) return;
  for (IXCamera* pCamera : {pApp->GetShadowCameraB(), pApp->GetShadowCameraA()}) {
    if (!pCamera) continue;
    pCamera->SetPosition(position);
    pCamera->SetLookAt(lookAt);
    pCamera->SetUpVector(XVector3f{0.0f, 1.0f, 0.0f});
  }
}

void ShadowMan::SetSceneBoxes(const Box& boxA, const Box& boxB) {
  m_BoxA = boxA;
  m_BoxB = boxB;
}

namespace {

// The eight corners of a box, in the order the fit takes them.
void ShadowManBoxCorners(const ShadowMan::Box& box, XVector3f aOut[8]) {
  const float x0 = box.f[0], y0 = box.f[1], z0 = box.f[2], x1 = box.f[3], y1 = box.f[4], z1 = box.f[5];
  // Corners 0 to 3 lie on z1 and 4 to 7 on z0, in the same x and y order. FitShadowCamera takes
  // three corners of a face starting at index 1 or 5, so a new order must keep 1 to 3 on one face
  // and 5 to 7 on the other.
  const XVector3f kCorners[8] = {{x1, y0, z1}, {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1},
                                 {x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}};
  for (int i = 0; i < 8; ++i) aOut[i] = kCorners[i];
}

// Where the ray from the origin along the direction meets the plane through
// the three points; false when it runs parallel to the plane.
bool ShadowManRayMeetsPlane(const XVector3f& direction, const XVector3f& a, const XVector3f& b, const XVector3f& c,
                            XVector3f& rOut) {
  // The plane holds the points p with normal · p = normal · a, which gives t. For the direction
  // (0.5, 0.5, -1) and a face at z = -10, t is 10 and the hit (5, 5, -10). Three points that
  // coincide give a zero normal and count as parallel, so a box left at its zeros yields no hit.
  const XVector3f normal = (b - a).Cross(c - a);
  const float fAlong = normal.Dot(direction);
  if (fAlong == 0.0f) return false;
  const float t = normal.Dot(a) / fAlong;
  rOut = XVector3f{direction.x * t, direction.y * t, direction.z * t};
  return true;
}

}  // namespace

void ShadowMan::FitShadowCameraA() {
  if (GameApp* pApp = GameApp::GetInstance()) FitLayerCamera(m_pCameraA.Get(), pApp->GetShadowCameraA(), m_BoxB);
}

void ShadowMan::FitShadowCameraB() {
  if (GameApp* pApp = GameApp::GetInstance()) FitLayerCamera(m_pCameraB.Get(), pApp->GetShadowCameraB(), m_BoxA);
}

void ShadowMan::FitLayerCamera(IXUnknown* pLayerCamera, IXCamera* pShadowCamera, const Box& box) {
  // QueryInterface hands back a counted reference, which is released after the fit.
  void* pOut = nullptr;
  if (!pLayerCamera || FAILED(pLayerCamera->QueryInterface(IID_IXCamera, &pOut)) || !pOut) return;
  auto* pView = static_cast<IXCamera*>(pOut);
  FitShadowCamera(pView, pShadowCamera, box);
  pView->Release();
}

// The box goes from world space into the view camera's space, where the frustum's edges are plain
// rays from the origin. A hit then goes back to world space and on into the shadow camera's space,
// where the extents are taken.
void ShadowMan::FitShadowCamera(IXCamera* pViewCamera, IXCamera* pShadowCamera, const Box& box) {
  if (!pViewCamera || !pShadowCamera) return;
  const XMatrix4f view = pViewCamera->GetViewMatrix();
  const XMatrix4f inverseView = pViewCamera->GetCameraMatrix();
  const XCameraFrustum viewFrustum = pViewCamera->GetFrustum();
  const XMatrix4f shadowView = pShadowCamera->GetViewMatrix();

  XVector3f aCorners[8];
  ShadowManBoxCorners(box, aCorners);
  XVector3f aInView[8];
  for (int i = 0; i < 8; ++i) aInView[i] = view.TransformPoint(aCorners[i]);

  // The frustum's four edges against the z1 face (corners 2, 3, 4) and the
  // z0 face (corners 6, 7, 8).
  float fMinX = 0.0f, fMaxX = 0.0f, fMinY = 0.0f, fMaxY = 0.0f;
  bool bAny = false;
  for (const float x : {viewFrustum.fLeft, viewFrustum.fRight}) {
    for (const float y : {viewFrustum.fBottom, viewFrustum.fTop}) {
      // The view camera looks down its negative z axis and the frustum's sides are taken at unit
      // distance, hence the -1.
      const XVector3f direction{x, y, -1.0f};
      for (const int iFace : {1, 5}) {
        XVector3f hit;
        if (!ShadowManRayMeetsPlane(direction, aInView[iFace], aInView[iFace + 1], aInView[iFace + 2], hit)) continue;
        const XVector3f p = shadowView.TransformPoint(inverseView.TransformPoint(hit));
        // The first hit sets all four limits; starting from the zeros would stretch the range to
        // include the shadow camera's own axis.
        fMinX = bAny ? std::min(fMinX, p.x) : p.x;
        fMaxX = bAny ? std::max(fMaxX, p.x) : p.x;
        fMinY = bAny ? std::min(fMinY, p.y) : p.y;
        fMaxY = bAny ? std::max(fMaxY, p.y) : p.y;
        bAny = true;
      }
    }
  }
  if (!bAny) return;

  float fMinZ = 0.0f, fMaxZ = 0.0f;
  for (int i = 0; i < 8; ++i) {
    const float z = shadowView.TransformPoint(aCorners[i]).z;
    fMinZ = i == 0 ? z : std::min(fMinZ, z);
    fMaxZ = i == 0 ? z : std::max(fMaxZ, z);
  }
  XCameraFrustum fitted = pShadowCamera->GetFrustum();
  fitted.fLeft = fMinX;
  fitted.fRight = fMaxX;
  fitted.fBottom = fMinY;
  fitted.fTop = fMaxY;
  // Depth is the negated z: corners between z = -30 and z = -5 give near 5 and far 30.
  fitted.fNear = std::min(-fMinZ, -fMaxZ);
  fitted.fFar = std::max(-fMinZ, -fMaxZ);
  fitted.bOrthographic = 1;
  pShadowCamera->SetFrustum(fitted);
}

float ShadowMan::GraphicalUpdate(float) { return kUpdateNever; }
