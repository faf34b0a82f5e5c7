// BaseMesh: save, restore and checksum of 500 mesh blocks, and the channel
// step of one mesh with four playing channels.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/render/BaseMesh.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

namespace {

XAnimClipLibrary* BaseMeshBenchLibrary() {
  static XAnimClipLibrary* s_p = nullptr;
  if (s_p == nullptr) {
    s_p = static_cast<XAnimClipLibrary*>(QebCreateTracked<XAnimClipLibrary>());
    s_p->AddRef();
    s_p->SetAttributeCount(1);
    for (int i = 0; i < 4; ++i) s_p->AddClip(XAnimClipInfo{"clip", 0.5f + 0.25f * float(i)}, nullptr);
  }
  return s_p;
}

BaseMesh* BaseMeshBenchNew() {
  auto* p = static_cast<BaseMesh*>(static_cast<IXSerializable*>(QebCreateTracked<BaseMesh>()));
  p->AddRef();
  p->Initialize();
  p->SetClipLibrary(BaseMeshBenchLibrary());
  for (int32_t id = 0; id < 4; ++id) {
    p->PlayAnimation(id, 1.0f, true, false, 0.0f, 0, 0);
    p->RestartAnimation(id);
  }
  return p;
}

// A tick's work on the meshes' blocks: each saved, restored and summed.
uint32_t BaseMeshBenchSaveRestoreSum(const std::vector<BaseMesh*>& meshes, std::vector<uint8_t>& buffer) {
  uint32_t uSum = 0;
  uint8_t* p = buffer.data();
  for (BaseMesh* m : meshes) p += m->SaveData(p);
  const uint8_t* q = buffer.data();
  for (BaseMesh* m : meshes) q += m->RestoreData(q);
  for (BaseMesh* m : meshes) uSum += m->GetDataChecksum();
  return uSum;
}

// Target: 500 blocks in at most 50 us (blocks that stand still, as most do
// from one tick to the next).
void BM_BaseMeshSaveRestoreChecksum500(benchmark::State& state) {
  std::vector<BaseMesh*> meshes;
  for (int i = 0; i < 500; ++i) meshes.push_back(BaseMeshBenchNew());
  std::vector<uint8_t> buffer(meshes[0]->GetDataSize() * meshes.size());
  for (auto _ : state) benchmark::DoNotOptimize(BaseMeshBenchSaveRestoreSum(meshes, buffer));
  for (BaseMesh* m : meshes) m->Release();
}
BENCHMARK(BM_BaseMeshSaveRestoreChecksum500);

// The same with every block moved between ticks, so that each is hashed
// afresh (a mesh keeps its last hash only while its block stands still).
void BM_BaseMeshSaveRestoreChecksum500AllMoved(benchmark::State& state) {
  std::vector<BaseMesh*> meshes;
  for (int i = 0; i < 500; ++i) meshes.push_back(BaseMeshBenchNew());
  std::vector<uint8_t> buffer(meshes[0]->GetDataSize() * meshes.size());
  float x = 0.0f;
  for (auto _ : state) {
    x += 1.0f;
    for (BaseMesh* m : meshes) m->SetPosition(x, 0.0f, 0.0f);
    benchmark::DoNotOptimize(BaseMeshBenchSaveRestoreSum(meshes, buffer));
  }
  for (BaseMesh* m : meshes) m->Release();
}
BENCHMARK(BM_BaseMeshSaveRestoreChecksum500AllMoved);

// The three parts of the above one by one (0 save, 1 restore, 2 checksum):
// where the time of the 500 blocks goes.
void BM_BaseMeshBlocks500Part(benchmark::State& state) {
  std::vector<BaseMesh*> meshes;
  for (int i = 0; i < 500; ++i) meshes.push_back(BaseMeshBenchNew());
  std::vector<uint8_t> buffer(meshes[0]->GetDataSize() * meshes.size());
  uint8_t* pOut = buffer.data();
  for (BaseMesh* m : meshes) pOut += m->SaveData(pOut);
  const int64_t iPart = state.range(0);
  for (auto _ : state) {
    uint32_t uSum = 0;
    if (iPart == 0) {
      uint8_t* p = buffer.data();
      for (BaseMesh* m : meshes) p += m->SaveData(p);
    } else if (iPart == 1) {
      const uint8_t* q = buffer.data();
      for (BaseMesh* m : meshes) q += m->RestoreData(q);
    } else {
      for (BaseMesh* m : meshes) uSum += m->GetDataChecksum();
    }
    benchmark::DoNotOptimize(uSum);
    benchmark::ClobberMemory();
  }
  for (BaseMesh* m : meshes) m->Release();
}
BENCHMARK(BM_BaseMeshBlocks500Part)->Arg(0)->Arg(1)->Arg(2);

// Target: at most 100 ns.
void BM_BaseMeshChannelUpdateFourPlaying(benchmark::State& state) {
  BaseMesh* pMesh = BaseMeshBenchNew();
  for (auto _ : state) {
    pMesh->UpdateChannels(true);
    benchmark::ClobberMemory();
  }
  pMesh->Release();
}
BENCHMARK(BM_BaseMeshChannelUpdateFourPlaying);

}  // namespace
