// The effects manager's logical update with every handle in use and
// followed, the snapshot save and compare of every effect block, and the
// particle catalogue's load of a list of 128 effect files.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/effects/BaseParticleEffect.h"
#include "game/effects/EffectsMan.h"
#include "game/effects/ParticleMan.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/Trackable.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// Times the effects manager against live objects rather than stubs. Two of the benchmarks build
// the same small task tree before their timed loops: every effect handle is created, started and
// tied to one entity, whose fixed answers keep the followed values constant. One then drives the
// manager's update directly, the other saves and compares the whole tree's snapshot. The catalogue
// benchmark needs no tree and parses text prepared in memory.
constexpr uint32_t EffectsBenchFourCC(const char* p) {
  // The first character goes in the lowest byte, so "Rot3" gives 0x33746F52.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

class EffectsBenchEntity : public BaseEntity {
 public:
  // Every code other than Rot3 is answered with the same two-component vector, so the followed
  // target never moves.
  void Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t) override {
    if (uFourCC == EffectsBenchFourCC("Rot3"))
      query.SetVector3(0.0f, 0.0f, 0.5f);
    else
      query.SetVector2(3.0f, 4.0f);
  }
};

struct EffectsBenchTree {
  EffectsBenchTree() {
    pEngine = new TaskManager;
    pTaskMan = new TaskMan;
    pTaskMan->OnTaskBirth();
    pParticles = new ParticleMan;
    // The catalogue has to hold this effect before the loop below creates effects by the name
    // Smoke, without the extension.
    pParticles->BuildEffect("Smoke.txt", "File = smoke.xml\n");
    pRoot = new BaseEntity;
    pTaskMan->SetRoot(pRoot.Get());
    pEffects = new EffectsMan;
    pRoot->AddChild(pEffects.Get());
    pEntity = new EffectsBenchEntity;
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int32_t i = 0; i < EffectsMan::kMaxEffects; ++i) {
      const int32_t h = pEffects->CreateParticleEffect("Smoke", 3, afWhite);
      pEffects->StartParticleEffect(h, true);
      pEffects->FollowTrackable(h, static_cast<int32_t>(pEntity->GetHandle()), 0, (i & 1) != 0);
    }
    // One untimed pass at time 1.0, the value from which the update benchmark starts counting.
    pTaskMan->LogicalUpdate(1.0f);
  }
  // The root is detached while all the members still hold their objects; they are then released in
  // reverse order, the entity first and the engine last.
  ~EffectsBenchTree() { pTaskMan->RemoveRoot(); }
  QebPtr<TaskManager> pEngine;
  QebPtr<TaskMan> pTaskMan;
  QebPtr<ParticleMan> pParticles;
  QebPtr<BaseEntity> pRoot;
  QebPtr<EffectsMan> pEffects;
  QebPtr<EffectsBenchEntity> pEntity;
};

void BM_EffectsManLogicUpdate256Follows(benchmark::State& state) {
  EffectsBenchTree tree;
  float fTime = 1.0f;
  for (auto _ : state) {
    fTime += TaskMan::kLogicStep;
    benchmark::DoNotOptimize(tree.pEffects->LogicUpdate(fTime));
  }
}
BENCHMARK(BM_EffectsManLogicUpdate256Follows);

void BM_EffectsSnapshotSaveAndCompare(benchmark::State& state) {
  EffectsBenchTree tree;
  // Nothing updates the tree after this, so both buffers describe the same state.
  std::vector<uint8_t> a(tree.pTaskMan->GetSnapshotSize()), b(a.size());
  tree.pTaskMan->SaveSnapshot(b.data(), static_cast<uint32_t>(b.size()));
  for (auto _ : state) {
    tree.pTaskMan->SaveSnapshot(a.data(), static_cast<uint32_t>(a.size()));
    benchmark::DoNotOptimize(tree.pTaskMan->CompareSnapshots(a.data(), b.data(), static_cast<uint32_t>(a.size()), false));
  }
  state.counters["bytes"] = static_cast<double>(a.size());
}
BENCHMARK(BM_EffectsSnapshotSaveAndCompare);

void BM_ParticleManLoad128Effects(benchmark::State& state) {
  std::string strList;
  std::vector<std::string> files;
  for (int f = 0; f < 128; ++f) {
    strList += "Effect" + std::to_string(f) + ".txt\r\n";
    std::string strFile = "// effect\r\nName = E\r\n";
    // Emitter names repeat across files: 128 files of 8 make 1024 references to 400 names, and
    // file 50 starts again at emitter0.
    for (int e = 0; e < 8; ++e) strFile += "File = emitter" + std::to_string((f * 8 + e) % 400) + ".xml\r\nDelay = 0.1\r\n";
    files.push_back(strFile);
  }
  for (auto _ : state) {
    // A new catalogue for each pass, so its construction and release are timed too.
    QebPtr<ParticleMan> pParticles(new ParticleMan);
    pParticles->ReadEffectList(strList.c_str());
    for (uint32_t i = 0; i < pParticles->GetFileCount(); ++i)
      pParticles->BuildEffect(pParticles->GetFileName(i), files[i].c_str());
    benchmark::DoNotOptimize(pParticles->GetEmitterCount());
  }
}
BENCHMARK(BM_ParticleManLoad128Effects);

}  // namespace
