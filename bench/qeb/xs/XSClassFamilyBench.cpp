// Scene-library objects: creating and releasing a triangle set by class id,
// an AddRef/Release pair, and reading a graph of 10,000 nodes from an
// engine object file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "tests/support/SceneLibraryStart.h"

namespace {

// Measures three costs of scene objects: making and destroying one, counting a reference, and
// rebuilding a whole graph from bytes. Each benchmark starts the library before it creates an
// object. The graph is built and written to memory ahead of the timed loop; each pass then reads
// the same bytes through a new stream and reader, and its time includes releasing the graph.
void XSBenchStart() { StartSceneLibraryOnce(); }

void BM_CreateAndReleaseTriangleSetByClassId(benchmark::State& state) {
  XSBenchStart();
  for (auto _ : state) {
    IXUnknown* p = QebCreateObject(CLSID_XTriangleSet);
    // The new object carries no reference for the caller, so AddRef takes the count to 1 and
    // Release drops it to 0, which destroys it.
    p->AddRef();
    p->Release();
  }
}
BENCHMARK(BM_CreateAndReleaseTriangleSetByClassId);

void BM_AddRefReleasePair(benchmark::State& state) {
  XSBenchStart();
  IXUnknown* p = QebCreateObject(CLSID_XTriangleSet);
  // This reference outlives the loop, so each timed pair goes from 1 to 2 and back and never
  // destroys the object.
  p->AddRef();
  for (auto _ : state) {
    p->AddRef();
    benchmark::DoNotOptimize(p->Release());
  }
  p->Release();
}
BENCHMARK(BM_AddRefReleasePair);

// A group of 100 groups, each with a transform core and 99 shapes: 10,000
// nodes with their cores.
std::vector<uint8_t> XSBenchGraphFile() {
  auto New = [](QebClass& c) {
    IXUnknown* p = c.CreateInstance();
    p->AddRef();
    return XContainerFromUnknown(p);
  };
  XContainer* pRoot = New(XGroup::c_class);
  const uint32_t uChildren = XGroup::c_class.FindField("Children")->GetOffset();
  // The 100 groups and their 100 times 99 shapes make the 10,000 nodes; the root and the 100
  // transforms come on top.
  for (uint32_t i = 0; i < 100; ++i) {
    auto* pGroup = static_cast<XGroup*>(New(XGroup::c_class));
    // The group takes over the reference that New made, so no Release follows, unlike the shapes,
    // for which the parent holds its own.
    pGroup->m_pCore = static_cast<XTransform*>(New(XTransform::c_class));
    for (uint32_t j = 0; j < 99; ++j) {
      XContainer* pShape = New(XShape::c_class);
      XMFImpl::AppendInterface(pGroup, uChildren, static_cast<IXSerializable*>(pShape));
      pShape->Release();
    }
    XMFImpl::AppendInterface(pRoot, uChildren, static_cast<IXSerializable*>(pGroup));
    pGroup->Release();
  }
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
  pWriter->SetStream(pStream);
  pWriter->WriteObject(pRoot, "root");
  pWriter->SetStream(nullptr);
  pRoot->Release();
  XStreamStats stats;
  pStream->Stat(&stats);
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  // The bytes are copied out because the stream that holds them is released on return.
  return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
}

void BM_ReadGraphOf10000Nodes(benchmark::State& state) {
  XSBenchStart();
  const std::vector<uint8_t> file = XSBenchGraphFile();
  for (auto _ : state) {
    QebPtr<IXMemoryMappedStream> pStream;
    pStream.Attach(QebCreateMemoryStream(file.data(), static_cast<uint32_t>(file.size())));
    QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
    pReader->SetStream(pStream);
    IXSerializable* pRoot = nullptr;
    pReader->ReadObject(&pRoot, nullptr, 0);
    pReader->SetStream(nullptr);
    if (pRoot != nullptr) pRoot->Release();
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_ReadGraphOf10000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace
