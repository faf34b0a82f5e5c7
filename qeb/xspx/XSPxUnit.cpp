#include "qeb/xspx/XSPxUnit.h"

#include <cstdint>
#include <iterator>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xspx/EmitterState.h"
#include "qeb/xspx/ParticleService.h"
#include "qeb/xspx/XParticleEmitter.h"
#include "qeb/xspx/XSPxClassIds.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XSPxUnit, "XSPx", UNITID_XSPx, 1);

namespace {

// Names one of the library's functions at start-up, so that a program
// that links the library keeps it whole; it does nothing else.
HRESULT XSPxVoodooInit() {
  QebDebugPrintf(0, "LinkerVoodoo: %08x\n",
                 static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&XSPx_RegisterClasses)));
  return 0;
}
HRESULT XSPxVoodooShutdown() { return 0; }
XAutoInitModule s_XSPxVoodooModule("XSPxVoodoo", 0, &XSPxVoodooInit, &XSPxVoodooShutdown, &g_XSPxUnit);

}  // namespace

namespace {

// In the program's registration order.
QebClass* const kXSPxClasses[] = {
    &XParticleEmitter::c_class, &XEmitterLightData::c_class,          &XBasicEmitter::c_class,
    &XRainEmitter::c_class,     &XSnowEmitter::c_class,               &XRespawningParticleEmitter::c_class,
    &XMultipleAnimSetEmitter::c_class, &XMissileTrailEmitter::c_class, &ParticleService::c_class,
};
constexpr uint32_t kXSPxClassCount = static_cast<uint32_t>(std::size(kXSPxClasses));

}  // namespace

uint32_t XSPx_GetClassList(QebClass* const** pppClasses) {
  *pppClasses = kXSPxClasses;
  return kXSPxClassCount;
}

namespace {

// The cull-and-sort pass asks an emitter definition (through the particle
// set its shape draws) whether to skip the shape: S_FALSE skips it. A
// definition makes sure it has a state first and is drawn; a basic
// emitter (and its kinds but the trail) with no live particle is skipped;
// snow and trails are always drawn; the kinds without a run time never.
HRESULT CullEmitterDefinition(XActionBase*, XContainer* p) {
  auto* pDef = static_cast<XParticleEmitter*>(p);
  if (pDef->GetState() == nullptr) {
    const ParticleService* pService = ParticleService::GetInstance();
    XSPx::InitCommonState(pDef, pService != nullptr ? pService->GetClock() : 0.0f);
  }
  return S_OK;
}
HRESULT CullBasicEmitter(XActionBase*, XContainer* p) {
  const BaseEmitterState* pState = static_cast<XParticleEmitter*>(p)->GetState();
  return pState != nullptr && pState->nActiveCount == 0 ? S_FALSE : S_OK;
}
HRESULT CullAlwaysDrawn(XActionBase*, XContainer*) { return S_OK; }
HRESULT CullNeverDrawn(XActionBase*, XContainer*) { return S_FALSE; }

const XActionMethodBinding kXSPxCullSortMethods[] = {
    {&CLSID_XParticleEmitter, &CullEmitterDefinition, 1, 0},
    {&CLSID_XBasicEmitter, &CullBasicEmitter, 1, 0},
    {&CLSID_XMissileTrailEmitter, &CullAlwaysDrawn, 1, 0},
    {&CLSID_XSnowEmitter, &CullAlwaysDrawn, 1, 0},
    {&CLSID_XRespawningParticleEmitter, &CullNeverDrawn, 1, 0},
    {&CLSID_XMultipleAnimSetEmitter, &CullNeverDrawn, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XSPxCullSortMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XCullSortAction, "XCullSortAction_Methods",
    nullptr, kXSPxCullSortMethods,       0};

}  // namespace

void XSPx_RegisterClasses() {
  for (uint32_t i = 0; i < kXSPxClassCount; ++i) QebClassManager::RegisterClass(kXSPxClasses[i]);
  // The binding list is placed at once, as the scene library's are, and the
  // action tables built again with it.
  static bool s_bMethods = false;
  if (!s_bMethods) {
    ComponentRegistry::Register(&g_XSPxCullSortMethodsNode);
    ComponentRegistry::Distribute();
    XActionClass::OnContainerClassesChanged();
  }
  s_bMethods = true;
}
