// The pad interaction manager: the match's hook for controller-side effects
// (effects at a position, looping effects that follow an object, stopping
// effects, the vibration switch).
//
// On this platform the hooks have no effect: they answer fixed results so
// that callers keep their calling pattern, and the manager only takes part in
// the match's logical snapshots with one byte of state (none in a network
// game). A singleton that the game flow creates for the front end and for
// each match; callers test for the instance before using it.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_PadInteractionMan = {
    0x3BC2E137, 0xE8AD, 0x4E3D, {0xAC, 0x52, 0x96, 0x01, 0xD6, 0xE8, 0x9F, 0x3A}};

class PadInteractionMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(PadInteractionMan, XEntityClass)

 public:
  static constexpr int32_t kNoEffect = -1;

  // Reports "c_pTheInstance == 0" when one exists already.
  PadInteractionMan();
  // Reports "c_pTheInstance != 0" when none is recorded.
  ~PadInteractionMan() override;

  static PadInteractionMan* GetInstance() { return c_pTheInstance; }

  // Hooks; none has an effect on this platform.
  int32_t PlayEffectAt(int32_t iEffect, float fX, float fY, float fZ, float fA, float fB, float fC) {
    (void)iEffect, (void)fX, (void)fY, (void)fZ, (void)fA, (void)fB, (void)fC;
    return kNoEffect;
  }
  // Always no handle: a vehicle asks again on its next update.
  int32_t StartTrackedEffect(int32_t iEffect, uint32_t uObject, float fA, float fB, float fC, float fD, float fE) {
    (void)iEffect, (void)uObject, (void)fA, (void)fB, (void)fC, (void)fD, (void)fE;
    return kNoEffect;
  }
  bool UpdateTrackedEffect(int32_t iHandle, float fA, float fB) {
    (void)iHandle, (void)fA, (void)fB;
    return true;
  }
  void StopEffect(int32_t /*iHandle*/) {}
  void StopAllEffects() {}
  void SetRumbleEnabled(bool /*bEnabled*/) {}
  void ResetEffects(int32_t /*iValue*/) {}
  void OnTallyEvent(int32_t /*iValue*/) {}
  // The in-game clock's full pauses reach the pad here.
  void OnClockPaused(bool /*bPaused*/) {}
  // The platform handle of the peep that controls a team (0..5) while that
  // peep is active, else all one-bits; a team past 5 is reported.
  static uint64_t GetTeamPlatformHandle(uint32_t uTeamIndex);
  void SetViewScale(float fA, float fB) { m_ViewScale = fA / fB; }
  float GetViewScale() const { return m_ViewScale; }

  bool IsInitialised() const { return m_bInitialised; }
  uint8_t GetLogicalState() const { return m_LogicalState; }

  // Sets the view scale to 1, has logical data unless the match is a network
  // game, and installs the in-game clock's pad hook.
  void Initialize() override;
  float LogicUpdate(float fTime) override;
  void OnRemoved() override {}
  bool HasLogicalData() override { return m_bHasLogicalData; }
  TASK_DECLARE_LOGICAL_DATA()

 private:
  static void ClockPadHook(bool bPaused);

  static inline PadInteractionMan* c_pTheInstance = nullptr;

  uint8_t m_LogicalState = 0;
  bool m_bHasLogicalData = false;
  bool m_bInitialised = false;
  uint32_t m_Unused0 = 0;
  uint32_t m_Unused1 = 0;
  float m_LastUpdateArg = 0.0f;
  float m_ViewScale = 1.0f;
};
