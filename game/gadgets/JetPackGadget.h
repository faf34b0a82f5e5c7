// The jet pack (gadget kind 5 "JetPack" and kind 22 "JetPackDropTank"): a
// first fire press lights it, the movement inputs then push the creature
// through the air while fuel lasts, and a second press, the sea, the end of
// the turn or an empty tank put it out. The gadget only writes requests
// (force, velocity limit, lift-off position, facing, camera interest, fuel
// read-out) for its owner to apply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/BaseGadget.h"

class BaseSound;

class JetPackGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(JetPackGadget, XEntityClass)

 public:
  enum JetPackState : int32_t {
    kJetPackState_Ready,
    kJetPackState_Flying,
    kJetPackState_Stopping,
    kJetPackState_Done
  };
  static constexpr uint32_t kMaxLift = 20;
  static constexpr float kPressThreshold = 0.25f;
  static constexpr float kBurnStep = 0.3f;
  static constexpr float kEmptyFuel = 1.0f / 65536.0f;

  struct JetPackData {
    int32_t m_State;
    uint8_t m_Started;
    uint8_t m_TrailSoundOn;
    uint8_t m_ReleaseSoundDone;
    uint8_t m_Pad0;
    float m_Fuel;
    int32_t m_ThrustLeft;
    int32_t m_ThrustRight;
    int32_t m_ThrustUp;
    float m_SideBurn;
    float m_UpBurn;
    uint8_t m_Spare;
    uint8_t m_TurnPending;
    uint8_t m_IdleReleasePending;
    uint8_t m_Pad1;
    float m_SoundX, m_SoundY;  // world coordinates
    uint32_t m_LiftCount;
    float m_IdleTime;
  };
  static_assert(sizeof(JetPackData) == 52);
  static_assert(offsetof(JetPackData, m_Fuel) == 8 && offsetof(JetPackData, m_SideBurn) == 24);
  static_assert(offsetof(JetPackData, m_Spare) == 32 && offsetof(JetPackData, m_SoundX) == 36);
  static_assert(offsetof(JetPackData, m_LiftCount) == 44 && offsetof(JetPackData, m_IdleTime) == 48);
  static constexpr uint32_t kOwnDataSize = sizeof(JetPackData);

  JetPackGadget();
  ~JetPackGadget() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void Select(GadgetParams* pParams) override;
  void Deselect(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;
  void OnTurnEnding() override;
  bool IsInUse() override;
  bool TryChainGadget(int32_t iEquip) override;
  std::string GetStatusText() override;
  TASK_DECLARE_LOGICAL_DATA()

  // The speed limit per axis ("MaxJetpackSpeed") on both axes.
  void GetMaxSpeed(float& rX, float& rY) const { rX = rY = m_fMaxSpeed; }
  const JetPackData& GetJetPackData() const { return m_JetLd; }
  int32_t GetState() const { return m_JetLd.m_State; }
  BaseSound* GetTrailSound() const { return m_pTrailSound; }
  static bool IsValidData(const JetPackData& d);

 private:
  void UpdateReady(GadgetParams& rParams);
  void UpdateFlying(GadgetParams& rParams);
  void UpdateStopping(GadgetParams& rParams);
  void ConsumeFuel(GadgetParams& rParams, int32_t n);
  // The base's trail, then the burn's sound.
  int32_t UpdateTrailEffect(const GadgetParams& rParams) override;
  void StopTrailEffect(bool bImmediate = false) override;
  void Stop();

  JetPackData m_JetLd;
  std::string m_strReleaseSound;
  std::string m_strIdleReleaseSound;
  float m_fMaxSpeed = 0.0f;
  float m_fFuelDecayRate = 0.0f;
  float m_fGravityScale = 0.0f;
  float m_fInterestTimeOut = 0.0f;
  BaseSound* m_pTrailSound = nullptr;  // children of the gadget, which owns them
  BaseSound* m_pIdleSound = nullptr;
};
