// Effect files (XML object archives whose root is an emitter definition)
// from arbitrary text: whatever reads as a definition and passes the check
// the program's loaders make (XParticleEmitter::AcceptLoaded) is made into
// an emitter of the particle service, of the kind its class gives, and run
// for two seconds of frames while it moves, so that hostile field values
// (rates, counts, energies, gaps, enumerations) meet the simulation of
// every kind. A small world-space definition also carries itself on every
// particle and where each one dies.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/ObjectFromBytes.h"
#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xspx/EmitterState.h"
#include "qeb/xspx/ParticleService.h"
#include "qeb/xspx/XEmitterEntity.h"
#include "qeb/xspx/XParticleEmitter.h"
#include "tests/qeb/xspx/ParticleLibraryStart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bSetUp = [] {
    StartParticleLibraryOnce();
    QebSetDebugPrintfSink([](uint32_t, const char*) {});
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    EmitterRnd::Seed(1);
    return true;
  }();
  (void)s_bSetUp;
  QebPtr<XXmlObjectIn> pReader = XXmlObjectIn::Create();
  IXSerializable* pRoot = fuzzsupport::ReadRootObject(pReader, pData, uSize);
  QebPtr<IXSerializable> pHeld;
  pHeld.Attach(pRoot);
  XParticleEmitter* pDefinition = XParticleEmitter::FromObject(pRoot);
  if (pDefinition == nullptr || !XParticleEmitter::AcceptLoaded(pDefinition, "fuzz input")) return 0;
  QebPtr<ParticleService> pService = new ParticleService;
  // Carried emitters: one per slot, so only for a few slots.
  XParticleEmitter* pCarried =
      pDefinition->m_EmitterUsesWorldSpace && pDefinition->m_MaxParticles <= 16 ? pDefinition : nullptr;
  QebPtr<XEmitterEntity> pEmitter =
      pService->CreateEmitter(pDefinition, "FWDP_Transparent:ParticlesFront", true, pCarried, pCarried);
  if (pEmitter) {
    const float afPlace[3] = {10.0f, 20.0f, 0.0f};
    pEmitter->SetPosition(afPlace);
    pEmitter->SetActive(true, false);
    pEmitter->ApplyWindGust();
  }
  for (int i = 1; i <= 120; ++i) {
    if (pEmitter && !pEmitter->IsExpired()) {
      // A path for the trail kind: steady steps, a standstill, a jump.
      const float x = i < 60 ? 10.0f + 2.6f * static_cast<float>(i) : (i < 90 ? 200.0f : 1800.0f);
      const float afPlace[3] = {x, 20.0f + 0.4f * static_cast<float>(i), 0.0f};
      pEmitter->SetPosition(afPlace);
    }
    pService->LogicalUpdate(static_cast<float>(i) / 60.0f);
    pService->GraphicalUpdate(0.0f);
  }
  return 0;
}
