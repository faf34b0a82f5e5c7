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

namespace {

// A binary object input stream over memory (little-endian values).
class MemoryObjectIn final : public IXObjectInputStream {
 public:
  MemoryObjectIn(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  void Rewind() { m_uPos = 0; }
  HRESULT QueryInterface(const GUID&, void** pp) override {
    *pp = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  HRESULT BeginElement(const char*, uint32_t) override { return S_OK; }
  HRESULT EndElement(const char*) override { return S_OK; }
  HRESULT ReadObject(IXSerializable** pp, const char*, uint32_t) override {
    *pp = nullptr;
    return Get(nullptr, 4);
  }
  HRESULT ReadObjectReference(IXUnknown** pp, const char*) override {
    *pp = nullptr;
    return Get(nullptr, 4);
  }
  HRESULT ReadUint8(uint8_t* p, const char*) override { return Get(p, 1); }
  HRESULT ReadStrings(XString*, uint32_t, const char*) override { return E_NOTIMPL; }
  HRESULT ReadFloat64s(double* p, uint32_t n, const char*) override { return Get(p, n * 8ull); }
  HRESULT ReadFloat32s(float* p, uint32_t n, const char*) override { return Get(p, n * 4ull); }
  HRESULT ReadUint64s(uint64_t* p, uint32_t n, const char*) override { return Get(p, n * 8ull); }
  HRESULT ReadInt64s(int64_t* p, uint32_t n, const char*) override { return Get(p, n * 8ull); }
  HRESULT ReadUint32s(uint32_t* p, uint32_t n, const char*) override { return Get(p, n * 4ull); }
  HRESULT ReadInt32s(int32_t* p, uint32_t n, const char*) override { return Get(p, n * 4ull); }
  HRESULT ReadUint16s(uint16_t* p, uint32_t n, const char*) override { return Get(p, n * 2ull); }
  HRESULT ReadInt16s(int16_t* p, uint32_t n, const char*) override { return Get(p, n * 2ull); }
  HRESULT ReadUint8s(uint8_t* p, uint32_t n, const char*) override { return Get(p, n); }
  HRESULT ReadInt8s(int8_t* p, uint32_t n, const char*) override { return Get(p, n); }
  HRESULT ReadBools(uint8_t* p, uint32_t n, const char*) override { return Get(p, n); }
  HRESULT ReadBytes(void* p, uint32_t n, const char*) override { return Get(p, n); }
  HRESULT ReadTag(const void*, uint32_t n, const char*) override { return Get(nullptr, n); }
  HRESULT ReadCount(uint32_t* p, const char*) override {
    uint32_t v = 0;
    for (uint32_t s = 0; s < 35; s += 7) {
      uint8_t b = 0;
      if (FAILED(Get(&b, 1))) return E_FAIL;
      v |= static_cast<uint32_t>(b & 0x7F) << s;
      if ((b & 0x80) == 0) {
        *p = v;
        return S_OK;
      }
    }
    return E_FAIL;
  }
  bool IsTextStream() override { return false; }
  uint8_t GetClassVersion(QebClass*) override { return 0; }

 private:
  HRESULT Get(void* p, uint64_t n) {
    if (n > m_n - m_uPos) return E_FAIL;
    if (p != nullptr) std::memcpy(p, m_p + m_uPos, n);
    m_uPos += n;
    return S_OK;
  }
  const uint8_t* m_p;
  size_t m_n;
  size_t m_uPos = 0;
};

class XBenchCtr : public XContainer {
  XCTR_DECLARE_CONTAINER(XBenchCtr)
 public:
  QebArray* m_avPoints = nullptr;
};

HRESULT InitBenchCtr(QebClass* pClass) {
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

XBenchCtr* NewCtr() {
  IXUnknown* p = XBenchCtr::c_class.CreateInstance();
  p->AddRef();
  return static_cast<XBenchCtr*>(XContainerFromUnknown(p));
}

void BM_ReadVector3fArray(benchmark::State& state) {
  const uint32_t n = 1000000;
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
    XActionClass::OnContainerClassesChanged();
    benchmark::DoNotOptimize(a->Apply(p));
  }
  p->Release();
  pAction->Release();
}
BENCHMARK(BM_RebuildAllTables)->Unit(benchmark::kMicrosecond);

}  // namespace
