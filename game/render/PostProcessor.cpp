#include "game/render/PostProcessor.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/app/GameApp.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsogl/XDisplaySettings.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

PostProcessor::PostProcessor() { Reset(); }

PostProcessor::~PostProcessor() = default;

PostProcessor* PostProcessor::GetInstance() {
  if (c_pTheInstance == nullptr) {
    static bool s_bAnnounced = false;
    if (!s_bAnnounced) {
      s_bAnnounced = true;
      GameApp::Log(40, "PostProcessor",
                   "PostProcessor: least form, no full-screen shapes: the effects and switches run and are not drawn");
    }
    c_pTheInstance = new PostProcessor();
  }
  QEB_ASSERT(c_pTheInstance);
  return c_pTheInstance;
}

void PostProcessor::DestroyInstance() {
  delete c_pTheInstance;
  c_pTheInstance = nullptr;
}

ScenePass* PostProcessor::FindPass(const char* pszName) {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRender != nullptr ? pRender->GetSceneScript() : nullptr;
  return pScript != nullptr ? pScript->FindPass(pszName) : nullptr;
}

void PostProcessor::SetPassEnabled(const char* pszName, bool bOn) {
  if (ScenePass* pPass = FindPass(pszName)) pPass->SetEnabled(bOn);
}

void PostProcessor::ReleaseBindings() {
  m_pBlurVSize = m_pBlurHSize = QebPtr<XUniformFloat>();
  m_pBlurVRes = m_pBlurHRes = m_pEffectMode = QebPtr<XUniformVector4f>();
}

void PostProcessor::Reset() {
  m_Sepia.Reset();
  m_Vivid.ResetRamp();
  m_Bloom.Reset();
  m_Invert.ResetRamp();
  m_Tint.Reset();
  m_Vignette.Reset();
  m_bBloomEnabled = m_bBloomStateKnown = 0;
  m_BlurSize = 1.2f;
  m_bBlurEnabled = 0;
  m_Width = m_Height = m_FullScreen = -1;
  m_bSizeChanged = 1;
  std::fill(m_afEffectModeCache, m_afEffectModeCache + 4, 0.0f);
  ReleaseBindings();
  m_bSetUpPending = m_bTeardownPending = 1;
  m_bEnabled = 0;
  for (PostEffectDesc& slot : m_aSlots) {
    slot.Reset();
    slot.m_Intensity = 0.0f;
  }
}

bool PostProcessor::Enable() {
  if (!m_bEnabled) {
    m_bSetUpPending = m_bTeardownPending = 1;
    m_bEnabled = 1;
  }
  return true;
}

void PostProcessor::SetScreenSize(int32_t iWidth, int32_t iHeight, uint8_t uFullScreen) {
  if (iWidth != m_Width || iHeight != m_Height || uFullScreen != m_FullScreen) m_bSizeChanged = 1;
  m_Width = iWidth;
  m_Height = iHeight;
  m_FullScreen = uFullScreen;
}

bool PostProcessor::Update(float fTime) {
  if (!m_bEnabled) return true;
  m_Time = fTime;
  m_FrameTime = fTime - m_LastTime;
  ReleaseInstances(false);
  SetUpInstances();
  if (m_bSizeChanged) {
    const float afRes[4] = {static_cast<float>(m_Width), static_cast<float>(m_Height), 0.0f, 0.0f};
    if (m_pBlurVRes && m_pBlurHRes) {
      m_pBlurVRes->SetValue(afRes);
      m_pBlurHRes->SetValue(afRes);
      if (m_pBloomBlurVRes && m_pBloomBlurHRes) {
        m_pBloomBlurVRes->SetValue(afRes);
        m_pBloomBlurHRes->SetValue(afRes);
      }
      m_bSizeChanged = 0;
    }
  }
  if (m_pBlurVSize && m_pBlurHSize && m_bBlurSizeDirty) {
    m_bBlurSizeDirty = 0;
    m_pBlurVSize->SetValue(m_BlurSize);
    m_pBlurHSize->SetValue(m_BlurSize);
  }
  UpdateEffects();
  m_LastTime = fTime;
  return true;
}

