// The heavy melee gadgets' costs (targets: a kamikaze or torch tick with its
// sweeps and land gouge 0.5 ms, the fire punch's sweep over 3200 entities
// 50 us).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionMan.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/BlowTorchGadget.h"
#include "game/gadgets/FirePunchGadget.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/KamikazeGadget.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "bench/game/gadgets/GadgetBenchSupport.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/gadgets/GadgetClassList.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

// The melee gadgets deploy from the air too.
QebPtr<QebScript::Datum> MeleeBenchDatum(const std::string& strKeys) {
  // The given keys follow straight after this one in the same block, so they must be complete
  // entries, each closed by a semicolon or brace.
  return gadgetbench::GadgetDatum("CanDeployWhileInAir = true; " + strKeys);
}

struct MeleeBenchSet {
  // The explosion manager is held beside the gadget manager because the benchmark's tick steps it
  // by hand.
  MeleeBenchSet() {
    QebAssertCapture asserts;
    gadgettest::RegisterGadgetClasses();
    gadgettest::AddGadgetChannels();
    equiptest::MountScripts();
    pMan = new GadgetMan;
    pMan->Initialize();
    GadgetMan::SetMainInstance(pMan.Get());
    pExplosions = new ExplosionMan;
    pExplosions->Initialize();
    params = gadgetbench::CurrentCreatureParams(0x110);  // in the air, allowed to fire
  }
  QebPtr<GadgetMan> pMan;
  QebPtr<ExplosionMan> pExplosions;
  GadgetParams params;
};

MeleeBenchSet& MeleeBenchObjects() {
  static MeleeBenchSet* s_pSet = new MeleeBenchSet;
  return *s_pSet;
}

// 200 mines in a row along the flight, 10 apart.
void MeleeBenchRow(physics_world_test::PhysicsWorld& world) {
  // The row runs from x = 0 to 1990 at y = 0. The tick loop starts over once x passes 1900, so a
  // flight never outruns the mines.
  for (int32_t i = 0; i < 200; ++i)
    world.Add(TaskType_Mine, CollisionMask_SmallBox, static_cast<float>(i) * 10.0f, 0.0f, 0xFFFFFFFFu);
}

// Ends with a space so that more keys can be appended. Being a plain character pointer, it has to
// be wrapped in std::string before a literal can be added to it.
constexpr const char* kMeleeBenchBlast =
    "LandGougeRadius = 20.0; ShockRangeMax = 30.0; ShockDamageMax = 30.0; PushRangeMax = 30.0; PushForceMax = 5.0; "
    "CanPunchMoving = true; TargetOffset = { x = 10.0; y = 0.0; } TargetSize = { x = 20.0; y = 20.0; } ";

// Runs the gadget's ticks, starting a new flight or use from the saved block
// whenever it has ended (outside the timing).
template <class Gadget, class Flying>
void MeleeBenchTicks(benchmark::State& state, Gadget* pGadget, const Flying& isFlying) {
  MeleeBenchSet& set = MeleeBenchObjects();
  GadgetParams p = set.params;
  p.m_PosX = 0.0f;
  p.m_PosY = 0.0f;
  // 90 is the middle of the 0 to 180 range that the datum gives the aim helper.
  set.pMan->GetAimAngleHelper()->SetAimAngle(1, 90.0f);
  // Fire is set before the first update, so that update sees the press and the block saved below
  // holds a gadget already started.
  pGadget->SetInputValue(BaseGadget::kInput_Fire, 1.0f);
  p.ResetOutput();
  pGadget->UpdateGadget(p);
  std::vector<uint8_t> start(pGadget->GetDataSize());
  pGadget->SaveData(start.data());
  // Taken at the same moment as the gadget's block. The two must be restored together, or the
  // gadget would resume with a time and position that do not match its state.
  const GadgetParams startParams = p;
  for (auto _ : state) {
    p.m_Time += 1.0f / 60.0f;
    p.ResetOutput();
    pGadget->UpdateGadget(p);
    // The explosion manager's step runs after the gadget's with the same time, and counts as part
    // of the measured tick.
    set.pExplosions->LogicUpdate(p.m_Time);
    // No creature moves itself here, so the benchmark applies the gadget's velocity, and only when
    // the gadget has set this request bit. The velocity is per tick: an output of 4 moves the
    // position by 4, with no scaling by time.
    if (p.m_RequestFlags.Get(6)) {
      p.m_PosX += p.m_OutVelX;
      p.m_PosY += p.m_OutVelY;
    }
    // Ends a flight when the gadget leaves its running state or nears the end of the row. At x =
    // 1904, for instance, the gadget and the params, time included, go back to the start. The
    // mines and the explosion manager are not rewound.
    if (!isFlying() || p.m_PosX > 1900.0f) {
      state.PauseTiming();
      pGadget->RestoreData(start.data());
      p = startParams;
      state.ResumeTiming();
    }
  }
}

