// The world's custom resources in a started graphical resource manager, as
// the world system's bundle and the shell's start-up give them to the
// program: each landscape layer's resource ("WSLandscapeMID"...), each
// water layer's ("WSWaterBack", "WSWaterFront"), the girders' ("Girder"), the
// collision pass's ("Collision") and the damage pass's ("Damage") builds its
// instances through its creation callback.
#pragma once

#include <utility>

#include "common/worldsystem/WS_CreationCallbacks.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_GeoSet.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace wstest {

// The world's land passes after a logic tick, as the program runs them.
inline void LandTick() {
  WS_System* pWorld = WS_System::GetInstance();
  WS_DestructionManager& damage = pWorld->GetDestructionManager();
  damage.m_bLogicTicked = 1;
  damage.Update();
  pWorld->RenderDestruction();
}

// Call before the scope starts: room for the world's custom instances and
// its meshes (the sky box, the fish tank).
inline void SizeWorldResourcePools(XGraphicalResourceManager* pGrm) {
  XGraphicalResourceManager::RegisterKindPool(kRDT_Custom, &XCustomDescriptor::GetPool());
  XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
  pGrm->SetMaxInstances(kRDT_Custom, 16);
  pGrm->SetMaxInstances(kRDT_Mesh, 4);
}

// After the scope started: the callback names, the world's callbacks
// registered under them and the resources.
// False when one of them could not be given.
inline bool AddWorldResources(XGraphicalResourceManager* pGrm) {
  const std::pair<const char*, const char*> resources[] = {
      {WS_GeoSet::GetLayerNames(1)->pszResource, WS_GeoSet::GetLayerNames(1)->pszCallback},
      {WS_GeoSet::GetLayerNames(2)->pszResource, WS_GeoSet::GetLayerNames(2)->pszCallback},
      {WS_GeoSet::GetLayerNames(3)->pszResource, WS_GeoSet::GetLayerNames(3)->pszCallback},
      {"WSWaterBack", "CreateWSWaterGeometryBack"},
      {"WSWaterFront", "CreateWSWaterGeometryFront"},
      {"Girder", "CreateGirderGeometry"},
      {"Collision", "CreateCollisionGeometry"},
      {"Damage", "CreateDamageGeometry"},
  };
  XBundleStringTableData tables;
  for (const auto& [pszResource, pszCallback] : resources) tables.callbackFunctions.emplace_back(pszCallback);
  if (pGrm->SetBundleStrings(tables) != 0) return false;
  int32_t iIndex = 0;
  for (const auto& [pszResource, pszCallback] : resources) {
    const XResourceCallback pfnCallback = WS_CreationCallbacks::Find(pszCallback);
    if (!pfnCallback || pGrm->RegisterCallback(pszCallback, pfnCallback) != 0) return false;
    QebPtr<XCustomDescriptor> pResource;
    pResource.Attach(xrmbundletest::NewCustom(pszResource, -1, iIndex++, -1, -1));
    if (pResource->Load() != 0 || pGrm->RegisterDescriptor(pResource.Get()) != 0) return false;
  }
  return true;
}

// A started manager (the resource test scope's) with the world's resources.
class WorldResourceScope {
 public:
  WorldResourceScope() {
    xrmbundletest::StartClasses();
    SizeWorldResourcePools(scope.pGrm);
    scope.Start();
    m_bReady = AddWorldResources(scope.pGrm);
  }
  bool IsReady() const { return m_bReady; }
  xrmtest::GrmTestScope scope;

 private:
  bool m_bReady = false;
};

}  // namespace wstest
