// The confab target over four devices of one lobby in one process: an idle
// pump pass, and a 256-byte match message from the host to every device's
// inbox (its own included) with pump passes 10 ms apart.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/qeb/qebplatform/QebPlatformConfabMesh.h"
#include "tests/support/SourceData.h"

using namespace QebPlatform;
using confabmesh::Device;
using confabmesh::Mesh;

namespace {

constexpr uint64_t kUsers[] = {0xA0, 0xB0, 0xC0, 0xD0};

// Four devices, each joining once the ones before it are open; false when
// they did not all open.
bool OpenFour(Mesh& mesh) {
  if (!mesh.Start(test_support::SourceDataFolder() + "/PlatformStore.txt")) return false;
  uint64_t uRival = 1;
  for (uint64_t uUser : kUsers) {
    Device& d = mesh.Add(uUser, kUsers[0], {{uRival++, "Player"}});
    if (!mesh.RunUntil([&] { return d.IsOpen(); })) return false;
  }
  return mesh.RunUntil([&] {
    for (const auto& d : mesh.GetDevices())
      if (d->Inserted().size() != 4) return false;
    return true;
  });
}

void BM_ConfabTargPumpIdle(benchmark::State& state) {
  Mesh mesh;
  if (!OpenFour(mesh)) {
    state.SkipWithError("the four devices did not open");
    return;
  }
  Device& host = *mesh.Find(kUsers[0]);
  for (auto _ : state) {
    confabmesh::ClockValue() += 0.01f;
    host.Confab->Pump();
    // The other devices and the packets between them, outside the figure.
    state.PauseTiming();
    // The game's watchdog keeps every pump running.
    ImplPtr<DataPageImpl> watchdog = mesh.NewPage("ConfabWatchdog");
    for (const auto& d : mesh.GetDevices()) {
      d->Confab->HandlePage(watchdog.Get());
      if (d.get() != &host) d->Confab->Pump();
      d->Up.clear();
      d->Switch->Drain();
    }
    mesh.Deliver();
    state.ResumeTiming();
  }
  mesh.Stop();
}
BENCHMARK(BM_ConfabTargPumpIdle)->Unit(benchmark::kMicrosecond);

// Simulated time from the send to the last inbox, passes 10 ms apart
// (counter "ms"); the wall time is what the passes cost.
void BM_ConfabMatchMessage256(benchmark::State& state) {
  Mesh mesh;
  if (!OpenFour(mesh)) {
    state.SkipWithError("the four devices did not open");
    return;
  }
  Device& host = *mesh.Find(kUsers[0]);
  std::vector<double> latencies;
  for (auto _ : state) {
    for (const auto& d : mesh.GetDevices()) d->Up.clear();
    ImplPtr<DataPageImpl> inner = mesh.NewPage("EventSmall");
    DataBuffer data;
    for (uint32_t i = 0; i < 256; ++i) data.Add(static_cast<uint8_t>(i));
    inner->Set("Data", data);
    ImplPtr<DataPageImpl> message = mesh.NewPage("ConfabMatchMessage");
    message->SetPage("Message", inner.Get());
    host.Confab->HandlePage(message.Get());
    const float fStart = confabmesh::ClockValue();
    const bool bAll = mesh.RunUntil(
        [&] {
          for (const auto& d : mesh.GetDevices())
            if (!d->CountUp("ConfabMatchMessage")) return false;
          return true;
        },
        5.0f, 0.01f);
    if (!bAll) {
      state.SkipWithError("a device never got the message");
      break;
    }
    latencies.push_back((confabmesh::ClockValue() - fStart) * 1000.0);
  }
  if (!latencies.empty()) {
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
  }
  mesh.Stop();
}
BENCHMARK(BM_ConfabMatchMessage256)->Unit(benchmark::kMillisecond);

}  // namespace
