// The teleport (gadget kind 16; equipment "Teleport" and "SafeTeleport"):
// the player picks a destination with the target cursor, where the creature
// itself answers that it fits (the owner's position test, one tick late);
// after acceptance a timed sequence strikes the fire pose, vanishes, parks
// the creature far outside the world, brings it back at the destination,
// holds it there without gravity and lets it drop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/TargetHelper.h"

class TeleportGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(TeleportGadget, XEntityClass)

 public:
  enum TeleportState : int32_t {
    kTeleport_Start,
    kTeleport_Targeting,
    kTeleport_BeforeOut,
    kTeleport_FireAnim,
    kTeleport_Out,
    kTeleport_BeforeIn,
    kTeleport_In,
    kTeleport_Suspended,
    kTeleport_Done
  };
  // The waits of states 2 to 7, in the order of the states.
  enum Delay : int32_t {
    kDelay_PreTeleportOut,
    kDelay_FireAnim,
    kDelay_TeleportOut,
    kDelay_PreTeleportIn,
    kDelay_TeleportIn,
    kDelay_Suspended,
    kNumDelays
  };
  static constexpr float kParkedX = 999999.0f;

  struct TeleportData {
    float m_DestX, m_DestY;  // world coordinates
    float m_Timer;
    int32_t m_State;
    uint8_t m_bValidTarget;
    uint8_t m_RejectSoundPending;
    uint8_t m_InSoundPending;
    uint8_t m_OutSoundPending;
    float m_OutX, m_OutY;
    float m_LastTestX, m_LastTestY;
  };
  static_assert(sizeof(TeleportData) == 36);
  static_assert(offsetof(TeleportData, m_Timer) == 8 && offsetof(TeleportData, m_State) == 12);
  static_assert(offsetof(TeleportData, m_bValidTarget) == 16 && offsetof(TeleportData, m_OutX) == 20);
  static_assert(offsetof(TeleportData, m_LastTestX) == 28);
  static constexpr uint32_t kOwnDataSize = sizeof(TeleportData);

  TeleportGadget();

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void Select(GadgetParams* pParams) override;
  void Deselect(GadgetParams* pParams) override;
  void CancelHelpers() override;
  void UpdateGadget(GadgetParams& rParams) override;
  void OnTurnEnding() override;
  TASK_DECLARE_LOGICAL_DATA()

  virtual bool IsValidTarget(float fX, float fY);
  virtual void AdvanceState(float fOwnerTime);
  void Abort();

  const TeleportData& GetTeleportData() const { return m_TeleLd; }
  int32_t GetState() const { return m_TeleLd.m_State; }
  static bool IsValidData(const TeleportData& d);

 private:
  class TargetCallback : public TargetHelperCallback {
   public:
    explicit TargetCallback(TeleportGadget* pGadget) : m_pGadget(pGadget) {}
    bool IsValidTarget(float fX, float fY) override { return m_pGadget->IsValidTarget(fX, fY); }

   private:
    TeleportGadget* m_pGadget;
  };
  void UpdateTargeting(GadgetParams& rParams);
  void Accept(GadgetParams& rParams);
  void TimedStep(GadgetParams& rParams);
  void SpawnEffect(const char* pszKey, float fX, float fY);
  static void HoldStill(GadgetParams& rParams);
  static void Float(GadgetParams& rParams);

  TeleportData m_TeleLd;
  TargetCallback m_Callback{this};
  float m_afDelays[kNumDelays] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
};
