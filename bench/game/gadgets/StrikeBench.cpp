// The strikes' costs (targets: the strike's top-point search 5 us, a laser
// scan over 200 entities 100 us, a random strike's set-up 50 us).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/game/gadgets/GadgetBenchSupport.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/LaserStrikeGadget.h"
#include "game/gadgets/RandomStrikeGadget.h"
#include "game/gadgets/TargetHelper.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/gadgets/GadgetClassList.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

// The two strike benchmarks that need a gadget manager share one of these objects. The constructor
// registers the gadget classes, channels and scripts before it creates and initialises the
// manager, and its assert capture lasts only until the constructor ends.
struct StrikeBenchSet {
  StrikeBenchSet() {
    QebAssertCapture asserts;
    gadgettest::RegisterGadgetClasses();
    gadgettest::AddGadgetChannels();
    equiptest::MountScripts();
    // A simulation's manager: the same logic without meshes or sounds.
    pMan = new GadgetMan;
    pMan->SetSimulationID(2);
    pMan->Initialize();
    params = gadgetbench::CurrentCreatureParams(0x101);
  }
  QebPtr<GadgetMan> pMan;
  GadgetParams params;
};

// Built on the first call and kept for the rest of the process. The library may call a benchmark
// function several times while it settles on an iteration count, and the registration must not be
// repeated or timed.
StrikeBenchSet& StrikeBenchObjects() {
  static StrikeBenchSet* s_pSet = new StrikeBenchSet;
  return *s_pSet;
}

void BM_StrikeTopPointSearch(benchmark::State& state) {
  float fAngle = 0.0f, dx = 0.0f, dy = 0.0f;
  LaserStrikeGadget::BeamDirection(35.0f, 1, fAngle, dx, dy);
  // A target far below a high strike top: thousands of one-unit steps.
  float x = -3000.0f;
  for (auto _ : state) {
    float tx = 0.0f, ty = 0.0f;
    benchmark::DoNotOptimize(LaserStrikeGadget::FindTopPoint(x, -2000.0f, dx, dy, 3000.0f, tx, ty));
    benchmark::DoNotOptimize(tx);
    // Moves the target one unit per pass so that successive searches differ. After 3000 it goes
    // back to -3000, which gives 6,001 different positions before they repeat.
    x = x < 3000.0f ? x + 1.0f : -3000.0f;
  }
}
BENCHMARK(BM_StrikeTopPointSearch);

void BM_LaserScanOver200Entities(benchmark::State& state) {
  StrikeBenchSet& set = StrikeBenchObjects();
  QebAssertCapture asserts;
  // Local to this call, so the entities do not pile up over repeated runs. The loop below lays
  // them out as 20 columns by 10 rows: x from -80 to 72 in steps of 8, y from 0 to 270 in steps of
  // 30.
  physics_world_test::PhysicsWorld world;
  // Two hundred entities spread through the beam below its top.
  for (int32_t i = 0; i < 200; ++i)
    world.Add(TaskType_Crate, CollisionMask_SmallBox, static_cast<float>(i % 20) * 8.0f - 80.0f,
              static_cast<float>(i / 20) * 30.0f, 0xFFFFFFFFu);
  QebPtr<QebScript::Datum> pDatum = gadgetbench::GadgetDatum(
      "ObjectDamage = 30; FireAngle = 10.0; StrikeTop = 1500.0; LaserWidth = 600.0; LaserLength = 3000.0; "
      "InAnim = \"\"; IdleAnim = \"\"; ChargeAnim = \"\"; FireAnim = \"\"; LeaveAnim = \"\"; InSound = \"\"; "
      "IdleSound = \"\"; MoveSound = \"\"; FireSound = \"\"; LeaveSound = \"\"; Interest = \"High\";", false);
  auto* pLaser = static_cast<LaserStrikeGadget*>(set.pMan->GetGadget(GadgetMan::kGadget_LaserStrike));
  pLaser->SetUp(EquipEnum::kEquip_VEVEvivud, pDatum.Get());
  pLaser->Select(&set.params);
  // The ticks work on a copy, so what they write does not reach the shared params, which the
  // Select and Deselect calls use.
  GadgetParams p = set.params;
  pLaser->UpdateGadget(p);  // targeting starts
  set.pMan->GetTargetHelper()->SetTargetPosition(0.0f, -150.0f);
  for (auto _ : state) {
    p.ResetOutput();
    pLaser->UpdateGadget(p);  // one targeting tick: the beam's scan
    benchmark::DoNotOptimize(pLaser->GetLaserData().m_DirX);
  }
  // Had the gadget left the targeting state, the loop would have timed something other than the
  // scan, so the result is reported as an error with the state's number.
  if (pLaser->GetState() != LaserStrikeGadget::kState_Targeting)
    state.SkipWithError(("the laser left targeting for state " + std::to_string(pLaser->GetState())).c_str());
  pLaser->Deselect(&set.params);
}
BENCHMARK(BM_LaserScanOver200Entities);

