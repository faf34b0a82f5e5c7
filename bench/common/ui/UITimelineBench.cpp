// The timeline commands in a scene's logic update: 500 running events of
// five commands each (a move, a scale, a colour fade, a position set and a
// looping jump), against the same events holding only NOPs that each
// pass, so that the difference is what the commands themselves cost.
#include <benchmark/benchmark.h>

#include "common/ui/cVI2_2DAni_Timeline.h"
#include "common/ui/cVI2_2DAni_Transform.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"

namespace UITimelineBench {

// A NOP that lets its pass go on, the cheapest command a pass can run.
class PassingNop : public cVI2_2DAni_NOP {
 public:
  int32_t Execute(float, float) override { return VI2ANI_RESULT_CONTINUE; }
};

void Fill(cVI2_2DScene& scene, bool bCommands) {
  scene.Initialise(0);
  for (uint16_t i = 2; i < 502; ++i) {
    cVI2_2DP* pItem = scene.CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, i).ToU32(), 0u);
    pItem->SetActive(true);
    cVI2_2DEvent* pEvent = pItem->GetOrCreateEventSystem()->GetOrCreateEvent(2);
    if (bCommands) {
      auto* pMove = static_cast<cVI2_2DAni_Move*>(pEvent->CreateCommand(VI2UI_TYPE_ANI_MOVE));
      pMove->SetWindow(0.0f, 100.0f);
      pMove->SetEndVec3(100.0f, 50.0f, 0.0f);
      auto* pScale = static_cast<cVI2_2DAni_Scale*>(pEvent->CreateCommand(VI2UI_TYPE_ANI_SCALE));
      pScale->SetWindow(0.0f, 100.0f);
      pScale->SetEndVec3(2.0f, 2.0f, 1.0f);
      auto* pFade = static_cast<cVI2_2DAni_ColourSingle*>(pEvent->CreateCommand(VI2UI_TYPE_ANI_COLOURSINGLE));
      pFade->SetWindow(0.0f, 100.0f);
      pFade->m_afDest[3] = 0.0f;
      pEvent->CreateCommand(VI2UI_TYPE_ANI_SETPOS)->SetWindow(0.0f, 100.0f);
      pEvent->CreateCommand(VI2UI_TYPE_ANI_GOTOTIME)->SetWindow(100.0f, 0.0f);
    } else {
      for (int c = 0; c < 5; ++c) {
        auto* pNop = new PassingNop();
        pNop->SetWindow(c < 4 ? 0.0f : 100.0f, c < 4 ? 100.0f : 0.0f);
        pEvent->AddCommand(pNop);
      }
    }
    pEvent->MarkLengthDirty();
    pEvent->SetActive(true);
  }
}

void Run(benchmark::State& state, bool bCommands) {
  cVI2_2DSystem::GetInstance();
  cVI2_2DScene scene;
  Fill(scene, bCommands);
  double dTime = 0.0;
  for (auto _ : state) {
    dTime += 1.0 / 60.0;
    scene.Update(dTime, 1.0f / 60.0f);
  }
}

void BM_Timeline500EventsOfFiveCommands(benchmark::State& state) { Run(state, true); }
void BM_Timeline500EventsOfFiveNops(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_Timeline500EventsOfFiveCommands)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Timeline500EventsOfFiveNops)->Unit(benchmark::kMicrosecond);

}  // namespace UITimelineBench
