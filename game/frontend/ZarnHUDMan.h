// The creature heads-up display manager: one HUD entry per creature of the
// round (health bar, name, damage numbers) and the pickup panel that shows
// collected crate contents.
//
// The match flow waits for IsReady before it moves on after damage and at
// the end of a round, so the entries' animations run on logic time (each
// logic update takes one logic step off every running animation): a drawn
// and a headless run wait the same number of ticks. This build draws
// nothing; the entries and the pickup slots keep their state and timers.
// None of it is logical data.
#pragma once

#include <array>
#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_ZarnHUDMan = {
    0x706A5CC7, 0xF940, 0x4FF4, {0xA5, 0xD4, 0x55, 0xDD, 0x87, 0x15, 0x5E, 0xA6}};

class ZarnHUDMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(ZarnHUDMan, XEntityClass)

 public:
  static constexpr int32_t kNumEntries = 48;
  static constexpr int32_t kNumPickupSlots = 12;
  // How long a pickup stays on the panel, in seconds of logic time.
  static constexpr float kPickupSeconds = 2.0f;

  struct Pickup {
    bool m_bInUse = false;
    int32_t m_Content = -1;
    int32_t m_Team = -1;
    int32_t m_Equipment = -1;
    int32_t m_Quantity = 0;
    float m_TimeLeft = 0.0f;
  };

  ZarnHUDMan();
  ~ZarnHUDMan() override;
  static ZarnHUDMan* GetInstance() { return c_pTheInstance; }

  // Runs the entries' animations and the pickups' display time.
  float LogicUpdate(float fLogicalTime) override;

  // True when every entry has finished its animations.
  bool IsReady() const;
  // Starts (or lengthens) an animation of a creature's entry.
  void AnimateEntry(int32_t iEntry, float fSeconds);
  float GetEntryAnimationLeft(int32_t iEntry) const;

  // Shows a collected crate content in the first free pickup slot; nothing
  // for the content -1 or 45, or when every slot is showing one. Answers
  // the slot, or -1.
  int32_t ShowCratePickup(int32_t iContent, int32_t iTeam, int32_t iEquipment, int32_t iQuantity);
  const Pickup& GetPickup(int32_t iSlot) const { return m_Pickups[static_cast<size_t>(iSlot)]; }

 private:
  static inline ZarnHUDMan* c_pTheInstance = nullptr;

  std::array<float, kNumEntries> m_AnimationLeft{};
  std::array<Pickup, kNumPickupSlots> m_Pickups{};
};
