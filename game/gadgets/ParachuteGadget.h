// The parachute and the balloon (gadget kind 7 "Parachute" and
// "CombatParachute", kind 21 "Balloon"): fire opens the canopy (or the fall
// does, once fast enough), the movement inputs steer, the wind pushes, and
// landing, the sea, damage, a second press or the turn's end close it. A
// rising canopy ("Falls" false) pulls its owner upwards instead.
//
// Beside force and camera interest it asks for two owner values: request 0
// the air friction (output vector x) and request 2 the wind response
// (output vector y).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/BaseGadget.h"

class ParachuteGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(ParachuteGadget, XEntityClass)

 public:
  enum ParachuteState : int32_t {
    kParachuteState_Closed,
    kParachuteState_Open,
    kParachuteState_Closing,
    kParachuteState_Done
  };
  static constexpr float kPressThreshold = 0.25f;

  struct ParachuteData {
    int32_t m_State;
    float m_SteerLeft, m_SteerRight;
    float m_Lift, m_Sink;
    float m_AutoDeployFallSpeed;
    float m_Control, m_UpControl, m_DownControl;
    float m_Drag, m_WindFactor;
    float m_RiseSpeed;
    uint8_t m_Falls;
    uint8_t m_OpenedChained;
    uint8_t m_OpenSoundPending;
    uint8_t m_CloseSoundPending;
    float m_SoundX, m_SoundY;  // world coordinates
  };
  static_assert(sizeof(ParachuteData) == 60);
  static_assert(offsetof(ParachuteData, m_AutoDeployFallSpeed) == 20 &&
                offsetof(ParachuteData, m_Falls) == 48);
  static_assert(offsetof(ParachuteData, m_SoundX) == 52);
  static constexpr uint32_t kOwnDataSize = sizeof(ParachuteData);

  ParachuteGadget();

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void Select(GadgetParams* pParams) override;
  void Deselect(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;
  void OnTurnEnding() override { m_ChuteLd.m_State = kParachuteState_Closing; }
  bool IsInUse() override;
  TASK_DECLARE_LOGICAL_DATA()

  const ParachuteData& GetParachuteData() const { return m_ChuteLd; }
  int32_t GetState() const { return m_ChuteLd.m_State; }
  static bool IsValidData(const ParachuteData& d);

 private:
  int32_t ControlChannel() const { return IsChainedSubGadget() ? kInput_AltFire : kInput_Fire; }
  void UpdateClosed(GadgetParams& rParams);
  void UpdateOpen(GadgetParams& rParams);
  void UpdateClosing(GadgetParams& rParams);
  // Tells the turn record (and through it the front end) that the canopy
  // opened or closed.
  void AnnounceToggle();
  static void SetAirAndWind(GadgetParams& rParams, float fFriction, float fWind);

  ParachuteData m_ChuteLd;
};
