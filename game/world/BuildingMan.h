// The world's buildings have interiors hidden from a side until that side
// has something inside. The manager tracks the building each creature stands
// in (logical), reveals a building's interior and the enemies inside to the
// viewing side while one of its creatures or tracked payloads is inside, and
// hides it again a few seconds of graphical time after they leave. Enemies
// inside an unrevealed building stay hidden unless they stand in a part that
// explosions have opened.
//
// A building is known by its key: the building index of the baked land-state
// grid at a position (0: no building).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/tasktree/BaseManager.h"

inline constexpr GUID CLSID_BuildingMan = {0xC7836D4A, 0x2047, 0x4666, {0x8C, 0x61, 0x35, 0x87, 0x58, 0x59, 0x86, 0xEC}};

class Zarn;

class BuildingMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(BuildingMan, XEntityClass)

 public:
  static constexpr uint32_t kMaxZarns = 48;
  static constexpr uint32_t kMaxZarnsPerTeam = 8;
  static constexpr uint32_t kMaxTeams = 6;
  static constexpr uint32_t kMaxPayloads = 64;

  struct Data {
    uint32_t m_CreatureBuilding[kMaxZarns];  // at the last logic update
    uint8_t m_bEnabled;                      // between a turn's start and end
    uint8_t m_bBeforeFirstTurn;
    uint8_t m_Pad[2];
  };
  static_assert(sizeof(Data) == 196);
  static_assert(offsetof(Data, m_bEnabled) == 192 && offsetof(Data, m_bBeforeFirstTurn) == 193);
  static constexpr uint32_t kOwnDataSize = sizeof(Data);

  // The set of different buildings the viewing side stands in: one per
  // creature of a team. A key beyond its room is reported and left out.
  struct BuildingSet {
    uint32_t m_Keys[kMaxZarnsPerTeam];
    uint32_t m_Count;
    bool Contains(uint32_t uKey) const;
    // False (reported) when a new key finds no room.
    bool Add(uint32_t uKey);
  };


  BuildingMan();
  ~BuildingMan() override;
  static BuildingMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical | kUpdateGraphical; }
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void OnRemoved() override;
  void PostRestoreSnapshot() override;
  TASK_DECLARE_LOGICAL_DATA()
  // Every function that writes its block watches it: a quiet one keeps its
  // per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

  // The turn logic: a turn starts (every creature's building is updated)
  // and ends (in matches of type 0 every building is hidden again).
  void EnableVisibility();
  void DisableVisibility();

  bool IsBuildingOccupiedBy(int32_t iAlliance, uint32_t uKey) const;
  int32_t FindEnemyInBuilding(int32_t iAlliance, uint32_t uKey) const;
  bool IsRevealingBuilding(int32_t iZarn) const;
  bool IsTeamOutsideBuildings(int32_t iTeam) const;
  bool DoesTeamHoldEveryBuilding(int32_t iTeam) const;

  const Data& GetData() const { return m_Ld; }
  uint32_t GetLeftBuildingKey() const { return m_Gd.m_LeftBuildingKey; }
  float GetLeftBuildingTime() const { return m_Gd.m_fLeftBuildingTime; }
  float GetLeftTimeout() const { return m_Gd.m_fLeftTimeout; }
  bool IsResetPending() const { return m_Gd.m_bResetPending != 0; }
  // The building key of the land-state grid at a world position.
  static uint32_t QueryBuildingKey(float x, float y);
  bool IsOnViewersSide(int32_t iZarn) const;

 private:
  struct PayloadPair {
    uint32_t m_Handle;
    uint32_t m_Key;
  };
  struct GraphicalData {
    uint32_t m_RevealedBy[kMaxZarns];
    uint8_t m_bResetPending;
    uint8_t m_bHideAllOnReset;
    uint32_t m_LeftBuildingKey;
    float m_fLeftBuildingTime;
    PayloadPair m_Payloads[kMaxPayloads];
    uint32_t m_PayloadCount;
    float m_fLeftTimeout;
    int32_t m_CachedAlliance[kMaxZarns];
    int32_t m_CachedTeam[kMaxZarns];
    uint32_t m_CachedBuilding[kMaxZarns];
    uint32_t m_CachedCount;
    uint32_t m_Cursor;
  };

  void UpdateCreatureBuildings(bool bForced);
  void SendBuildingEvent(int32_t iZarn, int32_t iTeam, uint32_t uKey) const;
  void Reset();
  void CheckLeftBuildingTimer(float fTime);
  void UpdateVisibility(float fTime, bool bAll);
  void UpdatePayloads(float fTime);
  bool IsRevealedByViewer(uint32_t uKey) const;
  void RevealBuilding(uint32_t uKey);
  void HideLeftBuilding(uint32_t uKey);
  void LeaveBuilding(uint32_t uKey, float fTime);
  void SetCreaturesRevealing(uint32_t uKey, bool bVisible);
  int32_t CurrentAlliance() const;
  void RequestReset(bool bHideAll);

  Data m_Ld;
  GraphicalData m_Gd;
  static inline BuildingMan* c_pTheInstance = nullptr;
};
