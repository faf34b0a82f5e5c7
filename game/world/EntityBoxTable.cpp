/*
 * Builds the packed rows that FindFirst scans. Refresh compares its arguments, the change stamp,
 * the entity count and the logical time with those of the last build, and remakes everything if
 * one differs. Each row's index then goes either into the x-ordered list or into the list that is
 * always offered. Refresh must run before a scan, as Peek uses the manager it stores.
 */
#include "game/world/EntityBoxTable.h"

#include <algorithm>
#include <cmath>

#include "game/tasktree/TaskMan.h"
#include "game/world/PhysicsMan.h"

namespace EntityBoxTableLocal {
float LogicalTimeNow() {
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetLogicalTime() : 0.0f;
}
}  // namespace EntityBoxTableLocal

PhysicsEntity* EntityBoxTable::Peek(uint32_t uID) const { return m_pPhysics->PeekEntity(uID); }

void EntityBoxTable::Refresh(PhysicsMan& physics, uint32_t uTypeSet) {
  const uint64_t uStamp = PhysicsMan::GetChangeStamp(uTypeSet);
  const float fTime = EntityBoxTableLocal::LogicalTimeNow();
  if (m_pPhysics == &physics && m_uTypeSet == uTypeSet && m_uStamp == uStamp &&
      m_uNumEntities == physics.GetNumEntities() && m_fLogicalTime == fTime)
    return;
  m_pPhysics = &physics;
  m_uTypeSet = uTypeSet;
  m_uStamp = uStamp;
  m_uNumEntities = physics.GetNumEntities();
  m_fLogicalTime = fTime;
  ++m_uBuilds;
  m_Rows.clear();
  m_Rows.reserve(m_uNumEntities);
  m_ByX.clear();
  m_SortedX.clear();
  m_Always.clear();
  m_fMaxHalfWidth = 0.0f;
  for (uint32_t i = 0; i < m_uNumEntities; ++i) {
    PhysicsEntity* pEntity = physics.PeekEntity(i);
    if (pEntity == nullptr) continue;
    const int32_t iType = pEntity->getTaskType();
    // The range check also keeps the shift valid for 32 bits; type 5 tests bit 0x20.
    if (iType < 0 || iType >= 32 || (uTypeSet & (1u << iType)) == 0) continue;
    Row row{i, 0, 0.0f, 0.0f, 0.0f, 0.0f};
    if (pEntity->IsDistanceToSavedBox()) {
      row.m_bBox = 1;
      const CollisionVec2 at = {pEntity->GetPrevPositionRef().x, pEntity->GetPrevPositionRef().y};
      row.m_X = at.x;
      row.m_Y = at.y;
      // Without a mask the distance is to the point: a box of no size.
      if (const CollisionMask* pMask = pEntity->GetCollisionMask()) {
        row.m_HalfWidth = static_cast<float>(pMask->GetWidth()) * 0.5f;
        row.m_HalfHeight = static_cast<float>(pMask->GetHeight()) * 0.5f;
      }
    }
    // This is an index into m_Rows, not an id: ids 0, 2 and 5 become rows 0, 1 and 2. Both rise
    // together, so sorting rows sorts ids.
    const uint32_t uRow = static_cast<uint32_t>(m_Rows.size());
    m_Rows.push_back(row);
    // A NaN would break the ordering that the sort and the binary searches rely on.
    if (row.m_bBox != 0 && std::isfinite(row.m_X) && std::isfinite(row.m_Y) && std::isfinite(row.m_HalfWidth) &&
        std::isfinite(row.m_HalfHeight)) {
      m_ByX.push_back(uRow);
      // FindFirst widens its x window by this, so the widest box is still found from its edge.
      m_fMaxHalfWidth = std::max(m_fMaxHalfWidth, row.m_HalfWidth);
    } else {
      m_Always.push_back(uRow);
    }
  }
  // Ties keep row order, so the order is the same on every machine.
  std::stable_sort(m_ByX.begin(), m_ByX.end(), [&](uint32_t a, uint32_t b) { return m_Rows[a].m_X < m_Rows[b].m_X; });
  m_SortedX.reserve(m_ByX.size());
  for (const uint32_t uRow : m_ByX) m_SortedX.push_back(m_Rows[uRow].m_X);
}
