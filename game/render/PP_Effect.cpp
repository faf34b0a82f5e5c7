/*
 * Moves a value towards a target step by step and turns it into shader parameters. A Start call
 * sets the rates and the target; each subclass Update then runs the base ramp, asks TakePush
 * whether there is anything to send, and writes its uniforms. Bloom, tint and vignette blend
 * between a minimum and a maximum by the value. A subclass Reset drops the bound uniforms along
 * with the ramp, so they have to be set again afterwards.
 */
#include "game/render/PP_Effect.h"

#include <algorithm>
#include <cmath>

#include "qeb/xs/XUniform.h"

PP_Effect::PP_Effect() { ResetRamp(); }

PP_Effect::~PP_Effect() = default;

// Setting m_bFirstUpdate lets the next Update through although value and target are both 0, so the
// resting values are pushed once.
void PP_Effect::ResetRamp() {
  m_bActive = m_bSustainPending = m_bInSustain = m_bUpdated = 0;
  m_InRate = m_OutRate = m_SustainRate = m_SustainStart = m_SustainPos = m_SustainEnd = 0.0f;
  m_Start = m_Value = m_Target = 0.0f;
  m_bFirstUpdate = 1;
}

void PP_Effect::Update(float fFrameTime) {
  m_bUpdated = 0;
  // A settled ramp stops here with m_bUpdated at 0, so TakePush answers false unless a change was
  // marked.
  if (m_Value == m_Target && m_bFirstUpdate == 0) return;
  m_bUpdated = 1;
  m_bFirstUpdate = 0;
  float fRate = m_InRate;
  if (m_Value > m_Target) fRate = m_OutRate;
  if (m_bInSustain) fRate = m_SustainRate;
  // Rates count per 1/60 s: a frame of 1/30 s at rate 0.05 moves 0.1.
  const float fStep = fFrameTime / 0.016666668f * fRate;
  // In sustain the value stands still and the position moves instead, up or down to its end; the
  // clamps stop a long frame from overshooting.
  if (m_bInSustain) {
    if (m_SustainEnd > m_SustainStart)
      m_SustainPos = std::max(m_SustainStart, std::min(m_SustainPos + fStep, m_SustainEnd));
    else
      m_SustainPos = std::max(m_SustainEnd, std::min(m_SustainStart, m_SustainPos - fStep));
    if (std::fabs(m_SustainPos - m_SustainEnd) < kArrived) m_bSustainPending = m_bInSustain = 0;
  } else if (m_Target > m_Start) {
    m_Value = std::max(m_Start, std::min(m_Value + fStep, m_Target));
  } else {
    // The direction comes from the target against the start, not the value.
    m_Value = std::max(m_Target, std::min(m_Start, m_Value - fStep));
  }
  if (std::fabs(m_Value - m_Target) < kArrived) {
    // An active flash turns round here: arriving at 1 makes the start 1 and the target 0, so the
    // value then falls at m_OutRate. With m_bActive clear the target stays and the value comes to
    // rest on it.
    if (m_bActive) {
      m_Value = m_Target;
      m_Start = m_Target;
      m_Target = 0.0f;
    }
    // Back at 0 the flash is over. At the peak a pending sustain begins; the target is already 0
    // by then, which keeps the early return from ending the sustain.
    if (m_Value == 0.0f)
      m_bActive = 0;
    else if (m_bSustainPending && !m_bInSustain)
      m_bInSustain = 1;
  }
}

// With rates 0.1, 0.05 and 0.1, intensity 1 and sustain end 1, this takes about 10 steps up, 20 at
// the peak and 10 down. A sustain rate of 0 skips the middle phase.
void PP_Effect::StartFlash(float fIn, float fSustain, float fOut, float fIntensity, float fSustainEnd) {
  m_InRate = fIn;
  m_OutRate = fOut;
  m_Target = fIntensity;
  m_Start = m_Value = 0.0f;
  m_bActive = 1;
  m_SustainRate = fSustain;
  m_SustainStart = m_SustainPos = 0.0f;
  if (fSustain != 0.0f) {
    m_bSustainPending = 1;
    m_bInSustain = 0;
    m_SustainEnd = fSustainEnd;
  } else {
    m_bSustainPending = m_bInSustain = 0;
    m_SustainEnd = 0.0f;
  }
}

void PP_Effect::StartHold(float fIn, float fLevel) {
  m_InRate = fIn;
  m_Start = m_Value = 0.0f;
  m_Target = fLevel;
}

bool PP_Effect::TakePush() {
  // m_bUpdated is left for the next Update to clear; a marked change is used up here.
  if (!m_bUpdated && !m_bChanged) return false;
  m_bChanged = 0;
  return true;
}

// ---------------------------------------------------------------------------

PP_Bloom::PP_Bloom() { Reset(); }
PP_Bloom::~PP_Bloom() = default;

void PP_Bloom::Reset() {
  ResetRamp();
  m_pBlurV = m_pBlurH = m_pThreshold = m_pMulti = QebPtr<XUniformFloat>();
  m_BlurMin = m_BlurMax = 3.0f;
  m_MultMin = m_MultMax = 1.0f;
  m_ThreshMin = m_ThreshMax = 0.95f;
}

