// The pad interaction manager: the match's hook for controller-side effects
// (effects at a position, looping effects that follow an object, stopping
// effects, the vibration switch).
//
// Rumbles go to the pads through the input layer's rumble output, which
// the manager feeds every tick with the camera's position and the attached
// devices; the other hooks have no effect here. The manager takes part in
// the match's logical snapshots with one byte of state (none in a network
// game); rumble is never part of it. A singleton that the game flow creates for the front end and for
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

  // Pad rumble (QebRumbleOutput, felt on every local pad; the team
  // argument is kept for its callers: our pads are not per team). A timed
  // rumble at a world position, with its motor strengths (0..255) and the
  // drop-off distances from the camera; answers a handle, kNoEffect when
  // rumble is off or the request has no strength.
  int32_t RequestRumble(float fX, float fY, uint32_t uSmall, uint32_t uLarge, float fDuration,
                        float fDropoffStart, float fDropoffEnd, int32_t iTeam);
  // A rumble that follows a position until stopped.
  int32_t StartPersistentRumble(float fX, float fY, uint32_t uSmall, uint32_t uLarge, float fDropoffStart,
                                float fDropoffEnd, int32_t iTeam);
  void StopPersistentRumble(int32_t iHandle);
  // Moves it; false when it has ended (rumble switched off).
  bool UpdatePersistentRumble(int32_t iHandle, float fX, float fY);
  void StopAllEffects();
  // The player's vibration option.
  void SetRumbleEnabled(bool bEnabled);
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
  // A match's rumbles end with it.
  void OnRemoved() override;
  bool HasLogicalData() override { return m_bHasLogicalData; }
  TASK_DECLARE_LOGICAL_DATA()
  // Its state byte is written by nothing but a restore (which marks), and
  // Initialize, which decides whether it has logical data, marks it.
  bool MarksLogicalWrites() const override { return true; }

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
