// The off-screen activity pointers: up to eight arrows near the screen edge,
// each pointing at an interesting activity out of view and labelled with its
// distance. The manager switches them on and off (teleports and placement
// hide them).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_ZarnHUDActivity = {
    0x24AA9925, 0x124B, 0x4FE0, {0xBB, 0x9C, 0xAD, 0x8A, 0x3C, 0x61, 0x42, 0x33}};

class ZarnHUDActivity : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnHUDActivity, XEntityClass)

 public:
  static constexpr uint32_t kMaxEntries = 8;
  struct Entry {
    uint32_t m_Owner[2] = {0xFFFFFFFFu, 0};
    float m_Arrow[2] = {0.0f, 0.0f};
    float m_Scale = 1.0f;
    float m_Angle = 0.0f;
    std::string m_Text;
    bool m_bActive = false;
  };

  ZarnHUDActivity() = default;
  void Initialize() override;

  void SetEnabled(bool bOn) { m_bEnabled = bOn; }
  bool IsEnabled() const { return m_bEnabled; }
  uint32_t GetCount() const { return m_Count; }
  uint32_t GetMinimumInterest() const { return m_MinimumInterest; }
  const Entry& GetEntry(uint32_t uIndex) const { return m_Entries[uIndex < kMaxEntries ? uIndex : 0]; }

  // Where the arrow for a screen point (pixels from the centre) sits on the
  // ellipse at 0.45 of the screen size, its stored angle and the distance
  // text: a point straight above the centre gives angle 0 and (0, 0.45 H).
  static void PlaceArrow(float fScreenX, float fScreenY, float fWidth, float fHeight, Entry& rOut);

 private:
  bool m_bEnabled = true;
  uint32_t m_MinimumInterest = 0;
  uint32_t m_Count = 0;
  std::array<Entry, kMaxEntries> m_Entries;
};
