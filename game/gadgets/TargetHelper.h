// The world-space target cursor of every target-choosing gadget. The player
// moves it with pad buttons, an analog stick or the mouse; the owner's
// callback says whether the place under it is acceptable; a select press on
// an acceptable place chooses it, a direction press flips the strike
// direction, a cancel press gives up.
//
// States: 0 first frame due, 1 targeting, 2 ended. One per gadget manager;
// an AI simulation's copy carries its simulation id and touches no HUD,
// camera, UI setting or input node.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/input/LogicalGuiInput.h"
#include "game/tasktree/BaseEntity.h"

namespace QebScript {
class Datum;
}

// The owner's judgement of a place (world coordinates, y up).
class TargetHelperCallback {
 public:
  virtual ~TargetHelperCallback() = default;
  virtual bool IsValidTarget(float fX, float fY) = 0;
};

class TargetHelper : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(TargetHelper, XEntityClass)

 public:
  static constexpr int32_t kNumInputs = 13;
  enum Input : int32_t {
    kInput_Select,
    kInput_Direction,
    kInput_Cancel,
    kInput_LeftRight,
    kInput_UpDown,
    kInput_Up,
    kInput_Down,
    kInput_Left,
    kInput_Right,
    kInput_WorldX,
    kInput_WorldY,
    kInput_AltSelect,
    kInput_MouseMoved
  };
  enum State : int32_t { kState_FirstFrame, kState_Targeting, kState_Ended };

  struct TargetData {
    float m_Values[kNumInputs];
    float m_RestValues[kNumInputs];
    uint8_t m_States[kNumInputs];
    uint8_t m_Filter[2];  // bit n: input n may be read
    uint8_t m_Pad0;
    uint32_t m_GuiKey;
    int32_t m_Reserved0;
    int32_t m_State;
    int32_t m_StrikeDirection;  // 0 or 1; 2 until first toggled
    int32_t m_ActivityHandle;
    float m_StartX, m_StartY;
    float m_TargetX, m_TargetY;
    float m_CursorX, m_CursorY;
    float m_ReservedFloat;
    uint8_t m_TargetValid;
    uint8_t m_MouseSeen;
    uint8_t m_Reserved1[26];
    uint8_t m_RequiresDirection;
    uint8_t m_DirectionLocked;
    uint8_t m_Reserved2[42];
    float m_ClampAdjustX, m_ClampAdjustY;
    uint8_t m_Reserved3[12];
    uint8_t m_Cancelled;
    uint8_t m_Aborted;
    uint8_t m_AltFire;
    uint8_t m_Chosen;
    float m_DeadzoneWidth, m_DeadzoneHeight, m_TrackingSpeed;
    float m_Acceleration;
    uint8_t m_ReservedFlags[2];
    uint8_t m_Pad1[2];
    float m_LastMouseX, m_LastMouseY;
  };
  static_assert(sizeof(TargetData) == 292);
  static_assert(offsetof(TargetData, m_States) == 104 && offsetof(TargetData, m_Filter) == 117);
  static_assert(offsetof(TargetData, m_GuiKey) == 120 && offsetof(TargetData, m_State) == 128);
  static_assert(offsetof(TargetData, m_StartX) == 140 && offsetof(TargetData, m_ReservedFloat) == 164);
  static_assert(offsetof(TargetData, m_TargetValid) == 168 && offsetof(TargetData, m_RequiresDirection) == 196);
  static_assert(offsetof(TargetData, m_ClampAdjustX) == 240 && offsetof(TargetData, m_Cancelled) == 260);
  static_assert(offsetof(TargetData, m_DeadzoneWidth) == 264 && offsetof(TargetData, m_Acceleration) == 276);
  static_assert(offsetof(TargetData, m_ReservedFlags) == 280 && offsetof(TargetData, m_LastMouseX) == 284);
  static constexpr uint32_t kOwnDataSize = sizeof(TargetData);

  TargetHelper();
  ~TargetHelper() override;

  void Initialize() override;
  void OnRemoved() override;
  int32_t GetSimulationID() override { return m_SimulationID; }
  // Once, before Initialize, on an AI simulation's copy.
  void SetSimulationID(int32_t iSimID);
  // Before Initialize, for a helper that is not the gadget manager's: the
  // helper number its camera activity names (ActivityOwner::kHelper_...).
  void SetActivityHelperId(uint32_t uHelper) { m_uActivityHelper = uHelper; }
  // The live helper (not a simulation's) whose activity names that number.
  static TargetHelper* FindByActivityHelperId(uint32_t uHelper);
  TASK_DECLARE_LOGICAL_DATA()
  // Every function that writes its block watches it (or marks it): an idle
  // helper keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

  void SetUp(const QebScript::Datum* pTweak, float fX, float fY);
  void SetTracking(float fDeadzoneWidth, float fDeadzoneHeight, float fTrackingSpeed);
  void StartTargeting(TargetHelperCallback* pCallback, bool bSelectWithAltFire, bool bLockStrikeDirection);
  // The owner's per-tick call; true once the selection has ended.
  bool UpdateTargeting();
  void EndTargeting();
  bool RestartTargeting();
  void ResetInput();
  void OnCompletion();
  bool IsSetUp() const { return m_pTweak != nullptr; }
  void SetCameraClampAdjustment(float fX, float fY) {
    SetLogical(m_Ld.m_ClampAdjustX, fX);
    SetLogical(m_Ld.m_ClampAdjustY, fY);
  }
  void HideCursor();
  void UpdateHudCursor();
  void SetInputValue(int32_t iInput, float fValue);
  void ClearInput(int32_t iInput);
  // The owner's (or the AI's) placement: target and cursor together.
  void SetTargetPosition(float fX, float fY);
  void SetStrikeDirection(int32_t iDirection) { SetLogical(m_Ld.m_StrikeDirection, iDirection); }
  void SetAborted(bool b) { SetLogical(m_Ld.m_Aborted, static_cast<decltype(m_Ld.m_Aborted)>(b ? 1 : 0)); }

  float GetTargetX() const { return m_Ld.m_TargetX; }
  float GetTargetY() const { return m_Ld.m_TargetY; }
  int32_t GetStrikeDirection() const { return m_Ld.m_StrikeDirection; }
  int32_t GetState() const { return m_Ld.m_State; }
  bool IsCancelled() const { return m_Ld.m_Cancelled != 0; }
  bool IsTargetChosen() const { return m_Ld.m_Chosen != 0; }
  bool IsInvalidSelection() const { return m_bInvalidSelection; }
  bool HasActivity() const { return m_Ld.m_ActivityHandle != -1; }
  const TargetData& GetData() const { return m_Ld; }

  void OnGuiInput(const LogicalGuiInput::Event& rEvent);
  // Tracking: a peek of "Pos2" answers the target position; a poke of
  // "Pos2" places target and cursor together. Other tags go unanswered.
  void Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  void Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  static bool IsValidData(const TargetData& d);

 private:
  static bool OnTargetGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  bool Accepted(int32_t i) const { return ((m_Ld.m_Filter[i >> 3] >> (i & 7)) & 1u) != 0; }
  void SetAccepted(int32_t i, bool b);
  float Value(int32_t i) const { return Accepted(i) ? m_Ld.m_Values[i] : 0.0f; }
  uint8_t StateOf(int32_t i) const { return Accepted(i) ? m_Ld.m_States[i] : 0; }
  void Consume(int32_t i);
  void BeginTargetingFrame();
  void TargetingFrame();
  void ProcessTargetInput();
  void SetState(int32_t iState);
  void ClampToBounds();
  void TakeActivity();
  void RemoveActivity();
  // The HUD cursor's looks.
  void ShowValidity(bool bValid);
  void ShowDirection();

  TargetData m_Ld;
  const QebScript::Datum* m_pTweak = nullptr;  // the owner's, not owned
  TargetHelperCallback* m_pCallback = nullptr;  // not owned
  bool m_bInvalidSelection = false;
  int32_t m_SimulationID = -1;
  bool m_bLinkRegistered = false;
  uint32_t m_uActivityHelper = 0;  // ActivityOwner::kHelper_Target
  static constexpr uint32_t kMaxActivityHelpers = 4;
  static inline TargetHelper* c_apByActivityHelper[kMaxActivityHelpers] = {};
};
