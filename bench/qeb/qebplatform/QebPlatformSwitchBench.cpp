// The switch's queues and pump: 1,000,000 pushes and pops across two threads
// (target 200 ms) and the latency from PostWork to the target's HandlePage
// (median target 1 ms).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformPagePipe.h"
#include "qeb/qebplatform/QebPlatformSwitchMsWin.h"
#include "qeb/qebplatform/QebPlatformTargetImpl.h"
#include "qeb/qebscript/Datum.h"

namespace {

using namespace QebPlatform;

ImplPtr<DataFormImpl> SwitchBenchForm() {
  static ImplPtr<DataFormImpl> s_Form = [] {
    ImplPtr<DataFormImpl> form = new DataFormImpl(FieldKey("Numbered"), "Bench");
    form->AddField("Value", kClassId_Uint32);
    return form;
  }();
  return s_Form;
}

// One producer pushes 1,000,000 pages; the benchmark thread pops them. The
// pages are made before the clock runs.
void BM_PipePushPopAcrossThreads(benchmark::State& state) {
  constexpr uint32_t kCount = 1000000;
  ImplPtr<DataFormImpl> form = SwitchBenchForm();
  std::vector<ImplPtr<DataPageImpl>> pages(kCount);
  for (auto _ : state) {
    state.PauseTiming();
    for (ImplPtr<DataPageImpl>& page : pages) page = new DataPageImpl(form.Get());
    PagePipe pipe;
    state.ResumeTiming();
    std::thread producer([&] {
      for (ImplPtr<DataPageImpl>& page : pages) pipe.Push(page);
    });
    uint32_t uPopped = 0;
    ImplPtr<DataPageImpl> page;
    while (uPopped < kCount)
      if (pipe.Pop(page)) {
        pages[uPopped++] = std::move(page);
      }
    producer.join();
  }
}
BENCHMARK(BM_PipePushPopAcrossThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// A target that notes when the pump handed it a page.
class SwitchBenchTarget : public TargetImpl {
 public:
  bool HandlePage(DataPageImpl*) override {
    m_bSeen.store(true, std::memory_order_release);
    return true;
  }
  std::atomic<bool> m_bSeen{false};
};

void BM_PostWorkToHandlePage(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  ImplPtr<DataDictImpl> dict = new DataDictImpl;
  ImplPtr<SwitchMsWin> pSwitch = SwitchMsWin::Create(nullptr, dict.Get());
  ImplPtr<SwitchBenchTarget> target = new SwitchBenchTarget;
  pSwitch->SetTarget(target.Get());
  ImplPtr<DataFormImpl> form = SwitchBenchForm();
  for (auto _ : state) {
    target->m_bSeen.store(false);
    ImplPtr<DataPageImpl> page = new DataPageImpl(form.Get());
    pSwitch->PostWork(page);
    while (!target->m_bSeen.load(std::memory_order_acquire)) {
    }
  }
  pSwitch->Stop();
  while (!pSwitch->IsStopped()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
BENCHMARK(BM_PostWorkToHandlePage)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
