// The off-screen activity pointers: up to eight arrows near the screen edge,
// each pointing at an interesting activity out of view and labelled with its
// distance. The manager switches them on and off (teleports and placement
// hide them). Every frame the element follows the activity manager's
// owners: an owner out of view gets an entry (kept while it stays out of
// view), its arrow placed on an ellipse at 0.45 of the screen size. Where
// the camera looks is the local player's view, so nothing here is logical
// data.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/match/ActivityMan.h"
#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_ZarnHUDActivity = {
    0x24AA9925, 0x124B, 0x4FE0, {0xBB, 0x9C, 0xAD, 0x8A, 0x3C, 0x61, 0x42, 0x33}};

class ZarnHUDActivity : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnHUDActivity, XEntityClass)

 public:
  static constexpr uint32_t kMaxEntries = 8;
  static constexpr int32_t kMaxInterest = 11;
  struct Entry {
    ActivityOwner m_Owner = ActivityOwner::None();
    float m_Arrow[2] = {0.0f, 0.0f};
    float m_Scale = 1.0f;
    float m_Angle = 0.0f;
    int32_t m_Distance = 0;  // screen pixels from the arrow to the activity
    std::string m_Text;      // the distance, as its label shows it
    bool m_bActive = false;
  };

  ZarnHUDActivity() = default;
  void Initialize() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical | kUpdateGraphical; }
  // Tracks the frame's activities over the UI screen's size (nothing while
  // disabled, while the round results show, or without a screen size).
  float GraphicalUpdate(float fGraphicalTime) override;
  // One frame's tracking over a screen of fWidth x fHeight pixels.
  void Track(float fWidth, float fHeight);
  // Every active entry's arrow and its distance label.
  void Draw() const;

  void SetEnabled(bool bOn) { m_bEnabled = bOn; }
  bool IsEnabled() const { return m_bEnabled; }
  uint32_t GetCount() const { return m_Count; }
  uint32_t GetMinimumInterest() const { return m_MinimumInterest; }
  const Entry& GetEntry(uint32_t uIndex) const { return m_Entries[uIndex < kMaxEntries ? uIndex : 0]; }

  // Where the arrow for a screen point (pixels from the centre) sits on the
  // ellipse at 0.45 of the screen size, its stored angle and the distance
  // text: a point straight above the centre gives angle 0 and (0, 0.45 H).
  static void PlaceArrow(float fScreenX, float fScreenY, float fWidth, float fHeight, Entry& rOut);
  // Where each active entry's distance label is drawn (its centre, pixels
  // from the screen centre, y up): 1.5 arrow heights from the arrow towards
  // the screen centre. Of labels that would cover one another (closer than
  // fLabelWidth across and a line down) only the nearest activity's is
  // shown (the first of equals): arrows of activities that lie the same way
  // share one legible label rather than a column of them along the edge.
  static void LayOutLabels(const Entry* pEntries, uint32_t uCount, float fArrowLength, float fLabelWidth,
                           float fLineHeight, float (*pafOut)[2], bool* pbShown);

 private:
  void RemoveEntry(uint32_t uIndex);

  bool m_bEnabled = true;
  uint32_t m_MinimumInterest = 0;
  uint32_t m_Count = 0;
  std::array<Entry, kMaxEntries> m_Entries;
};
