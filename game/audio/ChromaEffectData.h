// Lighting effect descriptions: what an effect paints on its target and how
// that changes over time. Colours are 0x00BBGGRR. Layers run 0..8; higher
// layers are painted over lower ones.
#pragma once

#include <cstdint>
#include <memory>

// Per channel: trunc((1 - t) * a + clamp(t, 0, 1) * b), kept to 8 bits.
uint32_t ChromaBlendColour(uint32_t uColourA, uint32_t uColourB, float fT);

class ChromaEffectData {
 public:
  enum Kind : int32_t { kSolidColor = 1, kColorFill = 2, kGradientFill = 3, kRandomColors = 4, kColorFlash = 5 };
  static constexpr int32_t kLayerCount = 9;

  virtual ~ChromaEffectData() = default;
  virtual std::unique_ptr<ChromaEffectData> Clone() const = 0;
  int32_t GetKind() const { return m_Kind; }
  int32_t GetLayer() const { return m_Layer; }

 protected:
  ChromaEffectData(int32_t iKind, int32_t iLayer) : m_Kind(iKind), m_Layer(iLayer) {}
  ChromaEffectData(const ChromaEffectData&) = default;
  ChromaEffectData& operator=(const ChromaEffectData&) = default;

 private:
  int32_t m_Kind;
  int32_t m_Layer;
};

class ChromaSolidColorData final : public ChromaEffectData {
 public:
  ChromaSolidColorData(int32_t iLayer, uint32_t uColour) : ChromaEffectData(kSolidColor, iLayer), m_Colour(uColour) {}
  std::unique_ptr<ChromaEffectData> Clone() const override;
  void SetColour(uint32_t uColour) { m_Colour = uColour; }
  uint32_t GetColour() const { return m_Colour; }

 private:
  uint32_t m_Colour;
};

// Fill directions: 1 columns rightwards, 2 columns leftwards, 3 rows
// downwards, 4 rows upwards (each device reads them its own way).
class ChromaColorFillData final : public ChromaEffectData {
 public:
  ChromaColorFillData(int32_t iLayer, uint32_t uColour, float fFraction, int32_t iDirection)
      : ChromaEffectData(kColorFill, iLayer), m_Colour(uColour), m_Fraction(fFraction), m_Direction(iDirection) {}
  std::unique_ptr<ChromaEffectData> Clone() const override;
  void SetFraction(float fFraction) { m_Fraction = fFraction; }

  uint32_t m_Colour;
  float m_Fraction;
  int32_t m_Direction;
};

class ChromaGradientFillData final : public ChromaEffectData {
 public:
  ChromaGradientFillData(int32_t iLayer, uint32_t uStartColour, float fFraction, int32_t iDirection,
                         uint32_t uEndColour)
      : ChromaEffectData(kGradientFill, iLayer),
        m_StartColour(uStartColour),
        m_Fraction(fFraction),
        m_Direction(iDirection),
        m_EndColour(uEndColour) {}
  std::unique_ptr<ChromaEffectData> Clone() const override;
  void SetFraction(float fFraction) { m_Fraction = fFraction; }

  uint32_t m_StartColour;
  float m_Fraction;
  int32_t m_Direction;
  uint32_t m_EndColour;
};

// New random colours every interval seconds; a negative interval never
// renews them.
class ChromaRandomColorsData final : public ChromaEffectData {
 public:
  explicit ChromaRandomColorsData(int32_t iLayer, float fInterval = -1.0f)
      : ChromaEffectData(kRandomColors, iLayer), m_Interval(fInterval) {}
  std::unique_ptr<ChromaEffectData> Clone() const override;

  float m_Interval;
  float m_Timer = 0.0f;
};

// A flash from colour A towards colour B and back: the level rises to its
// peak at the fade-in rate, holds for hold-length / hold-rate steps when a
// hold rate was given, and falls back to 0 at the fade-out rate. Rates are
// units per 1/60 s. A flash that stopped changing is removed by the manager.
class ChromaColorFlashData final : public ChromaEffectData {
 public:
  ChromaColorFlashData(int32_t iLayer, uint32_t uColourA, uint32_t uColourB, float fFadeInRate, float fHoldRate,
                       float fFadeOutRate, float fLevel);
  // Copies start without the restart request.
  ChromaColorFlashData(const ChromaColorFlashData& other);
  ChromaColorFlashData& operator=(const ChromaColorFlashData&) = delete;
  std::unique_ptr<ChromaEffectData> Clone() const override;

  // One step of dt seconds; true when the flash moved.
  virtual bool Animate(float fElapsed);
  virtual float GetStart() const { return m_Start; }
  virtual float GetLevel() const { return m_Level; }
  virtual float GetHoldStart() const { return m_HoldStart; }
  virtual void SetNotified(bool bNotified) { m_bNotified = bNotified; }

  uint32_t GetCurrentColour() const { return m_CurrentColour; }
  uint32_t GetColourA() const { return m_ColourA; }
  uint32_t GetColourB() const { return m_ColourB; }
  float GetTarget() const { return m_Target; }
  bool HasChanged() const { return m_bChanged; }
  bool IsHolding() const { return m_bHolding; }

  void SetStart(float f) { m_Start = f; }
  void SetLevel(float f) { m_Level = f; }
  void SetTarget(float f) { m_Target = f; }
  void SetFadeBack(bool b) { m_bFadeBack = b; }
  void SetFadeInRate(float f) { m_FadeInRate = f; }
  void SetFadeOutRate(float f) { m_FadeOutRate = f; }
  void SetHoldStart(float f) { m_HoldStart = f; }
  void SetHoldValue(float f) { m_HoldValue = f; }
  void SetHoldLength(float f) { m_HoldLength = f; }
  void SetHoldRate(float f) { m_HoldRate = f; }
  void SetHold(bool b) {
    m_bHold = b;
    m_bHolding = false;
  }
  void SetRestart(bool b) { m_bRestart = b; }

 private:
  bool m_bRestart = false;
  bool m_bFadeBack = true;
  bool m_bHold = false;
  bool m_bHolding = false;
  bool m_bChanged = false;
  bool m_bNotified = false;
  float m_FadeInRate;
  float m_FadeOutRate;
  float m_HoldRate;
  float m_HoldStart = 0.0f;
  float m_HoldValue = 0.0f;
  float m_HoldLength = 0.0f;
  float m_Start = 0.0f;
  float m_Level = 0.0f;
  float m_Target;
  float m_Peak;
  uint32_t m_ColourA;
  uint32_t m_ColourB;
  uint32_t m_CurrentColour;
};
