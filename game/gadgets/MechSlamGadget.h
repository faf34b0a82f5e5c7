// The mech slam (gadget kind 15), the mech vehicle's weapon: the owner holds
// still, then slams at once when standing, or is driven down by a force
// until it lands and slams there; the slam throws one melee punch. The
// state goes out as the params' output index after every update, and
// request 28 tells the owner shortly before the slam.
//
// Its 12-byte logical block goes before the melee gadget's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/gadgets/PunchGadget.h"

class MechSlamGadget : public PunchGadget {
  QEB_DECLARE_CLASS_RECORD(MechSlamGadget, XEntityClass)

 public:
  enum SlamState : int32_t { kSlam_Ready, kSlam_Holding, kSlam_Dropping, kSlam_Slamming, kSlam_Completing, kSlam_Done,
                             kSlam_Max };
  // The request that tells the owner the slam is about to land.
  static constexpr int32_t kRequest_SlamSoon = 28;

  struct SlamData {
    int32_t m_State;
    float m_Timer;  // GadgetParams time
    uint8_t m_SlamDue;
    uint8_t m_Pad[3];
  };
  static_assert(sizeof(SlamData) == 12);
  static constexpr uint32_t kOwnDataSize = sizeof(SlamData);

  MechSlamGadget();

  TASK_DECLARE_LOGICAL_DATA()

  void Deselect(GadgetParams* pParams) override;
  void Select(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;

  int32_t GetSlamState() const { return m_SlamLd.m_State; }
  const SlamData& GetSlamData() const { return m_SlamLd; }
  float GetDropHoldTime() const { return m_fDropHoldTime; }

  static bool IsValidData(const SlamData& d);

 private:
  SlamData m_SlamLd;
  float m_fDropHoldTime = 0.0f;
  float m_fPunchHoldTime = 0.0f;
};
