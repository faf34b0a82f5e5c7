#include "qeb/xspx/XSPxUnit.h"

#include <cstdint>
#include <iterator>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xspx/ParticleService.h"
#include "qeb/xspx/XParticleEmitter.h"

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

void XSPx_RegisterClasses() {
  for (uint32_t i = 0; i < kXSPxClassCount; ++i) QebClassManager::RegisterClass(kXSPxClasses[i]);
}