void PostProcessor::SetUpInstances() {
  if (!m_bEnabled || !m_bSetUpPending) return;
  m_bSetUpPending = 0;
  if (XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager()) {
    if (const XDisplaySettings* pSettings = pRender->GetCurrentSettings())
      SetScreenSize(pSettings->iWidth, pSettings->iHeight, pSettings->bFullscreen);
  }
  // The shapes' instances and cameras come with the drawn game.
  SetPassEnabled("Pass_PP_BlurV", m_bBlurEnabled != 0);
  SetPassEnabled("Pass_PP_BlurH", m_bBlurEnabled != 0);
  // The application has no bloom setting of its own yet: bloom starts off.
  if (GameApp::GetInstance() == nullptr) QEB_ASSERT(!"pGameApp");
  EnableBloom(false);
}

void PostProcessor::ReleaseInstances(bool bForce) {
  if (!bForce && !(m_bEnabled && m_bTeardownPending)) return;
  m_bTeardownPending = 0;
  m_pBlurVSize = m_pBlurHSize = QebPtr<XUniformFloat>();
  m_pBlurVRes = m_pBlurHRes = m_pEffectMode = QebPtr<XUniformVector4f>();
  m_bBlurSizeDirty = 1;
  m_FullScreen = -1;
  m_bSizeChanged = 1;
  m_bSetUpPending = 1;
}

bool PostProcessor::EnableBloom(bool bOn) {
  if (m_bBloomStateKnown && (bOn ? 1 : 0) == m_bBloomEnabled) return bOn;
  m_bBloomStateKnown = 1;
  // Without a scene script (no display) there is nothing to switch and
  // nothing to report: the state is kept for when the passes exist.
  const bool bHaveScript = QebGetOpenGLRenderManager() != nullptr &&
                           QebGetOpenGLRenderManager()->GetSceneScript() != nullptr;
  if (bHaveScript) {
    static const char* const kPasses[] = {"EffectsPass", "BloomLumPass", "BloomBlurV", "BloomBlurH",
                                          "BloomCompositePass"};
    static const char* const kMissing[] = {"Missing Effects Pass EffectsPass", "Missing Bloom Pass BloomLumPass",
                                           "Missing Bloom Pass pBloomBlurVPass", "Missing Bloom Pass pBloomBlurHPass",
                                           "Missing Bloom Pass pCombinePass"};
    bool bAll = true;
    for (int i = 0; i < 5; ++i) {
      if (FindPass(kPasses[i]) == nullptr) {
        QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, kMissing[i]);
        bAll = false;
      }
    }
    if (!bAll) return bOn;
    for (int i = 1; i < 5; ++i) SetPassEnabled(kPasses[i], bOn);
  }
  ++m_uBloomSwitches;
  m_bBloomEnabled = bOn ? 1 : 0;
  return bOn;
}

void PostProcessor::EnableBlur(bool bOn, bool bForce) {
  if (!bForce && (bOn ? 1 : 0) == m_bBlurEnabled) return;
  m_bBlurEnabled = bOn ? 1 : 0;
  SetPassEnabled("Pass_PP_BlurV", bOn);
  SetPassEnabled("Pass_PP_BlurH", bOn);
}

void PostProcessor::SetBlurSize(float fSize) {
  m_BlurSize = fSize;
  m_bBlurSizeDirty = 1;
}

void PostProcessor::SetBloomParameters(float fBlurSize, float fMultiplier, float fThreshold) {
  m_Bloom.SetParameters(fBlurSize, fMultiplier, fThreshold);
  m_Bloom.ResetRamp();
  m_Bloom.MarkChanged();
}

// ---------------------------------------------------------------------------
// Effect records.

void PostProcessor::LoadExplosionEffects(const QebScript::Datum* pDatum) {
  if (pDatum == nullptr) return;
  uint32_t uCount = 0;
  QebScript::ToNumber(pDatum, "NumOfEffects", uCount);
  LoadEffectList(pDatum, "ExplosionEffect", uCount);
}

