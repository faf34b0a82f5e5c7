#include <benchmark/benchmark.h>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XCircularBuffer.h"

namespace {

// An object created by its class GUID through the root object manager (the
// lookup, the creation with its live-instance tracking) and released again.
// The circular buffer allocates its 8193-byte store: the second figure
// separates that cost.
void BM_CreateByClassGuid(benchmark::State& state) {
  Qebmo* pQebmo = Qebmo::GetInstance();
  pQebmo->AddRef();
  pQebmo->RegisterClass(&XCircularBuffer::c_class);
  for (auto _ : state) {
    IXUnknown* pObject = pQebmo->CreateObject(CLSID_XCircularBuffer);
    pObject->AddRef();
    benchmark::DoNotOptimize(pObject);
    pObject->Release();
  }
  pQebmo->UnregisterClass(&XCircularBuffer::c_class);
  pQebmo->Release();
}
BENCHMARK(BM_CreateByClassGuid);

void BM_CreateDirectlyForComparison(benchmark::State& state) {
  for (auto _ : state) {
    IXUnknown* pObject = XCircularBuffer::c_class.CreateInstance();
    pObject->AddRef();
    benchmark::DoNotOptimize(pObject);
    pObject->Release();
  }
}
BENCHMARK(BM_CreateDirectlyForComparison);

}  // namespace
