// A toss that drops five payloads in five successive logic ticks (gadget
// kind 24), each with its own payload kind and velocity from the data
// ("Payloads.Payload1" .. 5, "DeployVelocities.Velocity1" .. 5); the five
// count as one deployment. It makes no room test.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/gadgets/TossGadget.h"

class MultiTossGadget : public TossGadget {
  QEB_DECLARE_CLASS_RECORD(MultiTossGadget, XEntityClass)

 public:
  static constexpr int32_t kNumPayloads = 5;

  struct MultiData {
    int32_t m_Kinds[kNumPayloads];
    float m_Velocities[kNumPayloads][2];  // world velocity for facing right
    int32_t m_Launched;                   // 0 to 4: the next payload
  };
  static_assert(sizeof(MultiData) == 64);
  static_assert(offsetof(MultiData, m_Velocities) == 20 && offsetof(MultiData, m_Launched) == 60);
  static constexpr uint32_t kOwnDataSize = sizeof(MultiData);

  MultiTossGadget();
  TASK_DECLARE_LOGICAL_DATA()

  void Select(GadgetParams* pParams) override;
  void Deselect(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;
  void UpdateLaunching(GadgetParams& rParams) override;

  const MultiData& GetMultiData() const { return m_MultiLd; }
  static bool IsValidData(const MultiData& d);

 private:
  MultiData m_MultiLd;
};
