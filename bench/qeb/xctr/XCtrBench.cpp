// Container benchmarks: reading a large multi-value field from memory,
// action dispatch per node and a full dispatch-table rebuild.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/XString.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xctr/XActionDispatchTable.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XMFDescriptor.h"
#include "qeb/xmath/XMathTypeInfo.h"
#include "tests/support/MemoryObjectIn.h"

namespace {


// Times three paths through a container class defined here: reading its multi-value field through
// the field descriptor, dispatching an action over 1,024 nodes, and applying an action after the
// class set is reported as changed. The class object carries the factory and the init function
// that registers the field, so the benchmarks create nodes through the class and reach the field
// by index. References are taken before each timed loop and given back after it.
class XBenchCtr : public XContainer {
  XCTR_DECLARE_CONTAINER(XBenchCtr)
 public:
  QebArray* m_avPoints = nullptr;
};

HRESULT InitBenchCtr(QebClass* pClass) {
  // Static, so the address handed to Create below stays valid after this function returns.
  static XFieldDeclaration s_Decl = [] {
    XFieldDeclaration d{};
    d.pszName = "Points";
    d.uOffset = QEB_FIELD_OFFSET(XBenchCtr, m_avPoints);
    d.uFlags = kFieldMulti;
    d.pType = &XMath::XVector3fTypeInfo::c_Instance;
    return d;
  }();
  XMFVector3fDescriptor::Create(static_cast<XContainerClass*>(pClass), &s_Decl);
  return XContainerClass::RegisterFields(pClass);
}

const GUID CLSID_XBenchCtr = {0x4D000001, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
const QebClassInfo s_CtrInfo = {"XBenchCtr", 0, sizeof(XBenchCtr), &CLSID_XBenchCtr, nullptr, 0, 0, 0, nullptr,
                                nullptr};

}  // namespace

XContainerClass XBenchCtr::c_class(&s_CtrInfo, &XContainer::c_class, &XContainerCreate<XBenchCtr>,
                                   kCategoryContainer, &InitBenchCtr);

namespace {

// The reference added here passes to the caller, which must Release the node when its loop is
// done.
XBenchCtr* NewCtr() {
  IXUnknown* p = XBenchCtr::c_class.CreateInstance();
  p->AddRef();
  return static_cast<XBenchCtr*>(XContainerFromUnknown(p));
}

void BM_ReadVector3fArray(benchmark::State& state) {
  const uint32_t n = 1000000;
  // Low group first, with the high bit set on all but the last byte: 0x40 + (0x04 << 7) + (0x3D <<
  // 14) = 64 + 512 + 999,424. The bytes must be changed together with n.
  std::vector<uint8_t> bytes = {0xC0, 0x84, 0x3D};  // 1,000,000 in 7-bit groups
  bytes.resize(3 + static_cast<size_t>(n) * 12);
  for (uint32_t i = 0; i < n * 3; ++i) {
    const float f = static_cast<float>(i) * 0.25f;
    std::memcpy(bytes.data() + 3 + static_cast<size_t>(i) * 4, &f, 4);
  }
  XBenchCtr* p = NewCtr();
  XFieldDescriptor* pFD = XBenchCtr::c_class.GetFieldDescriptor(0);
  MemoryObjectIn in(bytes.data(), bytes.size());
  for (auto _ : state) {
    // Each read uses up the stream, so every iteration has to start again at the count bytes.
    in.Rewind();
    if (FAILED(pFD->SerialiseIn(&in, p))) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(p->m_avPoints);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  p->Release();
}
BENCHMARK(BM_ReadVector3fArray)->Unit(benchmark::kMillisecond);

HRESULT CountingMethod(XActionBase*, XContainer*) { return 1; }

void BM_DispatchPerNode(benchmark::State& state) {
  IXUnknown* pAction = XAction::c_class.CreateInstance();
  pAction->AddRef();
  auto* a = static_cast<XAction*>(static_cast<IXAction*>(pAction));
  a->GetDispatchTable()->AddMethodBinding(&XBenchCtr::c_class, &CountingMethod, 0);
  std::vector<XBenchCtr*> nodes;
  for (int i = 0; i < 1024; ++i) nodes.push_back(NewCtr());
  a->Apply(nodes[0]);  // resolves the method cache
  int64_t uTotal = 0;
  for (auto _ : state) {
    for (XBenchCtr* p : nodes) uTotal += a->Dispatch(p);
  }
  benchmark::DoNotOptimize(uTotal);
  // One item is one node; the time per iteration covers all 1,024.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1024);
  for (XBenchCtr* p : nodes) p->Release();
  pAction->Release();
}
BENCHMARK(BM_DispatchPerNode);

void BM_RebuildAllTables(benchmark::State& state) {
  IXUnknown* pAction = XAction::c_class.CreateInstance();
  pAction->AddRef();
  auto* a = static_cast<XAction*>(static_cast<IXAction*>(pAction));
  XBenchCtr* p = NewCtr();
  for (auto _ : state) {
    // Inside the loop so that each Apply follows a class change; done once beforehand, it would
    // leave later calls running on tables already resolved.
    XActionClass::OnContainerClassesChanged();
    benchmark::DoNotOptimize(a->Apply(p));
  }
  p->Release();
  pAction->Release();
}
BENCHMARK(BM_RebuildAllTables)->Unit(benchmark::kMicrosecond);

}  // namespace
