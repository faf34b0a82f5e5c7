// The task manager's costs: one logic tick over a full task tree, and the
// allocation and delivery of messages.
#include <benchmark/benchmark.h>

#include <vector>

#include "qeb/xapp/LogicEntity.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/Service.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/XConfigDb.h"

namespace {

// A logic task with a little work: it advances a counter every tick.
class TickTask : public LogicEntity {
 public:
  float LogicalUpdate(float fTime) override {
    m_fLast = fTime;
    ++m_uCount;
    return kLogicUpdateDelay;
  }
  float m_fLast = 0.0f;
  uint32_t m_uCount = 0;
};

class Receiver : public Service {
 public:
  HRESULT OnMessage(Message* pMsg) override {
    m_uSum += pMsg->GetId();
    return Service::OnMessage(pMsg);
  }
  uint32_t m_uSum = 0;
};

const QebConfigEntry kTable[] = {{"Core.MaxTasks", "512"},
                                 {"Core.MaxLogicTasks", "300"},
                                 {"Core.MaxServiceTasks", "32"},
                                 {nullptr, nullptr}};

void BM_OneTickOf250Tasks(benchmark::State& state) {
  const QebConfigEntry* pPrevious = QebConfigSetTable(kTable);
  QebPtr<TaskManager> pManager = new TaskManager;
  pManager->Initialise();
  pManager->SetTime(1.0f);
  std::vector<QebPtr<TickTask>> tasks;
  for (int i = 0; i < 250; ++i) {
    tasks.emplace_back(new TickTask);
    pManager->AddTask(tasks.back(), kRootTaskId);
  }
  float t = 1.0f;
  pManager->Update(&t);
  // Frames of exactly one tick each (a little more than 1/60 s apart keeps
  // the float clock from drifting into a frame without a tick).
  const float kFrame = 1.0f / 60.0f;
  for (auto _ : state) {
    t += kFrame;
    pManager->Update(&t);
  }
  state.counters["ticks"] = static_cast<double>(pManager->GetTickCount());
  state.counters["updates/task"] = static_cast<double>(tasks[0]->m_uCount);
  pManager->Shutdown();
  pManager.Release();
  QebConfigSetTable(pPrevious);
}
BENCHMARK(BM_OneTickOf250Tasks)->Unit(benchmark::kMicrosecond);

void BM_MessageAllocAndSend(benchmark::State& state) {
  QebPtr<TaskManager> pManager = new TaskManager;
  pManager->Initialise();
  QebPtr<Receiver> pReceiver = new Receiver;
  const TaskId id = pManager->AddTask(pReceiver, kRootTaskId);
  uint32_t uInFrame = 0;
  for (auto _ : state) {
    pManager->SendMessageToTask(new Message(kMsgWindowShown), id, false);
    // A frame's worth of messages, then the fence moves on.
    if (++uInFrame == 64) {
      uInFrame = 0;
      pManager->GetMessagePool().ResetFrame();
    }
  }
  benchmark::DoNotOptimize(pReceiver->m_uSum);
  pManager->Shutdown();
  pReceiver.Release();
  pManager.Release();
}
BENCHMARK(BM_MessageAllocAndSend);

void BM_PostAndDeliverAFrameOf100Messages(benchmark::State& state) {
  QebPtr<TaskManager> pManager = new TaskManager;
  pManager->Initialise();
  QebPtr<Receiver> pReceiver = new Receiver;
  const TaskId id = pManager->AddTask(pReceiver, kRootTaskId);
  float t = 1.0f;
  pManager->Update(&t);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) pManager->PostMessageToTask(new Message(kMsgWindowShown), id, false);
    pManager->Update(&t);  // no time passes: delivery without ticks
  }
  benchmark::DoNotOptimize(pReceiver->m_uSum);
  pManager->Shutdown();
  pReceiver.Release();
  pManager.Release();
}
BENCHMARK(BM_PostAndDeliverAFrameOf100Messages)->Unit(benchmark::kMicrosecond);

}  // namespace
