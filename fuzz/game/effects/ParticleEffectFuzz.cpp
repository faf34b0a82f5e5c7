// Effect files: any bytes give an effect of at most 24 entries whose
// definition indices lie within the table and whose delays are whole
// milliseconds of at least 0. The input is built twice, under two names,
// so the second build finds every emitter file loaded already.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/effects/ParticleMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {
void ParticleEffectFuzzCheck(const ParticleMan& particles, const char* pszName) {
  const ParticleMan::Effect* pEffect = particles.FindEffect(pszName);
  if (pEffect == nullptr || pEffect->m_EntryCount > ParticleMan::kMaxEntries) std::abort();
  for (uint32_t i = 0; i < pEffect->m_EntryCount; ++i)
    if (pEffect->m_Entries[i].m_Definition >= particles.GetEmitterCount() || pEffect->m_Entries[i].m_DelayMs < 0)
      std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // missing emitter files and refused lines are reported
  const std::string strText(reinterpret_cast<const char*>(pData), uSize);
  QebPtr<ParticleMan> pParticles(new ParticleMan);
  pParticles->BuildEffect("First.txt", strText.c_str());
  const uint32_t uLoaded = pParticles->GetEmitterCount();
  pParticles->BuildEffect("Second.txt", strText.c_str());
  if (pParticles->GetEmitterCount() != uLoaded || uLoaded > ParticleMan::kMaxEmitters) std::abort();
  ParticleEffectFuzzCheck(*pParticles, "First");
  ParticleEffectFuzzCheck(*pParticles, "Second");
  return 0;
}
