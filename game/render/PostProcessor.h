// The post-processor: the full-screen passes drawn over the game (screen
// blur, bloom, and the sepia / tint / invert / vivid / vignette effects
// shape), its six screen effects and five explosion-effect slots.
//
// One instance, made on first use. Once per graphical frame Update makes
// the eight full-screen shapes' instances on their scene-script layers when
// they are missing (each instance's geometry callback builds its shape and
// hands the processor its uniforms and textures), keeps the screen-size
// uniforms current, advances the effects and pushes their values to the
// shaders' uniforms. The scene script's passes are switched by name on the
// render manager's installed script. Without a display or a graphical
// resource manager no shape is made, the uniforms are absent and are simply
// not written: the effects, slots and switches run the same. Main thread
// only.
#pragma once

#include <cstdint>

#include "game/render/DeferredRenderer.h"
#include "game/render/PP_Effect.h"
#include "game/render/PostEffectDesc.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace QebScript {
class Datum;
}
class IXCamera;
class ScenePass;
class XCamera;
class XGroup;
class XNode;
class XPsProxyTexture;
class XPsTextureReference;

class PostProcessor {
 public:
  static constexpr uint32_t kMaxLoadedEffects = 5;

  PostProcessor();
  ~PostProcessor();
  PostProcessor(const PostProcessor&) = delete;
  PostProcessor& operator=(const PostProcessor&) = delete;

  static PostProcessor* GetInstance();
  static PostProcessor* PeekInstance() { return c_pTheInstance; }
  static void DestroyInstance();

  // Effects and slots to their defaults, switches unknown, disabled.
  void Reset();
  // The first call arms the set-up; returns true.
  bool Enable();
  bool IsEnabled() const { return m_bEnabled != 0; }
  // Per-frame update at the absolute time in seconds; nothing while
  // disabled. Returns true.
  bool Update(float fTime);
  void RequestRebuild() { m_bTeardownPending = 1; }
  void SetScreenSize(int32_t iWidth, int32_t iHeight, uint8_t uFullScreen);
  // The display size and full-screen byte the chain is built for (-1 until
  // known), and whether the next update rebuilds.
  int32_t GetScreenWidth() const { return m_Width; }
  int32_t GetScreenHeight() const { return m_Height; }
  int32_t GetScreenFullScreen() const { return m_FullScreen; }
  bool IsRebuildRequested() const { return m_bTeardownPending != 0; }

  // Switches the bloom passes; a repeat of the known state does nothing.
  // Returns the state given.
  bool EnableBloom(bool bOn);
  bool IsBloomEnabled() const { return m_bBloomEnabled != 0; }
  // Switches the screen-blur passes when the state changes or when forced.
  void EnableBlur(bool bOn, bool bForce);
  bool IsBlurEnabled() const { return m_bBlurEnabled != 0; }
  void SetBlurSize(float fSize);
  float GetBlurSize() const { return m_BlurSize; }
  void SetBloomParameters(float fBlurSize, float fMultiplier, float fThreshold);

  // The numbered records (prefix and 1 .. count, at most five, stopping at
  // the first gap) are loaded into the explosion slots.
  void LoadExplosionEffects(const QebScript::Datum* pDatum);
  void LoadEffectList(const QebScript::Datum* pDatum, const char* pszName, uint32_t uCount);
  // Loads into five caller-owned records (all reset first).
  void LoadEffectRecords(const QebScript::Datum* pDatum, const char* pszName, PostEffectDesc* pRecords);
  // Starts pending slots, advances the effects, packs "fEffectMode".
  void UpdateEffects();
  // True while the effects shape would draw its pass's own picture back
  // unchanged: bloom off (it reads the picture it draws into), every
  // component of "fEffectMode" 0 and the vignette's alpha 0. The shape is
  // then left out of the frame, and with it the copy of the picture it
  // would read.
  bool EffectsLeaveThePictureAsItIs() const;
  // The full-screen passes the combination can do in its own place (rules
  // of the render manager's): the effects pass, whose whole work is the
  // effects shape drawn over the world's picture, and, while that shape
  // reads the bloom's composite and every effect is at zero, the
  // composite's pass (the composite's program then applies the vignette
  // itself). Told that a pass was left
  // out, the combination draws with that pass's shape's program and inputs
  // instead of its own copy of the picture.
  static bool CombinationDrawsTheEffectsShape(void* pUser, const XNode* pItem);
  static void HearEffectsPassLeftOut(void* pUser, bool bLeftOut);
  static bool CombinationDrawsTheComposite(void* pUser, const XNode* pItem);
  static void HearCompositePassLeftOut(void* pUser, bool bLeftOut);
  // The two passes' rules as the processor registers them for itself.
  static XOpenGLRenderManager::PassCopyRule EffectsPassRule(PostProcessor* pPost);
  static XOpenGLRenderManager::PassCopyRule CompositePassRule(PostProcessor* pPost);
  // The shape whose program and inputs the combination draws with now:
  // its own, the effects shape's or the bloom composite's.
  uint32_t GetShapeTheCombinationDraws() const { return m_eCombinationDraws; }
  // Every component of "fEffectMode" 0: the effects' colour map is the
  // identity.
  bool EffectModeIsAtZero() const;
  // That, and the vignette's alpha 0: the effects shape changes nothing.
  bool EffectsAreAllAtZero() const;

