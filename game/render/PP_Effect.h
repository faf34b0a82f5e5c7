// The post-processor's screen effects: one value ramped over time through
// an in phase, an optional sustain phase and an out phase, at rates given per
// 1/60 s of frame time. The subclasses push their shader values whenever the
// value moved (or a setting changed); the uniforms are optional and a missing
// one is simply not written, so the ramps run the same without a display.
//
// Presentation only: driven from the graphical pass, never read by logic.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebPtr.h"

class XUniformFloat;
class XUniformVector4f;

class PP_Effect {
 public:
  // A value closer than this to its target has arrived (one colour step).
  static constexpr float kArrived = 0.003921569f;

  PP_Effect();
  virtual ~PP_Effect();

  virtual void Update(float fFrameTime);
  virtual float GetStart() const { return m_Start; }
  virtual float GetValue() const { return m_Value; }
  virtual float GetSustainStart() const { return m_SustainStart; }
  virtual void MarkChanged() { m_bChanged = 1; }

  void ResetRamp();

  void SetValue(float f) { m_Value = f; }
  void SetSustainPos(float f) { m_SustainPos = f; }
  void SetTarget(float f) { m_Target = f; }
  void SetActive(bool b) { m_bActive = b ? 1 : 0; }
  void SetInRate(float f) { m_InRate = f; }
  void SetOutRate(float f) { m_OutRate = f; }
  void SetStart(float f) { m_Start = f; }
  void SetSustainStart(float f) { m_SustainStart = f; }
  void SetSustainEnd(float f) { m_SustainEnd = f; }
  void SetSustainRate(float f) { m_SustainRate = f; }
  void SetSustainPending(bool b) {
    m_bSustainPending = b ? 1 : 0;
    m_bInSustain = 0;
  }
  bool GetActive() const { return m_bActive != 0; }
  bool GetUpdated() const { return m_bUpdated != 0; }
  bool IsInSustain() const { return m_bInSustain != 0; }
  float GetTarget() const { return m_Target; }
  float GetSustainPos() const { return m_SustainPos; }
  float GetInRate() const { return m_InRate; }
  float GetOutRate() const { return m_OutRate; }

  // The flash pattern: 0 -> intensity at fIn, an optional sustain at
  // fSustain (the position covers 0 -> fSustainEnd), back to 0 at fOut.
  void StartFlash(float fIn, float fSustain, float fOut, float fIntensity, float fSustainEnd = 1.0f);
  // Ramps from 0 to a level at fIn and stays there.
  void StartHold(float fIn, float fLevel);

 protected:
  // True when the subclass should push its values (and clears the change).
  bool TakePush();

  uint8_t m_bChanged = 0;
  uint8_t m_bFirstUpdate = 1;
  uint8_t m_bActive = 0;
  uint8_t m_bSustainPending = 0;
  uint8_t m_bInSustain = 0;
  uint8_t m_bUpdated = 0;
  float m_InRate = 0.0f;
  float m_OutRate = 0.0f;
  float m_SustainRate = 0.0f;
  float m_SustainStart = 0.0f;
  float m_SustainPos = 0.0f;
  float m_SustainEnd = 0.0f;
  float m_Start = 0.0f;
  float m_Value = 0.0f;
  float m_Target = 0.0f;
};

class PP_Bloom : public PP_Effect {
 public:
  PP_Bloom();
  ~PP_Bloom() override;
  void Reset();
  void Update(float fFrameTime) override;
  // The bloom shapes hand their uniforms over when they are built.
  void SetBlurSizeUniforms(XUniformFloat* pVertical, XUniformFloat* pHorizontal);
  void SetLumUniforms(XUniformFloat* pThreshold, XUniformFloat* pMulti);
  // Both ends of the ramp.
  void SetParameters(float fBlurSize, float fMultiplier, float fThreshold);
  void SetMax(float fBlurSize, float fMultiplier, float fThreshold);

  float m_BlurMin = 3.0f, m_MultMin = 1.0f, m_ThreshMin = 0.95f;
  float m_BlurMax = 3.0f, m_MultMax = 1.0f, m_ThreshMax = 0.95f;
  QebPtr<XUniformFloat> m_pBlurV, m_pBlurH, m_pThreshold, m_pMulti;
};

class PP_Sepia : public PP_Effect {
 public:
  PP_Sepia();
  ~PP_Sepia() override;
  void Reset();
  void Update(float fFrameTime) override;
  void SetColour(const float afColour[4]);
  void SetUniform(XUniformVector4f* p);

  float m_afColour[4] = {1.0f, 0.7f, 0.4f, 1.0f};
  QebPtr<XUniformVector4f> m_pColour;
};

class PP_Tint : public PP_Effect {
 public:
  PP_Tint();
  ~PP_Tint() override;
  void Reset();
  void Update(float fFrameTime) override;
  // minAmount + (maxAmount - minAmount) x value.
  float GetValue() const override;
  void SetUniform(XUniformVector4f* p);

  float m_afColourA[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_afColourB[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_MinAmount = 0.0f;
  float m_MaxAmount = 1.0f;
  QebPtr<XUniformVector4f> m_pColour;
};

class PP_Vignette : public PP_Effect {
 public:
  PP_Vignette();
  ~PP_Vignette() override;
  void Reset();
  void Update(float fFrameTime) override;
  void SetUniform(XUniformFloat* p);
  // The alpha the shader gets: minAlpha + (maxAlpha - minAlpha) x value.
  float GetAlpha() const { return m_MinAlpha + (m_MaxAlpha - m_MinAlpha) * GetValue(); }

  float m_MinAlpha = 0.1f;
  float m_MaxAlpha = 0.1f;
  QebPtr<XUniformFloat> m_pAlpha;
};
