// The logical input tree's per-tick routing with every node holding eight
// handlers (the update event reaches all 64), a key press entering the chain
// at the Vehicle item and climbing to the Game item (64 handlers again), and
// the number of allocations a routed tick makes (it should make none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiEvent.h"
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
  LogicalGuiInput::Shutdown();
  LogicalGuiInput::Initialise();
  for (int32_t n = 0; n < LogicalGuiInput::kNumNodes; ++n)
    for (int32_t h = 0; h < 8; ++h) {
      const std::string strKey = "BenchNode" + std::to_string(n);
      LogicalGuiInput::RegisterLink(
          strKey.c_str(), h,
          [](Gui::BaseItemImpl*, Gui::BaseEventImpl*) {
            ++g_uLogicalGuiInputBenchCalls;
            return false;
          },
          nullptr);
      LogicalGuiInput::AddToNode(static_cast<LogicalGuiInput::Node>(n), strKey.c_str(), h);
    }
  Gui::BaseItem vehicle = LogicalGuiInput::GetNodeItem(LogicalGuiInput::kNode_Vehicle);
  float fTime = 0.0f;
  LogicalGuiInput::Update(fTime);
  g_uLogicalGuiInputBenchCalls = 0;
  const uint64_t uAllocationsBefore = g_uLogicalGuiInputBenchAllocations.load();
  uint64_t uTicks = 0;
  for (auto _ : state) {
    fTime += 1.0f / 60.0f;
    LogicalGuiInput::Update(fTime);
    Gui::InputEventImpl press(Gui::kEvent_InputPressPositive, vehicle.Get(), 0, 16, 1, 1.0f);
    benchmark::DoNotOptimize(vehicle.Get()->HandleEvent(&press));
    ++uTicks;
  }
  const uint64_t uAllocations = g_uLogicalGuiInputBenchAllocations.load() - uAllocationsBefore;
  state.counters["handlers_per_tick"] =
      uTicks == 0 ? 0.0 : static_cast<double>(g_uLogicalGuiInputBenchCalls) / static_cast<double>(uTicks);
  state.counters["allocations_per_tick"] =
      uTicks == 0 ? 0.0 : static_cast<double>(uAllocations) / static_cast<double>(uTicks);
  LogicalGuiInput::Shutdown();
}
BENCHMARK(BM_LogicalGuiInputUpdate);

}  // namespace
