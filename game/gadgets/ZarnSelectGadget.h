// The creature-selection utility (gadget kind 14): runs the selection
// helper while the utility is in use, then lets the chosen creature act.
// States: 0 waiting, 1 selecting, 2 done.
#pragma once

#include <string>

#include "game/gadgets/BaseGadget.h"

class ZarnSelectGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(ZarnSelectGadget, XEntityClass)

 public:
  enum State : int32_t { kState_Waiting, kState_Selecting, kState_Done };
  struct SelectGadgetData {
    int32_t m_State;
    uint8_t m_Reserved;
    uint8_t m_AcceptSoundPending;
    uint8_t m_Pad[2];
    float m_SoundX, m_SoundY;
  };
  static_assert(sizeof(SelectGadgetData) == 16);
  static constexpr uint32_t kOwnDataSize = sizeof(SelectGadgetData);

  ZarnSelectGadget();

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void Select(GadgetParams* pParams) override;
  void Deselect(GadgetParams* pParams) override;
  void CancelHelpers() override;
  std::string GetStatusText() override;
  void UpdateGadget(GadgetParams& rParams) override;
  bool CanSwitchEquip(int32_t iEquip, GadgetParams* pParams) override;
  void OnTurnEnding() override;
  TASK_DECLARE_LOGICAL_DATA()

  int32_t GetState() const { return m_SelLd.m_State; }

  // The use's own Finish below (private) would hide the task's.
  using TaskObject::Finish;

 private:
  void BeginSelecting(GadgetParams& rParams);
  void UpdateSelecting(GadgetParams& rParams);
  void Finish(GadgetParams& rParams);
  void StopSelection();
  static void SetMovement(GadgetParams& rParams, bool bAllowed);

  SelectGadgetData m_SelLd;
  float m_fTimeBonus = 0.0f;
  std::string m_strAcceptSound;
};
