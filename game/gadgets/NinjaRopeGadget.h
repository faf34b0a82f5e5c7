// The ninja rope (gadget kind 6; equipment "NinjaRope", "NinjaRopePro" and
// "EasyMode"): the creature aims and fires a hooked rope; the rope physics
// (a child task of the gadget) flies, attaches, swings and reels it, and
// the gadget turns the player's input into the rope's controls and the
// rope's state into the owner's requests. With ropes left the creature may
// let go in mid-air and fire again before it lands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/BaseGadget.h"

class NinjaRopePhysics;

class NinjaRopeGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(NinjaRopeGadget, XEntityClass)

 public:
  enum RopeInput : int32_t { kRope_Left, kRope_Right, kRope_Up, kRope_Down, kRope_Fire };
  static constexpr int32_t kNumRopeInputs = 5;
  static constexpr int32_t kInfiniteSwings = 9999;
  // Phase flag bits.
  static constexpr uint8_t kPhase_HookInFlight = 0x01;
  static constexpr uint8_t kPhase_Booked = 0x02;

  struct RopeGadgetData {
    PropertyInput<kNumRopeInputs> m_Input;
    int32_t m_InputLinkKey;
    int32_t m_EndingState;  // 0 running, 4 let-go requested, 5 finished
    int32_t m_Swings;
    uint8_t m_Spare;
    uint8_t m_ImpactShown;
    uint8_t m_FireSoundDone;
    uint8_t m_ChainedDeployed;
    int32_t m_RopeFacing;  // 1 right, 0 left, 2 not yet set
    uint8_t m_Phase;
    uint8_t m_Pad0[3];
    int32_t m_Steer[4];  // left, right, up, down
    float m_Spin;
    int32_t m_AimMarker;
    uint8_t m_FireSoundPending;
    uint8_t m_ImpactSoundPending;
    uint8_t m_Pad1[2];
    float m_FireSoundX, m_FireSoundY;  // legacy coordinates
  };
  static_assert(sizeof(PropertyInput<kNumRopeInputs>) == 48);
  static_assert(sizeof(RopeGadgetData) == 108);
  static_assert(offsetof(RopeGadgetData, m_InputLinkKey) == 48 && offsetof(RopeGadgetData, m_Spare) == 60);
  static_assert(offsetof(RopeGadgetData, m_RopeFacing) == 64 && offsetof(RopeGadgetData, m_Steer) == 72);
  static_assert(offsetof(RopeGadgetData, m_AimMarker) == 92 && offsetof(RopeGadgetData, m_FireSoundX) == 100);
  static constexpr uint32_t kOwnDataSize = sizeof(RopeGadgetData);

  NinjaRopeGadget();
  ~NinjaRopeGadget() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void OnRemoved() override;
  void Select(GadgetParams* pParams) override;
  void Deselect(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;
  void OnTurnEnding() override;
  bool IsInUse() override;
  std::string GetStatusText() override;
  TASK_DECLARE_LOGICAL_DATA()

  virtual void ShowAimMarker(const GadgetParams& rParams);
  virtual void HideAimMarker();

  void OnGuiInput(const LogicalGuiInput::Event& rEvent);
  const RopeGadgetData& GetRopeGadgetData() const { return m_RopeGLd; }
  NinjaRopePhysics* GetRope() const { return m_pRope; }
  int32_t GetRopeState() const;
  static bool IsValidData(const RopeGadgetData& d);

 private:
  static bool OnRopeGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  void UpdateReady(GadgetParams& rParams);
  void UpdateFiring(GadgetParams& rParams);
  void UpdateSwinging(GadgetParams& rParams);
  void UpdateBetweenRopes(GadgetParams& rParams);
  void UpdateEnding(GadgetParams& rParams);
  void SetRopeState(int32_t iState);

  RopeGadgetData m_RopeGLd;
  NinjaRopePhysics* m_pRope = nullptr;  // a child task of the gadget, which holds it
  bool m_bLinkRegistered = false;
  float m_afDeadZones[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
