// The logic of the turn stage and the heart of play: one instance per
// round runs every turn of it through a fixed cycle of main states (next
// team, sudden death, crate drop, hot seat, creature choice, the player's
// control under the turn clock, waiting for the world to settle and
// applying damage, retreat, the end of the turn, the remaining damage and
// deaths, replay, water rise, scripts and the end-of-turn grace time), until
// the round ends.
//
// The turn's shared record is BaseTurnStats; BaseTurnEnder is where anyone
// asks for the turn to end. Damage is applied by a sub-state machine that
// plays deaths one at a time, vehicles before creatures, each after the
// "ZarnDeathDelaySecs" delay.
//
// The round's gameplay managers (gadgets, vehicles, crates, payloads,
// crafting, creature speech, the AI) are called where the flow says. A
// manager that does not exist (a subsystem not part of this build, or a
// round without computer teams for the AI) is skipped: the flow takes its
// "nothing to wait for" answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/input/LogicalGuiInput.h"
#include "game/match/BaseTurnLogic.h"
#include "qeb/xapp/XEntityClass.h"

class BaseTurnStats;

class TurnLogic : public BaseTurnLogic {
  QEB_DECLARE_CLASS_RECORD(TurnLogic, XEntityClass)

 public:
  enum MainState : int32_t {
    kMainState_Born = 0,
    kMainState_WaitInit,
    kMainState_Init,
    kMainState_WaitOpen,
    kMainState_InitTurn,
    kMainState_SuddenDeath,
    kMainState_CrateDrop,
    kMainState_KnockoutCycle,
    kMainState_HotSeat,
    kMainState_ZarnSelect,
    kMainState_InTurn,
    kMainState_WaitQuiescence,
    kMainState_ApplyingDamage1,
    kMainState_RetreatTime,
    kMainState_EndingTurn,
    kMainState_ApplyingDamage2,
    kMainState_WaitReactions,
    kMainState_Replay1,
    kMainState_Replay2,
    kMainState_RaisingWater,
    kMainState_ApplyingDamage3,
    kMainState_WaitForScript,
    kMainState_Sync,
    kMainState_Dead,
    kMaxMainStates
  };
  enum SubState : int32_t {
    kSubState_Invalid = 0,
    kSubState_PreApplyDamageDelay,
    kSubState_ApplyingDamage,
    kSubState_Waiting,
    kSubState_PayloadAction,
    kSubState_VehicleDeathSequence,
    kSubState_ZarnDeathSequence,
    kNumSubStates
  };
  // Turn flags.
  static constexpr uint32_t kFlag_FiveSecondsSpoken = 0;
  static constexpr uint32_t kFlag_IdleSpoken = 1;
  static constexpr uint32_t kFlag_NoTurnLimit = 2;
  static constexpr uint32_t kFlag_Reserved3 = 3;
  static constexpr uint32_t kFlag_SuddenDeathWarned = 4;
  static constexpr uint32_t kFlag_SuddenDeath = 5;
  static constexpr uint32_t kFlag_Reserved6 = 6;
  static constexpr uint32_t kFlag_ShortOnTimeSpoken = 7;
  static constexpr uint32_t kFlag_NoHotSeatLimit = 8;
  static constexpr uint32_t kFlag_NoRetreatLimit = 9;

  struct TurnLogicData {
    int32_t m_MainState;
    int32_t m_SubState;
    uint32_t m_Flags;
    int32_t m_DyingVehicle;
    int32_t m_DyingZarn;
    int32_t m_Reserved;
    float m_DamageDelay;
    int32_t m_Activity;
  };
  static_assert(sizeof(TurnLogicData) == 32);
  static_assert(offsetof(TurnLogicData, m_DamageDelay) == 24);
  static constexpr uint32_t kOwnDataSize = 32;

  TurnLogic();
  ~TurnLogic() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  // Draws the event system's debug overlay.
  float GraphicalUpdate(float fTime) override;
  void OnRemoved() override;
  void Suspend() override {}
  void Resume() override {}
  void PostRestoreSnapshot() override;
  void Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;

  TASK_DECLARE_LOGICAL_DATA()
  // Every function that writes its block watches it (or marks it): a quiet
  // one keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

