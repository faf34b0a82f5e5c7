/*
 * Finds the world system's creation callbacks by name and, when one runs, builds geometry below
 * the root group of the instance it is given. Find searches a fixed table of names and function
 * pointers. The layer, water, girder, damage and collision callbacks are thin wrappers: each picks
 * a builder and hands it to one of three helpers, which turn the callback target into a custom
 * instance, take its root group and convert the builder's answer to an HRESULT. The sky box entry
 * points straight at another class and uses none of these helpers.
 */
#include "common/worldsystem/WS_CreationCallbacks.h"

#include <cstring>

#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_DamagePass.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_GeoSet.h"
#include "common/worldsystem/WS_WaterGeomManager.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xs/XNode.h"

namespace WS_CreationCallbacksImpl {

// The instance's root group handed to the layer's callback, whose 0 or 1
// becomes a result the creation can fail on.
HRESULT BuildLayer(IXUnknown* pTarget, int32_t (*pfnLayer)(XContainer*)) {
  XCustomInstance* pInstance = XCustomInstance::FromCallbackTarget(pTarget);
  XGroup* pRoot = pInstance ? pInstance->GetRootNode() : nullptr;
  if (!pRoot) return E_FAIL;
  // The builder answers 0 for success. Its 1 must not be passed on as it is, because an HRESULT of
  // 1 is not negative and would count as success.
  return pfnLayer(pRoot) == 0 ? 0 : E_FAIL;
}

// The same steps for the water, whose builder also takes a layer number: the callers below pass 0
// for the back and 1 for the front.
HRESULT BuildWater(IXUnknown* pTarget, int32_t iLayer) {
  XCustomInstance* pInstance = XCustomInstance::FromCallbackTarget(pTarget);
  XGroup* pRoot = pInstance ? pInstance->GetRootNode() : nullptr;
  if (!pRoot) return E_FAIL;
  return WS_WaterGeomManager::BuildInstanceGeometry(iLayer, pRoot) ? 0 : E_FAIL;
}

// The instance's root group handed to the builder.
HRESULT BuildInstance(IXUnknown* pTarget, bool (*pfnBuild)(XContainer*)) {
  XCustomInstance* pInstance = XCustomInstance::FromCallbackTarget(pTarget);
  XGroup* pRoot = pInstance ? pInstance->GetRootNode() : nullptr;
  // A target that is no custom instance and an instance without a root group end the same way,
  // before the builder is called.
  if (!pRoot) return E_FAIL;
  return pfnBuild(pRoot) ? 0 : E_FAIL;
}

struct Entry {
  const char* pszName;
  XResourceCallback pfnCallback;
};

// Find compares these names exactly, case included, so a new callback needs a row here before it
// can be found.
const Entry kEntries[] = {
    {"CreateWSLayerBG", &WS_CreationCallbacks::CreateWSLayerBG},
    {"CreateWSLayerMID", &WS_CreationCallbacks::CreateWSLayerMID},
    {"CreateWSLayerFG", &WS_CreationCallbacks::CreateWSLayerFG},
    {"CreateWSWaterGeometryBack", &WS_CreationCallbacks::CreateWSWaterGeometryBack},
    {"CreateWSWaterGeometryFront", &WS_CreationCallbacks::CreateWSWaterGeometryFront},
    {"CreateGirderGeometry", &WS_CreationCallbacks::CreateGirderGeometry},
    {"CreateDamageGeometry", &WS_CreationCallbacks::CreateDamageGeometry},
    {"CreateCollisionGeometry", &WS_CreationCallbacks::CreateCollisionGeometry},
    {WS_WaterGeomManager::kSkyboxMeshCallback, &WS_WaterGeomManager::CreateSkyboxMesh},
};

}  // namespace WS_CreationCallbacksImpl

XResourceCallback WS_CreationCallbacks::Find(const char* pszName) {
  if (!pszName) return nullptr;
  for (const WS_CreationCallbacksImpl::Entry& entry : WS_CreationCallbacksImpl::kEntries)
    if (std::strcmp(entry.pszName, pszName) == 0) return entry.pfnCallback;
  return nullptr;
}

HRESULT WS_CreationCallbacks::CreateWSLayerBG(IXUnknown* pInstance) {
  return WS_CreationCallbacksImpl::BuildLayer(pInstance, &WS_GeoSet::CreateWSLayerBG);
}

HRESULT WS_CreationCallbacks::CreateWSLayerMID(IXUnknown* pInstance) {
  return WS_CreationCallbacksImpl::BuildLayer(pInstance, &WS_GeoSet::CreateWSLayerMID);
}

HRESULT WS_CreationCallbacks::CreateWSLayerFG(IXUnknown* pInstance) {
  return WS_CreationCallbacksImpl::BuildLayer(pInstance, &WS_GeoSet::CreateWSLayerFG);
}

HRESULT WS_CreationCallbacks::CreateWSWaterGeometryBack(IXUnknown* pInstance) {
  return WS_CreationCallbacksImpl::BuildWater(pInstance, 0);
}

HRESULT WS_CreationCallbacks::CreateWSWaterGeometryFront(IXUnknown* pInstance) {
  return WS_CreationCallbacksImpl::BuildWater(pInstance, 1);
}

HRESULT WS_CreationCallbacks::CreateGirderGeometry(IXUnknown* pInstance) {
  return WS_CreationCallbacksImpl::BuildInstance(pInstance, &WS_DestructionManager::BuildGirderInstance);
}

HRESULT WS_CreationCallbacks::CreateDamageGeometry(IXUnknown* pInstance) {
  // The callback receives only the instance, so the builder takes the pass and its geometry from
  // what WS_DamagePass::Create noted before asking for the instance.
  return WS_CreationCallbacksImpl::BuildInstance(pInstance, &WS_DamagePass::BuildCreatingInstance);
}

HRESULT WS_CreationCallbacks::CreateCollisionGeometry(IXUnknown* pInstance) {
  return WS_CreationCallbacksImpl::BuildInstance(pInstance, &WS_CollisionManager::BuildInstanceGeometry);
}
