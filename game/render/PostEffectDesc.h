// One screen-effect record read from tweak data (an explosion's
// "ExplosionEffect" children, sudden death's "SuddenDeathEffect", a
// gadget's "Fire"): what effect, how it is played, and its rates per 1/60 s.
// Records are copied by value into arrays of five; Start hands the record
// to the post-processor's Flash and Hold operations.
#pragma once

#include <cstdint>

namespace QebScript {
class Datum;
}

enum PostEffectType : int32_t {
  kPostEffect_Sepia = 0,
  kPostEffect_GreyScale = 1,
  kPostEffect_Tint = 2,
  kPostEffect_Invert = 3,
  kPostEffect_Vivid = 4,
  kPostEffect_Bloom = 5,
  kPostEffect_Vignette = 6,
  kPostEffect_None = 7,
};

enum PostEffectStyle : int32_t {
  kPostEffectStyle_Manual = 0,
  kPostEffectStyle_Flash = 1,
  kPostEffectStyle_None = 2,
};

class PostEffectDesc {
 public:
  PostEffectDesc() { Reset(); }
  // Reset, then Load.
  explicit PostEffectDesc(const QebScript::Datum* pDatum);

  // Reads one record; a locked record keeps its values and only becomes
  // pending again. Unknown type or style texts and zero in/out durations
  // are asserted and fall back.
  void Load(const QebScript::Datum* pDatum);
  // Plays the record on the post-processor; a Manual record becomes locked.
  void Start();
  // Ramps the effect down and unlocks the record.
  void Stop();
  // Empties the record (the intensity is kept).
  void Reset();

  void SetIntensity(float f);
  void SetPlaysParallel(bool b);
  void SetSustainDuration(float fSeconds);
  void SetColour(const float afColour[4]);
  void SetBlurSize(float f);
  void SetBloomIntensity(float f);
  void SetThreshold(float f);
  bool GetPending() const { return m_bPending != 0; }
  bool GetPlaysParallel() const { return m_bPlaysParallel != 0; }

  int32_t m_Type = kPostEffect_None;
  int32_t m_Style = kPostEffectStyle_None;
  float m_InRate = 0.0f;
  float m_OutRate = 0.0f;
  float m_SustainRate = 0.0f;
  float m_Intensity = 0.0f;
  uint8_t m_bPlaysParallel = 0;
  float m_BlurSize = 0.0f;
  float m_BloomIntensity = 0.0f;
  float m_Threshold = 0.0f;
  float m_afColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint8_t m_bLocked = 0;
  uint8_t m_bPending = 0;
};