namespace PostProcessorDetail {

// Loads children prefix1, prefix2, ... into the records until the count or
// the first gap.
void LoadNumbered(const QebScript::Datum* pDatum, const char* pszName, uint32_t uCount, PostEffectDesc* pRecords) {
  if (pDatum == nullptr || pszName == nullptr) return;
  uCount = std::min(uCount, PostProcessor::kMaxLoadedEffects);
  for (uint32_t i = 0; i < uCount; ++i) {
    const std::string strChild = std::string(pszName) + std::to_string(i + 1);
    const QebScript::Datum* pChild = pDatum->FindChild(strChild.c_str());
    if (pChild == nullptr) break;
    pRecords[i] = PostEffectDesc(pChild);
  }
}

}  // namespace PostProcessorDetail

void PostProcessor::LoadEffectList(const QebScript::Datum* pDatum, const char* pszName, uint32_t uCount) {
  PostProcessorDetail::LoadNumbered(pDatum, pszName, uCount, m_aSlots);
}

void PostProcessor::LoadEffectRecords(const QebScript::Datum* pDatum, const char* pszName,
                                      PostEffectDesc* pRecords) {
  if (pRecords == nullptr) return;
  uint32_t uCount = kMaxLoadedEffects;
  if (pDatum != nullptr && pszName != nullptr && std::string(pszName) == "ExplosionEffect") {
    uCount = 0;
    QebScript::ToNumber(pDatum, "NumOfEffects", uCount);
  }
  for (uint32_t i = 0; i < kMaxLoadedEffects; ++i) pRecords[i].Reset();
  PostProcessorDetail::LoadNumbered(pDatum, pszName, uCount, pRecords);
}

void PostProcessor::UpdateEffects() {
  for (PostEffectDesc& slot : m_aSlots) {
    if (!slot.GetPending()) continue;
    if (slot.GetPlaysParallel()) {
      slot.Start();
      slot.Reset();
      continue;
    }
    const PP_Effect* const apBusy[] = {&m_Bloom, &m_Vivid, &m_Sepia, &m_Invert, &m_Tint};
    bool bBusy = false;
    for (const PP_Effect* pEffect : apBusy)
      if (pEffect->GetActive() && pEffect->GetValue() > PP_Effect::kArrived) bBusy = true;
    if (bBusy) continue;
    slot.Start();
    slot.Reset();
    break;
  }
  m_Bloom.Update(m_FrameTime);
  m_Vivid.Update(m_FrameTime);
  m_Sepia.Update(m_FrameTime);
  m_Invert.Update(m_FrameTime);
  m_Tint.Update(m_FrameTime);
  m_Vignette.Update(m_FrameTime);
  const float afMode[4] = {m_Sepia.GetValue(), m_Tint.GetValue(), m_Invert.GetValue(), m_Vivid.GetValue()};
  if (!std::equal(afMode, afMode + 4, m_afEffectModeCache)) {
    std::copy(afMode, afMode + 4, m_afEffectModeCache);
    ++m_uEffectModeWrites;
    if (m_pEffectMode) m_pEffectMode->SetValue(afMode);
  }
}

// ---------------------------------------------------------------------------
// Direct effect operations.

namespace PostProcessorDetail {
const float kSepiaColour[4] = {1.0f, 0.7f, 0.4f, 0.0f};
const float kGreyColour[4] = {1.0f, 1.0f, 1.0f, 0.0f};
}  // namespace PostProcessorDetail

void PostProcessor::FlashBloom(float fIn, float fSustain, float fOut, float fIntensity, float fBlurSize,
                               float fMultiplier, float fThreshold) {
  m_Bloom.SetMax(fBlurSize, fMultiplier, fThreshold);
  m_Bloom.StartFlash(fIn, fSustain, fOut, fIntensity);
}

void PostProcessor::FlashVivid(float fIn, float fSustain, float fOut, float fIntensity) {
  m_Vivid.StartFlash(fIn, fSustain, fOut, fIntensity);
}

void PostProcessor::FlashSepia(float fIn, float fSustain, float fOut, float fIntensity, const float* pColour) {
  m_Sepia.SetColour(pColour != nullptr ? pColour : PostProcessorDetail::kSepiaColour);
  m_Sepia.StartFlash(fIn, fSustain, fOut, fIntensity);
}

