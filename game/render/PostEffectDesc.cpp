/*
 * Turns a script record into the settings of one screen effect and plays them through the
 * PostProcessor. Load converts durations into ramp rates, Start picks the flash or the hold call
 * for the type, and Stop releases it at the out rate. A Manual effect is locked from Start to
 * Stop, and while locked it ignores Load and the setters, so Stop still sees the type and out rate
 * that Start used. Reset also clears the lock.
 */
#include "game/render/PostEffectDesc.h"

#include <algorithm>
#include <cstring>

#include "game/render/PostProcessor.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace PostEffectDescDetail {

// Written as a negated comparison because every comparison with NaN is false, so NaN takes this
// return as negative numbers do.
float Clamp01(float f) {
  // NaN from a corrupt record becomes 0 rather than reaching a ramp.
  if (!(f >= 0.0f)) return 0.0f;
  return std::min(f, 1.0f);
}

// intensity / seconds / 60: the step per 1/60 s that covers the intensity
// in the given time.
float RateFor(float fIntensity, float fSeconds) { return Clamp01(fIntensity / fSeconds / 60.0f); }

}  // namespace PostEffectDescDetail

PostEffectDesc::PostEffectDesc(const QebScript::Datum* pDatum) {
  Reset();
  Load(pDatum);
}

// Leaves m_Intensity as it is, while the rates derived from it go back to 0.
void PostEffectDesc::Reset() {
  m_Type = kPostEffect_None;
  m_Style = kPostEffectStyle_None;
  m_InRate = m_OutRate = m_SustainRate = 0.0f;
  m_bPlaysParallel = 0;
  m_BlurSize = m_BloomIntensity = m_Threshold = 0.0f;
  std::fill(m_afColour, m_afColour + 4, 0.0f);
  m_bLocked = 0;
  m_bPending = 0;
}

// A value whose read fails keeps its earlier setting. The order matters: the intensity comes first
// because the rates are worked out from it, and the type comes before the colour and bloom values,
// which are read for certain types.
void PostEffectDesc::Load(const QebScript::Datum* pDatum) {
  using PostEffectDescDetail::Clamp01;
  using PostEffectDescDetail::RateFor;
  if (pDatum != nullptr && !m_bLocked) {
    float fIntensity = m_Intensity;
    if (QebScript::ToNumber(pDatum, "EffectIntensity", fIntensity) >= 0) m_Intensity = Clamp01(fIntensity);

    const char* pszType = nullptr;
    if (QebScript::AsText(pDatum, "Type", pszType) >= 0 && pszType != nullptr) {
      static const char* const kTypes[] = {"Sepia", "GreyScale", "Tint", "Invert", "Vivid", "Bloom", "Vignette"};
      m_Type = kPostEffect_None;
      // The index itself becomes the type, so the order of the names has to match the kPostEffect_
      // constants.
      for (int32_t i = 0; i < 7; ++i)
        if (std::strcmp(pszType, kTypes[i]) == 0) m_Type = i;
      if (m_Type == kPostEffect_None) QEB_ASSERT(!"Unhandled Effect Type!");
    }
    const char* pszStyle = nullptr;
    if (QebScript::AsText(pDatum, "Style", pszStyle) >= 0 && pszStyle != nullptr) {
      if (std::strcmp(pszStyle, "Manual") == 0) {
        m_Style = kPostEffectStyle_Manual;
      } else if (std::strcmp(pszStyle, "Flash") == 0) {
        m_Style = kPostEffectStyle_Flash;
      } else {
        m_Style = kPostEffectStyle_None;
        QEB_ASSERT(!"Un-handled Effect Style!");
      }
    }
    float fSeconds = 0.0f;
    if (QebScript::ToNumber(pDatum, "InDuration", fSeconds) >= 0) {
      QEB_ASSERT(fSeconds != 0.0f && "inDuration!=0.0f");
      // Intensity 1 over 2 s gives 1 / 2 / 60, about 0.0083 per step, or 120 steps. The rate is
      // capped at 1, and a negative duration gives 0. A duration of 0 would divide by zero, so the
      // earlier rate stays.
      if (fSeconds != 0.0f) m_InRate = RateFor(m_Intensity, fSeconds);
    }
    fSeconds = 0.0f;
    if (QebScript::ToNumber(pDatum, "OutDuration", fSeconds) >= 0) {
      QEB_ASSERT(fSeconds != 0.0f && "outDuration!=0.0f");
      if (fSeconds != 0.0f) m_OutRate = RateFor(m_Intensity, fSeconds);
    }
    fSeconds = 0.0f;
    // Unlike the in and out durations, 0 is valid here: it gives rate 0, which
    // PP_Effect::StartFlash takes as no sustain.
    if (QebScript::ToNumber(pDatum, "SustainDuration", fSeconds) >= 0)
      m_SustainRate = fSeconds != 0.0f ? RateFor(m_Intensity, fSeconds) : 0.0f;
    bool bParallel = false;
    if (QebScript::ToBool(pDatum, "PlaysParallel", bParallel) >= 0) m_bPlaysParallel = bParallel ? 1 : 0;
    if (m_Type == kPostEffect_Sepia || m_Type == kPostEffect_Tint) {
      if (const QebScript::Datum* pColour = pDatum->FindChild("Colour")) {
        // The locals start from the current colour because the results of the four reads are not
        // checked.
        float a = m_afColour[3], b = m_afColour[2], g = m_afColour[1], r = m_afColour[0];
        QebScript::ToNumber(pColour, "a", a);
        QebScript::ToNumber(pColour, "b", b);
        QebScript::ToNumber(pColour, "g", g);
        QebScript::ToNumber(pColour, "r", r);
        const float afColour[4] = {r, g, b, a};
        std::copy(afColour, afColour + 4, m_afColour);
      }
    }
    if (m_Type == kPostEffect_Bloom) {
      QebScript::ToNumber(pDatum, "BlurSize", m_BlurSize);
      // This is the bloom's own strength and is not clamped; "EffectIntensity" above is the height
      // of the ramp, kept within 0 to 1.
      QebScript::ToNumber(pDatum, "Intensity", m_BloomIntensity);
      QebScript::ToNumber(pDatum, "Threshold", m_Threshold);
    }
  }
  // Set even when the record was null or the lock kept it from being read.
  m_bPending = 1;
}

