// Debris, fire and splashes: twenty giblet spawn requests carried out in one
// tick over five full pools (2450 pieces), the fire manager's grouping of
// every pooled flame burning in clusters, and the snapshot save and compare
// of every sound, giblet and splash block of a round.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/effects/FlameMan.h"
#include "game/effects/Giblet.h"
#include "game/effects/GibletMan.h"
#include "game/effects/GibletPool.h"
#include "game/effects/WaterMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/FirePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/game/effects/GibletTestTree.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

std::string GibletBenchFile(uint32_t uDescs) {
  std::string text = "Giblets = {\nNumberToSpawn = { Min = 2; Max = 5; }\nGibletList = {\n";
  for (uint32_t i = 0; i < uDescs; ++i)
    text +=
        "P = { GibletName = \"Bit\"; MeshName = \"Giblet_Bit\"; ExpiryTime = { Min = 3.0; Max = 5.0; }\n"
        " MaxBounces = 4; InitialSpeed = { Min = 3.0; Max = 6.0; } SpinRate = 1.0; Mass = 1.0; BounceLevel = "
        "0.5;\n"
        " BounceFriction = 0.5; AirFriction = 1.0; WindResponse = 0.0; GravityResponse = 1.0;\n"
        " ImpactSound = \"Zarns/Weapons/GibletHard\"; CollisionMask = \"SmallGiblet\"; }\n";
  return text + "}\n}\n";
}

// A round's tree with five or two pools of the given descriptions.
class GibletBenchTree : public giblettest::GibletTestTree {
 public:
  GibletBenchTree(uint32_t uPools, uint32_t uDescs) {
    for (uint32_t u = 0; u < uPools; ++u) MakePool("Pool" + std::to_string(u), GibletBenchFile(uDescs));
    Tick();
  }
};

// The tick is timed whole, inside a logical update as in the game: the
// giblet manager works its queue in its own logic update, where the pieces'
// random draws belong. The same tick
// without requests is timed beside it; the difference is the spawning.
void GibletBenchTick(benchmark::State& state, uint32_t uRequests) {
  GibletBenchTree tree(5, 49);
  const float afDirection[2] = {0.0f, 0.0f};
  for (auto _ : state) {
    state.PauseTiming();
    for (uint32_t i = 0; i < uRequests; ++i) {
      const std::string strPool = "Pool" + std::to_string(i % 5);
      const float afPosition[2] = {100.0f + 10.0f * static_cast<float>(i), 200.0f};
      tree.m_pGiblets->RequestGiblets(strPool.c_str(), afPosition, afDirection, 1.0f);
    }
    state.ResumeTiming();
    {
      const TaskManager::LogicalUpdateScope tick;
      tree.Tick();
    }
    state.PauseTiming();
    // Every piece back in its pool, and the latches refilled, for the next run.
    tree.m_pGiblets->RemoveAllGiblets();
    tree.Tick();
    tree.Tick();
    state.ResumeTiming();
  }
}

void BM_Giblet20SpawnRequestsInATick(benchmark::State& state) { GibletBenchTick(state, 20); }
BENCHMARK(BM_Giblet20SpawnRequestsInATick);

void BM_GibletTickWithoutRequests(benchmark::State& state) { GibletBenchTick(state, 0); }
BENCHMARK(BM_GibletTickWithoutRequests);

