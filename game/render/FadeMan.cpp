/*
 * Interpolates a screen colour and a volume level over time and pushes the results into a shader
 * uniform, an instance's visibility and the sound manager. Requests write only m_Pending;
 * GraphicalUpdate copies it to m_Current and advances it, so requests made between two updates
 * share one slot. The drawing side arrives separately: MakeInstance creates the "Fade" instance,
 * and BuildFadeShape, reached through the static callback, leaves the uniform in m_pFadeColour.
 * Writes to either are guarded against null, so the arithmetic does not depend on them.
 */
#include "game/render/FadeMan.h"

#include <algorithm>
#include <cmath>

#include "game/app/GameApp.h"
#include "game/audio/SoundResourceMan.h"
#include "game/render/ShaderUniform.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/IXApplication.h"
#include "qeb/qebhelp/CRm.h"
#include "qeb/xapp/Message.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XUniform.h"

static const QebClassInfo s_FadeManInfo = {"FadeMan", 0, sizeof(FadeMan), &CLSID_FadeMan, &g_GameUnit, 0, 0, 0,
                                           nullptr, nullptr};
XServiceClass FadeMan::c_class(&s_FadeManInfo, &Service::c_class, &QebCreateTracked<FadeMan>, kCategoryService,
                               nullptr);

FadeMan::FadeMan() {
  QEB_ASSERT(c_pTheInstance == 0);
  c_pTheInstance = this;
}

// Clears the slot only while it still names this object, so destroying one instance cannot
// unregister another.
FadeMan::~FadeMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void FadeMan::SetClock(Clock pfnClock) { c_pfnClock = pfnClock; }

float FadeMan::Now() { return c_pfnClock != nullptr ? c_pfnClock() : QebGetTimeSeconds(); }

// The colour flag is added, so a volume fade still pending survives but takes this duration and
// start time. The clock is read here, not at the first update: a 0.5 s fade picked up 0.1 s later
// begins at progress 0.2. Only the layer's pointer is kept, so the string must outlive the fade.
void FadeMan::StartFade(const float afStart[4], const float afEnd[4], float fDuration, const char* pszLayer) {
  std::copy(afStart, afStart + 4, m_Pending.startColour);
  std::copy(afEnd, afEnd + 4, m_Pending.endColour);
  m_Pending.duration = fDuration;
  m_Pending.layerName = pszLayer;
  m_Pending.startTime = Now();
  m_Pending.flags |= FadeDesc::kColour;
}

// Overwrites every field of the pending fade, so nothing of an earlier request that has not
// started is left. Both volumes must lie in 0 to 1.
void FadeMan::StartFadeWithVolume(const float afStart[4], const float afEnd[4], float fStartVolume, float fEndVolume,
                                  float fDuration, const char* pszLayer) {
  StartFade(afStart, afEnd, fDuration, pszLayer);
  m_Pending.flags = 0;
  const float rStartVol = fStartVolume, rVolEnd = fEndVolume;
  QEB_ASSERT((rStartVol >= 0.0f) && (rStartVol <= 1.0f) && (rVolEnd >= 0.0f) && (rVolEnd <= 1.0f));
  m_Pending.startVolume = fStartVolume;
  m_Pending.endVolume = fEndVolume;
  m_Pending.startTime = Now();
  m_Pending.flags = FadeDesc::kColour | FadeDesc::kVolume;
  m_Pending.duration = fDuration;
}

// Leaves the pending colours and layer name alone. A colour fade requested before the same update
// therefore runs together with this one, over the duration given here.
void FadeMan::StartVolumeFade(float fStartVolume, float fEndVolume, float fDuration) {
  const float rStartVol = fStartVolume, rVolEnd = fEndVolume;
  QEB_ASSERT((rStartVol >= 0.0f) && (rStartVol <= 1.0f) && (rVolEnd >= 0.0f) && (rVolEnd <= 1.0f));
  m_Pending.startVolume = fStartVolume;
  m_Pending.endVolume = fEndVolume;
  m_Pending.startTime = Now();
  m_Pending.duration = fDuration;
  m_Pending.flags |= FadeDesc::kVolume;
}

