// The logical input tree's per-tick routing with every node holding eight
// handlers and a key press queued each tick (the press reaches all 64), and
// the number of allocations a routed tick makes (it should make none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "game/input/LogicalGuiInput.h"

namespace {

std::atomic<uint64_t> g_uLogicalGuiInputBenchAllocations{0};

}  // namespace

void* operator new(std::size_t uSize) {
  g_uLogicalGuiInputBenchAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(uSize == 0 ? 1 : uSize)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

uint32_t g_uLogicalGuiInputBenchCalls = 0;

void BM_LogicalGuiInputUpdate(benchmark::State& state) {
  LogicalGuiInput& rInput = LogicalGuiInput::Get();
  rInput.Clear();
  rInput.PrepareRound();
  for (int32_t n = 0; n < LogicalGuiInput::kNumNodes; ++n)
    for (int32_t h = 0; h < 8; ++h) {
      const std::string strKey = "BenchNode" + std::to_string(n);
      rInput.RegisterLink(
          strKey.c_str(), h,
          [](const LogicalGuiInput::Event&, void*) {
            ++g_uLogicalGuiInputBenchCalls;
            return false;
          },
          nullptr);
      rInput.AddToNode(static_cast<LogicalGuiInput::Node>(n), strKey.c_str(), h);
    }
  LogicalGuiInput::Event press;
  press.m_Kind = 14;
  press.m_Channel = 16;
  press.m_Value = 1.0f;
  press.m_User = 0;
  float fTime = 0.0f;
  // One tick outside the measure lets the queue reach its working size.
  rInput.QueueInput(press);
  rInput.Update(fTime, false, false);
  g_uLogicalGuiInputBenchCalls = 0;
  const uint64_t uAllocationsBefore = g_uLogicalGuiInputBenchAllocations.load();
  uint64_t uTicks = 0;
  for (auto _ : state) {
    fTime += 1.0f / 60.0f;
    rInput.QueueInput(press);
    benchmark::DoNotOptimize(rInput.Update(fTime, false, false));
    ++uTicks;
  }
  const uint64_t uAllocations = g_uLogicalGuiInputBenchAllocations.load() - uAllocationsBefore;
  state.counters["handlers_per_tick"] =
      uTicks == 0 ? 0.0 : static_cast<double>(g_uLogicalGuiInputBenchCalls) / static_cast<double>(uTicks);
  state.counters["allocations_per_tick"] =
      uTicks == 0 ? 0.0 : static_cast<double>(uAllocations) / static_cast<double>(uTicks);
  rInput.Clear();
}
BENCHMARK(BM_LogicalGuiInputUpdate);

}  // namespace