void PostEffectDesc::Start() {
  // A flash is not locked, so its settings can be changed while it plays; they count from the next
  // Start.
  if (m_Style == kPostEffectStyle_Manual) m_bLocked = 1;
  if (m_Style != kPostEffectStyle_Manual && m_Style != kPostEffectStyle_Flash) return;
  PostProcessor* p = PostProcessor::GetInstance();
  const bool bFlash = m_Style == kPostEffectStyle_Flash;
  switch (m_Type) {
    case kPostEffect_Sepia:
      if (bFlash)
        p->FlashSepia(m_InRate, m_SustainRate, m_OutRate, m_Intensity, nullptr);
      else
        p->HoldSepia(m_InRate, m_Intensity, nullptr);
      break;
    case kPostEffect_GreyScale:
      if (bFlash) {
        // Grey scale has no effect of its own: it flashes the sepia effect with this colour in
        // place of the default.
        const float afGrey[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        p->FlashSepia(m_InRate, m_SustainRate, m_OutRate, m_Intensity, afGrey);
      } else {
        p->HoldGreyScale(m_InRate, m_Intensity);
      }
      break;
    case kPostEffect_Tint:
      if (bFlash)
        p->FlashTint(m_afColour, m_InRate, m_SustainRate, m_OutRate, m_Intensity);
      else
        p->HoldTint(m_afColour, m_InRate, m_Intensity);
      break;
    case kPostEffect_Invert:
      if (bFlash)
        p->FlashInvert(m_InRate, m_SustainRate, m_OutRate, m_Intensity);
      else
        p->HoldInvert(m_InRate, m_Intensity);
      break;
    case kPostEffect_Vivid:
      if (bFlash)
        p->FlashVivid(m_InRate, m_SustainRate, m_OutRate, m_Intensity);
      else
        p->HoldVivid(m_InRate, m_Intensity);
      break;
    // Bloom plays as a flash and has no held form; a Manual one asserts and starts nothing.
    case kPostEffect_Bloom:
      if (bFlash)
        p->FlashBloom(m_InRate, m_SustainRate, m_OutRate, m_Intensity, m_BlurSize, m_BloomIntensity, m_Threshold);
      else
        QEB_ASSERT(!"Not Supported");
      break;
    case kPostEffect_Vignette:
      if (bFlash)
        p->FlashVignette(m_InRate, m_SustainRate, m_OutRate, m_Intensity);
      else
        p->HoldVignette(m_InRate, m_Intensity);
      break;
    default:
      QEB_ASSERT(!"Unhandled effect type!");
      break;
  }
}

// The style is not looked at, so the release call is made for a Flash description too.
void PostEffectDesc::Stop() {
  m_bLocked = 0;
  PostProcessor* p = PostProcessor::GetInstance();
  switch (m_Type) {
    case kPostEffect_Sepia:
    // Both types are released through the sepia effect, so stopping one also acts on the other if
    // it is showing.
    case kPostEffect_GreyScale:
      p->ReleaseSepia(m_OutRate);
      break;
    case kPostEffect_Tint:
      p->ReleaseTint(m_OutRate);
      break;
    case kPostEffect_Invert:
      p->ReleaseInvert(m_OutRate);
      break;
    case kPostEffect_Vivid:
      p->ReleaseVivid(m_OutRate);
      break;
    case kPostEffect_Vignette:
      p->ReleaseVignette(m_OutRate);
      break;
    // Bloom is never held, so there is no level to let go of.
    case kPostEffect_Bloom:
      break;
    default:
      QEB_ASSERT(!"Effect not handled");
      break;
  }
}

void PostEffectDesc::SetIntensity(float f) {
  if (!m_bLocked) m_Intensity = PostEffectDescDetail::Clamp01(f);
}
void PostEffectDesc::SetPlaysParallel(bool b) {
  if (!m_bLocked) m_bPlaysParallel = b ? 1 : 0;
}
// Uses the intensity of this moment, so SetIntensity belongs before it.
void PostEffectDesc::SetSustainDuration(float fSeconds) {
  if (!m_bLocked) m_SustainRate = fSeconds != 0.0f ? PostEffectDescDetail::RateFor(m_Intensity, fSeconds) : 0.0f;
}
void PostEffectDesc::SetColour(const float afColour[4]) {
  if (!m_bLocked) std::copy(afColour, afColour + 4, m_afColour);
}
// Stored as given, without a clamp, as are the two bloom values below.
void PostEffectDesc::SetBlurSize(float f) {
  if (!m_bLocked) m_BlurSize = f;
}
void PostEffectDesc::SetBloomIntensity(float f) {
  if (!m_bLocked) m_BloomIntensity = f;
}
void PostEffectDesc::SetThreshold(float f) {
  if (!m_bLocked) m_Threshold = f;
}
