// Lets the player of the current team choose which of its creatures acts:
// highlights one creature at a time, cycles to the next selectable one on
// "FuseNext", and on the release of fire (or a move, jump or vehicle key
// held) makes the highlighted creature current.
//
// One per main gadget manager (never in an AI simulation). States: 0 idle,
// 1 armed (Start), 2 selecting (after the fire press, or at once with flag
// bit 0); Commit and Stop go back to 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/input/PropertyInput.h"
#include "game/tasktree/BaseEntity.h"

class ZarnSelectHelper : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnSelectHelper, XEntityClass)

 public:
  static constexpr int32_t kNumInputs = 6;
  enum Input : int32_t { kInput_Fire, kInput_Next, kInput_Left, kInput_Right, kInput_Jump, kInput_Vehicle };
  enum State : int32_t { kState_Idle, kState_Armed, kState_Selecting };
  static constexpr uint8_t kFlag_Immediate = 0x01;
  static constexpr uint8_t kFlag_Second = 0x02;

  struct SelectData {
    PropertyInput<kNumInputs> m_Input;  // 55 bytes and a padding byte
    int32_t m_InputLinkKey;
    uint8_t m_FirstReleaseSeen;
    uint8_t m_Reserved[7];
    uint8_t m_Flags;
    uint8_t m_Pad0[3];
    int32_t m_State;
    int32_t m_TeamIndex;
    int32_t m_UnitIndex;
    int32_t m_ActivityHandle;
    float m_HighlightX, m_HighlightY;
    float m_ActivityExpiry;
    uint8_t m_TabSoundPending;
    uint8_t m_HighlightSoundPending;
    uint8_t m_Pad1[2];
    float m_SoundX, m_SoundY;
  };
  static_assert(sizeof(SelectData) == 112);
  static_assert(offsetof(SelectData, m_InputLinkKey) == 56 && offsetof(SelectData, m_Flags) == 68);
  static_assert(offsetof(SelectData, m_State) == 72 && offsetof(SelectData, m_HighlightX) == 88);
  static_assert(offsetof(SelectData, m_ActivityExpiry) == 96 && offsetof(SelectData, m_SoundX) == 104);
  static constexpr uint32_t kOwnDataSize = sizeof(SelectData);

  ZarnSelectHelper();
  ~ZarnSelectHelper() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;
  int32_t GetSimulationID() override { return -1; }
  TASK_DECLARE_LOGICAL_DATA()
  // Every function that writes its block watches it (or marks it): an idle
  // helper keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

  void Start(int32_t iTeam, int32_t iUnit);
  // The per-tick step; true while selecting.
  bool Update();
  void Stop();
  bool Commit();
  void SelectNext();
  // The team's next selectable unit after iUnit in index order, with
  // wrap-around; -1 when no other unit can be selected.
  static int32_t NextSelectableUnit(uint32_t uTeam, int32_t iUnit);
  uint32_t SelectUnit(int32_t iUnit);
  // The highlighted unit's creature index, or -1.
  int32_t GetSelectedZarn() const;

  int32_t GetState() const { return m_Ld.m_State; }
  int32_t GetHighlightedUnit() const { return m_Ld.m_UnitIndex; }
  uint8_t GetFlags() const { return m_Ld.m_Flags; }
  void SetFlags(uint8_t uFlags) { SetLogical(m_Ld.m_Flags, uFlags); }
  bool IsTabSoundPending() const { return m_Ld.m_TabSoundPending != 0; }
  bool HasActivity() const { return m_Ld.m_ActivityHandle != -1; }
  void OnGuiInput(const LogicalGuiInput::Event& rEvent);
  static bool IsValidData(const SelectData& d);

  // Tracking (the camera follows the highlight): peeks of "Pos2" (the
  // highlighted position) and "Pos3" (GetTrackPosition3), pokes of both.
  virtual void GetTrackPosition3(float& x, float& y, float& z) const;
  virtual void SetTrackPosition3(float x, float y, float z);
  void Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  void Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;

 private:
  static bool OnSelectGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  void Advance();
  void Begin();
  void EndSelection();
  void Highlight(int32_t iTeam, int32_t iUnit);
  void UpdateActivity(const char* pszInterest);
  void RemoveActivity();
  void SelectingStep();

  SelectData m_Ld;
};
