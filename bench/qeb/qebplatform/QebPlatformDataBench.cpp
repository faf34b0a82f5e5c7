// The platform data model on its hot paths: page gets and sets by field
// name (targets: 100,000 in 20 ms), writing and reading 200-byte pages
// (10,000 of each in 10 ms) and GetResultInfo (50 ns).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebscript/Datum.h"

namespace {

using namespace QebPlatform;

// A lobby-like page: about 200 bytes on a stream with the texts below.
constexpr char kBenchForms[] =
    "data_forms = {\n"
    "  Lobby = { Gophid = kClassId_Uint32; GamerCode = kClassId_Uint64; PubSlots = kClassId_Uint32;"
    " PriSlots = kClassId_Uint32; Mode = kClassId_Uint32; SessionName = kClassId_String;"
    " SessionStatus = kClassId_String; AppletData = kClassId_Buffer; FindFriends = kClassId_Bool;"
    " Ping = kClassId_Float32; }\n"
    "}\n";

DataDictImpl* BenchDict() {
  static DataDictImpl* s_pDict = [] {
    QebScript::Datum::InitSystem();
    DataDictImpl* pDict = new DataDictImpl;
    pDict->AddRef();
    QebPtr<QebScript::Datum> block = QebScript::Datum::Parse("forms.txt", kBenchForms, kBenchForms + sizeof(kBenchForms) - 1);
    pDict->ImportForms("Bench", *block);
    return pDict;
  }();
  return s_pDict;
}

ImplPtr<DataPageImpl> BenchPage() {
  return new DataPageImpl(BenchDict()->GetForm(FieldKey("Lobby")).Get());
}

// 100,000 accesses per iteration: 50,000 sets and 50,000 gets, by name.
void BM_PageGetSetByName(benchmark::State& state) {
  ImplPtr<DataPageImpl> page = BenchPage();
  Docket docket(page.Get());
  for (auto _ : state) {
    uint32_t uSum = 0;
    for (uint32_t i = 0; i < 50000; ++i) {
      docket.SetUint32("Mode", i);
      uint32_t uValue = 0;
      docket.GetUint32("Mode", uValue);
      uSum += uValue;
    }
    benchmark::DoNotOptimize(uSum);
  }
}
BENCHMARK(BM_PageGetSetByName)->Unit(benchmark::kMillisecond);

// 10,000 writes and 10,000 reads of one 200-byte page per iteration.
void BM_PageWriteRead(benchmark::State& state) {
  ImplPtr<DataPageImpl> page = BenchPage();
  Docket docket(page.Get());
  docket.SetUint64("GamerCode", 0x0110000100000001ull);
  docket.SetString("SessionName", "A lobby with a name of fair length, as players type them");
  docket.SetString("SessionStatus", "In the front end, waiting for players to ready up");
  DataBuffer data;
  data.SetCount(48);
  docket.SetBuffer("AppletData", data);
  ImplPtr<DataSizeImpl> size = new DataSizeImpl(nullptr);
  size->WriteObject(page.Get());
  std::vector<uint8_t> bytes(size->GetSize());
  ImplPtr<DataBuffImpl> buff = new DataBuffImpl(BenchDict());
  for (auto _ : state) {
    for (uint32_t i = 0; i < 10000; ++i) {
      buff->Reset(bytes.data(), static_cast<uint32_t>(bytes.size()));
      buff->WriteObject(page.Get());
      buff->Reset(bytes.data(), static_cast<uint32_t>(bytes.size()));
      ImplPtr<DataPageImpl> back;
      ReadPage(*buff, back);
      benchmark::DoNotOptimize(back.Get());
    }
  }
  state.counters["page_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PageWriteRead)->Unit(benchmark::kMillisecond);

void BM_GetResultInfo(benchmark::State& state) {
  const Result codes[] = {kResult_ResyncFailure, 0x05000004u, kResult_Success};
  const Result code = codes[state.range(0)];
  for (auto _ : state) {
    uint8_t uSeverity = 0;
    const char* pszName = nullptr;
    GetResultInfo(code, &uSeverity, &pszName);
    benchmark::DoNotOptimize(uSeverity);
    benchmark::DoNotOptimize(pszName);
  }
}
// The last standard code, a code that is not registered (the longest walk),
// and the first.
BENCHMARK(BM_GetResultInfo)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