void PP_Bloom::SetBlurSizeUniforms(XUniformFloat* pVertical, XUniformFloat* pHorizontal) {
  m_pBlurV = QebPtr<XUniformFloat>(pVertical);
  m_pBlurH = QebPtr<XUniformFloat>(pHorizontal);
}

void PP_Bloom::SetLumUniforms(XUniformFloat* pThreshold, XUniformFloat* pMulti) {
  m_pThreshold = QebPtr<XUniformFloat>(pThreshold);
  m_pMulti = QebPtr<XUniformFloat>(pMulti);
}

// Overwrites the maximum too, so SetMax has to come after it to give the ramp a range. Neither
// marks a change: on a settled ramp, new values wait for MarkChanged.
void PP_Bloom::SetParameters(float fBlurSize, float fMultiplier, float fThreshold) {
  m_BlurMin = m_BlurMax = fBlurSize;
  m_MultMin = m_MultMax = fMultiplier;
  m_ThreshMin = m_ThreshMax = fThreshold;
}

void PP_Bloom::SetMax(float fBlurSize, float fMultiplier, float fThreshold) {
  m_BlurMax = fBlurSize;
  m_MultMax = fMultiplier;
  m_ThreshMax = fThreshold;
}

void PP_Bloom::Update(float fFrameTime) {
  PP_Effect::Update(fFrameTime);
  if (!TakePush()) return;
  const float v = GetValue();
  const float fBlur = m_BlurMin + (m_BlurMax - m_BlurMin) * v;
  const float fMult = m_MultMin + (m_MultMax - m_MultMin) * v;
  const float fThresh = m_ThreshMin + (m_ThreshMax - m_ThreshMin) * v;
  // The two blur passes share one size and are written as a pair or not at all.
  if (m_pBlurV && m_pBlurH) {
    m_pBlurV->SetValue(fBlur);
    m_pBlurH->SetValue(fBlur);
  }
  if (m_pMulti) m_pMulti->SetValue(fMult);
  if (m_pThreshold) m_pThreshold->SetValue(fThresh);
}

PP_Sepia::PP_Sepia() { Reset(); }
PP_Sepia::~PP_Sepia() = default;

void PP_Sepia::Reset() {
  ResetRamp();
  m_pColour = QebPtr<XUniformVector4f>();
  const float afDefault[4] = {1.0f, 0.7f, 0.4f, 1.0f};
  SetColour(afDefault);
}

void PP_Sepia::SetColour(const float afColour[4]) { std::copy(afColour, afColour + 4, m_afColour); }

void PP_Sepia::SetUniform(XUniformVector4f* p) { m_pColour = QebPtr<XUniformVector4f>(p); }

void PP_Sepia::Update(float fFrameTime) {
  PP_Effect::Update(fFrameTime);
  // TakePush runs first, so a marked change is used up even while no uniform is bound.
  if (TakePush() && m_pColour) m_pColour->SetValue(m_afColour);
}

PP_Tint::PP_Tint() { Reset(); }
PP_Tint::~PP_Tint() = default;

void PP_Tint::Reset() {
  ResetRamp();
  m_pColour = QebPtr<XUniformVector4f>();
  std::fill(m_afColourA, m_afColourA + 4, 0.0f);
  std::fill(m_afColourB, m_afColourB + 4, 0.0f);
  m_MinAmount = 0.0f;
  m_MaxAmount = 1.0f;
}

float PP_Tint::GetValue() const { return m_MinAmount + (m_MaxAmount - m_MinAmount) * m_Value; }

void PP_Tint::SetUniform(XUniformVector4f* p) { m_pColour = QebPtr<XUniformVector4f>(p); }

void PP_Tint::Update(float fFrameTime) {
  PP_Effect::Update(fFrameTime);
  if (!TakePush() || !m_pColour) return;
  // Uses m_Value because GetValue is overridden here to return the amount, which goes into the
  // fourth component; the fourth components of both colours are not read.
  const float v = m_Value;
  const float afColour[4] = {m_afColourA[0] + (m_afColourB[0] - m_afColourA[0]) * v,
                             m_afColourA[1] + (m_afColourB[1] - m_afColourA[1]) * v,
                             m_afColourA[2] + (m_afColourB[2] - m_afColourA[2]) * v, GetValue()};
  m_pColour->SetValue(afColour);
}

PP_Vignette::PP_Vignette() { Reset(); }
PP_Vignette::~PP_Vignette() = default;

void PP_Vignette::Reset() {
  ResetRamp();
  m_pAlpha = QebPtr<XUniformFloat>();
  // With equal ends the alpha is 0.1 at every ramp value until one of them is changed.
  m_MinAlpha = m_MaxAlpha = 0.1f;
}

void PP_Vignette::SetUniform(XUniformFloat* p) { m_pAlpha = QebPtr<XUniformFloat>(p); }

void PP_Vignette::Update(float fFrameTime) {
  PP_Effect::Update(fFrameTime);
  if (TakePush() && m_pAlpha) m_pAlpha->SetValue(GetAlpha());
}
