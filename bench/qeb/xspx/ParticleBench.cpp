// The particle library's frame: 100 basic emitters of 1,000 live particles
// each (births, deaths, motion, size and fade every frame) advanced by the
// particle service on one core, with the allocations a frame makes.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/BenchAllocationCount.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xspx/EmitterState.h"
#include "qeb/xspx/ParticleService.h"
#include "qeb/xspx/XEmitterEntity.h"
#include "qeb/xspx/XParticleEmitter.h"
#include "tests/qeb/xspx/ParticleLibraryStart.h"

namespace {

QebPtr<XBasicEmitter> SmokeDefinition() {
  QebPtr<XBasicEmitter> p = static_cast<XBasicEmitter*>(XContainerFromUnknown(XBasicEmitter::c_class.CreateInstance()));
  p->m_Active = 1;
  p->m_LifeSpan = -1.0f;
  p->m_MaxParticles = 1000;
  p->m_EmitterUsesWorldSpace = 1;
  // 1,000 a second living a second: the emitter stays full.
  p->m_Rate = 1000.0f;
  p->m_InitialEnergy = 1.0f;
  p->m_EnergyDeviation = 0.0f;
  p->m_InitialSpeed = 20.0f;
  p->m_MaxSpreadAngle = 180.0f;
  p->m_Gravity = -5.0f;
  p->m_FinalSpeedFactor = 0.5f;
  p->m_EmitterShape = kEmitterShapeDisc;
  p->m_MaxEmitterRadius = 10.0f;
  p->m_InitialSize = 4.0f;
  p->m_SizeChange = kSizeChangeSingleStage;
  p->m_FinalSizeFactor = 3.0f;
  p->m_FadeMode = kFadeModeFadeInOut;
  p->m_InitialAlpha = 0.0f;
  p->m_TargetAlpha = 0.6f;
  p->m_FinalAlpha = 0.0f;
  p->m_FadeInEnergy = 0.8f;
  p->m_FadeOutEnergy = 0.5f;
  // No spin and no colour change: 40 bytes a particle, so that the 100,000
  // particles fit the library's 4 MiB budget.
  return p;
}

void BM_HundredEmittersOfAThousandParticles(benchmark::State& state) {
  StartParticleLibraryOnce();
  EmitterRnd::Seed(3);
  QebPtr<ParticleService> pService = new ParticleService;
  QebPtr<XBasicEmitter> pDefinition = SmokeDefinition();
  std::vector<QebPtr<XEmitterEntity>> emitters;
  for (int i = 0; i < 100; ++i) {
    emitters.push_back(pService->CreateEmitter(pDefinition.Get(), "FWDP_Transparent:ParticlesFront"));
    const float afAt[3] = {static_cast<float>(i) * 30.0f, 0.0f, 0.0f};
    emitters.back()->SetPosition(afAt);
  }
  float fTime = 0.0f;
  const auto frame = [&] {
    fTime += 1.0f / 60.0f;
    pService->LogicalUpdate(fTime);
    pService->Update(pService->GetClock());
  };
  for (int i = 0; i < 120; ++i) frame();  // full, and every array at its size
  const uint64_t uBefore = BenchAllocationCount();
  double dFrames = 0.0;
  for (auto _ : state) {
    frame();
    dFrames += 1.0;
  }
  state.counters["live_particles"] = static_cast<double>(pService->GetTotalParticleCount());
  state.counters["allocations_per_frame"] = static_cast<double>(BenchAllocationCount() - uBefore) / dFrames;
}
BENCHMARK(BM_HundredEmittersOfAThousandParticles)->Unit(benchmark::kMillisecond);

}  // namespace
