// Screen-effect records from tweak text: the input is parsed as a tweak
// tree; every child is loaded as a record, the tree is loaded as an
// explosion's and a gadget's record list, and 120 effect steps run with
// the records started. Every effect value must stay finite and in [0, 1],
// or the target aborts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/render/PostProcessor.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"

namespace {

void PostEffectsFuzzCheck(float f) {
  if (!std::isfinite(f) || f < 0.0f || f > 1.0f) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static const bool s_bReady = [] {
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    QebScript::Datum::InitSystem();
    return true;
  }();
  (void)s_bReady;
  const char* pBegin = reinterpret_cast<const char*>(pData);
  QebPtr<QebScript::Datum> pRoot = QebScript::Datum::Parse("PostEffects.txt", pBegin, pBegin + uSize);
  PostProcessor::DestroyInstance();
  PostProcessor* p = PostProcessor::GetInstance();
  p->Enable();
  PostEffectDesc aRecords[PostProcessor::kMaxLoadedEffects];
  if (pRoot) {
    const uint32_t uCount = pRoot->GetChildCount() < 64 ? pRoot->GetChildCount() : 64;
    for (uint32_t uChild = 0; uChild < uCount; ++uChild) {
      PostEffectDesc desc(pRoot->GetChild(uChild));
      PostEffectsFuzzCheck(desc.m_Intensity);
      PostEffectsFuzzCheck(desc.m_InRate);
      PostEffectsFuzzCheck(desc.m_OutRate);
      PostEffectsFuzzCheck(desc.m_SustainRate);
      if (uChild % 3 == 0) desc.Start();
    }
    p->LoadExplosionEffects(pRoot.Get());
    p->LoadEffectRecords(pRoot.Get(), "Fire", aRecords);
    for (PostEffectDesc& record : aRecords) record.Start();
  }
  float fTime = 0.0f;
  for (int i = 0; i < 120; ++i) {
    fTime += 1.0f / 60.0f;
    p->Update(fTime);
    if (i == 60)
      for (PostEffectDesc& record : aRecords) record.Stop();
    const PP_Effect* const apEffects[] = {&p->GetBloom(), &p->GetVivid(),  &p->GetSepia(),
                                          &p->GetInvert(), &p->GetTint(), &p->GetVignetteEffect()};
    for (const PP_Effect* pEffect : apEffects)
      PostEffectsFuzzCheck(pEffect->GetValue());
  }
  PostProcessor::DestroyInstance();
  return 0;
}
