// The skip-go utility (gadget kind 13): while it is selected the creature
// waits with a looping skip sound, and one press of fire ends the turn in
// that same tick. A creature inside a vehicle skips without a press.
#pragma once

#include <string>

#include "game/gadgets/BaseGadget.h"

class BaseSound;

class SkipGoGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(SkipGoGadget, XEntityClass)

 public:
  struct SkipGoData {
    PropertyInput<1> m_Input;  // "ZarnFireWeapon"
    int32_t m_InputLinkKey;
    uint8_t m_AcceptSoundPending;
    uint8_t m_Pad[3];
    float m_AcceptX, m_AcceptY;  // world coordinates
  };
  static_assert(sizeof(SkipGoData) == 28);
  static_assert(offsetof(SkipGoData, m_InputLinkKey) == 12 && offsetof(SkipGoData, m_AcceptX) == 20);
  static constexpr uint32_t kOwnDataSize = sizeof(SkipGoData);

  SkipGoGadget();
  ~SkipGoGadget() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;
  void Select(GadgetParams* pParams) override;
  void Deselect(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;
  TASK_DECLARE_LOGICAL_DATA()

  void OnGuiInput(const LogicalGuiInput::Event& rEvent);
  const SkipGoData& GetSkipGoData() const { return m_SkipLd; }
  BaseSound* GetSkipSound() const { return m_pSkipSound; }
  static bool IsValidData(const SkipGoData& d);

 private:
  static bool OnSkipGoGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);

  SkipGoData m_SkipLd;
  BaseSound* m_pSkipSound = nullptr;  // a child of the gadget, which owns it
  std::string m_strAcceptSound;
};
