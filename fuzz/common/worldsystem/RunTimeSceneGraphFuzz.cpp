// Reads arbitrary bytes as a baked world's section 4 (the runtime scene
// graph's blob): the read is accepted or refused, never past the bytes
// given; an accepted graph files at most 100 nodes per table, runs its
// updates with probes and writes itself again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/stream/XMemoryStream.h"

namespace {
float RunTimeSceneGraphFuzzTime() { return 1.0f; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  WS_System* pWorld = WS_System::GetInstance();
  pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
  pWorld->SetAbsoluteTimeProvider(&RunTimeSceneGraphFuzzTime);
  WS_RunTimeSceneGraph graph;
  IXMemoryMappedStream* pIn = QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize));
  if (graph.SerialiseInBinary(pIn)) {
    if (graph.GetTriggerNodes().GetCount() > 100 || graph.GetCollidableNodes().GetCount() > 100) std::abort();
    const uint32_t uMask = 0;
    for (int32_t i = 0; i < 3; ++i) {
      graph.AddRectProbe(1, 0.0f, 0.0f, 50.0f, 50.0f);
      graph.AddExplosionProbe(10.0f, -10.0f, 40.0f);
      graph.AddConeProbe(2, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f);
      if (!graph.Update(&uMask, XMatrix4f::c_Identity, 0.0f)) std::abort();
    }
    IXMemoryMappedStream* pOut = QebCreateMemoryStream(false);
    if (!graph.SerialiseOutBinary(pOut)) std::abort();
    pOut->Release();
  }
  pIn->Release();
  return 0;
}
