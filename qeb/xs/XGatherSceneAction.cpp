/*
 * Collects cameras, lights and proxies by walking a graph with a stack of the transform cores on
 * the current path. XGatherMatrix pushes and pops around its children, and XGatherAdd hands the
 * stack to the scene with each object found. SetScene must come before the walk, since Start fails
 * without a scene.
 */
#include "qeb/xs/XGatherSceneAction.h"

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XScene.h"

static const QebClassInfo s_XGatherSceneActionInfo = {"XGatherSceneAction",
                                                      0,
                                                      sizeof(XGatherSceneAction),
                                                      &CLSID_XGatherSceneAction,
                                                      &g_XSUnit,
                                                      0,
                                                      0,
                                                      0,
                                                      nullptr,
                                                      nullptr};
XActionClass XGatherSceneAction::c_class(&s_XGatherSceneActionInfo, &XAction::c_class,
                                         &XActionCreate<XGatherSceneAction>, kCategoryAction,
                                         &XActionClass::RegisterActionClass);

XGatherSceneAction::~XGatherSceneAction() {
  if (m_pScene != nullptr) m_pScene->Release();
}

// The scene is not emptied here, so a second walk adds to what the first one found.
HRESULT XGatherSceneAction::Start(XContainer* pRoot) {
  if (m_pScene == nullptr) return E_FAIL;
  m_MatrixStack.clear();
  m_pRoot = pRoot;
  return S_OK;
}

// The new scene is counted before the old one is released, so setting the same scene again does
// not destroy it. Null lets the scene go.
HRESULT XGatherSceneAction::SetScene(XScene* pScene) {
  if (pScene != nullptr) pScene->AddRef();
  if (m_pScene != nullptr) m_pScene->Release();
  m_pScene = pScene;
  return S_OK;
}

namespace {

XGatherSceneAction* XGatherOf(XActionBase* a) { return static_cast<XGatherSceneAction*>(XAction::FromBase(a)); }

HRESULT XGatherMatrix(XActionBase* a, XContainer* p) {
  XGatherSceneAction* g = XGatherOf(a);
  g->m_MatrixStack.push_back(p);
  const HRESULT hr = QebActionContinueChildren(a, p);
  // Popped even when a child failed, so the stack matches the path again before the error goes up.
  g->m_MatrixStack.pop_back();
  return hr;
}

void XGatherAdd(XActionBase* a, XContainer* p, XScene::Kind eKind) {
  XGatherSceneAction* g = XGatherOf(a);
  // The path points into the live stack, which changes as the walk goes on. With no transform
  // above, it is null with a count of 0.
  XContainer* const* ppPath = g->m_MatrixStack.empty() ? nullptr : g->m_MatrixStack.data();
  g->GetScene()->Add(eKind, p, g->m_pRoot, ppPath, static_cast<uint32_t>(g->m_MatrixStack.size()));
}

HRESULT XGatherCamera(XActionBase* a, XContainer* p) {
  XGatherAdd(a, p, XScene::kCamera);
  return S_OK;
}
HRESULT XGatherLight(XActionBase* a, XContainer* p) {
  XGatherAdd(a, p, XScene::kLight);
  return S_OK;
}
// A proxy straight under the root has nothing that places it.
HRESULT XGatherProxy(XActionBase* a, XContainer* p) {
  if (!XGatherOf(a)->m_MatrixStack.empty()) XGatherAdd(a, p, XScene::kProxy);
  return S_OK;
}
// Returns without continuing to the children, so the walk stops at a shape and skips its shader
// and geometry.
HRESULT XGatherNothing(XActionBase*, XContainer*) { return S_OK; }

// Of these functions just XGatherMatrix continues downwards; cameras, lights and proxies end their
// branch.
const XActionMethodBinding kXGatherSceneActionMethods[] = {
    {&CLSID_XMatrix, &XGatherMatrix, 1, 0}, {&CLSID_XSceneCamera, &XGatherCamera, 1, 0},
    {&CLSID_XLight, &XGatherLight, 1, 0},   {&CLSID_XProxy, &XGatherProxy, 1, 0},
    {&CLSID_XShape, &XGatherNothing, 1, 0}, {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XGatherSceneActionMethodsNode = {nullptr, XActionClass::kMethodTable, nullptr,
                                                         &CLSID_XGatherSceneAction, "XGatherSceneAction_Methods",
                                                         nullptr, kXGatherSceneActionMethods, 0};

}  // namespace

void XS_RegisterGatherMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XGatherSceneActionMethodsNode);
}