// Only alpha moves, since both ends are black: after 0.25 s it is 0.5 and the picture is half
// darkened.
void FadeMan::FadeOut() {
  static const float kClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  StartFade(kClear, kBlack, kFadeOutSeconds, kFadeLayer);
}

void FadeMan::WriteColour(const float afColour[4]) {
  if (m_pFadeColour) m_pFadeColour->SetValue(afColour);
}

// The level is recorded even when there is no sound manager to receive it.
void FadeMan::WriteVolume(float fVolume) {
  m_LastVolume = fVolume;
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) pSound->SetVolumes(-1.0f, -1.0f, -1.0f, fVolume);
}

// Jumps to the end values however far the fade had run. A colour fade ended here is hidden
// whatever its end alpha; GraphicalUpdate shows the instance again when it starts the next one.
// The flags are cleared last because both tests read them, and a second call then does nothing.
void FadeMan::FinishCurrentFade() {
  if (m_Current.flags & FadeDesc::kColour) {
    std::copy(m_Current.endColour, m_Current.endColour + 4, m_afColour);
    WriteColour(m_Current.endColour);
    m_bHidden = 1;
    ShowInstance(false);
  }
  if (m_Current.flags & FadeDesc::kVolume) WriteVolume(m_Current.endVolume);
  m_Current.flags = 0;
}

// Takes "hidden", the opposite sense of ShowInstance. The flag changes at once but the instance
// only at the next update, so the last of several requests wins, and a fade starting in that
// update overrides it.
void FadeMan::RequestVisibility(bool bHidden) {
  m_bVisibilityRequest = 1;
  m_bHidden = bHidden ? 1 : 0;
}

void FadeMan::ApplyVisibility() { ShowInstance(m_bHidden == 0); }

void FadeMan::ShowInstance(bool bVisible) {
  if (m_pFadeInstance) m_pFadeInstance->SetVisible(bVisible);
}

// The old instance goes first, so each early return leaves none rather than one on the previous
// layer.
void FadeMan::MakeInstance(const char* pszLayer) {
  m_pFadeInstance.Release();
  // Only where the resources run with a scene: without a display the fade
  // runs undrawn.
  XGraphicalResourceManager* pResources = XGraphicalResourceManager::c_pTheInstance;
  if (pszLayer == nullptr || pResources == nullptr || !pResources->IsInitialised() ||
      pResources->GetSceneScript() == nullptr || pResources->FindDescriptor("Fade") == nullptr)
    return;
  // A layer the scene lacks is named once; the fade then runs undrawn.
  if (pResources->GetSceneScript()->FindLayer(pszLayer) == nullptr) {
    static bool s_bNamed = false;
    if (!s_bNamed) {
      s_bNamed = true;
      GameApp::Log(20, "FadeMan", "FadeMan: the scene has no layer %s: the fade is not drawn", pszLayer);
    }
    return;
  }
  Rm::CreateInstance<XCustomInstance>("Fade", m_pFadeInstance, pszLayer, true);
}

// Writes the uniform only. m_afColour keeps the last fade colour, which IsColour and a newly built
// shape still use, and a running colour fade writes over the clear in the same update.
void FadeMan::ClearColour() {
  static const float kClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  WriteColour(kClear);
}

// Each channel may differ by 0.01: 0.995 matches 1.0, 0.98 does not. The negated comparison makes
// a NaN channel count as different.
bool FadeMan::IsColour(float r, float g, float b, float a) const {
  const float afWanted[4] = {r, g, b, a};
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(afWanted[i] - m_afColour[i]) <= 0.01f)) return false;
  return true;
}

void FadeMan::ReleaseGraphics() {
  m_pFadeInstance.Release();
  m_pFadeColour = QebPtr<XUniformVector4f>();
}

HRESULT FadeMan::CreateFadeGeometry(IXUnknown* pTarget) {
  XCustomInstance* pInstance = XCustomInstance::FromCallbackTarget(pTarget);
  XGroup* pRoot = pInstance != nullptr ? pInstance->GetRootNode() : nullptr;
  FadeMan* pFade = GetInstance();
  if (pFade == nullptr || pRoot == nullptr) return E_FAIL;
  return pFade->BuildFadeShape(pRoot);
}

