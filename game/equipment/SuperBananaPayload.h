// SuperBananaPayload: the code shared by the super banana bomb and its
// fragment, missiles that the player sets off in flight. While one is in
// play and out of the sea, a press of the creature's fire control (or of the
// alternative fire control, when it was fired with it) makes it explode
// where it is; otherwise it goes off by its fuse like any missile. Each
// listens under its class's name from its drop until it leaves play, so the
// fragments a bomb releases wait for the next press.
//
// Its 28-byte logical block (the input record, the link and the trigger
// input) goes into the snapshot in front of the missile's (its logical
// ranges are the missile's). The kinds' class records are
// SuperBananaBombPayload and SuperBananaFragmentPayload.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/equipment/MissilePayload.h"
#include "game/equipment/PayloadInputLink.h"
#include "game/input/PropertyInput.h"

class SuperBananaPayload : public MissilePayload {
 public:
  static constexpr int32_t kFireInput = 0;
  static constexpr int32_t kAltFireInput = 1;

  struct SuperBananaBlock {
    PropertyInput<2> m_Trigger;  // the fire and alternative fire controls
    int32_t m_LinkID;            // this payload's link in the input tree
    int32_t m_TriggerInput;      // kFireInput or kAltFireInput, set at the drop
  };
  static constexpr uint32_t kOwnDataSize = 28;

  ~SuperBananaPayload() override;

  void Initialize() override;
  void OnRemoved() override;
  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()
  // The trigger input 0 or 1 and a link id that is not negative.
  static bool IsValidBlock(const uint8_t* pBlock);

  void Drop(const PayloadDrop& drop) override;
  void RemoveFromPlay() override;


  const SuperBananaBlock& GetSuperBananaBlock() const { return m_Banana; }
  // The class's name, the key of its links; set at Initialize.
  const char* GetInputKey() const { return m_Link.GetKey(); }
  void OnTriggerEvent(const LogicalGuiInput::Event& rEvent);

 protected:
  // The kind's explode mode: 1 releases the chained payloads.
  explicit SuperBananaPayload(int32_t iExplodeMode);

 private:
  SuperBananaBlock m_Banana;
  PayloadInputLink m_Link;
};

static_assert(sizeof(SuperBananaPayload::SuperBananaBlock) == SuperBananaPayload::kOwnDataSize);
static_assert(offsetof(SuperBananaPayload::SuperBananaBlock, m_LinkID) == 20);
