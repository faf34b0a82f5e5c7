// The creature tracker: the round's creatures by creature index, where each
// was at the last logic tick and whether it moved during that tick, and the
// nearest-creature searches that speech, sentry guns, gadgets and the AI use.
//
// The count, last positions and moved flags are logical data: every machine
// of an online match agrees on who moved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "game/world/CollisionMask.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"

class Zarn;
class ZarnPoser;

inline constexpr GUID CLSID_ZarnTracker = {0xACD456F2, 0x6131, 0x4422, {0x92, 0x27, 0x86, 0xAE, 0x69, 0x95, 0x93, 0xF0}};


class ZarnTracker : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnTracker, XEntityClass)

 public:
  static constexpr uint32_t kMaxZarnsPerRound = 48;
  // A creature moved when its squared step in one tick is above this.
  static constexpr float kMovedThreshold = 0.1f;

  struct Position {
    float x;
    float y;
  };
  struct Data {
    uint32_t m_Count;
    Position m_LastPositions[kMaxZarnsPerRound];
    uint8_t m_Moved[kMaxZarnsPerRound];
  };
  static constexpr uint32_t kOwnDataSize = 436;

  ZarnTracker();
  ~ZarnTracker() override;
  static ZarnTracker* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  // Every write of the block is one of this class's functions, and each
  // marks it: a tracker whose creatures stand still keeps its per-tick
  // checksum hash.
  bool MarksLogicalWrites() const override { return true; }
  TASK_DECLARE_LOGICAL_DATA()

  // Appends the creature at the current count (list index = creature index).
  void AddZarn(Zarn* pZarn);
  uint32_t GetNumZarns() const { return m_Ld.m_Count; }

  // Look-ups by creature index: an index of 48 or above or an empty slot is
  // reported and answers the fallback (zero vector, -1, 0, false, null).
  CollisionVec2 GetZarnPosition(uint32_t uIndex) const;
  CollisionVec2 GetZarnMaskSize(uint32_t uIndex) const;
  CollisionVec2 GetZarnOrVehicleVelocity(uint32_t uIndex) const;
  int32_t GetTeamIndex(uint32_t uIndex) const;
  int32_t GetAlliance(uint32_t uIndex) const;
  int32_t GetHealth(uint32_t uIndex) const;
  bool IsInPlay(uint32_t uIndex) const;
  bool IsInVehicle(uint32_t uIndex) const;
  // Whether the building manager last found the creature inside a building
  // (never without a building manager).
  bool IsInBuilding(uint32_t uIndex) const;
  bool HasMoved(uint32_t uIndex) const;
  ZarnPoser* GetPoser(uint32_t uIndex) const;
  CollisionVec2 GetCurrentZarnPosition() const;
  int32_t GetCurrentZarnTeam() const;

  // Searches over the available creatures (in play, not out of play); each
  // answers a creature index or -1. Of equally near creatures the one listed
  // first wins.
  int32_t FindNearest(const CollisionVec2& point) const;
  int32_t FindNearestOther(uint32_t uIndex) const;
  int32_t FindNearestEnemy(uint32_t uIndex) const;
  int32_t FindNearestFriend(uint32_t uIndex) const;
  int32_t FindFirstOfTeam(uint32_t uTeam) const;
  int32_t CountAvailableOfTeam(uint32_t uTeam) const;

  const Data& GetTrackerData() const { return m_Ld; }

 private:
  Zarn* Listed(uint32_t uIndex) const;
  Zarn* Checked(uint32_t uIndex, const char* pszExpression) const;
  bool IsAvailable(uint32_t uIndex) const;
  // The nearest available creature to the point that the filter accepts.
  template <class Filter>
  int32_t FindNearestWhere(const CollisionVec2& point, Filter accept) const;

  Data m_Ld;
  QebPtr<Zarn> m_apZarns[kMaxZarnsPerRound];
  static inline ZarnTracker* c_pTheInstance = nullptr;
};

static_assert(sizeof(ZarnTracker::Data) == ZarnTracker::kOwnDataSize);
static_assert(offsetof(ZarnTracker::Data, m_LastPositions) == 4);
static_assert(offsetof(ZarnTracker::Data, m_Moved) == 388);