// The root and m_pFadeColour are touched only after every object exists, so a failed build leaves
// both as they were.
HRESULT FadeMan::BuildFadeShape(XGroup* pRoot) {
  if (pRoot == nullptr) return E_FAIL;
  // 1. The programs, vertex first, in a prototype of a new shader instance.
  QebPtr<XPsShaderInstance> pShader;
  pShader.Attach(QebNewProgramPairShader("Root.Effects.FadeV.Vert", "Root.Effects.FadeF.Frag"));
  if (!pShader) return E_FAIL;
  pShader->m_Name = "Fade";
  // Drawn in the scene script's transparent passes, over the picture.
  pShader->m_Flags = (pShader->m_Flags & ~6u) | 2u;
  // 2. The render states, each enabled and changed.
  QebPtr<XCullFace> pCull;
  QebPtr<XDepthTest> pDepthTest;
  QebPtr<XZBufferWriteEnable> pDepthWrite;
  QebPtr<XAlphaTest> pAlphaTest;
  QebPtr<XBlendModeGL> pBlend;
  pCull.Attach(XSNewContainer<XCullFace>());
  pDepthTest.Attach(XSNewContainer<XDepthTest>());
  pDepthWrite.Attach(XSNewContainer<XZBufferWriteEnable>());
  pAlphaTest.Attach(XSNewContainer<XAlphaTest>());
  pBlend.Attach(XSNewContainer<XBlendModeGL>());
  if (!pCull || !pDepthTest || !pDepthWrite || !pAlphaTest || !pBlend) return E_FAIL;
  pCull->SetCullMode(kCullModeOff);
  pDepthTest->SetCompareFunction(kCompareFunctionAlways);
  pDepthTest->SetEnable(false);
  pDepthWrite->SetEnable(false);
  pAlphaTest->SetEnable(false);
  // The result is source times alpha plus picture times one minus alpha: black at alpha 0.25
  // leaves 75% of the picture, and alpha 0 leaves it unchanged.
  pBlend->SetSourceFactor(kBlendFactorSrcAlpha);
  pBlend->SetDestFactor(kBlendFactorOneMinusSrcAlpha);
  for (XContainer* pState : {static_cast<XContainer*>(pCull.Get()), static_cast<XContainer*>(pDepthTest.Get()),
                             static_cast<XContainer*>(pDepthWrite.Get()), static_cast<XContainer*>(pAlphaTest.Get()),
                             static_cast<XContainer*>(pBlend.Get())}) {
    pState->SetChanged();
    XMFImpl::AppendInterface(pShader.Get(), QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes),
                             static_cast<IXSerializable*>(pState));
  }
  // 3. The shape: the shader instance over a full-screen quad.
  QebPtr<XPsShape> pShape;
  QebPtr<XFullScreenQuad> pQuad;
  pShape.Attach(XSNewContainer<XPsShape>());
  pQuad.Attach(XSNewContainer<XFullScreenQuad>());
  if (!pShape || !pQuad) return E_FAIL;
  // 4. "FadeColour", holding the current colour, in place of the old one.
  QebPtr<XUniformVector4f> pColour;
  AddShaderUniform(pShader.Get(), "FadeColour", pColour);
  if (!pColour) return E_FAIL;
  // Starting from the current colour lets a shape built in the middle of a fade match it before
  // the next WriteColour.
  pColour->SetValue(m_afColour);
  m_pFadeColour = pColour;
  pShape->m_Name = "FadeShape";
  pShape->m_pShader = pShader.Detach();  // the shape takes both references
  pShape->m_pGeometry = pQuad.Detach();
  XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pShape.Get()));
  return S_OK;
}

HRESULT FadeMan::OnMessage(Message* pMsg) {
  const HRESULT hr = Service::OnMessage(pMsg);
  if (pMsg != nullptr && pMsg->GetType() == kMsgTaskDeath) ReleaseGraphics();
  return hr;
}

