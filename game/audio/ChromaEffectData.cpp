/*
 * Mixes colours and runs the flash effect, whose level moves between a start and a target and
 * picks a colour between A and B. Each Animate call advances either the level or, while holding, a
 * separate hold value that delays the next move. Clone lets owners copy any effect through a base
 * pointer.
 */
#include "game/audio/ChromaEffectData.h"

#include <algorithm>
#include <cmath>

namespace {

// A level within one colour step of its goal has arrived.
constexpr float kChromaEffectDataColourStep = 0.003921569f;
// Rates are given per tick of this length, so Animate moves at the same speed whatever the call
// interval.
constexpr float kChromaEffectDataTick = 0.016666668f;

}  // namespace

// Mixes the three low bytes separately and leaves the top byte zero. Fractions are cut: 0 and 255
// at 0.5 give 127.5, stored as 127.
uint32_t ChromaBlendColour(uint32_t uColourA, uint32_t uColourB, float fT) {
  const float fClamped = std::clamp(fT, 0.0f, 1.0f);
  uint32_t uResult = 0;
  for (uint32_t uShift = 0; uShift <= 16; uShift += 8) {
    const float fA = static_cast<float>((uColourA >> uShift) & 0xFFu);
    const float fB = static_cast<float>((uColourB >> uShift) & 0xFFu);
    const float fMixed = (1.0f - fT) * fA + fClamped * fB;
    // Out-of-range levels wrap to 8 bits as the device buffers expect; a
    // value no integer can hold becomes 0 instead of undefined.
    const int64_t iMixed = std::isfinite(fMixed) && std::fabs(fMixed) < 1e15f ? static_cast<int64_t>(fMixed) : 0;
    uResult |= (static_cast<uint32_t>(iMixed) & 0xFFu) << uShift;
  }
  return uResult;
}

std::unique_ptr<ChromaEffectData> ChromaSolidColorData::Clone() const {
  return std::make_unique<ChromaSolidColorData>(*this);
}

std::unique_ptr<ChromaEffectData> ChromaColorFillData::Clone() const {
  return std::make_unique<ChromaColorFillData>(*this);
}

std::unique_ptr<ChromaEffectData> ChromaGradientFillData::Clone() const {
  return std::make_unique<ChromaGradientFillData>(*this);
}

std::unique_ptr<ChromaEffectData> ChromaRandomColorsData::Clone() const {
  return std::make_unique<ChromaRandomColorsData>(*this);
}

// A hold rate of zero means no hold at all; otherwise the hold value runs up to the same figure as
// the peak level.
ChromaColorFlashData::ChromaColorFlashData(int32_t iLayer, uint32_t uColourA, uint32_t uColourB, float fFadeInRate,
                                           float fHoldRate, float fFadeOutRate, float fLevel)
    : ChromaEffectData(kColorFlash, iLayer),
      m_bHold(fHoldRate != 0.0f),
      m_FadeInRate(fFadeInRate),
      m_FadeOutRate(fFadeOutRate),
      m_HoldRate(fHoldRate),
      m_HoldLength(fHoldRate != 0.0f ? fLevel : 0.0f),
      m_Target(fLevel),
      m_Peak(fLevel),
      m_ColourA(uColourA),
      m_ColourB(uColourB),
      m_CurrentColour(uColourA) {}

// Progress is copied, so a clone goes on from the same level, but a pending restart stays with the
// original.
ChromaColorFlashData::ChromaColorFlashData(const ChromaColorFlashData& other)
    : ChromaEffectData(other),
      m_bRestart(false),
      m_bFadeBack(other.m_bFadeBack),
      m_bHold(other.m_bHold),
      m_bHolding(other.m_bHolding),
      m_bChanged(other.m_bChanged),
      m_bNotified(other.m_bNotified),
      m_FadeInRate(other.m_FadeInRate),
      m_FadeOutRate(other.m_FadeOutRate),
      m_HoldRate(other.m_HoldRate),
      m_HoldStart(other.m_HoldStart),
      m_HoldValue(other.m_HoldValue),
      m_HoldLength(other.m_HoldLength),
      m_Start(other.m_Start),
      m_Level(other.m_Level),
      m_Target(other.m_Target),
      m_Peak(other.m_Peak),
      m_ColourA(other.m_ColourA),
      m_ColourB(other.m_ColourB),
      m_CurrentColour(other.m_CurrentColour) {}

std::unique_ptr<ChromaEffectData> ChromaColorFlashData::Clone() const {
  return std::make_unique<ChromaColorFlashData>(*this);
}

bool ChromaColorFlashData::Animate(float fElapsed) {
  m_bChanged = false;
  // At rest the colour stays as it is, unless a restart forces one more pass.
  if (m_Level == m_Target && !m_bRestart) return false;
  m_bChanged = true;
  m_bRestart = false;
  float fRate = m_Level > m_Target ? m_FadeOutRate : m_FadeInRate;
  if (m_bHolding) fRate = m_HoldRate;
  // Twice the tick length at rate 0.1 gives a step of 0.2.
  const float fStep = fElapsed / kChromaEffectDataTick * fRate;
  if (!m_bHolding) {
    // Clamping between start and target, whichever is larger, keeps a long frame from
    // overshooting.
    if (m_Target > m_Start)
      m_Level = std::max(m_Start, std::min(m_Level + fStep, m_Target));
    else
      m_Level = std::max(m_Target, std::min(m_Level - fStep, m_Start));
  } else {
    if (m_HoldLength > m_HoldStart)
      m_HoldValue = std::max(m_HoldStart, std::min(m_HoldValue + fStep, m_HoldLength));
    else
      m_HoldValue = std::max(m_HoldLength, std::min(m_HoldValue - fStep, m_HoldStart));
    if (std::fabs(m_HoldValue - m_HoldLength) < kChromaEffectDataColourStep) {
      m_bHold = false;
      m_bHolding = false;
    }
  }
  if (std::fabs(m_Level - m_Target) < kChromaEffectDataColourStep) {
    // Turns the flash round at its peak. From 0 to 1 at rate 0.25 the fourth tick arrives, start
    // becomes 1 and target 0, and the level falls from the next tick or once a hold is over.
    if (m_bFadeBack) {
      m_Level = m_Target;
      m_Start = m_Target;
      m_Target = 0.0f;
    }
    // The exact test works because the level was just set to its target; reaching zero ends the
    // fade back.
    if (m_Level == 0.0f)
      m_bFadeBack = false;
    else if (m_bHold && !m_bHolding)
      m_bHolding = true;
  }
  m_CurrentColour = ChromaBlendColour(m_ColourA, m_ColourB, m_Level);
  return m_bChanged;
}
