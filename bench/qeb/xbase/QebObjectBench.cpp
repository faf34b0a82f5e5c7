#include <benchmark/benchmark.h>

#include <atomic>

#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"

namespace {

constexpr GUID IID_IBenchA = {0x77777777, 1, 1, {1}};
constexpr GUID IID_IBenchB = {0x77777777, 2, 2, {2}};
constexpr GUID IID_IBenchC = {0x77777777, 3, 3, {3}};
constexpr GUID IID_IBenchD = {0x77777777, 4, 4, {4}};

class IBenchA : public IXUnknown {};
class IBenchB : public IXUnknown {};
class IBenchC : public IXUnknown {};
class IBenchD : public IXUnknown {};

// An object with a four-row interface map.
class XBenchObject : public QebObject<IBenchA, QEB::OnHeap>, public IBenchB, public IBenchC, public IBenchD {
 public:
  QEB_BEGIN_INTERFACE_MAP(XBenchObject)
  QEB_INTERFACE_ENTRY(IID_IBenchA, IBenchA)
  QEB_INTERFACE_ENTRY(IID_IBenchB, IBenchB)
  QEB_INTERFACE_ENTRY(IID_IBenchC, IBenchC)
  QEB_INTERFACE_ENTRY(IID_IBenchD, IBenchD)
  QEB_END_INTERFACE_MAP()
  uint32_t AddRef() override { return QebObject::AddRef(); }
  uint32_t Release() override { return QebObject::Release(); }
};

// One copy of a counted pointer and its destruction: an AddRef and a Release.
void BM_QebPtrCopyPair(benchmark::State& state) {
  QebPtr<IBenchA> pSource = new XBenchObject();
  for (auto _ : state) {
    QebPtr<IBenchA> pCopy(pSource);
    benchmark::DoNotOptimize(pCopy.Get());
  }
}
BENCHMARK(BM_QebPtrCopyPair);

// The floor under the copy pair: one locked increment and one locked
// decrement of a plain counter, with no call around them.
void BM_AtomicPairFloor(benchmark::State& state) {
  std::atomic<uint32_t> uCount{1};
  for (auto _ : state) {
    uCount.fetch_add(1, std::memory_order_relaxed);
    benchmark::DoNotOptimize(uCount.fetch_sub(1, std::memory_order_acq_rel));
  }
}
BENCHMARK(BM_AtomicPairFloor);

// A query answered by the last row of a four-row map, and the Release of
// the answer.
void BM_QueryInterfaceFourRows(benchmark::State& state) {
  QebPtr<IBenchA> pObject = new XBenchObject();
  for (auto _ : state) {
    void* pOut = nullptr;
    pObject->QueryInterface(IID_IBenchD, &pOut);
    benchmark::DoNotOptimize(pOut);
    static_cast<IBenchD*>(pOut)->Release();
  }
}
BENCHMARK(BM_QueryInterfaceFourRows);

}  // namespace
