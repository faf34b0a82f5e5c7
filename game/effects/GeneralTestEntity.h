// GeneralTestEntity: a developer's test object that test content can place
// in a match. One at a time; it owns a test-beep sound and a debug
// keyboard, and offers two checks driven by game options: the smoke-test
// switch ("?ToggleSmokeTest") and the test-beep mode ("?PlayTestBeep": 0
// stops the beep, 2 sweeps it from side to side).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xbase/QebPtr.h"

class BaseSound;
class DebugKeyboard;

inline constexpr GUID CLSID_GeneralTestEntity = {
    0x8F109368, 0x3B6A, 0x4BBD, {0x95, 0xBE, 0x24, 0x2A, 0xF2, 0xAC, 0x88, 0x20}};

class GeneralTestEntity : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(GeneralTestEntity, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 24;
  static constexpr const char* kTestSound = "VadivIduz/Weapons/TestBeep";
  static constexpr const char* kSmokeTestText = "false && \"Smoke Test disabled\"";

  // Reports "c_pTheInstance == 0" when one exists and becomes the instance.
  GeneralTestEntity();
  ~GeneralTestEntity() override;  // defined where the keyboard is complete
  static GeneralTestEntity* GetInstance() { return c_pTheInstance; }

  // The words reset; the test sound and the debug keyboard made (each in
  // place of an earlier one).
  void Initialize() override;
  // The debug keyboard's update; the next a logic step later.
  float LogicUpdate(float fLogicalTime) override;
  // Lets the debug keyboard go.
  void OnRemoved() override;
  TASK_DECLARE_LOGICAL_DATA()

  void CheckSmokeTest();
  void UpdateTestBeep();

  int32_t GetWord(uint32_t i) const { return i < 6 ? m_aiLd[i] : 0; }
  BaseSound* GetTestSound() const { return m_pTestSound.Get(); }
  DebugKeyboard* GetDebugKeyboard() const { return m_pKeyboard.get(); }
  // The sweep's phase, shared by every instance (starts at 0).
  static float GetBeepPhase() { return c_fBeepPhase; }
  static void SetBeepPhase(float fPhase) { c_fBeepPhase = fPhase; }

 private:
  static inline GeneralTestEntity* c_pTheInstance = nullptr;
  static inline float c_fBeepPhase = 0.0f;

  int32_t m_aiLd[6] = {0, 0, 0, 0, 0, 0};
  QebPtr<TaskObject> m_apUnused[5];  // never filled by the class itself
  QebPtr<BaseSound> m_pTestSound;
  std::unique_ptr<DebugKeyboard> m_pKeyboard;
};