void BM_GibletSoundSplashSnapshotSaveAndCompare(benchmark::State& state) {
  // Two pools of ten descriptions (200 pieces), 64 of them flying, eight
  // sounds, the sound and water managers.
  GibletBenchTree tree(2, 10);
  std::vector<QebPtr<BaseSound>> sounds;
  for (int i = 0; i < 8; ++i) sounds.push_back(BaseSound::Create("Zarns/Weapons/Fire", tree.m_pRoot.Get()));
  const float afDirection[2] = {0.0f, 0.0f};
  for (int i = 0; i < 40; ++i) {
    const float afPosition[2] = {100.0f + 10.0f * static_cast<float>(i), 200.0f};
    tree.m_pGiblets->RequestGiblets(i % 2 ? "Pool1" : "Pool0", afPosition, afDirection, 1.0f);
  }
  tree.Tick();
  std::vector<TaskObject*> blocks = {tree.m_pSounds.Get(), tree.m_pWater.Get()};
  for (QebPtr<BaseSound>& p : sounds) blocks.push_back(p.Get());
  for (uint32_t u = 0; u < tree.m_pGiblets->GetPoolCount(); ++u) {
    GibletPool* pPool = tree.m_pGiblets->GetPool(u);
    blocks.push_back(pPool);
    for (uint32_t d = 0; d < pPool->GetDescriptionCount(); ++d)
      for (uint32_t c = 0; c < GibletPool::kGibletsPerDescription; ++c)
        blocks.push_back(pPool->GetGiblet(d, c));
  }
  size_t uTotal = 0;
  for (TaskObject* p : blocks) uTotal += p->GetDataSize();
  std::vector<uint8_t> saved(uTotal), again(uTotal);
  for (auto _ : state) {
    uint8_t* pOut = saved.data();
    for (TaskObject* p : blocks) pOut += p->SaveData(pOut);
    pOut = again.data();
    for (TaskObject* p : blocks) pOut += p->SaveData(pOut);
    uint32_t uDifferences = 0;
    const uint8_t* pA = saved.data();
    const uint8_t* pB = again.data();
    for (TaskObject* p : blocks) {
      const uint32_t uSize = p->CompareData(pA, pB, &uDifferences, 0);
      pA += uSize;
      pB += uSize;
    }
    benchmark::DoNotOptimize(uDifferences);
  }
  state.counters["blocks"] = static_cast<double>(blocks.size());
  state.counters["bytes"] = static_cast<double>(uTotal);
}
BENCHMARK(BM_GibletSoundSplashSnapshotSaveAndCompare);

void BM_FlameManGroupingEveryPooledFlame(benchmark::State& state) {
  for (QebClass* p : {&FlameMan::c_class, &BaseSound::c_class})
    if (Qebmo::GetInstance()->FindClass(*p->GetClassId()) == nullptr) Qebmo::GetInstance()->RegisterClass(p);
  equiptest::MountScripts();
  EquipData::Load();
  auto pPhysics = std::make_unique<physics_world_test::PhysicsWorld>();
  QebPtr<TaskManager> pEngine = new TaskManager;
  QebPtr<TaskMan> pTaskMan = new TaskMan;
  pTaskMan->OnTaskBirth();
  QebPtr<BaseEntity> pRoot = new BaseEntity;
  pTaskMan->SetRoot(pRoot.Get());
  QebPtr<PayloadMan> pPayloads = new PayloadMan;
  pRoot->AddChild(pPayloads.Get());
  // Every pooled flame burns, in clusters of six, eight units apart.
  uint32_t uBurning = 0;
  for (int32_t iKind : {PayloadEnum::kPayload_FlameThrower, PayloadEnum::kPayload_OilFire,
                        PayloadEnum::kPayload_StaticFlameThrower})
    for (int i = 0; i < 64; ++i, ++uBurning) {
      const float x = 100.0f * static_cast<float>(uBurning / 6) + 8.0f * static_cast<float>(uBurning % 6);
      const float afPosVel[4] = {x, 30.0f, 0.0f, 0.0f};
      PayloadDrop drop(iKind, afPosVel, -1);
      drop.m_SpawnTime = 0.0f;
      drop.m_PlacedObjectID = 1;
      pPayloads->SpawnPayloadAndGet(drop);
    }
  FlameMan* pFlames = FlameMan::GetInstance();
  if (pFlames == nullptr) {
    state.SkipWithError("no flame manager");
    return;
  }
  float t = 0.0f;
  for (auto _ : state) {
    t += TaskMan::kLogicStep;
    pFlames->LogicUpdate(t);
  }
  state.counters["flames"] = static_cast<double>(pFlames->GetNumFlames());
  state.counters["groups"] = static_cast<double>(pFlames->GetGroupCount());
  pTaskMan->RemoveRoot();
  pPayloads = nullptr;
  pRoot = nullptr;
  pTaskMan = nullptr;
  pEngine = nullptr;
  pPhysics.reset();
  EquipData::Unload();
}
BENCHMARK(BM_FlameManGroupingEveryPooledFlame);

}  // namespace