void BM_KamikazeTickWithSweepsAndGouge(benchmark::State& state) {
  MeleeBenchSet& set = MeleeBenchObjects();
  QebAssertCapture asserts;
  physics_world_test::PhysicsWorld world;
  MeleeBenchRow(world);
  QebPtr<QebScript::Datum> pDatum = MeleeBenchDatum(std::string(kMeleeBenchBlast) +
                                                    "PrePunchLength = 0.0; Duration = 100.0; BurnSpeed = 240.0; "
                                                    "VehicleStopAngle = 30.0;");
  auto* pGadget = static_cast<KamikazeGadget*>(set.pMan->GetGadget(GadgetMan::kGadget_Kamikaze));
  pGadget->SetUp(EquipEnum::kEquip_Kamikaze, pDatum.Get());
  pGadget->Select(&set.params);
  // The gadget must be flying after the first timed update, since in any other state the loop
  // rewinds it at once and would time only that first tick.
  MeleeBenchTicks(state, pGadget,
                  [&] { return pGadget->GetKamikazeState() == KamikazeGadget::kKamikaze_Flying; });
  pGadget->Deselect(&set.params);
}
BENCHMARK(BM_KamikazeTickWithSweepsAndGouge);

void BM_BlowTorchTickWithSweepAndGouge(benchmark::State& state) {
  MeleeBenchSet& set = MeleeBenchObjects();
  QebAssertCapture asserts;
  physics_world_test::PhysicsWorld world;
  MeleeBenchRow(world);
  QebPtr<QebScript::Datum> pDatum =
      MeleeBenchDatum(std::string(kMeleeBenchBlast) + "Duration = 100.0; BurnSpeed = 60.0; NumberOfUses = 1;");
  auto* pGadget = static_cast<BlowTorchGadget*>(set.pMan->GetGadget(GadgetMan::kGadget_BlowTorch));
  pGadget->SetUp(EquipEnum::kEquip_BlowTorch, pDatum.Get());
  pGadget->Select(&set.params);
  // The first burn and the later burning both count as running, so passing from one to the other
  // does not restart the use.
  MeleeBenchTicks(state, pGadget, [&] {
    return pGadget->GetTorchState() == BlowTorchGadget::kTorch_FirstBurn ||
           pGadget->GetTorchState() == BlowTorchGadget::kTorch_Burning;
  });
  pGadget->Deselect(&set.params);
}
BENCHMARK(BM_BlowTorchTickWithSweepAndGouge);

void BM_FirePunchSweepOf3200Entities(benchmark::State& state) {
  MeleeBenchSet& set = MeleeBenchObjects();
  QebAssertCapture asserts;
  physics_world_test::PhysicsWorld world;
  // Fills the pool to its limit, counting what the world already holds. Column and row come from
  // the remainder and quotient by 400: i = 1203 gives column 3 of row 3, at (530, 30).
  for (uint32_t i = world.Man().GetNumEntities(); i < PhysicsMan::kMaxEntities; ++i)
    world.Add(TaskType_Mine, CollisionMask_SmallBox, static_cast<float>(i % 400) * 10.0f + 500.0f,
              static_cast<float>(i / 400) * 10.0f, 0xFFFFFFFFu);
  QebPtr<QebScript::Datum> pDatum = MeleeBenchDatum(
      "TargetOffset = { x = 0.0; y = 20.0; } TargetSize = { x = 15.0; y = 15.0; } FixedOffset = true; "
      "PushedDirection = { x = 1.0; y = -1.0; }");
  auto* pGadget = static_cast<FirePunchGadget*>(set.pMan->GetGadget(GadgetMan::kGadget_FirePunch));
  pGadget->SetUp(EquipEnum::kEquip_FirePunch, pDatum.Get());
  pGadget->Select(&set.params);
  GadgetParams p = set.params;
  float fX = 0.0f;
  for (auto _ : state) {
    // Moves on before each sweep, so no two sweeps end at the same place: x is 1, then 2, and so
    // on. It is not reset, so the mines near the sweep, and with them the hit count, change as the
    // run goes on.
    fX += 1.0f;
    pGadget->Sweep(p, XVector2f{fX, 20.0f});
    benchmark::DoNotOptimize(pGadget->GetLastHitCount());
  }
  // Reports the real number of entities, so a reader can see that the pool was full.
  state.counters["entities"] = static_cast<double>(world.Man().GetNumEntities());
  pGadget->Deselect(&set.params);
}
BENCHMARK(BM_FirePunchSweepOf3200Entities);

}  // namespace
