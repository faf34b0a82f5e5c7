// One poll of user discovery with ten candidates, each bound with the
// defaults on its own connected pad and reading the keyboard, while nobody
// presses anything (target: at most 10 us a poll). It runs after the user
// manager's tick benchmarks of this program and sets the input layer up
// afresh.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "qeb/qebscript/Datum.h"

namespace {

void UserDiscoveryBenchStart() {
  QebScript::Datum::InitSystem();
  UserMan::Clear();
  InputSystem::Shutdown();
  InputSystem::Initialise();
  UserMan::RegisterActions();
  static const char kBindings[] = "DefaultKeybindings = { Pause = { Key = Escape; Pad = Start; } }";
  UserMan::SetDefaultKeybindingsData(QebScript::Datum::Parse("bench", kBindings, kBindings + sizeof(kBindings) - 1));
  InputSystem::AddSource(new InputSource("Keyboard", InputSystem::FindDevice("Keyboard")));
  InputDevice* pPointer = new InputDevice("Pointer");
  for (const char* psz : {"GuiPosX", "GuiPosY", "NormalisedPosX", "NormalisedPosY", "DeltaX", "DeltaY", "TargetWorldX",
                          "TargetWorldY", "MouseMoved"})
    pPointer->AddAction(psz, pPointer->GetActionCount());
  for (int n = 0; n < 10; ++n) {
    char szName[16];
    std::snprintf(szName, sizeof(szName), "GamePad%d", n);
    InputSource* pPad = new InputSource(szName, InputSystem::FindDevice("GamePad"));
    pPad->SetState(InputSource::kState_Connected);
    InputSystem::AddSource(pPad);
    std::snprintf(szName, sizeof(szName), "Pointer%d", n);
    InputSystem::AddSource(new InputSource(szName, pPointer));
  }
  UserMan::StartDiscovery(false);
}

void BM_DiscoverUserTenCandidates(benchmark::State& state) {
  UserDiscoveryBenchStart();
  for (auto _ : state) benchmark::DoNotOptimize(UserMan::DiscoverUser(false));
  UserMan::CancelDiscovery();
}
BENCHMARK(BM_DiscoverUserTenCandidates)->Unit(benchmark::kMicrosecond);

}  // namespace
