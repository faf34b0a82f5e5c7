// The least form of the creature's poser: it keeps the movement mode,
// movement animation and walk speed the creature gives it, and answers the
// death-animation time and readiness to suspend. It draws and animates
// nothing yet, so its animations are always finished.
#pragma once

#include <cstdint>

class ZarnPoser {
 public:
  static constexpr float kDeathAnimationSecs = 0.5f;

  void SetZarnIndex(int32_t i) { m_ZarnIndex = i; }
  void SetMovementMode(int32_t iMode) { m_MovementMode = iMode; }
  void SetMovementAnimation(int32_t iAnim) { m_MovementAnimation = iAnim; }
  void SetWalkSpeed(float f) { m_WalkSpeed = f; }
  void PlayAnimation(int32_t iAnim) { m_Animation = iAnim; }
  int32_t GetMovementMode() const { return m_MovementMode; }
  int32_t GetMovementAnimation() const { return m_MovementAnimation; }
  int32_t GetAnimation() const { return m_Animation; }
  float GetWalkSpeed() const { return m_WalkSpeed; }
  float GetDeathDelay() const { return kDeathAnimationSecs; }
  bool IsAnimationFinished() const { return true; }
  bool IsReadyToSuspend() const { return true; }
  // Forgets what it was showing, so that it takes its pose afresh.
  void ClearTransientState() {
    m_MovementMode = -1;
    m_MovementAnimation = -1;
  }

 private:
  int32_t m_ZarnIndex = -1;
  int32_t m_MovementMode = -1;
  int32_t m_MovementAnimation = -1;
  int32_t m_Animation = -1;
  float m_WalkSpeed = 1.0f;
};
