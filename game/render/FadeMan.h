// Screen and volume fades: the whole screen between two colours (a
// full-screen "Fade" shape on a scene layer the caller names, the game uses
// "PostProcessA:PPL_Fade") and, optionally, the master volume between two
// levels. A Start fills the pending fade; the next graphical update finishes
// the running fade at its end values and starts the pending one.
//
// An engine service made with the game's services; graphical updates only.
// The fade shape is built by the geometry callback "CreateFadeGeometry" of
// the custom resource "Fade": a full-screen quad whose colour is the
// "FadeColour" uniform, blended over the picture by its alpha. Until the
// instance and its uniform exist (no display), the colour and volume still
// run to the end and only the drawing is skipped. Main thread only.
#pragma once

#include <cstdint>

#include "qeb/xapp/Service.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebPtr.h"

class IXUnknown;
class XCustomInstance;
class XGroup;
class XUniformVector4f;

inline constexpr GUID CLSID_FadeMan = {0x8574FA79, 0xF07C, 0x4065, {0x80, 0xF1, 0xCF, 0x3F, 0xF2, 0xC3, 0x79, 0x44}};

struct FadeDesc {
  static constexpr uint32_t kColour = 1;
  static constexpr uint32_t kVolume = 2;

  float startColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float endColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float startVolume = 0.0f;
  float endVolume = 0.0f;
  float startTime = 0.0f;  // engine seconds when requested
  float duration = 0.0f;
  const char* layerName = nullptr;  // not owned
  uint32_t flags = 0;
};

class FadeMan : public Service {
  QEB_DECLARE_CLASS_RECORD(FadeMan, XServiceClass)

 public:
  using Clock = float (*)();

  FadeMan();
  ~FadeMan() override;

  static FadeMan* GetInstance() { return c_pTheInstance; }
  // The engine timer unless replaced (tests step time by hand); null
  // restores the engine timer.
  static void SetClock(Clock pfnClock);

  void StartFade(const float afStart[4], const float afEnd[4], float fDuration, const char* pszLayer);
  void StartFadeWithVolume(const float afStart[4], const float afEnd[4], float fStartVolume, float fEndVolume,
                           float fDuration, const char* pszLayer);
  void StartVolumeFade(float fStartVolume, float fEndVolume, float fDuration);
  // The half-second fade to black on the fade layer that the flow starts
  // when a round restarts and when play is left.
  static constexpr float kFadeOutSeconds = 0.5f;
  static constexpr const char* kFadeLayer = "PostProcessA:PPL_Fade";
  void FadeOut();
  void FinishCurrentFade();
  // Drops a requested fade that has not started.
  void CancelPendingFade() { m_Pending.flags = 0; }
  void RequestClearColour() { m_bClearColourRequest = 1; }
  bool IsClearColourRequested() const { return m_bClearColourRequest != 0; }
  void RequestVisibility(bool bHidden);
  void ApplyVisibility();
  void ClearColour();
  bool IsIdle() const { return m_Current.flags == 0 && m_Pending.flags == 0; }
  bool IsColour(float r, float g, float b, float a) const;
  void ReleaseGraphics();

  // The geometry callback "CreateFadeGeometry": the fade shape below the
  // custom instance's root (E_FAIL without a fade manager or a root).
  static HRESULT CreateFadeGeometry(IXUnknown* pTarget);
  // Appends the fade shape "FadeShape" to the root's children: the programs
  // "Root.Effects.FadeV.Vert" then "Root.Effects.FadeF.Frag"; no culling,
  // no depth test or write, no alpha test, blending by source alpha; a
  // full-screen quad; a new "FadeColour" uniform holding the current colour
  // takes the place of the one held before.
  HRESULT BuildFadeShape(XGroup* pRoot);
  XUniformVector4f* GetFadeColourUniform() const { return m_pFadeColour.Get(); }

  uint32_t GetUpdateFlags() override { return kWantsGraphicalUpdates; }
  float GraphicalUpdate(float fTime) override;
  HRESULT OnMessage(Message* pMsg) override;

  const float* GetColour() const { return m_afColour; }
  float GetProgress() const { return m_Progress; }
  const FadeDesc& GetCurrent() const { return m_Current; }
  const FadeDesc& GetPending() const { return m_Pending; }
  // The master volume the fades last wrote (-1 before any).
  float GetLastVolume() const { return m_LastVolume; }
  bool IsHidden() const { return m_bHidden != 0; }
  // The "Fade" instance on the current fade's layer (null without a
  // display, or when the layer is not in the scene).
  XCustomInstance* GetFadeInstance() const { return m_pFadeInstance.Get(); }

 private:
  static float Now();
  void WriteVolume(float fVolume);
  void WriteColour(const float afColour[4]);
  // Shows the instance unless hidden (nothing without one).
  void ShowInstance(bool bVisible);
  // The instance of "Fade" on the layer, where the scene has the layer.
  void MakeInstance(const char* pszLayer);

  static inline FadeMan* c_pTheInstance = nullptr;
  static inline Clock c_pfnClock = nullptr;

  float m_afColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_Progress = 0.0f;
  FadeDesc m_Current;
  FadeDesc m_Pending;
  uint8_t m_bClearColourRequest = 0;
  uint8_t m_bVisibilityRequest = 0;
  uint8_t m_bHidden = 0;
  float m_LastVolume = -1.0f;
  QebPtr<XCustomInstance> m_pFadeInstance;
  QebPtr<XUniformVector4f> m_pFadeColour;  // null until the fade shape is built
};