  void FlashBloom(float fIn, float fSustain, float fOut, float fIntensity, float fBlurSize, float fMultiplier,
                  float fThreshold);
  void FlashVivid(float fIn, float fSustain, float fOut, float fIntensity);
  void FlashSepia(float fIn, float fSustain, float fOut, float fIntensity, const float* pColour);
  void FlashGreyScale(float fIn, float fSustain, float fOut, float fIntensity);
  void FlashInvert(float fIn, float fSustain, float fOut, float fIntensity);
  void FlashTint(const float afColour[4], float fIn, float fSustain, float fOut, float fIntensity);
  void FlashVignette(float fIn, float fSustain, float fOut, float fIntensity);
  void HoldVivid(float fIn, float fLevel);
  void HoldSepia(float fIn, float fLevel, const float* pColour);
  void HoldGreyScale(float fIn, float fLevel);
  void HoldInvert(float fIn, float fLevel);
  void HoldTint(const float afColour[4], float fIn, float fLevel);
  void HoldVignette(float fIn, float fLevel);
  void ReleaseVivid(float fRate);
  void ReleaseVignette(float fRate);
  // The pause menu's vignette: faded in to a level and held, then out.
  void FadeInVignette(float fIn, float fLevel) { HoldVignette(fIn, fLevel); }
  void FadeOutVignette(float fRate) { ReleaseVignette(fRate); }
  void ReleaseSepia(float fRate);
  void ReleaseInvert(float fRate);
  void ReleaseTint(float fRate);
  void SetTint(const float afColour[4], float fAmount);
  void SetVignette(float fAlpha);
  float GetVignette() const { return m_Vignette.m_MinAlpha; }

  PP_Bloom& GetBloom() { return m_Bloom; }
  PP_Effect& GetVivid() { return m_Vivid; }
  PP_Sepia& GetSepia() { return m_Sepia; }
  PP_Effect& GetInvert() { return m_Invert; }
  PP_Tint& GetTint() { return m_Tint; }
  PP_Vignette& GetVignetteEffect() { return m_Vignette; }
  const PostEffectDesc& GetSlot(uint32_t u) const { return m_aSlots[u < kMaxLoadedEffects ? u : 0]; }
  const float* GetEffectMode() const { return m_afEffectModeCache; }
  uint32_t GetEffectModeWrites() const { return m_uEffectModeWrites; }
  uint32_t GetBloomSwitches() const { return m_uBloomSwitches; }
  float GetFrameTime() const { return m_FrameTime; }

  // The eight geometry callbacks, by the names the shell registers them
  // under; null for another name.
  static XResourceCallback FindGeometryCallback(const char* pszName);
  // Each is handed the custom instance being built and builds its shape
  // below the instance's root group, with its uniforms and textures; 0, or
  // E_FAIL for anything but a custom instance.
  static HRESULT CreatePostProcessGeometry(IXUnknown* pInstance);
  static HRESULT CreatePPBlurHGeometry(IXUnknown* pInstance);
  static HRESULT CreatePPBlurVGeometry(IXUnknown* pInstance);
  static HRESULT CreatePPSepiaGeometry(IXUnknown* pInstance);
  static HRESULT CreateBloomLumGeometry(IXUnknown* pInstance);
  static HRESULT CreateBloomCombineGeometry(IXUnknown* pInstance);
  static HRESULT CreateBloomBlurV(IXUnknown* pInstance);
  static HRESULT CreateBloomBlurH(IXUnknown* pInstance);

  // The shapes, in the order they are made.
  enum Shape : uint32_t {
    kShape_Combine,
    kShape_BloomLum,
    kShape_BloomCombine,
    kShape_BloomBlurV,
    kShape_BloomBlurH,
    kShape_Effects,
    kShape_BlurV,
    kShape_BlurH,
    kShapeCount
  };
  const FullScreenShapeSet& GetShape(Shape eShape) const { return *ShapeSet(eShape); }
  IXCamera* GetGameCamera() const { return m_pGameCamera; }
  XCamera* GetGuiCamera() const { return m_pGuiCamera; }
  XPsProxyTexture* GetEffectsTexture() const { return m_pEffectsTexture; }
  XPsProxyTexture* GetFinalTexture() const { return m_pFinalTexture; }
  XUniformFloat* GetBlurSizeUniform(bool bVertical) const { return bVertical ? m_pBlurVSize : m_pBlurHSize; }
  XUniformVector4f* GetScreenResUniform(bool bVertical) const { return bVertical ? m_pBlurVRes : m_pBlurHRes; }
  XUniformVector4f* GetEffectModeUniform() const { return m_pEffectMode; }

