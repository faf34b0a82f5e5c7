// The electromagnets' toss (gadget kind 18): a toss whose payload attracts
// or repels. Every selection starts in attract mode; each "FuseNext" event
// while the gadget may deploy flips the mode and announces it, and the
// payload takes the mode current at its launch.
#pragma once

#include <cstdint>

#include "game/gadgets/TossGadget.h"

class MagnetTossGadget : public TossGadget {
  QEB_DECLARE_CLASS_RECORD(MagnetTossGadget, XEntityClass)

 public:
  struct MagnetData {
    int32_t m_AttractPose;  // poser tweak handles of the two modes
    int32_t m_RepelPose;
  };
  static_assert(sizeof(MagnetData) == 8);
  static constexpr uint32_t kOwnDataSize = sizeof(MagnetData);

  MagnetTossGadget();
  TASK_DECLARE_LOGICAL_DATA()

  void SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) override;
  void Select(GadgetParams* pParams) override;
  void StartLaunch() override;
  void UpdateReady(GadgetParams& rParams) override;
  void ToggleMode() override;
  // The owner's pose of the current mode.
  int32_t GetPoserTweakHandle() const override { return IsAttract() ? m_MagLd.m_AttractPose : m_MagLd.m_RepelPose; }
  const MagnetData& GetMagnetData() const { return m_MagLd; }
  // The text key of the last mode announcement and how many were made.
  const char* GetLastAnnouncement() const { return m_pszLastAnnouncement; }
  uint32_t GetAnnouncementCount() const { return m_uAnnouncements; }

 private:
  MagnetData m_MagLd;
  const char* m_pszLastAnnouncement = "";
  uint32_t m_uAnnouncements = 0;
};
