// The world's custom resources in a started graphical resource manager, as
// the world system's bundle and the shell's start-up give them to the
// program: each landscape layer's resource ("WSLandscapeMID"...) builds its
// instances through the layer's creation callback.
#pragma once

#include <gtest/gtest.h>

#include "common/worldsystem/WS_CreationCallbacks.h"
#include "common/worldsystem/WS_GeoSet.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace wstest {

// Call before the scope starts: room for the world's custom instances and
// its meshes (the sky box, the fish tank).
inline void SizeWorldResourcePools(XGraphicalResourceManager* pGrm) {
  XGraphicalResourceManager::RegisterKindPool(kRDT_Custom, &XCustomDescriptor::GetPool());
  XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
  pGrm->SetMaxInstances(kRDT_Custom, 16);
  pGrm->SetMaxInstances(kRDT_Mesh, 4);
}

// After the scope started: the callback names, the world's callbacks
// registered under them and the landscape layers' resources.
inline void AddWorldResources(XGraphicalResourceManager* pGrm) {
  XBundleStringTableData tables;
  for (int32_t iLayer = 1; iLayer <= 3; ++iLayer)
    tables.callbackFunctions.emplace_back(WS_GeoSet::GetLayerNames(iLayer)->pszCallback);
  ASSERT_EQ(pGrm->SetBundleStrings(tables), 0);
  for (int32_t iLayer = 1; iLayer <= 3; ++iLayer) {
    const WS_GeoSet::LayerNames* pNames = WS_GeoSet::GetLayerNames(iLayer);
    ASSERT_EQ(pGrm->RegisterCallback(pNames->pszCallback, WS_CreationCallbacks::Find(pNames->pszCallback)), 0);
    QebPtr<XCustomDescriptor> pLayer;
    pLayer.Attach(xrmbundletest::NewCustom(pNames->pszResource, -1, iLayer - 1, -1, -1));
    ASSERT_EQ(pLayer->Load(), 0);
    ASSERT_EQ(pGrm->RegisterDescriptor(pLayer.Get()), 0);
  }
}

// A started manager (the resource test scope's) with the world's resources.
class WorldResourceScope {
 public:
  WorldResourceScope() {
    xrmbundletest::StartClasses();
    SizeWorldResourcePools(scope.pGrm);
    scope.Start();
    AddWorldResources(scope.pGrm);
  }
  xrmtest::GrmTestScope scope;
};

}  // namespace wstest
