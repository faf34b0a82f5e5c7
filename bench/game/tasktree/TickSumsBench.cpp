// The per-tick checksums over a tree shaped like the first match's at its
// busiest: 2,700 objects with logical data under 30 parents, of which most
// rest (set aside, their hashes kept) and the ones in play, spread over the
// tree, are read every tick. One iteration is one tick's
// TickSums::KeptStateHash; its CPU time is what a match's "/TICKSUMS:" cost
// is made of, far less moved by the machine's load than a whole match.
// Arguments: the objects in play and their bytes; with none in play the
// figure is the walk's chain over the kept hashes alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "game/tasktree/TickSums.h"

namespace {

class SummedBlock : public TaskObject {
 public:
  explicit SummedBlock(uint32_t uBytes, uint32_t uSeed) : m_Block(uBytes) {
    for (uint32_t i = 0; i < uBytes; ++i) m_Block[i] = static_cast<uint8_t>(uSeed * 31u + i);
  }
  bool KeepsDataWhileResting() const override { return true; }
  uint32_t GetDataSize() override {
    return static_cast<uint32_t>(m_Block.size()) + TaskObject::GetDataSize();
  }
  uint32_t SaveData(uint8_t* p) override {
    std::memcpy(p, m_Block.data(), m_Block.size());
    return static_cast<uint32_t>(m_Block.size()) + TaskObject::SaveData(p + m_Block.size());
  }
  std::vector<uint8_t> m_Block;
};

void BM_TickSumsKeptStateHash(benchmark::State& state) {
  const auto uInPlay = static_cast<uint32_t>(state.range(0));
  const auto uBytes = static_cast<uint32_t>(state.range(1));
  constexpr uint32_t kGroups = 30, kPerGroup = 90;  // 2,700 objects and their 30 parents
  QebPtr<TaskMan> pTaskMan = new TaskMan;
  pTaskMan->OnTaskBirth();
  QebPtr<SummedBlock> pRoot = new SummedBlock(64, 0);
  pTaskMan->SetRoot(pRoot.Get());
  std::vector<QebPtr<SummedBlock>> objects;
  uint32_t uSeed = 1, uPlaced = 0;
  for (uint32_t g = 0; g < kGroups; ++g) {
    QebPtr<SummedBlock> pGroup = new SummedBlock(64, uSeed++);
    pRoot->AddChild(pGroup.Get());
    objects.push_back(pGroup);
    for (uint32_t i = 0; i < kPerGroup; ++i, ++uPlaced) {
      // The ones in play spread over the tree, as a match's are.
      const bool bInPlay = uInPlay != 0 && uPlaced % (kGroups * kPerGroup / uInPlay) == 0;
      QebPtr<SummedBlock> pObject = new SummedBlock(bInPlay ? uBytes : 40, uSeed++);
      pGroup->AddChild(pObject.Get());
      if (!bInPlay) pObject->SuspendNow();
      objects.push_back(pObject);
    }
  }
  uint32_t uTick = 0;
  TickSums::KeptStateHash(uTick++, pRoot.Get());  // the order made and the resting hashes kept
  for (auto _ : state) benchmark::DoNotOptimize(TickSums::KeptStateHash(uTick++, pRoot.Get()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * uInPlay * uBytes);
  state.counters["objects"] = static_cast<double>(objects.size() + 1);
}
BENCHMARK(BM_TickSumsKeptStateHash)
    ->ArgNames({"in_play", "bytes"})
    ->Args({100, 900})
    ->Args({0, 900})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