 private:
  struct ShapeInfo;
  static const ShapeInfo& InfoOf(Shape eShape);
  FullScreenShapeSet* ShapeSet(Shape eShape) const;
  HRESULT BuildShape(Shape eShape, IXUnknown* pTarget);
  void BuildShapeInto(Shape eShape, XGroup* pRoot);
  void ReleaseOwnGroup(Shape eShape);
  void ShowEffectsShapeWhenItChangesThePicture();
  void ShowScreenCopyBlurredWhileTheBlurDraws();
  // The combination's shape takes the program, inputs and quad of the
  // shape whose pass was left out (or its own again).
  void ChooseTheCombinationsShader();
  void ShowTheVignetteInTheComposite(bool bOn);
  void RegisterPassRules();
  void MakeInstance(Shape eShape);
  void SetUpCameras();
  void ReleaseRebuiltShapes();
  void SetUpInstances();
  void ReleaseInstances(bool bForce);
  void ReleaseBindings();
  static ScenePass* FindPass(const char* pszName);
  static void SetPassEnabled(const char* pszName, bool bOn);

  static inline PostProcessor* c_pTheInstance = nullptr;

  uint8_t m_bEnabled = 0;
  uint8_t m_bSetUpPending = 1;
  uint8_t m_bTeardownPending = 1;
  int32_t m_Width = -1;
  int32_t m_Height = -1;
  uint8_t m_bSizeChanged = 1;
  int32_t m_FullScreen = -1;
  uint8_t m_bBlurEnabled = 0;
  float m_BlurSize = 1.2f;
  uint8_t m_bBlurSizeDirty = 1;
  float m_afEffectModeCache[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint32_t m_uEffectModeWrites = 0;
  uint8_t m_bBloomEnabled = 0;
  uint8_t m_bBloomStateKnown = 0;
  uint32_t m_uBloomSwitches = 0;
  // The frame's passes left out for the combination to do, as last told.
  bool m_bEffectsPassLeftOut = false;
  bool m_bCompositePassLeftOut = false;
  uint32_t m_eCombinationDraws = 0;  // a Shape
  PP_Bloom m_Bloom;
  PP_Effect m_Vivid;
  PP_Sepia m_Sepia;
  PP_Effect m_Invert;
  PP_Tint m_Tint;
  PP_Vignette m_Vignette;
  PostEffectDesc m_aSlots[kMaxLoadedEffects];
  float m_LastTime = 0.0f;
  float m_Time = 0.0f;
  float m_FrameTime = 0.0f;
  // The shapes and their shader bindings; null until their callbacks build
  // them. The four bloom shapes and their bindings stay until the processor
  // goes; the others are built again after a rebuild.
  mutable FullScreenShapeSet m_aShapes[kShapeCount];
  // Without the graphical resource manager's shape resources (a world drawn
  // on its own, as tests draw it) each shape stands in a group of the
  // processor's own in its layer's group of the drawing script.
  QebPtr<XGroup> m_apOwnGroups[kShapeCount];
  QebPtr<XGroup> m_apOwnLayerGroups[kShapeCount];
  IXCamera* m_pGameCamera = nullptr;  // not owned
  QebPtr<XCamera> m_pGuiCamera;
  QebPtr<XPsProxyTexture> m_pFinalTexture, m_pBlurTexture, m_pEffectsTexture;
  QebPtr<XPsProxyTexture> m_pBloomLumTexture, m_pCombineScreenTexture, m_pCombineBloomTexture;
  QebPtr<XPsProxyTexture> m_pBloomBlurVTexture, m_pBloomBlurHTexture;
  QebPtr<XUniformFloat> m_pBlurVSize, m_pBlurHSize, m_pVignetteAlpha, m_pLumThreshold, m_pLumMulti;
  QebPtr<XUniformFloat> m_pBloomBlurVSize, m_pBloomBlurHSize;
  QebPtr<XUniformVector4f> m_pBlurVRes, m_pBlurHRes, m_pBloomBlurVRes, m_pBloomBlurHRes, m_pEffectMode;
  QebPtr<XUniformVector4f> m_pSepiaColour, m_pTintColour;
  // The composite's own copy of the vignette's weight (see
  // ShowTheVignetteInTheComposite).
  QebPtr<XUniformFloat> m_pCompositeVignetteAlpha;
};
