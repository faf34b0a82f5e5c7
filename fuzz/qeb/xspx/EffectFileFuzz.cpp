// Effect files (XML object archives whose root is an emitter definition)
// from arbitrary text: whatever reads as a definition is made into an
// emitter of the particle service and run for a second of frames, so that
// hostile field values (rates, counts, energies, enumerations) meet the
// simulation.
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
  if (pDefinition == nullptr) return 0;
  QebPtr<ParticleService> pService = new ParticleService;
  QebPtr<XEmitterEntity> pEmitter = pService->CreateEmitter(pDefinition, "FWDP_Transparent:ParticlesFront");
  if (pEmitter) {
    const float afPlace[3] = {10.0f, 20.0f, 0.0f};
    pEmitter->SetPosition(afPlace);
    pEmitter->SetActive(true, false);
    pEmitter->ApplyWindGust();
  }
  for (int i = 1; i <= 60; ++i) {
    pService->LogicalUpdate(static_cast<float>(i) / 60.0f);
    pService->GraphicalUpdate(0.0f);
  }
  return 0;
}