void BM_RandomStrikeSetUp(benchmark::State& state) {
  StrikeBenchSet& set = StrikeBenchObjects();
  // The set-up runs inside a logical update, as in a match; a counting hook
  // counts what is still reported.
  const QebPtr<TaskManager> pEngine = TaskManager::c_pInstance != nullptr ? nullptr : new TaskManager;
  // Declared after pEngine, so it ends before pEngine lets go of a task manager created here. It
  // covers the set-up, the loop and the Deselect.
  const TaskManager::LogicalUpdateScope tick;
  // Static because the hook is a plain function pointer, so its lambda cannot capture a local. The
  // reset on the next line keeps repeated runs from adding up.
  static uint64_t s_uReports = 0;
  s_uReports = 0;
  const QebAssertHook pfnOld =
      QebSetAssertHook([](const char*, const char*, int32_t, const char*) { ++s_uReports; });
  QebPtr<QebScript::Datum> pDatum = gadgetbench::GadgetDatum(
      "RumbleSound = \"\"; LaunchDelay = 0.5; NumMeteors = 40; NumRandomMeteors = 20; NumFakeMeteors = 40; "
      "MinDelay = 0.1; MaxDelay = 0.3; MinFakeMeteorDelay = 0.1; MaxFakeMeteorDelay = 0.2; InitialSpeed = "
      "10.0; "
      "FakeMeteorTimeToImpact = 2.0; FakeMeteorWaterLevelOffset = 10.0; ResetDelay = 1.0; SteamEffect = "
      "\"\"; "
      "FakeMeteorExplosion = \"\"; FakeMeteorMeshName = \"\"; EventWaveSize = 1.0; EventWaveSpeed = 1.0;",
      false);
  auto* pStrike = static_cast<RandomStrikeGadget*>(set.pMan->GetGadget(GadgetMan::kGadget_RandomStrike));
  pStrike->SetUp(EquipEnum::kEquip_Ragnavor, pDatum.Get());
  pStrike->Select(&set.params);
  for (auto _ : state) {
    // Puts the strike back to its waiting state so that every pass times a full start. Without
    // this, later passes would advance a strike that has already begun.
    pStrike->SetState(RandomStrikeGadget::kState_Waiting);
    pStrike->Advance(0.0f);  // the strike's start: stock refill, meteors, shuffles, delays, fakes
    benchmark::DoNotOptimize(pStrike->GetStrikeData().m_LaunchOrder[0]);
  }
  // A total for the whole run, including SetUp and Select, not a figure per iteration.
  state.counters["reports"] = static_cast<double>(s_uReports);
  pStrike->Deselect(&set.params);
  // Puts the earlier hook back; otherwise later benchmarks would go on reporting to this counter.
  QebSetAssertHook(pfnOld);
}
BENCHMARK(BM_RandomStrikeSetUp);

}  // namespace
