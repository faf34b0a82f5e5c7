// The post-processor: the full-screen passes drawn over the game (blur,
// tint, vignette, bloom and the screen effects of explosions and sudden
// death).
//
// One instance, made on first use. This build draws no passes: the
// post-processor keeps the state it is given (blur on or off and its size,
// tint colour and strength, vignette, the screen effects loaded by name) so
// that the flow's calls have their effect on what the passes will read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QebScript {
class Datum;
}

class PostProcessor {
 public:
  static constexpr uint32_t kMaxLoadedEffects = 5;

  static PostProcessor* GetInstance();
  static void DestroyInstance();

  // Stores and applies the blur state when it differs or when forced;
  // answers whether it was applied.
  bool EnableBlur(bool bOn, bool bForce);
  bool IsBlurEnabled() const { return m_bBlur; }
  uint32_t GetBlurApplications() const { return m_uBlurApplied; }
  void SetBlurSize(float fSize) { m_fBlurSize = fSize; }
  float GetBlurSize() const { return m_fBlurSize; }

  void SetTint(const float afColour[4], float fStrength);
  const float* GetTintColour() const { return m_afTint; }
  float GetTintStrength() const { return m_fTintStrength; }
  void SetVignette(float fValue) { m_fVignette = fValue; }
  float GetVignette() const { return m_fVignette; }

  // The screen effects named pszName (at most five) among the children of
  // a tweak node; the names are kept in order.
  void LoadEffects(const QebScript::Datum* pNode, const char* pszName, uint32_t uMax);
  const std::vector<std::string>& GetLoadedEffects() const { return m_Effects; }

  // The round's resources are released: loaded effects go.
  void ReleaseRoundResources() { m_Effects.clear(); }

 private:
  bool m_bBlur = false;
  uint32_t m_uBlurApplied = 0;
  float m_fBlurSize = -1.0f;
  float m_afTint[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fTintStrength = 0.0f;
  float m_fVignette = 0.0f;
  std::vector<std::string> m_Effects;
};
