// The homing launcher (gadget kind 4: HomingMissile, HomingClustile): a
// launcher with a target choice in front of the shot. When the owner may
// fire, the target cursor comes up and the player picks any point; then
// the launcher powers up and fires as usual, and every payload of the burst
// carries the picked point for its homing. Each new use picks again. After
// the burst it does not wait for its payloads.
//
// Its 12-byte logical block goes before the launcher's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/gadgets/ProjectileGadget.h"
#include "game/gadgets/TargetHelper.h"

class HomingGadget : public ProjectileGadget {
  QEB_DECLARE_CLASS_RECORD(HomingGadget, XEntityClass)

 public:
  struct HomingData {
    uint8_t m_TargetSoundPending;
    uint8_t m_Pad[3];
    float m_TargetSoundX, m_TargetSoundY;  // world
  };
  static_assert(sizeof(HomingData) == 12);
  static_assert(offsetof(HomingData, m_TargetSoundX) == 4);
  static constexpr uint32_t kOwnDataSize = sizeof(HomingData);

  class TargetCallback : public TargetHelperCallback {
   public:
    explicit TargetCallback(HomingGadget* pGadget) : m_pGadget(pGadget) {}
    bool IsValidTarget(float fX, float fY) override { return m_pGadget->IsValidTarget(fX, fY); }

   private:
    HomingGadget* m_pGadget;
  };

  HomingGadget();
  ~HomingGadget() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()

  void Deselect(GadgetParams* pParams) override;
  void SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) override;
  void Select(GadgetParams* pParams) override;
  void UpdateGadget(GadgetParams& rParams) override;

  void AdvanceState(GadgetParams* pParams) override;
  void UpdateStartTargeting(GadgetParams& rParams) override;
  void UpdateTargeting(GadgetParams& rParams) override;
  void UpdateTargetChosen(GadgetParams& rParams) override;
  void CustomisePayloadDrop(PayloadDrop& drop, GadgetParams& rParams) override;

  // Every point the cursor can reach is a target.
  virtual bool IsValidTarget(float /*fX*/, float /*fY*/) { return true; }

  const HomingData& GetHomingData() const { return m_HomingLd; }
  static bool IsValidData(const HomingData& d);

 private:

  HomingData m_HomingLd;
  TargetCallback m_Callback{this};
  std::string m_strTargetSound;
};
