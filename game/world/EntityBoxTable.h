// EntityBoxTable: a packed copy, in id order, of the entities of one task
// type set in a physics manager, each with the box its distance is measured
// to (its collision mask about its saved position). A scan that asks every
// tick for the first entity in id order within reach of a point (a flame's
// area burn) reads the copy instead of visiting every entity.
//
// The copy is remade when the manager's change stamp for the set has moved
// (a saved position, type or mask of an entity of those types, or the id
// table changed), when the logical time moved on, and for another manager
// or set. Entities measured some other way (vehicles, to their parts) are
// always offered. The scan offers every entity that lies within reach, in
// id order, and at most a few more just beyond it: the caller's own test
// decides, so the answer is the one a walk of the whole table gives. It
// looks only at the boxes within reach along x (the copy keeps them in x
// order too).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/world/CollisionMask.h"
#include "game/world/PhysicsEntity.h"

class PhysicsMan;

class EntityBoxTable {
 public:
  void Refresh(PhysicsMan& physics, uint32_t uTypeSet);
  uint32_t GetRowCount() const { return static_cast<uint32_t>(m_Rows.size()); }
  // The number of times the copy was made (for tests and benchmarks).
  uint32_t GetBuildCount() const { return m_uBuilds; }

  // Offers fnTake each entity of the copy, in id order, that may lie
  // nearer to the point than fRange (as the entity measures it), until it
  // answers true; returns that entity, or null. Entities no longer in the
  // table are skipped.
  template <class TakeFn>
  PhysicsEntity* FindFirst(const CollisionVec2& point, float fRange, TakeFn&& fnTake) const;

 private:
  struct Row {
    uint32_t m_ID;
    uint32_t m_bBox;  // 0: always offered
    float m_X, m_Y;
    float m_HalfWidth, m_HalfHeight;
  };
  bool IsNear(const Row& row, const CollisionVec2& point, float fLimitSq) const;
  PhysicsEntity* Peek(uint32_t uID) const;

  std::vector<Row> m_Rows;
  // The box rows' indices ordered by x, and the rows always offered (other
  // measures, and boxes with a value that is not finite); the scan takes
  // the rows of its x window and those, in row order.
  std::vector<uint32_t> m_ByX;
  std::vector<float> m_SortedX;
  std::vector<uint32_t> m_Always;
  float m_fMaxHalfWidth = 0.0f;
  mutable std::vector<uint32_t> m_Candidates;
  PhysicsMan* m_pPhysics = nullptr;
  uint32_t m_uTypeSet = 0;
  uint64_t m_uStamp = 0;
  uint32_t m_uNumEntities = 0;
  float m_fLogicalTime = -1.0f;
  uint32_t m_uBuilds = 0;
};

template <class TakeFn>
PhysicsEntity* EntityBoxTable::FindFirst(const CollisionVec2& point, float fRange, TakeFn&& fnTake) const {
  // A margin over the caller's own limit: the caller's test decides, the
  // rows only leave out what lies clearly beyond.
  const float fLimitSq = fRange * fRange * 1.0001f + 0.01f;
  m_Candidates.assign(m_Always.begin(), m_Always.end());
  const float fReach = std::sqrt(fLimitSq) * 1.001f + m_fMaxHalfWidth + 1.0f;
  if (std::isfinite(fReach) && std::isfinite(point.x)) {
    // Only boxes within reach along x can lie within reach.
    const auto first = std::lower_bound(m_SortedX.begin(), m_SortedX.end(), point.x - fReach);
    const auto last = std::upper_bound(first, m_SortedX.end(), point.x + fReach);
    for (auto it = first; it != last; ++it) {
      const uint32_t uRow = m_ByX[static_cast<size_t>(it - m_SortedX.begin())];
      if (IsNear(m_Rows[uRow], point, fLimitSq)) m_Candidates.push_back(uRow);
    }
  } else {
    for (uint32_t uRow : m_ByX) m_Candidates.push_back(uRow);
  }
  std::sort(m_Candidates.begin(), m_Candidates.end());
  for (const uint32_t uRow : m_Candidates) {
    PhysicsEntity* pEntity = Peek(m_Rows[uRow].m_ID);
    if (pEntity != nullptr && fnTake(pEntity)) return pEntity;
  }
  return nullptr;
}

inline bool EntityBoxTable::IsNear(const Row& row, const CollisionVec2& point, float fLimitSq) const {
  if (row.m_bBox == 0) return true;
  const float fDistSq = PhysicsEntity::GetDistanceSqOutsideBox(std::fabs(point.x - row.m_X), std::fabs(point.y - row.m_Y),
                                                              row.m_HalfWidth, row.m_HalfHeight);
  // A NaN anywhere offers the entity.
  return !(fDistSq >= fLimitSq);
}