// The order matters: clear and visibility requests first, then the start of a pending fade, then
// the advance, so a new fade has the last word on colour and visibility. The time argument is
// unused; progress comes from Now().
float FadeMan::GraphicalUpdate(float) {
  if (IXApplication* pApp = QebGetApplication(); pApp != nullptr && pApp->IsQuitRequested()) return kUpdateNever;
  if (m_bClearColourRequest) {
    ClearColour();
    m_bClearColourRequest = 0;
  }
  if (m_bVisibilityRequest) {
    ApplyVisibility();
    m_bVisibilityRequest = 0;
  }
  const float fNow = Now();
  if (m_Pending.flags != 0) {
    // The old fade must reach its end values before m_Current is overwritten, and the layer
    // comparison below also needs the old name. With the same pointer the instance is kept as it
    // is, even when it is null.
    FinishCurrentFade();
    // A fade on another layer (another name pointer) gets its own instance.
    if (m_Pending.layerName != m_Current.layerName) MakeInstance(m_Pending.layerName);
    m_Current = m_Pending;
    m_Pending.flags = 0;
    m_Progress = 0.0f;
    m_bHidden = 0;
    ShowInstance(true);
    WriteColour(m_Current.startColour);
    // Said with the logic tick it is drawn from: a picture of the fade is
    // timed by it.
    const TaskMan* pTaskMan = TaskMan::GetInstance();
    GameApp::Log(20, "FadeMan", "FadeMan: a fade to (%.2f, %.2f, %.2f, %.2f) over %.2f s starts on %s (%s) at tick %u",
                 m_Current.endColour[0], m_Current.endColour[1], m_Current.endColour[2], m_Current.endColour[3],
                 m_Current.duration, m_Current.layerName != nullptr ? m_Current.layerName : "no layer",
                 m_pFadeInstance ? "drawn" : "not drawn", pTaskMan != nullptr ? pTaskMan->GetLogicalFrame() : 0u);
  }
  if (m_Current.flags != 0) {
    // A zero (or negative, or NaN) length completes at once rather than
    // dividing into an undefined progress.
    float fProgress = 1.0f;
    // Half a second into a 2 s fade gives 0.25.
    if (m_Current.duration > 0.0f) fProgress = (fNow - m_Current.startTime) / m_Current.duration;
    // The negated test catches NaN as well as a start time later than now.
    if (!(fProgress >= 0.0f)) fProgress = 0.0f;
    m_Progress = std::min(fProgress, 1.0f);
    if (m_Current.flags & FadeDesc::kColour) {
      for (int i = 0; i < 4; ++i)
        m_afColour[i] = m_Current.startColour[i] + (m_Current.endColour[i] - m_Current.startColour[i]) * m_Progress;
      WriteColour(m_afColour);
    }
    if (m_Current.flags & FadeDesc::kVolume) {
      // The level moves by the progress itself, not by a share of the range, and stops at the
      // target. From 1 to 0 takes the whole duration; from 0.2 to 0.5 arrives at progress 0.3 and
      // then holds.
      const float fFrom = m_Current.startVolume, fTo = m_Current.endVolume;
      float fLevel = fFrom;
      if (fTo > fFrom) fLevel = std::min(fFrom + m_Progress, fTo);
      if (fTo < fFrom) fLevel = std::max(fFrom - m_Progress, fTo);
      WriteVolume(fLevel);
    }
    // Counts as done above 0.99, the last 5 ms of a half-second fade. The colour may stop just
    // short of its end, which for channels in 0 to 1 is within the tolerance of IsColour; the
    // volume is set exactly.
    if (1.0f - m_Progress < 0.01f) {
      // Only a fade that ends transparent hides the instance. One that ends in black stays visible
      // and keeps covering the picture.
      if ((m_Current.flags & FadeDesc::kColour) && m_afColour[3] < 0.01f) {
        m_bHidden = 1;
        ShowInstance(false);
      }
      if (m_Current.flags & FadeDesc::kVolume) WriteVolume(m_Current.endVolume);
      m_Current.flags = 0;
    }
  }
  return kUpdateNextFrame;
}
