// The remembered UI settings of a round: for each creature, the aim angle,
// fuse choice, magnet-toss mode and target position the player last chose
// with its tools, so that they come back on the creature's next turn.
//
// A singleton entity that the round logic creates as its child, so each
// round starts with a fresh one. Per-creature accessors work on the current
// creature of the turn statistics, per-team accessors on the current team.
// The per-creature arrays and the two single values behind them are the
// entity's logical data (snapshots carry them); the team values are not.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_UISettings = {
    0xDA26FE87, 0xB0CD, 0x42FD, {0x8A, 0xF5, 0xD8, 0xCC, 0x90, 0x5D, 0xFC, 0xB8}};

class UISettings : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(UISettings, XEntityClass)

 public:
  static constexpr uint32_t kMaxZarnsPerRound = 48;
  static constexpr uint32_t kMaxTeamsPerRound = 6;

  struct Vector2 {
    float x;
    float y;
  };

  // The logical block, from m_SpareFloat to m_SpareValue.
  struct SettingsData {
    float m_SpareFloat[kMaxZarnsPerRound];
    int32_t m_LaunchValue[kMaxZarnsPerRound];
    int32_t m_SpareInt[kMaxZarnsPerRound];
    Vector2 m_SpareVector[kMaxZarnsPerRound];
    uint8_t m_MagnetMode[kMaxZarnsPerRound];
    uint8_t m_SpareByte[kMaxZarnsPerRound];
    float m_AimAngle[kMaxZarnsPerRound];
    int32_t m_FuseSetting[kMaxZarnsPerRound];
    uint8_t m_bTargetPositionSet[kMaxZarnsPerRound];
    Vector2 m_TargetPosition[kMaxZarnsPerRound];
    float m_FuseTime;
    int32_t m_SpareValue;
  };
  static_assert(sizeof(SettingsData) == 48 * 39 + 8);
  static_assert(offsetof(SettingsData, m_MagnetMode) == 960);
  static_assert(offsetof(SettingsData, m_AimAngle) == 1056);
  static_assert(offsetof(SettingsData, m_TargetPosition) == 1488);
  static_assert(offsetof(SettingsData, m_FuseTime) == 1872);
  static constexpr uint32_t kOwnDataSize = sizeof(SettingsData);

  // Reports "c_pTheInstance == 0" when one exists; the first stays the one.
  UISettings();
  ~UISettings() override;
  static UISettings* GetInstance() { return c_pTheInstance; }

  // The current creature's values.
  int32_t GetLaunchValue() const;
  void SetLaunchValue(int32_t iValue);
  uint8_t GetMagnetMode() const;
  void SetMagnetMode(uint8_t uMode);
  float GetAimAngle() const;
  void SetAimAngle(float fAngle);
  int32_t GetFuseSetting() const;
  void SetFuseSetting(int32_t iSetting);
  void SetTargetPosition(const Vector2& rPosition);
  // Keeps the position; only the flag is cleared.
  void ClearTargetPosition();
  bool IsTargetPositionSet() const;
  // Reports "IsTargetPositionSet()" when none is set and still answers the
  // stored position.
  Vector2 GetTargetPosition() const;
  float GetSpareFloat() const;
  void SetSpareFloat(float f);
  Vector2 GetSpareVector() const;
  void SetSpareVector(const Vector2& v);
  uint8_t GetSpareByte() const;
  void SetSpareByte(uint8_t u);

  // The current team's value.
  uint32_t GetTeamValue() const;
  void SetTeamValue(uint32_t uValue);

  float GetFuseTime() const { return m_Ld.m_FuseTime; }
  void SetFuseTime(float f) { SetLogical(m_Ld.m_FuseTime, f); }
  int32_t GetSpareValue() const { return m_Ld.m_SpareValue; }
  void SetSpareValue(int32_t i) { SetLogical(m_Ld.m_SpareValue, i); }
  float GetTeamFloat() const { return m_TeamFloat; }
  void SetTeamFloat(float f) { m_TeamFloat = f; }

  const SettingsData& GetData() const { return m_Ld; }
  // Every write of the block is one of the setters above, each marking it.
  bool MarksLogicalWrites() const override { return true; }

  TASK_DECLARE_LOGICAL_DATA()

 private:
  // The current creature's (team's) slot; an index out of range is reported
  // and answers -1, and the caller then touches nothing.
  static int32_t ZarnSlot();
  static int32_t TeamSlot();

  static inline UISettings* c_pTheInstance = nullptr;

  SettingsData m_Ld;
  uint32_t m_TeamValues[kMaxTeamsPerRound];
  float m_TeamFloat = 0.0f;
};
