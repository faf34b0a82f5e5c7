// The value bar: an item whose scale along its side-locked axis shows its
// value as a share of its range (a volume level, a progress meter),
// easing towards a new value or jumping to it.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DP.h"

class cVI2_2DScalar : public cVI2_2DP {
 public:
  cVI2_2DScalar();
  ~cVI2_2DScalar() override;
  cVI2_2DScalar(const cVI2_2DScalar&) = delete;
  cVI2_2DScalar& operator=(const cVI2_2DScalar&) = delete;

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_SCALAR; }
  void Reset() override;
  // Eases the bar (by the UI clock's frames), applies it, then draws as
  // the base item does.
  void Render() override;
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  // The target becomes value / range (at once without easing).
  void SetIntValue(int32_t iValue) override;
  // A percentage of 0 or more restarts the bar from there.
  void SetIntValue2(int32_t iPercent) override;
  bool IsActivated() const override { return m_bActivated; }
  void AfterRefresh() override { m_bActivated = false; }
  void SetActivated(bool b) override { m_bActivated = b; }

  // The bar's scale component along the side lock; a bar without one is
  // warned about and keeps its scale.
  void ApplyFraction(float fFraction);
  float GetCurrentFraction() const { return m_fCurrent; }
  float GetTargetFraction() const { return m_fTarget; }
  uint32_t GetValue() const { return m_uValue; }
  int32_t GetStartPercent() const { return m_iStartPercent; }

  uint32_t m_uRange = 100;
  float m_fLerpSpeed = 0.1f;
  bool m_bLerp = true;

 private:
  void ResetScalar();

  bool m_bActivated = false;
  uint32_t m_uValue = 100;
  int32_t m_iStartPercent = -1;
  float m_fCurrent = 0.0f;
  float m_fTarget = 0.0f;
};
