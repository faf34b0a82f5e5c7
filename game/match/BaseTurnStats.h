// The shared record of the turn in progress: which team, creature and unit
// play, the turn count, the turn clock, the wind, the water level and the
// flags with which the turn logic, gadgets, creatures, the camera, the
// interface and the AI tell each other what phase the turn is in. A
// singleton entity, child of the turn logic, living for one round.
//
// Its own logic: choosing a new wind (from the logical random generator),
// the end-of-turn countdown on lit keyboards, the one-tick notification
// pulses and the sticky player-acted flag.
//
// Team, creature and unit indices outside their ranges are reported and
// refused (the stored index stays as it was).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/XChangeFlag.h"

class BaseTurnStats : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(BaseTurnStats, XEntityClass)

 public:
  static constexpr uint32_t kMaxTeamsPerRound = 6;
  static constexpr uint32_t kMaxZarnsPerRound = 48;
  static constexpr int32_t kWaterRiseRate_Count = 4;
  static constexpr int32_t kWindPowerMax = 11;
  static constexpr uint32_t kNoTeam = ~0u;

  struct TurnStatsData {
    int32_t m_TurnCount;
    float m_TurnTime;
    uint32_t m_CurrentTeam;
    uint32_t m_CurrentZarn;
    uint32_t m_CurrentUnit;
    int32_t m_Reserved0;
    float m_Wind;
    float m_WaterLevel;
    float m_TargetWaterLevel;
    uint8_t m_DroppingCrate;
    uint8_t m_EndOfHotSeatRequested;
    uint8_t m_InHotSeatTime;
    uint8_t m_GadgetBusy;
    uint8_t m_WeaponSelectAllowed;
    uint8_t m_EquipInUse;
    uint8_t m_DamagePending;
    uint8_t m_ZarnDamagePending;
    uint8_t m_RetreatRequested;
    uint8_t m_Pad0[3];
    float m_RetreatTime;
    uint8_t m_InRetreatTime;
    uint8_t m_WeaponUsed;
    uint8_t m_PlayerActed;
    uint8_t m_PlayerActedSticky;
    uint8_t m_ScriptHoldingTurn;
    uint8_t m_Pad1[3];
    float m_ReservedVector[3];
    float m_IdleTime;
    uint8_t m_ShotRecorded;
    uint8_t m_TurnTimerRunning;
    uint8_t m_WaitingForScript;
    uint8_t m_PlayerInControl;
    uint8_t m_TurnTimeExpired;
    uint8_t m_InPlacement;
    uint8_t m_MainPhaseActive;
    uint8_t m_Pad2;
    uint32_t m_TurnFrames;
  };
  static_assert(sizeof(TurnStatsData) == 88);
  static_assert(offsetof(TurnStatsData, m_Wind) == 24);
  static_assert(offsetof(TurnStatsData, m_DroppingCrate) == 36);
  static_assert(offsetof(TurnStatsData, m_WeaponSelectAllowed) == 40);
  static_assert(offsetof(TurnStatsData, m_RetreatRequested) == 44);
  static_assert(offsetof(TurnStatsData, m_RetreatTime) == 48);
  static_assert(offsetof(TurnStatsData, m_PlayerActed) == 54);
  static_assert(offsetof(TurnStatsData, m_ReservedVector) == 60);
  static_assert(offsetof(TurnStatsData, m_IdleTime) == 72);
  static_assert(offsetof(TurnStatsData, m_ShotRecorded) == 76);
  static_assert(offsetof(TurnStatsData, m_TurnTimeExpired) == 80);
  static_assert(offsetof(TurnStatsData, m_TurnFrames) == 84);
  static constexpr uint32_t kOwnDataSize = 88;

  BaseTurnStats();
  ~BaseTurnStats() override;
  static BaseTurnStats* GetInstance() { return c_pTheInstance; }

  int32_t GetTurnCount() const { return m_Ld.m_TurnCount; }
  void NextTurn();
  float GetTurnTime() const { return m_Ld.m_TurnTime; }
  float GetTurnTimeRemaining() const { return m_Ld.m_TurnTime; }
  // Stores the clock, then runs the countdown lighting.
  void SetTurnTime(float fTime);
  bool IsTurnTimerRunning() const { return m_Ld.m_TurnTimerRunning != 0; }
  void SetTurnTimerRunning(bool b) { m_Ld.m_TurnTimerRunning = b ? 1 : 0; }
  uint32_t GetCurrentTeamIndex() const { return m_Ld.m_CurrentTeam; }
  void SetCurrentTeamIndex(uint32_t uTeam);
  uint32_t GetCurrentZarnIndex() const { return m_Ld.m_CurrentZarn; }
  void SetCurrentZarnIndex(uint32_t uZarn);
  uint32_t GetCurrentUnitIndex() const { return m_Ld.m_CurrentUnit; }
  void SetCurrentUnitIndex(uint32_t uUnit);
  float GetWind(bool bScaled) const;
  // Puts a wind in place as it stands (tests and displays of a given wind).
  void SetWind(float fWind) { m_Ld.m_Wind = fWind; }
  // Chooses and applies a new wind: direction mode 0 random, 1 positive,
  // 2 negative; power 1..10, or 0 for a random power.
  void RandomiseWind(int32_t iDirectionMode, int32_t iPower);
  float GetWaterLevel(bool bLegacy) const { return bLegacy ? -m_Ld.m_WaterLevel : m_Ld.m_WaterLevel; }
  void SetWaterLevel(float fLevel, bool bLegacy);
  float GetTargetWaterLevel() const { return m_Ld.m_TargetWaterLevel; }
  void SetTargetWaterLevel(float f) { m_Ld.m_TargetWaterLevel = f; }
  float GetWaterRiseAmount(int32_t iRate) const;
  bool IsDroppingCrate() const { return m_Ld.m_DroppingCrate != 0; }
  void SetIsDroppingCrate(bool b) { m_Ld.m_DroppingCrate = b ? 1 : 0; }
  bool IsEndOfHotSeatRequested() const { return m_Ld.m_EndOfHotSeatRequested != 0; }
  void SetEndOfHotSeatRequested(bool b) { m_Ld.m_EndOfHotSeatRequested = b ? 1 : 0; }
  bool IsInHotSeatTime() const { return m_Ld.m_InHotSeatTime != 0; }
  void SetInHotSeatTime(bool b) { m_Ld.m_InHotSeatTime = b ? 1 : 0; }
  bool IsGadgetBusy() const { return m_Ld.m_GadgetBusy != 0; }
  void SetGadgetBusy(bool b) { m_Ld.m_GadgetBusy = b ? 1 : 0; }
  bool IsWeaponSelectAllowed() const { return m_Ld.m_WeaponSelectAllowed != 0; }
  void SetWeaponSelectAllowed(bool b) { m_Ld.m_WeaponSelectAllowed = b ? 1 : 0; }
  bool IsEquipInUse() const { return m_Ld.m_EquipInUse != 0; }
  void SetEquipInUse(bool b) { m_Ld.m_EquipInUse = b ? 1 : 0; }
  bool IsDamagePending() const { return m_Ld.m_DamagePending != 0; }
  void SetDamagePending(bool b) { m_Ld.m_DamagePending = b ? 1 : 0; }
  bool IsZarnDamagePending() const { return m_Ld.m_ZarnDamagePending != 0; }
  void SetZarnDamagePending(bool b) { m_Ld.m_ZarnDamagePending = b ? 1 : 0; }
  bool IsRetreatRequested() const { return m_Ld.m_RetreatRequested != 0; }
  void SetRetreatRequested(bool b) { m_Ld.m_RetreatRequested = b ? 1 : 0; }
  void SetInRetreatTime(bool b) { m_Ld.m_InRetreatTime = b ? 1 : 0; }
  bool IsRetreating() const { return m_Ld.m_InRetreatTime != 0 || m_Ld.m_RetreatRequested != 0; }
  float GetRetreatTime() const { return m_Ld.m_RetreatTime; }
  void SetRetreatTime(float f) { m_Ld.m_RetreatTime = f; }
  // The turn's weapon has been used up (a drone that left play says so).
  bool IsWeaponUsed() const { return m_Ld.m_WeaponUsed != 0; }
  void SetWeaponUsed(bool b) { m_Ld.m_WeaponUsed = b ? 1 : 0; }
  bool HasPlayerActed() const { return m_Ld.m_PlayerActed != 0; }
  void SetPlayerActed(bool b);
  void ClearPlayerActed();
  bool IsScriptHoldingTurn() const { return m_Ld.m_ScriptHoldingTurn != 0; }
  void SetScriptHoldingTurn(bool b) { m_Ld.m_ScriptHoldingTurn = b ? 1 : 0; }
  float GetIdleTime() const { return m_Ld.m_IdleTime; }
  void SetIdleTime(float f) { m_Ld.m_IdleTime = f; }
  bool IsShotRecorded() const { return m_Ld.m_ShotRecorded != 0; }
  void SetShotRecorded(bool b) { m_Ld.m_ShotRecorded = b ? 1 : 0; }
  bool IsWaitingForScript() const { return m_Ld.m_WaitingForScript != 0; }
  void SetWaitingForScript(bool b) { m_Ld.m_WaitingForScript = b ? 1 : 0; }
  bool IsPlayerInControl() const { return m_Ld.m_PlayerInControl != 0; }
  void SetPlayerInControl(bool b) { m_Ld.m_PlayerInControl = b ? 1 : 0; }
  bool HasTurnTimeExpired() const { return m_Ld.m_TurnTimeExpired != 0; }
  void SetTurnTimeExpired(bool b) { m_Ld.m_TurnTimeExpired = b ? 1 : 0; }
  bool IsInPlacement() const { return m_Ld.m_InPlacement != 0; }
  void SetInPlacement(bool b) { m_Ld.m_InPlacement = b ? 1 : 0; }
  // Set by the turn logic while the turn's main phase runs.
  bool IsMainPhaseActive() const { return m_Ld.m_MainPhaseActive != 0; }
  void SetMainPhaseActive(bool b) { m_Ld.m_MainPhaseActive = b ? 1 : 0; }
  uint32_t GetTurnFrames() const { return m_Ld.m_TurnFrames; }
  void SetTurnFrames(uint32_t u) { m_Ld.m_TurnFrames = u; }
  void CountTurnFrame() { ++m_Ld.m_TurnFrames; }
  bool IsNewTurn() const { return m_NewTurn != 0; }
  void SetNewTurn() { m_NewTurn = 1; }
  void AcknowledgeNewTurn() {
    if (m_NewTurn) m_NewTurnAck = 1;
  }
  bool IsGadgetDone() const { return m_GadgetDone != 0; }
  void SignalGadgetDone() {
    m_GadgetDone = 1;
    m_GadgetDoneAck = 0;
  }
  void AcknowledgeGadgetDone() { m_GadgetDoneAck = 1; }
  // A parachute opened or closed. The front end acknowledges the pulse and
  // the next update clears both; a new toggle drops an earlier
  // acknowledgement.
  bool IsParachuteToggled() const { return m_ParachuteToggled != 0; }
  void SetParachuteToggled() {
    m_ParachuteToggled = 1;
    m_ParachuteToggledAck = 0;
  }
  void AcknowledgeParachuteToggled() {
    if (m_ParachuteToggled) m_ParachuteToggledAck = 1;
  }
  // The two changes of the turn statistics that the HUD's monitors report:
  // raised by the turn's side, acknowledged by the monitor, cleared by the
  // next update.
  void MarkChange1() { m_Change1.Raise(); }
  void MarkChange2() { m_Change2.Raise(); }
  bool AckChange1() { return m_Change1.Acknowledge(); }
  bool AckChange2() { return m_Change2.Acknowledge(); }
  // A value the HUD's control monitor requires to be 0 (kept outside the
  // logical block: only the UI reads it).
  uint32_t GetControlValue() const { return m_ControlValue; }
  void SetControlValue(uint32_t u) { m_ControlValue = u; }
  // A creature whose health changed asks the HUD to show and re-sort the
  // team health panel (kept outside the logical block: only the UI reads
  // it); the HUD clears it with false once it has served it.
  bool IsTeamPanelRefreshRequested() const { return m_TeamPanelRefresh != 0; }
  void RequestTeamPanelRefresh() { m_TeamPanelRefresh = 1; }
  void ClearTeamPanelRefreshRequest(bool b) { m_TeamPanelRefresh = b ? 1 : 0; }
  bool IsZarnDamageShown() const { return m_ZarnDamageShown != 0; }
  void SetZarnDamageShown(bool b) { m_ZarnDamageShown = b ? 1 : 0; }
  // The wind sound belongs to the audio subsystem, which has none yet.
  void StopWindSound() {}
  void SetStrikeValue1(float) {}
  void SetStrikeValue2(float) {}

  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float fLogicalTime) override;
  uint32_t GetDataSize() override;
  uint32_t SaveData(uint8_t* pOut) override;
  void StreamData(TickSums::Stream& rStream) override;
  uint32_t RestoreData(const uint8_t* pIn) override;
  void PostRestoreSnapshot() override;
  uint32_t CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,
                       uint32_t uFrame) override;
  std::string GetDataMemberName(uint32_t uOffset) override;
  uint32_t GetDataChecksum() override;
  void GetChecksumText(std::string& strOut) override;

  const TurnStatsData& GetData() const { return m_Ld; }

 private:
  TurnStatsData m_Ld;
  uint32_t m_NumWindSegments = 0;
  uint32_t m_FarMapWindSegments = 0;
  float m_WaterRiseAmounts[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint8_t m_NewTurn = 1;
  uint8_t m_NewTurnAck = 0;
  uint8_t m_ZarnDamageShown = 0;
  uint8_t m_TeamPanelRefresh = 0;
  uint8_t m_GadgetDone = 0;
  uint8_t m_GadgetDoneAck = 0;
  uint8_t m_ParachuteToggled = 0;
  uint8_t m_ParachuteToggledAck = 0;
  float m_CountdownMark = 0.0f;
  XChangeFlag m_Change1;
  XChangeFlag m_Change2;
  uint32_t m_ControlValue = 0;
  static inline BaseTurnStats* c_pTheInstance = nullptr;
};