  void SetMainState(int32_t iState, bool bResetSubState);
  void SetSubState(int32_t iState) { SetLogical(m_TurnLd.m_SubState, iState); }
  int32_t GetMainState() const { return m_TurnLd.m_MainState; }
  int32_t GetSubState() const { return m_TurnLd.m_SubState; }
  uint32_t GetTurnFlags() const { return m_TurnLd.m_Flags; }
  bool IsFlag(uint32_t uIndex) const;
  void SetFlag(uint32_t uIndex, bool bValue);
  float GetDamageDelay() const { return m_TurnLd.m_DamageDelay; }
  float GetDeathDelay() const { return m_DeathDelay; }
  // Sudden-death events counted this round (the tally manager's count joins
  // with the progression subsystem).
  uint32_t GetSuddenDeathCount() const { return m_SuddenDeathTally; }
  static const char* GetStateString(int32_t iState);
  static const char* GetSubStateString(int32_t iState);

  // Clocks, shared turn checks, damage, vital creatures.
  void UpdateTimers();
  void UpdateMain_TurnCommon();
  bool ApplyDamageStep();
  bool CheckVitalZarns();
  void AddTurnActivity();
  void RemoveTurnActivity();

 private:
  void StartMain_WaitInit();
  void StartMain_WaitOpen();
  void StartMain_InitTurn();
  void StartMain_SuddenDeath();
  void StartSuddenDeathEffects();
  void StartMain_CrateDrop();
  void StartMain_HotSeat();
  void EndHotSeat();
  void StartMain_ZarnSelect();
  void StartMain_InTurn();
  void StartMain_WaitQuiescence();
  void StartMain_ApplyingDamage1();
  void StartMain_RetreatTime();
  void StartMain_EndingTurn();
  void StartMain_ApplyingDamage2();
  void StartMain_Replay1();
  void StartMain_RaisingWater();
  void StartMain_ApplyingDamage3();
  void StartMain_WaitForScript();
  void StartMain_Sync();
  void StartMain_Dead();

  void UpdateMain_InTurn();
  void UpdateMain_WaitQuiescence();
  void UpdateMain_ApplyingDamage1();
  void UpdateMain_RetreatTime();
  void UpdateMain_EndingTurn();
  void UpdateMain_Replay1();
  void UpdateMain_Sync();
  void RunMainUpdate();
  void SignalTurnEnd(const char* pszWhere);

  TurnLogicData m_TurnLd;
  float m_WarningTime = 0.0f;
  float m_DeathDelay = 0.0f;
  bool m_bCentreUponDeath = false;
  uint32_t m_EndOfTurnGrace = 0;
  uint32_t m_SuddenDeathTally = 0;
  // Presentation, outside the logical block: the camera shake of sudden
  // death (duration, fade-off, magnitude x and y, frequency x and y) and the
  // sound effects' fade-in.
  float m_aShake[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  float m_VignetteDefault = 0.0f;
  float m_afTintColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_TintStrength = 0.0f;
  float m_EffectsTarget = 1.0f;
  float m_EffectsVolume = 1.0f;
  float m_FadeStep = 0.5f / 60.0f;
  bool m_bFadeHold = false;

 public:
  // The sound effects' fade: the volume applied now, its target and whether
  // it is held at 0.
  float GetEffectsVolume() const { return m_EffectsVolume; }
  float GetEffectsTarget() const { return m_EffectsTarget; }
  bool IsEffectsFadeHeld() const { return m_bFadeHold; }
  // Input that reaches the turn's link: in the hot seat it ends the
  // hand-over.
  void OnInput(const LogicalGuiInput::Event& rEvent);
  // The player asks for an instant replay of the turn: counted in the
  // statistics (once a turn) and handed to the replay manager.
  void RequestReplay();
  // A match replay's recorded request, in the tick it was made in.
  void PlayRecordedReplayRequest();

 private:
  void FadeInEffects();
  void SelectRoundMusic();
  void ResetScreenTint();
  void CentreCameraUponDeath();
  // The turn's input links and the user masks of the input nodes.
  void SetUpInputRouting();
  static bool OnInputLink(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  // The turn logic whose turn activity the register names (the activity's
  // owner is the turn, not this object's trackable handle).
  static inline TurnLogic* c_pActivityHolder = nullptr;
};
