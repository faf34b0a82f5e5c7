// Reads arbitrary bytes as the runtime scene graph's play state (replays,
// checkpoints, peers' repairs) over a graph of two triggers and an engine
// object: the read is accepted or refused whole; a refused read leaves the
// state exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"

namespace {
float RunTimeStateFuzzTime() { return 0.5f; }

// The graph is built on the first call and shared by every later input, so what an accepted read
// or an update changes carries over to the next one.
WS_RunTimeSceneGraph& RunTimeStateFuzzGraph() {
  static WS_RunTimeSceneGraph* s_pGraph = [] {
    WS_System* pWorld = WS_System::GetInstance();
    pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
    pWorld->SetAbsoluteTimeProvider(&RunTimeStateFuzzTime);
    // Static, so that the level outlives the lambda, as the graph built from it does.
    static WS_SceneGraph level;
    level.Initialise();
    for (const uint16_t uType : {WS_TYPE_NODE_TRIGGER, WS_TYPE_NODE_TRIGGER, WS_TYPE_NODE_QEB_OBJECT})
      level.CreateNode(uType, XID(), XID(), true, true);
    auto* p = new WS_RunTimeSceneGraph;
    p->BuildFromSceneGraph(&level);
    return p;
  }();
  return *s_pGraph;
}

// Saves the play state into a fresh stream and returns its bytes, so that two states can be
// compared with a plain vector comparison.
std::vector<uint8_t> RunTimeStateFuzzSave(WS_RunTimeSceneGraph& graph) {
  IXMemoryMappedStream* pOut = QebCreateMemoryStream(false);
  StreamWriter writer;
  writer.Attach(pOut, false);
  if (!graph.SaveRuntimeState(writer)) std::abort();
  writer.Detach();
  XStreamBuffer buffer;
  XStreamStats stats;
  pOut->GetBuffer(&buffer);
  pOut->Stat(&stats);
  // The bytes are copied out before the stream that holds them is released.
  std::vector<uint8_t> bytes(buffer.pData, buffer.pData + stats.uSize);
  pOut->Release();
  return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  WS_RunTimeSceneGraph& graph = RunTimeStateFuzzGraph();
  // Taken anew for each input, since earlier inputs may have moved the shared graph on.
  const std::vector<uint8_t> before = RunTimeStateFuzzSave(graph);
  IXMemoryMappedStream* pIn = QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize));
  StreamReader reader;
  if (reader.Attach(pIn) == S_OK) {
    const bool bRead = graph.LoadRuntimeState(reader);
    // The reader lives until the function returns, past the stream's release below, so it is
    // detached here.
    reader.Detach();
    // The second save runs only after a refused read.
    if (!bRead && RunTimeStateFuzzSave(graph) != before) std::abort();
    if (graph.GetProbeCount() > WS_RunTimeSceneGraph::kMaxProbes) std::abort();
    const uint32_t uMask = 0;
    graph.Update(&uMask, XMatrix4f::c_Identity, 0.0f);
  }
  pIn->Release();
  return 0;
}
