// Reads arbitrary bytes as the destruction manager's snapshot (replays,
// checkpoints, peers' repairs): the read is accepted or refused whole, a
// refused read keeps the records it had, and an accepted one writes itself
// again and hands its records over without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/worldsystem/WS_DestructionManager.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"

namespace {
WS_DestructionManager& DestructionStateFuzzManager() {
  // The pools are allocated once: every input starts from one known record.
  static WS_DestructionManager* s_pDM = [] {
    auto* p = new WS_DestructionManager;
    p->LoadThemeTextures();
    return p;
  }();
  return *s_pDM;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  WS_DestructionManager& dm = DestructionStateFuzzManager();
  dm.Reset();
  dm.Add(0.0f, 1.0f, 1.0f, 0.0f, 5.0f, 1.0f, true);
  const uint32_t uBefore = dm.GetSubmissionCount();
  IXMemoryMappedStream* pIn = QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize));
  IXMemoryMappedStream* pOut = QebCreateMemoryStream(false);
  {
    StreamReader reader;
    if (reader.Attach(pIn) == S_OK) {
      if (!dm.SerialiseInState(reader) && dm.GetSubmissionCount() != uBefore) std::abort();
      reader.Detach();
    }
    StreamWriter writer;
    if (writer.Attach(pOut, false) == S_OK) {
      if (!dm.SerialiseOutState(writer)) std::abort();
      writer.Detach();
    }
    for (int i = 0; i < 3; ++i) {
      dm.m_bLogicTicked = 1;
      if (!dm.Update()) std::abort();
    }
  }
  pIn->Release();
  pOut->Release();
  return 0;
}
