#include "game/render/PostProcessor.h"

#include <memory>

#include "qeb/qebscript/Datum.h"

namespace {
std::unique_ptr<PostProcessor>& Instance() {
  static std::unique_ptr<PostProcessor> s_pInstance;
  return s_pInstance;
}
}  // namespace

PostProcessor* PostProcessor::GetInstance() {
  if (!Instance()) Instance() = std::make_unique<PostProcessor>();
  return Instance().get();
}

void PostProcessor::DestroyInstance() { Instance().reset(); }

bool PostProcessor::EnableBlur(bool bOn, bool bForce) {
  if (bOn == m_bBlur && !bForce) return false;
  m_bBlur = bOn;
  ++m_uBlurApplied;
  return true;
}

void PostProcessor::SetTint(const float afColour[4], float fStrength) {
  for (int i = 0; i < 4; ++i) m_afTint[i] = afColour[i];
  m_fTintStrength = fStrength;
}

void PostProcessor::LoadEffects(const QebScript::Datum* pNode, const char* pszName, uint32_t uMax) {
  m_Effects.clear();
  if (pNode == nullptr || pszName == nullptr) return;
  if (uMax > kMaxLoadedEffects) uMax = kMaxLoadedEffects;
  uint32_t uIterator = 0;
  for (const QebScript::Datum* p = pNode->FindChild(pszName, &uIterator); p != nullptr && m_Effects.size() < uMax;
       p = pNode->FindChild(pszName, &uIterator))
    m_Effects.emplace_back(p->GetValueLength() > 0 ? p->GetValueText() : p->GetNameText());
}
