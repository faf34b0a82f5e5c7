// The network layer's cost per logic tick outside network play (the
// lock-step update with its time control, the idle boot services) and a
// checkpoint's capture and restore of a 1 MiB logical state.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/netplay/CNetSync.h"
#include "game/netplay/CheckpointFunctions.h"
#include "game/netplay/NetGame.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/NetBootServices.h"

namespace {

void BM_NetGameUpdateAndTimeControl(benchmark::State& state) {
  // Not used by name below; the pointer keeps a task manager in existence while the updates run.
  QebPtr<TaskMan> pTasks = new TaskMan;
  NetGame::ResetAll();
  for (auto _ : state) {
    NetGame::Update();
    CNetSync::StepTimeControl();
  }
  NetGame::ResetAll();
}
BENCHMARK(BM_NetGameUpdateAndTimeControl);

void BM_IdleBootServicesPerTick(benchmark::State& state) {
  netplay_support::BootServices services;
  float fTime = 0.0f;
  for (auto _ : state) {
    services.Poll(fTime);
    // Time moves one logic step per pass, however fast the loop really runs, so the services see
    // the game's own rate.
    fTime += TaskMan::kLogicStep;
  }
}
BENCHMARK(BM_IdleBootServicesPerTick);

// A task object whose logical data is one block of the given size.
class NetPlayBenchBlock : public TaskObject {
 public:
  explicit NetPlayBenchBlock(uint32_t uSize) : m_Bytes(uSize, 0x5A) {}
  uint32_t GetDataSize() override {
    return static_cast<uint32_t>(m_Bytes.size()) + TaskObject::GetDataSize();
  }
  // The block comes first and the base class's data directly after it, at offset 1,048,576 for the
  // 1 MiB block. GetDataSize, SaveData and RestoreData must agree on this layout and on the total.
  uint32_t SaveData(uint8_t* p) override {
    std::memcpy(p, m_Bytes.data(), m_Bytes.size());
    return static_cast<uint32_t>(m_Bytes.size()) + TaskObject::SaveData(p + m_Bytes.size());
  }
  uint32_t RestoreData(const uint8_t* p) override {
    // Copies as many bytes as the block holds now, without resizing, so the data must come from a
    // block of equal size.
    std::memcpy(m_Bytes.data(), p, m_Bytes.size());
    return static_cast<uint32_t>(m_Bytes.size()) + TaskObject::RestoreData(p + m_Bytes.size());
  }

 private:
  std::vector<uint8_t> m_Bytes;
};

void BM_CheckpointTakeAndRestore1MiB(benchmark::State& state) {
  // Declared before the TaskMan, so it is destroyed after it.
  QebPtr<TaskManager> pEngine = new TaskManager;
  QebPtr<TaskMan> pTasks = new TaskMan;
  pTasks->OnTaskBirth();
  QebPtr<NetPlayBenchBlock> pRoot = new NetPlayBenchBlock(1u << 20);
  pTasks->SetRoot(pRoot.Get());
  netplay_support::InstallEmptySnapshotParts();
  CheckpointFunctions::Reset();
  for (auto _ : state) {
    CheckpointFunctions::Take();
    // Carries out the pending snapshot work, so the checkpoint is there when Restore asks for it;
    // the second call below does the same for the restore, within the same timed pass.
    DataSnapshot::ProcessToDos();
    if (!CheckpointFunctions::Restore(0)) state.SkipWithError("no checkpoint to restore");
    DataSnapshot::ProcessToDos();
  }
  CheckpointFunctions::Reset();
  // The hooks are shared state, so they are set back to a default set for whatever runs next.
  DataSnapshot::SetStateHooks(DataSnapshot::StateHooks());
  pTasks->RemoveRoot();
}
BENCHMARK(BM_CheckpointTakeAndRestore1MiB)->Unit(benchmark::kMicrosecond);

}  // namespace
