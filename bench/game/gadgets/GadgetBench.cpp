// The gadget manager's costs (targets: an idle gadget's update 5 us, one
// input event 100 ns, saving and checksumming the manager with its 26
// gadgets and the selection 50 us).
#include <benchmark/benchmark.h>

#include <vector>

#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/SkipGoGadget.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/gadgets/GadgetClassList.h"

namespace {

// A main manager over the program's equipment data, Skip Go selected.
struct GadgetBenchSet {
  // Classes, channels and scripts are in place before the manager is created. The equip request
  // comes last because it takes the filled-in params.
  GadgetBenchSet() {
    gadgettest::RegisterGadgetClasses();
    gadgettest::AddGadgetChannels();
    equiptest::MountScripts();
    pMan = new GadgetMan;
    pMan->Initialize();
    params.m_OwnerFlags.m_Bits = 1;
    params.m_CreatureIndex = 0;
    params.m_Input.m_CurrentTeamIndex = 0;
    params.m_Input.m_CurrentUnitIndex = 0;
    pMan->RequestEquip(EquipEnum::kEquip_SkipGo, &params);
  }
  QebPtr<GadgetMan> pMan;
  GadgetParams params;
};

// Built on the first call and shared by the benchmarks below, so the gadget state one leaves
// behind is what the next one starts from. The set is never deleted.
GadgetBenchSet& GadgetBenchObjects() {
  static GadgetBenchSet* s_pSet = new GadgetBenchSet;
  return *s_pSet;
}

void BM_UpdateGadgetWithAnIdleGadget(benchmark::State& state) {
  QebAssertCapture asserts;  // the random refill outside a logical update
  GadgetBenchSet& set = GadgetBenchObjects();
  for (auto _ : state) {
    set.pMan->UpdateGadget(set.params);
    benchmark::DoNotOptimize(set.params.m_InputFlags.m_Bits);
  }
}
BENCHMARK(BM_UpdateGadgetWithAnIdleGadget);

void BM_OneInputEvent(benchmark::State& state) {
  GadgetBenchSet& set = GadgetBenchObjects();
  BaseGadget* pGadget = set.pMan->GetCurrentGadget();
  LogicalGuiInput::Event e;
  e.m_Kind = 14;
  // The channel is looked up by name once, outside the timing, and after the set has registered
  // the gadget channels.
  e.m_Channel = InputSystem::FindChannel("ZarnLeft");
  e.m_Value = 1.0f;
  for (auto _ : state) {
    // The same press is sent each time with no release between, so the input is already held from
    // the second pass on.
    pGadget->OnGuiInput(e);
    benchmark::DoNotOptimize(pGadget->GetInputState(BaseGadget::kInput_Left));
  }
}
BENCHMARK(BM_OneInputEvent);

void BM_SaveAndChecksumTheManagerAndItsGadgets(benchmark::State& state) {
  GadgetBenchSet& set = GadgetBenchObjects();
  std::vector<TaskObject*> objects{set.pMan.Get()};
  ForEachTaskChild(set.pMan.Get(), [&](TaskObject* p) { objects.push_back(p); });
  // SaveData gets only a pointer, so the blocks of the manager and its children must together fit
  // in these 65536 bytes.
  std::vector<uint8_t> buffer(64 * 1024);
  for (auto _ : state) {
    uint32_t uAt = 0;
    uint32_t uSum = 0;
    for (TaskObject* p : objects) {
      uAt += p->SaveData(buffer.data() + uAt);
      // Folding the checksums into one value keeps every call's result in use; with XOR the order
      // of the objects does not matter.
      uSum ^= p->GetDataChecksum();
    }
    benchmark::DoNotOptimize(uSum);
    benchmark::DoNotOptimize(uAt);
  }
}
BENCHMARK(BM_SaveAndChecksumTheManagerAndItsGadgets);

}  // namespace