void PostProcessor::FlashGreyScale(float fIn, float fSustain, float fOut, float fIntensity) {
  m_Sepia.SetColour(PostProcessorDetail::kGreyColour);
  m_Sepia.StartFlash(fIn, fSustain, fOut, fIntensity);
}

void PostProcessor::FlashInvert(float fIn, float fSustain, float fOut, float fIntensity) {
  m_Invert.StartFlash(fIn, fSustain, fOut, fIntensity);
}

void PostProcessor::FlashTint(const float afColour[4], float fIn, float fSustain, float fOut, float fIntensity) {
  std::copy(afColour, afColour + 4, m_Tint.m_afColourB);
  m_Tint.m_MaxAmount = fIntensity;
  m_Tint.StartFlash(fIn, fSustain, fOut, fIntensity, fIntensity);
}

void PostProcessor::FlashVignette(float fIn, float fSustain, float fOut, float fIntensity) {
  m_Vignette.m_MaxAlpha = fIntensity;
  m_Vignette.StartFlash(fIn, fSustain, fOut, fIntensity);
}

void PostProcessor::HoldVivid(float fIn, float fLevel) { m_Vivid.StartHold(fIn, fLevel); }

void PostProcessor::HoldSepia(float fIn, float fLevel, const float* pColour) {
  m_Sepia.SetColour(pColour != nullptr ? pColour : PostProcessorDetail::kSepiaColour);
  m_Sepia.StartHold(fIn, fLevel);
  m_Sepia.SetActive(false);
}

void PostProcessor::HoldGreyScale(float fIn, float fLevel) {
  m_Sepia.SetColour(PostProcessorDetail::kGreyColour);
  m_Sepia.StartHold(fIn, fLevel);
  m_Sepia.SetActive(false);
}

void PostProcessor::HoldInvert(float fIn, float fLevel) {
  m_Invert.StartHold(fIn, fLevel);
  m_Invert.SetOutRate(fIn);
  m_Invert.SetActive(false);
}

void PostProcessor::HoldTint(const float afColour[4], float fIn, float fLevel) {
  m_Tint.SetActive(false);
  m_Tint.StartHold(fIn, fLevel);
  m_Tint.SetOutRate(fIn);
  std::copy(afColour, afColour + 4, m_Tint.m_afColourB);
  m_Tint.m_MaxAmount = fLevel;
}

void PostProcessor::HoldVignette(float fIn, float fLevel) {
  m_Vignette.StartHold(fIn, fLevel);
  m_Vignette.m_MaxAlpha = fLevel;
}

namespace PostProcessorDetail {
void Release(PP_Effect& effect, float fRate, bool bStopFlash) {
  effect.SetInRate(fRate);
  effect.SetOutRate(fRate);
  effect.SetTarget(0.0f);
  if (bStopFlash) effect.SetActive(false);
}
}  // namespace PostProcessorDetail

void PostProcessor::ReleaseVivid(float fRate) { PostProcessorDetail::Release(m_Vivid, fRate, false); }
void PostProcessor::ReleaseVignette(float fRate) { PostProcessorDetail::Release(m_Vignette, fRate, false); }
void PostProcessor::ReleaseSepia(float fRate) { PostProcessorDetail::Release(m_Sepia, fRate, true); }
void PostProcessor::ReleaseInvert(float fRate) { PostProcessorDetail::Release(m_Invert, fRate, true); }
void PostProcessor::ReleaseTint(float fRate) { PostProcessorDetail::Release(m_Tint, fRate, true); }

void PostProcessor::SetTint(const float afColour[4], float fAmount) {
  std::copy(afColour, afColour + 4, m_Tint.m_afColourA);
  std::copy(afColour, afColour + 4, m_Tint.m_afColourB);
  m_Tint.m_MinAmount = m_Tint.m_MaxAmount = fAmount;
  m_Tint.MarkChanged();
}

void PostProcessor::SetVignette(float fAlpha) {
  m_Vignette.m_MinAlpha = m_Vignette.m_MaxAlpha = fAlpha;
  m_Vignette.MarkChanged();
}
