// The buildings of a level: one record per building id (1 to 1001; only 1
// to 6 fit the land-state grid), each with the fade of its front, which
// the game's building logic starts and stops while creatures are inside,
// and whether vehicles may be placed on it. Logic thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xbase/XUID.h"

class StreamReader;
class StreamWriter;

class WS_Building {
 public:
  // One fade step at the given rate; ends at exactly 0 or 1 near the ends.
  bool UpdateFade(float fRate);
  // The permission; reported when it was never set (then false).
  bool GetAllowVehicleSpawn() const;
  void SetAllowVehicleSpawn(bool bAllow) {
    m_bAllowVehicleSpawn = bAllow;
    m_bAllowVehicleSpawnSet = true;
  }

  float m_fFade = 1.0f;
  uint32_t m_uID = 0;
  bool m_bFadeOut = false;
  bool m_bAllowVehicleSpawn = false;
  bool m_bAllowVehicleSpawnSet = false;
};

class WS_BuildingManager {
 public:
  static constexpr uint32_t kListSize = 1002;
  // Ids 1 to kMaxID; the list holds one entry more for the reserved id 0.
  static constexpr uint32_t kMaxID = kListSize - 1;
  static constexpr float kFadeRate = 0.1f;

  WS_BuildingManager() = default;
  ~WS_BuildingManager();
  WS_BuildingManager(const WS_BuildingManager&) = delete;
  WS_BuildingManager& operator=(const WS_BuildingManager&) = delete;

  bool Initialise();
  bool IsInitialised() const { return m_bInitialised; }
  bool Shutdown();
  void Clear();
  // Id 0 takes the lowest free id; any other id is reserved (an earlier
  // record under it is freed). -1 when not initialised, when no id is free
  // or when the id is beyond the list.
  int32_t Add(uint32_t uID);
  WS_Building* Get(uint32_t uID) const;
  // How many buildings exist.
  uint32_t GetCount() const;
  bool Remove(uint32_t uID);
  // The previous fade-out flag of an existing building; false otherwise.
  bool SetFadeOut(uint32_t uID, bool bFadeOut);
  // 1.0 for an unknown id.
  float GetFade(uint32_t uID) const;
  void SetFadeRate(float fRate) { m_fFadeRate = fRate; }
  float GetFadeRate() const { return m_fFadeRate; }

  // Hands the fades to the geometry's fade array (when given) as they were
  // before this update, then steps every fade.
  bool Update(float* pGeometryFades = nullptr, uint32_t uGeometryFadeCount = 0);

  // Every existing building in id order: fade (4 bytes), fade-out (1 byte).
  // A short or bad block is refused whole (false), the fades unchanged.
  bool SaveRuntimeState(StreamWriter& writer) const;
  bool LoadRuntimeState(StreamReader& reader);

 private:
  uint32_t HighestUsed() const;

  bool m_bInitialised = false;
  mutable XUID m_BuildingUIDs;
  std::unique_ptr<std::unique_ptr<WS_Building>[]> m_List;
  float m_fFadeRate = kFadeRate;
};
